#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Returns at once when all of them are present. Needs root (or sudo) to install.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev libegl-dev
  libavcodec-dev libavutil-dev libswscale-dev libavformat-dev ffmpeg
  libxvidcore4 libxvidcore-dev
  libjpeg62-turbo-dev libtiff-dev libtiff-tools libasound2-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core tzdata
  xvfb xauth imagemagick poppler-utils
  clang libclang-rt-14-dev
  libspandsp-dev pulseaudio
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
