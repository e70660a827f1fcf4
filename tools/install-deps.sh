#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Morvane needs.
# Idempotent and non-interactive: apt-get update runs once, only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    libgtest-dev libgmock-dev googletest
    liblcms2-dev
    libtinyxml-dev libexpat1-dev
    libcairo2-dev libpango1.0-dev fonts-dejavu-core
    libjpeg62-turbo-dev libpng-dev libtiff-dev
    libexiv2-dev
    libglib2.0-dev uuid-dev
    libdlib-dev libdlib-data libopenblas-dev liblapack-dev
    libimage-exiftool-perl rapidjson-dev
    xdg-utils zenity
    libcgal-dev libgmp-dev libmpfr-dev
    libtbb-dev
    libx11-dev libxi-dev libxext-dev libxrender-dev xvfb xauth xdotool x11-apps
    libcurl4-openssl-dev
    libraw-dev libheif-dev
    adwaita-icon-theme libcanberra-dev sound-theme-freedesktop
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
