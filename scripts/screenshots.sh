#!/usr/bin/env bash
# Makes the pictures of the window in docs/ again, from the demo under Xvfb with a window manager:
#   gearwick-window-100.png        a 1366×768 screen at 100 %
#   gearwick-window-150.png        a 1920×1080 screen at 150 % (QT_SCALE_FACTOR=1.5)
#   gearwick-window-maximised.png  maximised on a 1366×768 screen (as the settings file stored it)
#   gearwick-dark-PAGE.png         every page under `gearwick --dark`
#   gearwick-chart-*.png           the engine page after a dyno run, a reset, a preset and a unit switch
# Usage: scripts/screenshots.sh [BUILD_FOLDER]   (default build/default; needs xvfb-run, openbox, import)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
gearwick=$build/src/ui/gearwick
for tool in xvfb-run openbox import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (apt-get install xvfb openbox imagemagick)" >&2; exit 1; }
done
[[ -x $gearwick ]] || { echo "screenshots: build $gearwick first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shot NAME SCREEN PAGE WHAT [ENV=VALUE...] [-- GEARWICK OPTIONS...]
#   WHAT: screen (the whole screen, window frame and all) or window (the window's own picture)
shot() {
  local name=$1 screen=$2 page=$3 what=$4
  shift 4
  local envs=()
  while (($#)) && [[ $1 != -- ]]; do envs+=("$1"); shift; done
  (($#)) && shift
  local home=$scratch/$name
  mkdir -p "$home/config/Gearwick" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  [[ -n ${settings:-} ]] && printf '%s' "$settings" >"$home/config/Gearwick/gearwick.ini"
  local target=docs/$name.png window=$home/window.png
  [[ $what == window ]] && window=$target
  env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" "${envs[@]}" \
    xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
      openbox >/dev/null 2>&1 & wm=$!
      sleep 1
      "$1" --demo --page "$2" --screenshot "$3" --screenshot-delay 7000 "${@:6}" & app=$!
      sleep 6
      [[ $4 == screen ]] && import -window root "$5"
      wait $app
      kill $wm' _ "$gearwick" "$page" "$window" "$what" "$target" "$@"
  echo "docs/$name.png"
}

settings='' shot gearwick-window-100 1366x768 1 screen
settings='' shot gearwick-window-150 1920x1080 1 screen QT_SCALE_FACTOR=1.5
settings=$'[AMain]\r\nLeft=40\r\nTop=60\r\nWidth=856\r\nHeight=640\r\nMaximized=TRUE\r\n' \
  shot gearwick-window-maximised 1366x768 1 screen
pages=(car-types engine on-track demo-cars demo-wheels)
for page in 0 1 2 3 4; do
  settings='' shot "gearwick-dark-${pages[$page]}" 1366x768 "$page" window -- --dark
done

[[ ${GW_SKIP_CHART:-} ]] && exit 0
# The chart's pictures come from the window test that drives a dyno run on the simulator.
GW_CHART_SCREENSHOTS=$PWD/docs QT_QPA_PLATFORM=offscreen "$build/tests/gw_tests_ui" \
  --gtest_filter='EnginePageOnSimulator.TheChartRedrawsAtOnceAfterAResetAPresetAndAUnitSwitch' >/dev/null
ls docs/gearwick-chart-*.png
