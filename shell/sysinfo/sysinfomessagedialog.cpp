#include "sysinfomessagedialog.h"

#include "core/programidentity.h"
#include "core/sysinfo/sysinfo.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// The lookup's one message in the user's language; the core knows only
// its English text.
QString translated(const std::string &text) {
    if (text == quiventa::kSysInfoUnavailable)
        return QCoreApplication::translate("SysInfoMessageDialog",
                                           "System Information Is Unavailable At This Time");
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void SysInfoMessageDialog::show(const std::string &text) {
    // The caption is the application title, the program's name: never translated.
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(quiventa::kApplicationTitle),
                    translated(text), QMessageBox::Ok, owner_);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
