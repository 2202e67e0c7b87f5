// Texts the catalogue pages build from the service's values.
.pragma library

// "12345" -> "1.2万播放"; a playlist without a count (or with something that is no number) shows 0.
function playCountText(count) {
    const plays = Number(count)
    return (isFinite(plays) ? plays / 10000 : 0).toFixed(1) + "万播放"
}

// "01" to "09" for the first nine rows, then "10", "11" and so on.
function rowNumber(position) {
    return position < 9 ? "0" + (position + 1) : String(position + 1)
}
