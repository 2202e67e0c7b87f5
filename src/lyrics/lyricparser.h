// Lyric records and the LRC/KRC parser with line and word lookup by play position.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>

// One timed entry of a KRC line: a word or a character, as the source tags it.
struct LyricChar
{
    qint64 offset = 0;   // from the start of the line, in ms
    qint64 duration = 0; // in ms
    QString text;
};
Q_DECLARE_METATYPE(LyricChar)

struct LyricLine
{
    Q_GADGET
    Q_PROPERTY(QString text READ getText WRITE setText)
    Q_PROPERTY(QVariantList chars READ getChars WRITE setChars)
    Q_PROPERTY(int charCount READ getCharCount WRITE setCharCount)

public:
    qint64 time = 0;     // absolute start in ms
    qint64 duration = 0; // as the KRC header gives it; 0 for LRC lines
    QString text;
    QVariantList chars;  // QVariant-wrapped LyricChar entries, in text order
    int charCount = 0;

    QString getText() const { return text; }
    void setText(const QString &value)
    {
        if (text != value)
            text = value;
    }
    QVariantList getChars() const { return chars; }
    void setChars(const QVariantList &value)
    {
        if (chars != value)
            chars = value;
    }
    int getCharCount() const { return charCount; }
    void setCharCount(int value)
    {
        if (charCount != value)
            charCount = value;
    }
};
Q_DECLARE_METATYPE(LyricLine)

class LyricParser : public QObject
{
    Q_OBJECT

public:
    explicit LyricParser(QObject *parent = nullptr);

    bool parseLyrics(const QString &lrcText);
    bool parseKRCLyrics(const QString &krcText);

    QList<LyricLine> getLyrics() const { return m_lines; }
    void clear() { m_lines.clear(); }
    bool hasLyrics() const { return !m_lines.isEmpty(); }
    qint64 getcurindex() const { return m_currentLineIndex; }

    qint64 timeStringToMs(const QString &minutes, const QString &seconds, const QString &hundredths) const;

    int getCurrentLineIndex(qint64 ms) const;
    QString getLyricAtTime(qint64 ms);

    int getCharIndexAtTime(qint64 ms) const;
    float getCharProgressAtTime(qint64 ms) const;
    QVariantList getCurrentChars(qint64 ms) const;

Q_SIGNALS:
    void parselyricsuc();

private:
    struct Format;
    bool replaceLines(const QString &text, const Format &format);

    QList<LyricLine> m_lines;
    qint64 m_currentLineIndex = 0;
};
