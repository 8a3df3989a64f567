// Writes a PNG file's pixels as Qt reads them to standard output: the width
// and height on a line, then RGBA bytes (not premultiplied), row by row.
// Usage: quiventa_qtreadpng FILE.png
#include <QImage>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    const QImage read(QString::fromLocal8Bit(argv[1]), "PNG");
    if (read.isNull()) {
        std::fprintf(stderr, "Qt cannot read %s\n", argv[1]);
        return 1;
    }
    const QImage image = read.convertToFormat(QImage::Format_RGBA8888);
    std::printf("%d %d\n", image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::fwrite(image.constScanLine(y), 4, static_cast<std::size_t>(image.width()), stdout);
    return 0;
}
