#!/usr/bin/env bash
# The installed data files as the desktop's and Debian's own checkers read them: the desktop entry,
# the AppStream data (strict, without fetching the addresses it names) and the manual page (no
# warning from mandoc). A checker that is not installed is said and skipped.
set -uo pipefail
root=$1
status=0
check() {
  local tool=$1
  shift
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/packages.txt has it)"
    return
  fi
  local out
  out=$("$tool" "$@" 2>&1)
  local rc=$?
  if [[ $rc -ne 0 || -n $out && $tool != appstreamcli ]]; then
    echo "$tool $*: exit $rc"
    echo "$out"
    status=1
  fi
}
check desktop-file-validate "$root/data/org.fernwick.Fernwick.desktop"
check appstreamcli validate --strict --no-net "$root/data/org.fernwick.Fernwick.metainfo.xml"
check mandoc -Tlint -W warning "$root/docs/fernwick.1"
exit $status
