#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppLocalizations;
class ProfileSettingsNotifier;

// The language settings page: the global translation defaults of the settings holder and the
// interface language. A failed change of a translation setting shows "request failed"; the
// holder has already undone it.
class LanguageSettingsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool autoTranslate READ autoTranslate NOTIFY changed)
    Q_PROPERTY(bool showOriginalComparison READ showOriginalComparison NOTIFY changed)
    Q_PROPERTY(QString targetLanguageCode READ targetLanguageCode NOTIFY changed)
    Q_PROPERTY(QString targetLanguageLabel READ targetLanguageLabel NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QVariantList targetLanguageOptions READ targetLanguageOptions NOTIFY changed)
    Q_PROPERTY(QString interfaceLanguageCode READ interfaceLanguageCode NOTIFY changed)
    Q_PROPERTY(QString interfaceLanguageLabel READ interfaceLanguageLabel NOTIFY changed)
    Q_PROPERTY(QVariantList interfaceLanguageOptions READ interfaceLanguageOptions CONSTANT)

public:
    explicit LanguageSettingsPageState(QObject* parent = nullptr);
    ~LanguageSettingsPageState() override;

    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    bool autoTranslate() const;
    bool showOriginalComparison() const;
    QString targetLanguageCode() const;
    QString targetLanguageLabel() const;
    bool saving() const;
    QVariantList targetLanguageOptions() const;
    QString interfaceLanguageCode() const;
    QString interfaceLanguageLabel() const;
    QVariantList interfaceLanguageOptions() const;

    Q_INVOKABLE void setAutoTranslate(bool enabled);
    Q_INVOKABLE void setTargetLanguage(const QString& code);
    Q_INVOKABLE void setShowOriginalComparison(bool enabled);
    // "zh" or "ru" give that language, anything else English.
    Q_INVOKABLE void setInterfaceLanguage(const QString& code);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void toastError(const QString& message);

private:
    QCoro::Task<void>
    updateTranslationSetting(std::function<QCoro::Task<void>(ProfileSettingsNotifier&)> action);
    const AppLocalizations& texts() const;
    // "中文", the localised name of Russian, or "English".
    QString languageLabel(const QString& code) const;

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_settings;
    ProviderSubscription m_locale;
};
