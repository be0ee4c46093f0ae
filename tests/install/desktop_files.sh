#!/usr/bin/env bash
# The desktop files as the desktop's own tools read them: the menu entry and the metainfo
# pass their validators, and a MIME database built from our file types alone knows wallets and
# forms files by their content, whatever they are called.
# Usage: desktop_files.sh SOURCE_DIR STASHFOLIO_CLI
set -euo pipefail
data=$1/data/desktop
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$data/com.quollsystems.stashfolio.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$data/com.quollsystems.stashfolio.metainfo.xml" || fail "appstreamcli validate"

mkdir -p "$work/share/mime/packages"
cp "$data/com.quollsystems.stashfolio.xml" "$work/share/mime/packages/"
update-mime-database "$work/share/mime" 2>/dev/null

printf 'pw\npw\n' | "$cli" --password-stdin create "$work/wallet.stw" >/dev/null
cp "$work/wallet.stw" "$work/backup"
cp "$work/wallet.stw" "$work/wallet copy.dat"
# The signature without the magic number behind it is no wallet.
head -c 76 "$work/wallet.stw" >"$work/signature-only"
head -c 200 /dev/zero >>"$work/signature-only"
magic='<QuollSystemsStashfolioCustomForms.1>'
printf '%s\r\n<MyForm>\r\n' "$magic" >"$work/forms.ccd"
printf '%s\r\n' "$magic" >"$work/ansi-forms.txt"
printf '%s\r\n' "$magic" | iconv -t UTF-16LE >"$work/utf16-forms"
printf '<QuollSystems>\r\n' >"$work/other-text"

status=0
while read -r name expected; do
  actual=$(XDG_DATA_HOME="$work/share" XDG_DATA_DIRS="$work/share" GIO_USE_VFS=local \
    gio info -a standard::content-type "$work/${name//%20/ }" | sed -n 's/.*standard::content-type: //p')
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: $name is $actual, expected $expected" >&2
    status=1
  fi
done <<'TABLE'
wallet.stw application/x-stashfolio-wallet
backup application/x-stashfolio-wallet
wallet%20copy.dat application/x-stashfolio-wallet
signature-only application/octet-stream
forms.ccd application/x-stashfolio-forms
ansi-forms.txt application/x-stashfolio-forms
utf16-forms application/x-stashfolio-forms
other-text text/plain
TABLE
exit $status
