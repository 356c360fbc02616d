/*
 * Sends the partner of the front one-to-one chat the language the user reads there. The user's own
 * setting for the conversation wins over the language passed in; the lookups come before the
 * single await, and a send that throws is logged and goes no further.
 */
#include "features/chat/providers/active_chat_language_announcement.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/chat_translation_prefs_storage.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/translation/utils/translation_language.h"

QCoro::Task<void> announceLanguageToActiveChatPeer(ProviderContainer& container, QString language)
{
    const std::optional<ChatTarget> chat = container.read(activeChatProvider).state();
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
        // With "en" passed in and an override of "ru" for this conversation, the normalized "ru"
        // is sent; without an override "en" stands.
        if (own && own->targetLanguage) {
            announced = TranslationLanguage::normalize(*own->targetLanguage);
        }
    }
    ChatMessageRepository& repository = container.read(chatMessageRepositoryProvider);
    try {
        const PeerTranslationPreferenceSyncMessage sync{conversation, announced};
        // The local copy lives in the coroutine frame, so the target stays valid until the send
        // has ended.
        const ChatTarget partner = *chat;
        co_await repository.sendPeerTranslationPreferenceSync(sync, partner);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Send peer translation preference sync failed"), error);
    }
}
