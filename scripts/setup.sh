#!/usr/bin/env bash
# Installs every system package the build, the tests and the local platform server need.
# Safe to run again: apt skips what is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-translations-l10n libqt6sql6-sqlite libqt6opengl6-dev libgl-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtwebengine
  qml6-module-qtwebchannel qml6-module-qttest qml6-module-qtquick-shapes
  qml6-module-qtqml-models qml6-module-qt5compat-graphicaleffects qml6-module-qtcore qml6-module-qt-labs-platform
  qt6-qpa-plugins libgl1-mesa-dri
  qcoro-qt6-dev qtkeychain-qt6-dev libzip-dev zipcmp zipmerge ziptool nlohmann-json3-dev libicu-dev
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
  python3 python3-pyatspi at-spi2-core
  curl unzip zip imagemagick x11-apps clang-format clang-tidy-19
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
