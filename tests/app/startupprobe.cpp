// Runs the player's start-up with the main document named on the command line.
#include "app/startup.h"

#include <QUrl>

int main(int argc, char *argv[])
{
    const QUrl document = argc > 1 ? QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])) : QUrl();
    return runKorvelMusic(argc, argv, document);
}
