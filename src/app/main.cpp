/*
 * Hands the command line to runKorvelMusic and returns its result.
 */
#include "startup.h"

int main(int argc, char *argv[])
{
    return runKorvelMusic(argc, argv);
}
