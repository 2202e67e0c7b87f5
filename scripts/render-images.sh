#!/usr/bin/env bash
# Renders the SVG sources in images/src into the image files that images/ compiles in. Run it after changing a source
# and commit its output; the output is the same on every run. Needs qt6-svg-dev (a small renderer is built on the fly)
# and ImageMagick (for the multi-size icon and the animated marker). Also writes the installed application icons
# into images/icons/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/images/src
out=$root/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$src/renderer" -B "$work/renderer" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/renderer" >/dev/null
mkdir -m 700 "$work/runtime"
render() { XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen "$work/renderer/render_svg" "$@"; }

# Every 64 x 64 glyph: white on transparent, tinted by the documents.
for svg in "$src"/*.svg; do
    name=$(basename "$svg" .svg)
    case "$name" in
        zavodid | touxi) ;;
        *) render "$svg" "$out/$name.png" 64 ;;
    esac
done

# The side bar draws it 36 across: twice that serves a screen of pixel ratio 2, and decodes in a tenth of the time.
render "$src/zavodid.svg" "$out/zavodid.png" 72
render "$src/touxi.svg" "$out/touxi.jpg" 768

icon_sizes=(16 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    render "$src/zavodid.svg" "$work/icon-$size.png" "$size"
done
convert $(printf "$work/icon-%s.png " "${icon_sizes[@]}") "$out/radivezi.ico"

# The installed application icon, one file per size of the desktop's icon theme (the SVG source itself is installed
# as the scalable one).
mkdir -p "$out/icons"
for size in 16 22 24 32 48 64 128 256 512; do
    render "$src/zavodid.svg" "$out/icons/korvelmusic-$size.png" "$size"
done

# The playing marker: four equaliser bars (bottom at 56, heights per frame below) looping at about 8 frames a second.
frames=("16 36 24 44" "24 44 16 32" "36 28 24 20" "44 20 36 28" "32 16 44 40" "24 28 32 44" "16 40 20 32" "28 44 28 20")
frame=0
for heights in "${frames[@]}"; do
    read -r h1 h2 h3 h4 <<<"$heights"
    sed -e "s/@H1@/$h1/; s/@Y1@/$((56 - h1))/" -e "s/@H2@/$h2/; s/@Y2@/$((56 - h2))/" \
        -e "s/@H3@/$h3/; s/@Y3@/$((56 - h3))/" -e "s/@H4@/$h4/; s/@Y4@/$((56 - h4))/" \
        "$src/isplaying.svg.in" >"$work/frame-$frame.svg"
    render "$work/frame-$frame.svg" "$work/frame-$frame.png" 64
    frame=$((frame + 1))
done
convert -delay 12 -loop 0 -dispose background $(printf "$work/frame-%s.png " $(seq 0 $((frame - 1)))) \
    "$out/isplaying.gif"
echo "rendered into $out"
