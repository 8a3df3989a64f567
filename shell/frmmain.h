// The main window: a text box for the pasted XBM text, three buttons, and a
// client area that the image is painted straight onto.
#pragma once

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class Canvas;
class QLabel;
class QPushButton;
class XbmTextBox;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);

    Canvas &canvas() { return *canvas_; }
    const std::string &lastText() const { return *pastedText; }

    // The picture area above the controls, where images are drawn, and
    // what assistive technology says of it: its name, and the size of the
    // image that the last "Draw Image" painted.
    QRect pictureArea() const;
    QString pictureAreaName() const;
    QString pictureAreaDescription() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void onFocusWindowChanged(QWindow *window);
    void paintBackground();
    bool anyControlCanTakeFocus() const;

    // Which of the program's windows was the active one last; message
    // boxes and other transient windows do not count.
    enum class Form { None, Main, Other };

    Canvas *canvas_;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
    XbmTextBox *Text1;
    QLabel *Label1;

    // The text read by the last "Draw Image", shared with the text box
    // until the box is edited.
    std::shared_ptr<const std::string> pastedText = std::make_shared<const std::string>();
    std::int16_t penX = 0;
    std::int16_t penY = 0;
    Form lastActiveForm_ = Form::None;
    // Width and rows of the last image drawn; invalid before the first.
    QSize lastImageSize_;
};
