// The content area: the top bar, the always-loaded home page and the overlay loader that shows every other page.
import QtQuick
import "../BasicConfig"

Item {
    id: host

    readonly property string homePageUrl: "qrc:/Src/ComponentPage/HomePage.qml"
    readonly property alias homeLoader: homeLoader
    readonly property alias overlayLoader: overlayLoader
    property alias maximised: topBar.maximised
    readonly property alias searchBox: topBar.searchBox

    signal minimiseRequested()
    signal maximiseToggled()
    signal closeRequested()

    function showPage(pageUrl) {
        if (BasicConfig.pageName(pageUrl) === "HomePage") {
            overlayLoader._isOnHome = true
            BasicConfig.previousPageUrl = String(homeLoader.source)
            overlayLoader._pendingUrl = ""
            fadeOverlayOut()
        } else if (overlayLoader.active && overlayLoader.item) {
            if (overlayLoader.item.objectName === BasicConfig.pageName(pageUrl))
                return
            overlayLoader._isOnHome = false
            BasicConfig.previousPageUrl = String(overlayLoader.source)
            overlayLoader._pendingUrl = pageUrl
            fadeOverlayOut()
        } else {
            overlayLoader._isOnHome = false
            BasicConfig.previousPageUrl = String(homeLoader.source)
            overlayLoader._pendingUrl = ""
            overlayLoader.source = pageUrl
            overlayLoader.active = true
        }
    }

    function showSearchResults(pageUrl) {
        overlayLoader._isOnHome = false
        BasicConfig.previousPageUrl = overlayLoader.active ? String(overlayLoader.source)
                                                           : String(homeLoader.source)
        overlayLoader._pendingUrl = ""
        overlayLoader.source = pageUrl
        overlayLoader.active = true
        // A results page that was fading out stays: bring it back instead of letting the fade remove it.
        if (overlayLoader.item)
            overlayLoader.opacity = 1
        BasicConfig.searchKeywordchange()
    }

    function fadeOverlayOut() {
        overlayLoader.opacity = 0
        // A page whose fade-in has not shown a frame yet is already at 0: no change will arrive to finish the fade.
        if (overlayLoader.opacity === 0)
            overlayFadedOut()
    }

    function overlayFadedOut() {
        if (overlayLoader._pendingUrl !== "") {
            overlayLoader.source = overlayLoader._pendingUrl
            overlayLoader._pendingUrl = ""
        } else {
            overlayLoader.active = false
            overlayLoader.source = ""
        }
    }

    Connections {
        target: BasicConfig
        function onPushPage(pageUrl) { host.showPage(pageUrl) }
        function onPushsearchsongPage(pageUrl) { host.showSearchResults(pageUrl) }
    }

    RightTopPage {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        onMinimiseRequested: host.minimiseRequested()
        onMaximiseToggled: host.maximiseToggled()
        onCloseRequested: host.closeRequested()
    }

    Loader {
        id: homeLoader
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: host.homePageUrl
        visible: !overlayLoader.active || overlayLoader._isOnHome
    }

    Loader {
        id: overlayLoader

        property string _pendingUrl: ""
        property bool _isOnHome: true

        anchors.fill: homeLoader
        z: 1
        active: false
        source: ""
        opacity: 0

        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

        onOpacityChanged: {
            if (opacity === 0)
                host.overlayFadedOut()
        }
        onLoaded: opacity = 1
    }
}
