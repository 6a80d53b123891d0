#!/usr/bin/env bash
# Installs every Debian and npm package the build and the tests need; with --bench also
# what the benchmarks compare against. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev
  zlib1g-dev libzopfli-dev libgtest-dev
  g++-mingw-w64-x86-64-win32 libz-mingw-w64-dev
  wine wine64 xvfb xdotool imagemagick x11-utils
  zip unzip poppler-utils
  chromium fonts-noto-core fonts-noto-color-emoji fonts-droid-fallback
  # the web tests open the page's Excel downloads with headless LibreOffice (soffice)
  libreoffice-calc-nogui
  libboost-dev libsqlite3-dev libpq-dev libsodium-dev nlohmann-json3-dev sqlite3 libicu-dev
  # the server reads back the web application's brotli copies before it serves them
  libbrotli-dev
  # the server tests: an HTTP client, certificates, and a PostgreSQL cluster of their own
  libcpp-httplib-dev libssl-dev openssl postgresql util-linux nginx
)

# The references the benchmarks measure against (and nginx, which the tests need too).
bench_packages=(nsis wrk)
[ "${1:-}" = "--bench" ] && debian_packages+=("${bench_packages[@]}")

missing=()
for pkg in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done

# Some machines carry their own Node.js build with npm inside; Debian's only where none is there.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  # nginx (a benchmark reference) and PostgreSQL (started by the tests themselves) must not start
  # system services of their own.
  policy=/usr/sbin/policy-rc.d
  made_policy=false
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo_cmd tee "$policy" >/dev/null && $sudo_cmd chmod +x "$policy" && made_policy=true
  fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  if $made_policy; then $sudo_cmd rm -f "$policy"; fi
  [ "${status:-0}" -eq 0 ] || exit "$status"
fi

if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/esbuild ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "Installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error
fi
