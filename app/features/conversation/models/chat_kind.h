#pragma once

#include <QObject>
#include <QString>

// The two kinds of chat: one-to-one and work group. Nothing compares kinds by position.
namespace chat_kind {
Q_NAMESPACE

enum class ChatKind { c2c, workGroup };
Q_ENUM_NS(ChatKind)

// The kind's name, its JSON form: "c2c" or "workGroup".
QString name(ChatKind kind);

} // namespace chat_kind

using ChatKind = chat_kind::ChatKind;
