// The bytes of a song while they are still arriving, as the player reads them. It knows the whole song's length,
// serves what has arrived, and makes a read past that wait on the reader's thread until the bytes are there, the
// download has ended, the player has dropped the stream, or the reader has been cancelled. The player so never meets
// a false end.
#pragma once

#include "byteranges.h"

#include <QIODevice>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class AudioStream : public QObject
{
    Q_OBJECT

public:
    // Bytes go to the store (an open read-write file, or a buffer when nothing is to be kept on disk).
    explicit AudioStream(std::unique_ptr<QIODevice> store, QObject *parent = nullptr);
    ~AudioStream() override;

    // Writer side, on the thread that owns the stream.
    void setTotalSize(qint64 size); // the whole song's length; -1 while unknown
    bool writeAt(qint64 offset, const QByteArray &data);
    void endOfData(); // nothing more will arrive: reads of missing bytes end the song there
    void drop(); // the player is done with the stream: every waiting read returns at once, and later ones fail

    // Reader side, on any thread. Reads up to maxSize bytes at offset: what has arrived there, waiting for it when
    // nothing has yet. Returns 0 at the end of the song (or, of unknown length, of what the download brought), -1
    // at a hole the ended download left in a song of declared length, and once the stream has been dropped or
    // `cancelled` is set. A reader that sets `cancelled` from elsewhere calls wakeReaders().
    qint64 readAt(qint64 offset, char *data, qint64 maxSize, const std::atomic<bool> *cancelled = nullptr);
    void wakeReaders();
    // A read waiting now returns at once with nothing (mpv takes that for an end, which the seek it is about to make
    // undoes): mpv's reader waits at the end of the download while a seek far from there is asked for, and mpv can
    // only seek once that read has returned.
    void interruptWaitingRead();

    // Asks the download for the bytes at `offset` before any read gets there (a seek about to happen). The offset is
    // a guess from the time: where the reader then really waits decides.
    void want(qint64 offset) { Q_EMIT bytesWanted(offset); }

    qint64 totalSize() const;
    // The length a reader can count on: the declared one, or once the data has ended, what arrived; -1 until then.
    qint64 size() const;
    qint64 arrivedBytes() const;
    // Bytes that have arrived from `offset` on without a gap.
    qint64 runFrom(qint64 offset) const;
    qint64 firstGap() const;
    // Where the next arrived part after `offset` begins, or -1.
    qint64 nextArrivedAfter(qint64 offset) const;
    bool isWhole() const;
    bool hasEnded() const;
    bool isDropped() const;
    // The offset a reader waits at, or -1.
    qint64 waitingAt() const;

Q_SIGNALS:
    // A read waits for bytes that have not arrived (sent from the reading thread).
    void readerWaiting(qint64 offset);
    // The bytes at a guessed offset are wanted soon (sent from the thread that calls want()).
    void bytesWanted(qint64 offset);

private:
    mutable QMutex m_mutex;
    QWaitCondition m_arrived;
    std::unique_ptr<QIODevice> m_store;
    ByteRanges m_ranges;
    qint64 m_totalSize = -1;
    qint64 m_waitingAt = -1;
    bool m_ended = false;
    bool m_dropped = false;
    quint64 m_interrupts = 0;
};
