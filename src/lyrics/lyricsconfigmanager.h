// Placement and look of the desktop lyrics window, and the theme flag, kept in "lyrics_config.json".
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

// The properties share one signal, configChanged, so a listener learns that something changed but
// not what, and reads back what it needs. The constructor already loads the file, so a new object
// is ready without a further call. Setters touch memory only; saveConfig or the destructor writes
// the file.
class LyricsConfigManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int horizontalX READ horizontalX WRITE setHorizontalX NOTIFY configChanged)
    Q_PROPERTY(int horizontalY READ horizontalY WRITE setHorizontalY NOTIFY configChanged)
    Q_PROPERTY(int horizontalWidth READ horizontalWidth WRITE setHorizontalWidth NOTIFY configChanged)
    Q_PROPERTY(int horizontalHeight READ horizontalHeight WRITE setHorizontalHeight NOTIFY configChanged)
    Q_PROPERTY(int verticalX READ verticalX WRITE setVerticalX NOTIFY configChanged)
    Q_PROPERTY(int verticalY READ verticalY WRITE setVerticalY NOTIFY configChanged)
    Q_PROPERTY(int verticalWidth READ verticalWidth WRITE setVerticalWidth NOTIFY configChanged)
    Q_PROPERTY(int verticalHeight READ verticalHeight WRITE setVerticalHeight NOTIFY configChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY configChanged)
    Q_PROPERTY(bool isVertical READ isVertical WRITE setIsVertical NOTIFY configChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY configChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY configChanged)
    Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY configChanged)
    // Whether the placements come from the window (a file it saved), not from the defaults of a first start.
    Q_PROPERTY(bool placementStored READ placementStored NOTIFY configChanged)
    // The look of the lyric: "#RRGGBB" colours (an empty sung colour follows the theme's accent), the font family
    // and whether the text has an outline.
    Q_PROPERTY(QString sungColor READ sungColor WRITE setSungColor NOTIFY configChanged)
    Q_PROPERTY(QString unsungColor READ unsungColor WRITE setUnsungColor NOTIFY configChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY configChanged)
    Q_PROPERTY(bool outline READ outline WRITE setOutline NOTIFY configChanged)

public:
    // The limits a stored value must keep to be used: what the window's own controls can reach, with room to spare.
    static constexpr double minimumScale = 0.5;
    static constexpr double maximumScale = 1.5;
    // Both ends are valid: on loading, 8 and 96 are kept and 97 falls back to the default size.
    static constexpr int minimumFontSize = 8;
    static constexpr int maximumFontSize = 96;
    static constexpr int maximumWindowExtent = 10000;
    // Enforced by setFontFamily as well, unlike the numeric limits, which are checked only when a
    // file is loaded.
    static constexpr int maximumFontFamilyLength = 100;
    // Already in the upper-case form the colour setters produce, so setting white again compares
    // equal and sends no signal.
    static constexpr char defaultUnsungColor[] = "#FFFFFF";
    // Not ASCII, so it has to be converted with fromUtf8; fromLatin1 would garble it.
    static constexpr char defaultFontFamily[] = "黑体";

    explicit LyricsConfigManager(QObject *parent = nullptr);
    ~LyricsConfigManager() override;

    int horizontalX() const { return m_horizontal.x; }
    int horizontalY() const { return m_horizontal.y; }
    int horizontalWidth() const { return m_horizontal.width; }
    int horizontalHeight() const { return m_horizontal.height; }
    int verticalX() const { return m_vertical.x; }
    int verticalY() const { return m_vertical.y; }
    int verticalWidth() const { return m_vertical.width; }
    int verticalHeight() const { return m_vertical.height; }
    bool locked() const { return m_locked; }
    bool isVertical() const { return m_isVertical; }
    double scale() const { return m_scale; }
    int fontSize() const { return m_fontSize; }
    bool isDark() const { return m_isDark; }
    bool placementStored() const { return m_placementStored; }
    QString sungColor() const { return m_sungColor; }
    QString unsungColor() const { return m_unsungColor; }
    QString fontFamily() const { return m_fontFamily; }
    bool outline() const { return m_outline; }

    // Each changed value sends its own signal, so during a move a listener can see the new x
    // together with the old y.
    void setHorizontalX(int value) { assign(m_horizontal.x, value); }
    void setHorizontalY(int value) { assign(m_horizontal.y, value); }
    void setHorizontalWidth(int value) { assign(m_horizontal.width, value); }
    void setHorizontalHeight(int value) { assign(m_horizontal.height, value); }
    void setVerticalX(int value) { assign(m_vertical.x, value); }
    void setVerticalY(int value) { assign(m_vertical.y, value); }
    void setVerticalWidth(int value) { assign(m_vertical.width, value); }
    void setVerticalHeight(int value) { assign(m_vertical.height, value); }
    void setLocked(bool value) { assign(m_locked, value); }
    void setIsVertical(bool value) { assign(m_isVertical, value); }
    // Does not go through assign, because scales are compared with a tolerance.
    void setScale(double value);
    void setFontSize(int value) { assign(m_fontSize, value); }
    void setIsDark(bool value) { assign(m_isDark, value); }
    // A text that is not a colour (or, for the family, empty or too long) changes nothing.
    void setSungColor(const QString &value);
    void setUnsungColor(const QString &value);
    void setFontFamily(const QString &value);
    void setOutline(bool value) { assign(m_outline, value); }

    Q_INVOKABLE void saveConfig();
    // Can be called again later: settings absent from the file then keep their current values, not
    // the defaults.
    Q_INVOKABLE void loadConfig();
    Q_INVOKABLE void resetToDefaults();

    static QString configFilePath();

Q_SIGNALS:
    void configChanged();

private:
    // Held once per orientation, so switching isVertical leaves the other placement untouched.
    struct Placement
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Both arguments deduce T, so their types must match: a QString member needs a QString, not a
    // string literal. The member is set before the signal, so a slot reads the new value, and a
    // slot that writes the same value back causes no second signal.
    template <typename T> void assign(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        Q_EMIT configChanged();
    }

    Placement defaultHorizontal() const;
    Placement defaultVertical() const;
    void applyDefaults();

    // Taken once at construction; later resets compute the default placements from this same size.
    QSize m_availableSize;
    Placement m_horizontal;
    Placement m_vertical;
    // The constructor's applyDefaults overwrites this and the other settings, so a changed default
    // belongs there; only m_isDark and m_placementStored really start from the values given here.
    bool m_locked = false;
    bool m_isVertical = false;
    double m_scale = 1.0;
    int m_fontSize = 22;
    bool m_isDark = false;
    // True after a successful save or after loading a file with at least one placement member; a
    // reset clears it.
    bool m_placementStored = false;
    QString m_sungColor;
    QString m_unsungColor = QString::fromUtf8(defaultUnsungColor);
    QString m_fontFamily = QString::fromUtf8(defaultFontFamily);
    bool m_outline = true;
};
