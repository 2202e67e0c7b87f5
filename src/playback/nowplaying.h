// What the player shows of the song it plays: title, singer and cover, the accent colour taken from the cover, and
// where the play position stands in the lyric (the line, the word being sung and how far into it), with the lyric
// moved as far as the user moved it for this song.
#pragma once

#include "lyrics/lyricoffsets.h"
#include "lyrics/lyrictracker.h"
#include "queue/songinfo.h"

#include <QColor>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QImage;

namespace Net {
class BoundedReply;
}

class NowPlaying : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("What plays is shown by the player's own object")
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString singer READ singer NOTIFY songChanged)
    Q_PROPERTY(QString cover READ cover NOTIFY songChanged)
    // "#RRGGBB", brightened and more saturated than the cover's mid-tone average.
    Q_PROPERTY(QString accentColour READ accentColour NOTIFY accentColourChanged)
    Q_PROPERTY(QString lyricLine READ lyricLine NOTIFY lyricPositionChanged)
    Q_PROPERTY(qlonglong lyricLineIndex READ lyricLineIndex NOTIFY lyricPositionChanged)
    Q_PROPERTY(int lyricCharIndex READ lyricCharIndex NOTIFY lyricPositionChanged)
    Q_PROPERTY(float lyricCharProgress READ lyricCharProgress NOTIFY lyricPositionChanged)
    Q_PROPERTY(QVariantList lyricChars READ lyricChars NOTIFY lyricPositionChanged)
    Q_PROPERTY(int lyricCharCount READ lyricCharCount NOTIFY lyricPositionChanged)
    // Milliseconds; positive: the lyric shows later.
    Q_PROPERTY(int lyricOffset READ lyricOffset NOTIFY lyricOffsetChanged)

public:
    explicit NowPlaying(QObject *parent = nullptr);

    QString title() const { return m_song.title; }
    QString singer() const { return m_song.singername; }
    QString cover() const { return m_song.union_cover; }
    QString songhash() const { return m_song.songhash; }
    QString accentColour() const { return m_accentColour; }
    QString lyricLine() const { return m_lyrics.line(); }
    qlonglong lyricLineIndex() const { return m_lyrics.lineIndex(); }
    int lyricCharIndex() const { return m_lyrics.charIndex(); }
    float lyricCharProgress() const { return m_lyrics.charProgress(); }
    QVariantList lyricChars() const { return m_lyrics.chars(); }
    int lyricCharCount() const { return m_lyrics.charCount(); }
    QList<LyricLine> lyricLines() const { return m_lyrics.lines(); }
    int lyricOffset() const { return int(m_lyrics.offset()); }

    // The current song (null: none). Its stored lyric offset applies from now on.
    void setSong(const SongInfo *song);
    // The current song's lyric as KRC text, followed from the given play position.
    void setLyric(const QString &krc, qint64 position) { m_lyrics.setLyric(krc, position); }
    void updatePosition(qint64 position) { m_lyrics.updatePosition(position); }
    // Moves the current song's lyric by steps of half a second, later for positive steps; kept for the song.
    void shiftLyric(int steps);

    // Takes the accent colour from a cover: an "http(s)://" URL (downloaded; only the latest asked for counts), a
    // "qrc:/" resource or a local file. One that cannot be loaded leaves the colour as it was.
    void takeAccentFrom(const QString &cover);
    static QColor averageColour(const QImage &image);

Q_SIGNALS:
    void songChanged();
    void accentColourChanged();
    void lyricPositionChanged();
    void lyricLinesChanged();
    void lyricOffsetChanged();

private:
    void applyLyricOffset();
    void fetchCover(const QUrl &url);
    void setAccentFrom(const QImage &image);

    SongInfo m_song;
    LyricTracker m_lyrics;
    LyricOffsets m_lyricOffsets;
    QString m_accentColour = QStringLiteral("#FF6B6B");
    QNetworkAccessManager m_network;
    QPointer<Net::BoundedReply> m_coverReply;
};
