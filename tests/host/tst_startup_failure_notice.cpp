// How the user learns that the program cannot start: a message box with the reason where there
// is a display, and the end of the notice once it is closed.

#include "startup_failure_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Finds the box through the application's top-level widgets, because the notice is not asked for
// it. Hidden boxes are passed over, and null means none is on screen.
QMessageBox* shownMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

class TestStartupFailureNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageBoxTellsWhyAndClosingItEndsTheNotice();
    void withoutDisplayTheNoticeEndsByItself();
};

void TestStartupFailureNotice::messageBoxTellsWhyAndClosingItEndsTheNotice()
{
    StartupFailureNotice notice(QStringLiteral("Cannot open the preference store /x: denied"));
    QSignalSpy closed(&notice, &StartupFailureNotice::closed);
    // The argument, not the real display, decides that a box is shown, so this also works where
    // hasDisplay() is false.
    notice.show(true);

    QTRY_VERIFY(shownMessageBox());
    QMessageBox* box = shownMessageBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Varmesh"));
    QCOMPARE(box->text(), QStringLiteral("Varmesh cannot start."));
    QCOMPARE(box->informativeText(), QStringLiteral("Cannot open the preference store /x: denied"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    // Showing the box must not end the notice; only the click below does.
    QCOMPARE(closed.count(), 0);

    box->button(QMessageBox::Ok)->click();
    QTRY_COMPARE(closed.count(), 1);
}

void TestStartupFailureNotice::withoutDisplayTheNoticeEndsByItself()
{
    // Holds only when the tests run in an environment without a display.
    QVERIFY(!StartupFailureNotice::hasDisplay());
    StartupFailureNotice notice(QStringLiteral("no reason"));
    QSignalSpy closed(&notice, &StartupFailureNotice::closed);
    notice.show(false);
    // The signal must not come from inside show(): it is still uncounted here and arrives once
    // QTRY_COMPARE runs the event loop.
    QCOMPARE(closed.count(), 0);
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!shownMessageBox());
}

QTEST_MAIN(TestStartupFailureNotice)
#include "tst_startup_failure_notice.moc"
