#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/auth/models/profile_update.h"
#include "features/translation/models/profile_settings_state.h"

#include <QCoroTask>
#include <QString>

class AuthUser;
class TranslationGlobalPrefsStorage;

// The signed-in user's global translation defaults: built from the signed-in user (again
// whenever the session holder changes), changed optimistically through the profile update and
// copied locally per user. Lives for the signed-in user's session.
class ProfileSettingsNotifier final : public Notifier<ProfileSettingsState> {
    Q_OBJECT
    Q_PROPERTY(ProfileSettingsState state READ state NOTIFY changed)

public:
    // Each fails (and undoes its optimistic change) when the backend refuses the update.
    QCoro::Task<void> setAutoTranslate(bool enabled);
    QCoro::Task<void> setTargetLanguage(QString code);
    QCoro::Task<void> setShowOriginalComparison(bool enabled);

protected:
    ProfileSettingsState build(Ref& ref) override;

private:
    QCoro::Task<void> persist(ProfileUpdate update);
    // The local copy is a convenience: a failed write is logged and changes nothing shown.
    void storeLocalCopy(const AuthUser& user);

    TranslationGlobalPrefsStorage* m_storage = nullptr;
};

extern const Provider<ProfileSettingsNotifier> profileSettingsProvider;
