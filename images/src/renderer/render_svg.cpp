// Renders one SVG to a raster file of the given square size: render_svg <input.svg> <output> <size>.
// The format follows the output's suffix; JPEG files get a fixed quality so that reruns give the same bytes.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: render_svg <input.svg> <output> <size>\n";
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    const int size = args.at(3).toInt();
    if (!renderer.isValid() || size <= 0) {
        err << "cannot render " << args.at(1) << "\n";
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();

    QImageWriter writer(args.at(2));
    const bool jpeg = QFileInfo(args.at(2)).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
    if (jpeg) {
        writer.setQuality(92);
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(image)) {
        err << "cannot write " << args.at(2) << ": " << writer.errorString() << "\n";
        return 1;
    }
    return 0;
}
