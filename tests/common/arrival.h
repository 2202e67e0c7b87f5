// For checks that something did NOT happen: once the test server is known to have sent what could cause it, the
// client still has to take it in (the network layer hands replies over from its own thread through the event loop).
#pragma once

#include <QTest>

namespace Arrival {

// How long the loop keeps turning for an answer that has already left the server on loopback.
constexpr int takeInMs = 50;

// Turns the event loop until an answer already sent has been delivered and handled.
inline void takeIn()
{
    QTest::qWait(takeInMs);
}

} // namespace Arrival
