#!/usr/bin/env bash
# Runs every benchmark in this folder; each prints its figures next to a reference measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
for bench in bench/*.bench.sh bench/*.bench.mjs; do
  [ -e "$bench" ] || continue
  echo "== $bench"
  case "$bench" in
    *.sh) bash "$bench" ;;
    *.mjs) node "$bench" ;;
  esac
done
