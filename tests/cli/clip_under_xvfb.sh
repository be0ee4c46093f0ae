#!/bin/bash
# stashfolio-cli clip on a real (virtual) X display, read back as another program reads it:
# xclip -o. Run by xvfb-run; $1 is the built stashfolio-cli.
#  - the PIN goes on the clipboard, is never printed nor on any command line, and is taken off
#    when the timeout ends; the tool then exits 0
#  - a named field is copied instead
#  - what another program copies in the meantime is left alone, and the tool ends at once
#  - a display that cannot be reached exits 7
set -u
cli="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() {
  echo "FAIL: $*" >&2
  echo "clip's output: $(cat out.txt 2>/dev/null) / $(cat err.txt 2>/dev/null)" >&2
  exit 1
}
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
# Waits up to 30 seconds for the clipboard to hold $1.
wait_for_clipboard() {
  for _ in $(seq 1 300); do
    [ "$(clipboard)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

printf 'pw\n' | "$cli" --password-stdin create w.stw --no-default-categories >/dev/null || fail "create"
"$cli" add-category w.stw Vault --protected >/dev/null || fail "add-category"
printf 'pw\n' | "$cli" --password-stdin add-card w.stw --category Vault --form 502 --name Joint \
  --field 503=Northbank --field PIN=80467193 >/dev/null || fail "add-card"

# The first hidden value, for two seconds.
printf 'pw\n' | "$cli" --password-stdin clip w.stw Joint --timeout 2 >out.txt 2>err.txt &
tool=$!
wait_for_clipboard 80467193 || fail "the PIN never reached the clipboard (it holds \"$(clipboard)\")"
# The tool and the programs it started (xclip holding the clipboard, and reading it back).
children=$(cat /proc/"$tool"/task/*/children 2>/dev/null)
[ -n "$children" ] || fail "clip holds the clipboard through no program of its own"
for pid in "$tool" $children; do
  if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 80467193; then
    fail "the PIN is on the command line of $(tr '\0' ' ' <"/proc/$pid/cmdline")"
  fi
done
wait "$tool"
code=$?
[ "$code" = 0 ] || fail "clip exited $code: $(cat err.txt)"
[ -z "$(clipboard)" ] || fail "the PIN was left on the clipboard"
grep -q 80467193 out.txt err.txt && fail "the PIN was printed"
grep -q "Copied the 'PIN' field of card 'Joint' to the clipboard; it is taken off in 2 seconds." out.txt ||
  fail "no word of the copy: $(cat out.txt)"
grep -q "The clipboard was cleared." out.txt || fail "no word of the clearing: $(cat out.txt)"

# A field named by its id.
printf 'pw\n' | "$cli" --password-stdin clip w.stw Joint 503 --timeout 1 >out.txt 2>err.txt &
tool=$!
wait_for_clipboard Northbank || fail "the named field never reached the clipboard"
wait "$tool" || fail "clip of a named field failed: $(cat err.txt)"

# Something copied in the meantime stays, and the tool does not wait out its 60 seconds.
printf 'pw\n' | "$cli" --password-stdin clip w.stw Joint --timeout 60 >out.txt 2>err.txt &
tool=$!
wait_for_clipboard 80467193 || fail "the PIN never reached the clipboard the second time"
started=$SECONDS
printf 'mine' | xclip -selection clipboard -i
wait "$tool" || fail "clip failed after a copy elsewhere: $(cat err.txt)"
[ $((SECONDS - started)) -lt 30 ] || fail "clip waited on after the clipboard was taken"
[ "$(clipboard)" = "mine" ] || fail "what another program copied was not left alone"
grep -q "Something else was copied since; the clipboard was left as it is." out.txt ||
  fail "no word of the copy elsewhere: $(cat out.txt)"

# A display named but not there.
printf 'pw\n' | DISPLAY=:1999 "$cli" --password-stdin clip w.stw Joint >out.txt 2>err.txt
code=$?
[ "$code" = 7 ] || fail "an unreachable display exited $code: $(cat err.txt)"
grep -q "the display cannot be reached" err.txt || fail "no word of the display: $(cat err.txt)"
echo "clip under a virtual display: all passed"
