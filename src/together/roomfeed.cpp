#include "roomfeed.h"

#include "net/serviceurl.h"

namespace {

const QString typeKey = QStringLiteral("type");
const QString localKey = QStringLiteral("_local");

} // namespace

QVariantMap RoomFeed::chatEntry(const Chat &chat)
{
    return {
        { typeKey, QStringLiteral("chat") },
        { QStringLiteral("userid"), chat.userid },
        { QStringLiteral("nickname"), chat.nickname },
        { QStringLiteral("avatarUrl"), Net::webUrlOrEmpty(chat.avatarUrl) },
        { QStringLiteral("message"), chat.message },
        { QStringLiteral("time"), chat.time },
    };
}

RoomFeed::Chat RoomFeed::readChat(const QJsonObject &data)
{
    return {
        data.value(QLatin1String("userid")).toString(),
        data.value(QLatin1String("nickname")).toString(),
        data.value(QLatin1String("avatar_url")).toString(),
        data.value(QLatin1String("message")).toString(),
        qint64(data.value(QLatin1String("time")).toDouble()),
    };
}

void RoomFeed::addLocalEcho(const Chat &chat)
{
    QVariantMap entry = chatEntry(chat);
    entry.insert(localKey, true);
    m_entries.append(entry);
}

void RoomFeed::addChat(const Chat &chat)
{
    const qsizetype oldest = qMax<qsizetype>(0, m_entries.size() - echoSearchDepth);
    for (qsizetype i = m_entries.size() - 1; i >= oldest; --i) {
        const QVariantMap entry = m_entries.at(i).toMap();
        if (entry.value(typeKey) == QLatin1String("chat") && entry.value(localKey).toBool()
            && entry.value(QStringLiteral("userid")) == chat.userid
            && entry.value(QStringLiteral("message")) == chat.message) {
            m_entries[i] = chatEntry(chat);
            return;
        }
    }
    m_entries.append(chatEntry(chat));
}

bool RoomFeed::isRepeat(const QVariantMap &entry) const
{
    static const QString keys[] = { QStringLiteral("time"), QStringLiteral("userid"), QStringLiteral("message") };
    const qsizetype oldest = qMax<qsizetype>(0, m_entries.size() - repeatSearchDepth);
    for (qsizetype i = m_entries.size() - 1; i >= oldest; --i) {
        const QVariantMap other = m_entries.at(i).toMap();
        bool same = true;
        for (const QString &key : keys)
            same = same && other.contains(key) == entry.contains(key) && other.value(key) == entry.value(key);
        if (same)
            return true;
    }
    return false;
}

bool RoomFeed::addActivity(const QJsonArray &actions)
{
    bool appended = false;
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        QVariantMap entry = actions.at(i).toObject().toVariantMap();
        entry.insert(typeKey, QStringLiteral("action"));
        if (entry.contains(QStringLiteral("avatar_url")))
            entry.insert(
                QStringLiteral("avatar_url"), Net::webUrlOrEmpty(entry.value(QStringLiteral("avatar_url")).toString()));
        if (isRepeat(entry))
            continue;
        m_entries.append(entry);
        appended = true;
    }
    if (appended && m_entries.size() > maxActivityEntries)
        m_entries.remove(0, m_entries.size() - maxActivityEntries);
    return appended;
}
