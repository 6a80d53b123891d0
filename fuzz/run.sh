#!/usr/bin/env bash
# Runs each fuzz target for FUZZ_SECONDS (default 10), starting from the seeds in fuzz/seeds
# (archives), fuzz/request-seeds (HTTP requests) or fuzz/accept-encoding-seeds (header values):
#   bash fuzz/run.sh BUILD_FOLDER
# What a run finds is kept in BUILD_FOLDER/corpus; a failing input lands in BUILD_FOLDER/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_FOLDER}
seconds=${FUZZ_SECONDS:-10}
mkdir -p "$build/artifacts"
for target in zip_reader_fuzzer unzip_fuzzer request_fuzzer accept_encoding_fuzzer; do
  mkdir -p "$build/corpus/$target"
  # Archives for the ZIP targets, requests and header values for the server's.
  seeds=fuzz/seeds
  [ "$target" = request_fuzzer ] && seeds=fuzz/request-seeds
  [ "$target" = accept_encoding_fuzzer ] && seeds=fuzz/accept-encoding-seeds
  log="$build/$target.log"
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
      "$build/corpus/$target" "$seeds" >"$log" 2>&1; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') inputs in ${seconds}s, no failure"
  else
    tail -n 40 "$log" >&2
    echo "$target failed; the input is in $build/artifacts/" >&2
    exit 1
  fi
done
