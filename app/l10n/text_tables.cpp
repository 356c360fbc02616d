/*
 * Gathers the areas' text tables into one list and installs it while the program's static objects
 * are initialised. Each area contributes one function, and the error messages are also passed on
 * their own as the table for reported message keys. A new area needs its header and its call here,
 * otherwise its texts are not installed.
 */
#include "l10n/text_tables.h"

#include "core/l10n/text_table_installation.h"
#include "l10n/app_update_texts.h"
#include "l10n/auth_texts.h"
#include "l10n/chat_actions_texts.h"
#include "l10n/chat_composer_texts.h"
#include "l10n/chat_display_texts.h"
#include "l10n/chat_history_texts.h"
#include "l10n/chat_info_texts.h"
#include "l10n/chat_page_texts.h"
#include "l10n/chat_texts.h"
#include "l10n/contacts_texts.h"
#include "l10n/conversation_texts.h"
#include "l10n/error_message_texts.h"
#include "l10n/favorites_texts.h"
#include "l10n/group_todo_texts.h"
#include "l10n/language_settings_texts.h"
#include "l10n/learn_texts.h"
#include "l10n/legal_texts.h"
#include "l10n/messages_page_texts.h"
#include "l10n/notification_texts.h"
#include "l10n/privacy_texts.h"
#include "l10n/profile_texts.h"
#include "l10n/shell_texts.h"
#include "l10n/translate_texts.h"
#include "l10n/user_search_texts.h"
#include "l10n/window_texts.h"

#include <array>

std::span<const TextTable> allTextTables()
{
    // A function-local static is built on the first call, so the installation below can use it
    // during static initialisation. It also keeps the returned span valid after the call.
    static const std::array tables = {
        errorMessageTexts(), authTexts(),        windowTexts(),       privacyTexts(),
        legalTexts(),        appUpdateTexts(),   notificationTexts(), contactsTexts(),
        chatTexts(),         shellTexts(),       conversationTexts(), languageSettingsTexts(),
        translateTexts(),    learnTexts(),       profileTexts(),      messagesPageTexts(),
        groupTodoTexts(),    favoritesTexts(),   userSearchTexts(),   chatPageTexts(),
        chatComposerTexts(), chatDisplayTexts(), chatInfoTexts(),     chatHistoryTexts(),
        chatActionsTexts(),
    };
    return tables;
}

namespace {

// The variable exists for the call in its initialiser.
const bool kTextTablesInstalled = installTextTables(allTextTables(), errorMessageTexts());

} // namespace
