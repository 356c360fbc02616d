#pragma once

#include <QJsonObject>
#include <QSqlQuery>
#include <QString>

namespace localserver {

// A user as stored; `toAuthUserJson` is the AuthUser the client reads (every key, always).
struct UserRecord {
    QString id;
    QString phone;
    QString email;
    QString passwordHash;
    QString displayName;
    QString avatarUrl;
    QString gender;
    QString country;
    QString bio;
    QString accountType = QStringLiteral("personal");
    QString locale = QStringLiteral("en");
    bool translationAuto = true;
    QString translationTargetLanguage = QStringLiteral("en");
    bool translationShowOriginal = true;
    QString status = QStringLiteral("active");
    QString createdAt;
    QString updatedAt;

    QJsonObject toAuthUserJson() const;

    // The column list `fromQuery` reads, in its order.
    static QString columns();
    static UserRecord fromQuery(const QSqlQuery& query);
};

} // namespace localserver
