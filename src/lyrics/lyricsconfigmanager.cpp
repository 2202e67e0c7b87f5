/*
 * Keeps the settings in members that start from defaults, are overlaid by the usable values of the
 * JSON file, and go back to disk on saveConfig or destruction. Colour and family texts pass
 * through the same helpers from a setter and from the file, but a setter ignores a bad one while
 * loading replaces it by the default. Setters change memory only. A completed load or a reset
 * writes the members directly and then signals once.
 */
#include "lyricsconfigmanager.h"

#include "platform/cachedirectory.h"
#include "player/wholefilewrite.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScreen>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// File-local so that other files of the lyrics subsystem can define the same category without a symbol clash.
Q_LOGGING_CATEGORY(lcLyrics, "korvel.lyrics")

constexpr double defaultScale = 1.0;
constexpr int defaultFontSize = 22;
constexpr QSize fallbackAvailableSize(1920, 1080);

QSize primaryAvailableSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : fallbackAvailableSize;
}

// Stored placements and sizes are JSON numbers; only whole numbers that fit an int count.
std::optional<int> integerMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing member is undefined, not a number, so it ends here like a string would.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Checked before the cast, since converting a double outside the int range is undefined
    // behaviour: 600.0 passes, 600.5 and 3e9 do not.
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

bool withinExtent(int extent)
{
    return extent > 0 && extent <= LyricsConfigManager::maximumWindowExtent;
}

// "#RRGGBB" in upper case, or nothing for a text that names no colour.
std::optional<QString> colourName(const QString &text)
{
    // Different spellings of one colour end as the same text, so assign sees no change between
    // them: "red" and "#f00" both give "#FF0000".
    const QColor colour = QColor::fromString(text.trimmed());
    if (!colour.isValid())
        return std::nullopt;
    return colour.name(QColor::HexRgb).toUpper();
}

bool usableFamily(const QString &family)
{
    // The length is taken before trimming, so surrounding blanks count towards the 100 characters.
    return !family.trimmed().isEmpty() && family.size() <= LyricsConfigManager::maximumFontFamilyLength;
}

QJsonObject placementJson(int x, int y, int width, int height)
{
    return QJsonObject { { QStringLiteral("x"), x }, { QStringLiteral("y"), y }, { QStringLiteral("width"), width },
        { QStringLiteral("height"), height } };
}

} // namespace

LyricsConfigManager::LyricsConfigManager(QObject *parent)
    : QObject(parent)
    , m_availableSize(primaryAvailableSize())
{
    // Defaults must come first: loadConfig leaves a member alone when the file lacks it, and
    // returns early when it cannot read the file.
    applyDefaults();
    loadConfig();
}

LyricsConfigManager::~LyricsConfigManager()
{
    saveConfig();
}

QString LyricsConfigManager::configFilePath()
{
    return Platform::cacheDirectory() + QStringLiteral("/lyrics_config.json");
}

void LyricsConfigManager::setScale(double value)
{
    // Repeated zoom steps leave rounding noise, so the comparison is relative: with a scale of
    // 1.2, setting 1.1 + 0.1 (1.2000000000000002) counts as no change and sends no signal.
    if (qFuzzyCompare(m_scale, value))
        return;
    m_scale = value;
    Q_EMIT configChanged();
}

void LyricsConfigManager::setSungColor(const QString &value)
{
    // Empty: back to the theme's accent.
    if (value.trimmed().isEmpty()) {
        assign(m_sungColor, QString());
        return;
    }
    if (const auto name = colourName(value))
        assign(m_sungColor, *name);
}

void LyricsConfigManager::setUnsungColor(const QString &value)
{
    // Empty text names no colour, so unlike the sung colour this one cannot be cleared.
    if (const auto name = colourName(value))
        assign(m_unsungColor, *name);
}

void LyricsConfigManager::setFontFamily(const QString &value)
{
    if (usableFamily(value))
        assign(m_fontFamily, value.trimmed());
}

LyricsConfigManager::Placement LyricsConfigManager::defaultHorizontal() const
{
    // Centred, with its top 200 above the bottom edge: an available size of 1920 x 1080 gives x
    // 660 and y 880, which leaves 50 free below the window.
    return { (m_availableSize.width() - 600) / 2, m_availableSize.height() - 200, 600, 150 };
}

LyricsConfigManager::Placement LyricsConfigManager::defaultVertical() const
{
    // Near the right edge and centred in height: 1920 x 1080 gives x 1720 and y 390, which leaves
    // 20 free to the right.
    return { m_availableSize.width() - 200, (m_availableSize.height() - 300) / 2, 180, 300 };
}

void LyricsConfigManager::applyDefaults()
{
    // No signal is sent from here; resetToDefaults sends its own once the stored flag is cleared
    // as well.
    m_horizontal = defaultHorizontal();
    m_vertical = defaultVertical();
    m_locked = false;
    m_isVertical = false;
    m_scale = defaultScale;
    m_fontSize = defaultFontSize;
    m_sungColor.clear();
    m_unsungColor = QString::fromUtf8(defaultUnsungColor);
    m_fontFamily = QString::fromUtf8(defaultFontFamily);
    m_outline = true;
}

void LyricsConfigManager::resetToDefaults()
{
    applyDefaults(); // the theme is not part of the window's look and stays as the user chose it
    // Stays false until the next successful save or a load that finds a placement; the reset
    // itself writes nothing to disk.
    m_placementStored = false;
    Q_EMIT configChanged();
}

void LyricsConfigManager::saveConfig()
{
    const QString path = configFilePath();
    Platform::ensureCacheDirectory();
    const QJsonObject root { { QStringLiteral("horizontal"),
                                 placementJson(
                                     m_horizontal.x, m_horizontal.y, m_horizontal.width, m_horizontal.height) },
        { QStringLiteral("vertical"), placementJson(m_vertical.x, m_vertical.y, m_vertical.width, m_vertical.height) },
        { QStringLiteral("locked"), m_locked }, { QStringLiteral("isVertical"), m_isVertical },
        { QStringLiteral("scale"), m_scale }, { QStringLiteral("fontSize"), m_fontSize },
        { QStringLiteral("isDark"), m_isDark }, { QStringLiteral("sungColor"), m_sungColor },
        { QStringLiteral("unsungColor"), m_unsungColor }, { QStringLiteral("fontFamily"), m_fontFamily },
        { QStringLiteral("outline"), m_outline } };
    // Written beside the old file and renamed over it: a crash or a full disk keeps the previous settings whole.
    if (Playback::writeWholeFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented))
        != Playback::WholeFileWrite::Written) {
        qCWarning(lcLyrics) << "无法保存歌词配置到:" << path;
        return;
    }
    qCDebug(lcLyrics) << "歌词配置已保存到:" << path;
    // The first save that succeeds marks the placements as stored and tells listeners; later ones
    // stay silent. A failed write has returned above and leaves the flag as it was.
    if (!m_placementStored) {
        m_placementStored = true;
        Q_EMIT configChanged();
    }
}

void LyricsConfigManager::loadConfig()
{
    const QString path = configFilePath();
    QFile file(path);
    if (!file.exists()) {
        qCDebug(lcLyrics) << "歌词配置文件不存在，使用默认值";
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull()) {
        qCWarning(lcLyrics) << "歌词配置文件格式错误";
        return;
    }
    // Valid JSON that is no object, such as an array, gives an empty object, so the settings below
    // keep their current values.
    const QJsonObject root = document.object();

    // A value a damaged file holds outside what the window can show falls back to its default, never to a window
    // too small to find again.
    const auto readPlacement = [&root](const QString &key, Placement &placement, const Placement &fallback) {
        if (!root.contains(key))
            return;
        const QJsonObject stored = root.value(key).toObject();
        // Coordinates have no range test, so negative ones are taken; a missing or fractional one
        // keeps the current value.
        placement.x = integerMember(stored, QStringLiteral("x")).value_or(placement.x);
        placement.y = integerMember(stored, QStringLiteral("y")).value_or(placement.y);
        // A width that is no whole number keeps the current value, while a whole number out of
        // range takes the fallback: for the horizontal window 0 becomes 600.
        if (const auto width = integerMember(stored, QStringLiteral("width")))
            placement.width = withinExtent(*width) ? *width : fallback.width;
        if (const auto height = integerMember(stored, QStringLiteral("height")))
            placement.height = withinExtent(*height) ? *height : fallback.height;
    };
    readPlacement(QStringLiteral("horizontal"), m_horizontal, defaultHorizontal());
    readPlacement(QStringLiteral("vertical"), m_vertical, defaultVertical());
    m_placementStored = root.contains(QStringLiteral("horizontal")) || root.contains(QStringLiteral("vertical"));

    m_locked = root.value(QStringLiteral("locked")).toBool(m_locked);
    m_isVertical = root.value(QStringLiteral("isVertical")).toBool(m_isVertical);
    m_isDark = root.value(QStringLiteral("isDark")).toBool(m_isDark);
    const QJsonValue scale = root.value(QStringLiteral("scale"));
    if (scale.isDouble()) {
        const double stored = scale.toDouble();
        // The zoom buttons step by 0.1 in double arithmetic, so the ends they reach lie a hair beyond the limits.
        const double slack = 1e-9;
        // Kept as read, not clamped: 1.5000000000000002 stays, 1.6 becomes 1.0.
        m_scale = stored >= minimumScale - slack && stored <= maximumScale + slack ? stored : defaultScale;
    }
    // 12 is kept and 7 becomes 22; 12.5 is no whole number and leaves the size unchanged.
    if (const auto fontSize = integerMember(root, QStringLiteral("fontSize")))
        m_fontSize = *fontSize >= minimumFontSize && *fontSize <= maximumFontSize ? *fontSize : defaultFontSize;

    // The lyric's look came later: a file without these members keeps the defaults; a damaged member falls back to
    // its default.
    if (root.contains(QStringLiteral("sungColor"))) {
        const QString stored = root.value(QStringLiteral("sungColor")).toString();
        // Empty is a valid stored value, meaning the theme's accent; a text that names no colour
        // ends up the same way.
        m_sungColor = stored.isEmpty() ? QString() : colourName(stored).value_or(QString());
    }
    if (root.contains(QStringLiteral("unsungColor")))
        m_unsungColor = colourName(root.value(QStringLiteral("unsungColor")).toString())
                            .value_or(QString::fromUtf8(defaultUnsungColor));
    if (root.contains(QStringLiteral("fontFamily"))) {
        const QString stored = root.value(QStringLiteral("fontFamily")).toString();
        m_fontFamily = usableFamily(stored) ? stored.trimmed() : QString::fromUtf8(defaultFontFamily);
    }
    m_outline = root.value(QStringLiteral("outline")).toBool(m_outline);

    qCDebug(lcLyrics) << "歌词配置已加载:" << path;
    // Sent after the last member is read, so listeners do not see a half-loaded state. The early
    // returns above change nothing and send nothing.
    Q_EMIT configChanged();
}
