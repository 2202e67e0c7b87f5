// The top bar of the content area: the search box on the left, the account area and the window buttons on the right.
import QtQuick
import QtQuick.Window

Item {
    id: topBar

    property alias maximised: windowButtons.maximised
    readonly property alias accountArea: accountArea
    readonly property alias searchBox: searchBox

    signal minimiseRequested()
    signal maximiseToggled()
    signal closeRequested()

    height: 60

    Search {
        id: searchBox
        objectName: "searchBox"
        x: topBar.Window.width * 0.03
        anchors.verticalCenter: parent.verticalCenter
    }

    // The account area first in the right-hand row, then the window buttons.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: topBar.Window.width * 0.02
        anchors.verticalCenter: parent.verticalCenter
        spacing: 15

        LoginStatus {
            id: accountArea
            anchors.verticalCenter: parent.verticalCenter
        }

        MaxMin {
            id: windowButtons
            anchors.verticalCenter: parent.verticalCenter
            onMinimiseRequested: topBar.minimiseRequested()
            onMaximiseToggled: topBar.maximiseToggled()
            onCloseRequested: topBar.closeRequested()
        }
    }
}
