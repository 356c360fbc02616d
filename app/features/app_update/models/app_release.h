#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// A release the backend offers. Only version, build, notes and the store URL are used here.
struct AppRelease {
    QString version;
    qint64 build = 0;
    // Release notes by language code.
    QMap<QString, QString> notes;
    QString storeUrl;
    QString downloadUrl;
    QString fileSha256;
    qint64 fileSize = 0;

    // The first of the notes for `languageCode`, "en" and "zh" that is not blank, trimmed; ""
    // when none is.
    QString notesFor(const QString& languageCode) const;

    // Texts are trimmed (the digest lower-cased too), missing or null members are "" or 0, and
    // notes that are not an object are none. A text member of another type, or a number member
    // that is not a number, throws JsonDecodeError.
    static AppRelease fromJson(const QJsonObject& json);

    bool operator==(const AppRelease&) const = default;
};
