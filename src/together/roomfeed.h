// What the room page lists under the room: chat messages (with the sender's own echo until the server's copy
// arrives) and the room's activity, oldest first, as maps for QML.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class RoomFeed
{
public:
    struct Chat
    {
        QString userid;
        QString nickname;
        QString avatarUrl;
        QString message;
        qint64 time = 0;
    };

    static constexpr int echoSearchDepth = 5;
    static constexpr int repeatSearchDepth = 30;
    static constexpr int maxActivityEntries = 200;

    const QVariantList &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

    void addLocalEcho(const Chat &chat);
    // The server's copy of a chat message; replaces the sender's echo when one of the newest entries is it.
    void addChat(const Chat &chat);
    // Appends what is new of an activity batch (listed newest first); true when anything was appended.
    bool addActivity(const QJsonArray &actions);

    static Chat readChat(const QJsonObject &data);

private:
    static QVariantMap chatEntry(const Chat &chat);
    bool isRepeat(const QVariantMap &entry) const;

    QVariantList m_entries;
};
