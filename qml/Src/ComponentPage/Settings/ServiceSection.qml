// Where the music service and the room server are: the two addresses, saving them, reaching them and the defaults.
import QtQuick
import "../../BasicConfig"

SettingsSection {
    id: section

    required property var service
    property string serviceError: ""
    property string roomError: ""
    readonly property alias serviceField: serviceField
    readonly property alias roomField: roomField

    title: qsTr("服务")

    function save() {
        if (!service)
            return
        // Both read before either is stored: storing one shows the stored values in both fields.
        const serviceText = serviceField.text
        const roomText = roomField.text
        serviceError = service.serviceFromEnvironment ? "" : service.setServiceBaseUrl(serviceText)
        roomError = service.roomFromEnvironment ? "" : service.setRoomServerHost(roomText)
        showStored()
        if (serviceError !== "")
            serviceField.text = serviceText
        if (roomError !== "")
            roomField.text = roomText
    }

    function showStored() {
        if (serviceError === "")
            serviceField.text = service.serviceBaseUrl
        if (roomError === "")
            roomField.text = service.roomServerHost
    }

    function checkColour(state) {
        return state === 2 ? AppTheme.successColor : state === 3 ? AppTheme.errorColor : AppTheme.textMuted
    }

    Connections {
        target: section.service
        function onChanged() { section.showStored() }
    }

    SettingRow {
        label: qsTr("音乐服务")
        note: section.serviceError !== "" ? section.serviceError
              : section.service && section.service.serviceFromEnvironment ? qsTr("由环境变量 KORVEL_SERVICE_URL 指定")
              : section.service ? section.service.serviceCheckText : ""
        noteColor: section.serviceError !== "" ? AppTheme.errorColor
                   : section.checkColour(section.service ? section.service.serviceCheck : 0)

        SettingsField {
            id: serviceField
            objectName: "serviceUrlField"
            text: section.service ? section.service.serviceBaseUrl : ""
            placeholderText: section.service ? section.service.defaultServiceBaseUrl : ""
            enabled: section.service !== null && !section.service.serviceFromEnvironment
            onAccepted: section.save()
        }
    }

    SettingRow {
        label: qsTr("一起听服务器")
        note: section.roomError !== "" ? section.roomError
              : section.service && section.service.roomFromEnvironment ? qsTr("由环境变量 KORVEL_ROOM_SERVER 指定")
              : section.service ? section.service.roomCheckText : ""
        noteColor: section.roomError !== "" ? AppTheme.errorColor
                   : section.checkColour(section.service ? section.service.roomCheck : 0)

        SettingsField {
            id: roomField
            objectName: "roomServerField"
            text: section.service ? section.service.roomServerHost : ""
            placeholderText: section.service ? section.service.defaultRoomServerHost : ""
            enabled: section.service !== null && !section.service.roomFromEnvironment
            onAccepted: section.save()
        }
    }

    SettingRow {
        label: qsTr("保存后立即生效，下一个请求就会发往新地址")
        divided: false

        SettingsButton {
            objectName: "restoreServiceDefaults"
            text: qsTr("恢复默认")
            onTapped: {
                section.serviceError = ""
                section.roomError = ""
                section.service.restoreDefaults()
            }
        }

        SettingsButton {
            objectName: "checkServiceButton"
            text: qsTr("检测连接")
            onTapped: section.service.check(serviceField.text, roomField.text)
        }

        SettingsButton {
            objectName: "saveServiceButton"
            text: qsTr("保存")
            primary: true
            onTapped: section.save()
        }
    }
}
