#include "requestqueue.h"

#include "boundedreply.h"

namespace Net {

RequestQueue::RequestQueue(int maxRunning, QObject *parent)
    : QObject(parent)
    , m_maxRunning(maxRunning)
{ }

void RequestQueue::enqueue(Start start)
{
    m_waiting.append(std::move(start));
    startWaiting();
}

void RequestQueue::startWaiting()
{
    while (m_running < m_maxRunning && !m_waiting.isEmpty()) {
        BoundedReply *reply = m_waiting.takeFirst()();
        ++m_running;
        // A reply ends by finishing or, cancelled or released by its owner, by being destroyed; either frees its turn
        // once.
        connect(reply, &BoundedReply::finished, this, [this, reply] {
            disconnect(reply, &QObject::destroyed, this, nullptr);
            ended();
        });
        connect(reply, &QObject::destroyed, this, &RequestQueue::ended);
    }
}

void RequestQueue::ended()
{
    --m_running;
    startWaiting();
}

} // namespace Net
