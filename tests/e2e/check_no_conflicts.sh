#!/usr/bin/env bash
# No file of the checkout holds the marks a merge leaves where it could not join two sides. Outside
# a git checkout (a source archive) there is nothing to ask.
cd "$1" || exit 1
git rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit 0; }
if git grep -n -E '^(<<<<<<< |>>>>>>> |=======$)' -- . ':!*.png' ':!*.bmp' ':!*.wav'; then
  echo "conflict marks left by a merge (above)"
  exit 1
fi
