#!/usr/bin/env bash
# check-package.sh BUILD_DIR VERSION PACK_SCRIPT: packs the build as the Debian package and checks it as Debian
# would: its name, its fields (dependencies read from the binaries), its contents, lintian without errors, and the
# desktop entry and the AppStream metainfo it carries through their validators. Exits 77 (skipped) where a tool is
# missing.
set -euo pipefail
build_dir=$1 version=$2 pack=$3

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli file; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "SKIP: the package check needs ${missing[*]} (scripts/deps.sh --headless installs them)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$("$pack" "$build_dir" "$work/out")
arch=$(dpkg --print-architecture)
[[ "$(basename "$deb")" == "korvelmusic_${version}_${arch}.deb" ]] || fail "package file is $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == korvelmusic ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Section)" == sound ]] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ -n "$(field Description)" ]] || fail "no Description"
depends=$(field Depends)
# From dpkg-shlibdeps: the C++ runtime and Qt's libraries the binaries link.
for library in libc6 libstdc++6 libqt6core6 libqt6quick6 libqt6network6; do
    [[ ",$depends," == *", $library "* || ",$depends," == *",$library "* ]] || fail "Depends lacks $library: $depends"
done
# Loaded at run time, so named by hand.
for module in libmpv2 qml6-module-qtquick qml6-module-qtquick-controls qt6-qpa-plugins; do
    [[ "$depends" == *"$module"* ]] || fail "Depends lacks $module"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$work/contents"
for path in /usr/bin/korvelmusic /usr/bin/korvel-demo-service /usr/share/applications/korvelmusic.desktop \
    /usr/share/metainfo/org.korvelmusic.korvelmusic.metainfo.xml \
    /usr/share/icons/hicolor/256x256/apps/korvelmusic.png /usr/share/icons/hicolor/scalable/apps/korvelmusic.svg \
    /usr/share/man/man1/korvelmusic.1.gz /usr/share/man/man1/korvel-demo-service.1.gz \
    /usr/share/doc/korvelmusic/copyright /usr/share/doc/korvelmusic/changelog.gz; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
outside=$(grep -v -e '^/usr$' -e '^/usr/' -e '^$' -e '^/$' "$work/contents" || true)
[[ -z "$outside" ]] || fail "files outside /usr: $outside"

dpkg-deb -x "$deb" "$work/root"
for program in korvelmusic korvel-demo-service; do
    file -b "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

echo "--- lintian"
lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian" || true
grep -q '^E:' "$work/lintian" && fail "lintian reports errors"

echo "--- desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/korvelmusic.desktop" || fail "desktop-file-validate"

echo "--- appstreamcli validate"
# No network: the screenshot's address is not fetched.
appstreamcli validate --no-net --pedantic --no-color \
    "$work/root/usr/share/metainfo/org.korvelmusic.korvelmusic.metainfo.xml" || fail "appstreamcli validate"

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package $(basename "$deb") checked"
