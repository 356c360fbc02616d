/*
 * Holds the user's translation settings and saves changes to the backend. The state is built from
 * the signed-in user and rebuilt when authProvider changes, which also refreshes the local copy.
 * The setters pass an update with a single field to persist(), which shows the new value at once,
 * sends it and restores the old state on failure. A changed target language is then announced to
 * the partner of the open chat.
 */
#include "features/profile/providers/profile_settings_notifier.h"

#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/chat_translation_prefs_storage.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/profile/data/translation_global_prefs_storage.h"
#include "features/translation/utils/translation_language.h"

#include <QPointer>

const Provider<ProfileSettingsNotifier>
    profileSettingsProvider(QStringLiteral("profileSettings"),
                            [](Ref&) { return std::make_unique<ProfileSettingsNotifier>(); },
                            {.sessionScoped = true});

namespace {

// Tells the partner of the one-to-one chat in front which language the user now reads there:
// the chat's own language when one is set for it, else the new global one. Never fails.
QCoro::Task<void> notifyActiveChatPeer(ProviderContainer& container, QString language)
{
    const std::optional<ChatTarget> chat = container.read(activeChatProvider).state();
    // Only a one-to-one chat has a single partner to tell.
    if (!chat || chat->kind != ChatKind::c2c) {
        co_return;
    }
    QString announced = TranslationLanguage::normalize(language);
    const QString conversation = chat->conversationId();
    const std::optional<AuthUser> user = container.read(authProvider).state().user();
    if (user && !user->id.isEmpty()) {
        const std::optional<SessionTranslationOverride> own =
            container.read(chatTranslationPrefsStorageProvider)
                .readOverride(conversation, user->id);
        // The chat's own choice wins: with "ko" set for this chat, a new global "ja" still
        // announces "ko".
        if (own && own->targetLanguage) {
            announced = TranslationLanguage::normalize(*own->targetLanguage);
        }
    }
    ChatMessageRepository& repository = container.read(chatMessageRepositoryProvider);
    try {
        const PeerTranslationPreferenceSyncMessage sync{conversation, announced};
        const ChatTarget partner = *chat;
        co_await repository.sendPeerTranslationPreferenceSync(sync, partner);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send peer translation preference sync failed"), error);
    }
}

} // namespace

ProfileSettingsState ProfileSettingsNotifier::build(Ref& ref)
{
    m_storage = &ref.read(translationGlobalPrefsStorageProvider);
    // watch() makes a new user rebuild this state, whereas the storage above is only read once per
    // build.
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

// The code is normalized before persist(), so the state, the backend and the comparison with the
// previous language all get the same form.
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

// The update is taken by value because the setters' local objects are gone while this coroutine
// still waits.
QCoro::Task<void> ProfileSettingsNotifier::persist(ProfileUpdate update)
{
    QPointer self(this);
    // Fetched before the first wait, because the notifier and its ref may be gone afterwards.
    ProviderContainer& container = ref().container();
    AuthNotifier& auth = ref().read(authProvider);
    const ProfileSettingsState previous = state();
    // Fields left unset in the update keep their previous values.
    setState(previous.copyWith(true, update.translationAuto, update.translationShowOriginal,
                               update.translationTargetLanguage));
    try {
        co_await auth.updateProfile(update);
    } catch (...) {
        if (self) {
            setState(previous);
        }
        // Rethrown so that whoever awaits the setter learns of the failure, even if this notifier
        // no longer exists.
        throw;
    }
    // The session holder now holds the backend's user; the rebuild from it stores the local
    // copy.
    if (self) {
        // state() is read afresh instead of reusing the earlier snapshot, which would undo what
        // the rebuild brought in.
        setState(state().copyWith(false));
        if (update.translationTargetLanguage &&
            *update.translationTargetLanguage != previous.targetLanguageCode) {
            // Not awaited, so the setter finishes without waiting for the message to the partner.
            notifyActiveChatPeer(container, *update.translationTargetLanguage);
        }
    }
}

// A PreferenceStoreError is only logged, so a failed local save does not keep build() from
// returning the settings.
void ProfileSettingsNotifier::storeLocalCopy(const AuthUser& user)
{
    try {
        m_storage->syncFromUser(user);
    } catch (const PreferenceStoreError& error) {
        AppLogger::w(QStringLiteral("Save translation global prefs failed"), error);
    }
}
