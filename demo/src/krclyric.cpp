#include "krclyric.h"

#include <QStringList>

namespace {

// Metadata values must not break the one-line "[key:value]" form.
QString metadataValue(QString value)
{
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char(']'), QLatin1Char(')'));
    return value;
}

QString timedLine(const SungLine &line)
{
    QString text = QStringLiteral("[%1,%2]").arg(line.startMs()).arg(line.endMs() - line.startMs());
    for (const SungWord &word : line.words)
        text += QStringLiteral("<%1,%2,0>%3").arg(word.startMs - line.startMs()).arg(word.durationMs).arg(word.text);
    return text;
}

} // namespace

QString buildKrcLyric(const KrcHeader &header, const SongScore &score)
{
    QStringList lines = {
        QStringLiteral("[id:$00000000]"),
        QStringLiteral("[ar:%1]").arg(metadataValue(header.singer)),
        QStringLiteral("[ti:%1]").arg(metadataValue(header.title)),
        QStringLiteral("[by:Korvel demo service]"),
        QStringLiteral("[hash:%1]").arg(metadataValue(header.hash)),
        QStringLiteral("[al:%1]").arg(metadataValue(header.album)),
        QStringLiteral("[sign:]"),
        QStringLiteral("[qq:]"),
        QStringLiteral("[total:%1]").arg(score.lengthMs),
        QStringLiteral("[offset:0]"),
    };
    for (const SungLine &line : score.lines)
        lines.append(timedLine(line));
    return lines.join(QLatin1Char('\n'));
}
