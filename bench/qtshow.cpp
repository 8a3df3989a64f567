// The peer of `quiventa FILE` for the time until the picture is on screen:
// a minimal Qt program that reads FILE with Qt's XBM reader before it shows
// a window of the main window's client size (455 x 385) and paints the
// image at its top-left corner, black on white, as the main window does.
// Usage: quiventa_qtshow FILE (quiventa_x11probe versus starts it).
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace {

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QImage image) : image_(std::move(image)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Only the part asked for: painting the whole of a large image would
    // convert all of it on every repaint.
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        const QRect area = event->rect();
        painter.fillRect(area, Qt::white);
        painter.drawImage(area.topLeft(), image_, area);
    }

private:
    QImage image_;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Qt refuses images above 128 MB unless its allocation limit is lifted.
    QImageReader::setAllocationLimit(0);
    QImage image(QString::fromLocal8Bit(argv[1]), "XBM");
    if (image.isNull()) {
        std::fprintf(stderr, "%s: Qt cannot read it\n", argv[1]);
        return 1;
    }
    ImageWidget widget(std::move(image));
    widget.setFixedSize(455, 385);
    widget.show();
    return QApplication::exec();
}
