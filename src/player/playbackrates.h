// The playback rates the speed button steps through, and how a rate is shown.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace PlaybackRates {

// Every rate the button could offer, in the order it steps through them.
QList<double> candidates();

// The candidates the backend accepts, in the same order; 1.0 is always among them.
QList<double> offered(const std::function<bool(double)> &accepts);

// The rate after `current` in `rates`, wrapping round; the first rate when `current` is not among them.
double next(double current, const QList<double> &rates);

// "1.0x", "1.25x", "2.0x".
QString label(double rate);

} // namespace PlaybackRates
