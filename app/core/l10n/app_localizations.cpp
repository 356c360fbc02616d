/*
 * Holds the installed texts in one shared index and serves them through one object per language.
 * installTextTables fills the index; text and errorMessage look a key up there and pick the column
 * of their own language. The language objects store no texts, so a lookup always uses the tables
 * installed at that moment, and before any installation every key comes back unchanged.
 */
#include "core/l10n/app_localizations.h"

#include "core/l10n/app_locales.h"
#include "core/l10n/text_table_installation.h"

#include <QHash>
#include <QQmlEngine>

namespace {

// The entries are pointers into the installed tables, not copies, so those tables must live as
// long as the index. Error messages have a separate map, which keeps errorMessage from finding
// ordinary texts.
struct TextIndex {
    QHash<QString, const LocalizedText*> all;
    QHash<QString, const LocalizedText*> errorMessages;
};

// Inserting replaces an existing entry, so the table added last wins; installTextTables chooses
// its order accordingly.
void addTable(QHash<QString, const LocalizedText*>& index, TextTable table)
{
    for (const LocalizedText& text : table) {
        // The first table that names a key keeps it; the texts test forbids duplicates anyway.
        index.insert(QString::fromUtf16(text.key), &text);
    }
}

TextIndex& textIndex()
{
    static TextIndex index;
    return index;
}

QString textIn(AppLocalizations::Language language, const LocalizedText& text)
{
    switch (language) {
    case AppLocalizations::Language::zh:
        return QString::fromUtf16(text.zh);
    case AppLocalizations::Language::ru:
        return QString::fromUtf16(text.ru);
    case AppLocalizations::Language::en:
        return QString::fromUtf16(text.en);
    }
    return QString();
}

} // namespace

AppLocalizations::AppLocalizations(Language language)
    : m_language(language)
{
    // Handed to QML as property values: the engine must never take them over.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

// Each language has exactly one object, which lives until the program ends. AppTexts relies on
// this when it compares addresses to see whether the language changed.
const AppLocalizations& AppLocalizations::of(Language language)
{
    static const AppLocalizations english(Language::en);
    static const AppLocalizations chinese(Language::zh);
    static const AppLocalizations russian(Language::ru);
    switch (language) {
    case Language::zh:
        return chinese;
    case Language::ru:
        return russian;
    case Language::en:
        break;
    }
    return english;
}

const AppLocalizations& AppLocalizations::of(const QLocale& locale)
{
    const QString code = AppLocales::languageCode(locale);
    if (code == QLatin1String("zh")) {
        return of(Language::zh);
    }
    if (code == QLatin1String("ru")) {
        return of(Language::ru);
    }
    return of(Language::en);
}

QString AppLocalizations::languageCode() const
{
    switch (m_language) {
    case Language::zh:
        return QStringLiteral("zh");
    case Language::ru:
        return QStringLiteral("ru");
    case Language::en:
        return QStringLiteral("en");
    }
    return QString();
}

QString AppLocalizations::text(const QString& key) const
{
    const LocalizedText* entry = textIndex().all.value(key);
    return entry ? textIn(m_language, *entry) : key;
}

QString AppLocalizations::errorMessage(const QString& key) const
{
    const LocalizedText* entry = textIndex().errorMessages.value(key);
    return entry ? textIn(m_language, *entry) : key;
}

QStringList AppLocalizations::keys()
{
    return textIndex().all.keys();
}

bool installTextTables(std::span<const TextTable> all, TextTable errorMessages)
{
    TextIndex built;
    // Walks the tables backwards so that the first one has the last word: if tables A and B both
    // define "ok", B's entry goes in first and A's then replaces it.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        addTable(built.all, *it);
    }
    addTable(built.errorMessages, errorMessages);
    // The new index is built aside and then moved in whole, so a second installation replaces the
    // earlier texts instead of adding to them.
    textIndex() = std::move(built);
    return true;
}

const AppLocalizations& lookupAppLocalizations(const QLocale& locale)
{
    return AppLocalizations::of(locale);
}
