// The software scene graph's glyphs: recoloured in the colour their address names, at the size the Image asks for.
#include "app/tintedglyphprovider.h"

#include <QColor>
#include <QImage>
#include <QTest>

class TestTintedGlyphProvider : public QObject
{
    Q_OBJECT

private:
    const QImage m_original { QStringLiteral(":/image/play.png") };
    TintedGlyphProvider m_provider;

private Q_SLOTS:
    void initTestCase() { QVERIFY(!m_original.isNull()); }

    // Image asks for a size with one side at zero when only its sourceSize's width or height is set.
    void honoursTheRequestedSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        const QSize original = m_original.size();
        QTest::newRow("none") << QSize() << original;
        QTest::newRow("zero") << QSize(0, 0) << original;
        QTest::newRow("own size") << original << original;
        QTest::newRow("smaller") << QSize(24, 24) << QSize(24, 24);
        QTest::newRow("larger") << QSize(128, 128) << QSize(128, 128);
        QTest::newRow("wide keeps proportions") << QSize(48, 24) << QSize(24, 24);
        QTest::newRow("width only") << QSize(32, 0) << QSize(32, 32);
        QTest::newRow("width, height unset") << QSize(32, -1) << QSize(32, 32);
        QTest::newRow("height only") << QSize(0, 48) << QSize(48, 48);
    }

    void honoursTheRequestedSize()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QSize reported;
        const QImage glyph = m_provider.requestImage(QStringLiteral("ff444455/image/play.png"), &reported, requested);
        QCOMPARE(glyph.size(), expected);
        QCOMPARE(reported, expected);
    }

    // Every pixel the glyph covers takes the colour; its coverage, times the colour's own alpha, is the alpha.
    void takesTheColour_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::newRow("opaque") << QStringLiteral("444455");
        QTest::newRow("opaque with alpha byte") << QStringLiteral("ffff6b6b");
        QTest::newRow("half see-through") << QStringLiteral("8000ff00");
    }

    void takesTheColour()
    {
        QFETCH(QString, colour);
        const QColor expected = QColor::fromString(QLatin1Char('#') + colour);
        const QImage glyph = m_provider.requestImage(colour + QStringLiteral("/image/play.png"), nullptr, QSize())
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(glyph.size(), m_original.size());
        int covered = 0;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor pixel = glyph.pixelColor(x, y);
                const int coverage = m_original.pixelColor(x, y).alpha();
                QVERIFY2(qAbs(pixel.alpha() - coverage * expected.alpha() / 255) <= 1,
                    qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(pixel.alpha()).arg(x).arg(y)));
                // Colours of nearly clear pixels are rounded away by the premultiplied picture.
                if (pixel.alpha() < 64)
                    continue;
                ++covered;
                QVERIFY2(qAbs(pixel.red() - expected.red()) <= 4 && qAbs(pixel.green() - expected.green()) <= 4
                        && qAbs(pixel.blue() - expected.blue()) <= 4,
                    qPrintable(pixel.name(QColor::HexArgb) + QStringLiteral(" for ") + expected.name()));
            }
        }
        QVERIFY(covered > 20);
    }

    void unknownGlyphOrColourGivesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("no colour") << QStringLiteral("image/play.png");
        QTest::newRow("not a colour") << QStringLiteral("zz4455/image/play.png");
        QTest::newRow("no such glyph") << QStringLiteral("444455/image/missing.png");
        QTest::newRow("colour only") << QStringLiteral("444455");
    }

    void unknownGlyphOrColourGivesNothing()
    {
        QFETCH(QString, id);
        QVERIFY(m_provider.requestImage(id, nullptr, QSize(32, 32)).isNull());
    }
};

QTEST_MAIN(TestTintedGlyphProvider)
#include "tst_tintedglyphprovider.moc"
