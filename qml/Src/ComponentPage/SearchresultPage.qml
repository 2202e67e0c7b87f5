// The search results page; shows its title until its content is built.
import QtQuick

CentredNotice {
    objectName: "SearchresultPage"
    anchors.fill: parent
    text: qsTr("搜索结果")
}
