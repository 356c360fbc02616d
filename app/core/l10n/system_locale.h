#pragma once

#include <QLocale>
#include <QString>

#include <functional>

// Where the operating system's current locale is read; tests give their own.
using SystemLocaleSource = std::function<QLocale()>;

namespace system_locale {

// The operating system's locale, read anew on every call.
QLocale current();

// The locale as a language tag: language, script and region subtags joined by hyphens
// ("zh-Hant-TW", "ru-RU"). The POSIX "C" locale reads as "en-US".
QString languageTag(const QLocale& locale);

} // namespace system_locale
