#pragma once

#include <QUrl>

// Runs the player: environment, application, logic objects, QML documents and the event loop.
// Returns the process exit code; -1 when the main document cannot be created.
int runKorvelMusic(int argc, char *argv[], const QUrl &mainDocument = QUrl(QStringLiteral("qrc:/main.qml")));
