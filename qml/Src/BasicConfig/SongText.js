// The one home in the documents of the rules every song list shares: the song record's field names, the row number,
// a length in "mm:ss" and the cover picture at a size. The pages' own logic libraries use these rather than rules of
// their own.
.pragma library
.import KorvelMusic 1.0 as Korvel

// The queue's songs carry "title", the catalogue's maps "songname": the song's title from either.
function titleOf(song) {
    return song.title !== undefined ? song.title : song.songname;
}

// A song as the rows read it, by the play queue's field names, from a queue song or a catalogue map.
function songRecord(song) {
    if (!song)
        return { title: "", songhash: "", singername: "", union_cover: "", album_name: "", duration: "" };
    return { title: titleOf(song), songhash: song.songhash, singername: song.singername,
             union_cover: song.union_cover, album_name: song.album_name, duration: song.duration };
}

// "01" to "09" for the first nine rows, then "10", "11" and so on.
function rowNumber(position) {
    return position < 9 ? "0" + (position + 1) : String(position + 1);
}

// "mm:ss" (at least two digits each, minutes past the hour as well) for whole, non-negative seconds; "" for anything
// else. The player's one rule for lengths, SongTime, makes it.
function formatSeconds(value) {
    return Korvel.SongTime.formatSeconds(value);
}

// The service's cover addresses hold "{size}" where the picture's size in pixels goes; "" for no cover.
function coverAt(url, size) {
    return url ? String(url).replace("{size}", size) : "";
}
