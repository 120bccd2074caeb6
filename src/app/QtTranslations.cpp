/*
 * Replaces Qt's own translator with the one for a language, keeping at most one installed.
 */
#include "app/QtTranslations.h"

#include "platform/TextCompare.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace barvik {

void InstallQtTranslations(const std::string& language)
{
    // This holds the translator installed last. As a QPointer it reads null once the translator is
    // gone, for example together with the application that parents it.
    static QPointer<QTranslator> installed;
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString code = language.empty() || SameText(language, "STD") ? QStringLiteral("de")
                                                                       : QString::fromStdString(language).toLower();
    // English needs no file, since Qt's own texts are English, so the old translator is only
    // removed.
    if (code == QLatin1String("en"))
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // A language without a qtbase file, or a failed install, leaves Qt in English with nothing
    // recorded.
    if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        installed = translator;
    else
        delete translator;
}

} // namespace barvik
