#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would, from another folder
# and with no variable pointing at the installation: the command-line tool makes a wallet and
# lists it; the program opens that wallet on a virtual display (first-run guide, then the
# main window with the wallet), starts from its menu entry and opens a renamed wallet given to
# xdg-open, quitting each time with Ctrl+Q; a PIN copied from a card leaves the clipboard again;
# the Tools menu makes a new custom forms file from the installed template.
# Usage: installed_program.sh BUILD_DIR   (run under xvfb-run)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

source "$(dirname "$0")/desktop_session.sh"
program_file=$prefix/bin/stashfolio
cd /

version=$("${user_env[@]}" DISPLAY= "$prefix/bin/stashfolio" --version) || fail "stashfolio --version failed"
[ "$version" = "Stashfolio Pro $STASHFOLIO_VERSION" ] || fail "stashfolio --version printed: $version"

wallet=$work/home/w.stw
printf 'pw\npw\n' | "${user_env[@]}" "$prefix/bin/stashfolio-cli" --password-stdin create "$wallet" \
  --default-categories >/dev/null || fail "the installed stashfolio-cli did not create a wallet"
listing=$(printf 'pw\n' | "${user_env[@]}" "$prefix/bin/stashfolio-cli" --password-stdin ls "$wallet")
for category in Banking "Credit cards" Internet Personal; do
  grep -q "^$category " <<<"$listing" || fail "stashfolio-cli ls lacks $category: $listing"
done

# Started by path: its titles come from the resource library, so shown, the library was found.
"${user_env[@]}" "$prefix/bin/stashfolio" "$wallet" >"$work/program.log" 2>&1 &
program=$!
answer "Getting Started with Stashfolio Pro" key Escape
answer "w - Stashfolio Pro" key ctrl+q
ended

# As the desktop starts it once the package's triggers have run: from its menu entry (the
# most recent wallet opens), and by opening a renamed wallet in the file manager.
update-mime-database "$prefix/share/mime" 2>/dev/null
update-desktop-database "$prefix/share/applications"
desktop_env=("${user_env[@]}" PATH="$prefix/bin:/usr/bin:/bin" XDG_CURRENT_DESKTOP=GNOME
  XDG_DATA_DIRS="$prefix/share:/usr/share" GIO_USE_VFS=local)
"${desktop_env[@]}" gio launch "$prefix/share/applications/com.quollsystems.stashfolio.desktop" \
  >"$work/program.log" 2>&1
started_by_desktop
answer "w - Stashfolio Pro" key ctrl+q
ended not-a-child

cp "$wallet" "$work/home/backup"
"${desktop_env[@]}" xdg-open "$work/home/backup" >"$work/program.log" 2>&1
started_by_desktop
answer "backup - Stashfolio Pro" key ctrl+q
ended not-a-child

# A PIN copied from the card pane is on the clipboard, and gone again after 30 seconds. A home
# of its own gives the window its first-run place (100, 100, 480 x 500), where the card pane's
# first value row lies at (252, 109) inside the window.
pins=$work/pins.stw
cli() { printf 'pw\n' | "${user_env[@]}" "$prefix/bin/stashfolio-cli" --password-stdin "$@" >/dev/null; }
printf 'pw\npw\n' | "${user_env[@]}" "$prefix/bin/stashfolio-cli" --password-stdin create "$pins" >/dev/null
cli add-category "$pins" Cards --form 500
cli add-card "$pins" --category Cards --form 500 --name Visa --field "PIN=4321"
mkdir -p "$work/pin-home"
"${user_env[@]}" HOME="$work/pin-home" XDG_CONFIG_HOME="$work/pin-home/.config" \
  "$prefix/bin/stashfolio" "$pins" >"$work/program.log" 2>&1 &
program=$!
answer "Getting Started with Stashfolio Pro" key Escape
answer "pins - Stashfolio Pro" key Down Right Down  # open the card
# Show hidden values once the card is open: a busy machine may take a while to open it.
sleep 2
xdotool key ctrl+h
copied=""
for _ in $(seq 1 20); do
  sleep 0.5
  xdotool mousemove --window "$window" 252 109 click 3
  sleep 0.5
  xdotool key Down Return  # the menu's one entry, Copy "4321" once the value shows
  copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) || true
  [ "$copied" = "4321" ] && break
done
[ "$copied" = "4321" ] || fail "the PIN was not copied (the clipboard holds \"$copied\")"
gone=""
for _ in $(seq 1 400); do
  if ! timeout 5 xclip -o -selection clipboard >/dev/null 2>&1; then gone=yes; break; fi
  sleep 0.1
done
[ -n "$gone" ] || fail "the copied PIN was still on the clipboard after 40 seconds"
answer "pins - Stashfolio Pro" key ctrl+q
ended

# A new custom forms file from the Tools menu: the installed template lands in the forms folder
# under the name typed. Whether a text editor then opens it depends on the machine, so the
# program is ended once the file is there.
"${user_env[@]}" "$prefix/bin/stashfolio" "$wallet" >"$work/program.log" 2>&1 &
program=$!
answer "w - Stashfolio Pro" key alt+t sleep 0.5 key f
answer "New Custom Forms File" type mine
xdotool key Return
made=$work/home/.local/share/stashfolio/forms/mine.ccd
for _ in $(seq 1 100); do [ -s "$made" ] && break; sleep 0.1; done
kill "$program"; wait "$program" 2>/dev/null || true
cmp -s "$made" "$prefix/share/stashfolio/forms/template.ccd" || fail "no copy of the template at $made"

# The data the program and the desktop look for.
for file in share/stashfolio/guide/index.html share/stashfolio/forms/template.ccd \
    share/applications/com.quollsystems.stashfolio.desktop \
    share/icons/hicolor/256x256/apps/com.quollsystems.stashfolio.png \
    share/metainfo/com.quollsystems.stashfolio.metainfo.xml \
    share/mime/packages/com.quollsystems.stashfolio.xml; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
echo "installed program and command-line tool work from $prefix"
