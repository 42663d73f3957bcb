#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
#   scripts/test.sh            normal build, all tests
#   scripts/test.sh asan       ASan+UBSan build of the non-GUI layers and their tests, and of
#                              the GUI libraries with the test of the view's replacement
#   scripts/test.sh tsan       ThreadSanitizer build of the non-GUI layers and their tests
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# Tests never touch the user's settings: they get a configuration folder of their own.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
ctest --preset "$preset" -j "$(nproc)"
