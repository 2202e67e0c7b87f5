// The search box of the top bar: the field with its debounced suggestions, and the drop-down with the suggestions,
// or else the search history of this run and the hot-search list. Every search opens the results page.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "SearchLogic.js" as SearchLogic
import KorvelMusic

Rectangle {
    id: box

    property var hotSearch: Player.hostSearch
    property string serviceBase: Player.serviceBaseUrl
    readonly property string resultsPageUrl: "qrc:/Src/ComponentPage/SearchresultPage.qml"

    property var suggestions: []
    property var history: []
    property bool expanded: false
    // The text the suggestion request in flight was asked for: answers for any other text are dropped.
    property string requestedText: ""
    readonly property real widestHint: {
        let widest = 0
        for (const entry of suggestions)
            widest = Math.max(widest, hintMetrics.advanceWidth(entry.hintInfo))
        return widest
    }
    readonly property var historyTags: SearchLogic.historyTags(history, expanded)

    readonly property alias field: field
    // Made the first time it opens, so that it costs nothing at start; null until then.
    readonly property var dropDown: dropDownLoader.item
    readonly property alias debounce: debounce

    width: 260
    height: 36
    radius: 18
    color: AppTheme.bgInput
    border.width: 1
    border.color: field.activeFocus ? AppTheme.borderFocus : AppTheme.borderDefault

    // Ctrl+F: the caret in the field, ready for a keyword.
    function focusField() {
        field.forceActiveFocus(Qt.ShortcutFocusReason)
        field.selectAll()
    }

    function openDropDown() {
        field.forceActiveFocus()
        showDropDown()
    }

    function showDropDown() {
        dropDownLoader.active = true
        dropDown.open()
    }

    function closeDropDown() {
        if (dropDown)
            dropDown.close()
    }

    function requestSuggestions() {
        const keyword = field.text.trim()
        if (keyword === "") {
            suggestions = []
            return
        }
        requestedText = keyword
        requester.fetchData(SearchLogic.suggestionUrl(serviceBase, field.text))
    }

    function takeSuggestions(data) {
        if (requestedText !== field.text.trim())
            return
        try {
            const entries = SearchLogic.suggestionEntries(data.toString())
            if (entries !== null)
                suggestions = entries
        } catch (error) {
            console.warn("解析搜索建议失败:", error)
        }
    }

    function remember(keyword) {
        history = SearchLogic.withHistoryEntry(history, keyword)
    }

    function startSearch(keyword) {
        BasicConfig.searchKeyword = keyword
        BasicConfig.pushsearchsongPage(resultsPageUrl)
        BasicConfig.indexchange(-1)
    }

    function searchTypedText() {
        if (!SearchLogic.isSearchable(field.text))
            return
        const keyword = field.text
        closeDropDown()
        suggestions = []
        remember(keyword)
        startSearch(keyword)
    }

    function searchSuggestion(hint) {
        field.text = hint
        closeDropDown()
        suggestions = []
        remember(hint)
        startSearch(hint)
    }

    function searchHistoryEntry(keyword) {
        field.text = keyword
        closeDropDown()
        startSearch(keyword)
    }

    function searchHotKeyword(keyword) {
        field.text = keyword
        remember(keyword)
        closeDropDown()
        startSearch(keyword)
    }

    function tapHistoryTag(tag) {
        if (tag.control !== "")
            expanded = !expanded
        else
            searchHistoryEntry(tag.keyword)
    }

    HttpGetRequester {
        id: requester
        onDataReceived: (data) => box.takeSuggestions(data)
        onRequestFailed: (error) => console.warn("搜索建议请求失败:", error)
    }

    Timer {
        id: debounce
        interval: 300
        onTriggered: box.requestSuggestions()
    }

    FontMetrics {
        id: hintMetrics
        font.family: "黑体"
        font.pixelSize: 15
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        TintedIcon {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/image/search_line.png"
            color: AppTheme.iconSearch
        }

        TextField {
            id: field
            objectName: "searchField"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glyph.width - parent.spacing
            placeholderText: qsTr("搜索歌曲、歌手")
            placeholderTextColor: AppTheme.textPlaceholder
            color: AppTheme.textPrimary
            font.family: "黑体"
            font.pixelSize: 14
            leftPadding: 0
            rightPadding: 0
            background: null
            onTextChanged: debounce.restart()
            // Typing again after a search shows the suggestions without another press in the field.
            onTextEdited: box.showDropDown()
            onPressed: box.showDropDown()
            onAccepted: box.searchTypedText()
            // The keys stay with the field while the drop-down is open, so Escape closes it from here.
            Keys.onEscapePressed: box.closeDropDown()
        }
    }

    MouseArea {
        objectName: "glyphArea"
        width: glyph.width + 12
        height: parent.height
        cursorShape: Qt.IBeamCursor
        onPressed: box.openDropDown()
    }

    Loader {
        id: dropDownLoader
        active: false
        // It reaches the box through `searchBox`, set once it is made.
        sourceComponent: SearchDropDown {
            property Search searchBox: null
            y: searchBox ? searchBox.height + 10 : 0
            width: searchBox ? Math.min(600, Math.max(260, searchBox.widestHint + 80)) : 260
            typedText: searchBox ? searchBox.field.text : ""
            suggestions: searchBox ? searchBox.suggestions : []
            historyTags: searchBox ? searchBox.historyTags : []
            hasHistory: searchBox !== null && searchBox.history.length > 0
            hotKeywords: searchBox && searchBox.hotSearch ? searchBox.hotSearch.items : []
            onSuggestionTapped: (hint) => searchBox.searchSuggestion(hint)
            onHistoryTagTapped: (tag) => searchBox.tapHistoryTag(tag)
            onHistoryCleared: searchBox.history = []
            onHotKeywordTapped: (keyword) => searchBox.searchHotKeyword(keyword)
        }
        onLoaded: item.searchBox = box
    }
}
