#!/usr/bin/env bash
# Smoke test of the real program, as a user starts it: under a display it
# shows the About box, Return closes it, the main window is there, and
# Alt-Q ends the program with exit code 0. Without a display it refuses to
# start, says why, and leaves neither a core file nor an emergency save.
#   kem_smoke.sh PATH_TO_KEM
set -euo pipefail
kem=$1
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
cd "$work_dir"
ulimit -c unlimited

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits until a window of that exact title exists; prints its id.
wait_for_window() {
  local title=$1 id
  for _ in $(seq 1 200); do
    id=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# 1. No display.
set +e
no_display_output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$kem" 2>&1)
no_display_status=$?
set -e
[ "$no_display_status" -ne 0 ] || fail "kem started without a display"
[ "$no_display_status" -ne 124 ] || fail "kem hung without a display"
{ [ "$no_display_status" -le 128 ] || [ "$no_display_status" -gt 192 ]; } || fail "kem crashed without a display (status $no_display_status)"
echo "$no_display_output" | grep -qi "display" || fail "no message about the display: $no_display_output"
! ls core* Quilmore*.xml >/dev/null 2>&1 || fail "files left without a display: $(ls)"
echo "without a display: status $no_display_status, \"$no_display_output\""

# 2. Under the display.
[ -n "${DISPLAY:-}" ] || fail "the smoke test needs a display (run it under xvfb-run)"
"$kem" >kem.out 2>&1 &
kem_pid=$!
about=$(wait_for_window "About Kem") || fail "no window \"About Kem\""
xdotool windowfocus --sync "$about" key --clearmodifiers Return
main=$(wait_for_window "KEM: Moravane v1.2") || fail "no window \"KEM: Moravane v1.2\""
for _ in $(seq 1 100); do
  xdotool search --name "^About Kem\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool windowfocus --sync "$main" key --clearmodifiers alt+q
for _ in $(seq 1 100); do
  kill -0 "$kem_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$kem_pid" 2>/dev/null; then
  kill "$kem_pid"
  fail "Alt-Q did not end kem"
fi
set +e
wait "$kem_pid"
status=$?
set -e
[ "$status" -eq 0 ] || fail "kem ended with status $status: $(cat kem.out)"
echo "under the display: About box, main window, Alt-Q, status 0"
