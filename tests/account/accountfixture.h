// The world a UserManager test runs in: a loopback music service, private user directories, and the settings store
// and cache files looked at from outside.
#pragma once

#include "servicefixture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class UserManager;

namespace AccountFixture {

inline const QString storedSessionKeys[]
    = { QStringLiteral("token"), QStringLiteral("userid"), QStringLiteral("nickname"), QStringLiteral("avatarUrl"),
          QStringLiteral("isVip"), QStringLiteral("vipType"), QStringLiteral("vipToken") };

// The settings store file as the program writes it, and its bytes on disk.
QString storeFilePath();
QByteArray storeFileContents();

// Empties the settings store and removes the session key, so every case starts logged out with no key.
void resetStore();

// Before each case: no routes or logged requests, an empty store, no key and an empty cache directory.
void startCase(ServiceFixture &service);

// Writes a session into the store the way an older version did: every value in clear.
void storePlainSession(
    const QString &token, const QString &userid, const QString &nickname, const QString &vipToken = QString());

// The keys of the seven session values that the store holds now.
QStringList storedSessionKeysPresent();

// A login or refresh answer with "status" 1 and the given "data".
QByteArray successAnswer(const QJsonObject &data);
QJsonObject sessionData(const QString &token, int userid = 812, const QString &nickname = QStringLiteral("小明"));

// Logs the manager in against the server's "/api/login" with the given data and waits for the outcome.
bool logIn(UserManager &manager, TestHttpServer &server, const QJsonObject &data);

// How a form-decoding service reads a query value: "+" is a space, then percent-decoding.
QString formDecodedValue(const QByteArray &rawQuery, const QByteArray &key);

// The keys of a raw query in the order sent.
QStringList queryKeys(const QByteArray &rawQuery);

// Sends a captcha request and waits until the server has answered it. Anything the manager had sent before it has
// normally reached the server by then, so a test can see that nothing else was sent.
bool sendBarrier(UserManager &manager, TestHttpServer &server);

// The checks every account request must pass: a POST with an empty body and the fixed headers.
bool isFormPost(const TestHttpRequest &request);

} // namespace AccountFixture
