// The chat page's row model following a chat holder's states: what each change tells the view
// (inserts, removals, roles that changed), never a reset.

#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "im/message_factory.h"
#include "support/qml_host.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {

// The one conversation the tests run on. message() takes its id both as the peer's sender id and
// as the userID of each record.
const ChatTarget kChat{ChatKind::c2c, QStringLiteral("u1000001"), QStringLiteral("Wang")};
const qint64 kDay = 86400;

// Noon keeps the small offsets the tests add, a few seconds, inside one calendar day. Subtracting
// kDay lands on an earlier date even when a clock change makes that day an hour longer or shorter.
qint64 noon()
{
    const QDateTime today(QDate::currentDate(), QTime(12, 0));
    return today.toSecsSinceEpoch();
}

// The id doubles as the text, so a record is recognisable by its key alone. Only own messages get
// another sender; userID stays the peer's in both directions, because it names the conversation.
im::MessageRecord message(const QString& id, qint64 time, bool own = false)
{
    im::MessageRecord record = im::MessageFactory::blank();
    record.msgID = id;
    record.timestamp = time;
    record.status = im::MessageStatus::Sent;
    record.isSelf = own;
    record.sender = own ? QStringLiteral("u1000002") : kChat.id;
    record.userID = kChat.id;
    record.setElement(im::TextElem{id});
    return record;
}

// Messages go in oldest first. The model numbers its rows the other way round, so message i of n
// sits at row n - 1 - i when nothing is below the messages.
ChatState ready(QList<im::MessageRecord> messages)
{
    ChatState state;
    state.status = ChatStatus::ready;
    state.messages = std::move(messages);
    return state;
}

// Reads from row 0 up, so the newest message comes first: a state of a, b, c gives c, b, a.
QStringList keys(const ChatRowModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        result.append(model.messageKeyAt(row));
    }
    return result;
}

// What one change told the view.
struct Told {
    // Both ends of a range are inclusive, as Qt's row signals give them: {0, 2} stands for three
    // rows and {0, 0} for one.
    QList<std::pair<int, int>> inserted;
    QList<std::pair<int, int>> removed;
    // A row with the exact roles named for it, so a test can tell a narrow update from one that
    // touches more than it needs.
    QList<std::pair<int, QList<int>>> changed;
    int resets = 0;
};

} // namespace

// Each test gets a fresh host and model from init(). The signal handlers connected there write to
// m_told, and apply() empties it before a state goes in, so a returned Told describes that one
// change.
class TestChatRowModel : public QObject {
    Q_OBJECT

private:
    // Declared ahead of the host because the container is given a raw pointer to it. Members are
    // destroyed in reverse order, so the fake outlives the container that refers to it.
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    std::unique_ptr<QmlHost> m_host;
    std::unique_ptr<ChatRowModel> m_model;
    Told m_told;

    // The copy is taken straight after setState(), so the model has to emit its signals within
    // that call; a change told later would be missing from the result.
    Told apply(const ChatState& state)
    {
        m_told = {};
        m_model->setState(state);
        return m_told;
    }

private Q_SLOTS:
    void init()
    {
        m_host = std::make_unique<QmlHost>();
        // The override goes in before the model is built on this container, so whatever the model
        // reads from it meets the fake.
        m_host->container().overrideWithValue(packageInfoProvider,
                                              static_cast<PackageInfo*>(&m_packageInfo));
        m_model = std::make_unique<ChatRowModel>(m_host->container(), kChat);
        // The tester checks the model's signals and indexes during every change and reports a
        // breach as a test failure. Having the model as its parent ties its lifetime to the
        // model's.
        new QAbstractItemModelTester(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_model.get());
        connect(m_model.get(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) {
                    m_told.inserted.append({first, last});
                });
        connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    m_told.removed.append({first, last});
                });
        connect(m_model.get(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    // Told keeps one row per change, so a signal spanning several rows fails here.
                    // QCOMPARE returns from the lambda only: the test is marked as failed, but its
                    // body runs on.
                    QCOMPARE(from.row(), to.row());
                    m_told.changed.append({from.row(), roles});
                });
        connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { ++m_told.resets; });
    }

    void cleanup()
    {
        // The model was built on the host's container, so it has to go first.
        m_model.reset();
        m_host.reset();
    }

    void followsTheHolderRowByRow()
    {
        const qint64 t = noon();
        QList<im::MessageRecord> list{message("a", t), message("b", t + 1),
                                      message("c", t + 2, true)};
        Told told = apply(ready(list));
        // Filling an empty model is told as a single insert of all three rows, not as a reset.
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{0, 2}}));
        QCOMPARE(keys(*m_model), (QStringList{"c", "b", "a"}));

        // A new message: one row at the bottom, nothing else.
        list.append(message("d", t + 3));
        told = apply(ready(list));
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{0, 0}}));
        QVERIFY(told.changed.isEmpty());
        QVERIFY(told.removed.isEmpty());

        // A read receipt changes the read mark of its row only.
        list[2].needReadReceipt = true;
        list[2].isPeerRead = true;
        told = apply(ready(list));
        QCOMPARE(told.changed,
                 (QList<std::pair<int, QList<int>>>{{1, {ChatRowModel::ReadShownRole}}}));
        QVERIFY(m_model->data(m_model->index(1), ChatRowModel::ReadShownRole).toBool());

        // A translation changes its row's translation only.
        ChatState translated = ready(list);
        MessageTranslation translation;
        translation.status = MessageTranslationStatus::loading;
        // Translations are keyed by message id, apart from the records themselves. "b" has index 1
        // of 4, hence row 2.
        translated.translations.insert(QStringLiteral("b"), translation);
        told = apply(translated);
        QCOMPARE(told.changed,
                 (QList<std::pair<int, QList<int>>>{{2, {ChatRowModel::TranslationRole}}}));

        // Loading older messages: a loading row at the top, then the page in its place.
        ChatState loading = translated;
        loading.isLoadingMore = true;
        told = apply(loading);
        // The four messages hold rows 0 to 3, so the loading row takes 4, above the oldest
        // message.
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{4, 4}}));
        QCOMPARE(m_model->kindAt(4), ChatRowModel::RowKind::Loading);
        QList<im::MessageRecord> older{message("y", t - 2 * kDay), message("z", t - kDay)};
        ChatState paged = translated;
        paged.messages = older + list;
        // The state drops the loading flag and gains two messages at once. The loading row leaves
        // row 4, and "z" and "y" come in at 4 and 5, while the rows below keep their numbers.
        told = apply(paged);
        QCOMPARE(told.removed, (QList<std::pair<int, int>>{{4, 4}}));
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{4, 5}}));
        QCOMPARE(keys(*m_model), (QStringList{"d", "c", "b", "a", "z", "y"}));
        // "a" now has an older neighbour of another day: its separator stays; "z" gets its own.
        QVERIFY(!m_model->data(m_model->index(3), ChatRowModel::SeparatorTextRole)
                     .toString()
                     .isEmpty());
        QVERIFY(!m_model->data(m_model->index(4), ChatRowModel::SeparatorTextRole)
                     .toString()
                     .isEmpty());
        // "b" follows "a" by one second on the same day, so it gets no separator.
        QVERIFY(
            m_model->data(m_model->index(2), ChatRowModel::SeparatorTextRole).toString().isEmpty());

        // An upload below the newest message, its progress, its end.
        ChatState uploading = paged;
        uploading.pendingUploads = {PendingFileUpload(QStringLiteral("u1"), QStringLiteral("a.pdf"),
                                                      10, QStringLiteral("/tmp/a.pdf"))};
        told = apply(uploading);
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{0, 0}}));
        QCOMPARE(m_model->kindAt(0), ChatRowModel::RowKind::PendingFile);
        uploading.pendingUploads[0] = uploading.pendingUploads[0].copyWith(0.5);
        told = apply(uploading);
        QCOMPARE(told.changed.size(), 1);
        QCOMPARE(told.changed.first().first, 0);
        // Only the presence of the progress role is asked for here, so other roles may change
        // along with it.
        QVERIFY(told.changed.first().second.contains(ChatRowModel::UploadProgressRole));
        QCOMPARE(m_model->data(m_model->index(0), ChatRowModel::UploadProgressRole).toDouble(),
                 0.5);

        // A sent message replaces its local copy: the row goes and the sent one comes.
        ChatState sending = paged;
        // With no msgID yet, the row's key comes from the local id set on the next line.
        im::MessageRecord local = message(QString(), t + 4, true);
        local.id = QStringLiteral("local-1");
        local.status = im::MessageStatus::Sending;
        sending.messages.append(local);
        told = apply(sending);
        // This state is built from paged, which has no upload. The row removed is therefore the
        // upload's, and the one inserted is the local message.
        QCOMPARE(told.removed, (QList<std::pair<int, int>>{{0, 0}}));
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{0, 0}}));
        QCOMPARE(m_model->messageKeyAt(0), QStringLiteral("local-1"));
        ChatState sent = paged;
        sent.messages.append(message("e", t + 4, true));
        // The key changes from "local-1" to "e", so the model treats it as another row rather than
        // as an update of the old one.
        told = apply(sent);
        QCOMPARE(told.removed, (QList<std::pair<int, int>>{{0, 0}}));
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{0, 0}}));
        QCOMPARE(keys(*m_model).first(), QStringLiteral("e"));

        // A recall turns its row into the notice: the view needs another delegate for it, so
        // the row goes and comes back in its place.
        ChatState recalled = sent;
        for (im::MessageRecord& record : recalled.messages) {
            if (record.msgID == u"b") {
                record.status = im::MessageStatus::Recalled;
            }
        }
        // Looked up before the change, so that the removal and the insert can both be held against
        // the row's old place. Of seven messages "b" has index 3, so the row is 3.
        const int recalledRow = m_model->rowOfMessage(QStringLiteral("b"));
        told = apply(recalled);
        QCOMPARE(told.removed, (QList<std::pair<int, int>>{{recalledRow, recalledRow}}));
        QCOMPARE(told.inserted, (QList<std::pair<int, int>>{{recalledRow, recalledRow}}));
        QVERIFY(told.changed.isEmpty());
        QCOMPARE(m_model->kindAt(recalledRow), ChatRowModel::RowKind::Revoked);

        // A highlight and the shown time touch their rows' roles only.
        ChatState highlighted = recalled;
        highlighted.highlightMessageId = QStringLiteral("a");
        told = apply(highlighted);
        QCOMPARE(told.changed,
                 (QList<std::pair<int, QList<int>>>{{m_model->rowOfMessage(QStringLiteral("a")),
                                                     {ChatRowModel::HighlightedRole}}}));
        // setTimeShownKey() does not go through apply(), so the record of the previous change is
        // cleared by hand.
        m_told = {};
        m_model->setTimeShownKey(QStringLiteral("d"));
        QCOMPARE(m_told.changed,
                 (QList<std::pair<int, QList<int>>>{
                     {m_model->rowOfMessage(QStringLiteral("d")), {ChatRowModel::ShowTimeRole}}}));
        QCOMPARE(m_told.resets, 0);
    }

    void messagesWithoutTimeForceASeparatorOnTheNext()
    {
        const qint64 t = noon();
        // A timestamp of 0 stands for a message without a time. It gets no separator itself, but
        // "b" gets one although it is only a second later than "a", since its direct neighbour
        // gives no time to compare with.
        apply(ready({message("a", t), message("notime", 0), message("b", t + 1)}));
        QCOMPARE(keys(*m_model), (QStringList{"b", "notime", "a"}));
        const auto separated = [this](int row) {
            return !m_model->data(m_model->index(row), ChatRowModel::SeparatorTextRole)
                        .toString()
                        .isEmpty();
        };
        // Row 2 is "a", the oldest message, which has nothing before it and so carries a
        // separator.
        QVERIFY(separated(2));
        QVERIFY(!separated(1));
        QVERIFY(separated(0));
    }

    void aReplyToARecalledMessageIsUnavailable()
    {
        const qint64 t = noon();
        im::MessageRecord original = message("orig", t);
        im::MessageRecord reply = message("reply", t + 1);
        // The quote travels as encoded text in the reply's custom data and names the quoted
        // message by its id, "orig".
        reply.cloudCustomData =
            ChatReply::quoting(QStringLiteral("orig"), QStringLiteral("c2c:a:b"),
                               QStringLiteral("W"), QStringLiteral("x"))
                .encode();
        apply(ready({original, reply}));
        QVERIFY(!m_model->data(m_model->index(0), ChatRowModel::ReplyUnavailableRole).toBool());
        original.status = im::MessageStatus::Recalled;
        // The reply record is the same as before; only the original's status differs. The reply's
        // row must therefore be worked out from the quoted message's current state, not from the
        // reply alone.
        apply(ready({original, reply}));
        QVERIFY(m_model->data(m_model->index(0), ChatRowModel::ReplyUnavailableRole).toBool());
    }
};

QTEST_MAIN(TestChatRowModel)
#include "tst_chat_row_model.moc"
