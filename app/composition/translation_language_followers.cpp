/*
 * Registers a follower that passes a newly chosen translation language on to the announcement for
 * the active chat.
 */
#include "features/translation/providers/translation_language_followers.h"

#include "core/state/provider_container.h"
#include "features/chat/providers/active_chat_language_announcement.h"

// A new translation language reaches the partner of the chat in front.
const Provider<TranslationLanguageFollowers> translationLanguageFollowersProvider(
    QStringLiteral("translationLanguageFollowers"), [](Ref& ref) {
        auto followers = std::make_unique<TranslationLanguageFollowers>();
        ProviderContainer& container = ref.container();
        // The container is captured by reference, so the chat is looked up when the language
        // changes, not when the follower is added.
        followers->add([&container](const QString& language) {
            announceLanguageToActiveChatPeer(container, language);
        });
        return followers;
    });
