// Song lengths and play positions as the user reads them, "mm:ss", and back: the one rule for the catalogue's song
// lengths, the player's position and length, and the room's song lengths. QML reaches it as the singleton SongTime.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class SongTime : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whole minutes and seconds, "mm:ss"; hours are not shown (65 minutes read "05:00"), and anything under a second
    // reads "00:00".
    static QString fromMs(qint64 ms);
    static QString fromSeconds(qint64 seconds) { return fromMs(seconds * 1000); }
    // A length in whole seconds as the catalogue gives it, a number or its text: all its minutes (6000 seconds read
    // "100:00") and seconds, at least two digits each; "" for anything but whole, non-negative seconds.
    static QString fromWholeSeconds(const QVariant &seconds);
    // "m:ss" or "mm:ss" (an empty or non-numeric part counts as 0), or plain seconds such as "225" or "1.5"; 0 for
    // anything else.
    static qint64 toMs(const QString &text);

    Q_INVOKABLE QString format(qint64 ms) const { return fromMs(ms); }
    Q_INVOKABLE qint64 parse(const QString &text) const { return toMs(text); }
    Q_INVOKABLE QString formatSeconds(const QVariant &seconds) const { return fromWholeSeconds(seconds); }
};
