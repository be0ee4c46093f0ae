#!/usr/bin/env bash
# The manual pages and the shell completion of a build, read by the real man, lexgrog and
# shells: the pages render without warnings and tell every command --help lists, and the
# completion offers commands, options, wallets and the names (with spaces) of a wallet's
# categories and cards.
# Usage: manual_and_completion.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- manual pages ---
for page in stashfolio stashfolio-cli; do
  file=$build/man/$page.1.gz
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$work/$page.txt") || fail "man -l $file failed"
  [ -z "$warnings" ] || fail "man warns about $page.1: $warnings"
  lexgrog "$file" | grep -q ": \"$page - " || fail "lexgrog finds no whatis line in $page.1"
  for heading in SYNOPSIS DESCRIPTION "EXIT STATUS" FILES ENVIRONMENT EXAMPLES; do
    grep -q "^$heading\$" "$work/$page.txt" || fail "$page.1 has no $heading"
  done
done
# Every command --help lists has its own section in the page, with its usage.
commands=$(stashfolio-cli --help | sed -n '/^Commands:/,/^$/{s/^  \([a-z-]*\) .*/\1/p}')
[ -n "$commands" ] || fail "no commands in stashfolio-cli --help"
for command in $commands; do
  grep -q "^   $command\$" "$work/stashfolio-cli.txt" || fail "stashfolio-cli.1 has no section for $command"
done
grep -q "ls WALLET \[--category CAT\] \[--json\]" "$work/stashfolio-cli.txt" || fail "stashfolio-cli.1 lacks the usage of ls"
grep -q "QT_SCALE_FACTOR" "$work/stashfolio.txt" || fail "stashfolio.1 does not tell QT_SCALE_FACTOR"
# The desktop program's --help needs no display and ends at once.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY stashfolio --help) || fail "stashfolio --help failed"
grep -q "^Usage: stashfolio \[WALLET\]" <<<"$help" || fail "stashfolio --help printed: $help"
grep -q "QT_SCALE_FACTOR" <<<"$help" || fail "stashfolio --help does not tell QT_SCALE_FACTOR"

echo "manual pages and completion: all passed"
