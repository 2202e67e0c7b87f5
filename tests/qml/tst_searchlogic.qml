import QtQuick
import QtTest
import "qrc:/Src/Rightpage/SearchLogic.js" as SearchLogic
import "qrc:/Src/ComponentPage/CatalogueText.js" as CatalogueText

// The search box's rules and the catalogue texts, without their items.
TestCase {
    name: "SearchRules"

    function test_highlightedHint_data() {
        return [
            { tag: "middle", hint: "七里香晴天", typed: "里香", expected: "七<font color=\"#f00\">里香</font>晴天" },
            { tag: "capitals typed", hint: "abc day", typed: "ABC",
              expected: "<font color=\"#f00\">abc</font> day" },
            { tag: "first occurrence only", hint: "aXa", typed: "a", expected: "<font color=\"#f00\">a</font>Xa" },
            { tag: "untrimmed field", hint: "晴天 live", typed: "晴天 ", expected: "<font color=\"#f00\">晴天 </font>live" },
            { tag: "no occurrence", hint: "稻香", typed: "晴", expected: "稻香" },
            { tag: "empty field", hint: "稻香", typed: "", expected: "稻香" },
            { tag: "markup typed", hint: "<b>&amp 歌", typed: "<b>&",
              expected: "<font color=\"#f00\">&lt;b&gt;&amp;</font>amp 歌" },
            { tag: "markup in the hint", hint: "R&B <i>", typed: "x", expected: "R&amp;B &lt;i&gt;" }
        ]
    }

    function test_highlightedHint(data) {
        compare(SearchLogic.highlightedHint(data.hint, data.typed, "#f00"), data.expected)
    }

    function test_suggestionEntries_data() {
        const records = []
        for (let i = 0; i < 25; ++i)
            records.push({ HintInfo: "hint" + i, Hot: i })
        return [
            { tag: "first ten of 25", body: JSON.stringify({ status: 1, data: [{ RecordDatas: records }] }), count: 10 },
            { tag: "status 0", body: JSON.stringify({ status: 0, data: [{ RecordDatas: records }] }), count: -1 },
            { tag: "empty data", body: JSON.stringify({ status: 1, data: [] }), count: -1 },
            { tag: "no records", body: JSON.stringify({ status: 1, data: [{ RecordDatas: [] }] }), count: 0 }
        ]
    }

    function test_suggestionEntries(data) {
        const entries = SearchLogic.suggestionEntries(data.body)
        if (data.count < 0) {
            compare(entries, null, "the list stays as it was")
            return
        }
        compare(entries.length, data.count)
        if (data.count > 0)
            compare(entries[9], { hintInfo: "hint9", hot: 9 })
    }

    function test_unreadableSuggestionAnswersThrow_data() {
        return [
            { tag: "html", body: "<html>busy</html>" },
            { tag: "records not a list", body: "{\"status\":1,\"data\":[{\"RecordDatas\":3}]}" }
        ]
    }

    function test_unreadableSuggestionAnswersThrow(data) {
        let thrown = false
        try {
            SearchLogic.suggestionEntries(data.body)
        } catch (error) {
            thrown = true
        }
        verify(thrown)
    }

    function test_suggestionUrlEncodesTheTrimmedText() {
        compare(SearchLogic.suggestionUrl("http://h/api", "  R&B 晴天#1 "),
                "http://h/api/search/suggest?keywords=R%26B%20%E6%99%B4%E5%A4%A9%231")
    }

    function test_blankKeywordsAreNoSearch() {
        verify(!SearchLogic.isSearchable(""))
        verify(!SearchLogic.isSearchable("  \t "))
        verify(SearchLogic.isSearchable(" a "))
    }

    function test_historyKeepsEachTextOnce() {
        let history = []
        history = SearchLogic.withHistoryEntry(history, "晴天")
        history = SearchLogic.withHistoryEntry(history, "稻香")
        history = SearchLogic.withHistoryEntry(history, "晴天")
        history = SearchLogic.withHistoryEntry(history, "晴天 ")
        compare(history.map(entry => entry.songName), ["晴天", "稻香", "晴天 "])
    }

    function history(count) {
        const entries = []
        for (let i = 1; i <= count; ++i)
            entries.push({ songName: "k" + i })
        return entries
    }

    function labels(tags) {
        return tags.map(tag => tag.control === "" ? tag.label : tag.control)
    }

    function test_historyTags_data() {
        return [
            { tag: "six collapsed", count: 6, expanded: false, labels: ["k1", "k2", "k3", "k4", "k5", "k6"] },
            { tag: "seven collapsed", count: 7, expanded: false,
              labels: ["k1", "k2", "k3", "k4", "k5", "k6", "expand"] },
            { tag: "eight collapsed", count: 8, expanded: false,
              labels: ["k1", "k2", "k3", "k4", "k5", "k6", "expand"] },
            { tag: "eight expanded", count: 8, expanded: true,
              labels: ["k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"] },
            { tag: "twelve expanded", count: 12, expanded: true,
              labels: ["k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "collapse"] }
        ]
    }

    function test_historyTags(data) {
        compare(labels(SearchLogic.historyTags(history(data.count), data.expanded)), data.labels)
    }

    function test_playCountText_data() {
        return [
            { tag: "5000", count: 5000, text: "0.5万播放" },
            { tag: "12345", count: 12345, text: "1.2万播放" },
            { tag: "zero", count: 0, text: "0.0万播放" },
            { tag: "missing", count: undefined, text: "0.0万播放" },
            { tag: "not a number", count: "many", text: "0.0万播放" }
        ]
    }

    function test_playCountText(data) {
        compare(CatalogueText.playCountText(data.count), data.text)
    }
}
