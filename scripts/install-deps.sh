#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Packages already present are left alone; as a non-root user it prints the sudo line instead.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libqt6sql6-sqlite libqt6svg6 libgl-dev libxkbcommon-dev qt6-translations-l10n
  libsodium-dev libcurl4-openssl-dev zlib1g-dev libsqlite3-dev sqlite3 libx11-dev libxtst-dev libpcre2-dev
  libgtest-dev googletest
  xvfb xauth xdotool x11-utils imagemagick
  python3 openssl
  desktop-file-utils appstream lintian
  fonts-wqy-microhei fonts-noto-cjk
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
