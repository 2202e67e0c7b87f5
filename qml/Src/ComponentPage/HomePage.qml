// The home page; shows its title until its content is built.
import QtQuick

CentredNotice {
    objectName: "HomePage"
    anchors.fill: parent
    text: qsTr("Vela精选")
}
