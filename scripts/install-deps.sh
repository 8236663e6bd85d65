#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the emulator need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    ecj default-jdk-headless
    qt6-base-dev libgl-dev
    libsdl2-dev libfluidsynth-dev fluid-soundfont-gm timgm6mb-soundfont midicsv fluidsynth
    libfreetype-dev fonts-baekmuk xfonts-baekmuk xfonts-base
    zlib1g-dev libdeflate-dev libpng-dev libgif-dev giflib-tools libpixman-1-dev
    xvfb xauth xdotool x11-apps libx11-dev imagemagick
    zip unzip zopfli socat valgrind python3 locales
    dnsmasq-base tinyproxy-bin tshark curl
)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# tshark asks whether non-root users may capture; the tests only read files.
echo "wireshark-common wireshark-common/install-setuid boolean false" | $sudo debconf-set-selections
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
# The number-formatting tests run under a German locale as well as under C.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo sed -i 's/^# *\(de_DE.UTF-8\)/\1/' /etc/locale.gen
    $sudo locale-gen >/dev/null
fi
