// The device the media player reads a song from while it is still arriving. It reports the whole song's length as
// its size, serves what has arrived, and makes a read past that wait on the decoder's thread until the bytes are
// there, the download has ended, or the player has dropped the stream. The backend so never meets a false end.
#pragma once

#include "byteranges.h"

#include <QIODevice>
#include <QMutex>
#include <QWaitCondition>

#include <memory>

class AudioStream : public QIODevice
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
    void drop(); // the player is done with the stream: a waiting read returns at once
    // While the player seeks, it reads on the GUI thread; such reads may then wait a little for missing bytes,
    // which arrive from the download's own thread.
    void setGuiReadsMayWait(bool mayWait);

    // Asks the download for the bytes at `offset` before any read gets there (a seek about to happen).
    void want(qint64 offset) { Q_EMIT readerWaiting(offset); }

    qint64 totalSize() const;
    qint64 arrivedBytes() const;
    // Bytes that have arrived from `offset` on without a gap.
    qint64 runFrom(qint64 offset) const;
    qint64 firstGap() const;
    // Where the next arrived part after `offset` begins, or -1.
    qint64 nextArrivedAfter(qint64 offset) const;
    bool isWhole() const;
    bool hasEnded() const;
    // The offset a reader waits at, or -1.
    qint64 waitingAt() const;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    qint64 bytesAvailable() const override;

Q_SIGNALS:
    // A read waits for bytes that have not arrived (sent from the reading thread).
    void readerWaiting(qint64 offset);
    void readerResumed();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 readArrived(char *data, qint64 offset, qint64 maxSize);

    mutable QMutex m_mutex;
    QWaitCondition m_arrived;
    std::unique_ptr<QIODevice> m_store;
    ByteRanges m_ranges;
    qint64 m_totalSize = -1;
    qint64 m_waitingAt = -1;
    bool m_ended = false;
    bool m_dropped = false;
    bool m_guiReadsMayWait = false;
};
