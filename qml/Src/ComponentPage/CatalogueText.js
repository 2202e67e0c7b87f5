// Texts the catalogue pages build from the service's values.
.pragma library

// "12345" -> "1.2万播放"; a playlist without a count (or with something that is no number) shows 0. Chinese counts
// in 万 (ten thousand); a translation names the unit it counts in with the first text ("1000000" for "1.2M plays").
function playCountText(count) {
    const plays = Number(count)
    const unit = Number(qsTr("10000", "unit of the play count")) || 10000
    return qsTr("%1万播放").arg((isFinite(plays) ? plays / unit : 0).toFixed(1))
}
