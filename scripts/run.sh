#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" build
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIVENTA_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build" --target quiventa
exec "$top/build/app/quiventa" "$@"
