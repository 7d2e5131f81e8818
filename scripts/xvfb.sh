# shellcheck shell=sh
# Sourced by scripts/test and scripts/tsan: start_xvfb DIR starts an X server without a
# screen for the tests that open windows and exports DISPLAY; it picks a free display
# number itself and writes it to DIR/xvfb.display once it accepts clients. XVFB_PID is its
# process (empty when none runs); stop_xvfb ends it. Without Xvfb those tests skip.
# stop_test_server ends any server of the tests (scripts/test's JACK server too).
# -noreset: by default the server resets whenever its last client leaves and refuses
# connections meanwhile, so a program starting while a window finder's short connection
# ends could miss the display and run without a window.

XVFB_PID=""
XVFB_LOG=""

start_xvfb() {
    unset DISPLAY
    command -v Xvfb >/dev/null 2>&1 || return 0
    : >"$1/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/xvfb.display" >"$1/xvfb.log" 2>&1 &
    XVFB_PID=$!
    XVFB_LOG="$1/xvfb.log"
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

# Ends a server the tests used (stop_test_server PID NAME LOG). One that ended before the
# tests did fails the run, and says so: the tests that needed it after that skipped,
# although CTest counts them as passed.
stop_test_server() {
    if kill "$1" 2>/dev/null; then
        wait "$1" 2>/dev/null || true
        return 0
    fi
    code=0
    wait "$1" 2>/dev/null || code=$?
    echo "The tests' $2 ended before they did (exit status $code); its log:" >&2
    tail -n 20 "$3" >&2 || true
    return 1
}

stop_xvfb() {
    [ -n "$XVFB_PID" ] || return 0
    pid=$XVFB_PID
    XVFB_PID=""
    stop_test_server "$pid" "X server (Xvfb)" "$XVFB_LOG"
}
