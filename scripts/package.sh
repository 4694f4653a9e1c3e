#!/usr/bin/env bash
# Makes Gearwick's packages from the builds and checks them.
#   scripts/package.sh           the Debian package from build/default (cpack -G DEB), unpacked into a
#                                scratch root and its programs run from there
#   scripts/package.sh windows   the zip of the cross-built Windows programs from build/windows
# ./test runs both once, so neither can rot. The packages land in build/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build/packages
mkdir -p "$out"
version=$(sed -n 's/^project(Gearwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() { echo "package: $*" >&2; exit 1; }

if [[ ${1:-} == windows ]]; then
  build=build/windows
  [[ -f $build/src/gearwick-cli.exe && -f $build/src/gearwick-sim.exe ]] || fail "build the windows preset first"
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  dir=$stage/gearwick-$version-windows-x64
  mkdir -p "$dir"
  cp "$build/src/gearwick-cli.exe" "$build/src/gearwick-sim.exe" "$dir/"
  # The desktop program, where the windows-gui preset has built it (it needs a Qt for Windows).
  gui=build/windows-gui/src/ui/gearwick.exe
  wants=(gearwick-cli.exe gearwick-sim.exe README.txt LICENSE.txt)
  if [[ -f $gui ]]; then
    cp "$gui" "$dir/"
    wants+=(gearwick.exe)
  else
    echo "package: no gearwick.exe (build the windows-gui preset for it): the zip holds the command line only"
  fi
  # The programs go without their debug sections, which are most of their size.
  strip=$(command -v x86_64-w64-mingw32-strip || command -v strip)
  for program in "$dir"/*.exe; do "$strip" --strip-debug "$program"; done
  # The guide as plain text with Windows line ends, readable in Notepad.
  sed 's/\r$//; s/$/\r/' docs/guide.md >"$dir/guide.txt"
  wants+=(guide.txt)
  # The memory maps are compiled into the programs; a maps folder beside them would be read by nothing.
  # Windows users read text files with CR LF line ends.
  sed 's/\r$//; s/$/\r/' packaging/windows/README.txt >"$dir/README.txt"
  sed 's/\r$//; s/$/\r/' LICENSE >"$dir/LICENSE.txt"
  zip=$out/gearwick-$version-windows-x64.zip
  rm -f "$zip"
  (cd "$stage" && cmake -E tar cf "$zip" --format=zip "gearwick-$version-windows-x64")
  listing=$(cd "$stage" && find . -type f | sort)
  for want in "${wants[@]}"; do
    grep -q "/$want\$" <<<"$listing" || fail "$want is missing from $zip"
  done
  if grep -q '/maps/' <<<"$listing"; then fail "$zip holds a maps folder that nothing reads"; fi
  # The README starts with the program a Windows user opens first, and says where maps go.
  first=$(sed -n '4p' "$dir/README.txt" | tr -d '\r')
  if [[ -f $gui ]]; then
    [[ $first == *gearwick.exe* ]] || fail "README.txt does not start with the window: $first"
  fi
  grep -q 'LOCALAPPDATA%\\Gearwick\\maps' "$dir/README.txt" || fail "README.txt does not say where maps go"
  [[ $(head -c 200 "$dir/README.txt" | grep -c $'\r$') -gt 0 ]] || fail "README.txt has no CR LF line ends"
  if objdump=$(command -v x86_64-w64-mingw32-objdump); then
    for program in "$dir"/*.exe; do
      if "$objdump" -h "$program" | grep -q '\.debug_'; then fail "$(basename "$program") keeps its debug sections"; fi
    done
  fi
  echo "$zip ($(du -k "$zip" | cut -f1) KiB):"
  sed 's/^\.\//  /' <<<"$listing"
  exit 0
fi

build=build/default
[[ -f $build/src/gearwick-cli ]] || fail "build the default preset first"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null 2>&1) || fail "cpack failed"
deb=$out/gearwick_${version}_amd64.deb
[[ -f $deb ]] || fail "cpack made no $deb"
rm -rf "$out/_CPack_Packages"

# What the package holds, and that nothing it must hold is missing.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's/^\.//')
for want in /usr/bin/gearwick /usr/bin/gearwick-cli /usr/bin/gearwick-sim \
            /usr/share/applications/gearwick.desktop /usr/share/applications/gearwick-demo.desktop \
            /usr/share/icons/hicolor/scalable/apps/gearwick.svg \
            /usr/share/metainfo/io.github.gearwick.Gearwick.metainfo.xml \
            /usr/share/man/man1/gearwick.1.gz /usr/share/man/man1/gearwick-cli.1.gz \
            /usr/share/man/man1/gearwick-sim.1.gz /usr/share/doc/gearwick/changelog.gz \
            /usr/share/doc/gearwick/guide.md.gz /usr/share/doc/gearwick/README.md.gz \
            /usr/share/bash-completion/completions/gearwick-cli /usr/share/doc/gearwick/copyright; do
  grep -qx "$want" <<<"$listing" || fail "$want is missing from $deb"
done
if compgen -G "maps/*.gwmap" >/dev/null; then
  grep -q '^/usr/share/gearwick/maps/.*\.gwmap$' <<<"$listing" || fail "the memory maps are missing from $deb"
fi
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "the dependencies were not computed: Depends: $depends"
# The package never grants itself the right to trace other processes.
dpkg-deb -e "$deb" "$out/control"
for script in preinst postinst; do
  if grep -qs setcap "$out/control/$script"; then fail "the $script script runs setcap"; fi
done
rm -rf "$out/control"
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net packaging/io.github.gearwick.Gearwick.metainfo.xml >/dev/null
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
  for entry in packaging/*.desktop; do
    problems=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $problems"
    [[ -z $problems ]] || fail "desktop-file-validate $entry: $problems"
  done
fi
# Debian's own check of the package: its errors fail the package, its warnings are shown.
if command -v lintian >/dev/null 2>&1; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1) || true
  [[ -z $report ]] || sed 's/^/lintian: /' <<<"$report"
  if grep -q '^E: ' <<<"$report"; then fail "lintian finds errors in $deb"; fi
fi

# The programs run from an unpacked copy.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
"$root/usr/bin/gearwick-cli" --help >/dev/null || fail "gearwick-cli --help failed from the package"
"$root/usr/bin/gearwick-sim" --help >/dev/null || fail "gearwick-sim --help failed from the package"
if "$root/usr/bin/gearwick" --help 2>&1 | grep -q -- --export-chart; then
  run=$root/run.csv
  printf 'rpm,torque_nm,power_kw\n2000,150,31.4\n4000,180,75.4\n6000,160,100.5\n' >"$run"
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/gearwick" --export-chart "$root/run.png" "$run" ||
    fail "gearwick --export-chart failed from the package"
  [[ -s $root/run.png ]] || fail "gearwick --export-chart wrote no picture"
else
  # Without a game, status says so with its own exit code.
  set +e
  XDG_CONFIG_HOME=$root/config "$root/usr/bin/gearwick-cli" status --pid 999999999 >/dev/null
  code=$?
  set -e
  [[ $code == 3 ]] || fail "gearwick-cli status from the package exited $code"
fi

echo "$deb ($(du -k "$deb" | cut -f1) KiB), Depends: $depends"
grep -v '/$' <<<"$listing" | sed 's/^/  /'
