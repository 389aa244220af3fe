#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server, which picks its own free display number
# so that several runs can share one machine. The server is stopped when the command ends.
# Usage: scripts/with_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/lib/help.sh"
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/fd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset +extension GLX 3>"$fifo_dir/fd" >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$fifo_dir"
}
trap cleanup EXIT
read -r -t 30 display_number <"$fifo_dir/fd" || { echo "Xvfb did not start:" >&2; cat "$fifo_dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display_number"
"$@"
