#!/usr/bin/env bash
# Builds Qt for Windows once per machine: a static qtbase (Core, Gui, Widgets, Network, the windows and
# offscreen platform plugins) cross-compiled with mingw-w64 from Debian's own Qt source, the same 6.4.2 as
# the Linux build. It goes into a cache folder outside the work tree, stamped with the Qt version and a hash
# of the build recipe below, so a later run (and ./test) reuses it. It takes well over an hour on two cores:
# ./test never runs it, it only uses its result.
#
# Usage: scripts/build-qt-windows.sh              builds the cache unless it is there
#        scripts/build-qt-windows.sh --prefix     prints the cache folder if it is complete, else exits 1
#
# GW_QT_WINDOWS_CACHE sets the parent folder of the cache (default ~/.cache/gearwick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${GW_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gearwick}
qt_version=6.4.2

# --- recipe: everything between these markers goes into the stamp; a change here builds a new cache.
qt_features=(
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF -DFEATURE_openssl=OFF -DFEATURE_testlib=OFF
  -DINPUT_opengl=no
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_freetype=ON -DFEATURE_png=ON
  -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_system_jpeg=OFF
)
mingw=x86_64-w64-mingw32
# --- end recipe

recipe_hash=$(sed -n '/^# --- recipe/,/^# --- end recipe/p' "$0" | sha256sum | cut -c1-12)
prefix="$cache_root/qt-$qt_version-mingw64-static-$recipe_hash"
stamp="$prefix/gearwick-qt.stamp"

if [[ ${1:-} == --prefix ]]; then
  [[ -f $stamp ]] || exit 1
  echo "$prefix"
  exit 0
fi
if [[ -f $stamp ]]; then
  echo "Qt $qt_version for Windows is already built: $prefix"
  exit 0
fi

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Debian ships Qt's source, not a Qt for Windows: a deb-src entry for the suite this machine runs.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
src_list=/etc/apt/sources.list.d/gearwick-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "Adding Debian's source packages for $suite: $src_list"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suite" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
fi
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
  cmake ninja-build xz-utils dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  qt6-base-dev qt6-base-dev-tools

work="$cache_root/qt-work-$recipe_hash"
mkdir -p "$work"
cd "$work"
if ! ls qt6-base_"$qt_version"*.orig.tar.xz >/dev/null 2>&1; then
  # apt drops its privileges to _apt when it downloads: that user must be able to write here.
  chmod 777 "$work" 2>/dev/null || true
  apt-get source --download-only "qt6-base=$qt_version*" || apt-get source --download-only qt6-base
fi
tarball=$(ls qt6-base_"$qt_version"*.orig.tar.xz | head -n1)
if [[ ! -d src ]]; then
  rm -rf src.tmp && mkdir src.tmp
  tar -xf "$tarball" -C src.tmp --strip-components=1
  mv src.tmp src
fi

cat >toolchain.cmake <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $mingw-gcc-posix)
set(CMAKE_CXX_COMPILER $mingw-g++-posix)
set(CMAKE_RC_COMPILER $mingw-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$mingw)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
EOF

started=$(date +%s)
rm -rf build
cmake -S src -B build -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${qt_features[@]}"
configured=$(date +%s)
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
cmake --install build
finished=$(date +%s)
printf 'qt %s\nrecipe %s\nconfigure_seconds %d\nbuild_seconds %d\nbuilt %s\n' "$qt_version" "$recipe_hash" \
  $((configured - started)) $((finished - configured)) "$(date -u +%FT%TZ)" >"$stamp"
echo "Qt $qt_version for Windows built in $(((finished - started) / 60)) minutes: $prefix"
rm -rf "$work/build" "$work/src"
echo "(the source stays in $work for a later rebuild)"
