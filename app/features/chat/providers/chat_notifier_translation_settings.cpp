/*
 * Loads, changes and rolls back the translation settings of one chat. The two loading methods
 * publish stored values into the chat state: the user's override merged over the global settings,
 * and, in c2c chats, the target language fetched for the peer. Applying runs the other way: it
 * publishes and stores the new choice first, then syncs the language to the backend, and last
 * messages the peer. A backend failure restores state and store under separate conditions and
 * reaches the caller, while a failed store write or peer message is only logged.
 */
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/chat_translation_prefs_storage.h"
#include "features/chat/data/peer_translation_preference_repository.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/translation/providers/profile_settings_notifier.h"
#include "features/translation/utils/translation_language.h"

#include <QPointer>

#include <exception>

QCoro::Task<void> ChatNotifier::loadTranslationPreferences()
{
    if (m_disposed) {
        co_return;
    }
    ProviderContainer& container = ref().container();
    const TranslationPrefs global = container.read(profileSettingsProvider).state().toPrefs();
    std::optional<SessionTranslationOverride> override;
    // Without a signed-in user no override is looked up, so the global settings stand alone and
    // the comparison starts collapsed.
    if (const std::optional<QString> user = userId()) {
        override = container.read(chatTranslationPrefsStorageProvider)
                       .readOverride(conversationId(), *user);
    }
    // The override stays at hand beside the merged result, because the expanded flag below comes
    // from the override alone and is false when that has no value.
    const TranslationPrefs effective = override ? override->mergeWith(global) : global;
    publish({.sessionAutoTranslate = effective.autoTranslate,
             .showOriginal = effective.showOriginalComparison,
             .targetLanguage = effective.targetLanguage,
             .comparisonTranslationExpanded =
                 override ? override->comparisonTranslationExpanded.value_or(false) : false});
}

QCoro::Task<void> ChatNotifier::loadPeerTranslationPreference()
{
    // The holder can be destroyed during the fetch, so `self` has to be tested before
    // `m_disposed`, which is a member. An answer without a language leaves the published peer
    // language as it was.
    QPointer self(this);
    if (m_disposed || m_target.kind != ChatKind::c2c) {
        co_return;
    }
    PeerTranslationPreferenceRepository& peers =
        ref().container().read(peerTranslationPreferenceRepositoryProvider);
    const QString conversation = conversationId();
    const std::optional<QString> language =
        co_await peers.fetchPeerTargetLanguage(conversation, m_target.id);
    if (self && !m_disposed && language) {
        publish({.peerTargetLanguage = *language});
    }
}

namespace {

// The four settings of one chat, stored for the user.
void saveSessionSettings(ChatTranslationPrefsStorage& storage, const QString& user,
                         const QString& conversation, bool autoTranslate,
                         bool comparisonTranslationExpanded, bool showOriginal,
                         const QString& targetLanguage)
{
    // Exceptions from the store end here. The backend sync still goes ahead after a failed write,
    // and in the rollback below the backend's own exception stays the one that is rethrown.
    try {
        storage.saveFullSessionSettings(autoTranslate, comparisonTranslationExpanded, conversation,
                                        showOriginal, targetLanguage, user);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Save chat translation settings failed"), error);
    }
}

} // namespace

QCoro::Task<void> ChatNotifier::applyTranslationSettings(bool autoTranslate,
                                                         bool comparisonTranslationExpanded,
                                                         bool showOriginal,
                                                         QString targetLanguageCode)
{
    QPointer self(this);
    const QString language = TranslationLanguage::normalize(targetLanguageCode);
    // Copied before the publish below overwrites it: both the language comparison and the rollback
    // need the old values. The conversation, user and store are also fetched now, as the rollback
    // may run when this holder is gone.
    const ChatState previous = state();
    const QString conversation = conversationId();
    const std::optional<QString> user = userId();
    ProviderContainer& container = ref().container();
    ChatTranslationPrefsStorage& storage = container.read(chatTranslationPrefsStorageProvider);
    // The container outlives this holder; the session holder tells whether the user who chose
    // is still the one signed in when the backend answers.
    QPointer<AuthNotifier> auth(&container.read(authProvider));
    // Numbers this call. If call 1 is still waiting when call 2 raises the counter to 2, a failure
    // of call 1 finds 2 instead of 1 and restores nothing.
    const quint64 apply = ++m_translationSettingsApplies;
    publish({.sessionAutoTranslate = autoTranslate,
             .showOriginal = showOriginal,
             .targetLanguage = language,
             .comparisonTranslationExpanded = comparisonTranslationExpanded});
    if (user) {
        saveSessionSettings(storage, *user, conversation, autoTranslate,
                            comparisonTranslationExpanded, showOriginal, language);
    }
    // Compares with the copied state, since the current one already holds the new language. When
    // only the switches changed, the local save above is all that happens.
    if (m_target.kind != ChatKind::c2c || language == previous.targetLanguage || m_disposed) {
        co_return;
    }
    PeerTranslationPreferenceRepository& peers =
        container.read(peerTranslationPreferenceRepositoryProvider);
    try {
        co_await peers.saveSessionTargetLanguage(conversation, language);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Sync session target language failed"), error);
        // A later apply (made while this one waited for the backend) holds the newer choice:
        // neither the state nor the store goes back over it.
        const bool latest = self && m_translationSettingsApplies == apply;
        // Publishing needs a live holder; the store below has its own, wider condition.
        if (latest && !m_disposed) {
            publish({.sessionAutoTranslate = previous.sessionAutoTranslate,
                     .showOriginal = previous.showOriginal,
                     .targetLanguage = previous.targetLanguage,
                     .comparisonTranslationExpanded = previous.comparisonTranslationExpanded});
        }
        // The stored settings go back also when the chat was closed meanwhile, but never into
        // another user's session.
        const std::optional<AuthUser> signedIn =
            auth ? auth->state().user() : std::optional<AuthUser>();
        // With the holder gone its counter can't be read, so a closed chat counts as having no
        // later choice. The id comparison then decides: if user A made the change and B is signed
        // in now, nothing is written.
        if ((latest || !self) && user && signedIn && signedIn->id == *user) {
            saveSessionSettings(storage, *user, conversation, previous.sessionAutoTranslate,
                                previous.comparisonTranslationExpanded, previous.showOriginal,
                                previous.targetLanguage);
        }
        // Rethrown after the rollback, so the awaiting caller learns of the failure and the peer
        // is not told of a language the backend did not take.
        throw;
    }
    if (!self || m_disposed) {
        co_return;
    }
    // The backend holds the new language by now, so a failure to tell the peer is logged without
    // undoing anything.
    try {
        const PeerTranslationPreferenceSyncMessage sync{conversation, language};
        co_await m_repository->sendPeerTranslationPreferenceSync(sync, m_target);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send peer translation preference sync failed"), error);
    }
}
