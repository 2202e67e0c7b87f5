// The settings page's view of the audio cache: where it is, how much it holds, its limit, and clearing it. The
// removals follow the limit's rule (the song playing, songs downloading and anything that is not a cached song stay).
#pragma once

#include <QObject>
#include <QString>

class AudioCacheLimit;

class CacheSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString directory READ directory CONSTANT)
    Q_PROPERTY(qint64 sizeBytes READ sizeBytes NOTIFY sizeChanged)
    Q_PROPERTY(qint64 limitMB READ limitMB NOTIFY limitChanged)
    Q_PROPERTY(qint64 maximumLimitMB READ maximumLimitMB NOTIFY sizeChanged)
    Q_PROPERTY(bool limitFromEnvironment READ limitFromEnvironment CONSTANT)

public:
    explicit CacheSettings(AudioCacheLimit &limit, QObject *parent = nullptr);

    QString directory() const;
    qint64 sizeBytes() const { return m_sizeBytes; }
    // The limit in force (the environment's when it gives one).
    qint64 limitMB() const;
    // The cache may grow into the disk's free space: what it holds now plus what is free.
    qint64 maximumLimitMB() const { return m_maximumLimitMB; }
    bool limitFromEnvironment() const;

    // Stores a new limit and applies it at once; false (nothing changes) when it lies outside 0..maximumLimitMB.
    Q_INVOKABLE bool setLimitMB(qint64 megabytes);
    // Removes every cached song the limit's rule allows to go; returns how many went.
    Q_INVOKABLE int clearCache();
    // Reads the size and the free space again.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void sizeChanged();
    void limitChanged();
    // After a clear or a lowered limit: how many songs and bytes went.
    void removed(int songs, qint64 bytes);

private:
    void afterRemoval(qint64 sizeBefore, int songs);

    AudioCacheLimit &m_limit;
    qint64 m_sizeBytes = 0;
    qint64 m_maximumLimitMB = 0;
};
