// Placement and layout rules of the desktop lyrics window, kept apart from the document so that they can be tested
// without a window.
.pragma library

var cjkPunctuation = "，。！？：；、（）—…“”‘’";

// Turned on its side in the vertical layout, where an upright mark would point the wrong way.
function isPunctuation(character) {
    if (character.charCodeAt(0) < 128)
        return character !== " " && !/[A-Za-z0-9]/.test(character);
    return cjkPunctuation.indexOf(character) >= 0;
}

// One entry per row of the vertical layout: a line too long for 0.8 of the desktop's height keeps what fits, ending
// in "…".
function verticalCharacters(text, pixelSize, availableHeight) {
    var characters = Array.from(text);
    var maximum = Math.floor((0.8 * availableHeight - 30) / (pixelSize + 2));
    if (maximum > 3 && characters.length > maximum)
        return characters.slice(0, maximum - 1).concat(["…"]);
    return characters;
}

// Where a layout sits when nothing is stored: horizontal centred near the bottom of the desktop, vertical near its
// right edge. The desktop starts where its leftmost and topmost screens do, which is not (0, 0) when a monitor sits
// left of or above the primary one.
function defaultPosition(vertical, desktop, size) {
    if (vertical)
        return { x: Math.round(desktop.x + desktop.width - size.width - 20),
                 y: Math.round(desktop.y + (desktop.height - size.height) / 2) };
    return { x: Math.round(desktop.x + (desktop.width - size.width) / 2),
             y: Math.round(desktop.y + desktop.height - size.height - 50) };
}

function desktopOrigin(screens) {
    if (screens.length === 0)
        return { x: 0, y: 0 };
    var origin = { x: screens[0].x, y: screens[0].y };
    for (var i = 1; i < screens.length; ++i) {
        origin.x = Math.min(origin.x, screens[i].x);
        origin.y = Math.min(origin.y, screens[i].y);
    }
    return origin;
}

function overlapsAny(position, size, screens) {
    var rectangle = { x: position.x, y: position.y, width: size.width, height: size.height };
    for (var i = 0; i < screens.length; ++i) {
        if (overlaps(rectangle, screens[i]))
            return true;
    }
    return false;
}

// The stored position of the current layout, unless there is none ((0, 0) counts as none) or it lies on no screen
// at all, as after a monitor was unplugged: then the horizontal default. Any screen counts, also one left of or above
// the primary one.
function restoredPosition(stored, vertical, desktop, size, screens) {
    var position = stored && (stored.x || stored.y) ? { x: stored.x, y: stored.y }
                                                    : defaultPosition(vertical, desktop, size);
    if (!overlapsAny(position, size, screens))
        return defaultPosition(false, desktop, size);
    return position;
}

// A dragged window keeps at least 50 pixels on its screen, so that it can always be grabbed again.
function clampToScreen(position, size, screen) {
    var keep = 50;
    return {
        x: Math.max(screen.x - size.width + keep, Math.min(position.x, screen.x + screen.width - keep)),
        y: Math.max(screen.y - size.height + keep, Math.min(position.y, screen.y + screen.height - keep))
    };
}

function overlaps(a, b) {
    return b.width > 0 && b.height > 0 && a.x < b.x + b.width && a.x + a.width > b.x
        && a.y < b.y + b.height && a.y + a.height > b.y;
}

// A place that keeps the window off an area it must not cover (the main window's player bar): just above it, or just
// below it when there is no room above on the desktop; the place as it is when it does not cover the area.
function clearOf(position, size, area, desktop) {
    var gap = 12;
    if (!overlaps({ x: position.x, y: position.y, width: size.width, height: size.height }, area))
        return position;
    var above = Math.round(area.y - size.height - gap);
    if (above >= desktop.y)
        return { x: position.x, y: above };
    var below = Math.round(area.y + area.height + gap);
    if (below + size.height <= desktop.y + desktop.height)
        return { x: position.x, y: below };
    return { x: position.x, y: Math.max(desktop.y, above) };
}
