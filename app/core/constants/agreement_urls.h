#pragma once

#include <QString>

// The addresses of the agreement documents: the agreements base URL, "/", the language ("zh",
// "ru" or "en"), then the document's file name.
//
// The base URL (its path ends in "/agreements", no trailing "/") is a configuration value
// (AppConfig::agreementsBaseUrl): the product's web host in a release build, the local server's
// pages in a local run.
class AgreementUrls final {
public:
    AgreementUrls() = delete;

    static QString baseUrl();
    static QString privacyPolicy(const QString& languageCode);
    static QString termsOfService(const QString& languageCode);

    // The part before the first "-", of that the part before the first "_", lower-cased: "zh"
    // and "ru" stay, anything else is "en".
    static QString normalizeLanguage(const QString& languageCode);
};
