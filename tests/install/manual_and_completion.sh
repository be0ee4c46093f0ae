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

# --- completion ---
mkdir "$work/wallets" && cd "$work/wallets"
wallet="my wallet.stw"
printf 'pw\npw\n' | stashfolio-cli --password-stdin create "$wallet" --default-categories >/dev/null
for card in "Home bank" "Visa"; do
  printf 'pw\n' | stashfolio-cli --password-stdin add-card "$wallet" --category Banking --form 500 --name "$card" >/dev/null
done
touch other.stw notes.txt
# A pipe where a wallet should be: completion must neither hang on it nor offer anything.
mkdir fifo && mkfifo fifo/pipe.stw

# Each case: the words on the line as typed, split by ";" (the last is being typed), then what
# is offered.
cases=(
  'stashfolio-cli;sh=>show'
  'stashfolio-cli;res=>restore'
  'stashfolio-cli;--password-stdin;ls;my\ w=>my wallet.stw'
  'stashfolio-cli;ls;=>fifo my wallet.stw other.stw'
  'stashfolio-cli;ls;other.stw;--c=>--category'
  'stashfolio-cli;show;my\ wallet.stw;Ho=>Home bank'
  'stashfolio-cli;show;"my wallet.stw";"Home=>Home bank'
  'stashfolio-cli;show;my\ wallet.stw;Home\ b=>Home bank'
  'stashfolio-cli;rm;my\ wallet.stw;--category;Cr=>Credit cards'
  "stashfolio-cli;rm;'my wallet.stw';--category;'Credit c=>Credit cards"
  'stashfolio-cli;add-card;my\ wallet.stw;--category;Ba=>Banking'
  'stashfolio-cli;--wait;5;show;my\ wallet.stw;V=>Visa'
  'stashfolio-cli;extract;my\ wallet.stw;Visa;--picture;n=>notes.txt'
  'stashfolio-cli;show;other.stw;=>'
  'stashfolio-cli;show;fifo/pipe.stw;=>'
)
cat >"$work/complete.bash" <<'SCRIPT'
source /usr/share/bash-completion/bash_completion
source "$1"
IFS=';' read -r -a COMP_WORDS <<<"${2%%=>*}"
[[ $2 == *';=>'* ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_stashfolio_cli
printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
SCRIPT
for case in "${cases[@]}"; do
  got=$(bash "$work/complete.bash" "$source_dir/data/completion/stashfolio-cli.bash" "$case" 2>/dev/null)
  [ "$got" = "${case#*=>}" ] || fail "bash completes '${case%%=>*}' with '$got', not '${case#*=>}'"
done

# The other shells, where they are installed: a name with a space, and wallet files.
if command -v fish >/dev/null; then
  got=$(fish --no-config -c "source $source_dir/data/completion/stashfolio-cli.fish
    complete -C 'stashfolio-cli show my\\ wallet.stw Ho'")
  [ "$got" = "Home bank" ] || fail "fish completes a card with '$got'"
  got=$(fish --no-config -c "source $source_dir/data/completion/stashfolio-cli.fish
    complete -C 'stashfolio-cli ls o'")
  [ "$got" = "other.stw" ] || fail "fish completes a wallet with '$got'"
fi
if command -v zsh >/dev/null; then
  # The completion function run with the words zsh gives it; compadd and _files print what
  # they would offer.
  zsh_complete() {
    zsh -f -c 'compadd() { [[ $1 == -a ]] && print -rl -- "${(@P)2}"; }
      _files() { print -r -- "_files $*"; }
      words=("${@:2}"); CURRENT=$#words; PREFIX=${words[-1]}
      source "$1"' zsh "$source_dir/data/completion/_stashfolio-cli" "$@" | paste -sd ' '
  }
  got=$(zsh_complete stashfolio-cli show 'my\ wallet.stw' 'Ho')
  [ "$got" = "Home bank" ] || fail "zsh completes a card with '$got'"
  got=$(zsh_complete stashfolio-cli show '"my wallet.stw"' '')
  [ "$got" = "Home bank Visa" ] || fail "zsh completes the cards with '$got'"
  got=$(zsh_complete stashfolio-cli ls '')
  [ "$got" = "_files -g *.stw(-.)" ] || fail "zsh completes a wallet with '$got'"
fi
echo "manual pages and completion: all passed"
