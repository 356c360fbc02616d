#include "features/messages/models/conversation_im_exception.h"

ConversationImException::ConversationImException(const char* name, int code, QString desc)
    : m_code(code)
    , m_desc(std::move(desc))
    , m_what(QStringLiteral("%1(%2, %3)")
                 .arg(QLatin1StringView(name), QString::number(code), m_desc)
                 .toUtf8())
{}
