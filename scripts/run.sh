#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exe=build/app/dsp-tuner
if [ ! -x "$exe" ]; then
  echo "The program itself is not part of this build yet; the libraries and tests are built." >&2
  exit 1
fi
exec "$exe" "$@"
