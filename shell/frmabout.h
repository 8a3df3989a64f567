// The About window: title, version, description and notice over the
// windows' gradient, with a picture, "OK" and "&System Info...".
#pragma once

#include <QDialog>

class Canvas;
class QLabel;
class QPushButton;
class QWidget;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // The one About window of the program: created, loaded and shown when
    // none is open, otherwise only brought to the front and activated.
    static frmAbout *showAbout();

    Canvas &canvas() { return *canvas_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    frmAbout();

    void Form_Load();
    void Form_Paint();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void skipTaskbar();

    Canvas *canvas_;
    QLabel *picIcon;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *lblDisclaimer;
    QWidget *Line1;
};
