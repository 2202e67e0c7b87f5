// The song of the last run put back at start: the user's current song, paused where it had played to, without a
// sound: from its cached copy, or held with the catalogue's length until it is played, when its audio is fetched (its
// download starts at start only for a song of unknown length). Any other song given to the player first ends the
// restore.
#pragma once

#include "playerparts.h"

#include "queue/songinfo.h"

#include <QMetaObject>
#include <QObject>

class AudioCacheDownload;
class QueuePlayback;

class PlaybackRestore : public QObject
{
    Q_OBJECT

public:
    PlaybackRestore(const PlayerParts &parts, QueuePlayback &queuePlayback, QObject *parent = nullptr);

    // The queue read back at start had its current song this far (a fraction of it) played.
    void setPending(float fraction) { m_pending = fraction; }
    void restore();
    // From a start with a song to restore until it has been put back paused, or the restore was given up.
    bool isRestoring() const { return m_pending >= 0 || bool(m_loaded); }

Q_SIGNALS:
    void currentIndexChanged(int row);
    void currentSongChanged();
    // The restore that isRestoring() told of is over.
    void restored();

private:
    void stream(const SongInfo &song);
    void startStream(AudioCacheDownload *download, const SongInfo &song);

    const PlayerParts m_parts;
    QueuePlayback &m_queuePlayback;
    float m_pending = -1.0f;
    qint64 m_lengthMs = 0; // the song's length as the catalogue gives it, 0 if unknown
    float m_fraction = -1.0f; // where the stream is put once it has loaded
    QMetaObject::Connection m_loaded;
};
