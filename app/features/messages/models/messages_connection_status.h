#pragma once

#include <QString>

class AppLocalizations;
class ImConnectionState;
struct ConversationListState;

// What the end of the messages header's search box shows: a spinner, or the error icon whose
// tooltip is `label` and whose tap connects again.
struct MessagesConnectionStatus {
    QString label;
    bool showProgress = false;
    bool isError = false;

    friend bool operator==(const MessagesConnectionStatus&,
                           const MessagesConnectionStatus&) = default;
};

// Failed shows the error. A connection that is down with no attempt running (after being kicked
// offline, nothing connects again on its own) shows the error too, so the user can reconnect
// instead of watching a spinner that never ends. Connecting, and a connected list that is still
// loading or syncing, show the spinner.
MessagesConnectionStatus resolveMessagesConnectionStatus(const ImConnectionState& connection,
                                                         const AppLocalizations& texts,
                                                         const ConversationListState& list);
