#include "testaudio.h"

#include <QtEndian>

#include <cmath>

namespace TestAudio {

namespace {

void appendLittleEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittleEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

QByteArray wavHeader(quint32 dataBytes, int rate)
{
    QByteArray header;
    header += "RIFF";
    appendLittleEndian32(header, 36 + dataBytes);
    header += "WAVEfmt ";
    appendLittleEndian32(header, 16);
    appendLittleEndian16(header, 1); // PCM
    appendLittleEndian16(header, channels);
    appendLittleEndian32(header, rate);
    appendLittleEndian32(header, rate * channels * 2);
    appendLittleEndian16(header, channels * 2);
    appendLittleEndian16(header, 16);
    header += "data";
    appendLittleEndian32(header, dataBytes);
    return header;
}

} // namespace

QByteArray melodyWav(int durationMs, int rate)
{
    static constexpr double scale[] = { 261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88, 523.25 };
    const qint64 frames = qint64(rate) * durationMs / 1000;
    QByteArray samples(frames * channels * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(samples.data());
    for (qint64 frame = 0; frame < frames; ++frame) {
        const double frequency = scale[(frame / (rate / 4)) % 8];
        const auto value = qint16(9000 * std::sin(2 * M_PI * frequency * double(frame) / rate));
        out[frame * 2] = qToLittleEndian(value);
        out[frame * 2 + 1] = qToLittleEndian(value);
    }
    return wavHeader(quint32(samples.size()), rate) + samples;
}

} // namespace TestAudio
