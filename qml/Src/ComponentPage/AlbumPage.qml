// Third tab of the search results: not made yet.
import QtQuick

CentredNotice {
    text: qsTr("专辑页（未完成制作)")
}
