#pragma once

#include "core/router/route_extra_codec.h"

#include <QVariant>

// Turns route extras into the plain form the router keeps (maps, lists, texts, numbers,
// booleans) and back: a ChatTarget, ChatPageArgs, ChatHistorySearchArgs or UserProfileArgs
// becomes its JSON object; on the way back a map with "kind" "c2c" or "workGroup" is a
// ChatTarget, else one with "type" "chatPageArgs" a ChatPageArgs, else one with "type"
// "userProfileArgs" a UserProfileArgs, else one with both "target" and "category" a
// ChatHistorySearchArgs. Everything else passes unchanged, also a map that looks like one of them
// but cannot be read as it.
namespace app_router_extra_codec {

QVariant encode(const QVariant& extra);
QVariant decode(const QVariant& stored);

// encode and decode, as the router takes them.
RouteExtraCodec codec();

} // namespace app_router_extra_codec
