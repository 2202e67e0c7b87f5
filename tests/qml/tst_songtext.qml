import QtQuick
import QtTest
import "qrc:/Src/BasicConfig/SongText.js" as SongText

// The rules every song list shares, without their rows: the row number, a length in "mm:ss", the cover at a size.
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
            { tag: "text of a number", value: "200", expected: "03:20" },
            { tag: "fraction", value: 1.5, expected: "" },
            { tag: "negative", value: -1, expected: "" },
            { tag: "not a number", value: "04:29", expected: "" },
            { tag: "empty", value: "", expected: "" },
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
}
