/*
 * Closes message boxes from a timer, because a box run with exec() keeps the action from
 * returning; the timer still fires in the box's own event loop.
 */
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace quiventa::testing {

QList<SeenBox> boxesShownBy(const std::function<void()> &action, int atLeast,
                            QMessageBox::StandardButton press) {
    QList<SeenBox> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Copied before the box is closed, as it may be destroyed once it is.
        seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->windowModality(), box->parentWidget()});
        if (QAbstractButton *button = box->button(press))
            button->click();
        else
            box->reject();
    });
    poll.start();
    action();
    // The timer keeps running during this wait, so late boxes are recorded and closed too.
    if (seen.size() < atLeast)
        static_cast<void>(QTest::qWaitFor([&] { return seen.size() >= atLeast; }, 5000));
    return seen;
}

} // namespace quiventa::testing
