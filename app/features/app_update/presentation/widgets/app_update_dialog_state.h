#pragma once

#include "features/app_update/models/app_update_check.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppUpdateInstaller;
class AppUpdateService;

// The state and actions of the update dialog for one check: Skip this version and Later (only
// when not forced) and Update now, which opens the store. While busy every action is disabled
// and the dialog cannot be dismissed; a forced update cannot be dismissed at all.
class AppUpdateDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppUpdateDialog for each check")
    Q_PROPERTY(bool forced READ forced CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // A message key of the update texts, or empty.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)

public:
    AppUpdateDialogState(AppUpdateCheck check, AppUpdateService* service,
                         const AppUpdateInstaller* installer, QObject* parent = nullptr);

    bool forced() const { return m_check.info.force; }
    QString version() const;
    bool busy() const { return m_busy; }
    QString errorKey() const { return m_errorKey; }
    bool dismissible() const { return !forced() && !m_busy; }

    // The release notes for the interface language, or "".
    Q_INVOKABLE QString notesFor(const QString& languageCode) const;

    Q_INVOKABLE void skip();
    Q_INVOKABLE void later();
    Q_INVOKABLE void updateNow();
    // The dialog has closed; later outcomes no longer touch it.
    Q_INVOKABLE void dialogClosed();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    void requestClose();

    AppUpdateCheck m_check;
    QPointer<AppUpdateService> m_service;
    const AppUpdateInstaller* m_installer;
    bool m_busy = false;
    bool m_shown = true;
    QString m_errorKey;
};
