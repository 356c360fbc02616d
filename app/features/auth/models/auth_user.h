#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The signed-in user as the backend describes it, with the user's translation settings. Its
// JSON form is shared by the backend's answers, the stored session and the auth state.
class AuthUser {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)
    Q_PROPERTY(QString gender MEMBER gender)
    Q_PROPERTY(QString country MEMBER country)
    Q_PROPERTY(QString bio MEMBER bio)
    Q_PROPERTY(QString accountType MEMBER accountType)
    Q_PROPERTY(QString locale MEMBER locale)
    Q_PROPERTY(bool translationAuto MEMBER translationAuto)
    Q_PROPERTY(QString translationTargetLanguage MEMBER translationTargetLanguage)
    Q_PROPERTY(bool translationShowOriginal MEMBER translationShowOriginal)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QDateTime createdAt READ createdAtDateTime)
    Q_PROPERTY(QString accountLabel READ accountLabel)

public:
    QString id;
    QString email;
    QString phone;
    QString displayName;
    QString avatarUrl;
    QString gender;
    QString country;
    QString bio;
    QString accountType = QStringLiteral("personal");
    QString locale = QStringLiteral("en");
    bool translationAuto = true;
    // Kept exactly as the backend sent it; the translation settings normalise it where used.
    QString translationTargetLanguage = QStringLiteral("en");
    bool translationShowOriginal = true;
    QString status = QStringLiteral("active");
    // Microseconds since the epoch, UTC; absent when the backend sent none or an unreadable one.
    std::optional<qint64> createdAtMicros;

    // Missing or null keys take their defaults. Throws JsonDecodeError when "id" is missing or
    // null, or when a key holds a value of another JSON type.
    static AuthUser fromJson(const QJsonObject& json);

    // The fourteen keys in their order, defaults included, then "created_at" when set.
    QJsonObject toJson() const;

    // The phone, else the e-mail, else the id.
    QString accountLabel() const;

    // The creation time (millisecond precision), invalid when absent.
    QDateTime createdAtDateTime() const;

    bool operator==(const AuthUser& other) const = default;
};

Q_DECLARE_METATYPE(AuthUser)
