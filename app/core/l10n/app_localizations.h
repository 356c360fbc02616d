#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

// The user-visible texts of one interface language. Every area adds its texts as a table of its
// own (app/l10n); a key looks its text up here. QML reaches the current language's object
// through the AppTexts singleton.
class AppLocalizations final : public QObject {
    Q_OBJECT

public:
    enum class Language { en, zh, ru };

    // The texts of `locale`'s language: Chinese for "zh", Russian for "ru", English otherwise.
    static const AppLocalizations& of(const QLocale& locale);
    static const AppLocalizations& of(Language language);

    Language language() const { return m_language; }
    QString languageCode() const;

    // The text of `key` in this language; a key without a text comes back unchanged.
    Q_INVOKABLE QString text(const QString& key) const;

    // The text of a message key of the error-message table; any other key, also a backend code
    // passed through, comes back unchanged.
    Q_INVOKABLE QString errorMessage(const QString& key) const;

    // Every key that has a text.
    static QStringList keys();

private:
    explicit AppLocalizations(Language language);

    Language m_language;
};

// The texts of the language of `locale`.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);
