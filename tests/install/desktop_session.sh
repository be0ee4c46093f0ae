# shellcheck shell=bash
# Shared by the install tests, sourced after $work is set: a desktop user's clean environment
# in $work/home and the helpers that start the program, answer its windows and see it end.
# The program the desktop should start is $program_file (set it before started_by_desktop).

fail() { echo "FAIL: $*" >&2; exit 1; }

# A clean environment: only what a desktop session would give.
user_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
  XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}"
  # A sanitizer build's settings, which no desktop session gives but its binaries need.
  ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS}
  ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS})
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

# Waits for a window with exactly that title and gives it the keys; the window stays in $window.
answer() {
  local title=$1 tries=0
  shift
  window=""
  while [ -z "$window" ]; do
    kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended before \"$title\""; }
    [ $((tries += 1)) -le 300 ] || { kill "$program"; fail "no window \"$title\" appeared"; }
    sleep 0.1
    # Only a mapped window takes the focus.
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
  done
  xdotool windowfocus --sync "$window" "$@"
}

# Waits until the program has ended; with exit code 0, when it is our own child.
ended() {
  local code=0
  timeout 30 tail --pid="$program" -f /dev/null || fail "the program did not end after Ctrl+Q"
  if [ "${1:-}" != "not-a-child" ]; then
    wait "$program" || code=$?
    [ "$code" -eq 0 ] || fail "the program ended with $code"
  fi
}

# The program the desktop started: the one running from $program_file.
started_by_desktop() {
  local tries=0 pid
  while [ $((tries += 1)) -le 100 ]; do
    for pid in $(pgrep -x stashfolio); do
      [ "$(readlink "/proc/$pid/exe")" = "$program_file" ] && { program=$pid; return; }
    done
    sleep 0.1
  done
  fail "the desktop started no stashfolio from $program_file"
}
