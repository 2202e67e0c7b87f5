// Reading the music service's JSON answers: its integers and texts, read strictly.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <climits>
#include <cmath>

namespace ServiceAnswer {

// Anything but a whole JSON number within the 32-bit range reads as 0.
inline int intMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < double(INT_MIN) || number > double(INT_MAX))
        return 0;
    return int(number);
}

inline QString textMember(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

} // namespace ServiceAnswer
