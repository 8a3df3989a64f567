// Opens both windows of the program in a chosen language, for the tests of
// what they show: their texts, how the texts fit, what assistive
// technology reads.
#pragma once

#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/programtranslations.h"

#include <QPointer>
#include <QtTest>

#include <memory>

struct OpenWindows {
    // Translations first: the windows translate their texts when created.
    std::unique_ptr<ProgramTranslations> translations;
    std::unique_ptr<frmMain> main;
    QPointer<frmAbout> about;

    explicit OpenWindows(const QLocale &locale)
        : translations(std::make_unique<ProgramTranslations>(locale)),
          main(std::make_unique<frmMain>()) {
        main->show();
        if (QTest::qWaitForWindowExposed(main.get()))
            about = frmAbout::showAbout();
        if (about && !QTest::qWaitForWindowExposed(about))
            about = nullptr;
    }
    ~OpenWindows() {
        if (about)
            delete about.data();
    }
    bool ok() const { return main && about; }
};
