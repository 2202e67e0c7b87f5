// Tells when the song playing has been heard: after 10 s of listening, or when it played to its end. Seeks do not
// count as listening; a song that starts over is heard again.
#pragma once

#include "queue/songinfo.h"

#include <QObject>

class ListenTally : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 heardAfterMs = 10000;

    explicit ListenTally(QObject *parent = nullptr);

    // A position report while `song` plays; null keeps the song counted so far (it left the queue but plays on).
    void advance(const SongInfo *song, qint64 positionMs);
    void reachedEnd();

Q_SIGNALS:
    void heard(const SongInfo &song);

private:
    void begin(const SongInfo &song, qint64 positionMs);
    void count();

    SongInfo m_song;
    qint64 m_lastPosition = 0;
    qint64 m_listenedMs = 0;
    bool m_counted = false;
};
