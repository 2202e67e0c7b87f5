// What the page of the user's own playlists makes of the service's answers (and of their cache files): the playlist
// list, the songs of one playlist and the filter. Kept apart from the document so that it can be tested without
// rendering anything.
.pragma library
.import "../BasicConfig/SongText.js" as SongText

var playlistPageSize = 20;
var songPageSize = 30;

function isNonEmptyList(value) {
    return Array.isArray(value) && value.length > 0;
}

// The answer's "data", or the answer itself when it has none.
function payload(answer) {
    if (!answer)
        return {};
    return answer.data !== undefined && answer.data !== null ? answer.data : answer;
}

function playlistsOf(answer) {
    var data = payload(answer);
    var list = isNonEmptyList(data.info) ? data.info : Array.isArray(data) ? data : [];
    return list.map(function (playlist) {
        var copy = Object.assign({}, playlist);
        copy.pic = SongText.coverAt(playlist.pic, "400");
        return copy;
    });
}

function isPresentAndNonZero(value) {
    return value !== undefined && value !== null && value !== "" && Number(value) !== 0;
}

function durationOf(song) {
    if (isPresentAndNonZero(song.duration)) {
        var text = String(song.duration);
        return text.indexOf(":") >= 0 ? text : SongText.formatSeconds(song.duration);
    }
    if (isPresentAndNonZero(song.timelen))
        return SongText.formatSeconds(Math.round(Number(song.timelen) / 1000));
    return "";
}

// A song of a playlist answer as the song record the rows and the play queue read: "title", "songhash",
// "singername", "union_cover", "album_name", "duration".
function normaliseSong(song) {
    var name = song.name ? String(song.name) : "";
    var firstSeparator = name.indexOf(" - ");
    var lastSeparator = name.lastIndexOf(" - ");
    var singers = Array.isArray(song.singerinfo) ? song.singerinfo : [];
    var cover = SongText.coverAt(song.cover, "80");
    var album = song.albuminfo && song.albuminfo.name ? song.albuminfo.name : song.album_name;
    return {
        title: song.songname ? String(song.songname) : lastSeparator >= 0 ? name.substring(lastSeparator + 3) : name,
        singername: singers.length > 0 && singers[0].name ? String(singers[0].name)
                                                          : firstSeparator >= 0 ? name.substring(0, firstSeparator) : "",
        songhash: song.hash ? String(song.hash) : "",
        union_cover: cover,
        album_name: album ? String(album) : "",
        duration: durationOf(song)
    };
}

// The songs of one answer, normalised, and the playlist's song count.
function songsOf(answer) {
    var data = payload(answer);
    var songs = isNonEmptyList(data.songs) ? data.songs : isNonEmptyList(data.info) ? data.info : [];
    var count = isPresentAndNonZero(data.count) ? Number(data.count)
              : isPresentAndNonZero(data.total) ? Number(data.total) : songs.length;
    return { songs: songs.map(normaliseSong), count: count };
}

function filterSongs(songs, keyword) {
    var wanted = keyword ? String(keyword).trim().toLowerCase() : "";
    if (wanted === "")
        return songs;
    return songs.filter(function (song) {
        return [song.title, song.singername, song.album_name].some(function (field) {
            return String(field).toLowerCase().indexOf(wanted) >= 0;
        });
    });
}

// Shows `rows` in a ListModel. When they only add to what it shows (a further page), just the new ones are appended,
// so that the list stays where the user scrolled it; anything else replaces its content. Rows are told apart by `key`.
function showIn(model, rows, key) {
    var extends_ = model.count <= rows.length;
    for (var i = 0; extends_ && i < model.count; ++i)
        extends_ = model.get(i)[key] === rows[i][key];
    if (!extends_)
        model.clear();
    if (rows.length > model.count)
        model.append(rows.slice(model.count));
}

// A playlist as its row shows it: flat values of fixed types, as a ListModel holds them.
function playlistRow(playlist) {
    return {
        collectionId: playlist.global_collection_id ? String(playlist.global_collection_id) : "",
        name: playlist.name ? String(playlist.name) : "",
        songCount: playlist.count ? Number(playlist.count) : 0,
        pic: playlist.pic ? String(playlist.pic) : ""
    };
}

// Whether a list scrolled to `contentY` is within 200 px of its end, or too short to scroll at all.
function nearEnd(contentY, contentHeight, viewHeight) {
    return contentY >= contentHeight - viewHeight - 200;
}
