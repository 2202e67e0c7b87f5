// What the song list pages do with the favourites and the songs they list: the heart, the filter, and the song maps
// that the catalogue's actions take.
.pragma library
.import "../BasicConfig/SongText.js" as SongText

function isLoved(hashes, songhash) {
    return songhash !== undefined && songhash !== "" && hashes !== undefined && hashes.indexOf(songhash) >= 0
}

// Loves the song, or stops loving it; returns whether it is loved now.
function toggleLove(favourites, song) {
    if (!favourites)
        return false
    return favourites.toggle(SongText.titleOf(song), song.songhash, song.singername, song.union_cover, song.album_name,
                             song.duration)
}

// A song in the shape the catalogue pages hand to the play queue.
function catalogueSong(song) {
    return { songname: SongText.titleOf(song), songhash: song.songhash, singername: song.singername,
             union_cover: song.union_cover, album_name: song.album_name, duration: song.duration }
}

// Whether title, singer or album holds the text, ignoring case; an empty text matches every song.
function matches(song, text) {
    const wanted = text.trim().toLowerCase()
    if (wanted === "")
        return true
    return [SongText.titleOf(song), song.singername, song.album_name].some(
               field => String(field || "").toLowerCase().indexOf(wanted) >= 0)
}

// The songs that match, each with its place in the whole list.
function filtered(songs, text) {
    const rows = []
    for (let i = 0; i < songs.length; ++i) {
        if (matches(songs[i], text))
            rows.push({ song: songs[i], position: i })
    }
    return rows
}
