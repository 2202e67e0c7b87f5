// Rules shared by the player bar and the playing page, kept apart from the documents so that they can be tested
// without rendering anything.
.pragma library

var defaultCover = "qrc:/image/touxi.jpg";

// Share of a lyric line to sweep: equal shares per timed entry, or per character for untimed (LRC) lines.
function highlightRatio(charIndex, charProgress, charCount, text) {
    var entries = charCount > 0 ? charCount : (text ? text.length : 0);
    if (entries === 0 || charIndex < 0)
        return 0;
    return (charIndex + charProgress) / entries;
}

// Seek fraction for a pointer at `pointerX` from the track's left edge.
function seekFraction(pointerX, trackWidth) {
    if (trackWidth <= 0)
        return 0;
    return Math.max(0, Math.min(1, pointerX / trackWidth));
}

// What a song field shows: its value, a placeholder while it is empty, another while the player is missing.
function shownText(player, value, whenEmpty, withoutPlayer) {
    if (!player)
        return withoutPlayer;
    return value ? value : whenEmpty;
}

function coverSource(player) {
    return player && player.union_cover ? player.union_cover : defaultCover;
}

var defaultAccent = "#FF6B6B";

// The accent colour as given when it is a colour "#RRGGBB"; anything else counts as the default accent.
function accentText(text) {
    return /^#[0-9a-fA-F]{6}$/.test(text) ? text : defaultAccent;
}

// A value swinging from `from` to `to` over `halfPeriod` ms and back over as long, easing in and out like a sine.
function pulse(elapsed, from, to, halfPeriod) {
    return from + (to - from) * (1 - Math.cos(Math.PI * elapsed / halfPeriod)) / 2;
}
