// The tray menu's labels in each interface language, with the unread line for a count.

#include "core/l10n/app_localizations.h"
#include "tray_menu_labels.h"

#include <QTest>

// Checks the label texts built from a language and an unread count, with no tray icon involved. Qt
// Test fills the table from the _data method, then runs the test method once per row.
Q_DECLARE_METATYPE(AppLocalizations::Language)

class TestTrayMenuLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsOfALanguage_data();
    void labelsOfALanguage();
};

void TestTrayMenuLabels::labelsOfALanguage_data()
{
    // Column names and types must match the QFETCH calls below, and each row streams its values in
    // this order.
    QTest::addColumn<AppLocalizations::Language>("language");
    QTest::addColumn<int>("unreadCount");
    // Open, quit, unread line.
    QTest::addColumn<QStringList>("labels");
    using Language = AppLocalizations::Language;
    QTest::newRow("zh") << Language::zh << 3 << QStringList{"打开 Varmesh", "退出", "3 条未读消息"};
    QTest::newRow("ru") << Language::ru << 3
                        << QStringList{"Открыть Varmesh", "Выход", "Непрочитанных сообщений: 3"};
    QTest::newRow("en") << Language::en << 3
                        << QStringList{"Open Varmesh", "Quit", "3 unread messages"};
    // Five digits stay ungrouped: 12345, with no separator.
    QTest::newRow("zh large") << Language::zh << 12345
                              << QStringList{"打开 Varmesh", "退出", "12345 条未读消息"};
    // The number follows a colon, so 1 and 3 take the same noun form.
    QTest::newRow("ru one") << Language::ru << 1
                            << QStringList{"Открыть Varmesh", "Выход",
                                           "Непрочитанных сообщений: 1"};
    // Zero still yields a full unread line, not an empty string.
    QTest::newRow("en none") << Language::en << 0
                             << QStringList{"Open Varmesh", "Quit", "0 unread messages"};
}

void TestTrayMenuLabels::labelsOfALanguage()
{
    QFETCH(AppLocalizations::Language, language);
    QFETCH(int, unreadCount);
    QFETCH(QStringList, labels);
    const TrayMenuLabels built = TrayMenuLabels::of(AppLocalizations::of(language), unreadCount);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{built.open, built.quit, built.unread}), labels);
}

QTEST_GUILESS_MAIN(TestTrayMenuLabels)
#include "tst_tray_menu_labels.moc"
