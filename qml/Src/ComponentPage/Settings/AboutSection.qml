// The player's version, the libraries it runs on and where its log goes.
import QtQuick
import "../../BasicConfig"
import KorvelMusic

SettingsSection {
    id: section

    required property var about

    title: qsTr("关于")

    SettingRow {
        label: qsTr("Korvel音乐")
        InfoText { objectName: "versionText"; text: section.about ? "v" + section.about.version : "" }
    }

    SettingRow {
        label: "Qt"
        InfoText { objectName: "qtVersionText"; text: section.about ? section.about.qtVersion : "" }
    }

    SettingRow {
        label: "libmpv"
        InfoText {
            objectName: "mpvVersionText"
            text: section.about && section.about.mpvVersion !== "" ? section.about.mpvVersion : qsTr("未使用")
        }
    }

    SettingRow {
        label: qsTr("登录凭据保护")
        InfoText { objectName: "protectionText"; text: section.about ? section.about.protectionLibrary : "" }
    }

    SettingRow {
        id: languageRow
        objectName: "languageRow"
        readonly property InterfaceLanguageSetting language: Player.interfaceLanguage
        label: qsTr("界面语言")
        note: language && language.next !== language.current ? qsTr("重新启动后生效") : ""
        visible: language !== null

        ChoiceRow {
            objectName: "languageChoice"
            labels: [qsTr("跟随系统"), qsTr("中文"), "English"]
            values: ["", "zh", "en"]
            current: languageRow.language ? languageRow.language.stored : ""
            onChosen: (value) => languageRow.language.store(value)
        }
    }

    SettingRow {
        label: qsTr("日志文件夹")
        note: section.about ? section.about.logFolder : ""
        divided: false

        SettingsButton {
            objectName: "openLogFolder"
            text: qsTr("打开")
            onTapped: section.about.openLogFolder()
        }
    }
}
