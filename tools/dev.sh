#!/usr/bin/env bash
# Sets up everything Fernwick needs on Debian 12, builds it, and runs the program or the tests.
#
#   tools/dev.sh run [device options...]   build and start the program
#   tools/dev.sh test [PRESET]             build and run the whole test suite (PRESET: default, debug, asan)
#   tools/dev.sh hwsim [BOOTS]             the nl80211 radio against a real kernel under qemu (root; see tools/hwsim_test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

install_packages() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < tools/packages.txt
  ((${#missing[@]} == 0)) && return
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

command=${1:-}
shift || true
case "$command" in
  run)
    install_packages
    build default
    exec build/default/src/app/fernwick "$@"
    ;;
  test)
    preset=${1:-default}
    install_packages
    build "$preset"
    ctest --preset "$preset"
    ;;
  hwsim)
    install_packages
    build default
    exec bash tools/hwsim_test.sh "$@"
    ;;
  *)
    echo "usage: tools/dev.sh run [device options...] | tools/dev.sh test [default|debug|asan] | tools/dev.sh hwsim [BOOTS]" >&2
    exit 2
    ;;
esac
