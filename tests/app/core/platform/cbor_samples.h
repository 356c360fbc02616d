/*
 * Supplies rows for data-driven tests that carry CBOR values from one side to the other, and the
 * comparison for their results. addCborSampleRows declares the column and fills it with scalars,
 * numeric limits, text, bytes, containers, tags and simple types; sameCbor then judges what came
 * back by its encoding.
 */
#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTest>

#include <limits>

// One row per kind of CBOR value that a channel must carry unchanged, in column "value".
inline void addCborSampleRows() {
    // QTest needs the column before the first row. A caller must not declare "value" again, and
    // further columns of its own would leave these rows incomplete.
    QTest::addColumn<QCborValue>("value");
    constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
    constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    QByteArray everyByte;
    // The counter is an int because a char could not reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.append(char(byte));
    }

    QTest::newRow("null") << QCborValue(QCborValue::Null);
    QTest::newRow("undefined") << QCborValue(QCborValue::Undefined);
    QTest::newRow("true") << QCborValue(true);
    QTest::newRow("false") << QCborValue(false);
    QTest::newRow("zero") << QCborValue(0);
    QTest::newRow("negative") << QCborValue(-1);
    QTest::newRow("int64 max") << QCborValue(int64Max);
    QTest::newRow("int64 min") << QCborValue(int64Min);
    QTest::newRow("double") << QCborValue(0.1);
    // As numbers, -0.0 and 0.0 compare equal, so only the encoded bytes show a lost sign.
    QTest::newRow("negative zero") << QCborValue(-0.0);
    QTest::newRow("NaN") << QCborValue(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity") << QCborValue(infinity);
    QTest::newRow("negative infinity") << QCborValue(-infinity);
    QTest::newRow("largest double") << QCborValue(std::numeric_limits<double>::max());
    QTest::newRow("empty text") << QCborValue(QString());
    QTest::newRow("Chinese") << QCborValue(QStringLiteral("你好，世界"));
    QTest::newRow("Russian") << QCborValue(QStringLiteral("Привет, мир"));
    QTest::newRow("emoji") << QCborValue(QStringLiteral("👋🏽 👨‍👩‍👧 🇨🇳"));
    QTest::newRow("empty bytes") << QCborValue(QByteArray());
    QTest::newRow("every byte") << QCborValue(everyByte);
    QTest::newRow("empty array") << QCborValue(QCborArray());
    // The last element is a default-constructed QCborValue, which is undefined, not null.
    QTest::newRow("mixed array") << QCborValue(
        QCborArray{1, QStringLiteral("two"), 3.5, QCborValue()});
    QTest::newRow("empty map") << QCborValue(QCborMap());
    QTest::newRow("text keys") << QCborValue(
        QCborMap{{QStringLiteral("id"), 7}, {QStringLiteral("名字"), QStringLiteral("Иван")}});
    // A carrier that turned keys into text, as JSON does, would lose their type here.
    QTest::newRow("integer keys") << QCborValue(
        QCborMap{{-1, QStringLiteral("minus one")}, {int64Max, true}});
    QTest::newRow("mixed keys") << QCborValue(
        QCborMap{{QStringLiteral("a"), 1}, {2, 2}, {QCborValue(QCborValue::Null), 3}});
    QTest::newRow("tagged") << QCborValue(QCborTag(1000), QCborValue(QStringLiteral("payload")));
    QTest::newRow("simple 0") << QCborValue(QCborSimpleType(0));
    QTest::newRow("simple 255") << QCborValue(QCborSimpleType(255));
    // The two bytes need their explicit length, because the leading zero would end a C string at
    // once.
    QTest::newRow("nested") << QCborValue(QCborMap{
        {QStringLiteral("messages"),
         QCborArray{QCborMap{{QStringLiteral("text"), QStringLiteral("你好 👋")},
                             {QStringLiteral("data"), QByteArray("\x00\x01", 2)},
                             {QStringLiteral("extra"),
                              QCborValue(QCborTag(42), QCborArray{QCborArray{}, QCborMap{}})}}}},
        {99, QCborArray{QCborValue(QCborValue::Undefined), -0.5, int64Min}}});
}

// Equal values encode to the same bytes; unlike ==, this also holds for NaN.
inline bool sameCbor(const QCborValue& actual, const QCborValue& expected) {
    // The bytes also tell the integer 0 (00) from the double 0.0 (fb and eight zero bytes), so a
    // changed type fails as well as a changed number.
    return actual.toCbor() == expected.toCbor();
}
