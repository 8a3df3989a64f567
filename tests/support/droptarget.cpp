// Another program that text is dragged to in the tests under Xvfb: a window
// that takes text drops, as a text editor does, and tells on its standard
// output what happens, one line of JSON each:
//   {"shown": [x, y, width, height]}  its client area on the screen, once shown
//   {"over": true}                    once, when a drag of text first moves over it
//   {"dropped": TEXT, "action": "move"|"copy"}  then it ends
//
//   quiventa_droptarget TITLE X Y WIDTH HEIGHT move|copy
//
// With "move" it takes the action the drag proposes (a move, unless the user
// holds Ctrl); with "copy" it takes a copy, as a program that only reads
// what is dropped does.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void tell(const QJsonObject &line) {
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class DropTarget : public QWidget {
public:
    explicit DropTarget(bool copy) : copy_(copy) { setAcceptDrops(true); }

protected:
    void showEvent(QShowEvent *) override {
        // Once the window system has placed it.
        QTimer::singleShot(0, this, [this] {
            const QPoint at = mapToGlobal(QPoint(0, 0));
            tell({{"shown", QJsonArray{at.x(), at.y(), width(), height()}}});
        });
    }
    void dragEnterEvent(QDragEnterEvent *event) override {
        if (event->mimeData()->hasText())
            take(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override {
        if (!event->mimeData()->hasText())
            return;
        take(event);
        if (!over_)
            tell({{"over", true}});
        over_ = true;
    }
    void dropEvent(QDropEvent *event) override {
        if (!event->mimeData()->hasText())
            return;
        take(event);
        tell({{"dropped", event->mimeData()->text()},
              {"action", event->dropAction() == Qt::MoveAction ? "move" : "copy"}});
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    void take(QDropEvent *event) {
        if (copy_) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->acceptProposedAction();
        }
    }

    bool copy_;
    bool over_ = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 7) {
        std::fputs("usage: quiventa_droptarget TITLE X Y WIDTH HEIGHT move|copy\n", stderr);
        return 2;
    }
    DropTarget target(arguments.at(6) == QLatin1String("copy"));
    target.setWindowTitle(arguments.at(1));
    target.setGeometry(arguments.at(2).toInt(), arguments.at(3).toInt(), arguments.at(4).toInt(),
                       arguments.at(5).toInt());
    target.show();
    return app.exec();
}
