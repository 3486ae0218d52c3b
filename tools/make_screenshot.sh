#!/usr/bin/env bash
# Draws docs/screenshot.png, the window the README shows, with the headless host: the built-in
# street after a few seconds of scanning, at a fixed clock so that it only changes with the program.
#
#   bash tools/make_screenshot.sh [PROGRAM]    (default build/default/src/app/fernwick)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/default/src/app/fernwick}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'wait 8000\nscreenshot %s\nok\n' "$PWD/docs/screenshot.png" |
  "$program" --headless --radio sim --program-dir "$scratch" --registry "$scratch/registry.reg" --clock 2026-05-01T10:30:00
echo "docs/screenshot.png"
