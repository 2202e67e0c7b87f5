// Second tab of the search results: not made yet.
import QtQuick

CentredNotice {
    text: qsTr("单曲页（未完成制作)")
}
