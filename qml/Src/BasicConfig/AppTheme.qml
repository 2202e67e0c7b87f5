// Colour roles of the dark and the light theme, spacing, radius and animation constants, and the theme switch.
pragma Singleton
import QtQuick
import KorvelMusic

QtObject {
    // Where the theme choice is kept between runs; the desktop lyrics settings hold it when they exist.
    property var settingsStore: Player.lyricsConfig
    // Follows the saved choice until the user toggles; toggleTheme replaces the binding by a plain value.
    property bool isDark: settingsStore ? settingsStore.isDark : true

    signal themeChanged()

    function toggleTheme() {
        isDark = !isDark
        if (settingsStore) {
            settingsStore.isDark = isDark
            settingsStore.saveConfig()
        }
        themeChanged()
    }

    // The colour with alpha 0, for what fades in and out of sight: a colour animation from "transparent" (black
    // with alpha 0) to a light colour passes through grey on its way.
    function transparentOf(colour) {
        return Qt.rgba(colour.r, colour.g, colour.b, 0)
    }

    // Colours: "#AARRGGBB" where an alpha byte is given. Every text and glyph role reads at 4.5:1 or more on every
    // background role of its theme, resting or hovered (tests/qml/tst_contrast.qml measures them).
    readonly property color bgSidebar: isDark ? "#1a1a21" : "#F5F5F7"
    readonly property color bgContent: isDark ? "#13131a" : "#FFFFFF"
    readonly property color bgBottomBar: isDark ? "#2d2d37" : "#FAFAFA"
    readonly property color bgBottomBarInner: isDark ? "#1a1a24" : "#F0F0F2"
    readonly property color bgCard: isDark ? "#27272e" : "#F8F8FA"
    readonly property color bgCardHover: isDark ? "#212127" : "#EEEEF2"
    // A song row chosen for an action on several rows; hovered or not, it reads as chosen.
    readonly property color bgRowSelected: isDark ? "#3B2329" : "#FCE4E2"
    readonly property color bgNavHover: isDark ? "#2A2A35" : "#E8E8EC"
    readonly property color bgInput: isDark ? "#2A2A35" : "#F0F0F3"
    readonly property color bgOverlay: isDark ? "#1E1E2A" : "#FFFFFF"
    readonly property color bgSearchPopup: isDark ? "#2d2d37" : "#F0F0F5"
    readonly property color bgHistoryTag: isDark ? "#2d2d37" : "#EBEBF0"
    readonly property color bgHistoryTagHover: isDark ? "#393943" : "#DCDCDF"
    readonly property color bgSuggestionHover: isDark ? "#393943" : "#E0E0E5"
    readonly property color bgExpandBtn: isDark ? "#2A2A35" : "#EEEEF2"
    readonly property color bgExpandBtnHover: isDark ? "#3A3A45" : "#E0E0E8"
    readonly property color bgRoomCard: isDark ? "#393943" : "#F5F5F7"
    readonly property color bgLoadingOverlay: isDark ? "#13131a" : "#FFFFFF"
    readonly property color bgTooltip: isDark ? "#1E1E2A" : "#2C2C2E"
    readonly property color accent: isDark ? "#FF7D7D" : "#B22E22"
    readonly property color accentHover: isDark ? "#FF5252" : "#9A241A"
    readonly property color accentDim: isDark ? "#30FF6B6B" : "#15FF8A80"
    // Text and glyphs on an accent fill (buttons, the selected side bar entry): dark on the dark theme's light coral,
    // white on the light theme's deep one.
    readonly property color textOnAccent: isDark ? "#1A1A2E" : "#FFFFFF"
    readonly property color accentGlow: isDark ? "#40FF6B6B" : "#40FF8A80"
    readonly property color accentPlaying: isDark ? "#e74f50" : "#B22E22"
    readonly property color textPrimary: isDark ? "#FFFFFF" : "#1A1A2E"
    readonly property color textSecondary: isDark ? "#CCCCCC" : "#55556B"
    readonly property color textMuted: isDark ? "#A5A5B2" : "#606073"
    readonly property color textDim: isDark ? "#A4A4B1" : "#616161"
    readonly property color textPlaceholder: isDark ? "#A6A6A6" : "#616161"
    readonly property color textHotIndex: isDark ? "#F28882" : "#C11E15"
    readonly property color textNormalIndex: isDark ? "#A6A6AA" : "#616171"
    readonly property color textSearchKeyword: isDark ? "#A5A5A9" : "#616171"
    readonly property color borderDefault: isDark ? "#3A3A45" : "#D8D8E0"
    readonly property color borderSubtle: isDark ? "#2A2A35" : "#E8E8EC"
    readonly property color borderFocus: isDark ? "#FF6B6B" : "#FF6B6B"
    readonly property color iconDefault: isDark ? "#FFFFFF" : "#444455"
    readonly property color iconHover: isDark ? "#FFFFFF" : "#1A1A2E"
    readonly property color iconNav: isDark ? "#AAAAAA" : "#616171"
    readonly property color iconActive: isDark ? "#1A1A2E" : "#FFFFFF"
    readonly property color iconSearch: isDark ? "#A5A5A5" : "#616171"
    readonly property color iconButtonHover: isDark ? "#30FFFFFF" : "#10000000"
    readonly property color scrollbarColor: isDark ? "#42424b" : "#D0D0D5"
    readonly property color dialogBorder: isDark ? "#30FFFFFF" : "#D8D8E0"
    readonly property color dialogOverlay: isDark ? "#80000000" : "#40000000"
    readonly property color dialogAccentBorder: isDark ? "#15FF6B6B" : "#10FF8A80"
    readonly property color progressTrack: isDark ? "#2A2A35" : "#E0E0E5"
    readonly property color progressFill: isDark ? "#FF6B6B" : "#FF8A80"
    readonly property color progressDot: isDark ? "#FFFFFF" : "#FF8A80"
    readonly property color successColor: isDark ? "#00C853" : "#00712F"
    readonly property color errorColor: isDark ? "#FF7D7F" : "#B71C1C"
    readonly property color errorHover: isDark ? "#FF9A9C" : "#8E1515"
    // Behind error text, over the page: the error colour faintly.
    readonly property color errorSurface: isDark ? "#30FF7D7F" : "#30B71C1C"
    readonly property color warningColor: isDark ? "#FFA500" : "#8A4B00"
    readonly property color warningSurface: "#30FFA500"
    readonly property color infoColor: isDark ? "#4FC3F7" : "#0A5F86"
    // The song lists' play buttons ("播放", "下一首播放" on a row and above a list) and a row's glyphs under the pointer.
    readonly property color songPlayFill: "#e94560"
    readonly property color songPlayFillHover: "#533483"
    readonly property color songGlyphHover: "#4FC3F7"
    readonly property color roomOuterStart: isDark ? "#21283d" : "#D8D8E8"
    readonly property color roomOuterEnd: isDark ? "#382635" : "#E8D8E0"
    readonly property color roomInnerStart: isDark ? "#1a1d29" : "#EDEDF2"
    readonly property color roomInnerEnd: isDark ? "#241c26" : "#F2ECF0"

    // The playing page lies over its own cover, blurred and under 70 % black (Ui::coverBackdrop), in both themes; its
    // text reads at 4.5:1 even over the lightest that leaves, a white cover's #4B4B4B, and its coloured glyphs at 3:1.
    readonly property color coverPage: "#13131a"
    readonly property color coverText: "#FFFFFF"
    readonly property color coverTextSecondary: "#DDDDDD"
    readonly property color coverTextDim: "#BBBBBB"
    readonly property color coverButtonHover: "#30FFFFFF"
    readonly property color coverCloseHover: "#FF5252"
    readonly property color coverLoved: "#FF6B6B"
    readonly property color coverHighlight: "#4FC3F7"
    readonly property color coverTrack: "#3A3A4A"
    readonly property color coverOutline: "#50FFFFFF"
    readonly property color coverPopup: "#E61E1E28"
    readonly property color coverPopupBorder: "#30FFFFFF"
    readonly property color coverPopupButton: "#20FFFFFF"
    readonly property color coverPopupButtonHover: "#40FFFFFF"
    // The play button of the playing page: a white disc with a dark glyph.
    readonly property color coverPlayButton: "#FFFFFF"
    readonly property color coverPlayGlyph: "#333333"
    // The home page's banner: deep blue in both themes, with a rose button.
    readonly property color bannerStart: "#1a1a2e"
    readonly property color bannerMiddle: "#16213e"
    readonly property color bannerEnd: "#0f3460"
    readonly property color bannerText: "#FFFFFF"
    readonly property color bannerTextSecondary: "#AAAACC"
    readonly property color bannerButton: "#C2304A"
    readonly property color bannerButtonHover: "#533483"

    readonly property int spacingTiny: 4
    readonly property int spacingSmall: 8
    readonly property int spacingMedium: 12
    readonly property int spacingLarge: 16
    readonly property int spacingXL: 20
    readonly property int radiusSmall: 8
    readonly property int radiusMedium: 12
    readonly property int radiusLarge: 16
    readonly property int radiusXL: 20
    readonly property int animFast: 150
    readonly property int animNormal: 250
    readonly property int animSlow: 400
    readonly property int animThemeTransition: 300
}
