#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/copied_chat_file.h"

#include <optional>

// The application-wide copied chat file: set when a file or image is copied, cleared by the chat
// page once the paste is sent or dismissed. Lives for the signed-in user's session, in memory
// only.
class CopiedChatFileNotifier final : public Notifier<std::optional<CopiedChatFile>> {
    Q_OBJECT

public:
    void set(const CopiedChatFile& file);
    void clear();

protected:
    std::optional<CopiedChatFile> build(Ref& ref) override;
};

extern const Provider<CopiedChatFileNotifier> copiedChatFileProvider;
