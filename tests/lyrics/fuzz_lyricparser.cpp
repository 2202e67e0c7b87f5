// libFuzzer entry: each input is parsed and checked against the same invariants as the randomized test.
#include "lyricinvariants.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QLoggingCategory>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every run parses; the line counts and empty-input warnings would drown libFuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("korvel.lyrics.debug=false\nkorvel.lyrics.warning=false"));
    return 0;
}

// The first byte picks the format and how the rest is read: as UTF-8, the way the service sends lyrics, or as
// raw UTF-16, which reaches characters (lone surrogates among them) that decoding never yields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const LyricFormat format = data[0] & 1 ? LyricFormat::Krc : LyricFormat::Lrc;
    const QString text = data[0] & 2
        ? QString(reinterpret_cast<const QChar *>(body.constData()), body.size() / qsizetype(sizeof(QChar)))
        : QString::fromUtf8(body);

    QRandomGenerator random(quint32(qHash(body)));
    LyricParser parser;
    const QString violation = lyricInvariantViolation(parser, format, text, random, 200'000);
    if (!violation.isEmpty())
        qFatal("%s", qPrintable(violation));
    return 0;
}
