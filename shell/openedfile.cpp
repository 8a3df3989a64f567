/*
 * Tracks when the start file's picture is due: exposed() and activated() answer true and move to
 * DrawQueued, and drawQueued() settles the state once that drawing runs.
 */
#include "openedfile.h"

#include <QFileInfo>

#include <utility>

void OpenedFile::opened(const QString &path, bool madeFromPicture,
                        std::shared_ptr<const std::string> bytes) {
    path_ = path;
    bytes_ = std::move(bytes);
    folder_ = QFileInfo(path).absolutePath();
    holdsOpened_ = true;
    holdsFileText_ = !madeFromPicture;
}

bool OpenedFile::exposed(std::optional<QString> &message) {
    message = std::exchange(startError_, std::nullopt);
    if (start_ == Start::WaitingForExposure ||
        (start_ == Start::Drawn && !activatedOnce_ && redrawOnExposure_)) {
        start_ = Start::DrawQueued;
        return true;
    }
    return false;
}

bool OpenedFile::activated() {
    // The activation is noted even when nothing is drawn yet; a drawing still queued then ends in
    // None and is not repeated.
    if (std::exchange(activatedOnce_, true) || start_ != Start::Drawn)
        return false;
    start_ = Start::DrawQueued;
    return true;
}

bool OpenedFile::drawQueued() {
    start_ = activatedOnce_ || !holdsOpened_ ? Start::None : Start::Drawn;
    return holdsOpened_;
}
