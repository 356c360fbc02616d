#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/chat_target.h"
#include "features/chat/models/chat_uploads_state.h"
#include "im/message_record.h"

#include <QCoroTask>
#include <QString>

class ChatMessageRepository;

// The file sends of one chat, for the whole session: a local file is checked, hashed off the
// interface thread, uploaded through the file tickets and announced as a file message. The chat
// holder shows this state and may come and go meanwhile: a started upload runs to its end, and
// a failed one stays listed until it is sent again or the user removes it. A sign-out or another
// user's sign-in empties the list, and an upload of the ended session stops at its next step.
class ChatUploadsNotifier final : public Notifier<ChatUploadsState> {
    Q_OBJECT

public:
    explicit ChatUploadsNotifier(ChatTarget target);

    // Sends a local file: refused (`failed` with "chatFileTooLarge" or "chatFileTypeNotAllowed",
    // nothing listed) when it breaks the sending rule, dropped while another file is on its way.
    // Ends when the file message is out or the upload failed.
    QCoro::Task<void> sendFile(QString localPath, QString fileName);
    // Sends a failed upload again, as a new upload in its place; nothing while another file is
    // on its way (it stays failed), and it stays too when its file no longer passes the rule.
    QCoro::Task<void> retry(QString id);
    // Lets a failed upload go; an upload on its way cannot be removed.
    void remove(const QString& id);

Q_SIGNALS:
    // The file message of an upload went out; told before the upload leaves the list.
    void fileMessageSent(const im::MessageRecord& message);
    // A file was refused, or its upload failed: `key` is the message key to show;
    // `sendFailure` when the file message itself was refused by the service.
    void failed(const QString& key, bool sendFailure);

protected:
    ChatUploadsState build(Ref& ref) override;

private:
    // The pending upload of an allowed file, or none after telling why it is refused.
    std::optional<PendingFileUpload> admit(const QString& localPath, const QString& fileName);
    // Lists `upload` (in place of `replacing` when given) and runs it to its end.
    QCoro::Task<void> start(PendingFileUpload upload, std::optional<QString> replacing);
    QCoro::Task<void> run(PendingFileUpload upload);
    void setProgress(const QString& id, double progress);
    void markFailed(const QString& id, const QString& key, bool sendFailure);
    // Not yet disposed: an upload's steps after a wait write only into a live holder.
    bool isLive() const { return !m_disposed; }

    const ChatTarget m_target;
    ChatMessageRepository* m_repository = nullptr;
    bool m_disposed = false;
};

extern const ProviderFamily<ChatUploadsNotifier, ChatTarget> chatUploadsProvider;
