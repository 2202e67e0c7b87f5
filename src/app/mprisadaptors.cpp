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
    connect(controller, &NowPlayingMediaController::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_controller->playbackStatus();
}

double MprisPlayerAdaptor::rate() const
{
    return m_controller->audio()->rate();
}

void MprisPlayerAdaptor::setRate(double rate)
{
    m_controller->audio()->setRate(rate);
}

double MprisPlayerAdaptor::minimumRate() const
{
    const QList<double> rates = m_controller->audio()->rates();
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

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    m_controller->seek(offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    m_controller->setPosition(trackId.path(), position);
}

// The player plays songs of the music service only; no address from outside is opened.
void MprisPlayerAdaptor::OpenUri(const QString &) { }
