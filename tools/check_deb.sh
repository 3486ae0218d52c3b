#!/usr/bin/env bash
# Installs the Debian package in a new, clean Debian 12 root and uses it there as an ordinary user;
# fails (exit 1, with the step that failed) when anything in it does not work:
#
#   sudo tools/check_deb.sh PACKAGE.deb [ROOT] [OUT]
#
# ROOT (default /tmp/fernwick-deb12) is made afresh for each run from a minbase Debian 12 kept in
# ROOT.base, which debootstrap makes once from the host's own Debian mirror; the root's apt uses the
# host's own sources. In the root: the package installs with apt-get (its libraries and fonts
# come with it), lintian finds no error or warning in it, the helper holds its capabilities, the
# user "ada" runs the program headless and finds her export (and nothing else of hers outside her
# XDG folders), the helper takes a request from her, and apt-get purge leaves nothing of the package
# in /usr. A screenshot of her run is copied to OUT (default /tmp) as deb12-list.png.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: tools/check_deb.sh PACKAGE.deb [ROOT] [OUT]" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "check_deb: run as root (debootstrap, chroot and mounts need it)" >&2; exit 2; }
deb=$(realpath "$1")
root=${2:-/tmp/fernwick-deb12}
out=${3:-/tmp}
base=$root.base
step="setting up"
fail() { echo "check_deb: FAILED: $*" >&2; exit 1; }
trap 'rc=$?; [[ $rc -eq 0 ]] || echo "check_deb: failed while $step (exit $rc)" >&2' ERR

# The host's Debian mirror (deb822 sources first, then the one-line form).
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -1 || true)
[[ -n $mirror ]] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

if [[ ! -f $base/.complete ]]; then
  step="making the base root with debootstrap from $mirror"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$out/debootstrap.log" 2>&1 ||
    fail "debootstrap (see $out/debootstrap.log)"
  touch "$base/.complete"
fi
step="copying the base root"
rm -rf "$root"
cp -a "$base" "$root"
rm -f "$root/.complete"

# Everything mounted is unmounted on every way out, newest first.
mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"; done
}
trap unmount_all EXIT
mount_in() {
  mount "$@"
  mounted+=("${@: -1}")
}
mount_in -t proc proc "$root/proc"
mount_in --bind /dev "$root/dev"
mount_in -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"

cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
[[ -f /etc/apt/sources.list ]] && cp /etc/apt/sources.list "$root/etc/apt/"
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do [[ -f $f ]] && cp "$f" "$root/etc/apt/sources.list.d/"; done
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
as_ada() { in_root su - ada -c "$1"; }

step="listing /usr before the install"
(cd "$root" && find usr | sort) >"$root/tmp/usr-before"

step="installing the package with apt-get"
in_root apt-get update -qq
in_root apt-get install -y -qq "./tmp/$(basename "$deb")" >"$out/deb12-install.log" 2>&1 || { tail -20 "$out/deb12-install.log"; fail "apt-get install"; }

step="running lintian"
if command -v lintian >/dev/null; then
  lintian --pedantic --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
else
  echo "check_deb: lintian is not installed on the host; skipped"
fi

helper=/usr/lib/fernwick/fernwick-radio
if [[ -e $root$helper ]]; then
  step="checking the helper's capabilities"
  caps=$(in_root getcap "$helper")
  echo "helper: $caps"
  [[ $caps == *cap_net_admin* && $caps == *cap_net_raw* ]] || fail "the helper does not hold cap_net_admin and cap_net_raw: '$caps'"
  [[ -z $(in_root getcap /usr/bin/fernwick) ]] || fail "the program itself holds a capability"
fi

step="making the user ada"
in_root useradd --create-home ada
touch "$root/tmp/marker"
step="running the program as ada"
as_ada 'fernwick --version' | head -1
as_ada 'printf "wait 3000\nscreenshot list.png\nok\n" > run.txt && fernwick --headless --script run.txt --radio sim' ||
  fail "fernwick as ada (exit $?)"
as_ada 'test -s ~/.local/share/fernwick/Fernwick.txt' || fail "no export in ada's data folder"
as_ada 'test -s ~/.config/fernwick/registry.reg' || fail "no registry in ada's config folder"
as_ada 'iconv -f UTF-16 -t UTF-8 ~/.local/share/fernwick/Fernwick.txt | head -3'
if [[ -e $root$helper ]]; then
  step="asking the helper for a scan as ada"
  as_ada "fernwick --trace --radio nl80211 --headless --script run.txt" >"$out/deb12-helper.log" 2>&1 ||
    { cat "$out/deb12-helper.log"; fail "fernwick --radio nl80211 as ada"; }
  grep -qi "helper" "$out/deb12-helper.log" || { cat "$out/deb12-helper.log"; fail "the program never spoke to the helper"; }
fi
step="looking for ada's files outside her folders"
stray=$(cd "$root" && find . -xdev -newer tmp/marker -user ada ! -path './home/ada' ! -path './home/ada/run.txt' \
  ! -path './home/ada/list.png' ! -path './home/ada/.local*' ! -path './home/ada/.config*' ! -path './tmp/*' 2>/dev/null || true)
[[ -z $stray ]] || fail "files of ada outside her XDG folders: $stray"
cp "$root/home/ada/list.png" "$out/deb12-list.png"

step="purging the package"
in_root dpkg -L fernwick >"$root/tmp/package-files"
in_root apt-get purge -y -qq fernwick >/dev/null
(cd "$root" && find usr | sort) >"$root/tmp/usr-after"
left=$(comm -13 "$root/tmp/usr-before" "$root/tmp/usr-after" | grep -i fernwick || true)
[[ -z $left ]] || fail "left in /usr after purge: $left"
while read -r f; do
  if [[ -f $root$f ]]; then fail "left after purge: $f"; fi
done <"$root/tmp/package-files"
echo "check_deb: the package installs, runs as ada, keeps her files in her folders and purges clean"
