#!/bin/sh
# The table-text check on planted copies: a tree of the tables and one file of the editors
# or the toolkit that writes a text of a table again fails the check, which names the file,
# the text and the table; the text in a comment, or a text that is in no table, passes; and
# this checkout passes.
set -u
cd "$(dirname "$0")/../.." || exit 1
CHECK="$(pwd)/scripts/check-table-texts"
TREE=$(mktemp -d)
trap 'rm -rf "$TREE"' EXIT
failures=0

# The tables alone, and the planted file.
plant() {
    rm -rf "$TREE/editor" "$TREE/ui" "$TREE/engine"
    mkdir -p "$TREE/engine/control" "$(dirname "$TREE/$1")"
    cp -r engine/processors "$TREE/engine/"
    cp engine/control/VirtualControllerRows.cpp "$TREE/engine/control/"
    printf '%s\n' "$2" >"$TREE/$1"
}

# expect <rc> <text the output must hold, or ""> <what>
expect() {
    output=$("$CHECK" "$TREE" 2>&1)
    rc=$?
    if [ "$rc" -ne "$1" ]; then
        echo "FAIL: $3: exit $rc, not $1"
        echo "$output"
        failures=$((failures + 1))
    elif [ -n "$2" ] && ! printf '%s\n' "$output" | grep -qF -- "$2"; then
        echo "FAIL: $3: the output does not say: $2"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $3"
    fi
}

plant editor/main/Planted.cpp 'const char* kName = "Attack Level";'
expect 1 'editor/main/Planted.cpp: "Attack Level" is a text of the table in engine/processors/envelopes/ADSREnvelopeProcessor.cpp' \
    "a processor row's name in editor/main"

plant editor/main/Planted.cpp 'const char* kHelp = "Envelope attack level\nUsually this should depend on Note On velocity";'
expect 1 'editor/main/Planted.cpp: "Envelope attack level' "a processor row's help in editor/main"

plant editor/main/Planted.cpp 'const char* kHelp = "LFO rate " "in Hz";'
expect 1 'editor/main/Planted.cpp: "LFO rate in Hz" is a text of the table in engine/control/VirtualControllerRows.cpp' \
    "a virtual controller row's help, in two adjacent literals, in editor/main"

plant editor/main/Planted.cpp 'Row("Hold Time:", width, entry);'
expect 1 '"Hold Time:"' "a row's name with its colon in editor/main"

plant ui/widgets/Planted.cpp 'menu->AddItem("Bounce Once", 3);'
expect 1 'ui/widgets/Planted.cpp: "Bounce Once"' "a choice's label in ui/"

plant editor/main/Planted.cpp '// "Attack Level" and "LFO rate in Hz" in a comment'
expect 0 "" "table texts in a comment"

plant editor/main/Planted.cpp 'const char* kName = "Attack Levels of the keyboard";'
expect 0 "" "a text that is in no table"

# The exceptions hold words of this checkout; every one of them is still needed here.
output=$("$CHECK" 2>&1)
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "FAIL: this checkout: $output"
    failures=$((failures + 1))
else
    echo "ok: this checkout"
fi

[ "$failures" -eq 0 ]
