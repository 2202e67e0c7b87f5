// What every Qt Quick test runner gives the documents it tests, as the player's start-up gives them: an isolated user
// environment against one service, the player's types, and per engine the start-up's own logic objects
// (App::PlayerObjects) through the module's `Player` and under their context property names, with the picture providers
// and the "qrc:/" imports.
#pragma once

#include "app/playerobjects.h"
#include "lyrics/lyricparser.h"
#include "net/httpgetrequester.h"
#include "platform/fonts.h"
#include "qmlwarnings.h"
#include "testenvironment.h"
#include "ui/uihelpers.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

// The types the documents use, registered as the start-up registers them.
inline void registerPlayerTypes()
{
    Platform::installFontSubstitutes();
    qmlRegisterType<HttpGetRequesterHelper>("NetworkRequest", 1, 0, "HttpGetRequester");
    qRegisterMetaType<SongInfo>("SongInfo");
    qRegisterMetaType<LyricLine>("LyricLine");
    qRegisterMetaType<QList<LyricLine>>("QList<LyricLine>");
}

class PlayerDocuments
{
public:
    // From the runner's applicationAvailable, before any engine exists.
    explicit PlayerDocuments(const QString &serviceBaseUrl)
        : m_environment(serviceBaseUrl)
    {
        registerPlayerTypes();
    }

    // From the runner's qmlEngineAvailable: the logic objects are created then, against the service the settings
    // name at that moment. Returns the context the runner adds its own properties to.
    QQmlContext *publish(QQmlEngine &engine)
    {
        QmlWarnings::watch(engine);
        Ui::installUiHelpers(engine);
        startObjects(engine);
        return engine.rootContext();
    }

    App::PlayerObjects *objects() const { return m_objects.get(); }

    // For a runner whose own objects have to go before the logic objects.
    void releaseObjects() { m_objects.reset(); }

    // After releaseObjects, the next start in the same engine: new logic objects read what the old ones kept and
    // take their places. The documents that used the old ones must be gone.
    void startObjects(QQmlEngine &engine)
    {
        m_objects = std::make_unique<App::PlayerObjects>(QStringLiteral("zh"));
        m_objects->publish(engine);
    }

private:
    TestEnvironment m_environment;
    std::unique_ptr<App::PlayerObjects> m_objects;
};
