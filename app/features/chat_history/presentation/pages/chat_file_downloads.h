#pragma once

#include "features/chat/models/chat_file_message_payload.h"
#include "features/conversation/models/chat_target.h"

#include <QSet>
#include <QString>

#include <memory>

class ProviderContainer;
class QObject;
class QQuickItem;

// The chat files a page downloads and opens through the chat's holder: a file already on its
// way is not fetched a second time, and a failure of this download is told with an error toast
// while the page (`owner`) is still there.
class ChatFileDownloads {
public:
    void start(QObject* owner, ProviderContainer& container, const ChatTarget& target,
               const ChatFileMessagePayload& payload, QQuickItem* context);
    bool isRunning(const QString& fileId) const { return m_running->contains(fileId); }

private:
    std::shared_ptr<QSet<QString>> m_running = std::make_shared<QSet<QString>>();
};
