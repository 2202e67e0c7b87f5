// Prints whether the window system composites translucent windows, as the desktop lyrics window asks it.
#include "platform/windowstyle.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    std::printf("composited %d\n", Platform::windowsAreComposited() ? 1 : 0);
    return 0;
}
