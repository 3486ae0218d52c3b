#!/usr/bin/env bash
# The nl80211 radio against a real Linux Wi-Fi stack: boots a Debian kernel under qemu with
# mac80211_hwsim (the recipe in ../shared/hwsim or $FERNWICK_SHARED/hwsim, used in place), where hostapd serves an open, a WPA2
# and a hidden WPA2 access point. In the guest the program itself runs headless with --radio nl80211
# and a script (a few scan periods, a dump of the window tree, a screenshot, then OK): as root (scans
# triggered), as an unprivileged user (the kernel's cached results) and as root with the interface
# down (scans refused), then once more after the station connected to the open network (the list
# stars that access point). Each run's export file (Fernwick.txt) and the list in its dump are
# compared with `iw dev wlan1 scan dump` read right after it on the same kernel. Then the interface
# is renamed and removed under the running program, which must go on and end normally. Then, with
# seven radios (access points on channels 1, 6, 11 and 36), the program runs as a plain user with
# the radio helper holding its capabilities: scans triggered, the program's own CapEff 0;
# --radio monitor:hwsim0 lists what nl80211 and iw list (the hidden network named once a client
# probes it); monitor: on a sixth radio's managed interface hops and finds all four channels, removes
# its monitor interface at the end and follows it down and up; a flood stays bounded; without the
# capabilities the program names the missing one. Last the guest is made crowded (see "The crowd"
# below): more than 128 networks over several radios, a name holding a tab, a line feed and escape
# sequences, a mesh point, and more interfaces than the 2048-byte adapter-name answer holds; the
# program's run there is compared with iw in the same way.
#
#   tools/hwsim_test.sh [BOOTS]     (run as root; tools/dev.sh hwsim builds first and calls this)
#
# Everything is written under $HWSIM_DIR (default ~/.cache/fernwick-hwsim). Exit 0 when every boot passed.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
ROOT=$PWD
RECIPE=${FERNWICK_HWSIM_RECIPE:-${FERNWICK_SHARED:-$ROOT/../shared}/hwsim}
export HWSIM_DIR=${HWSIM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/fernwick-hwsim}
BOOTS=${1:-1}
PROGRAM=$ROOT/build/default/src/app/fernwick
HELPER=$ROOT/build/default/platform/ndis/helper/fernwick-radio
# The faces the program draws with: Tahoma from the Wine fonts (opened by path), and DejaVu Sans for
# fontconfig to fall back on.
FONTS="/usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

[[ $(id -u) -eq 0 ]] || { echo "hwsim: run as root (qemu set-up and the guest image need it)" >&2; exit 2; }
[[ -x $PROGRAM && -x $HELPER ]] || { echo "hwsim: build first: $PROGRAM or $HELPER is missing" >&2; exit 2; }
[[ -x $RECIPE/run.sh ]] || { echo "hwsim: no recipe at $RECIPE" >&2; exit 2; }
command -v tcpdump >/dev/null || { echo "hwsim: tcpdump is missing (tools/packages.txt installs it)" >&2; exit 2; }
for font in $FONTS; do [[ -f $font ]] || { echo "hwsim: $font is missing (tools/packages.txt installs it)" >&2; exit 2; }; done

# The guest image, once: the kernel, busybox, hostapd and iw as Debian packages.
if ! command -v qemu-system-x86_64 >/dev/null || [[ ! -s $HWSIM_DIR/out/initrd.cpio.gz ]]; then
  echo "hwsim: fetching and building the guest image in $HWSIM_DIR"
  mkdir -p "$HWSIM_DIR"  # a fresh machine may have no ~/.cache yet
  bash "$RECIPE/fetch.sh" >"$HWSIM_DIR/fetch.log" 2>&1 || { tail -20 "$HWSIM_DIR/fetch.log"; exit 1; }
  bash "$RECIPE/build.sh" >"$HWSIM_DIR/build.log" 2>&1 || { tail -20 "$HWSIM_DIR/build.log"; exit 1; }
fi

# Our part of the guest: the program with the libraries it loads (the host's, as ldd lists them),
# its fonts with a fontconfig configuration of their own, a user without privileges, the script and
# /test/run. The program finds no display there and needs none: it runs headless.
TREE=$HWSIM_DIR/fernwick/tree
rm -rf "$TREE" && mkdir -p "$TREE/test" "$TREE/etc/fonts" "$TREE/usr/share/fonts"
strip -o "$TREE/test/fernwick" "$PROGRAM"  # its debug information would only slow the boot
for lib in $(ldd "$PROGRAM" | awk '/=> \//{print $3} /^\s*\/lib/{print $1}'); do cp -L --parents "$lib" "$TREE"; done
for font in $FONTS; do cp -L --parents "$font" "$TREE"; done
# The radio helper where the program looks for it (../lib/fernwick beside /test), and setcap to give
# it its capabilities in the guest, with their libraries.
mkdir -p "$TREE/lib/fernwick"
strip -o "$TREE/lib/fernwick/fernwick-radio" "$HELPER"
cp /usr/sbin/setcap /usr/sbin/getcap "$TREE/test/"
# A flood for monitor mode (tools/hwsim_inject.c) and tcpdump, the baseline it is measured against.
cc -O2 -static -o "$TREE/test/hwsim_inject" tools/hwsim_inject.c
cp "$(command -v tcpdump)" "$TREE/test/tcpdump"
for lib in $(ldd "$HELPER" /usr/sbin/setcap "$(command -v tcpdump)" | awk '/=> \//{print $3} /^\s*\/lib/{print $1}' | sort -u); do cp -L --parents "$lib" "$TREE"; done
cat >"$TREE/etc/fonts/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>/tmp/fontconfig</cachedir>
</fontconfig>
CONF
printf 'root:x:0:0:root:/root:/bin/sh\nscanner:x:1000:1000:scanner:/tmp/scanner:/bin/sh\n' >"$TREE/etc/passwd"
printf 'root:x:0:\nscanner:x:1000:\n' >"$TREE/etc/group"
# A few scan periods on the device clock, the list as the screen holds it, then OK ends the program
# normally, which writes its export.
printf '%s\n' 'wait 3000' 'wait 3000' 'dump list.json' 'screenshot list.png' 'ok' >"$TREE/test/script.txt"
cat >"$TREE/test/run" <<'GUEST'
#!/bin/sh
FW="/test/fernwick --headless --trace --radio nl80211"
show() {  # show RUN KIND FILE: a file the host reads back from the console
  echo "FWFILE $1 $2 BEGIN"; [ -f "$3" ] && base64 "$3"; echo "FWFILE $1 $2 END"
}
list() {  # list NAME [USER]: the program's run with its files, then the kernel's reference on the same kernel
  D=/tmp/$1; mkdir -p $D && chmod 777 $D
  CMD="cd $D && $FW --script /test/script.txt --registry $D/registry.reg --program-dir $D"
  if [ -n "$2" ]; then timeout 120 su "$2" -c "$CMD"; else timeout 120 sh -c "$CMD"; fi 2>$D/trace.txt
  echo "FWRUN $1 rc=$?"
  show $1 export $D/Fernwick.txt; show $1 dump $D/list.json; show $1 screen $D/list.png
  echo "FWTRACE $1 BEGIN"; grep -E 'Nl80211Radio|RefreshBSSIDs' $D/trace.txt | sort | uniq -c; echo "FWTRACE $1 END"
  echo "FWPROG $1 BEGIN"; grep -vE 'CWifiVarn|Nl80211Radio' $D/trace.txt | head -20; echo "FWPROG $1 END"
  echo "FWIW $1 BEGIN"; iw dev wlan1 scan dump; echo "FWIW $1 END"
}
mkdir -p /tmp/scanner && chown scanner:scanner /tmp/scanner
list root
list user scanner
# An interface that is down: scans are refused, the kernel's list is still read.
ip link set wlan1 down
list down
ip link set wlan1 up
# Associated with the open network: the program stars the access point the kernel is connected to.
iw dev wlan1 connect open-net 2437
for i in $(seq 1 50); do iw dev wlan1 link | grep -q "^Connected" && break; sleep 0.1; done
list assoc
echo "FWLINK $(iw dev wlan1 link | head -1)"
# Hot-unplug: the interface goes down, is renamed, then removed, while the program runs a long
# script. The program reads its whole script before it starts, so it is held (SIGSTOP) while each
# change is made, and let go until its trace shows that it met the change.
D=/tmp/unplug; mkdir -p $D
( seq 1 200 | sed 's/.*/wait 1000/'; echo ok ) >$D/script.txt
( cd $D && exec $FW --script $D/script.txt --registry $D/registry.reg --program-dir $D 2>$D/trace.txt ) &
P=$!
( sleep 120; kill $P 2>/dev/null ) &
until_traced() {  # until_traced TEXT: lets the program run until its trace holds TEXT, then holds it
  kill -CONT $P 2>/dev/null
  for i in $(seq 1 500); do grep -q "$1" $D/trace.txt 2>/dev/null && break; kill -0 $P 2>/dev/null || break; sleep 0.02; done
  kill -STOP $P 2>/dev/null
}
until_traced "received 3 entries"
ip link set wlan1 down
until_traced "wlan1 is down"
ip link set wlan1 name wlan7; ip link set wlan7 up
until_traced "failed to get list"
iw dev wlan7 del
kill -CONT $P 2>/dev/null
wait $P
echo $? >$D/rc
echo "FWRUN unplug rc=$(cat $D/rc)"
echo "FWTRACE unplug BEGIN"; grep -E 'Nl80211Radio|GetBSSIDs: (received [1-9]|failed)' $D/trace.txt | sed 's/Err: .*/Err: N/' | sort | uniq -c; echo "FWTRACE unplug END"
GUEST
# ---- The radio helper and monitor mode: the program as a plain user, the helper holding the
# capabilities; --radio monitor: on hwsim0 and, with more radios on channels 1, 6, 11 and 36,
# hopping on a monitor interface added on a radio of its own. Separate from the runs above.
cat >>"$TREE/test/run" <<'GUEST'
H=/lib/fernwick/fernwick-radio
live() {  # live NAME SECONDS RADIO [WHILE]: unattended on real time as the user, ended by $SIG (TERM)
  D=/tmp/$1; mkdir -p $D && chmod 777 $D
  su scanner -c "cd $D && exec /test/fernwick --trace --radio $3 --registry $D/registry.reg --program-dir $D </dev/null >/dev/null 2>$D/trace.txt" &
  P=$!
  sleep 1; [ -n "$4" ] && eval "$4"
  sleep $2
  echo "FWCAPS $1 $(cat /proc/$P/comm) $(grep CapEff /proc/$P/status) helper $(grep CapEff /proc/$(pidof fernwick-radio | cut -d' ' -f1)/status 2>/dev/null)"
  echo "FWIFACES $1 BEGIN"; iw dev | grep -E 'Interface|type'; echo "FWIFACES $1 END"
  kill -${SIG:-TERM} $P; wait $P; echo "FWRUN $1 rc=$?"
  for i in $(seq 1 30); do iw dev | grep -q fwmon || break; sleep 0.1; done
  echo "FWAFTER $1 BEGIN"; iw dev | grep -E 'Interface|type'; echo "FWAFTER $1 END"
  show $1 export $D/Fernwick.txt
  echo "FWTRACE $1 BEGIN"; grep -E 'MonitorRadio|Nl80211Radio' $D/trace.txt | sort | uniq -c; echo "FWTRACE $1 END"
  echo "FWIW $1 BEGIN"; iw dev wlan1 scan dump; echo "FWIW $1 END"
}
# The radios afresh (the runs above removed wlan1), seven of them: access points on channels 1, 6
# (the three of the recipe), 11 and 36, the station wlan1, a sixth radio whose managed interface
# (left down) gets a monitor interface from the helper for hopping, and a seventh that floods.
kill $(cat /run/hostapd.pid) 2>/dev/null; sleep 0.5
rmmod mac80211_hwsim && modprobe mac80211_hwsim radios=7 && ip link set hwsim0 up
for ap in "wlan2 g 1 hop-1" "wlan3 g 11 hop-11" "wlan4 a 36 hop-36"; do
  set -- $ap
  printf 'interface=%s\ndriver=nl80211\nhw_mode=%s\nchannel=%s\nbeacon_int=20\ncountry_code=US\nssid=%s\n' $1 $2 $3 $4 >/tmp/$4.conf
done
hostapd -B -P /run/hostapd.pid -f /tmp/hostapd-hop.log /etc/hostapd-multi.conf /tmp/hop-1.conf /tmp/hop-11.conf /tmp/hop-36.conf
for i in $(seq 1 100); do [ $(grep -c AP-ENABLED /tmp/hostapd-hop.log 2>/dev/null) -ge 4 ] && break; sleep 0.1; done
echo "FWHOSTAPD $(grep -c AP-ENABLED /tmp/hostapd-hop.log) enabled: $(grep -o 'wlan[0-9_]*: AP-ENABLED' /tmp/hostapd-hop.log | tr '\n' ' ')"
ip link set wlan1 up
iw dev wlan1 scan freq 2412 2437 2462 5180 flush >/dev/null 2>&1
# Without its capabilities the helper cannot capture: the program says which one it misses.
live mon-nocap 0 monitor:hwsim0
echo "FWSETCAP $(/test/setcap cap_net_admin,cap_net_raw+ep $H 2>&1 && echo ok) $(/test/getcap $H)"
list helper scanner
# hwsim0 hears every simulated radio; a client's directed probe names the hidden network (from the
# sixth radio: wlan1 is still busy with the scans the program started).
SIG=HUP live mon-hwsim 4 monitor:hwsim0 "ip link set wlan5 up; iw dev wlan5 scan freq 2437 ssid hidden-net >/dev/null; ip link set wlan5 down"
live hop 5 monitor:wlan5,channels=1,6,11,36,dwell=200
# Killed outright: the helper still removes the monitor interface when the program's end closes.
SIG=KILL live hopall 1 monitor:wlan5
# The monitor interface goes down under the program and comes back: the adapter goes and returns.
SIG=INT live mon-unplug 3 monitor:wlan5,channels=6 'M=$(iw dev | sed -n "s/.*Interface \(fwmon[0-9]*\)/\1/p"); ip link set $M down; sleep 1.5; ip link set $M up'
# A flood of made-up addresses from the seventh radio, as fast as the guest sends them: heard on
# hwsim0 by tcpdump -w /dev/null (the baseline), then by the program, whose source must stay within
# its bound and keep the real networks listed.
iw phy $(cat /sys/class/net/wlan6/phy80211/name) interface add inj0 type monitor && ip link set inj0 up
/test/tcpdump -Z root -i hwsim0 -w /dev/null 2>/tmp/tcpdump.txt & T=$!
sleep 1; echo "FWINJECT tcpdump $(/test/hwsim_inject inj0 3 100000)"; sleep 0.5; kill -INT $T; wait $T
echo "FWTCPDUMP $(grep -E 'captured|received|dropped' /tmp/tcpdump.txt | tr '\n' ' ')"
live flood 1.5 monitor:hwsim0 'echo "FWINJECT flood $(/test/hwsim_inject inj0 3 100000)"'
# The runs after these find the helper as they did before: without its capabilities.
/test/setcap -r $H
GUEST
chmod +x "$TREE/test/run"

# ---- The crowd ------------------------------------------------------------------------------------
# After the runs above the guest loads hwsim again with CROWD_RADIOS radios: wlan1 is the station,
# wlan0 and wlan2 to wlan4 serve CROWD_BSS access points each (open, and every third WPA2), one of
# them named to break rows and terminals, and wlan5 is a mesh point. CROWD_DUMMIES dummy interfaces
# (the guest kernel's own module, from the image's kernel package), loaded first, put the station
# behind more names than the adapter-name answer holds.
CROWD_RADIOS=6
CROWD_BSS=40
CROWD_DUMMIES=300
CROWD_CHANNELS=([0]=1 [2]=6 [3]=11 [4]=1)
CROWD_MESH=wlan5
# A tab, a line feed, a screen-clearing and a title-setting escape, and U+009B (a C1 control).
CROWD_HOSTILE='hostile\there\nLF\x1b[2J\x1b]0;t\x07\xc2\x9b'
CROWD_HOSTILE_AS_EXPORTED='hostile?here?LF?\[2J?\]0;t??'  # as a pattern of grep's
CROWD_HOSTILE_BSSID=02:00:00:00:00:05
mkdir -p "$TREE/test/crowd"
cp "$(ls "$HWSIM_DIR"/kx/lib/modules/*/kernel/drivers/net/dummy.ko | head -1)" "$TREE/test/crowd/" 2>/dev/null ||
  echo "hwsim: no dummy.ko in the guest's kernel package: the crowded machine is left out"
for radio in "${!CROWD_CHANNELS[@]}"; do
  {
    printf 'driver=nl80211\nhw_mode=g\ncountry_code=US\nbeacon_int=100\nchannel=%s\n' "${CROWD_CHANNELS[$radio]}"
    for n in $(seq 0 $((CROWD_BSS - 1))); do
      if ((n == 0)); then echo "interface=wlan$radio"; else echo "bss=wlan${radio}_$n"; fi
      if ((radio == 0 && n == 5)); then
        echo "ssid2=$(printf "$CROWD_HOSTILE" | od -An -tx1 | tr -d ' \n')"
      else
        echo "ssid=crowd-$radio-$n"
      fi
      # The key itself rather than a passphrase: deriving fifty keys takes seconds under emulation.
      ((n % 3 == 2)) && printf 'wpa=2\nwpa_key_mgmt=WPA-PSK\nrsn_pairwise=CCMP\nwpa_psk=%064x\n' "$n"
    done
  } >"$TREE/test/crowd/wlan$radio.conf"
done
printf 'RADIOS=%s\nDUMMIES=%s\nMESH=%s\nRADIOS_UP=%s\n' "$CROWD_RADIOS" "$CROWD_DUMMIES" "$CROWD_MESH" \
  "${#CROWD_CHANNELS[@]}" >"$TREE/test/crowd/setup"
cat >>"$TREE/test/run" <<'GUEST'
# ---- The crowd (configured in /test/crowd by the host) ----
. /test/crowd/setup
killall hostapd 2>/dev/null; for i in $(seq 1 50); do pidof hostapd >/dev/null || break; sleep 0.1; done
[ -f /test/crowd/dummy.ko ] && insmod /test/crowd/dummy.ko numdummies=$DUMMIES
modprobe -r mac80211_hwsim && modprobe mac80211_hwsim radios=$RADIOS || echo "FWCROWD hwsim reload FAILED"
echo "FWCROWD radios loaded at $(cut -d' ' -f1 /proc/uptime) s"
hostapd -B -f /tmp/crowd-hostapd.log /test/crowd/wlan*.conf || { echo "FWCROWD hostapd FAILED"; tail -20 /tmp/crowd-hostapd.log; }
for i in $(seq 1 300); do [ "$(grep -c AP-ENABLED /tmp/crowd-hostapd.log 2>/dev/null)" -ge $RADIOS_UP ] && break; sleep 0.1; done
# A mesh point answers no wildcard probe: its beacons, 50 TU apart, are what a scan hears.
iw dev $MESH set type mp && ip link set $MESH up && iw dev $MESH mesh join fw-mesh freq 2412 beacon-interval 50 ||
  echo "FWCROWD mesh FAILED"
ip link set wlan1 up
echo "FWCROWD access points up at $(cut -d' ' -f1 /proc/uptime) s"
# The kernel's list filled before the program reads it; the run is unprivileged, so the list holds
# still while the program and iw read it.
for i in 1 2 3 4; do iw dev wlan1 scan freq 2412 2437 2462 >/dev/null 2>&1; done
iw dev wlan1 scan freq 2412 passive >/dev/null 2>&1
echo "FWCROWD scanned at $(cut -d' ' -f1 /proc/uptime) s: interfaces $(ls /sys/class/net | grep -vcx lo) names $(ls /sys/class/net | grep -vx lo | awk '{ n += length($0) + 1 } END { print 2 * (n + 1) }') bytes, $(grep -c AP-ENABLED /tmp/crowd-hostapd.log) radios serving"
list crowd scanner
echo "FWADAPTERS crowd BEGIN"; grep -E '^NDS0|adapter ok' /tmp/crowd/trace.txt; echo "FWADAPTERS crowd END"
GUEST
( cd "$TREE" && find . | "$HWSIM_DIR/rootfs/bin/busybox" cpio -o -H newc 2>/dev/null | gzip -1 ) >"$HWSIM_DIR/fernwick/extra.cpio.gz"
cat "$HWSIM_DIR/out/initrd.cpio.gz" "$HWSIM_DIR/fernwick/extra.cpio.gz" >"$HWSIM_DIR/fernwick/combined.cpio.gz"

# Reads one run out of the console log: a section, a file the guest printed, the program's rows (from
# its export or from the list in its dump) and iw's BSSs, each as "MAC|NAME|CHANNEL|SIGNAL|SECURITY".
section() { sed -n "s/^\[host [ 0-9.]*\] //; /^$1 $2 BEGIN/,/^$1 $2 END/p" "$3" | tr -d '\r' | sed '1d;$d'; }
unpack() {  # unpack RUN LOG DIR: the run's export, dump and screenshot into DIR
  mkdir -p "$3"
  section FWFILE "$1 export" "$2" | base64 -d >"$3/Fernwick.txt" 2>/dev/null || true
  section FWFILE "$1 dump" "$2" | base64 -d >"$3/list.json" 2>/dev/null || true
  section FWFILE "$1 screen" "$2" | base64 -d >"$3/list.png" 2>/dev/null || true
}
# The export: UTF-16 text, one tab-separated line per network after the header (name, signal, channel,
# type, security, best, worst, first and last seen, the address with dashes).
exported() {
  [[ -s $1/Fernwick.txt ]] || return 0
  iconv -f UTF-16 -t UTF-8 "$1/Fernwick.txt" | tr -d '\r' | awk -F'\t' 'NR > 1 && NF >= 10 {
      mac = tolower($NF); gsub("-", ":", mac); print mac "|" $1 "|" $3 "|" $2 "|" $5 }' | sort
}
# The screen: the list's rows from the dump, and the rows the screenshot shows starred.
screen() { [[ -s $1/list.json && -s $1/list.png ]] && python3 tools/hwsim_screen.py "$1/list.json" "$1/list.png" >"$1/screen.txt"; }
listed() { [[ -s $1/screen.txt ]] && grep -v '^star:' "$1/screen.txt" | sort; }
starred() { [[ -s $1/screen.txt ]] && sed -n 's/^star: //p' "$1/screen.txt"; }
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
    END { flush() }' | export_names | sort
}
# iw writes a name's unprintable bytes as \xHH; the program's rows carry names as its export writes
# them, every control character as "?": the reference's names are brought to that form.
export_names() {
  python3 -c '
import re, sys
for line in sys.stdin:
    mac, name, rest = line.rstrip("\n").split("|", 2)
    text = re.sub(r"\\x([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name).encode("latin-1").decode("utf-8", "replace")
    print(mac + "|" + "".join("?" if ord(c) < 32 or 127 <= ord(c) <= 159 else c for c in text) + "|" + rest)'
}
# Each of our rows must match an iw BSS of the same address: the name (a hidden name as NoName-ADDRESS
# against an empty SSID), the channel, the signal within the rounding and the security; and every
# address iw lists must be in our list. With "show" the two lists are printed side by side.
THREE_APS='02:00:00:00:00:00|open-net|6|.*|Open
02:00:00:00:00:01|wpa2-net|6|.*|WPA2
02:00:00:00:00:02|NoName-020000000002|6|.*|WPA2'
compare() {  # compare WHAT OURS REFERENCE [show [WANTED]]: WANTED (one pattern a line) defaults to the three APs
  local what=$1 our=$2 ref=$3 show=${4:-} wanted=${5:-$THREE_APS} ok=0
  if [[ -n $show ]]; then
    echo "--- $what | iw dev wlan1 scan dump"
    join -t'|' -j1 -a1 -a2 -e '-' -o 0,1.2,1.3,1.4,1.5,2.2,2.3,2.4,2.5 \
      <(echo "$our") <(echo "$ref" | sort -t'|' -k1,1 -s) |
      awk -F'|' '{ printf "%s  %-20s ch %-3s %5s dBm %-5s | %-12s ch %-3s %7s dBm %s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9 }'
  fi
  [[ -n $our ]] || { echo "FAIL $what: no networks"; return 1; }
  # The rows the user must see (by default the three access points: open, WPA2, and hidden WPA2
  # without its name).
  while IFS= read -r want; do
    grep -qx -- "$want" <<<"$our" || { echo "FAIL $what: no row like $want"; ok=1; }
  done <<<"$wanted"
  while IFS='|' read -r mac name ch sig sec; do
    local hex=${mac//:/} matched=0
    while IFS='|' read -r rmac rname rch rsig rsec; do
      [[ $rmac == "$mac" ]] || continue
      { [[ $name == "$rname" ]] || [[ -z $rname && $name == "NoName-$hex" ]]; } || continue
      [[ $ch == "$rch" && $sec == "$rsec" ]] || continue
      awk -v a="$sig" -v b="$rsig" 'BEGIN { d = a - b; exit !(d <= 1 && d >= -1) }' || continue
      matched=1
    done <<<"$ref"
    ((matched)) || { echo "FAIL $what: $mac $name ch $ch $sig dBm $sec has no match in iw's list"; ok=1; }
  done <<<"$our"
  for mac in $(echo "$ref" | cut -d'|' -f1 | sort -u); do
    grep -q "^$mac|" <<<"$our" || { echo "FAIL $what: iw lists $mac, the program does not"; ok=1; }
  done
  return $ok
}

# ---- The radio helper and monitor mode (the guest's live runs): the program as a plain user holds
# no capability, the helper holds the two; monitor: lists what nl80211 and iw list and, hopping,
# finds the networks of channels 1, 6, 11 and 36; without the capabilities it names the missing one.
# Rows of a monitor run against iw's: the same addresses, each with iw's channel and security, and
# its name (the hidden network by the name its probe response told).
compare_heard() {
  local what=$1 our=$2 ref=$3 ok=0
  [[ -n $our ]] || { echo "FAIL $what: no networks"; return 1; }
  while IFS='|' read -r rmac rname rch rsig rsec; do
    local want=$rname
    [[ $rmac == 02:00:00:00:00:02 ]] && want=hidden-net
    grep -q "^$rmac|$want|$rch|.*|$rsec$" <<<"$our" || { echo "FAIL $what: iw lists $rmac ${rname:-(hidden)} ch $rch $rsec, the program has: $(grep "^$rmac|" <<<"$our" || echo nothing)"; ok=1; }
  done < <(echo "$ref" | sort -t'|' -k1,1 -u)
  for mac in $(echo "$our" | cut -d'|' -f1); do
    grep -q "^$mac|" <<<"$ref" || { echo "FAIL $what: the program lists $mac, iw does not"; ok=1; }
  done
  return $ok
}
radio_checks() {  # radio_checks LOG OUT
  local log=$1 out=$2 ok=0 run
  for run in helper mon-nocap mon-hwsim hop hopall mon-unplug; do unpack "$run" "$log" "$out/$run"; done
  echo "radio helper: $(sed -n 's/^\[host [ 0-9.]*\] FWSETCAP //p' "$log" | tr -d '\r')"
  grep -q "FWSETCAP ok" "$log" || { echo "FAIL: the helper could not be given its capabilities in the guest"; ok=1; }
  # nl80211 as the plain user: the helper triggered the scans, the list matches iw's.
  section FWTRACE helper "$log" | grep -q "are triggered" || { echo "FAIL helper: the user's scans were not triggered through the helper"; ok=1; }
  compare "helper: the user's export" "$(exported "$out/helper")" "$(reference helper "$log")" show || ok=1
  # Ended by SIGTERM (mon-nocap, hop), SIGHUP (mon-hwsim) and SIGINT (mon-unplug): normally, with the
  # export; by SIGKILL (hopall): 137, and the helper cleans up all the same.
  for run in mon-nocap mon-hwsim hop hopall mon-unplug flood; do
    echo "trace ($run, the counts of frames heard left out):"; section FWTRACE "$run" "$log" | grep -v ': heard ' | sed 's/^/    /'
    rc=$(sed -n "s/.*FWRUN $run rc=\([0-9]*\).*/\1/p" "$log")
    want=$([[ $run == hopall ]] && echo 137 || echo 0)
    [[ $rc == "$want" ]] || { echo "FAIL $run: the program ended with ${rc:-nothing} after its signal ($want wanted)"; ok=1; }
    section FWAFTER "$run" "$log" | grep -q fwmon && { echo "FAIL $run: the monitor interface was left behind"; ok=1; }
  done
  section FWTRACE mon-nocap "$log" | grep -q "capturing needs CAP_NET_RAW" || { echo "FAIL mon-nocap: the missing capability was not named"; ok=1; }
  # The process that parses frames holds nothing; the helper holds CAP_NET_ADMIN and CAP_NET_RAW only.
  caps=$(sed -n 's/^\[host [ 0-9.]*\] FWCAPS mon-hwsim //p' "$log" | tr -d '\r')
  echo "capabilities while listening: $caps"
  [[ $caps =~ ^fernwick\ CapEff:[[:space:]]0000000000000000\ helper\ CapEff:[[:space:]]0000000000003000$ ]] ||
    { echo "FAIL mon-hwsim: wanted the program's CapEff 0 and the helper's 3000"; ok=1; }
  # hwsim0 hears all: the same networks as iw, and as the user's nl80211 run.
  heard=$(exported "$out/mon-hwsim")
  echo "monitor:hwsim0 heard:"; sed 's/^/    /' <<<"$heard"
  compare_heard "mon-hwsim: monitor:hwsim0 against iw" "$heard" "$(reference mon-hwsim "$log")" || ok=1
  [[ $(cut -d'|' -f1 <<<"$heard" | sort -u) == $(exported "$out/helper" | cut -d'|' -f1 | sort -u) ]] ||
    { echo "FAIL mon-hwsim: monitor:hwsim0 and nl80211 list other addresses"; ok=1; }
  # Hopping on the sixth radio's added monitor interface: a network on each channel.
  hop=$(exported "$out/hop")
  echo "hopping (channels=1,6,11,36):"; sed 's/^/    /' <<<"$hop"
  for want in '|hop-1|1|' '|open-net|6|' '|hop-11|11|' '|hop-36|36|'; do
    grep -qF "$want" <<<"$hop" || { echo "FAIL hop: nothing like $want heard"; ok=1; }
  done
  section FWIFACES hop "$log" | grep -q "Interface fwmon" || { echo "FAIL hop: no monitor interface was added"; ok=1; }
  section FWAFTER hop "$log" | grep -q "Interface wlan5" || { echo "FAIL hop: the managed interface wlan5 did not stay"; ok=1; }
  n=$(section FWTRACE hopall "$log" | sed -n 's/.*listening, \([0-9]*\) channels to hop, 250 ms each.*/\1/p' | head -1)
  [[ ${n:-0} -ge 14 ]] || { echo "FAIL hopall: the default hop list has ${n:-no} channels"; ok=1; }
  section FWTRACE mon-unplug "$log" | grep -q "capture stopped" && section FWTRACE mon-unplug "$log" | grep -q "listening again" ||
    { echo "FAIL mon-unplug: the adapter did not go and come back with its interface"; ok=1; }
  # The flood: bounded, the real networks kept; frames heard beside tcpdump's on the same air.
  unpack flood "$log" "$out/flood"
  flood=$(exported "$out/flood")
  rows=$(grep -c . <<<"$flood")
  tcpsent=$(sed -n 's/.*FWINJECT tcpdump \([0-9]*\).*/\1/p' "$log")
  tcpgot=$(sed -n 's/.*FWTCPDUMP \([0-9]*\) packets captured.*/\1/p' "$log")
  sent=$(sed -n 's/.*FWINJECT flood \([0-9]*\).*/\1/p' "$log")
  heard=$(section FWTRACE flood "$log" | sed -n 's/.*heard \([0-9]*\) frames.*/\1/p' | sort -n | tail -1)
  echo "flood: tcpdump -w /dev/null captured ${tcpgot:-?} of ${tcpsent:-?} frames sent in 3 s; the program heard ${heard:-?} of ${sent:-?}; its export lists $rows networks"
  # The source holds at most 4,096 (the program's own table keeps every address it was ever given).
  held=$(section FWTRACE flood "$log" | sed -n 's/.*; \([0-9]*\) networks held.*/\1/p' | sort -n | tail -1)
  echo "flood: the source held at most ${held:-?} networks at once"
  [[ -n $held && $held -le 4096 ]] || { echo "FAIL flood: the source held ${held:-?} networks, more than its bound"; ok=1; }
  for want in '|open-net|6|' '|wpa2-net|6|' '|hop-1|1|' '|hop-11|11|' '|hop-36|36|'; do
    grep -qF "$want" <<<"$flood" || { echo "FAIL flood: the real network like $want was lost"; ok=1; }
  done
  return $ok
}

# The crowd's run (see "The crowd" above): every BSS iw lists is in the export and on the screen as
# iw has it, hostile name and mesh point included; more than 128 of them over several radios; every
# export row has its ten fields and the dump holds the hostile name exactly; the mesh point's type is
# the list's "?"; the interfaces' names outgrew the 2048-byte answer, and the station was listed.
crowd_checks() {  # crowd_checks LOG OUT
  local log=$1 out=$2/crowd ok=0 ref rc
  unpack crowd "$log" "$out"
  screen "$out" || echo "crowd: no dump and screenshot to read"
  rc=$(sed -n 's/.*FWRUN crowd rc=\([0-9]*\).*/\1/p' "$log")
  [[ $rc == 0 ]] || { echo "FAIL crowd: the program ended with ${rc:-nothing}"; section FWPROG crowd "$log" | sed 's/^/    /'; ok=1; }
  sed -n 's/.*\(FWCROWD .*\)/\1/p' "$log"
  ref=$(reference crowd "$log")
  local hex=${CROWD_MESH#wlan} wanted
  wanted="$CROWD_HOSTILE_BSSID|$CROWD_HOSTILE_AS_EXPORTED|1|.*|WPA2
02:00:00:00:0$hex:00|NoName-020000000${hex}00|1|.*|Open"
  compare "crowd: the program's export" "$(exported "$out")" "$ref" "" "$wanted" || ok=1
  compare "crowd: the list on the program's screen" "$(listed "$out")" "$ref" "" "$wanted" || ok=1
  local count radios
  count=$(grep -c . <<<"$ref")
  radios=$(cut -d'|' -f1 <<<"$ref" | cut -d: -f5 | sort -u | wc -l)
  echo "crowd: iw lists $count BSSs from $radios radios; the program lists $(listed "$out" | grep -c .)"
  ((count > 128 && radios >= 3)) || { echo "FAIL crowd: fewer than 129 networks over three radios"; ok=1; }
  local broken
  broken=$(iconv -f UTF-16 -t UTF-8 "$out/Fernwick.txt" | tr -d '\r' | awk -F'\t' 'NR > 1 && NF != 10' | wc -l)
  ((broken == 0)) || { echo "FAIL crowd: $broken export rows without their ten fields"; ok=1; }
  python3 - "$out/list.json" "$(printf "$CROWD_HOSTILE" | od -An -tx1 | tr -d ' \n')" "$CROWD_HOSTILE_BSSID" \
    "02:00:00:00:0$hex:00" <<'PY' || ok=1
import json, sys
dump = json.load(open(sys.argv[1], encoding="utf-8"))
hostile, hostile_mac, mesh_mac = bytes.fromhex(sys.argv[2]).decode("utf-8"), sys.argv[3], sys.argv[4]
def rows(w):
    yield from w.get("rows", [])
    for c in w.get("children", []):
        yield from rows(c)
found = {r[5].replace("-", ":").lower(): r for w in dump["windows"] for r in rows(w)}
fail = 0
if found.get(hostile_mac, [None])[0] != hostile:
    print("FAIL crowd: the dump does not hold the hostile name exactly:", repr(found.get(hostile_mac, [None])[0])); fail = 1
if found.get(mesh_mac, [None, None, None, None])[3] != "?":
    print("FAIL crowd: the mesh point is not of the list's \"?\" type:", found.get(mesh_mac)); fail = 1
sys.exit(fail)
PY
  local adapters
  adapters=$(section FWADAPTERS crowd "$log")
  echo "crowd: adapters:"; sed 's/^/    /' <<<"$adapters" | cut -c1-200
  grep -q "^NDS0: the names of [0-9]* adapters do not fit" <<<"$adapters" &&
    grep -q "adapter ok: wlan1" <<<"$adapters" ||
    { echo "FAIL crowd: the station was not listed past the names the adapter-name answer left out"; ok=1; }
  return $ok
}

passed=0
for boot in $(seq 1 "$BOOTS"); do
  start=$SECONDS
  ( cd "$RECIPE" && INITRD="$HWSIM_DIR/fernwick/combined.cpio.gz" ./run.sh tcg fast </dev/null >/dev/null )
  out=$HWSIM_DIR/fernwick/boot-$boot
  rm -rf "$out" && mkdir -p "$out"
  log=$out/console.log
  cp "$HWSIM_DIR/console-tcg-fast.log" "$log"
  result=0
  grep -q "E2E: RESULT PASS" "$log" || { echo "FAIL: the guest's own scan did not see the three access points"; result=1; }
  link=$(sed -n 's/.*FWLINK Connected to \([0-9a-f:]*\).*/\1/p' "$log")
  for run in root user down assoc; do
    unpack "$run" "$log" "$out/$run"
    screen "$out/$run" || echo "$run: no dump and screenshot to read"
    rc=$(sed -n "s/.*FWRUN $run rc=\([0-9]*\).*/\1/p" "$log")
    [[ $rc == 0 ]] || { echo "FAIL $run: the program ended with ${rc:-nothing} (0 wanted: OK closes it and it exports)"; section FWPROG "$run" "$log" | sed 's/^/    /'; result=1; }
    ref=$(reference "$run" "$log")
    compare "$run: the program's export" "$(exported "$out/$run")" "$ref" show || result=1
    compare "$run: the list on the program's screen" "$(listed "$out/$run")" "$ref" || result=1
    echo "trace ($run):"; section FWTRACE "$run" "$log" | sed 's/^/    /'
    # The association: no star until the station connects, then the star on the access point iw names.
    said=$(starred "$out/$run" | tr '\n' ' ' | sed 's/ $//')
    want=$([[ $run == assoc ]] && echo "${link:-connected}" || echo none)
    echo "association ($run): the list stars ${said:-nothing}; iw says $([[ $run == assoc ]] && echo "${link:-not connected}" || echo "not connected")"
    [[ $said == "$want" ]] || { echo "FAIL $run: the list stars ${said:-nothing}, wants $want"; result=1; }
  done
  # As root the kernel accepted the program's scan requests; as the user it refused them, and the
  # program said why (once) and listed the kernel's results all the same.
  section FWTRACE root "$log" | grep -q "are triggered" || { echo "FAIL: no scan was triggered as root"; result=1; }
  section FWTRACE user "$log" | grep -q "are triggered" && { echo "FAIL: the unprivileged run started a scan"; result=1; }
  section FWTRACE user "$log" | grep -q CAP_NET_ADMIN || { echo "FAIL: the unprivileged run did not trace why it cannot scan"; result=1; }
  section FWTRACE down "$log" | grep -q "is down" || { echo "FAIL: the run on a downed interface did not say so"; result=1; }
  # Renamed and removed under the running program: it read the list before, failed to after, and ended normally.
  unplug=$(section FWTRACE unplug "$log")
  unplug_rc=$(sed -n 's/.*FWRUN unplug rc=\([0-9]*\).*/\1/p' "$log")
  echo "hot-unplug (program exit ${unplug_rc:-?}):"; sed 's/^/    /' <<<"$unplug"
  { grep -q "received 3 entries" <<<"$unplug" && grep -q "failed to get list" <<<"$unplug" && [[ $unplug_rc == 0 ]]; } ||
    { echo "FAIL: the program did not read, then lose, the unplugged interface and end normally"; result=1; }
  radio_checks "$log" "$out" || result=1
  crowd_checks "$log" "$out" || result=1
  echo "boot $boot: $((SECONDS - start)) s, $([[ $result == 0 ]] && echo PASS || echo FAIL)"
  ((result == 0)) && passed=$((passed + 1))
done
echo "hwsim: $passed passed, $((BOOTS - passed)) failed"
((passed == BOOTS))
