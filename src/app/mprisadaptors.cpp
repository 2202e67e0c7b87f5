/*
 * Forwards D-Bus calls and property reads to NowPlayingMediaController, which holds the playback
 * logic; the adaptors keep no state but their pointer to it. They are children of the controller,
 * which is how Qt finds them for export and how the properties adaptor finds the others. Get,
 * GetAll and Set turn an interface name into adaptors and then use Qt's meta-objects to reach the
 * declared properties, so a new Q_PROPERTY is served without a change here.
 */
#include "mprisadaptors.h"

#include "nowplayingmediacontroller.h"
#include "playback/audiocontrols.h"

#include <algorithm>

MprisRootAdaptor::MprisRootAdaptor(NowPlayingMediaController *controller)
    : QDBusAbstractAdaptor(controller)
    , m_controller(controller)
{ }

bool MprisRootAdaptor::canQuit() const
{
    return m_controller->canQuit();
}

bool MprisRootAdaptor::canRaise() const
{
    return m_controller->canRaise();
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Korvel音乐");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QStringLiteral("korvelmusic");
}

void MprisRootAdaptor::Raise()
{
    m_controller->raise();
}

void MprisRootAdaptor::Quit()
{
    m_controller->quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(NowPlayingMediaController *controller)
    : QDBusAbstractAdaptor(controller)
    , m_controller(controller)
{
    // Qt relays the signals of an exported adaptor to the bus, so passing the controller's signal
    // on as the adaptor's own is what sends it. The position stays in microseconds.
    connect(controller, &NowPlayingMediaController::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_controller->playbackStatus();
}

double MprisPlayerAdaptor::rate() const
{
    return m_controller->rate();
}

void MprisPlayerAdaptor::setRate(double rate)
{
    m_controller->setRate(rate);
}

double MprisPlayerAdaptor::minimumRate() const
{
    const QList<double> rates = m_controller->audio()->rates();
    // While isRateAdjustable() is true, rates() must not be empty, because the iterator found is
    // dereferenced. Rates of 0.5, 1.0 and 2.0 give 0.5 here and 2.0 in maximumRate(); when the
    // rate is fixed both limits are 1.0.
    return m_controller->audio()->isRateAdjustable() ? *std::min_element(rates.begin(), rates.end()) : 1.0;
}

double MprisPlayerAdaptor::maximumRate() const
{
    const QList<double> rates = m_controller->audio()->rates();
    return m_controller->audio()->isRateAdjustable() ? *std::max_element(rates.begin(), rates.end()) : 1.0;
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_controller->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_controller->volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    m_controller->setVolume(volume);
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_controller->positionUs();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_controller->canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_controller->canGoPrevious();
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_controller->canPlay();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_controller->canPause();
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_controller->canSeek();
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return m_controller->loopStatus();
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    m_controller->setLoopStatus(status);
}

bool MprisPlayerAdaptor::shuffle() const
{
    return m_controller->shuffle();
}

void MprisPlayerAdaptor::setShuffle(bool shuffle)
{
    m_controller->setShuffle(shuffle);
}

void MprisPlayerAdaptor::Next()
{
    m_controller->next();
}

void MprisPlayerAdaptor::Previous()
{
    m_controller->previous();
}

void MprisPlayerAdaptor::Pause()
{
    m_controller->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_controller->playPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_controller->stop();
}

void MprisPlayerAdaptor::Play()
{
    m_controller->play();
}

// The offset is relative and in microseconds; a negative one goes back.
void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    m_controller->seek(offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // The controller compares the path with the current song's when the call is carried out, so a
    // call meant for an earlier song does not move this one.
    m_controller->setPosition(trackId.path(), position);
}

// The player plays songs of the music service only; no address from outside is opened.
void MprisPlayerAdaptor::OpenUri(const QString &) { }

MprisPropertiesAdaptor::MprisPropertiesAdaptor(NowPlayingMediaController *controller)
    : QDBusAbstractAdaptor(controller)
    , m_controller(controller)
{ }

// The interfaces' adaptors; all of them for an empty name, which D-Bus allows to mean any interface.
QList<QDBusAbstractAdaptor *> MprisPropertiesAdaptor::adaptorsFor(const QString &interfaceName) const
{
    QList<QDBusAbstractAdaptor *> adaptors;
    for (QDBusAbstractAdaptor *adaptor : m_controller->findChildren<QDBusAbstractAdaptor *>()) {
        const QMetaObject *meta = adaptor->metaObject();
        // The key is the name given in Q_CLASSINFO, not the C++ class name.
        const char *name = meta->classInfo(meta->indexOfClassInfo("D-Bus Interface")).value();
        // This adaptor leaves itself out, so a request for the properties of the properties
        // interface itself ends in UnknownInterface.
        if (adaptor != this && (interfaceName.isEmpty() || interfaceName == QLatin1String(name)))
            adaptors << adaptor;
    }
    // Qt sets the context of a bus call on the object that owns the adaptor, so the error has to
    // be sent through the controller.
    if (adaptors.isEmpty())
        m_controller->refuseCall(QDBusError::UnknownInterface, QStringLiteral("No such interface ") + interfaceName);
    return adaptors;
}

QMetaProperty MprisPropertiesAdaptor::propertyOf(
    const QString &interfaceName, const QString &propertyName, QObject **owner)
{
    const QList<QDBusAbstractAdaptor *> adaptors = adaptorsFor(interfaceName);
    // adaptorsFor() has already answered with an error; going on would send a second answer to the
    // same call.
    if (adaptors.isEmpty())
        return {};
    for (QDBusAbstractAdaptor *adaptor : adaptors) {
        const QMetaObject *meta = adaptor->metaObject();
        const int index = meta->indexOfProperty(propertyName.toLatin1().constData());
        // A meta-object counts inherited properties first, so this bound hides QObject's own
        // objectName from the bus. It also rejects the -1 of an unknown name. For an empty
        // interface name the first adaptor that has the property wins.
        if (index >= QObject::staticMetaObject.propertyCount()) {
            *owner = adaptor;
            return meta->property(index);
        }
    }
    m_controller->refuseCall(QDBusError::UnknownProperty, QStringLiteral("No such property ") + propertyName);
    return {};
}

QDBusVariant MprisPropertiesAdaptor::Get(const QString &interfaceName, const QString &propertyName)
{
    QObject *owner = nullptr;
    const QMetaProperty property = propertyOf(interfaceName, propertyName, &owner);
    // After a refusal the error has already gone out as the answer, and this 0 only fills the
    // return value. The owner is read only when the property is valid, which is when propertyOf()
    // has set it.
    return property.isValid() ? QDBusVariant(property.read(owner)) : QDBusVariant(QVariant(0));
}

QVariantMap MprisPropertiesAdaptor::GetAll(const QString &interfaceName)
{
    QVariantMap properties;
    for (QDBusAbstractAdaptor *adaptor : adaptorsFor(interfaceName)) {
        const QMetaObject *meta = adaptor->metaObject();
        // Starting after QObject's properties keeps objectName out of the answer. An unknown
        // interface gives no adaptors, so the map stays empty and the error already sent stands;
        // an empty name merges the properties of the interfaces found.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            properties.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(adaptor));
    }
    return properties;
}

void MprisPropertiesAdaptor::Set(const QString &interfaceName, const QString &propertyName, const QDBusVariant &value)
{
    QObject *owner = nullptr;
    const QMetaProperty property = propertyOf(interfaceName, propertyName, &owner);
    if (!property.isValid())
        return;
    // Tested before the type, so a write to a read-only property is reported as such whatever
    // value came with it.
    if (!property.isWritable()) {
        m_controller->refuseCall(
            QDBusError::PropertyReadOnly, QStringLiteral("Property %1 is read-only").arg(propertyName));
        return;
    }
    // The types must be identical: an integer 1 for Volume is refused with "Property Volume takes
    // a double", although Qt could convert it.
    if (value.variant().metaType() != property.metaType()) {
        m_controller->refuseCall(QDBusError::InvalidArgs,
            QStringLiteral("Property %1 takes a %2").arg(propertyName, QString::fromLatin1(property.typeName())));
        return;
    }
    // Runs the adaptor's setter, which can still refuse the value itself, as LoopStatus does for
    // an unknown text.
    property.write(owner, value.variant());
}
