#pragma once

#include <QObject>

// Placeholder for system media controls; created and destroyed with the other long-lived objects.
class NowPlayingMediaController : public QObject
{
    Q_OBJECT
};
