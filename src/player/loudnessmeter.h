// Measures a song file's loudness as EBU R128 defines it (integrated, in LUFS) with FFmpeg's ebur128 filter in a
// private libmpv player that decodes as fast as it can without any audio output. One file at a time on a thread of
// its own; results are kept by file name and size in "loudness.json" in the cache directory, so that a song is
// measured once.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class QThread;

class LoudnessMeter : public QObject
{
    Q_OBJECT

public:
    explicit LoudnessMeter(QObject *parent = nullptr);
    ~LoudnessMeter() override;

    // The loudness of a file measured before, if any.
    std::optional<double> known(const QString &path) const;
    // Measures the file unless it is known or already waiting; measured() reports it.
    void measure(const QString &path);

    // The measurement itself, on the calling thread: no value for a file that cannot be decoded, has no sound, or
    // when `abort` turns true.
    static std::optional<double> integratedLoudness(const QString &path, const std::atomic_bool &abort);

Q_SIGNALS:
    void measured(const QString &path, double lufs);

private:
    static QString keyOf(const QString &path);
    static QString storePath();
    void load();
    void save() const;
    void startNext();

    QHash<QString, double> m_known;
    QStringList m_waiting;
    QThread *m_worker = nullptr;
    std::atomic_bool m_abort { false };
};
