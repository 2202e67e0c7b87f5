#include "songtime.h"

#include <QStringList>
#include <QTime>

#include <cmath>

QString SongTime::fromMs(qint64 ms)
{
    if (ms < 1000)
        return QStringLiteral("00:00");
    return QTime(0, 0).addMSecs(int(ms % (24 * 3600 * 1000))).toString(QStringLiteral("mm:ss"));
}

QString SongTime::fromWholeSeconds(const QVariant &value)
{
    bool ok = false;
    double seconds = 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        seconds = value.toString().toDouble(&ok);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        seconds = value.toDouble(&ok);
        break;
    default:
        break;
    }
    // Past a thousand years of seconds the text would not be a length any more, nor fit the whole number below.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds != std::floor(seconds) || seconds > 3.2e10)
        return QString();
    const qint64 whole = qint64(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

qint64 SongTime::toMs(const QString &text)
{
    if (text.contains(QLatin1Char(':'))) {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() != 2)
            return 0;
        return (qint64(parts[0].toInt()) * 60 + parts[1].toInt()) * 1000;
    }
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    return ok ? qint64(seconds * 1000) : 0;
}
