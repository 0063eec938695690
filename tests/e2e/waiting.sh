# SPDX-License-Identifier: GPL-3.0-or-later
# What the scripts that start the real programs share: waiting for what they
# started, and an X server of their own. Sourced; the script defines fail()
# and $scratch.

# Waits up to 10 seconds for a server started in the background to write what
# it picked (its port, its display number) into a file.
#   await_start NAME PID FILE LOG
await_start() {
    local name=$1 pid=$2 file=$3 log=$4
    for _ in $(seq 100); do
        [ -s "$file" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "$name did not start: $(cat "$log")"
        sleep 0.1
    done
    fail "$name did not start within 10 seconds"
}

# Waits up to 20 seconds for a command to succeed.
#   await WHAT COMMAND...
await() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "$what did not happen within 20 seconds"
}

# An X server of the test's own, which any local client may use; it picks a
# free display number itself, which goes to $display. Its pid goes to $xserver.
# It never resets: a server resets when its last client leaves, and refuses
# the connection of a program started meanwhile, as the next launcher is.
start_x_server() {
    Xvfb -displayfd 3 -ac -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" \
        2>"$scratch/xvfb.log" &
    xserver=$!
    await_start Xvfb "$xserver" "$scratch/display" "$scratch/xvfb.log"
    display=:$(cat "$scratch/display")
}

# Waits up to `tenths` tenths of a second for a command to succeed.
#   within TENTHS COMMAND...
within() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
