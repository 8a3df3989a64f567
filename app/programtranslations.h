// The program's translations: its own catalogue (embedded in the program)
// and Qt's for the standard buttons, chosen by the user's locale.
#pragma once

#include <QLocale>
#include <QTranslator>

class ProgramTranslations {
public:
    // Installs the catalogues that match `locale` on the application;
    // with an English or C locale none is found and every text stays as
    // written in the source.
    explicit ProgramTranslations(const QLocale &locale = QLocale());
    ~ProgramTranslations();
    ProgramTranslations(const ProgramTranslations &) = delete;
    ProgramTranslations &operator=(const ProgramTranslations &) = delete;

    // Whether the program's own catalogue was found for the locale.
    bool programCatalogueLoaded() const { return programLoaded_; }
    bool qtCatalogueLoaded() const { return qtLoaded_; }

    // Where the program's catalogues are kept (a resource folder).
    static QString catalogueFolder();

private:
    QTranslator program_;
    QTranslator qt_;
    bool programLoaded_ = false;
    bool qtLoaded_ = false;
};
