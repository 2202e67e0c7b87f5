// The settings page, opened by the top bar's settings button: one scrolling column of sections, with a row of their
// names under the title that scrolls to each.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "Settings"
import KorvelMusic

Rectangle {
    id: page

    objectName: "SettingsPage"
    color: AppTheme.bgContent

    property var cache: Player.cacheSettings
    property var service: Player.serviceSettings
    property var lyrics: Player.lyricsConfig
    property var about: Player.aboutInfo
    property var sound: Player.soundSettings
    property var controls: Player.audioControls
    readonly property real margin: Math.max(24, Window.width * 0.03)
    readonly property alias flick: flick
    readonly property alias playbackSection: playbackSection
    readonly property alias equaliserSection: equaliserSection
    readonly property alias cacheSection: cacheSection
    readonly property alias serviceSection: serviceSection
    readonly property alias lyricsSection: lyricsSection
    readonly property alias aboutSection: aboutSection
    readonly property var sections: [playbackSection, equaliserSection, cacheSection, serviceSection, lyricsSection,
                                     aboutSection]

    function showSection(section) {
        flick.contentY = Math.max(0, Math.min(section.y, flick.contentHeight - flick.height))
    }

    // Scrolls just enough for the item to be seen whole.
    function showItem(item) {
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - AppTheme.spacingLarge)
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, top + item.height + AppTheme.spacingLarge
                                      - flick.height)
    }

    Component.onCompleted: if (cache) cache.refresh()

    Text {
        id: title
        objectName: "pageTitle"
        x: page.margin
        y: 25
        text: qsTr("设置")
        font.family: "黑体"
        font.pixelSize: 24
        font.bold: true
        color: AppTheme.textPrimary
    }

    Row {
        id: tabs
        objectName: "sectionTabs"
        anchors.left: title.left
        anchors.top: title.bottom
        anchors.topMargin: 18
        spacing: 6

        Repeater {
            model: page.sections

            Rectangle {
                id: tab
                required property var modelData
                readonly property bool current: flick.contentY + 1 >= modelData.y
                                                && (index === page.sections.length - 1
                                                    || flick.contentY + 1 < page.sections[index + 1].y
                                                    || flick.atYEnd)
                required property int index
                objectName: "tab_" + modelData.title
                width: tabLabel.implicitWidth + 24
                height: 30
                radius: 15
                color: current ? AppTheme.accentDim : tabPointer.containsMouse ? AppTheme.bgNavHover
                                                                             : AppTheme.transparentOf(AppTheme.bgNavHover)
                Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

                Text {
                    id: tabLabel
                    anchors.centerIn: parent
                    text: tab.modelData.title
                    font.family: "黑体"
                    font.pixelSize: 14
                    color: tab.current ? AppTheme.accent : AppTheme.textSecondary
                }

                MouseArea {
                    id: tabPointer
                    Accessible.role: Accessible.PageTab
                    Accessible.name: tab.modelData.title
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.showSection(tab.modelData)
                }
            }
        }
    }

    Flickable {
        id: flick
        objectName: "settingsFlick"
        anchors.top: tabs.bottom
        anchors.topMargin: AppTheme.spacingLarge
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PageScrollBar {}

        Column {
            id: column
            x: page.margin
            width: flick.width - 2 * page.margin
            spacing: 28

            PlaybackSection {
                id: playbackSection
                objectName: "playbackSection"
                width: column.width
                sound: page.sound
                controls: page.controls
            }

            EqualiserSection {
                id: equaliserSection
                objectName: "equaliserSection"
                width: column.width
                sound: page.sound
            }

            CacheSection {
                id: cacheSection
                objectName: "cacheSection"
                width: column.width
                cache: page.cache
            }

            ServiceSection {
                id: serviceSection
                objectName: "serviceSection"
                width: column.width
                service: page.service
            }

            LyricsSection {
                id: lyricsSection
                objectName: "lyricsSection"
                width: column.width
                lyrics: page.lyrics
            }

            AboutSection {
                id: aboutSection
                objectName: "aboutSection"
                width: column.width
                about: page.about
            }
        }
    }
}
