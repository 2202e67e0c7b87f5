// The user menu of the account area: the profile of the logged-in user and the logout entry.
import QtQuick
import QtQuick.Controls
import "../BasicConfig"
import "../Bottompage"
import "AccountLogic.js" as AccountLogic

Popup {
    id: menu

    required property var account
    // The service's user detail; null until the cache or the service has given one.
    property var profile: null

    signal logoutRequested()

    width: 260
    padding: 12
    focus: true
    // A press on the button that opened it (the parent) is left to that button, which closes it again.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent

    background: Item {
        // The shadow shows but with the software renderer.
        readonly property bool shadowed: GraphicsInfo.api !== GraphicsInfo.Software
        readonly property color edge: AppTheme.dialogBorder

        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusMedium
            color: AppTheme.bgOverlay
            border.width: 1
            // Over the shadow, a see-through edge is laid twice (a shadow effect draws the card once more beneath).
            border.color: parent.shadowed ? Qt.rgba(parent.edge.r, parent.edge.g, parent.edge.b,
                                                    1 - (1 - parent.edge.a) * (1 - parent.edge.a))
                                          : parent.edge
        }
        // Made while the menu shows.
        Loader {
            anchors.fill: parent
            z: -1
            active: menu.visible && parent.shadowed
            source: "MenuShadow.qml"
        }
    }

    // In the popup's own content item rather than as it, so that the ids below are made with the popup.
    Column {
        width: parent.width
        spacing: 12

        Row {
            width: parent.width
            spacing: 12

            RoundCover {
                width: 50
                height: 50
                source: menu.account && menu.account.avatarUrl !== "" ? menu.account.avatarUrl
                                                                      : "qrc:/image/user_line.png"
                sourceSize: Qt.size(100, 100)
            }

            Column {
                width: parent.width - 62
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 6

                    Text {
                        objectName: "menuNickname"
                        width: Math.min(implicitWidth, parent.width - (vipBadge.visible ? vipBadge.width + 6 : 0))
                        elide: Text.ElideRight
                        text: menu.account ? menu.account.nickname : ""
                        font.family: "黑体"
                        font.pixelSize: 15
                        font.bold: true
                        color: AppTheme.textPrimary
                    }

                    Rectangle {
                        id: vipBadge
                        objectName: "vipBadge"
                        visible: menu.account !== null && menu.account.isVip
                        anchors.verticalCenter: parent.verticalCenter
                        width: vipText.implicitWidth + 10
                        height: 18
                        radius: 9
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "#FFD700" }
                            GradientStop { position: 1; color: "#FFA500" }
                        }
                        Text {
                            id: vipText
                            anchors.centerIn: parent
                            text: "VIP"
                            font.family: "黑体"
                            font.pixelSize: 10
                            font.bold: true
                            color: "#333"
                        }
                    }
                }

                Text {
                    objectName: "menuRegion"
                    width: parent.width
                    elide: Text.ElideRight
                    text: AccountLogic.regionText(menu.profile)
                    font.family: "黑体"
                    font.pixelSize: 11
                    color: AppTheme.textMuted
                }
            }
        }

        Text {
            objectName: "menuSignature"
            width: parent.width
            visible: text !== ""
            text: AccountLogic.detailText(menu.profile, "descri")
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: "黑体"
            font.pixelSize: 12
            color: AppTheme.textSecondary
        }

        Row {
            objectName: "menuCounts"
            width: parent.width

            CountCell {
                objectName: "followsCell"
                width: parent.width / 3
                value: AccountLogic.countText(menu.profile, "follows")
                label: qsTr("关注")
            }
            CountCell {
                objectName: "fansCell"
                width: parent.width / 3
                value: AccountLogic.countText(menu.profile, "fans")
                label: qsTr("粉丝")
            }
            CountCell {
                objectName: "friendsCell"
                width: parent.width / 3
                value: AccountLogic.countText(menu.profile, "friends")
                label: qsTr("好友")
            }
        }

        Divider {}

        Column {
            id: details
            width: parent.width
            spacing: 6
            // Not the rows' own visibility, which follows this column's.
            visible: birthdayRow.hasText || occupationRow.hasText

            DetailRow {
                id: birthdayRow
                objectName: "birthdayRow"
                glyph: "qrc:/image/geci.png"
                text: AccountLogic.detailText(menu.profile, "birthday")
            }
            DetailRow {
                id: occupationRow
                objectName: "occupationRow"
                glyph: "qrc:/image/user_line.png"
                text: AccountLogic.detailText(menu.profile, "occupation")
            }
        }

        Divider { visible: details.visible }

        Rectangle {
            objectName: "logoutEntry"
            width: parent.width
            height: 32
            radius: 6
            color: logoutMouse.containsMouse ? AppTheme.bgNavHover : AppTheme.transparentOf(AppTheme.bgNavHover)
            Behavior on color { ColorAnimation { duration: AppTheme.animFast } }

            Text {
                anchors.centerIn: parent
                text: qsTr("退出登录")
                font.family: "黑体"
                font.pixelSize: 13
                color: AppTheme.errorColor
            }

            MouseArea {
                id: logoutMouse
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("退出登录")
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    menu.close()
                    menu.logoutRequested()
                }
            }
        }
    }
}
