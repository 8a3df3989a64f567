// What the main window knows of the file it opened last, and where the
// picture of the file named on the command line stands.
//
// That file's text is put into Text1 before the window first shows; its
// picture is drawn as soon as the window is exposed, and again after each
// exposure until the first activation or the user's first input (the
// window system may send a second exposure on mapping, some time after the
// first). Should the first activation come after the drawing, its
// background covers the picture, and it is drawn once more after it. Each
// drawing is queued, so that it follows the exposures delivered together,
// and is left out once Text1 no longer holds the opened text.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>

class OpenedFile {
public:
    // Text1 now holds what opening `path` put there: the file's own text,
    // or (`madeFromPicture`) the XBM text made of a picture. `bytes` are
    // the file's where they are not its text (LF line ends, a byte-order
    // mark, bytes that are not UTF-8), null where they are.
    void opened(const QString &path, bool madeFromPicture,
                std::shared_ptr<const std::string> bytes = nullptr);
    // Text1 was changed: its text is the box's own from now on.
    void edited() {
        holdsOpened_ = holdsFileText_ = false;
        bytes_.reset();
    }
    // While Text1 holds the file's text unchanged, the file's bytes where
    // they are not that text: Check... and Fix Text take the file by them,
    // as the command line does. Null otherwise.
    std::shared_ptr<const std::string> fileBytes() const {
        return holdsFileText_ ? bytes_ : nullptr;
    }

    // The file opened last (empty before), and its folder, where the file
    // dialogs start.
    const QString &path() const { return path_; }
    const QString &folder() const { return folder_; }
    // Whether Text1 holds the file's own text unchanged (the check report
    // then names the file).
    bool holdsFileText() const { return holdsFileText_; }
    // Whether Text1 holds what opening the file put there, unchanged.
    bool holdsOpened() const { return holdsOpened_; }

    // The command line's file: its text is in Text1 and its picture waits
    // for the exposure; or it could not be read, and its message waits for
    // the exposure. (A large one is read by the window from the start.)
    void startFileLoaded() { start_ = Start::WaitingForExposure; }
    void startFileFailed(const QString &message) { startError_ = message; }

    // The window was exposed. Hands over the message waiting for it; true
    // when the picture is to be drawn (queued).
    bool exposed(std::optional<QString> &message);
    // The main window became the active one. True on the first
    // activation after the picture was drawn: it is to be drawn again.
    bool activated();
    // The user's first key or click: exposures no longer draw the picture.
    void userInput() { redrawOnExposure_ = false; }
    // The queued drawing runs: true when the picture is to be drawn now.
    bool drawQueued();

private:
    enum class Start { None, WaitingForExposure, DrawQueued, Drawn };

    QString path_;
    QString folder_;
    std::shared_ptr<const std::string> bytes_;
    bool holdsFileText_ = false;
    bool holdsOpened_ = false;

    Start start_ = Start::None;
    bool activatedOnce_ = false;
    bool redrawOnExposure_ = true;
    std::optional<QString> startError_;
};
