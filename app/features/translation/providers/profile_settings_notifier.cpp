/*
 * Changes the user's translation defaults optimistically. The setters each fill one field of a
 * ProfileUpdate and hand it to persist, which shows the new value at once, sends it, and puts the
 * earlier state back on failure. build watches the auth provider, so a changed user rebuilds the
 * state and refreshes the local copy.
 */
#include "features/translation/providers/profile_settings_notifier.h"

#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/translation/data/translation_global_prefs_storage.h"
#include "features/translation/providers/translation_language_followers.h"
#include "features/translation/utils/translation_language.h"

#include <QPointer>

const Provider<ProfileSettingsNotifier>
    profileSettingsProvider(QStringLiteral("profileSettings"),
                            [](Ref&) { return std::make_unique<ProfileSettingsNotifier>(); },
                            {.sessionScoped = true});

ProfileSettingsState ProfileSettingsNotifier::build(Ref& ref)
{
    // Must come before storeLocalCopy, which writes through this pointer.
    m_storage = &ref.read(translationGlobalPrefsStorageProvider);
    const std::optional<AuthUser> user = ref.watch(authProvider).state().user();
    if (user) {
        storeLocalCopy(*user);
    }
    return ProfileSettingsState::fromUser(user);
}

QCoro::Task<void> ProfileSettingsNotifier::setAutoTranslate(bool enabled)
{
    ProfileUpdate update;
    update.translationAuto = enabled;
    return persist(update);
}

QCoro::Task<void> ProfileSettingsNotifier::setTargetLanguage(QString code)
{
    return persist(
        ProfileUpdate{.translationTargetLanguage = TranslationLanguage::normalize(code)});
}

QCoro::Task<void> ProfileSettingsNotifier::setShowOriginalComparison(bool enabled)
{
    ProfileUpdate update;
    update.translationShowOriginal = enabled;
    return persist(update);
}

QCoro::Task<void> ProfileSettingsNotifier::persist(ProfileUpdate update)
{
    // The notifier can be destroyed while the coroutine waits; the QPointer then turns null, so
    // members are used after the wait only behind a check of self.
    QPointer self(this);
    ProviderContainer& container = ref().container();
    AuthNotifier& auth = ref().read(authProvider);
    const ProfileSettingsState previous = state();
    // Fields the update leaves unset are passed as nullopt. The two bools must keep copyWith's
    // order, as swapping them would still compile.
    setState(previous.copyWith(true, update.translationAuto, update.translationShowOriginal,
                               update.translationTargetLanguage));
    try {
        co_await auth.updateProfile(update);
    } catch (...) {
        if (self) {
            // Restores the state as a whole, the saving flag included, before the failure goes on
            // to the caller.
            setState(previous);
        }
        throw;
    }
    // The session holder now holds the backend's user; the rebuild from it stores the local
    // copy.
    if (self) {
        // Starts from the current state, not from previous, because a rebuild may have replaced it
        // during the wait.
        setState(state().copyWith(false));
        // Followers hear of real changes only: going from "zh" to "ru" calls them with "ru",
        // saving "zh" again does not. The comparison needs previous, since the state was given the
        // new code before the request.
        if (update.translationTargetLanguage &&
            *update.translationTargetLanguage != previous.targetLanguageCode) {
            for (const TranslationLanguageFollowers::Follower& follower :
                 container.read(translationLanguageFollowersProvider).followers()) {
                follower(*update.translationTargetLanguage);
            }
        }
    }
}

void ProfileSettingsNotifier::storeLocalCopy(const AuthUser& user)
{
    try {
        m_storage->syncFromUser(user);
    } catch (const PreferenceStoreError& error) {
        AppLogger::w(QStringLiteral("Save translation global prefs failed"), error);
    }
}
