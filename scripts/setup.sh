#!/usr/bin/env bash
# Installs what building and testing Gearwick needs on Debian 12, then configures and builds.
# Usage: scripts/setup.sh PRESET...   (presets of CMakePresets.json: default, asan, windows)
# The windows preset cross-builds the Windows programs with mingw-w64 and makes the Wine prefix its tests
# run in (build/windows/wineprefix), once.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libx11-dev libxtst-dev qt6-base-dev libqt6opengl6-dev libgl-dev
          xvfb xauth fonts-dejavu-core lintian desktop-file-utils appstream)
# The Windows programs are cross-built and tested under Wine only where the windows preset is asked for.
if [[ " $* " == *" windows "* ]]; then
  packages+=(wine wine64 g++-mingw-w64-x86-64 googletest)
fi
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The package lists are fetched once, before the first install.
updated=false
apt_install() {
  echo "Installing: $*"
  if ! $updated; then
    "${sudo_cmd[@]}" apt-get update
    updated=true
  fi
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then apt_install "${missing[@]}"; fi

# The node-insim tests run on Node with npm; Debian's packages where neither came with the machine.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then apt_install nodejs npm; fi

jobs=$(nproc 2>/dev/null || echo 2)
for preset in "$@"; do
  cmake --preset "$preset" -G Ninja >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# node-insim for the tests that meet it, from the lock file (tests/node/run.sh installs it as well, so a
# registry out of reach here only postpones it).
for preset in "$@"; do
  [[ $preset == windows ]] && continue
  mkdir -p "build/$preset/node"
  cp tests/node/package.json tests/node/package-lock.json "build/$preset/node/"
  (cd "build/$preset/node" && npm ci --ignore-scripts --no-audit --no-fund) ||
    echo "node-insim was not installed now (npm registry out of reach?); its tests will try again" >&2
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
