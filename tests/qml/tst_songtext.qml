import QtQuick
import QtTest
import "qrc:/Src/BasicConfig/SongText.js" as SongText

// The rules every song list shares, without their rows: the song record's field names, the row number, a length in
// "mm:ss", the cover at a size.
TestCase {
    name: "SongText"

    function test_rowNumber_data() {
        return [
            { tag: "first", position: 0, expected: "01" },
            { tag: "ninth", position: 8, expected: "09" },
            { tag: "tenth", position: 9, expected: "10" },
            { tag: "hundredth", position: 99, expected: "100" }
        ]
    }

    function test_rowNumber(data) {
        compare(SongText.rowNumber(data.position), data.expected)
    }

    function test_formatSeconds_data() {
        return [
            { tag: "zero", value: 0, expected: "00:00" },
            { tag: "under a minute", value: 7, expected: "00:07" },
            { tag: "minutes", value: 269, expected: "04:29" },
            { tag: "over an hour", value: 3725, expected: "62:05" },
            { tag: "a hundred minutes", value: 6000, expected: "100:00" },
            { tag: "whole in a fraction's form", value: 200.0, expected: "03:20" },
            { tag: "text of a number", value: "200", expected: "03:20" },
            { tag: "fraction", value: 1.5, expected: "" },
            { tag: "negative", value: -1, expected: "" },
            { tag: "not a number", value: "04:29", expected: "" },
            { tag: "empty", value: "", expected: "" },
            { tag: "text of a fraction", value: "1.5", expected: "" },
            { tag: "null", value: null, expected: "" },
            { tag: "not finite", value: Infinity, expected: "" },
            { tag: "a list", value: [30], expected: "" },
            { tag: "missing", value: undefined, expected: "" }
        ]
    }

    function test_formatSeconds(data) {
        compare(SongText.formatSeconds(data.value), data.expected)
    }

    function test_coverAt_data() {
        return [
            { tag: "size put in", url: "http://127.0.0.1/c/{size}/a.jpg", size: 60,
              expected: "http://127.0.0.1/c/60/a.jpg" },
            { tag: "no size place", url: "http://127.0.0.1/a.jpg", size: 400, expected: "http://127.0.0.1/a.jpg" },
            { tag: "no cover", url: "", size: 400, expected: "" },
            { tag: "missing", url: undefined, size: 400, expected: "" }
        ]
    }

    function test_coverAt(data) {
        compare(SongText.coverAt(data.url, data.size), data.expected)
    }

    function test_songRecord_data() {
        const queueSong = { title: "晴天", songhash: "h1", singername: "周杰伦", union_cover: "c", album_name: "叶惠美",
                            duration: "04:29", url: "u", lyric: "l" }
        const catalogueSong = { songname: "晴天", songhash: "h1", singername: "周杰伦", union_cover: "c",
                                album_name: "叶惠美", duration: "04:29" }
        const expected = { title: "晴天", songhash: "h1", singername: "周杰伦", union_cover: "c", album_name: "叶惠美",
                           duration: "04:29" }
        const none = { title: "", songhash: "", singername: "", union_cover: "", album_name: "", duration: "" }
        return [
            { tag: "queue song", song: queueSong, expected: expected },
            { tag: "catalogue map", song: catalogueSong, expected: expected },
            { tag: "empty title kept", song: Object.assign({}, queueSong, { title: "", songname: "别的" }),
              expected: Object.assign({}, expected, { title: "" }) },
            { tag: "no song", song: null, expected: none }
        ]
    }

    function test_songRecord(data) {
        compare(SongText.songRecord(data.song), data.expected)
    }
}
