#include "programtranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

ProgramTranslations::ProgramTranslations(const QLocale &locale) {
    // QTranslator::load tries the locale's UI languages in turn (de_DE,
    // then de), so one German catalogue serves every German locale.
    qtLoaded_ = qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qtLoaded_)
        QCoreApplication::installTranslator(&qt_);
    programLoaded_ =
        program_.load(locale, QStringLiteral("quiventa"), QStringLiteral("_"), catalogueFolder());
    if (programLoaded_)
        QCoreApplication::installTranslator(&program_);
}

ProgramTranslations::~ProgramTranslations() {
    if (programLoaded_)
        QCoreApplication::removeTranslator(&program_);
    if (qtLoaded_)
        QCoreApplication::removeTranslator(&qt_);
}

QString ProgramTranslations::catalogueFolder() { return QStringLiteral(":/i18n"); }
