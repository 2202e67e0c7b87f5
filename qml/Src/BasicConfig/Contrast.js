// Contrast of text against what lies behind it, as the WCAG measures it, and a cover-derived colour made readable
// by changing its lightness alone.
.pragma library

function channel(c) {
    return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

function luminance(colour) {
    return 0.2126 * channel(colour.r) + 0.7152 * channel(colour.g) + 0.0722 * channel(colour.b);
}

// 1 (the same) to 21 (black on white).
function ratio(a, b) {
    var la = luminance(a), lb = luminance(b);
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// In whole steps of red, green and blue, so that it compares equal to the same colour written as "#RRGGBB".
function quantised(colour) {
    return Qt.color("#" + [colour.r, colour.g, colour.b].map(function (c) {
        return ("0" + Math.round(c * 255).toString(16)).slice(-2);
    }).join(""));
}

// The colour with its hue and saturation, lighter over a dark background or darker over a light one, in small steps
// until it reaches `minimum` against `background`.
function readableOn(colour, background, minimum) {
    var hue = Math.max(0, colour.hslHue);
    var saturation = Math.max(0, colour.hslSaturation);
    var lightness = colour.hslLightness;
    var lighter = ratio(Qt.rgba(1, 1, 1, 1), background) >= ratio(Qt.rgba(0, 0, 0, 1), background);
    var result = quantised(colour);
    for (var step = 0; step < 100 && ratio(result, background) < minimum; ++step) {
        lightness = Math.max(0, Math.min(1, lightness + (lighter ? 0.01 : -0.01)));
        result = quantised(Qt.hsla(hue, saturation, lightness, 1));
    }
    return result;
}

// What the playing page's background shows of a cover whose main colour is `accent`: the blurred cover under black
// at 180/255 opacity (Ui::coverBackdrop).
var coverLeftByDarkening = 1 - 180 / 255;

function playingBackground(accent) {
    return Qt.rgba(accent.r * coverLeftByDarkening, accent.g * coverLeftByDarkening, accent.b * coverLeftByDarkening, 1);
}

// The lyric sweep of the playing page: the cover's colour, at least 3:1 against that background.
function coverSweep(accent) {
    return readableOn(accent, playingBackground(accent), 3);
}
