#include "core/l10n/toolkit_translations.h"

#include "core/l10n/app_locales.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Qt's catalogue of all its modules for an interface language; empty for English, whose texts
// are the toolkit's own.
QString catalogueFor(const QString& languageCode)
{
    if (languageCode == u"zh") {
        return QStringLiteral("qt_zh_CN");
    }
    if (languageCode == u"ru") {
        return QStringLiteral("qt_ru");
    }
    return {};
}

// The catalogue on the application now. A rebuilt holder may outlive its successor's start, so
// the newest language takes the place of the previous one rather than waiting for it to go.
QTranslator* installedCatalogue = nullptr;

void removeInstalledCatalogue()
{
    if (installedCatalogue && QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(installedCatalogue);
    }
    installedCatalogue = nullptr;
}

} // namespace

const Provider<ToolkitTranslations>
    toolkitTranslationsProvider(QStringLiteral("toolkitTranslations"), [](Ref& ref) {
        return std::make_unique<ToolkitTranslations>(ref.watch(localeProvider).state());
    });

ToolkitTranslations::ToolkitTranslations(const QLocale& locale)
{
    removeInstalledCatalogue();
    const QString catalogue = catalogueFor(AppLocales::languageCode(locale));
    if (catalogue.isEmpty() || !QCoreApplication::instance()) {
        return;
    }
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!m_translator.load(catalogue, directory)) {
        AppLogger::w(QStringLiteral("The toolkit's texts stay in English: no %1.qm in %2")
                         .arg(catalogue, directory));
        return;
    }
    m_installed = QCoreApplication::installTranslator(&m_translator);
    if (m_installed) {
        installedCatalogue = &m_translator;
    }
}

ToolkitTranslations::~ToolkitTranslations()
{
    if (installedCatalogue == &m_translator) {
        removeInstalledCatalogue();
    }
}
