#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The interface languages: English, Chinese and Russian. Only the language code counts; script
// and region play no part. English is the fallback.
class AppLocales final {
public:
    AppLocales() = delete;

    // "en", "zh", "ru".
    static const QStringList& languageCodes();

    static QString languageCode(const QLocale& locale);
    static bool isSupported(const QLocale& locale);
    static bool isSupportedCode(const QString& languageCode);

    // The locale of the language alone when supported, else English.
    static QLocale resolve(const QLocale& locale);

    // The locale of a supported language code, else English.
    static QLocale fromLanguageCode(const QString& languageCode);

    static QLocale english() { return QLocale(QLocale::English); }
};
