// Method channels over the messenger: values, errors and not-implemented answers, answers that
// come later, and the guarantee that nothing runs inside the call itself.

#include "cbor_samples.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/method_channel.h"
#include "core/platform/standard_method_codec.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The channel and the raw messenger calls in reportsUnreadableMessages must use the same name,
// since that is how a message finds its handler.
const QString kChannel = QStringLiteral("varmesh/test");

// Holds a handler's answer back until the test opens it.
class Gate : public QObject {
    Q_OBJECT

public:
    // A handler has to be waiting on opened() already when this runs, because a signal emitted
    // earlier is not kept for a later co_await.
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Answers "echo" with its own arguments and turns down every other name, so a test can get a
// not-implemented answer from a channel that does have a handler.
MethodChannel::Handler echo() {
    return [](MethodCall call) -> QCoro::Task<MethodResult> {
        if (call.method != QLatin1String("echo")) {
            co_return MethodResult::notImplemented();
        }
        co_return MethodResult::success(call.arguments);
    };
}

// Calls `method` in the callback form and keeps what comes back.
std::shared_ptr<std::optional<MethodResult>>
invoke(const MethodChannel& channel, const QString& method, const QCborValue& arguments = {}) {
    // An empty optional means that no answer has come yet. The callback holds its own reference,
    // so the slot outlives this function and a late answer still has somewhere to go.
    auto result = std::make_shared<std::optional<MethodResult>>();
    channel.invokeMethod(method, arguments, [result](const MethodResult& r) { *result = r; });
    return result;
}

} // namespace

class TestMethodChannel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void carriesEveryValueKind_data() { addCborSampleRows(); }
    // The value makes the trip twice, out as the arguments and back as the result, so a loss in
    // either direction shows up in the one comparison.
    void carriesEveryValueKind() {
        QFETCH(QCborValue, value);
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);
        channel.setMethodCallHandler(echo());

        // waitFor runs an event loop until the task is done. Blocking without one would hang,
        // since the answer is delivered from the event loop.
        const MethodResult result =
            QCoro::waitFor(channel.invokeMethod(QStringLiteral("echo"), value));

        QVERIFY(result.isSuccess());
        QVERIFY(sameCbor(result.value(), value));
    }

    void answersAnError() {
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);
        // Code, message and details are all filled, with non-ASCII text and a map, so that each of
        // the three parts is seen to come back.
        channel.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodResult> {
            co_return MethodResult::error(QStringLiteral("DENIED"), QStringLiteral("拒绝"),
                                          QCborMap{{QStringLiteral("retry"), false}});
        });

        const MethodResult result = QCoro::waitFor(channel.invokeMethod(QStringLiteral("any")));

        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), QStringLiteral("DENIED"));
        QCOMPARE(result.errorMessage(), QStringLiteral("拒绝"));
        QCOMPARE(result.errorDetails(), QCborValue(QCborMap{{QStringLiteral("retry"), false}}));
    }

    void answersNotImplemented_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("unknown method") << QStringLiteral("unknown method");
        QTest::newRow("no handler") << QStringLiteral("no handler");
        QTest::newRow("handler removed") << QStringLiteral("handler removed");
        QTest::newRow("messenger gone") << QStringLiteral("messenger gone");
    }
    // The "no handler" row has no branch below: it leaves the channel just as it was built.
    void answersNotImplemented() {
        QFETCH(QString, setup);
        // Held by pointer so that one row can destroy the messenger while the channel still
        // exists. A call on such a channel must still be answered.
        auto messenger = std::make_unique<BinaryMessenger>();
        const MethodChannel channel(kChannel, messenger.get());
        QString method = QStringLiteral("echo");
        if (setup == QLatin1String("unknown method")) {
            channel.setMethodCallHandler(echo());
            method = QStringLiteral("shout");
        } else if (setup == QLatin1String("handler removed")) {
            channel.setMethodCallHandler(echo());
            // An empty handler takes the registration away, so the call ends like one on a channel
            // that never had a handler.
            channel.setMethodCallHandler({});
        } else if (setup == QLatin1String("messenger gone")) {
            messenger.reset();
        }

        const MethodResult result = QCoro::waitFor(channel.invokeMethod(method, 1));

        QVERIFY(result.isNotImplemented());
    }

    void waitsForAHandlerThatAnswersLater() {
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);
        Gate gate;
        // The coroutine takes `call` by value, so the arguments are still there after the wait.
        // The gate is only referenced and has to outlive the handler.
        channel.setMethodCallHandler([&gate](MethodCall call) -> QCoro::Task<MethodResult> {
            co_await qCoro(&gate, &Gate::opened);
            co_return MethodResult::success(call.arguments);
        });

        const auto result = invoke(channel, QStringLiteral("slow"), QStringLiteral("later"));
        // Gives the handler time to start and reach its co_await. Opening the gate before that
        // would lose the signal, and the answer would never come.
        QTest::qWait(50);
        QVERIFY(!result->has_value());

        gate.open();
        QTRY_VERIFY(result->has_value());
        QVERIFY((*result)->isSuccess());
        QCOMPARE((*result)->value(), QCborValue(QStringLiteral("later")));
    }

    void runsNothingInsideTheCall() {
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);
        bool handlerRan = false;
        // Starts as true so that the last check can pass only if the handler ran and wrote false
        // here.
        bool resultHadArrivedInHandler = true;
        std::shared_ptr<std::optional<MethodResult>> result;
        // The handler reads `result` through a reference, and that pointer is filled only when
        // invoke() returns. Run inside the call, the handler would meet a null pointer.
        channel.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
            handlerRan = true;
            resultHadArrivedInHandler = result->has_value();
            co_return MethodResult::success(true);
        });

        result = invoke(channel, QStringLiteral("now"));

        // No event loop has run since the call, so neither the handler nor the callback may have
        // had its turn.
        QVERIFY(!handlerRan);
        QVERIFY(!result->has_value());
        QTRY_VERIFY(result->has_value());
        QVERIFY(handlerRan);
        QVERIFY(!resultHadArrivedInHandler);
    }

    void answersAFailingHandlerWithAnError() {
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);
        channel.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodResult> {
            // The short sleep makes the exception leave a coroutine that has already been
            // suspended and resumed, not one still in its first run.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("sign-out crashed");
        });
        // Has to be set before the call. It also acts as a check: Qt Test fails the test if the
        // announced warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sign-out crashed")));

        const MethodResult result = QCoro::waitFor(channel.invokeMethod(QStringLiteral("quit")));

        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), MethodChannel::kHandlerErrorCode);
        QCOMPARE(result.errorMessage(), QStringLiteral("sign-out crashed"));
    }

    void reportsUnreadableMessages() {
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);

        // Registers on the messenger directly, beneath the channel, so the reply reaches the
        // channel as bytes that no codec has encoded.
        messenger.setMessageHandler(kChannel, [](const QByteArray&, BinaryMessenger::Reply reply) {
            reply(QByteArray("not an envelope"));
        });
        const MethodResult badReply = QCoro::waitFor(channel.invokeMethod(QStringLiteral("m")));
        QVERIFY(badReply.isError());
        QCOMPARE(badReply.errorCode(), MethodChannel::kInvalidReplyCode);

        // Takes the place of the raw handler above, as both are registered under the same channel
        // name.
        channel.setMethodCallHandler(echo());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unreadable call")));
        QByteArray reply;
        // Sends past the channel's encoding. The byte ff is the CBOR "break" code, which means
        // nothing without an open item.
        messenger.send(kChannel, QByteArray("\xff", 1),
                       [&reply](const QByteArray& r) { reply = r; });
        QTRY_VERIFY(!reply.isEmpty());
        // The raw send hands back undecoded bytes, so the test has to open the envelope itself.
        const MethodResult badCall = StandardMethodCodec().decodeEnvelope(reply);
        QVERIFY(badCall.isError());
        QCOMPARE(badCall.errorCode(), MethodChannel::kInvalidCallCode);
    }

    void keepsAReplacedHandlerAliveUntilItAnswers() {
        BinaryMessenger messenger;
        const MethodChannel channel(kChannel, &messenger);
        Gate gate;
        auto captured = std::make_shared<QString>(QStringLiteral("first handler"));
        channel.setMethodCallHandler([&gate, captured](MethodCall) -> QCoro::Task<MethodResult> {
            co_await qCoro(&gate, &Gate::opened);
            co_return MethodResult::success(*captured);
        });
        const auto first = invoke(channel, QStringLiteral("m"));
        // The first call must be suspended at the gate before the handler is replaced; otherwise
        // the test would not cover a handler with an answer still open.
        QTest::qWait(20);

        channel.setMethodCallHandler(echo());
        // With the test's own reference gone, the string lives only through the first handler's
        // capture. A lambda coroutine reads captures from the lambda object, so that object must
        // survive the replacement.
        captured.reset();
        gate.open();

        QTRY_VERIFY(first->has_value());
        QCOMPARE((*first)->value(), QCborValue(QStringLiteral("first handler")));
    }
};

// Starts a QCoreApplication without a GUI, which is enough for the event loop these tests depend
// on.
QTEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_method_channel.moc"
