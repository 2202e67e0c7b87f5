// Fourth tab of the search results: not made yet.
import QtQuick

CentredNotice {
    text: qsTr("歌词页（未完成制作)")
}
