// Follows the play position through the current song's lyric: the line, the timed entry being sung and how far into
// that entry the position is.
#pragma once

#include "lyricparser.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

class LyricTracker : public QObject
{
    Q_OBJECT

public:
    explicit LyricTracker(QObject *parent = nullptr);

    // The current song's lyric as KRC text; an empty text leaves the song without lines. Once positions are being
    // followed, the values move to the given position at once, so that nothing of the previous lyric stays shown.
    void setLyric(const QString &krc, qint64 position);
    void updatePosition(qint64 position);
    // The lyric shown offsetMs later than the play position (earlier when negative); takes effect at once.
    void setOffset(qint64 offsetMs);
    qint64 offset() const { return m_offsetMs; }

    QList<LyricLine> lines() const { return m_parser.getLyrics(); }
    qlonglong lineIndex() const { return m_parser.getcurindex(); }
    QString line() const { return m_line; }
    int charIndex() const { return m_charIndex; }
    float charProgress() const { return m_charProgress; }
    QVariantList chars() const { return m_chars; }
    int charCount() const { return m_charCount; }

Q_SIGNALS:
    void linesChanged();
    // One signal for the line, its index and the entry values together.
    void positionChanged();

private:
    enum class Publish { WhenMoved, Always };
    void follow(qint64 position, Publish publish);

    LyricParser m_parser;
    bool m_following = false;
    qint64 m_position = 0; // the last play position, before the offset
    qint64 m_offsetMs = 0;
    QString m_line = tr("Korvel音乐！");
    int m_charIndex = -1;
    float m_charProgress = 0;
    QVariantList m_chars;
    int m_charCount = 0;
};
