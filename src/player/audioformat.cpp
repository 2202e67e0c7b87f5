#include "audioformat.h"

namespace AudioFormat {

QString extensionOf(const QByteArray &head)
{
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return QStringLiteral(".wav");
    if (head.startsWith("fLaC"))
        return QStringLiteral(".flac");
    if (head.startsWith("OggS"))
        return QStringLiteral(".ogg");
    if (head.mid(4, 4) == "ftyp")
        return QStringLiteral(".m4a");
    return QStringLiteral(".mp3"); // an ID3 tag or an MPEG frame, or nothing we know
}

} // namespace AudioFormat
