#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;

// The profile editing page: the form (display name, gender, country or region, bio) filled from
// the stored user once, the avatar upload that runs as soon as a crop is confirmed, and the save
// that sends only what differs from the values the page opened with.
class EditProfilePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY formChanged)
    Q_PROPERTY(QString displayName MEMBER m_displayName NOTIFY formChanged)
    Q_PROPERTY(QString country MEMBER m_country NOTIFY formChanged)
    Q_PROPERTY(QString bio MEMBER m_bio NOTIFY formChanged)
    // "male", "female", "other", or "" for none.
    Q_PROPERTY(QString gender MEMBER m_gender NOTIFY formChanged)
    Q_PROPERTY(QStringList genderValues READ genderValues CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY avatarChanged)
    Q_PROPERTY(QString pendingAvatarPath READ pendingAvatarPath NOTIFY avatarChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY formChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY errorsChanged)
    Q_PROPERTY(QString countryError READ countryError NOTIFY errorsChanged)
    Q_PROPERTY(QString bioError READ bioError NOTIFY errorsChanged)

public:
    static constexpr qsizetype kMaxDisplayName = 64;
    static constexpr qsizetype kMaxCountry = 64;
    static constexpr qsizetype kMaxBio = 200;

    explicit EditProfilePageState(QObject* parent = nullptr);
    ~EditProfilePageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    QStringList genderValues() const;
    QString avatarUrl() const { return m_avatarUrl; }
    QString pendingAvatarPath() const { return m_pendingAvatarPath; }
    QString shownName() const;
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }
    QString displayNameError() const { return m_displayNameError; }
    QString countryError() const { return m_countryError; }
    QString bioError() const { return m_bioError; }

    // Picks and crops an image over `context`, then uploads it.
    Q_INVOKABLE void pickAvatar(QQuickItem* context);
    Q_INVOKABLE void save();

    // Uploads a cropped image file and removes it afterwards; the page shows it meanwhile.
    QCoro::Task<void> uploadAvatar(QString croppedPath);
    QCoro::Task<void> saveProfile();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void formChanged();
    void avatarChanged();
    void busyChanged();
    void errorsChanged();
    void toastError(const QString& message);
    void toastSuccess(const QString& message);
    // A routed page is done: it goes back.
    void finished();

private:
    void initialize();
    bool validate();
    QCoro::Task<void> pickAndUpload(QQuickItem* context);
    const AppLocalizations& texts() const;

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_auth;
    ProviderSubscription m_locale;
    bool m_embedded = false;
    bool m_initialized = false;
    QString m_displayName;
    QString m_country;
    QString m_bio;
    QString m_gender;
    QString m_avatarUrl;
    QString m_pendingAvatarPath;
    bool m_uploading = false;
    bool m_saving = false;
    bool m_avatarChanged = false;
    QString m_displayNameError;
    QString m_countryError;
    QString m_bioError;
    QString m_initialDisplayName;
    QString m_initialGender;
    QString m_initialCountry;
    QString m_initialBio;
    QString m_initialAvatarUrl;
};
