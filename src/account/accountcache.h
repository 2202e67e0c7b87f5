// The account's answers kept in cache files (the profile, the playlists, each playlist's songs), so that the pages
// show them at once on the next start. After a session ended in this run the files still hold that user's answers:
// they are not shown to the next user until a fresh answer has replaced them.
#pragma once

#include <QJsonDocument>
#include <QSet>
#include <QString>
#include <QVariantMap>

class AccountCache
{
public:
    // The file's JSON object; empty for a file missing, unreadable, or left from a session that has ended.
    QVariantMap load(const QString &name) const;
    // Written beside the old file and renamed over it, so a crash mid-write never leaves a cut-off cache.
    void write(const QString &name, const QJsonDocument &document);
    // The session ended: what the files hold from now on belongs to no user until written again.
    void forgetEndedSession();

private:
    static QJsonDocument read(const QString &name);

    bool m_sessionEndedThisRun = false;
    QSet<QString> m_writtenSinceSessionEnded;
};
