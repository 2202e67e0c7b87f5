// The audio cache: its folder, its size now, its limit and clearing it (after asking).
import QtQuick
import QtQuick.Controls
import "../../BasicConfig"
import "SettingsLogic.js" as Logic

SettingsSection {
    id: section

    required property var cache
    property string limitError: ""
    property string clearReport: ""
    readonly property alias limitField: limitField
    readonly property alias clearButton: clearButton
    readonly property alias confirmation: confirmation

    title: qsTr("缓存")

    function applyLimit() {
        if (!cache)
            return
        const parsed = Logic.parseLimit(limitField.text, cache.maximumLimitMB)
        if (parsed.error !== undefined) {
            limitError = parsed.error
            return
        }
        limitError = cache.setLimitMB(parsed.value) ? "" : qsTr("无法使用这个上限")
        limitField.text = String(cache.limitMB)
    }

    Connections {
        target: section.cache
        function onRemoved(songs, bytes) {
            section.clearReport = qsTr("已删除 %1 首歌曲，释放 %2").arg(songs).arg(Logic.formatSize(bytes))
        }
    }

    SettingRow {
        label: qsTr("缓存位置")
        note: section.cache ? section.cache.directory : ""
    }

    SettingRow {
        label: qsTr("已用空间")
        note: section.clearReport

        Text {
            objectName: "cacheSize"
            anchors.verticalCenter: parent.verticalCenter
            text: section.cache ? Logic.formatSize(section.cache.sizeBytes) : ""
            font.family: "黑体"
            font.pixelSize: 14
            color: AppTheme.textSecondary
        }

        SettingsButton {
            id: clearButton
            objectName: "clearCacheButton"
            text: qsTr("清除缓存")
            onTapped: {
                section.cache.refresh()
                confirmation.open()
            }
        }
    }

    SettingRow {
        label: qsTr("缓存上限")
        note: section.limitError !== "" ? section.limitError
              : section.cache && section.cache.limitFromEnvironment ? qsTr("由环境变量 KORVEL_CACHE_LIMIT_MB 指定")
              : qsTr("超出时先删除最久没听的歌曲；0 表示只保留正在播放的歌曲")
        noteColor: section.limitError !== "" ? AppTheme.errorColor : AppTheme.textMuted
        divided: false

        SettingsField {
            id: limitField
            objectName: "cacheLimitField"
            implicitWidth: 110
            horizontalAlignment: TextInput.AlignRight
            text: section.cache ? String(section.cache.limitMB) : ""
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,8}/ }
            enabled: section.cache !== null && !section.cache.limitFromEnvironment
            onAccepted: section.applyLimit()
            onEditingFinished: section.applyLimit()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "MB"
            font.family: "黑体"
            font.pixelSize: 13
            color: AppTheme.textMuted
        }
    }

    ConfirmPopup {
        id: confirmation
        objectName: "clearCacheConfirmation"
        title: qsTr("清除缓存？")
        message: qsTr("将删除缓存的歌曲（现占 %1）。正在播放和正在下载的歌曲会保留，其他文件不受影响。")
                     .arg(section.cache ? Logic.formatSize(section.cache.sizeBytes) : "")
        confirmText: qsTr("清除")
        onConfirmed: section.cache.clearCache()
    }
}
