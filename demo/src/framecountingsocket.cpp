#include "framecountingsocket.h"

namespace {

// A pong as a server writes it: FIN and opcode 0xA, then the payload length, unmasked. Control frames carry at most
// 125 bytes, so the length always fits that one byte, and the WebSocket writes the header apart from the payload.
constexpr char pongOpcodeByte = char(0x8A);
constexpr qint64 pongHeaderBytes = 2;

} // namespace

FrameCountingSocket::FrameCountingSocket(QObject *parent)
    : QTcpSocket(parent)
{ }

qint64 FrameCountingSocket::writeData(const char *data, qint64 length)
{
    if (m_pongPayloadToDrop > 0) {
        const qint64 dropped = qMin(length, m_pongPayloadToDrop);
        m_pongPayloadToDrop -= dropped;
        if (dropped == length)
            return length;
        return dropped + QTcpSocket::writeData(data + dropped, length - dropped);
    }
    if (length == pongHeaderBytes && data[0] == pongOpcodeByte && (data[1] & 0x80) == 0) {
        Q_EMIT pingAnswered();
        if (!m_answeringPings) {
            m_pongPayloadToDrop = data[1] & 0x7F;
            return length;
        }
    }
    return QTcpSocket::writeData(data, length);
}
