import QtQuick
import QtTest
import "qrc:/Src/BasicConfig"
import "qrc:/Src/BasicConfig/Contrast.js" as Contrast

// Text and glyphs against what lies behind them, in both themes: 4.5:1 for the text roles on every background role
// (resting and hovered), on the accent for text drawn on it, and 3:1 for the playing page's lyric sweep over the
// blurred cover it takes its colour from.
TestCase {
    name: "Contrast"

    readonly property var textRoles: ["textPrimary", "textSecondary", "textMuted", "textDim", "textPlaceholder",
                                      "textHotIndex", "textNormalIndex", "textSearchKeyword", "iconDefault",
                                      "iconHover", "iconNav", "iconSearch", "successColor", "errorColor", "infoColor",
                                      "warningColor", "accent"]
    readonly property var backgroundRoles: ["bgSidebar", "bgContent", "bgBottomBar", "bgCard", "bgCardHover", "bgRowSelected",
                                            "bgNavHover", "bgInput", "bgOverlay", "bgSearchPopup",
                                            "bgSuggestionHover", "bgHistoryTag", "bgLoadingOverlay"]

    function themed(dark, check) {
        const was = AppTheme.isDark
        AppTheme.isDark = dark
        try {
            check()
        } finally {
            AppTheme.isDark = was
        }
    }

    function test_textRolesOnEveryBackground_data() {
        return [ { tag: "dark", dark: true }, { tag: "light", dark: false } ]
    }

    function test_textRolesOnEveryBackground(data) {
        themed(data.dark, () => {
            const failing = []
            for (const text of textRoles) {
                for (const background of backgroundRoles) {
                    const r = Contrast.ratio(AppTheme[text], AppTheme[background])
                    if (r < 4.5)
                        failing.push(text + " on " + background + ": " + r.toFixed(2))
                }
            }
            compare(failing, [])
        })
    }

    function test_textOnTheAccent_data() {
        return [ { tag: "dark", dark: true }, { tag: "light", dark: false } ]
    }

    // The labels of 获取验证码, 登录, 去登录, of the selected side bar entry and of the room page's 离开.
    function test_textOnTheAccent(data) {
        themed(data.dark, () => {
            for (const fill of ["accent", "accentHover", "errorColor", "errorHover"]) {
                verify(Contrast.ratio(AppTheme.textOnAccent, AppTheme[fill]) >= 4.5, "textOnAccent on " + fill)
                verify(Contrast.ratio(AppTheme.iconActive, AppTheme[fill]) >= 4.5, "iconActive on " + fill)
            }
        })
    }

    // Surfaces that look the same in both themes: the playing page over its darkened cover (at its lightest, over a
    // white cover, and before the picture is there), and the home page's deep blue banner with its button.
    readonly property var fixedSurfaces: [
        { texts: ["coverText", "coverTextSecondary", "coverTextDim"], minimum: 4.5,
          behind: () => [Contrast.playingBackground(Qt.color("#FFFFFF")), Contrast.playingBackground(AppTheme.coverPage),
                         AppTheme.coverPage] },
        { texts: ["coverLoved", "coverHighlight"], minimum: 3,
          behind: () => [Contrast.playingBackground(Qt.color("#FFFFFF")), AppTheme.coverPage] },
        { texts: ["coverPlayGlyph"], minimum: 4.5, behind: () => [AppTheme.coverPlayButton] },
        { texts: ["bannerText", "bannerTextSecondary"], minimum: 4.5,
          behind: () => [AppTheme.bannerStart, AppTheme.bannerMiddle, AppTheme.bannerEnd] },
        { texts: ["bannerText"], minimum: 4.5, behind: () => [AppTheme.bannerButton, AppTheme.bannerButtonHover] },
        // The room page's notice strip and the hovered 离开房间, tinted over the page.
        { texts: ["warningColor"], minimum: 4.5, behind: () => [Qt.tint(AppTheme.bgContent, AppTheme.warningSurface)] },
        { texts: ["errorColor"], minimum: 4.5, behind: () => [Qt.tint(AppTheme.bgContent, AppTheme.errorSurface)] }
    ]

    function test_rolesOnSurfacesOfBothThemes_data() {
        return [ { tag: "dark", dark: true }, { tag: "light", dark: false } ]
    }

    function test_rolesOnSurfacesOfBothThemes(data) {
        themed(data.dark, () => {
            const failing = []
            for (const surface of fixedSurfaces) {
                for (const text of surface.texts) {
                    for (const background of surface.behind()) {
                        const r = Contrast.ratio(AppTheme[text], background)
                        if (r < surface.minimum)
                            failing.push(text + " on " + background + ": " + r.toFixed(2))
                    }
                }
            }
            compare(failing, [])
        })
    }

    function test_ratioOfKnownPairs() {
        fuzzyCompare(Contrast.ratio(Qt.color("#000000"), Qt.color("#FFFFFF")), 21, 0.01)
        fuzzyCompare(Contrast.ratio(Qt.color("#FFFFFF"), Qt.color("#FF8A80")), 2.28, 0.01)
        fuzzyCompare(Contrast.ratio(Qt.color("#777777"), Qt.color("#FFFFFF")), 4.48, 0.01)
    }

    function test_coverSweepOverItsBlurredCover_data() {
        return [
            { tag: "blue", cover: "#2040C0" },
            { tag: "deep blue", cover: "#101860" },
            { tag: "magenta", cover: "#C020A0" },
            { tag: "white", cover: "#FFFFFF" },
            { tag: "black", cover: "#000000" },
            { tag: "pale yellow", cover: "#F0E890" }
        ]
    }

    function test_coverSweepOverItsBlurredCover(data) {
        const cover = Qt.color(data.cover)
        const background = Contrast.playingBackground(cover)
        const sweep = Contrast.coverSweep(cover)
        verify(Contrast.ratio(sweep, background) >= 3,
               data.cover + " sweeps in " + sweep + " at " + Contrast.ratio(sweep, background).toFixed(2))
        // Only the lightness moves: a coloured cover keeps its hue.
        if (cover.hslSaturation > 0.1)
            fuzzyCompare(sweep.hslHue, cover.hslHue, 0.02)
    }
}
