// A copy of the player's messages in a file, for a user to hand on when something went wrong: the run's messages in
// "korvel.log", the previous run's in "korvel.log.1", in the "logs" folder of the cache directory.
#pragma once

#include <QString>

class LogFile
{
public:
    // A run writes at most this much; the rest still reaches the usual output.
    static constexpr qint64 maximumBytes = 8 * 1024 * 1024;

    static QString directory();
    static QString path();

    // Copies every message to the file from now on, beside the handler installed before.
    LogFile();
    // Stops copying and closes the file.
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;
};
