// The two MPRIS 2 interfaces on the bus, each a thin face of NowPlayingMediaController, and the properties
// interface that reads and writes their properties.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QStringList>
#include <QVariantMap>

class NowPlayingMediaController;

class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanSetFullscreen READ falseValue)
    Q_PROPERTY(bool Fullscreen READ falseValue)
    Q_PROPERTY(bool HasTrackList READ falseValue)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ emptyList)
    Q_PROPERTY(QStringList SupportedMimeTypes READ emptyList)

public:
    explicit MprisRootAdaptor(NowPlayingMediaController *controller);

    bool canQuit() const;
    bool canRaise() const;
    bool falseValue() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList emptyList() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    NowPlayingMediaController *m_controller;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)

public:
    explicit MprisPlayerAdaptor(NowPlayingMediaController *controller);

    QString playbackStatus() const;
    double rate() const;
    void setRate(double rate);
    double minimumRate() const;
    double maximumRate() const;
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    bool shuffle() const;
    void setShuffle(bool shuffle);

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    void OpenUri(const QString &uri);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    NowPlayingMediaController *m_controller;
};

// org.freedesktop.DBus.Properties for the two interfaces above. The bus library's own would convert a value of the
// wrong type where it can (a Volume of "0.4") and answer one it cannot convert with an internal error; here a value
// whose type is not the property's is refused as an invalid argument, as D-Bus asks.
class MprisPropertiesAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // The bus library describes this interface in every object's introspection already.
    Q_CLASSINFO("D-Bus Introspection", " ")

public:
    explicit MprisPropertiesAdaptor(NowPlayingMediaController *controller);

public Q_SLOTS:
    QDBusVariant Get(const QString &interfaceName, const QString &propertyName);
    QVariantMap GetAll(const QString &interfaceName);
    void Set(const QString &interfaceName, const QString &propertyName, const QDBusVariant &value);

private:
    // None, after the error has been answered, when no interface has that name.
    QList<QDBusAbstractAdaptor *> adaptorsFor(const QString &interfaceName) const;
    // The property, or an invalid one after the error has been answered.
    QMetaProperty propertyOf(const QString &interfaceName, const QString &propertyName, QObject **owner);

    NowPlayingMediaController *m_controller;
};
