// Both windows of the program in a chosen language, for the tests of what
// they show: their texts, how the texts fit, what assistive technology
// reads. The translations are installed first: the windows translate their
// texts when they are created.
#pragma once

#include "app/programtranslations.h"
#include "tests/support/programwindows.h"

#include <memory>

struct OpenWindows : quiventa::testing::ProgramWindows {
    std::unique_ptr<ProgramTranslations> translations;
    bool opened = false;

    explicit OpenWindows(const QLocale &locale)
        : translations(std::make_unique<ProgramTranslations>(locale)) {
        opened = openMainWindow() && pressAbout();
    }
    ~OpenWindows() { closeWindows(); }
    OpenWindows(const OpenWindows &) = delete;
    OpenWindows &operator=(const OpenWindows &) = delete;

    bool ok() const { return opened && mainWindow && about; }
};
