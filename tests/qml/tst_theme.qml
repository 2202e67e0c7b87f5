import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/BasicConfig/Contrast.js" as Contrast

// BasicConfig's song toast helper, AppTheme's theme switch and what stays readable in each theme.
TestCase {
    name: "BasicConfigAndTheme"

    // What must stand out from what: [foreground role, background roles, least contrast ratio]. Text the user reads
    // meets 4.5:1 and glyphs and index numbers 3:1, as WCAG asks; hints, placeholders and the accent are quieter by
    // design but never fade into their background.
    readonly property var pairs: [
        ["textPrimary", ["bgContent", "bgSidebar", "bgCard", "bgCardHover", "bgNavHover", "bgOverlay", "bgInput",
                         "bgBottomBar", "bgSearchPopup"], 4.5],
        ["textSecondary", ["bgContent", "bgSidebar", "bgCard", "bgOverlay", "bgInput", "bgBottomBar"], 4.5],
        ["iconDefault", ["bgContent", "bgSidebar", "bgCard", "bgBottomBar"], 3],
        ["iconHover", ["bgContent", "bgSidebar", "bgCard", "bgBottomBar", "bgNavHover"], 3],
        ["iconNav", ["bgSidebar"], 3],
        ["textHotIndex", ["bgContent", "bgCard"], 3],
        ["textNormalIndex", ["bgContent", "bgCard"], 3],
        ["errorColor", ["bgContent", "bgOverlay"], 3],
        ["textMuted", ["bgContent", "bgSidebar", "bgCard", "bgOverlay"], 2],
        ["textPlaceholder", ["bgContent", "bgInput"], 2],
        ["accent", ["bgContent", "bgCard", "bgOverlay"], 2],
        ["accentPlaying", ["bgContent", "bgCard"], 2],
        ["progressFill", ["bgBottomBar"], 2]
    ]

    // Stands in for the desktop lyrics settings, which keep the theme flag between runs.
    QtObject {
        id: savedSettings
        property bool isDark: false
        property int saves: 0
        function saveConfig() { saves++ }
    }

    SignalSpy { id: songAddedSpy; target: BasicConfig; signalName: "songAdded" }
    SignalSpy { id: themeSpy; target: AppTheme; signalName: "themeChanged" }

    function test_emitSongAdded_data() {
        return [
            { tag: "no text", args: [], shown: "已添加至播放列表" },
            { tag: "empty text", args: [""], shown: "已添加至播放列表" },
            { tag: "song", args: ["正在播放: 晴天"], shown: "正在播放: 晴天" }
        ]
    }

    function test_emitSongAdded(data) {
        songAddedSpy.clear()
        BasicConfig.emitSongAdded.apply(BasicConfig, data.args)
        compare(songAddedSpy.count, 1)
        compare(songAddedSpy.signalArguments[0][0], data.shown)
    }

    // Every pair stands out in the theme that is on, and the text roles keep their order of emphasis.
    function verifyReadable(dark) {
        const theme = dark ? "dark" : "light"
        for (const [foreground, backgrounds, least] of pairs) {
            for (const background of backgrounds) {
                const ratio = Contrast.ratio(AppTheme[foreground], AppTheme[background])
                verify(ratio >= least, foreground + " " + AppTheme[foreground] + " on " + background + " "
                       + AppTheme[background] + " is " + ratio.toFixed(2) + ":1 in the " + theme + " theme")
            }
        }
        const onContent = role => Contrast.ratio(AppTheme[role], AppTheme.bgContent)
        verify(onContent("textPrimary") > onContent("textSecondary"), "primary text stands out most, " + theme)
        verify(onContent("textSecondary") > onContent("textMuted"), "muted text is the quietest, " + theme)
        // The theme is the one it says: a dark page in the dark theme, a light one in the light theme.
        compare(Contrast.ratio(AppTheme.bgContent, Qt.color("black")) < Contrast.ratio(AppTheme.bgContent, Qt.color("white")), dark,
                "the page background in the " + theme + " theme")
    }

    function test_themeFollowsTheSavedChoiceThenToggles() {
        AppTheme.settingsStore = null
        compare(AppTheme.isDark, true, "dark without saved settings")
        verifyReadable(true)

        AppTheme.settingsStore = savedSettings
        compare(AppTheme.isDark, false, "the saved choice applies")
        verifyReadable(false)

        AppTheme.toggleTheme()
        compare(AppTheme.isDark, true)
        compare(savedSettings.isDark, true)
        compare(savedSettings.saves, 1)
        compare(themeSpy.count, 1)
        verifyReadable(true)

        AppTheme.toggleTheme()
        compare(AppTheme.isDark, false)
        compare(savedSettings.isDark, false)
        compare(savedSettings.saves, 2)
        compare(themeSpy.count, 2)
        verifyReadable(false)

        AppTheme.settingsStore = null
        AppTheme.toggleTheme()
        compare(AppTheme.isDark, true, "toggles without saved settings too")
        compare(savedSettings.saves, 2)
        compare(themeSpy.count, 3)
    }
}
