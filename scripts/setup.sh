#!/usr/bin/env bash
# Installs what building and testing Gearwick needs on Debian 12, then configures and builds.
# Usage: scripts/setup.sh PRESET...   (presets of CMakePresets.json: default, asan, windows)
# The windows preset cross-builds the Windows programs with mingw-w64 and makes the Wine prefix its tests
# run in (build/windows/wineprefix), once.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libx11-dev libxtst-dev qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
          xvfb xauth fonts-dejavu-core lintian desktop-file-utils appstream)
# The Windows programs are cross-built and tested under Wine only where the windows preset is asked for.
if [[ " $* " == *" windows "* ]]; then
  packages+=(wine wine64 g++-mingw-w64-x86-64 googletest)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
for preset in "$@"; do
  cmake --preset "$preset" -G Ninja >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# Wine's first start in a prefix builds the prefix, which takes far longer than any test may wait.
# mscoree and mshtml off: Wine would otherwise offer to download Mono and Gecko.
if [[ " $* " == *" windows "* && ! -f build/windows/wineprefix/system.reg ]]; then
  echo "Making the Wine prefix build/windows/wineprefix"
  xrun=()
  command -v xvfb-run >/dev/null 2>&1 && xrun=(xvfb-run -a)
  WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    "${xrun[@]}" sh -c 'wineboot -i && wineserver -w'
fi
