import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"

// The sleep timer (定时关闭) as the listener sets it, against the player's real timer: its glyph in the player bar
// and on the playing page opens the menu, each choice starts the timer, the countdown shows under (beside) the glyph
// and steps with the clock, cancelling takes it away, and in a listen-together room the glyph does nothing.
Item {
    id: root
    width: 1057
    height: 752

    // At the foot of the window, as in the player: its menus open above it.
    Component {
        id: barComponent
        Loader { source: "qrc:/Src/Bottompage/Bottompage.qml"; y: 652; width: 1057; height: 100 }
    }
    Component {
        id: pageComponent
        Loader { source: "qrc:/Src/PlayingPage/PlayingPage.qml"; width: 1057; height: 752 }
    }
    Component { id: windowComponent; WindowStandIn {} }

    TestCase {
        name: "SleepTimer"
        when: windowShown

        readonly property var timer: playlistmanager.sleepTimer

        function init() {
            timer.cancel();
            playlistmanager.changeplaylisttype(0);
        }

        function cleanup() {
            timer.cancel();
            playlistmanager.changeplaylisttype(0);
        }

        function part(item, name) {
            const found = findChild(item, name);
            verify(found, name + " exists");
            return found;
        }

        function createBar() {
            const loader = createTemporaryObject(barComponent, root);
            verify(loader.item, "the player bar loads");
            loader.item.hostWindow = createTemporaryObject(windowComponent, root);
            waitForRendering(loader.item);
            return loader.item;
        }

        function createPageTransport() {
            const loader = createTemporaryObject(pageComponent, root);
            verify(loader.item, "the playing page loads");
            loader.item.hostWindow = createTemporaryObject(windowComponent, root);
            waitForRendering(loader.item);
            return part(loader.item, "pageTransport");
        }

        // An entry of an open menu, found through the menu's content (a popup is not among its owner's children).
        function entry(menu, name) {
            return part(menu.contentItem, name);
        }

        // Opens the menu from its glyph, as a click does.
        function openMenu(owner, glyphName, menuName) {
            mouseClick(part(owner, glyphName));
            const menu = part(owner, menuName);
            tryVerify(() => menu.opened, 2000, menuName + " opens");
            return menu;
        }

        function test_eachChoiceStartsTheTimer_data() {
            return [
                { tag: "15", minutes: 15, shown: "15:00" },
                { tag: "30", minutes: 30, shown: "30:00" },
                { tag: "45", minutes: 45, shown: "45:00" },
                { tag: "60", minutes: 60, shown: "60:00" },
                { tag: "90", minutes: 90, shown: "90:00" }
            ];
        }

        function test_eachChoiceStartsTheTimer(data) {
            const bar = createBar();
            const countdown = part(bar, "sleepCountdown");
            verify(!countdown.visible);
            const menu = openMenu(bar, "sleepTimerButton", "sleepTimerMenu");
            compare(entry(menu, "sleepTimerStatus").text, "未开启");
            // The menu offers what the timer offers.
            compare(timer.choices.join(), "15,30,45,60,90");
            for (const minutes of timer.choices)
                compare(entry(menu, "sleepChoice" + minutes).label, minutes + "分钟");
            verify(!entry(menu, "sleepCancel").visible, "nothing to cancel yet");
            mouseClick(entry(menu, "sleepChoice" + data.minutes));
            verify(timer.active);
            compare(timer.minutes, data.minutes);
            verify(!timer.atSongEnd);
            tryVerify(() => !menu.visible, 2000, "a choice closes the menu");
            verify(countdown.visible);
            // Shown at once, then a second less as the clock goes on.
            verify(countdown.text === data.shown || countdown.text === timer.remainingText, countdown.text);
            tryCompare(countdown, "text", (data.minutes - 1) + ":59", 3000);
        }

        // The menu shows what runs, marks the choice, and cancels it; the countdown goes.
        function test_menuShowsTheTimerAndCancels() {
            const bar = createBar();
            const glyph = part(bar, "sleepTimerButton");
            timer.start(30);
            const countdown = part(bar, "sleepCountdown");
            verify(countdown.visible);
            verify(glyph.accessibleName.indexOf(timer.remainingText) > 0, glyph.accessibleName);
            const menu = openMenu(bar, "sleepTimerButton", "sleepTimerMenu");
            verify(entry(menu, "sleepTimerStatus").text.indexOf("后暂停播放") > 0, entry(menu, "sleepTimerStatus").text);
            const chosen = entry(menu, "sleepChoice30");
            verify(chosen.chosen);
            verify(!entry(menu, "sleepChoice15").chosen);
            const cancel = entry(menu, "sleepCancel");
            verify(cancel.visible);
            mouseClick(cancel);
            verify(!timer.active);
            verify(!countdown.visible);
            tryVerify(() => !menu.visible);
            compare(glyph.accessibleName, "定时关闭");
            // A second click on the glyph closes a menu it opened.
            openMenu(bar, "sleepTimerButton", "sleepTimerMenu");
            mouseClick(glyph);
            tryVerify(() => !menu.visible);
        }

        function test_songEndChoice() {
            const bar = createBar();
            const menu = openMenu(bar, "sleepTimerButton", "sleepTimerMenu");
            mouseClick(entry(menu, "sleepChoiceSongEnd"));
            verify(timer.active);
            verify(timer.atSongEnd);
            compare(timer.minutes, 0);
            compare(part(bar, "sleepCountdown").text, timer.remainingText);
            openMenu(bar, "sleepTimerButton", "sleepTimerMenu");
            verify(entry(menu, "sleepChoiceSongEnd").chosen);
            verify(entry(menu, "sleepTimerStatus").text.indexOf("播完当前歌曲后暂停") === 0,
                   entry(menu, "sleepTimerStatus").text);
        }

        // The playing page's glyph sets the same timer, and its countdown stands beside the glyph.
        function test_playingPageMenu() {
            const transport = createPageTransport();
            const countdown = part(transport, "pageSleepCountdown");
            verify(!countdown.visible);
            const pageMenu = openMenu(transport, "pageSleepButton", "pageSleepTimerMenu");
            mouseClick(entry(pageMenu, "sleepChoice15"));
            verify(timer.active);
            compare(timer.minutes, 15);
            verify(countdown.visible);
            tryCompare(countdown, "text", "14:59", 3000);
            const bar = createBar();
            verify(part(bar, "sleepCountdown").visible, "the bar shows the same timer");
            openMenu(transport, "pageSleepButton", "pageSleepTimerMenu");
            mouseClick(entry(pageMenu, "sleepCancel"));
            verify(!timer.active);
            verify(!countdown.visible);
            verify(!part(bar, "sleepCountdown").visible);
        }

        // In a room the room decides: the glyph is dimmed, says so, and opens nothing.
        function test_roomDecides() {
            const bar = createBar();
            timer.start(45);
            playlistmanager.changeplaylisttype(1);
            verify(!timer.active, "joining a room cancels the timer");
            const glyph = part(bar, "sleepTimerButton");
            compare(glyph.accessibleName, "一起听时由房间决定播放");
            verify(glyph.opacity < 0.5);
            mouseClick(glyph);
            // Never opened in a room, so not even made.
            const menu = findChild(bar, "sleepTimerMenu");
            verify(!menu || (!menu.visible && !menu.opened));
            verify(!timer.active);
            playlistmanager.changeplaylisttype(0);
            compare(glyph.accessibleName, "定时关闭");
        }
    }
}
