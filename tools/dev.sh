#!/usr/bin/env bash
# Sets up everything Fernwick needs on Debian 12, builds it, and runs the program or the tests.
#
#   tools/dev.sh run [device options...]   build the program (nothing else) and start it
#   tools/dev.sh test [PRESET]             build everything (tests, benchmarks) and run the whole suite (PRESET: default, debug, asan)
#   tools/dev.sh fuzz NAME DURATION [libFuzzer options...]
#                                          build the fuzz preset and run one fuzz target for DURATION
#                                          (30s, 30m, 2h): NAME is a target of fuzz/ (registry, scenario,
#                                          bssid_list, auth_mode, nl80211_bss, capture_frame, capture_file,
#                                          script, monitor_live, text_render); the corpus
#                                          grows in build/fuzz/corpus/NAME;
#                                          FUZZ_JOBS=N runs N fuzzers at once and adds up their counts
#   tools/dev.sh hwsim [BOOTS]             the nl80211 radio against a real kernel under qemu (root; see tools/hwsim_test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

missing_packages() {
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done < tools/packages.txt
}

# apt-get with its errors shown and, while another program holds the package manager, one line
# saying so: apt waits up to five minutes for the dpkg lock; the package lists' lock, which that
# timeout does not cover, is waited for here as long.
apt_get() {
  local sudo=() log said=0 tries=0
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  log=$(mktemp)
  while true; do
    if "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300 "$@" 2>&1 |
       while IFS= read -r line; do
         [[ "$line" == "Waiting for cache lock: "* ]] || { echo "$line"; continue; }
         ((said)) || echo "Waiting for the package manager: ${line#Waiting for cache lock: } (up to 5 minutes)" >&2
         said=1
       done > "$log"; then
      rm -f "$log"
      return 0
    fi
    if grep -q '^E: Could not get lock /var/lib/apt/lists/' "$log" && ((tries++ < 60)); then
      ((said++)) || echo "Waiting for the package manager: $(grep -m1 '^E: Could not get lock' "$log" | cut -c4-) (up to 5 minutes)" >&2
      sleep 5
      continue
    fi
    grep -E '^(E|W):' "$log" >&2 || true
    rm -f "$log"
    return 1
  done
}

install_packages() {
  local missing
  missing=$(missing_packages | xargs)
  [[ -z "$missing" ]] && return
  echo "Installing: $missing"
  # A failed update leaves the old lists, with which the install may still work.
  apt_get update || true
  apt_get install -y --no-install-recommends $missing || true
  missing=$(missing_packages | xargs)
  [[ -z "$missing" ]] && return
  echo "dev.sh: could not install $missing; install them by hand ($([[ $(id -u) -ne 0 ]] && echo "sudo ")apt-get install $missing) and run this again" >&2
  exit 1
}

# build PRESET [TARGET]: the whole preset, or one target and what it needs.
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" ${2:+--target "$2"}
}

command=${1:-}
shift || true
case "$command" in
  run)
    install_packages
    build default fernwick
    exec build/default/src/app/fernwick "$@"
    ;;
  test)
    preset=${1:-default}
    install_packages
    build "$preset"
    ctest --preset "$preset"
    ;;
  fuzz)
    name=${1:-}
    duration=${2:-}
    shift 2 || true
    targets="registry scenario bssid_list auth_mode nl80211_bss capture_frame capture_file script monitor_live text_render"
    if [[ ! " $targets " == *" $name "* ]] || [[ ! "$duration" =~ ^([0-9]+)([smh]?)$ ]]; then
      echo "usage: tools/dev.sh fuzz NAME DURATION [libFuzzer options...]  (NAME: ${targets// /, }; DURATION: 30s, 30m, 2h)" >&2
      exit 2
    fi
    seconds=${BASH_REMATCH[1]}
    case "${BASH_REMATCH[2]}" in
      m) seconds=$((seconds * 60)) ;;
      h) seconds=$((seconds * 3600)) ;;
    esac
    install_packages
    build fuzz
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    case "$name" in
      scenario) cp -n platform/ndis/sim/default_scenario.json "$corpus/street.json" ;;
      monitor_live) [[ -e "$corpus/seed" ]] || printf '\x32\x00\x00\x01\x00\x00\x08\x00\x00\x00\x00\x00\x80\x00\x00\x00\xff\xff\xff\xff\xff\xff\x02\x00\x00\x00\x00\x01\x02\x00\x00\x00\x00\x01\x10\x00\x01\x02\x03\x04\x05\x06\x07\x08\x64\x00\x11\x00\x00\x04net1\x14\x00\x01\x00\x02\x52\x57\x46\x06\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' > "$corpus/seed" ;;
      capture_file)  # the small shared captures, each after the target's option byte
        for f in "${FERNWICK_SHARED:-../shared}"/captures/*.*cap*; do
          if [[ -f "$f" && ! -e "$corpus/${f##*/}" && $(stat -c %s "$f") -lt 8192 ]]; then
            { printf '\0'; cat "$f"; } > "$corpus/${f##*/}"
          fi
        done ;;
      script) [[ -e "$corpus/seed.txt" ]] || printf 'wait 2000\ntap 30 44\ndown 1 2\nmove 3 4\nup 3 4\ndoubletap 5 6\nrotate\nanswer yes\nscreenshot a.png # shot\ndump a.json\nok\n' > "$corpus/seed.txt" ;;
      registry) [[ -e "$corpus/seed.reg" ]] || printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n"ScanSpeed"=dword:00000002\r\n"Adapter"="WLAN1"\r\n"Blob"=hex(7):41,00,00,00\r\n' > "$corpus/seed.reg" ;;
    esac
    # UndefinedBehaviorSanitizer's findings end the run as AddressSanitizer's do, instead of
    # scrolling past.
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
    # libFuzzer ends with "Done N runs in S second(s)": N is the execution count. FUZZ_JOBS=N runs N
    # fuzzers side by side on the one corpus (logs in build/fuzz/logs/NAME) and adds up their counts.
    jobs=${FUZZ_JOBS:-1}
    if ((jobs <= 1)); then
      exec "build/fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 "$@" "$corpus"
    fi
    logs=build/fuzz/logs/$name
    rm -rf "$logs" && mkdir -p "$logs"
    target=$PWD/build/fuzz/fuzz/${name}_fuzz
    corpus=$PWD/$corpus
    (cd "$logs" && "$target" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -print_final_stats=1 "$@" "$corpus" \
       > /dev/null 2>&1) || true
    grep -h -E '^Done [0-9]+ runs|ERROR|SUMMARY' "$logs"/fuzz-*.log || true
    total=$(grep -h -o -E '^Done [0-9]+ runs' "$logs"/fuzz-*.log | awk '{n += $2} END {print n + 0}')
    echo "Total: $total runs in $jobs jobs of $seconds seconds"
    ! grep -q -E '^==[0-9]+==ERROR|deadly signal|runtime error' "$logs"/fuzz-*.log
    ;;
  hwsim)
    install_packages
    build default
    exec bash tools/hwsim_test.sh "$@"
    ;;
  *)
    echo "usage: tools/dev.sh run [device options...] | tools/dev.sh test [default|debug|asan] | tools/dev.sh fuzz NAME DURATION | tools/dev.sh hwsim [BOOTS]" >&2
    exit 2
    ;;
esac
