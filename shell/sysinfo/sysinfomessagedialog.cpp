#include "sysinfomessagedialog.h"

#include "core/programidentity.h"

#include <QMessageBox>

void SysInfoMessageDialog::show(const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(quiventa::kApplicationTitle),
                    QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, owner_);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
