# shellcheck shell=sh
# Sourced by scripts/test and scripts/tsan: start_xvfb DIR starts an X server without a
# screen for the tests that open windows and exports DISPLAY; it picks a free display
# number itself and writes it to DIR/xvfb.display once it accepts clients. XVFB_PID is its
# process (empty when none runs); stop_xvfb ends it. Without Xvfb those tests skip.
# -noreset: by default the server resets whenever its last client leaves and refuses
# connections meanwhile, so a program starting while a window finder's short connection
# ends could miss the display and run without a window.

XVFB_PID=""

start_xvfb() {
    unset DISPLAY
    command -v Xvfb >/dev/null 2>&1 || return 0
    : >"$1/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/xvfb.display" >"$1/xvfb.log" 2>&1 &
    XVFB_PID=$!
    tries=0
    while [ ! -s "$1/xvfb.display" ] && [ $tries -lt 100 ] && kill -0 "$XVFB_PID" 2>/dev/null; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ -s "$1/xvfb.display" ]; then
        DISPLAY=":$(cat "$1/xvfb.display")"
        export DISPLAY
    else
        echo "Xvfb did not start; the window tests will skip."
    fi
}

stop_xvfb() {
    [ -n "$XVFB_PID" ] || return 0
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
}
