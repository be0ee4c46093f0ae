#!/usr/bin/env bash
# The Debian package of a build, installed with apt-get onto this machine as a user installs
# it: the program starts on a virtual display from the Exec line of its menu entry, and a
# wallet given to xdg-open opens in it by its file type. apt-get then removes the package:
# the program, its library and its menu entry are gone, the user's wallets and settings stay.
# Needs root and apt-get, and leaves alone a machine that has the package installed already.
# Usage: package_install.sh BUILD_DIR   (run under xvfb-run; exit code 77: skipped)
set -euo pipefail
build=$(cd "$1" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null || skip "no apt-get on this machine"
dpkg-query -W -f '${Status}' stashfolio 2>/dev/null | grep -q 'ok installed' &&
  skip "stashfolio is installed on this machine already; it is left as it is"

work=$(mktemp -d)
installed=""
# Whatever happens, the machine is left without the package.
leave() {
  [ -z "$installed" ] || apt-get remove -y -o DPkg::Lock::Timeout=300 stashfolio >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap leave EXIT
source "$(dirname "$0")/desktop_session.sh"
program_file=/usr/bin/stashfolio
cd /

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack made no package"; }
deb=$(ls "$work"/deb/stashfolio_*.deb)
apt=(apt-get -y -o DPkg::Lock::Timeout=300 --no-install-recommends)
installed=yes
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get did not install $deb"; }
[ -x /usr/bin/stashfolio ] && [ -x /usr/bin/stashfolio-cli ] || fail "apt-get installed no programs"

wallet=$work/home/w.stw
printf 'pw\npw\n' | "${user_env[@]}" stashfolio-cli --password-stdin create "$wallet" --default-categories \
  >/dev/null || fail "the installed stashfolio-cli did not create a wallet"

# The menu entry's Exec line, its field code given the wallet, as the desktop runs it.
entry=/usr/share/applications/com.quollsystems.stashfolio.desktop
read -ra exec_line <<<"$(sed -n 's/^Exec=//p' "$entry" | head -n 1)"
[ "${#exec_line[@]}" -gt 0 ] || fail "$entry has no Exec line"
for i in "${!exec_line[@]}"; do
  case ${exec_line[$i]} in %f | %F | %u | %U) exec_line[i]=$wallet ;; esac
done
"${user_env[@]}" "${exec_line[@]}" >"$work/program.log" 2>&1 &
program=$!
answer "Getting Started with Stashfolio Pro" key Escape
answer "w - Stashfolio Pro" key ctrl+q
ended
[ "$(readlink -f "$(PATH=/usr/bin:/bin type -P "${exec_line[0]}")")" = "$program_file" ] ||
  fail "the Exec line names ${exec_line[0]}, not the installed program"

# A wallet opened in the file manager: its type comes from the system's MIME database, which
# the package's triggers updated, and the desktop picks the installed program for it.
desktop_env=("${user_env[@]}" XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local)
other=$work/home/other.stw
cp "$wallet" "$other"
type=$("${desktop_env[@]}" xdg-mime query filetype "$other")
[ "$type" = application/x-stashfolio-wallet ] || fail "the system takes $other for $type"
"${desktop_env[@]}" xdg-open "$other" >"$work/program.log" 2>&1
started_by_desktop
answer "other - Stashfolio Pro" key ctrl+q
ended not-a-child

# What the user made: the wallets and the program's settings and data, byte for byte.
(cd "$work/home" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/before"
grep -q '\.config/' "$work/before" || fail "the program stored no settings: $(cat "$work/before")"

DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove stashfolio >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get did not remove the package"; }
installed=""
! dpkg-query -W -f '${Status}' stashfolio 2>/dev/null | grep -q 'ok installed' || fail "the package is still installed"
for path in /usr/bin/stashfolio /usr/bin/stashfolio-cli /usr/lib/stashfolio "$entry" \
    /usr/share/mime/packages/com.quollsystems.stashfolio.xml; do
  [ ! -e "$path" ] || fail "$path is still there after the removal"
done
(cd "$work/home" && sha256sum --quiet -c "$work/before") || fail "the removal changed the user's files"
echo "installed with apt-get, started from the menu entry and by file type, removed cleanly"
