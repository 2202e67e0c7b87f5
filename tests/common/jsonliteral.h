// JSON fixtures written with single quotes, "{'a':1}"_json, so they read easily inside C++ strings.
#pragma once

#include <QByteArray>

#include <cstddef>

inline QByteArray operator""_json(const char *text, std::size_t length)
{
    return QByteArray(text, qsizetype(length)).replace('\'', '"');
}
