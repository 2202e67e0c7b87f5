#!/usr/bin/env bash
# Builds the Debian package korvelmusic_<version>_<arch>.deb into ${1:-dist}: installs what is missing, makes a
# release build of its own in ${KORVEL_PACKAGE_BUILD_DIR:-build-package} (without the tests), and packs what
# `cmake --install` installs under /usr, with the dependencies dpkg-shlibdeps reads from the binaries.
# KORVEL_JOBS limits the parallel jobs of the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)
"$root/scripts/deps.sh"
build_dir=${KORVEL_PACKAGE_BUILD_DIR:-$root/build-package}
# Built with Debian's hardening flags, as its own packages are.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
KORVEL_BUILD_DIR=$build_dir "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
"$root/scripts/pack-deb.sh" "$build_dir" "$out"
