// The computed pictures of the pages: tinted glyphs, round covers, the disc glow and the blurred background.
#include "ui/pictures.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// Feeds small synthetic images to the Ui picture functions and checks chosen pixels of what comes
// back: sizes, alpha at corners and edges, and colours within a tolerance for 8-bit rounding. The
// sources are mostly plain fills, so that the expected value of a pixel can be worked out by hand.
// The cases share no state and need no order.
QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The largest channel stands for the brightness; alpha is ignored.
int brightness(QRgb pixel)
{
    return std::max({ qRed(pixel), qGreen(pixel), qBlue(pixel) });
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tintedGlyphKeepsTheShapeAndTakesTheColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("opaque") << QColor(0x33, 0x33, 0x33);
        QTest::newRow("translucent") << QColor(0xFF, 0x6B, 0x6B, 0x80);
    }

    void tintedGlyphKeepsTheShapeAndTakesTheColour()
    {
        QFETCH(QColor, colour);
        QImage glyph(8, 8, QImage::Format_ARGB32);
        glyph.fill(Qt::transparent);
        glyph.setPixelColor(2, 3, Qt::white);
        glyph.setPixelColor(4, 4, QColor(255, 255, 255, 128));

        const QImage tinted = Ui::tintedGlyph(glyph, colour);
        QCOMPARE(tinted.size(), glyph.size());
        QCOMPARE(tinted.pixelColor(0, 0).alpha(), 0);
        const QColor solid = tinted.pixelColor(2, 3);
        QVERIFY2(near(solid, colour, 2), qPrintable(solid.name(QColor::HexArgb)));
        // The glyph's alpha scales the colour's. With a glyph alpha of 128, the opaque colour
        // should end near 255 / 2 = 127 and the translucent one near 128 / 2 = 64, give or take 1.
        QVERIFY(std::abs(tinted.pixelColor(4, 4).alpha() - colour.alpha() / 2) <= 1);
    }

    void roundCoverIsTheCoverCutRound_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("cornerCut");
        // With radius 50 the corner arc is centred on (50, 50), and the middle of pixel (10, 10)
        // lies about 56 px from there, outside. With radius 10 the arc's centre is (10, 10)
        // itself, so that pixel is covered.
        QTest::newRow("circle") << qreal(50) << true;
        QTest::newRow("rounded square") << qreal(10) << false;
    }

    void roundCoverIsTheCoverCutRound()
    {
        QFETCH(qreal, radius);
        QFETCH(bool, cornerCut);
        const QImage round = Ui::roundCover(filled(QSize(300, 200), QColor(0x20, 0x80, 0xC0)), QSize(100, 100), radius);
        QCOMPARE(round.size(), QSize(100, 100));
        QCOMPARE(round.pixelColor(50, 50), QColor(0x20, 0x80, 0xC0));
        QCOMPARE(round.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(round.pixelColor(99, 99).alpha(), 0);
        // 10 px in from a corner along the diagonal: outside a circle, inside a square with small corners.
        QCOMPARE(round.pixelColor(10, 10).alpha(), cornerCut ? 0 : 255);
        // Walks the diagonal from the corner to the middle and counts partly covered pixels. The
        // edge crosses it near 14.6 for the circle and near 2.9 for radius 10; a hard-edged mask
        // would leave the count at 0.
        int partial = 0;
        for (int x = 0; x < 50; ++x) {
            const int alpha = round.pixelColor(x, x).alpha();
            partial += alpha > 0 && alpha < 255;
        }
        QVERIFY2(partial >= 1, "the edge is smoothed");
        QCOMPARE(Ui::roundCover(QImage(), QSize(40, 40), 20).pixelColor(20, 20).alpha(), 0);
    }

    void discGlowRingsTheDiscInTheAccent()
    {
        const QColor accent(0xC0, 0x40, 0x20);
        const QImage glow = Ui::discGlow(accent, 500);
        QCOMPARE(glow.size(), QSize(500, 500));
        // Samples to the right of the middle, where 249 reaches the last column, 499. The middle
        // lies between two pixels, so 180 to the right matches 181 upwards: the pixel centres
        // 430.5 and 69.5 are both 180.5 away from 250.
        const auto alphaAt = [&glow](int distance) { return glow.pixelColor(250 + distance, 250).alpha(); };
        // At the disc's rim (170) about half of the accent; fading outwards, gone at the picture's edge.
        QVERIFY2(alphaAt(170) > 100 && alphaAt(170) < 160, qPrintable(QString::number(alphaAt(170))));
        // Compares each sample with the one 4 px further in, from 172 against 168 up to 248
        // against 244. Equal values pass, so rounding plateaus do no harm.
        for (int distance = 172; distance < 249; distance += 4)
            QVERIFY2(alphaAt(distance) <= alphaAt(distance - 4), qPrintable(QString::number(distance)));
        QVERIFY(alphaAt(249) < 8);
        QCOMPARE(glow.pixelColor(0, 0).alpha(), 0);
        // The same all round.
        QCOMPARE(glow.pixel(250 + 180, 250), glow.pixel(250, 250 - 181));
        // The alpha is dropped and only the hue compared, because rounding at partial alpha can
        // shift the single channels.
        const QColor rim = glow.pixelColor(250 + 180, 250);
        QVERIFY(std::abs(QColor(rim.red(), rim.green(), rim.blue()).hue() - accent.hue()) <= 2);
    }

    void backdropIsTheCoverBlurredDarkenedAndRounded()
    {
        const QSize page(1057, 752);
        const QImage backdrop = Ui::coverBackdrop(filled(QSize(400, 400), QColor(200, 100, 40)), page, 20);
        QCOMPARE(backdrop.size(), page);
        const QColor middle = backdrop.pixelColor(528, 376);
        QCOMPARE(middle.alpha(), 255);
        // Under 180/255 of black: 200 and 100 leave 59 and 29.
        QVERIFY2(std::abs(middle.red() - 59) <= 3 && std::abs(middle.green() - 29) <= 3, qPrintable(middle.name()));
        // The blur fades towards the page colour at the edges; the corners are cut round.
        QVERIFY(brightness(backdrop.pixel(528, 0)) < middle.red() - 20);
        QCOMPARE(backdrop.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(backdrop.pixelColor(1056, 751).alpha(), 0);
        // With a radius of 20 this is the centre of the corner's arc, so the rounding must leave
        // it opaque.
        QCOMPARE(backdrop.pixelColor(20, 20).alpha(), 255);
    }

    void backdropBlurIsSmooth()
    {
        // Half black, half white: the blur turns the edge into a gradient without visible steps.
        QImage cover = filled(QSize(600, 600), Qt::black);
        QPainter(&cover).fillRect(300, 0, 300, 600, Qt::white);
        const QImage backdrop = Ui::coverBackdrop(cover, QSize(1057, 752), 20);
        int largestStep = 0;
        // Leaves about 100 px out at either side, where the picture fades. White under the
        // darkening is about 75, so an unblurred edge would show as one step of that size.
        for (int x = 101; x < 956; ++x)
            largestStep = std::max(
                largestStep, std::abs(brightness(backdrop.pixel(x, 376)) - brightness(backdrop.pixel(x - 1, 376))));
        QVERIFY2(largestStep <= 2, qPrintable(QString::number(largestStep)));
        // A flat picture would also pass the step check; this proves that the dark and the bright
        // half are still there.
        QVERIFY(brightness(backdrop.pixel(900, 376)) > brightness(backdrop.pixel(150, 376)) + 35);
    }

    void backdropWithoutACoverIsTheDarkenedPage()
    {
        const QImage backdrop = Ui::coverBackdrop(QImage(), QSize(200, 100), 20);
        // Without a cover the page colour is still drawn under the darkening, while an empty size
        // gives a null image.
        QVERIFY(near(backdrop.pixelColor(100, 50), QColor(0x06, 0x06, 0x08), 1));
        QVERIFY(Ui::coverBackdrop(QImage(), QSize(), 20).isNull());
    }
};

// Painting into a QImage needs no window system, so no GUI application is created.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
