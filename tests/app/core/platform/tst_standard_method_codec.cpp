// The CBOR method codec: every value kind survives a call and both envelopes, and damaged
// messages are refused with a clear error.

#include "cbor_samples.h"
#include "core/platform/standard_method_codec.h"

#include <QTest>

namespace {

// Two digits make one byte: "8262fffef6" becomes the five bytes 82 62 ff fe f6.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// Writes plain CBOR with no checks on its shape, so the tables below can build messages that the
// codec itself would not write.
QByteArray encode(const QCborValue& value) {
    return value.toCbor();
}

} // namespace

class TestStandardMethodCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void carriesEveryValueKind_data() { addCborSampleRows(); }
    // Each sample is sent through three places: as call arguments, as a success value and as error
    // details.
    void carriesEveryValueKind() {
        QFETCH(QCborValue, value);
        const StandardMethodCodec codec;

        const MethodCall call = codec.decodeMethodCall(
            codec.encodeMethodCall(MethodCall{QStringLiteral("echo"), value}));
        QCOMPARE(call.method, QStringLiteral("echo"));
        QVERIFY(sameCbor(call.arguments, value));

        const MethodResult success = codec.decodeEnvelope(codec.encodeSuccessEnvelope(value));
        QVERIFY(success.isSuccess());
        QVERIFY(sameCbor(success.value(), value));

        // Code and message use non-Latin text and an emoji, so a codec that kept only Latin-1
        // would fail here.
        const MethodResult error = codec.decodeEnvelope(
            codec.encodeErrorEnvelope(QStringLiteral("E_代码"), QStringLiteral("Сбой 💥"), value));
        QVERIFY(error.isError());
        QCOMPARE(error.errorCode(), QStringLiteral("E_代码"));
        QCOMPARE(error.errorMessage(), QStringLiteral("Сбой 💥"));
        QVERIFY(sameCbor(error.errorDetails(), value));
    }

    void carriesMethodNames_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("plain") << QStringLiteral("prepareQuit");
        // An empty method name is a valid name to the codec. QCOMPARE treats null and empty
        // strings as equal, so it does not matter which of the two comes back.
        QTest::newRow("empty") << QString();
        QTest::newRow("non-Latin") << QStringLiteral("выйти/退出/👋");
    }
    void carriesMethodNames() {
        QFETCH(QString, method);
        const StandardMethodCodec codec;
        QCOMPARE(codec.decodeMethodCall(codec.encodeMethodCall(MethodCall{method, {}})).method,
                 method);
    }

    void readsAnErrorWithoutMessage() {
        // An error envelope has four items: the kind 1, the code, the message and the details. A
        // null message is allowed and reads as an empty string.
        const MethodResult result = StandardMethodCodec().decodeEnvelope(
            encode(QCborArray{1, QStringLiteral("E"), QCborValue(QCborValue::Null), QCborValue()}));
        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), QStringLiteral("E"));
        QVERIFY(result.errorMessage().isEmpty());
    }

    void refusesDamagedMethodCalls_data() {
        QTest::addColumn<QByteArray>("message");
        // The argument 12345 takes three bytes in CBOR, 19 30 39. Cutting two off for "cut short"
        // leaves an integer head without its number.
        const QByteArray valid =
            StandardMethodCodec().encodeMethodCall(MethodCall{QStringLiteral("method"), 12345});

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("lone break") << hex("ff");
        // The byte 1c belongs to a range of initial bytes that CBOR reserves, so no item can start
        // with it.
        QTest::newRow("reserved initial byte") << hex("1c");
        QTest::newRow("cut short") << valid.left(valid.size() - 2);
        // The added 00 is a complete CBOR integer. The message before it is intact, so only a
        // check for leftover bytes can refuse this.
        QTest::newRow("trailing bytes") << valid + hex("00");
        QTest::newRow("two items in a row") << valid + valid;
        QTest::newRow("a map") << encode(QCborMap{{QStringLiteral("method"), QStringLiteral("m")}});
        QTest::newRow("a text") << encode(QStringLiteral("method"));
        // A call is an array of exactly two items, the method and its arguments; this row and the
        // next miss that count on either side.
        QTest::newRow("one item") << encode(QCborArray{QStringLiteral("method")});
        QTest::newRow("three items") << encode(QCborArray{QStringLiteral("m"), 1, 2});
        QTest::newRow("method not a text") << encode(QCborArray{1, QCborValue()});
        QTest::newRow("method as bytes") << encode(QCborArray{QByteArray("m"), QCborValue()});
        // Reads as an array of two (82), a text of two bytes (62) holding ff fe, which is not
        // UTF-8, and null (f6). Only the text's content is wrong.
        QTest::newRow("invalid UTF-8 method") << hex("8262fffef6");
        // The head 9b announces an eight-byte item count and no item follows. Reserving memory for
        // the claimed count would fail.
        QTest::newRow("array claims 2^63 items") << hex("9b7fffffffffffffff");
        // The text claims 0x100000000 bytes, yet a single byte, f6, is left in the message.
        QTest::newRow("text claims 2^32 bytes") << hex("827b0000000100000000f6");
        // Each 81 opens an array of one item, so the final 00 lies 100000 levels down. A reader
        // that recursed without a limit would run out of stack.
        QTest::newRow("nested 100000 deep") << QByteArray(100000, char(0x81)) + hex("00");
    }
    void refusesDamagedMethodCalls() {
        QFETCH(QByteArray, message);
        try {
            StandardMethodCodec().decodeMethodCall(message);
            // Reached only if decoding returned normally. An exception of another type is not
            // caught below and fails the test too.
            QFAIL("a damaged method call was accepted");
        } catch (const MethodCodecError& error) {
            QVERIFY(QByteArray(error.what()).startsWith("method call: "));
        }
    }

    void refusesDamagedEnvelopes_data() {
        QTest::addColumn<QByteArray>("envelope");
        const QByteArray valid = StandardMethodCodec().encodeSuccessEnvelope(QStringLiteral("ok"));

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not CBOR") << QByteArray("\xff\xff\xff", 3);
        // The text "ok" is written as 62 6f 6b, so without the last byte it promises two
        // characters and holds one.
        QTest::newRow("cut short") << valid.left(valid.size() - 1);
        QTest::newRow("trailing bytes") << valid + hex("f6");
        QTest::newRow("a bare value") << encode(QStringLiteral("ok"));
        QTest::newRow("empty array") << encode(QCborArray{});
        // Kind 0 stands for success and 1 for an error, so 2 is the first number without a
        // meaning.
        QTest::newRow("unknown kind") << encode(QCborArray{2, QCborValue()});
        QTest::newRow("kind as text") << encode(QCborArray{QStringLiteral("0"), QCborValue()});
        QTest::newRow("success without value") << encode(QCborArray{0});
        QTest::newRow("success with extra item") << encode(QCborArray{0, 1, 2});
        // Three items where an error needs four: the details are left out.
        QTest::newRow("error cut short") << encode(QCborArray{1, QStringLiteral("E"), QString()});
        QTest::newRow("error code not a text")
            << encode(QCborArray{1, 404, QStringLiteral("m"), QCborValue()});
        // The message may be null, as readsAnErrorWithoutMessage shows, but a number is refused.
        QTest::newRow("error message not a text")
            << encode(QCborArray{1, QStringLiteral("E"), 5, QCborValue()});
        // The bytes 82 00 open a proper success envelope, so the deep nesting sits in its value
        // and not at the top.
        QTest::newRow("nested 100000 deep")
            << hex("8200") + QByteArray(100000, char(0x81)) + hex("00");
    }
    void refusesDamagedEnvelopes() {
        QFETCH(QByteArray, envelope);
        try {
            StandardMethodCodec().decodeEnvelope(envelope);
            QFAIL("a damaged envelope was accepted");
        } catch (const MethodCodecError& error) {
            // The prefix differs from the one for method calls, so the error text alone tells
            // which kind of message was damaged.
            QVERIFY(QByteArray(error.what()).startsWith("result envelope: "));
        }
    }
};

QTEST_GUILESS_MAIN(TestStandardMethodCodec)
#include "tst_standard_method_codec.moc"
