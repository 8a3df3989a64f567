// The peer of `quiventa-check --render OUT.png FILE`: Qt reads the file
// with its XBM reader and saves it with QImage::save as PNG, with Qt's
// default settings. Usage: quiventa_qtpng FILE OUT.png
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE OUT.png\n", argv[0]);
        return 2;
    }
    // Qt refuses images above 128 MB unless its allocation limit is lifted.
    QImageReader::setAllocationLimit(0);
    const QImage image(QString::fromLocal8Bit(argv[1]), "XBM");
    if (image.isNull()) {
        std::fprintf(stderr, "%s: Qt cannot read it\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: Qt cannot write it\n", argv[2]);
        return 1;
    }
    return 0;
}
