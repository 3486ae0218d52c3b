#!/usr/bin/env bash
# Installs the Debian package in a clean Debian 12 root and runs it there as an ordinary user:
#
#   tools/check_deb.sh PACKAGE.deb ROOT
#
# ROOT is made with debootstrap (minbase, from Debian's own archive) when it does not exist; run as
# root. The package is installed with apt-get, which pulls its libraries and fonts; then the user
# "ada" runs a headless script, and her export must be in her data folder.
set -euo pipefail
deb=$(realpath "$1")
root=$2
[[ -d $root ]] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
trap 'umount "$root/dev"; umount "$root/proc"' EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq
in_root sh -c "apt-get install -y -qq ./tmp/$(basename "$deb")"
in_root sh -c 'id ada >/dev/null 2>&1 || useradd --create-home ada'
in_root su - ada -c 'printf "wait 3000\nscreenshot list.png\nok\n" > run.txt && fernwick --version && fernwick --headless --script run.txt; echo "exit code $?"'
in_root su - ada -c 'ls -l ~/.local/share/fernwick/ && head -c 300 ~/.local/share/fernwick/Fernwick.txt | iconv -f UTF-16 -t UTF-8 | head -3'
in_root su - ada -c 'test -s ~/.local/share/fernwick/Fernwick.txt'
cp "$root/home/ada/list.png" "${3:-/tmp}/deb12-list.png" 2>/dev/null || true
echo "the export is in ada's data folder"
