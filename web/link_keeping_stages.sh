#!/bin/sh
# Runs the link given as the arguments after DIR with emcc's debugging on, which keeps the module
# of each of its stages in DIR/emscripten_temp (for the test of the Asyncify list); it changes
# nothing the link makes. What emcc says goes to DIR/link.log: its warnings are shown, and all of
# it when the link fails, whose status is this script's.
dir=$1
shift
mkdir -p "$dir" || exit 1
EMCC_DEBUG=1 EMCC_TEMP_DIR=$dir "$@" 2>"$dir/link.log"
status=$?
if [ "$status" -ne 0 ]; then
    cat "$dir/link.log" >&2
    exit "$status"
fi
grep -i 'warning' "$dir/link.log" | grep -v '^emcc:WARNING: invocation:' >&2
exit 0
