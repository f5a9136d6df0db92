#!/bin/sh
# The module's tests in Node (node --test), on the module in $KELDO_JS_MODULE against the program
# $KELDO_PROGRAM, its package packed and installed by npm. Without Node 20 or later, or without the
# module, exits 77 (a skip to ctest) and says why; with KELDO_REQUIRE_JS_MODULE set, that is a
# failure instead, and so is a missing npm or TypeScript (npm ci --prefix tests/jsmodule), which
# otherwise skip the tests that need them.
cd "$(dirname "$0")" || exit 1

cannot_run() {
    echo "jsmodule: $1" >&2
    if [ -n "${KELDO_REQUIRE_JS_MODULE:-}" ]; then exit 1; fi
    echo "jsmodule: skipped" >&2
    exit 77
}

command -v node >/dev/null 2>&1 || cannot_run "no node (Debian package nodejs)"
major=$(node -p 'process.versions.node.split(".")[0]')
[ "$major" -ge 20 ] || cannot_run "node $major is too old: the module needs Node 20 or later"
[ -f "$KELDO_JS_MODULE/core.wasm" ] || cannot_run "no JavaScript module in $KELDO_JS_MODULE (make jsmodule or make web builds it)"

exec node --test --test-timeout=120000 .
