// The system-information lookup's message as a Qt message box: OK only, no
// icon, the application title as its caption, modal for the whole program.
#pragma once

#include "core/sysinfo/sysinfoplatform.h"

class QWidget;

class SysInfoMessageDialog : public quiventa::SysInfoMessageBox {
public:
    explicit SysInfoMessageDialog(QWidget *owner) : owner_(owner) {}

    void show(const std::string &text) override;

private:
    QWidget *owner_ = nullptr;
};
