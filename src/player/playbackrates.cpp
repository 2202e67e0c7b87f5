/*
 * Filters a fixed list of speeds through the caller's check, steps round the result and formats a
 * speed; no state is kept.
 */
#include "playbackrates.h"

#include <QLocale>

#include <cmath>

namespace PlaybackRates {

namespace {

bool same(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

QList<double> candidates()
{
    return { 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 };
}

QList<double> offered(const std::function<bool(double)> &accepts)
{
    QList<double> rates;
    for (const double rate : candidates()) {
        // 1.0 skips the check, so the list is never empty.
        if (same(rate, 1.0) || accepts(rate))
            rates << rate;
    }
    return rates;
}

double next(double current, const QList<double> &rates)
{
    if (rates.isEmpty())
        return 1.0;
    // With all seven offered, 2.0 at index 6 gives (6 + 1) % 7 = 0, so 0.5 follows.
    for (qsizetype i = 0; i < rates.size(); ++i) {
        if (same(rates[i], current))
            return rates[(i + 1) % rates.size()];
    }
    return rates.first();
}

QString label(double rate)
{
    QString text = QLocale::c().toString(rate, 'f', 2);
    // Only one zero goes: 1.00 becomes 1.0, while 1.25 stays.
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text + QLatin1Char('x');
}

} // namespace PlaybackRates
