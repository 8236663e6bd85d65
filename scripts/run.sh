#!/usr/bin/env bash
# Installs what is needed, builds, and runs the emulator on the bundled sample program.
# Arguments, when given, replace the sample's: scripts/run.sh -classpath app.jar Main
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${HANDEMU_SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The sample Jlet on the default skin.
sample=(-classpath build/samples/samplejlet/SampleJlet.jar org.kwis.msp.lcdui.Main SampleJlet)
if [ $# -eq 0 ]; then set -- "${sample[@]}"; fi
# Without a display the window is drawn off screen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run: no display; drawing the window off screen"
    export QT_QPA_PLATFORM=offscreen
fi
exec build/handset/Handemu "$@"
