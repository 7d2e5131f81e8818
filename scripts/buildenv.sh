# shellcheck shell=sh disable=SC2034
# Sourced by every build script (run, test, bench, fuzz, tsan, test-arm64): the generator and the number of
# parallel jobs for building and testing, and how a build shows its progress. JOBS limits the jobs (on a shared machine, say);
# by default there is one per processor.

GENERATOR=""
if command -v ninja >/dev/null 2>&1; then GENERATOR="-G Ninja"; fi

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
case "$JOBS" in
    '' | *[!0-9]* | 0)
        echo "JOBS must be a whole number of at least 1, not '$JOBS'." >&2
        exit 2
        ;;
esac

# Ninja's status line: steps done of all, the share done and the seconds so far, so that a
# long first build shows how far it has come.
NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %p %es] "}
export NINJA_STATUS

# A clone in any folder reuses what another clone compiled: ccache takes paths relative to
# the project's root (each script runs from there) and leaves the build folder out of its
# hash; the build maps the root out of debug information (-ffile-prefix-map).
CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_BASEDIR CCACHE_NOHASHDIR
