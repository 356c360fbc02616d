// The chat holder between real desktop programs through the local server: each program has its
// own session, IM connection, preference store and holders.

#include "app/features/messages/conversation_test_app.h"
#include "core/config/app_config.h"
#include "features/chat/data/chat_message_cache.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/utils/chat_message_revoke.h"
#include "features/contacts/data/contacts_repository.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/signed_in_im_user.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace {

constexpr int kWait = 30000;
const QString kWangId = ConversationTestApp::kWangId;
const QString kAnnaId = ConversationTestApp::kAnnaId;
const QString kEmilyId = ConversationTestApp::kEmilyId;

// The id doubles as the display name, as these tests don't check the name.
ChatTarget c2c(const QString& id)
{
    return ChatTarget{ChatKind::c2c, id, id};
}

ChatTarget group(const QString& id)
{
    return ChatTarget{ChatKind::workGroup, id, QStringLiteral("Team")};
}

// Gives an empty string for a message without a text element, so it can be called on any kind of
// message.
QString textOf(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    return text != nullptr ? text->text : QString();
}

// Messages of other kinds are left out, so the result can be shorter than the list. Checks that
// count files, cards or merged messages use the list's size instead.
QStringList texts(const QList<im::MessageRecord>& messages)
{
    QStringList result;
    for (const im::MessageRecord& message : messages) {
        if (message.elemType == im::ElemType::Text) {
            result.append(textOf(message));
        }
    }
    return result;
}

// The pointer leads into the given list and is good only while that list is unchanged, so callers
// use it within one expression. It is null when the id is absent.
const im::MessageRecord* findByMsgId(const QList<im::MessageRecord>& messages, const QString& id)
{
    for (const im::MessageRecord& message : messages) {
        if (message.msgID == id) {
            return &message;
        }
    }
    return nullptr;
}

// A timeout, a network error and an empty body all give an empty array, so it is only useful where
// the expected content is not empty. The reply is declared after the manager and so is destroyed
// before it.
QByteArray fetch(const QString& url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, kWait) ||
        reply->error() != QNetworkReply::NoError) {
        return {};
    }
    return reply->readAll();
}

// The program's configuration with the backend and its object storage on the local server.
void useBackend(const QString& api)
{
    // The configuration is shared by the whole process, so the earlier one is dropped before a new
    // one is loaded.
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.assetRoot = QStringLiteral(":/no-assets/");
    sources.buildValues = {
        {QStringLiteral("APP_ENV"), QStringLiteral("test")},
        {QStringLiteral("API_BASE_URL"), api},
        {QStringLiteral("COS_PUBLIC_BASE_URL"), api + QStringLiteral("/storage")}};
    // Each variable reads as empty, so settings on the computer that runs the tests can't change
    // the outcome.
    sources.processEnvironment = [](const QString&) { return QString(); };
    AppConfig::load(sources);
}

// Builds the payload by hand, so a test can name a conversation or sender that the holder would
// not put there. Any action other than "pinned" gives an unpin.
QString pinData(const QString& action, const QString& conversation, const QString& id,
                const QString& sender, const QString& content)
{
    GroupMessagePinSyncMessage sync;
    sync.action =
        action == u"pinned" ? GroupMessagePinAction::pinned : GroupMessagePinAction::unpinned;
    sync.conversationId = conversation;
    sync.messageId = id;
    sync.senderName = sender;
    sync.content = content;
    return sync.toJsonString();
}

// One signed-in desktop program: its own stores, session, IM connection and conversation list
// against the local server.
struct LiveProgram {
    // Both stores are handed to the app by reference, so they are declared before it and outlive
    // it.
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    std::unique_ptr<ConversationTestApp> app;
    // The program's user on the program's own SDK, for raw sends that bypass the holder (another
    // device, a forger). Declared after the program, so it leaves the SDK first.
    std::unique_ptr<SignedInImUser> im;

    // The order matters: the SDK belongs to the app, and the raw user is attached to it after the
    // sign-in for the same id.
    LiveProgram(const QUrl& baseUrl, const QString& phone, const QString& id)
    {
        app = std::make_unique<ConversationTestApp>(baseUrl, preferences, secrets);
        app->signIn(phone);
        im = std::make_unique<SignedInImUser>(app->sdk(), id);
    }

    // Tells whether the IM connection is up, which is more than a session with the backend:
    // without it no message would arrive.
    bool signedIn() const
    {
        return app->container.read(imConnectionProvider).state().status() ==
               ImConnectionStatus::connected;
    }

    ProviderContainer& container() { return app->container; }
    // Reading the provider makes the holder if there is none, so asking for the state of a chat
    // also opens it. The returned references end with the holder when the provider is invalidated.
    ChatNotifier& chat(const ChatTarget& target) { return container().read(chatProvider(target)); }
    const ChatState& state(const ChatTarget& target) { return chat(target).state(); }
    // Marks the chat as the one in front. Having a holder is not the same thing: a holder can
    // exist for a chat the user isn't looking at.
    void open(const ChatTarget& target) { container().read(activeChatProvider).setActive(target); }

    // Sends to a group or to a user, depending on the target's kind. A failed send gives an empty
    // record, so tests check that msgID is not empty before they rely on the message.
    im::MessageRecord post(const im::MessageRecord& message, const ChatTarget& to,
                           bool needReadReceipt = false)
    {
        im::SendOptions options;
        if (to.kind == ChatKind::workGroup) {
            options.groupId = to.id;
        } else {
            options.receiverUserId = to.id;
        }
        options.needReadReceipt = needReadReceipt;
        const auto sent = im->send(message, options);
        return sent.ok() && sent.data ? *sent.data : im::MessageRecord{};
    }

    im::MessageRecord postText(const QString& text, const ChatTarget& to,
                               bool needReadReceipt = false)
    {
        return post(im->textMessage(text), to, needReadReceipt);
    }

    im::MessageRecord postCustom(const QString& data, const ChatTarget& to)
    {
        return post(im->customMessage(data), to);
    }
};

} // namespace

class ChatNotifierLiveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;

    // Gives null when the IM connection isn't up, which is why the tests check their programs
    // before using them. The configuration is loaded again after each program, since making the
    // next one replaces it.
    std::unique_ptr<LiveProgram> client(const QString& phone, const QString& id)
    {
        auto made = std::make_unique<LiveProgram>(m_server->baseUrl(), phone, id);
        // Each program loads the configuration with the backend alone; the object storage is
        // added back.
        useBackend(m_server->baseUrl().toString());
        return made->signedIn() ? std::move(made) : nullptr;
    }
    std::unique_ptr<LiveProgram> wang() { return client(ConversationTestApp::kWangPhone, kWangId); }
    std::unique_ptr<LiveProgram> anna() { return client(ConversationTestApp::kAnnaPhone, kAnnaId); }
    std::unique_ptr<LiveProgram> emily()
    {
        return client(ConversationTestApp::kEmilyPhone, kEmilyId);
    }

    // The first call makes the holder and so starts its load; the rest of the wait only polls.
    // Tests use it both to open a chat and to wait for the first page.
    static bool ready(LiveProgram& who, const ChatTarget& target)
    {
        return QTest::qWaitFor([&] { return who.state(target).status == ChatStatus::ready; },
                               kWait);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    // The programs are local variables of the test functions, so they are gone before their server
    // is stopped here.
    void cleanup() { m_server.reset(); }

    void textsArriveAreReadAndRecalled()
    {
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        a->open(c2c(kWangId));
        // Both chats are open before anything is sent, so the first text has to arrive by live
        // delivery and can't come from a first page.
        QVERIFY(ready(*w, c2c(kAnnaId)));
        QVERIFY(ready(*a, c2c(kWangId)));

        // The spaces at both ends are trimmed before sending: the sender's list and Anna's both
        // show the text without them.
        waitForTask(w->chat(c2c(kAnnaId)).sendText(QStringLiteral("  你好 Anna  ")));
        const ChatState& sent = w->state(c2c(kAnnaId));
        QCOMPARE(texts(sent.messages), QStringList{QStringLiteral("你好 Anna")});
        QVERIFY(sent.outgoingSendStatus.isEmpty());
        // A copy, because the message is needed for the recall further down, after the list has
        // changed several times.
        const im::MessageRecord own = sent.messages.last();
        QVERIFY(own.isSelf && !own.msgID.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(texts(a->state(c2c(kWangId)).messages),
                                  QStringList{QStringLiteral("你好 Anna")}, kWait);
        QVERIFY(!a->state(c2c(kWangId)).messages.last().isSelf);

        // A message that asks for a receipt: Anna's next holder of the chat, in front, answers
        // it after its first page, and Wang's holder marks his copy read.
        a->container().invalidate(chatProvider(c2c(kWangId)));
        // This goes out through the SDK and not through Wang's holder, so the holder learns of it
        // from appendSentMessages. Without that step there would be no copy to mark read.
        const im::MessageRecord asking = w->postText(QStringLiteral("read me"), c2c(kAnnaId), true);
        QVERIFY(!asking.msgID.isEmpty());
        waitForTask(w->chat(c2c(kAnnaId)).appendSentMessages({asking}));
        // Still unread here, as Anna's next holder is made by the ready call below. This shows
        // that the later change comes from her receipt.
        QVERIFY(!findByMsgId(w->state(c2c(kAnnaId)).messages, asking.msgID)->isPeerRead);
        QVERIFY(ready(*a, c2c(kWangId)));
        QTRY_VERIFY_WITH_TIMEOUT(
            findByMsgId(w->state(c2c(kAnnaId)).messages, asking.msgID)->isPeerRead, kWait);
        // The receipt touches only the message it names. Wang's earlier text is older and stays
        // unread, so read marks are not spread upwards through the list.
        QVERIFY(!findByMsgId(w->state(c2c(kAnnaId)).messages, own.msgID)->isPeerRead);

        // The cache follows the list 500 ms after the change.
        ChatMessageCache& cache = a->container().read(chatMessageCacheProvider);
        // Polled because the write comes later than the change on screen. The cache is addressed
        // by the user's id and the conversation id, and it holds both texts in order.
        QTRY_COMPARE_WITH_TIMEOUT(
            texts(waitForTask(cache.read(kAnnaId, QStringLiteral("c2c_") + kWangId))),
            (QStringList{QStringLiteral("你好 Anna"), QStringLiteral("read me")}), kWait);

        QVERIFY(canRevokeChatMessage(own));
        waitForTask(w->chat(c2c(kAnnaId)).revokeMessage(own.msgID));
        // On Wang's side the status is already changed when the task ends. Anna hears of it
        // through the service, so her side is polled.
        QCOMPARE(findByMsgId(w->state(c2c(kAnnaId)).messages, own.msgID)->status,
                 im::MessageStatus::Recalled);
        QTRY_COMPARE_WITH_TIMEOUT(findByMsgId(a->state(c2c(kWangId)).messages, own.msgID)->status,
                                  im::MessageStatus::Recalled, kWait);
        // An unknown id is reported as a ChatMessageException with code -1, and not passed over in
        // silence.
        try {
            waitForTask(w->chat(c2c(kAnnaId)).revokeMessage(QStringLiteral("no-such-message")));
            QFAIL("an unknown message was recalled");
        } catch (const ChatMessageException& error) {
            QCOMPARE(error.code(), -1);
        }
    }

    void everyKindGoesEndToEnd()
    {
        auto w = wang();
        auto a = anna();
        auto e = emily();
        QVERIFY(w && a && e);
        const QString groupId = w->im->createGroup({kAnnaId, kEmilyId});
        QVERIFY(!groupId.isEmpty());
        ChatNotifier& toAnna = w->chat(c2c(kAnnaId));
        // All five chats are opened before the first send, so the messages checked below reach
        // their lists one by one as they are delivered.
        QVERIFY(ready(*w, c2c(kAnnaId)));
        QVERIFY(ready(*a, c2c(kWangId)));
        QVERIFY(ready(*w, group(groupId)));
        QVERIFY(ready(*a, group(groupId)));
        QVERIFY(ready(*e, group(groupId)));

        // An image and a document through the backend's tickets and object storage.
        QTemporaryDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString imagePath = dir.filePath(QStringLiteral("red.png"));
        QVERIFY(image.save(imagePath));
        const QString docPath = dir.filePath(QStringLiteral("notes.txt"));
        {
            // The inner block closes the file, which writes out its buffer. Without it the upload
            // could read a file that is still empty.
            QFile doc(docPath);
            QVERIFY(doc.open(QIODevice::WriteOnly));
            doc.write("meeting notes\n");
        }
        QFile imageFile(imagePath);
        QVERIFY(imageFile.open(QIODevice::ReadOnly));
        // The saved PNG is read back so that the bytes served by the storage can be compared with
        // those uploaded, and not just the picture.
        const QByteArray imageBytes = imageFile.readAll();

        waitForTask(toAnna.sendFile(imagePath, QStringLiteral("red.png")));
        QVERIFY2(!toAnna.state().errorKey, qPrintable(toAnna.state().errorKey.value_or("")));
        waitForTask(toAnna.sendFile(docPath, QStringLiteral("notes.txt")));
        QVERIFY(toAnna.state().pendingUploads.isEmpty());
        QVERIFY(!toAnna.state().isSending);

        waitForTask(toAnna.sendContactCard(kEmilyId, QStringLiteral("Emily Carter")));
        waitForTask(toAnna.sendText(QStringLiteral("the original")));
        const im::MessageRecord original = toAnna.state().messages.last();
        const ChatReply reply =
            ChatReply::quoting(original.msgID, QStringLiteral("c2c"), QStringLiteral("王小明"),
                               QStringLiteral("the original"));
        // The quote travels beside the text as encoded data, so the body remains "the answer" and
        // the receiver decodes the reference separately.
        waitForTask(toAnna.sendText(QStringLiteral("the answer"), {}, reply.encode(), original));

        ChatMessageRepository& repository = w->container().read(chatMessageRepositoryProvider);
        // The repository sends without telling the holder. Both the forwarded and the merged
        // message are therefore added by hand, or Wang's list would end at five.
        const im::MessageRecord forwarded =
            waitForTask(repository.forwardMessage(original, c2c(kAnnaId)));
        waitForTask(toAnna.appendSentMessages({forwarded}));
        const im::MessageRecord merged = waitForTask(repository.sendMergedForwardMessage(
            {QStringLiteral("王小明: the original")}, QStringLiteral("[Chat History]"), {original},
            QStringLiteral("c2c_") + kAnnaId, kWangId, c2c(kAnnaId), QStringLiteral("Chat")));
        waitForTask(toAnna.appendSentMessages({merged}));
        // Image, document, card, original, answer, forwarded copy and merged history make seven.
        // Anna's list is read by these positions, so a new send in between would shift the indexes
        // below.
        QCOMPARE(toAnna.state().messages.size(), 7);

        QTRY_COMPARE_WITH_TIMEOUT(a->state(c2c(kWangId)).messages.size(), 7, kWait);
        const QList<im::MessageRecord> got = a->state(c2c(kWangId)).messages;
        const auto image0 = parseChatFileMessage(got.at(0));
        // The image carries a public address and can be fetched directly. The document has none
        // and has to be downloaded with a ticket.
        QVERIFY(image0 && image0->publicUrl);
        QCOMPARE(image0->fileName, QStringLiteral("red.png"));
        QCOMPARE(fetch(*image0->publicUrl), imageBytes);
        const auto doc = parseChatFileMessage(got.at(1));
        QVERIFY(doc && !doc->publicUrl);
        FileUploadRepository& files = a->container().read(fileUploadRepositoryProvider);
        // The ticket is asked for in Anna's session with the ids from the message she received, so
        // this also shows that the receiver has access to the file.
        const DownloadTicket ticket =
            waitForTask(files.createDownload(doc->conversationId, doc->fileId));
        const QString downloaded = waitForTask(files.downloadToCache(dir.path(), ticket));
        QFile downloadedFile(downloaded);
        QVERIFY(downloadedFile.open(QIODevice::ReadOnly));
        QCOMPARE(downloadedFile.readAll(), QByteArray("meeting notes\n"));
        const auto card = parseChatContactCardMessage(got.at(2));
        QVERIFY(card);
        QCOMPARE(card->userId, kEmilyId);
        QCOMPARE(textOf(got.at(3)), QStringLiteral("the original"));
        QCOMPARE(textOf(got.at(4)), QStringLiteral("the answer"));
        // The decoded quote must equal the one Wang built, which checks encoding, transport and
        // decoding in one go.
        QCOMPARE(ChatReply::decode(got.at(4).cloudCustomData), std::optional(reply));
        QCOMPARE(textOf(got.at(5)), QStringLiteral("the original"));
        QCOMPARE(got.at(6).elemType, im::ElemType::Merger);

        // A mention in the group reaches both members, naming only Anna.
        waitForTask(w->chat(group(groupId)).sendText(QStringLiteral("@Анна look"), {kAnnaId}));
        for (LiveProgram* member : {a.get(), e.get()}) {
            QTRY_COMPARE_WITH_TIMEOUT(texts(member->state(group(groupId)).messages),
                                      QStringList{QStringLiteral("@Анна look")}, kWait);
            // The mention list travels in the message and is the same for both members. Emily can
            // thus tell that she was not the one mentioned.
            QCOMPARE(member->state(group(groupId)).messages.last().groupAtUserList,
                     QStringList{kAnnaId});
        }
    }

    void pinsTravelAndForgedOnesChangeNothing()
    {
        auto w = wang();
        auto a = anna();
        auto e = emily();
        QVERIFY(w && a && e);
        const QString groupId = w->im->createGroup({kAnnaId, kEmilyId});
        const ChatTarget team = group(groupId);
        for (LiveProgram* member : {w.get(), a.get(), e.get()}) {
            QVERIFY(ready(*member, team));
        }
        waitForTask(w->chat(team).sendText(QStringLiteral("the plan")));
        const QString key = w->state(team).messages.last().msgID;
        // Emily's list is awaited because she takes the next steps: the forged syncs and later the
        // unpin.
        QTRY_COMPARE_WITH_TIMEOUT(e->state(team).messages.size(), 1, kWait);

        waitForTask(
            w->chat(team).pinMessage(key, QStringLiteral("王小明"), QStringLiteral("the plan")));
        // The member who pins sees it as soon as the task ends. The others get it through the sync
        // message and are polled.
        QCOMPARE(w->state(team).pinnedMessage->messageId, key);
        for (LiveProgram* member : {a.get(), e.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(member->state(team).pinnedMessage.has_value(), kWait);
            QCOMPARE(member->state(team).pinnedMessage->messageId, key);
            QCOMPARE(member->state(team).pinnedMessage->content, QStringLiteral("the plan"));
        }

        // Syncs that name another chat, and a one-to-one sync from someone who is not the
        // partner, change nothing; none of them shows in the list.
        const QString otherGroup = e->im->createGroup({kAnnaId});
        // Sent into the team's chat but naming another group. If the holder went by the place of
        // delivery alone, this would remove the team's pin.
        e->postCustom(pinData("unpinned", QStringLiteral("group_") + otherGroup, key, {}, {}),
                      team);
        e->postCustom(pinData("pinned", QStringLiteral("c2c_") + kAnnaId, key,
                              QStringLiteral("Emily"), QStringLiteral("forged")),
                      team);
        // Both one-to-one chats are opened before the forged sync is sent: the one it arrives in
        // and the one it names. A pin in either of them would be caught.
        QVERIFY(ready(*w, c2c(kAnnaId)));
        QVERIFY(ready(*w, c2c(kEmilyId)));
        e->postCustom(pinData("pinned", QStringLiteral("c2c_") + kAnnaId, QStringLiteral("x"),
                              QStringLiteral("Emily"), QStringLiteral("forged")),
                      c2c(kWangId));
        // An ordinary text posted after the forged syncs. Nothing visible follows from a sync that
        // is ignored, so the arrival of this text tells when to check.
        const im::MessageRecord marker = e->postText(QStringLiteral("after"), team);
        QVERIFY(!marker.msgID.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(findByMsgId(a->state(team).messages, marker.msgID), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(findByMsgId(w->state(team).messages, marker.msgID), kWait);
        for (LiveProgram* member : {w.get(), a.get()}) {
            QCOMPARE(member->state(team).pinnedMessage->messageId, key);
            QCOMPARE(member->state(team).pinnedMessage->content, QStringLiteral("the plan"));
            // The two texts are there and nothing more. The helper skips other kinds, so this
            // compares the order and content of texts.
            QCOMPARE(texts(member->state(team).messages),
                     (QStringList{QStringLiteral("the plan"), QStringLiteral("after")}));
        }
        QVERIFY(!w->state(c2c(kEmilyId)).pinnedMessage);
        QVERIFY(!w->state(c2c(kAnnaId)).pinnedMessage);

        // Any member may unpin; everyone follows.
        QTest::qWait(1100);
        waitForTask(e->chat(team).unpinMessage());
        for (LiveProgram* member : {w.get(), a.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(!member->state(team).pinnedMessage, kWait);
        }
    }

    void anUnpinIsNotUndoneByAnOlderPinFurtherUp()
    {
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        const QString groupId = w->im->createGroup({kAnnaId});
        const ChatTarget team = group(groupId);
        QVERIFY(ready(*w, team));
        waitForTask(w->chat(team).sendText(QStringLiteral("pinned one")));
        const QString key = w->state(team).messages.last().msgID;
        waitForTask(
            w->chat(team).pinMessage(key, QStringLiteral("王小明"), QStringLiteral("pinned one")));
        // A full page of fillers followed by the unpin pushes the pin off the newest page. With a
        // page of 20, that page holds the unpin and fillers 1 to 19, and above it are filler 0,
        // the pin and the text.
        for (int i = 0; i < ChatNotifier::kPageSize; ++i) {
            w->postText(QStringLiteral("filler %1").arg(i), team);
        }
        // Puts the unpin in a later second than the pin, as times are compared in seconds.
        QTest::qWait(1100);
        waitForTask(w->chat(team).unpinMessage());

        // Anna opens the chat afterwards: the newest page holds the unpin, the page above it
        // the older pin.
        QVERIFY(ready(*a, team));
        QVERIFY(a->state(team).hasMore);
        QVERIFY(!a->state(team).pinnedMessage);
        // Loads the page with the older pin. A holder that took each sync as it came, without
        // comparing times, would show the pin again here.
        waitForTask(a->chat(team).loadMore());
        QVERIFY(texts(a->state(team).messages).contains(QStringLiteral("pinned one")));
        QVERIFY(!a->state(team).pinnedMessage);
        // The text is already in the list by now, so the jump finds it without another load and
        // highlights it.
        QVERIFY(waitForTask(a->chat(team).jumpToMessage(key)));
        QCOMPARE(a->state(team).highlightMessageId, std::optional(key));
    }

    void aFailedSendStaysAndIsRetried()
    {
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        ContactsRepository& annasContacts = a->container().read(contactsRepositoryProvider);
        // The block makes the service refuse Wang's texts, so the failure comes from the server
        // and is not simulated in the program.
        QVERIFY(waitForTask(annasContacts.addToBlacklist(kWangId)));
        ChatNotifier& toAnna = w->chat(c2c(kAnnaId));
        QVERIFY(ready(*w, c2c(kAnnaId)));

        // A refused text does not throw. It stays in the list marked as failed, and the reason is
        // given in the state.
        waitForTask(toAnna.sendText(QStringLiteral("are you there?")));
        waitForTask(toAnna.sendText(QStringLiteral("hello?")));
        // The counter goes up with each failure. The key is the same both times, so the counter is
        // what shows that a second failure has happened.
        QCOMPARE(toAnna.state().sendFailureSeq, 2);
        QCOMPARE(toAnna.state().sendFailureKey,
                 std::optional(QStringLiteral("chatSendBlockedByRecipient")));
        QCOMPARE(texts(toAnna.state().messages),
                 (QStringList{QStringLiteral("are you there?"), QStringLiteral("hello?")}));
        const QString failedKey = *chatMessageKey(toAnna.state().messages.first());
        QCOMPARE(toAnna.state().outgoingSendStatus.value(failedKey), ChatState::kSendFailed);

        QVERIFY(waitForTask(annasContacts.removeFromBlacklist(kWangId)));
        waitForTask(toAnna.retrySendText(failedKey));
        // The retried text moves from first to last place, since it is now the newest thing sent.
        // The other failed text keeps its state.
        QCOMPARE(texts(toAnna.state().messages),
                 (QStringList{QStringLiteral("hello?"), QStringLiteral("are you there?")}));
        QVERIFY(!toAnna.state().outgoingSendStatus.contains(failedKey));
        QVERIFY(!toAnna.state().messages.last().msgID.isEmpty());
        QVERIFY(ready(*a, c2c(kWangId)));
        // Anna's chat is first opened here and shows one text: the refused "hello?" was not stored
        // for her.
        QTRY_COMPARE_WITH_TIMEOUT(texts(a->state(c2c(kWangId)).messages),
                                  QStringList{QStringLiteral("are you there?")}, kWait);
    }

    void whatArrivesDuringTheFirstLoadIsKept()
    {
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        QVERIFY(ready(*a, c2c(kWangId)));
        // These are posted before Wang's chat is opened, so his holder can get them only from its
        // first page.
        for (int i = 0; i < 3; ++i) {
            a->postText(QStringLiteral("old %1").arg(i), c2c(kWangId));
        }
        // The block stops what Wang sends to Anna, while her own messages to him still go through.
        // The test needs both at the same time.
        QVERIFY(
            waitForTask(a->container().read(contactsRepositoryProvider).addToBlacklist(kWangId)));

        // The holder is made and used in one go: the text goes out (and fails) and Anna's
        // message arrives before the newest page is in.
        ChatNotifier& toAnna = w->chat(c2c(kAnnaId));
        QCOMPARE(toAnna.state().status, ChatStatus::loading);
        // Not awaited, so the send and Anna's message are both under way while the first page is
        // still loading.
        auto sending = toAnna.sendText(QStringLiteral("typed at once"));
        const im::MessageRecord incoming = a->postText(QStringLiteral("meanwhile"), c2c(kWangId));
        waitForTask(std::move(sending));
        // "old 0" can come only from the page, so its presence means that the page has been merged
        // into what was already there.
        QTRY_VERIFY_WITH_TIMEOUT(texts(toAnna.state().messages).contains(QStringLiteral("old 0")),
                                 kWait);
        QCOMPARE(toAnna.state().status, ChatStatus::ready);
        const QStringList shown = texts(toAnna.state().messages);
        QVERIFY(findByMsgId(toAnna.state().messages, incoming.msgID));
        // The order is not checked, as the failed text and Anna's message may carry the same
        // second. What counts is that the page did not replace them.
        QVERIFY2(shown.contains(QStringLiteral("typed at once")), qPrintable(shown.join(", ")));
        QVERIFY(shown.contains(QStringLiteral("old 0")));
        // The failed mark must survive the merge along with the text, or the user would have no
        // way to retry it.
        QCOMPARE(toAnna.state().outgoingSendStatus.size(), 1);
        QCOMPARE(toAnna.state().outgoingSendStatus.begin().value(), ChatState::kSendFailed);
    }

    void messagesHeldBackWhileReadingOlderOnes()
    {
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        w->open(c2c(kAnnaId));
        ChatNotifier& chat = w->chat(c2c(kAnnaId));
        QVERIFY(ready(*w, c2c(kAnnaId)));
        // Says that the user has scrolled up. From here on new messages collect in
        // deferredTailMessages, so the list doesn't move under the reader.
        chat.setScrollNearBottom(false);
        for (const QString& text : {QStringLiteral("one"), QStringLiteral("two")}) {
            a->postText(text, c2c(kWangId));
        }
        QTRY_COMPARE_WITH_TIMEOUT(chat.state().deferredTailMessages.size(), 2, kWait);
        QVERIFY(chat.state().messages.isEmpty());
        // Going back to the bottom moves the held messages into the list at once and in order, so
        // the checks below need no wait.
        chat.setScrollNearBottom(true);
        QCOMPARE(texts(chat.state().messages), (QStringList{"one", "two"}));
        QVERIFY(chat.state().deferredTailMessages.isEmpty());
    }

    void malformedPayloadsNeverBreakTheHolder_data()
    {
        QTest::addColumn<QString>("data");
        // Tells whether the message appears in the list. A payload the holder doesn't accept as
        // one of its own is kept as an ordinary message; one taken for a sync is hidden.
        QTest::addColumn<bool>("shown");
        QTest::newRow("not json") << "{\"biz\":\"varmesh.file\"," << true;
        QTest::newRow("array") << "[1,2,3]" << true;
        QTest::newRow("file with a text size")
            << R"({"biz":"varmesh.file","file_id":"f","file_name":"a","size_bytes":"9"})" << true;
        // The number is valid JSON but far beyond any 64-bit integer, so a plain conversion to a
        // file size would overflow.
        QTest::newRow("file with a huge size")
            << R"({"biz":"varmesh.file","file_id":"f","file_name":"a",)"
               R"("conversation_id":"c2c_u1000001","size_bytes":1e308})"
            << true;
        QTest::newRow("card with a number id")
            << R"({"biz":"varmesh.contact_card","user_id":5,"nickname":"x"})" << true;
        // The action is compared with its letter case, so "PINNED" is not a known action and the
        // message stays visible.
        QTest::newRow("pin with an unknown action")
            << R"({"biz":"varmesh.message_pin","action":"PINNED","conversation_id":"c2c_u1"})"
            << true;
        // The one row that is hidden: action and conversation are enough to treat it as a pin
        // sync. With no message id it must still not set a pin.
        QTest::newRow("pin without ids")
            << R"({"biz":"varmesh.message_pin","action":"pinned","conversation_id":"c2c_u1000001"})"
            << false;
        QTest::newRow("language sync in German")
            << R"({"biz":"varmesh.peer_translation_preference","target_language":"de"})" << true;
        QTest::newRow("to-do event from a user")
            << R"({"biz":"varmesh.group_todo","action":"created","conversation_id":"c2c_u1",)"
               R"("todo":{"id":"t","title":"x"}})"
            << true;
        // 5000 opening brackets and no closing one. It tests that the parser gives up on such
        // depth instead of exhausting the stack.
        QTest::newRow("deeply nested") << QString(5000, u'[') << true;
    }

    void malformedPayloadsNeverBreakTheHolder()
    {
        QFETCH(QString, data);
        QFETCH(bool, shown);
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        w->open(c2c(kAnnaId));
        QVERIFY(ready(*w, c2c(kAnnaId)));
        const im::MessageRecord odd = a->postCustom(data, c2c(kWangId));
        // The service accepts the odd payload as it is, so the test really reaches the receiving
        // holder and doesn't end at the sender.
        QVERIFY(!odd.msgID.isEmpty());
        const im::MessageRecord after = a->postText(QStringLiteral("still here"), c2c(kWangId));
        // The plain text is posted second. Once it shows, the odd message has been dealt with and
        // the holder is still taking in new ones.
        QTRY_VERIFY_WITH_TIMEOUT(findByMsgId(w->state(c2c(kAnnaId)).messages, after.msgID), kWait);
        const ChatState& state = w->state(c2c(kAnnaId));
        QCOMPARE(findByMsgId(state.messages, odd.msgID) != nullptr, shown);
        // Holds for all rows, including both pin payloads: neither a wrong action nor a missing id
        // may leave a pinned message behind.
        QVERIFY(!state.pinnedMessage);
        QVERIFY(!state.peerTargetLanguage || *state.peerTargetLanguage != u"de");
        QCOMPARE(state.status, ChatStatus::ready);
    }

    void partnerLanguageFollowsTheSettings()
    {
        auto w = wang();
        auto a = anna();
        QVERIFY(w && a);
        QVERIFY(ready(*w, c2c(kAnnaId)));
        QVERIFY(ready(*a, c2c(kWangId)));
        // The code is given in capitals and must come out as "ru" in Wang's own state and also in
        // what Anna's side receives.
        waitForTask(w->chat(c2c(kAnnaId))
                        .applyTranslationSettings(false, true, false, QStringLiteral("RU")));
        const ChatState& mine = w->state(c2c(kAnnaId));
        QCOMPARE(mine.targetLanguage, QStringLiteral("ru"));
        QVERIFY(!mine.sessionAutoTranslate && mine.comparisonTranslationExpanded);
        // Anna's holder was open before the change, so the new language has to reach it while it
        // is running.
        QTRY_COMPARE_WITH_TIMEOUT(a->state(c2c(kWangId)).peerTargetLanguage,
                                  std::optional(QStringLiteral("ru")), kWait);

        // A new holder of each side starts from what was stored and fetched.
        w->container().invalidate(chatProvider(c2c(kAnnaId)));
        a->container().invalidate(chatProvider(c2c(kWangId)));
        QVERIFY(ready(*w, c2c(kAnnaId)));
        QVERIFY(ready(*a, c2c(kWangId)));
        QCOMPARE(w->state(c2c(kAnnaId)).targetLanguage, QStringLiteral("ru"));
        // The switch was turned off by the call above, so finding it off again shows that the
        // setting was stored per chat and not just kept in memory.
        QVERIFY(!w->state(c2c(kAnnaId)).sessionAutoTranslate);
        QCOMPARE(a->state(c2c(kWangId)).peerTargetLanguage, std::optional(QStringLiteral("ru")));
    }
};

// Supplies the event loop that the waits and network replies run on, and the moc include below
// completes the class declared in this source file.
QTEST_MAIN(ChatNotifierLiveTest)
#include "tst_chat_notifier_live.moc"
