// The name a new work group takes from its members, and the one length rule of a group name.
#include "features/chat_info/utils/group_name_rules.h"

#include <QTest>

// Checks how a group name is built from member names and how its length is judged. Each test slot
// runs once per row of the function with the same name plus _data, and fetches that row's columns
// by name. The default name is held to 30 UTF-8 bytes, while the general limit counts 30 visible
// characters.
class GroupNameRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        const QString cjk2 = QStringLiteral("王明");
        QTest::newRow("two names") << QStringList{"Alice", "Bob"} << QStringLiteral("Alice、Bob");
        // 6 + 3 + 6 + 3 + 6 = 24 bytes; a fourth name would make 33.
        QTest::newRow("three of four Chinese names")
            << QStringList{cjk2, cjk2, cjk2, cjk2} << QStringLiteral("王明、王明、王明");
        QTest::newRow("a long first name is cut")
            << QStringList{QString(40, u'a'), "Bob"} << QString(30, u'a');
        // The 29 letters leave one byte, but the character needs three, so it is dropped whole.
        QTest::newRow("never through a Chinese character")
            << QStringList{QString(29, u'a') + QStringLiteral("中")} << QString(29, u'a');
        QTest::newRow("never through an emoji")
            << QStringList{QString(28, u'a') + QStringLiteral("😀")} << QString(28, u'a');
        // 20 + 3 + 10 = 33 bytes, so joining stops there, although "c" alone would give 24.
        QTest::newRow("a later short name after one that did not fit is not tried")
            << QStringList{QString(20, u'a'), QString(10, u'b'), "c"} << QString(20, u'a');
        QTest::newRow("blank names are left out")
            << QStringList{"  ", " Bob "} << QStringLiteral("Bob");
        QTest::newRow("no names") << QStringList{"", " "} << QString();
    }

    void defaultNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(group_name_rules::defaultGroupName(names), expected);
    }

    void theLimitCountsWhatTheReaderSees_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        QTest::newRow("30 letters") << QString(30, u'a') << true;
        QTest::newRow("31 letters") << QString(31, u'a') << false;
        QTest::newRow("30 Chinese characters") << QStringLiteral("中").repeated(30) << true;
        // Each emoji with its skin tone is two code points, or four QChars, so this passing name
        // has size() 120.
        QTest::newRow("30 emoji") << QStringLiteral("👍🏽").repeated(30) << true;
        QTest::newRow("31 emoji") << QStringLiteral("👍🏽").repeated(31) << false;
        QTest::newRow("surrounding spaces do not count")
            << QStringLiteral("  ") + QString(30, u'a') + QStringLiteral("  ") << true;
    }

    void theLimitCountsWhatTheReaderSees()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        QCOMPARE(group_name_rules::isWithinLimit(name), fits);
        // Runs for rows of both kinds: whatever the input, the cut result must itself pass the
        // limit.
        QVERIFY(group_name_rules::isWithinLimit(group_name_rules::cutToLimit(name.trimmed())));
    }
};

// Needs no display, since only a QCoreApplication is created.
QTEST_GUILESS_MAIN(GroupNameRulesTest)
#include "tst_group_name_rules.moc"
