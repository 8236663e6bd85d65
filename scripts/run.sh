#!/usr/bin/env bash
# Installs what is needed, builds, and runs the emulator on the bundled sample program.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${HANDEMU_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/handset/Handemu "$@"
