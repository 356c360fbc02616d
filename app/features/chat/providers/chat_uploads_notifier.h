#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/chat/models/chat_uploads_state.h"
#include "features/conversation/models/chat_target.h"
#include "im/message_record.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

class ChatMessageRepository;

// The file sends of one chat, for the whole session: a local file is checked, hashed off the
// interface thread, uploaded through the file tickets and announced as a file message. Files go
// one at a time, in the order they were handed over; those handed over while another is on its
// way wait here (listed as uploads that have not started), so a file the user sent goes out
// however the pages come and go meanwhile. A failed upload stays listed until it is sent again
// or the user removes it. A sign-out or another user's sign-in empties the list, and an upload
// of the ended session stops at its next step.
class ChatUploadsNotifier final : public Notifier<ChatUploadsState> {
    Q_OBJECT

public:
    explicit ChatUploadsNotifier(ChatTarget target);

    // Lists a local file to go after those on their way or waiting, and answers its upload's id;
    // none when it breaks the sending rule (`failed` with "chatFileTooLarge" or
    // "chatFileTypeNotAllowed"). With `removeWhenSent` the file is the program's own copy (a
    // pasted image): it is removed once sent, refused or let go, and kept while its failed
    // upload waits to be sent again.
    std::optional<QString> queueFile(const QString& localPath, const QString& fileName,
                                     bool removeWhenSent = false);
    // Ends when the upload of `id` is no longer on its way or waiting (sent, failed or gone with
    // the session).
    QCoro::Task<void> settled(QString id);
    // Sends a local file now: refused as `queueFile` refuses, dropped while another file is on
    // its way or waiting. Ends when the file message is out or the upload failed.
    QCoro::Task<void> sendFile(QString localPath, QString fileName);
    // Sends a failed upload again, as a new upload in its place; nothing while another file is
    // on its way (it stays failed), and it stays too when its file no longer passes the rule.
    QCoro::Task<void> retry(QString id);
    // Lets a failed upload go; an upload on its way or waiting cannot be removed.
    void remove(const QString& id);

Q_SIGNALS:
    // The file message of an upload went out; told before the upload leaves the list.
    void fileMessageSent(const im::MessageRecord& message);
    // A file was refused, or its upload failed: `key` is the message key to show;
    // `sendFailure` when the file message itself was refused by the service.
    void failed(const QString& key, bool sendFailure);
    // The upload of `id` was sent or failed.
    void uploadSettled(const QString& id);

protected:
    ChatUploadsState build(Ref& ref) override;

private:
    // The pending upload of an allowed file, or none after telling why it is refused.
    std::optional<PendingFileUpload> admit(const QString& localPath, const QString& fileName);
    // Lists `upload` (in place of `replacing` when given) behind the waiting ones and starts the
    // uploads when none runs.
    void enqueue(const PendingFileUpload& upload, const std::optional<QString>& replacing);
    // Runs the waiting uploads one after another until none is left.
    QCoro::Task<void> drain();
    QCoro::Task<void> run(PendingFileUpload upload);
    bool isPending(const QString& id) const;
    bool isBusy() const { return m_running.has_value() || !m_waiting.isEmpty(); }
    void setProgress(const QString& id, double progress);
    void markFailed(const QString& id, const QString& key, bool sendFailure);
    // Removes the local file of `id` when it is the program's own copy.
    void releaseFile(const QString& id, const QString& path);
    // Not yet disposed: an upload's steps after a wait write only into a live holder.
    bool isLive() const { return !m_disposed; }

    const ChatTarget m_target;
    ChatMessageRepository* m_repository = nullptr;
    bool m_disposed = false;
    // The upload on its way, and the ids of those waiting, in order.
    std::optional<QString> m_running;
    QStringList m_waiting;
    // Uploads whose local file is the program's own copy.
    QSet<QString> m_ownFiles;
};

extern const ProviderFamily<ChatUploadsNotifier, ChatTarget> chatUploadsProvider;
