// A loopback music service for one test class: the test server, with the service base URL of an isolated
// environment pointed at its "/api".
#pragma once

#include "testenvironment.h"
#include "testhttpserver.h"

#include <memory>

class ServiceFixture
{
public:
    bool start()
    {
        if (!server.listen())
            return false;
        environment = std::make_unique<TestEnvironment>(server.url(QStringLiteral("/api")));
        return true;
    }

    // Between cases: no routes, no logged requests, no closed connections or answers counted.
    void reset()
    {
        server.clearRoutes();
        server.clearRequests();
        server.clearClosedConnections();
    }

    TestHttpServer server;
    std::unique_ptr<TestEnvironment> environment;
};
