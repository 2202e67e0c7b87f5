#!/usr/bin/env bash
# Installs the Debian packages the player, its demo service and its tests need. Idempotent: when everything is
# present it only asks dpkg and returns.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-websockets-dev qt6-svg-dev qt6-qpa-plugins
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-window
    qml6-module-qtquick-layouts qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtqml-models
    qml6-module-qttest
    libmpv-dev libsodium-dev libxcb1-dev fonts-noto-cjk fontconfig libgl1-mesa-dri
    pulseaudio pulseaudio-utils dbus-daemon
    qt6-l10n-tools dpkg-dev
)
if [[ "${1:-}" == "--headless" ]]; then
    packages+=(xvfb xauth imagemagick xdotool x11-utils xcompmgr openbox lintian desktop-file-utils appstream playerctl)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
