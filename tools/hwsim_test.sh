#!/usr/bin/env bash
# The nl80211 radio against a real Linux Wi-Fi stack: boots a Debian kernel under qemu with
# mac80211_hwsim (the recipe in ../shared/hwsim, used in place), where hostapd serves an open, a WPA2
# and a hidden WPA2 access point. In the guest the program lists the networks with --radio nl80211:
# as root (scans triggered), as an unprivileged user (the kernel's cached results) and as root with
# the interface down (scans refused), then once more after the station connected to the open network
# (the address query names that access point); each list is compared with `iw dev wlan1 scan dump`
# read right after it on the same kernel. Last the interface is renamed and removed under the running
# program, which must go on and end normally.
#
#   tools/hwsim_test.sh [BOOTS]     (run as root; tools/dev.sh hwsim builds first and calls this)
#
# Everything is written under $HWSIM_DIR (default ~/.cache/fernwick-hwsim). Exit 0 when every boot passed.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
ROOT=$PWD
RECIPE=${FERNWICK_HWSIM_RECIPE:-$ROOT/../shared/hwsim}
export HWSIM_DIR=${HWSIM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/fernwick-hwsim}
BOOTS=${1:-1}
PROGRAM=$ROOT/build/default/src/app/fernwick_list  # the scan cycle printing its list

[[ $(id -u) -eq 0 ]] || { echo "hwsim: run as root (qemu set-up and the guest image need it)" >&2; exit 2; }
[[ -x $PROGRAM ]] || { echo "hwsim: build first: $PROGRAM is missing" >&2; exit 2; }
[[ -x $RECIPE/run.sh ]] || { echo "hwsim: no recipe at $RECIPE" >&2; exit 2; }

# The guest image, once: the kernel, busybox, hostapd and iw as Debian packages.
if ! command -v qemu-system-x86_64 >/dev/null || [[ ! -s $HWSIM_DIR/out/initrd.cpio.gz ]]; then
  echo "hwsim: fetching and building the guest image in $HWSIM_DIR"
  bash "$RECIPE/fetch.sh" >"$HWSIM_DIR.fetch.log" 2>&1 || { tail -20 "$HWSIM_DIR.fetch.log"; exit 1; }
  bash "$RECIPE/build.sh" >"$HWSIM_DIR.build.log" 2>&1 || { tail -20 "$HWSIM_DIR.build.log"; exit 1; }
fi

# Our part of the guest: the program with the libraries it loads, a user without privileges, and /test/run.
TREE=$HWSIM_DIR/fernwick/tree
rm -rf "$TREE" && mkdir -p "$TREE/test" "$TREE/etc"
cp "$PROGRAM" "$TREE/test/fernwick"
for lib in $(ldd "$PROGRAM" | awk '/=> \//{print $3} /^\s*\/lib/{print $1}'); do cp -L --parents "$lib" "$TREE"; done
printf 'root:x:0:0:root:/root:/bin/sh\nscanner:x:1000:1000:scanner:/tmp:/bin/sh\n' >"$TREE/etc/passwd"
printf 'root:x:0:\nscanner:x:1000:\n' >"$TREE/etc/group"
cat >"$TREE/test/run" <<'GUEST'
#!/bin/sh
list() {  # list NAME [su USER]: the program's list, then the kernel's reference on the same kernel
  mkdir -p /tmp/$1 && chmod 777 /tmp/$1
  CMD="/test/fernwick --trace 1 --radio nl80211 --registry /tmp/$1/registry.reg --program-dir /tmp/$1 --ticks 6"
  echo "FWLIST $1 BEGIN"
  if [ -n "$2" ]; then su "$2" -c "$CMD"; else $CMD; fi 2>/tmp/$1/trace.txt
  echo "FWLIST $1 END rc=$?"
  echo "FWTRACE $1 BEGIN"; grep -E 'Nl80211Radio|RefreshBSSIDs' /tmp/$1/trace.txt | sort | uniq -c; echo "FWTRACE $1 END"
  echo "FWIW $1 BEGIN"; iw dev wlan1 scan dump; echo "FWIW $1 END"
}
list root
list user scanner
# An interface that is down: scans are refused, the kernel's list is still read.
ip link set wlan1 down
list down
ip link set wlan1 up
# Associated with the open network: the program names the access point the kernel is connected to.
iw dev wlan1 connect open-net 2437
for i in $(seq 1 50); do iw dev wlan1 link | grep -q "^Connected" && break; sleep 0.1; done
list assoc
echo "FWLINK $(iw dev wlan1 link | head -1)"
# Hot-unplug: the interface is renamed, then removed, while the program scans; it must keep running.
mkdir -p /tmp/unplug
echo "FWLIST unplug BEGIN"
/test/fernwick --trace 1 --radio nl80211 --registry /tmp/unplug/registry.reg --program-dir /tmp/unplug --ticks 3000 2>/tmp/unplug/trace.txt &
P=$!
sleep 1; ip link set wlan1 down; ip link set wlan1 name wlan7; ip link set wlan7 up; sleep 0.5; iw dev wlan7 del
wait $P
echo "FWLIST unplug END rc=$?"
echo "FWTRACE unplug BEGIN"; grep -E 'Nl80211Radio|GetBSSIDs: (received [1-9]|failed)' /tmp/unplug/trace.txt | sed 's/Err: .*/Err: N/' | sort | uniq -c; echo "FWTRACE unplug END"
GUEST
chmod +x "$TREE/test/run"
( cd "$TREE" && find . | "$HWSIM_DIR/rootfs/bin/busybox" cpio -o -H newc 2>/dev/null | gzip -1 ) >"$HWSIM_DIR/fernwick/extra.cpio.gz"
cat "$HWSIM_DIR/out/initrd.cpio.gz" "$HWSIM_DIR/fernwick/extra.cpio.gz" >"$HWSIM_DIR/fernwick/combined.cpio.gz"

# Reads one run out of the console log: the program's rows and iw's BSSs as "MAC|NAME|CHANNEL|SIGNAL|SECURITY".
section() { sed -n "s/^\[host [ 0-9.]*\] //; /^$1 $2 BEGIN/,/^$1 $2 END/p" "$3" | tr -d '\r' | sed '1d;$d'; }
ours() {
  section FWLIST "$1" "$2" | awk '!/^Associated/ && $NF ~ /^[0-9A-F][0-9A-F]:[0-9A-F][0-9A-F]:[0-9A-F][0-9A-F]:[0-9A-F][0-9A-F]:[0-9A-F][0-9A-F]:[0-9A-F][0-9A-F]$/ {
      mac = tolower($NF); sec = $(NF-1); mode = $(NF-2); ch = $(NF-3); sig = $(NF-4)
      name = $0; sub(/[ ]+[^ ]+[ ]+[^ ]+[ ]+[^ ]+[ ]+[^ ]+[ ]+[^ ]+[ ]*$/, "", name)
      print mac "|" name "|" ch "|" sig "|" sec }' | sort
}
reference() {
  section FWIW "$1" "$2" | awk '
    function flush() { if (mac != "") print mac "|" ssid "|" ch "|" sig "|" (rsn ? "WPA2" : wpa ? "WPA" : priv ? "WEP" : "Open") }
    /^BSS / { flush(); mac = substr($2, 1, 17); ssid = ""; ch = 0; sig = ""; rsn = wpa = priv = 0; next }
    /^\tfreq:/ { f = $2 + 0; ch = (f == 2484) ? 14 : (f < 3000 ? int((f - 2407) / 5) : int((f - 5000) / 5)) }
    /^\tsignal:/ { sig = $2 }
    /^\tSSID:/ { ssid = substr($0, index($0, "SSID:") + 6) }
    /^\tcapability:.*Privacy/ { priv = 1 }
    /^\tRSN:/ { rsn = 1 }
    /^\tWPA:/ { wpa = 1 }
    END { flush() }' | sort
}
# Each of our rows must match an iw BSS of the same address: the name (a hidden name as NoName-ADDRESS
# against an empty SSID), the channel, the signal within the rounding and the security; and every
# address iw lists must be in our list.
compare() {
  local run=$1 log=$2 ok=0
  local our ref
  our=$(ours "$run" "$log"); ref=$(reference "$run" "$log")
  echo "--- $run: the program's list | iw dev wlan1 scan dump"
  join -t'|' -j1 -a1 -a2 -e '-' -o 0,1.2,1.3,1.4,1.5,2.2,2.3,2.4,2.5 \
    <(echo "$our") <(echo "$ref" | sort -t'|' -k1,1 -s) |
    awk -F'|' '{ printf "%s  %-20s ch %-3s %5s dBm %-5s | %-12s ch %-3s %7s dBm %s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9 }'
  [[ -n $our ]] || { echo "FAIL $run: the program listed nothing"; return 1; }
  # The three access points as the user must see them: open, WPA2, and hidden WPA2 without its name.
  for want in '02:00:00:00:00:00|open-net|6|.*|Open' '02:00:00:00:00:01|wpa2-net|6|.*|WPA2' \
              '02:00:00:00:00:02|NoName-020000000002|6|.*|WPA2'; do
    grep -qx "$want" <<<"$our" || { echo "FAIL $run: no row like $want"; ok=1; }
  done
  while IFS='|' read -r mac name ch sig sec; do
    local hex=${mac//:/} matched=0
    while IFS='|' read -r rmac rname rch rsig rsec; do
      [[ $rmac == "$mac" ]] || continue
      { [[ $name == "$rname" ]] || [[ -z $rname && $name == "NoName-$hex" ]]; } || continue
      [[ $ch == "$rch" && $sec == "$rsec" ]] || continue
      awk -v a="$sig" -v b="$rsig" 'BEGIN { d = a - b; exit !(d <= 1 && d >= -1) }' || continue
      matched=1
    done <<<"$ref"
    ((matched)) || { echo "FAIL $run: $mac $name ch $ch $sig dBm $sec has no match in iw's list"; ok=1; }
  done <<<"$our"
  for mac in $(echo "$ref" | cut -d'|' -f1 | sort -u); do
    grep -q "^$mac|" <<<"$our" || { echo "FAIL $run: iw lists $mac, the program does not"; ok=1; }
  done
  return $ok
}

passed=0
for boot in $(seq 1 "$BOOTS"); do
  start=$SECONDS
  ( cd "$RECIPE" && INITRD="$HWSIM_DIR/fernwick/combined.cpio.gz" ./run.sh tcg fast </dev/null >/dev/null )
  log=$HWSIM_DIR/console-tcg-fast.log
  cp "$log" "$HWSIM_DIR/fernwick/console-$boot.log"
  log=$HWSIM_DIR/fernwick/console-$boot.log
  result=0
  grep -q "E2E: RESULT PASS" "$log" || { echo "FAIL: the guest's own scan did not see the three access points"; result=1; }
  for run in root user down assoc; do
    compare "$run" "$log" || result=1
    echo "trace ($run):"; section FWTRACE "$run" "$log" | sed 's/^/    /'
  done
  # As root the kernel accepted the program's scan requests; as the user it refused them, and the
  # program said why (once) and listed the kernel's results all the same.
  section FWTRACE root "$log" | grep -q "are triggered" || { echo "FAIL: no scan was triggered as root"; result=1; }
  section FWTRACE user "$log" | grep -q "are triggered" && { echo "FAIL: the unprivileged run started a scan"; result=1; }
  section FWTRACE user "$log" | grep -q CAP_NET_ADMIN || { echo "FAIL: the unprivileged run did not trace why it cannot scan"; result=1; }
  section FWTRACE down "$log" | grep -q "is down" || { echo "FAIL: the run on a downed interface did not say so"; result=1; }
  # Renamed and removed under the running program: it read the list before, failed to after, and ended normally.
  unplug=$(section FWTRACE unplug "$log")
  unplug_rc=$(sed -n 's/.*FWLIST unplug END rc=\([0-9]*\).*/\1/p' "$log")
  echo "hot-unplug (program exit ${unplug_rc:-?}):"; sed 's/^/    /' <<<"$unplug"
  { grep -q "received 3 entries" <<<"$unplug" && grep -q "failed to get list" <<<"$unplug" && [[ $unplug_rc == 0 ]]; } ||
    { echo "FAIL: the program did not read, then lose, the unplugged interface and end normally"; result=1; }
  # The association: none until the station connects, then the access point iw reports.
  link=$(sed -n 's/.*FWLINK Connected to \([0-9a-f:]*\).*/\1/p' "$log")
  for run in root user down assoc; do
    said=$(section FWLIST "$run" "$log" | sed -n 's/^Associated with: //p' | tr 'A-F' 'a-f')
    want=$([[ $run == assoc ]] && echo "${link:-connected}" || echo none)
    echo "association ($run): the program says ${said:-nothing}; iw says $([[ $run == assoc ]] && echo "${link:-not connected}" || echo "not connected")"
    [[ $said == "$want" ]] || { echo "FAIL $run: the program names $said as associated, wants $want"; result=1; }
  done
  echo "boot $boot: $((SECONDS - start)) s, $([[ $result == 0 ]] && echo PASS || echo FAIL)"
  ((result == 0)) && passed=$((passed + 1))
done
echo "hwsim: $passed passed, $((BOOTS - passed)) failed"
((passed == BOOTS))
