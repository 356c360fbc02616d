/*
 * Holds at most one copied chat file as its state: setting replaces the former one, and both
 * clearing and a fresh build leave none.
 */
#include "features/chat/providers/copied_chat_file_notifier.h"

const Provider<CopiedChatFileNotifier>
    copiedChatFileProvider(QStringLiteral("copiedChatFile"),
                           [](Ref&) { return std::make_unique<CopiedChatFileNotifier>(); },
                           {.sessionScoped = true});

std::optional<CopiedChatFile> CopiedChatFileNotifier::build(Ref&)
{
    return std::nullopt;
}

void CopiedChatFileNotifier::set(const CopiedChatFile& file)
{
    setState(file);
}

void CopiedChatFileNotifier::clear()
{
    setState(std::nullopt);
}
