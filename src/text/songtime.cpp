#include "songtime.h"

#include <QStringList>
#include <QTime>

QString SongTime::fromMs(qint64 ms)
{
    if (ms < 1000)
        return QStringLiteral("00:00");
    return QTime(0, 0).addMSecs(int(ms % (24 * 3600 * 1000))).toString(QStringLiteral("mm:ss"));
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
