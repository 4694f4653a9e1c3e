#!/bin/sh
# Runs one node-insim test against gearwick-sim: installs node-insim from the lock file into NODE_DIR once
# (npm ci, no install scripts), then runs TEST with Node's own test runner.
# Usage: run.sh NODE_DIR TEST   (GEARWICK_SIM names the simulator; GEARWICK_CLI gearwick-cli)
# Exit 77 (skipped) only when node-insim is not installed and the npm registry cannot be reached.
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
test=$2

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "FAILED: the node-insim tests need node and npm (scripts/setup.sh installs them)" >&2
  exit 1
fi
mkdir -p "$dir"
# The tests run in parallel; one installs while the others wait.
exec 9>"$dir/.install-lock"
flock 9
if ! cmp -s "$here/package-lock.json" "$dir/package-lock.json" || [ ! -f "$dir/node_modules/node-insim/package.json" ]; then
  rm -f "$dir/package-lock.json"
  cp "$here/package.json" "$dir/package.json"
  cp "$here/package-lock.json" "$dir/package-lock.json.new"
  mv "$dir/package-lock.json.new" "$dir/package-lock.json"
  if ! (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund >"$dir/npm-ci.log" 2>&1); then
    rm -f "$dir/package-lock.json"
    if ! (cd "$dir" && timeout 60 npm ping >"$dir/npm-ping.log" 2>&1); then
      echo "########################################################################" >&2
      echo "SKIPPED: $test needs node-insim 6.0.0 from the npm registry, which cannot" >&2
      echo "be reached from here (npm ping: $(grep -m 1 -i error "$dir/npm-ping.log" || head -n 1 "$dir/npm-ping.log"))." >&2
      echo "The simulator's InSim host is NOT checked against node-insim in this run." >&2
      echo "########################################################################" >&2
      exit 77
    fi
    cat "$dir/npm-ci.log" >&2
    echo "FAILED: npm ci of node-insim failed although the registry answers (log above)" >&2
    exit 1
  fi
fi
flock -u 9
NODE_PATH="$dir/node_modules" exec node --test "$here/$test"
