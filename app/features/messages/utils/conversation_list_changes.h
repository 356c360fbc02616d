#pragma once

#include "features/messages/models/conversation_list_state.h"

#include <QList>

// The records of `after` that `before` may not hold, found by walking both lists in order:
// records are shared and never change, so a record `before` still holds is the same pointer. Every
// record `before` lacks is returned; a record that moved far from its place may be returned too,
// so the result is what needs a look, not an exact difference. A change of one conversation
// among thousands costs a pass of pointer comparisons.
QList<ConversationPtr> recordsNotIn(const QList<ConversationPtr>& before,
                                    const QList<ConversationPtr>& after);
