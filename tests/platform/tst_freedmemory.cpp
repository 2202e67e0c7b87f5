// Memory the program freed goes back to the system when asked, where the allocator would otherwise keep it.
#include "platform/freedmemory.h"

#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pages = status.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toLongLong() * 4096 : -1;
}

#ifdef __GLIBC__
// The malloc heaps the process has now, as glibc reports them.
int mallocHeapCount()
{
    char *report = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&report, &length);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    const int heaps = QByteArray(report, qsizetype(length)).count("<heap nr=");
    std::free(report);
    return heaps;
}
#endif

} // namespace

class TestFreedMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As the player does: before any thread of the test has allocated.
    void initTestCase() { Platform::limitHeapGrowth(); }

    // Threads that allocate at the same time (a song's download, decoding, pictures) share a few heaps instead of
    // making one each.
    void threadsShareAFewHeaps()
    {
#ifndef __GLIBC__
        QSKIP("only glibc gives each thread a heap of its own");
#else
        constexpr int threadCount = 16;
        QSemaphore allocated;
        QSemaphore finish;
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&allocated, &finish, i] {
                std::vector<std::unique_ptr<char[]>> blocks;
                for (int j = 0; j < 100; ++j) {
                    blocks.emplace_back(new char[1000]);
                    std::fill_n(blocks.back().get(), 1000, char(i + j));
                }
                allocated.release();
                finish.acquire();
            });
        }
        // Every thread holds its blocks until each has counted.
        allocated.acquire(threadCount);
        const int heaps = mallocHeapCount();
        finish.release(threadCount);
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY2(heaps >= 1 && heaps <= Platform::mallocHeaps,
            qPrintable(QStringLiteral("%1 heaps for %2 threads").arg(heaps).arg(threadCount)));
#endif
    }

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

    // Pictures of a song (a decoded cover, a background, their textures) go back as soon as they are freed, even once
    // a larger block has been freed before them: by default that would have moved such blocks into the heap.
    void freedLargeBlocksGoBackAtOnce()
    {
#ifndef __GLIBC__
        QSKIP("only glibc keeps freed memory that it can be asked to give back");
#else
        Platform::limitHeapGrowth();
        {
            const std::unique_ptr<char[]> larger(new char[16 * 1024 * 1024]);
            std::fill_n(larger.get(), 16 * 1024 * 1024, char(3));
            QVERIFY(larger[12345] == char(3));
        }
        // Each picture has a smaller block after it that stays, as a song's other objects do: the holes they would
        // leave in the heap could not close up and go back.
        constexpr size_t pictureBytes = 1024 * 1024;
        constexpr size_t keptBytes = 100 * 1024;
        std::vector<std::unique_ptr<char[]>> pictures(32);
        std::vector<std::unique_ptr<char[]>> kept(pictures.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            pictures[i].reset(new char[pictureBytes]);
            std::fill_n(pictures[i].get(), pictureBytes, char(1));
            kept[i].reset(new char[keptBytes]);
            std::fill_n(kept[i].get(), keptBytes, char(2));
        }
        const qint64 before = residentBytes();
        pictures.clear();
        const qint64 after = residentBytes();
        QVERIFY2(before - after >= 28 * 1024 * 1024,
            qPrintable(QStringLiteral("%1 MB -> %2 MB").arg(before >> 20).arg(after >> 20)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestFreedMemory)
#include "tst_freedmemory.moc"
