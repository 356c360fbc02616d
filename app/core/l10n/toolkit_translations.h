#pragma once

#include "core/state/provider.h"

#include <QLocale>
#include <QTranslator>

// The toolkit's own texts in the interface language: Qt's file dialog, the context menus of its
// widgets, its standard buttons. Qt's catalogue for the language (Debian's qt6-translations-l10n)
// is installed on the application while this object lives; English needs none. A missing
// catalogue leaves the toolkit in English and is logged.
class ToolkitTranslations final {
public:
    explicit ToolkitTranslations(const QLocale& locale);
    ~ToolkitTranslations();

    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Whether this language's catalogue was installed when it was built.
    bool installed() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};

// Follows the interface language for the run: each change puts the new language's catalogue in
// the previous one's place.
extern const Provider<ToolkitTranslations> toolkitTranslationsProvider;
