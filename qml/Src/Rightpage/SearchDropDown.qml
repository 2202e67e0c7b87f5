// The search box's drop-down: suggestions while there are any; otherwise the history tags and the hot-search list.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "SearchLogic.js" as SearchLogic

Popup {
    id: dropDown

    required property string typedText
    required property var suggestions
    required property var historyTags
    required property bool hasHistory
    required property var hotKeywords
    readonly property bool showSuggestions: suggestions.length > 0
    readonly property alias suggestionRows: suggestionRows
    readonly property alias historyRepeater: historyRepeater
    readonly property alias hotRows: hotRows

    signal suggestionTapped(string hint)
    signal historyTagTapped(var tag)
    signal historyCleared()
    signal hotKeywordTapped(string keyword)

    // As high as its rows, up to 500 (then it scrolls): one hint is not a mostly empty panel.
    height: Math.min(500, blocks.height + 60)
    padding: 0
    // Presses in the field open the drop-down; they must not close it first.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: Rectangle {
        color: AppTheme.bgSearchPopup
        border.width: 1
        border.color: AppTheme.borderDefault
        radius: 10
    }

    // In the popup's own content item rather than as it, so that the rows' ids are made with the popup.
    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: blocks.height + 60
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PageScrollBar {}

        Column {
            id: blocks
            x: 30
            y: 30
            width: dropDown.width - 60
            spacing: 20

            Column {
                width: parent.width
                spacing: 5
                visible: dropDown.showSuggestions

                Repeater {
                    id: suggestionRows
                    model: dropDown.suggestions
                    delegate: HoverRow {
                        id: suggestionRow
                        required property var modelData
                        required property int index
                        readonly property alias hintText: hint.text
                        objectName: "suggestion" + index
                        width: parent.width
                        height: 40
                        radius: 8
                        color: hovered ? AppTheme.bgSuggestionHover : "transparent"
                        accessibleName: hintText
                        onTapped: dropDown.suggestionTapped(modelData.hintInfo)

                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 10

                            TintedIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                source: "qrc:/image/search_line.png"
                                color: AppTheme.iconSearch
                            }
                            Text {
                                id: hint
                                objectName: "hintLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 26
                                textFormat: Text.StyledText
                                text: SearchLogic.highlightedHint(suggestionRow.modelData.hintInfo, dropDown.typedText,
                                                                  AppTheme.accent)
                                font.family: "黑体"
                                font.pixelSize: 15
                                color: AppTheme.textPrimary
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.borderDefault
                visible: dropDown.showSuggestions && dropDown.hasHistory
            }

            Item {
                objectName: "historyHeader"
                width: parent.width
                height: 26
                visible: dropDown.hasHistory && !dropDown.showSuggestions

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("搜索历史")
                    font.family: "黑体"
                    font.pixelSize: 15
                    color: AppTheme.textSearchKeyword
                }
                CircleButton {
                    objectName: "clearHistoryButton"
                    width: 26
                    height: 26
                    anchors.right: parent.right
                    glyph: "qrc:/image/delete_line.png"
                    glyphSize: 14
                    glyphColor: AppTheme.iconDefault
                    hoverColor: AppTheme.iconButtonHover
                    onTapped: dropDown.historyCleared()
                }
            }

            Flow {
                width: parent.width
                spacing: 10
                visible: !dropDown.showSuggestions

                Repeater {
                    id: historyRepeater
                    model: dropDown.historyTags
                    delegate: HoverRow {
                        id: historyTag
                        required property var modelData
                        required property int index
                        objectName: "historyTag" + index
                        // A very long keyword is cut short rather than reaching out of the drop-down.
                        width: Math.min(tagLabel.implicitWidth + 20, blocks.width)
                        height: 40
                        radius: 15
                        border.width: 1
                        border.color: AppTheme.borderDefault
                        color: hovered ? AppTheme.bgHistoryTagHover
                                       : (wasHovered ? AppTheme.bgHistoryTag : AppTheme.bgSearchPopup)
                        accessibleName: tagLabel.text
                        onTapped: dropDown.historyTagTapped(modelData)

                        Text {
                            id: tagLabel
                            objectName: "tagLabel"
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, blocks.width - 20)
                            elide: Text.ElideRight
                            text: historyTag.modelData.label
                            rotation: historyTag.modelData.control === "expand" ? 90
                                      : (historyTag.modelData.control === "collapse" ? -90 : 0)
                            font.family: "黑体"
                            font.pixelSize: 16
                            color: parent.hovered ? AppTheme.textPrimary : AppTheme.textSecondary
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 5
                visible: !dropDown.showSuggestions

                Text {
                    text: qsTr("热搜榜")
                    font.family: "黑体"
                    font.pixelSize: 15
                    color: AppTheme.textSearchKeyword
                }

                Repeater {
                    id: hotRows
                    model: dropDown.hotKeywords
                    delegate: HoverRow {
                        id: hotRow
                        required property var modelData
                        required property int index
                        objectName: "hotKeyword" + index
                        width: parent.width
                        height: 38
                        radius: 5
                        color: hovered ? AppTheme.bgSuggestionHover
                                       : (wasHovered ? AppTheme.bgSearchPopup : "transparent")
                        accessibleName: modelData.keyword
                        onTapped: dropDown.hotKeywordTapped(modelData.keyword)

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: 15

                            Text {
                                width: 12
                                text: hotRow.index + 1
                                font.family: "黑体"
                                font.pixelSize: 16
                                color: hotRow.index < 3 ? AppTheme.textHotIndex : AppTheme.textNormalIndex
                            }
                            Text {
                                width: parent.width - 12 - parent.spacing
                                elide: Text.ElideRight
                                text: hotRow.modelData.keyword
                                font.family: "黑体"
                                font.pixelSize: 16
                                color: AppTheme.textNormalIndex
                            }
                        }
                    }
                }
            }
        }
    }
}
