#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

// The unread total of the messages tab, the navigation rail and the tray menu: the unread counts
// of the conversations that are not muted (receive option 0), while the IM connection is up and
// the list is ready; 0 otherwise.
class MessagesTabUnreadCountNotifier final : public Notifier<int> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    int count() const { return state(); }

protected:
    int build(Ref& ref) override;

private:
    int compute(Ref& ref) const;
};

extern const Provider<MessagesTabUnreadCountNotifier> messagesTabUnreadCountProvider;
