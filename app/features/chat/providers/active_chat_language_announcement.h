#pragma once

#include <QCoroTask>
#include <QString>

class ProviderContainer;

// Tells the partner of the one-to-one chat in front which language the user now reads there:
// the chat's own language when one is set for it, else the new global `language`. Never fails.
QCoro::Task<void> announceLanguageToActiveChatPeer(ProviderContainer& container, QString language);
