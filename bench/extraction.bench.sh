#!/usr/bin/env bash
# Extraction throughput: our extraction code (tovra_unzip) next to Info-ZIP unzip and to zlib
# inflating the same entries in memory, on a fixed ~50 MB archive of text and incompressible data.
set -euo pipefail
cd "$(dirname "$0")/.."

tools="${BENCH_BUILD:-build/release}/bench/native"
rounds=7
[ -n "${BENCH_QUICK:-}" ] && rounds=2
for tool in tovra_unzip raw_inflate make_bench_archive; do
  [ -x "$tools/$tool" ] || { echo "missing $tools/$tool: run make bench" >&2; exit 1; }
done

# The archive is the same bytes every time; make it again only when its generator changed.
archive="$tools/bench-archive.zip"
if [ ! -s "$archive" ] || [ "$tools/make_bench_archive" -nt "$archive" ]; then
  "$tools/make_bench_archive" "$archive.tmp" && mv "$archive.tmp" "$archive"
fi

# Both extractors write to the same place: memory when /dev/shm is there, so the disk does not decide.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm tovra-bench.XXXXXX); place=tmpfs
else work=$(mktemp -d); place="$(df --output=fstype "$work" | tail -1)"; fi
trap 'rm -rf "$work"' EXIT

microseconds() { local now=$EPOCHREALTIME; echo "${now/[.,]/}"; }
# Prints the wall time of one extraction into a fresh folder, in microseconds.
time_extraction() {
  local destination=$1; shift
  rm -rf "$destination"
  local start end
  start=$(microseconds)
  "$@" >/dev/null
  end=$(microseconds)
  echo $((end - start))
}
smaller() { if [ "$1" -lt "$2" ]; then echo "$1"; else echo "$2"; fi; }

ours=999999999 infozip=999999999 inflate=999 inflate_crc=999
# Rounds take turns so that a busy moment on the machine hits every contender alike.
for ((round = 0; round < rounds; round++)); do
  ours=$(smaller "$ours" "$(time_extraction "$work/ours" "$tools/tovra_unzip" "$archive" "$work/ours")")
  infozip=$(smaller "$infozip" "$(time_extraction "$work/infozip" unzip -o -q "$archive" -d "$work/infozip")")
  read -r seconds seconds_crc bytes < <("$tools/raw_inflate" "$archive" 2)
  inflate=$(awk -v a="$inflate" -v b="$seconds" 'BEGIN { print (b < a) ? b : a }')
  inflate_crc=$(awk -v a="$inflate_crc" -v b="$seconds_crc" 'BEGIN { print (b < a) ? b : a }')
done
diff -r "$work/ours" "$work/infozip" >/dev/null || { echo "tovra_unzip and unzip extracted different files" >&2; exit 1; }

awk -v bytes="$bytes" -v packed="$(stat -c %s "$archive")" -v entries="$(unzip -Z1 "$archive" | wc -l)" \
    -v place="$place" -v rounds="$rounds" \
    -v ours="$ours" -v infozip="$infozip" -v inflate="$inflate" -v inflate_crc="$inflate_crc" '
  function row(name, seconds) { printf "  %-36s %7.3f s  %7.1f MB/s\n", name, seconds, bytes / 1e6 / seconds }
  function goal(name, ratio, wanted) {
    printf "%-28s %.2fx   goal >= %.1fx: %s\n", name, ratio, wanted, (ratio >= wanted ? "met" : "NOT met")
  }
  BEGIN {
    ours /= 1e6; infozip /= 1e6
    printf "archive: %.1f MB in %d entries (%.1f MB packed), extracted into %s, best of %d rounds\n",
           bytes / 1e6, entries, packed / 1e6, place, rounds
    row("tovra_unzip (ours)", ours)
    row("Info-ZIP unzip -o -q", infozip)
    row("zlib inflate in memory (the limit)", inflate)
    row("zlib inflate + CRC-32 in memory", inflate_crc)
    goal("ours / Info-ZIP unzip:", infozip / ours, 1.0)
    goal("ours / zlib inflate:", inflate / ours, 0.8)
    printf "%-28s %.2fx   (for reference: the verification no extraction may skip)\n",
           "ours / zlib inflate + CRC:", inflate_crc / ours
  }'
