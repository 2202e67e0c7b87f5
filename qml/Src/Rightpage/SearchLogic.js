// The rules of the search box, kept apart from its items so that they can be tested alone.
.pragma library

const maxSuggestions = 10

function suggestionUrl(serviceBase, fieldText) {
    return serviceBase + "/search/suggest?keywords=" + encodeURIComponent(fieldText.trim())
}

// The entries of a suggestion answer, or null when the answer carries none to show (the list then stays as it was).
// Throws when the body is no JSON or not shaped as an answer.
function suggestionEntries(body) {
    const answer = JSON.parse(body)
    if (answer.status !== 1 || !Array.isArray(answer.data) || answer.data.length === 0)
        return null
    const records = answer.data[0].RecordDatas
    if (!Array.isArray(records))
        throw new TypeError("RecordDatas is not a list")
    return records.slice(0, maxSuggestions).map(record => ({ hintInfo: String(record.HintInfo), hot: record.Hot }))
}

// Typed text must show as typed: "<" or "&" would otherwise be read as markup.
function escapeMarkup(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}

// The hint as styled text with the first occurrence of the typed text (any letter case) in the given colour.
function highlightedHint(hint, typed, colour) {
    const at = typed === "" ? -1 : hint.toLowerCase().indexOf(typed.toLowerCase())
    if (at < 0)
        return escapeMarkup(hint)
    const end = at + typed.length
    return escapeMarkup(hint.substring(0, at)) + "<font color=\"" + colour + "\">"
            + escapeMarkup(hint.substring(at, end)) + "</font>" + escapeMarkup(hint.substring(end))
}

// Blank keywords are no search: Enter in an empty field does nothing.
function isSearchable(keyword) {
    return keyword.trim() !== ""
}

// The history with the keyword appended, unless an entry has exactly that text.
function withHistoryEntry(history, keyword) {
    return history.some(entry => entry.songName === keyword) ? history : history.concat([{ songName: keyword }])
}

// The tags of the history: collapsed, six entries and at place 7 the expand control; expanded, nine entries and at
// place 10 the collapse control. The entry at the control's place is covered by it; later ones are hidden.
function historyTags(history, expanded) {
    const controlPlace = expanded ? 10 : 7
    const tags = []
    for (let i = 0; i < history.length && i < controlPlace; ++i) {
        if (i + 1 === controlPlace)
            tags.push({ label: ">", control: expanded ? "collapse" : "expand", keyword: "" })
        else
            tags.push({ label: history[i].songName, control: "", keyword: history[i].songName })
    }
    return tags
}
