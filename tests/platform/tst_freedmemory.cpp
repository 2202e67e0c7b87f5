// Memory the program freed goes back to the system when asked, where the allocator would otherwise keep it.
#include "platform/freedmemory.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pages = status.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toLongLong() * 4096 : -1;
}

} // namespace

class TestFreedMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freedSmallBlocksGoBack()
    {
#ifndef __GLIBC__
        QSKIP("only glibc keeps freed memory that it can be asked to give back");
#else
        // Many small blocks, all freed but every 64th, which keeps the heap from shrinking by itself: the holes a
        // closed page leaves in the heap.
        std::vector<std::unique_ptr<char[]>> blocks(64 * 1024);
        for (size_t i = 0; i < blocks.size(); ++i) {
            blocks[i].reset(new char[1000]);
            std::fill_n(blocks[i].get(), 1000, char(i));
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 64 != 0)
                blocks[i].reset();
        }
        const qint64 before = residentBytes();
        Platform::returnFreedMemory();
        const qint64 after = residentBytes();
        QVERIFY2(before - after > 32 * 1024 * 1024,
            qPrintable(QStringLiteral("%1 MB -> %2 MB").arg(before >> 20).arg(after >> 20)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestFreedMemory)
#include "tst_freedmemory.moc"
