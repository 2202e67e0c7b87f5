#!/usr/bin/env bash
# Builds the Debian package korvelmusic_<version>_<arch>.deb into ${1:-dist}: installs what is missing, makes a
# release build of its own in ${KORVEL_PACKAGE_BUILD_DIR:-build-package} (without the tests), and packs what
# `cmake --install` installs under /usr, with the dependencies dpkg-shlibdeps reads from the binaries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)
"$root/scripts/deps.sh"
build_dir=${KORVEL_PACKAGE_BUILD_DIR:-$root/build-package}
KORVEL_BUILD_DIR=$build_dir "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
"$root/scripts/pack-deb.sh" "$build_dir" "$out"
