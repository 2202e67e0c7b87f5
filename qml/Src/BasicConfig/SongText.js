// The one home in the documents of the rules every song list shares: the row number, a length in "mm:ss" and the
// cover picture at a size. The pages' own logic libraries use these rather than rules of their own.
.pragma library

// "01" to "09" for the first nine rows, then "10", "11" and so on.
function rowNumber(position) {
    return position < 9 ? "0" + (position + 1) : String(position + 1);
}

// "mm:ss" (at least two digits each) for whole, non-negative seconds; "" for anything else.
function formatSeconds(value) {
    if (value === undefined || value === null || value === "")
        return "";
    var seconds = Number(value);
    if (!Number.isInteger(seconds) || seconds < 0)
        return "";
    var pad = function (n) { return n < 10 ? "0" + n : String(n); };
    return pad(Math.floor(seconds / 60)) + ":" + pad(seconds % 60);
}

// The service's cover addresses hold "{size}" where the picture's size in pixels goes; "" for no cover.
function coverAt(url, size) {
    return url ? String(url).replace("{size}", size) : "";
}
