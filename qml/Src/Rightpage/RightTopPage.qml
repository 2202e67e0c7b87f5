// The top bar of the content area: the search box on the left, the account area and the window buttons on the right.
import QtQuick
import QtQuick.Window

Item {
    id: topBar

    property alias maximised: windowButtons.maximised
    readonly property alias accountArea: accountArea

    signal minimiseRequested()
    signal maximiseToggled()
    signal closeRequested()

    height: 60

    // The search box (left, 3 % of the window width in) and the account area (first in the right-hand row) join
    // this bar with their own documents.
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
