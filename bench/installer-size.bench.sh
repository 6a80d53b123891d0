#!/usr/bin/env bash
# Installer size: our Setup.exe next to an NSIS installer (Debian's makensis, its default
# compressor) that lays down the same payload and launcher, built here from the same files.
set -euo pipefail
cd "$(dirname "$0")/.."

setup=build/windows/installer/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe
launcher=build/windows/launcher/launcher.exe
payload=build/native/payload.zip
# The store entries as linked into Setup.exe (cmake/TovraInstaller.cmake).
stored_launcher=build/windows/installer/installer_launcher.exe.stored
stored_payload=build/windows/installer/installer_payload.zip.stored
for file in "$setup" "$launcher" "$payload" "$stored_launcher" "$stored_payload"; do
  [ -f "$file" ] || { echo "missing $file: run make build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$payload" -d "$work/app"
cp "$launcher" "$work/TovraHouseRentManagement.exe"

# The same steps as ours: consent, app emptied and refilled, launcher, shortcut, start.
write_script() {
  local target=$1 output=$2
  cat <<NSI
Target $target
Name "TOVRA HOUSE RENT MANAGEMENT"
OutFile "$output"
RequestExecutionLevel user
InstallDir "\$LOCALAPPDATA\\TovraSoft\\HouseRentManagement"
Page instfiles

Function .onInit
  MessageBox MB_YESNO|MB_ICONQUESTION "Install TOVRA HOUSE RENT MANAGEMENT?" IDYES +2
  Abort
FunctionEnd

Section
  RMDir /r "\$INSTDIR\\app"
  SetOutPath "\$INSTDIR\\app"
  File /r "app\\*.*"
  SetOutPath "\$INSTDIR"
  File "TovraHouseRentManagement.exe"
  CreateShortcut "\$DESKTOP\\TOVRA HOUSE RENT MANAGEMENT.lnk" "\$INSTDIR\\TovraHouseRentManagement.exe"
  Exec '"\$INSTDIR\\TovraHouseRentManagement.exe"'
SectionEnd
NSI
}

size_of() { stat -c %s "$1"; }
ours=$(size_of "$setup")
in_launcher=$(size_of "$stored_launcher")
in_payload=$(size_of "$stored_payload")
printf '%-44s %9d bytes\n' "Setup.exe (ours, x86-64)" "$ours"
printf '  %-42s %9d bytes\n' "stub code (installer program, runtime, zlib)" "$((ours - in_launcher - in_payload))"
printf '  %-42s %9d bytes   (%d unpacked)\n' "launcher" "$in_launcher" "$(size_of "$launcher")"
printf '  %-42s %9d bytes   (%d unpacked, entries stored)\n' "payload" "$in_payload" "$(size_of "$payload")"

for target in amd64-unicode x86-unicode; do
  write_script "$target" "nsis-$target.exe" >"$work/setup-$target.nsi"
  (cd "$work" && makensis -V1 "setup-$target.nsi" >/dev/null)
  nsis=$(size_of "$work/nsis-$target.exe")
  printf '%-44s %9d bytes   ours/NSIS %.2fx\n' "NSIS $(makensis -VERSION) $target" "$nsis" \
    "$(awk -v a="$ours" -v b="$nsis" 'BEGIN { print a / b }')"
  if [ "$target" = amd64-unicode ]; then goal_ratio=$(awk -v a="$ours" -v b="$nsis" 'BEGIN { print a / b }'); fi
done

verdict=$(awk -v r="$goal_ratio" 'BEGIN { print (r <= 1.0) ? "met" : "NOT met" }')
printf 'goal: Setup.exe at most 1.0x the same-architecture NSIS installer: %.3fx, %s\n' "$goal_ratio" "$verdict"
