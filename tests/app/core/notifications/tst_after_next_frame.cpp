// The action queued for the window's next frame (opening a tapped notification's chat) runs
// exactly once. The threaded render loop swaps frames on its own thread and the window learns of
// each swap on a later turn of its event loop, so several swaps can be waiting when the first
// runs the action.

#include "core/notifications/after_next_frame.h"
#include "core/router/root_navigator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <thread>

class TestAfterNextFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(200, 200);
        m_navigator = std::make_unique<QQuickItem>();
        m_navigator->setParentItem(m_window->contentItem());
        RootNavigator::instance().setNavigator(m_navigator.get());
    }

    void cleanup()
    {
        RootNavigator::instance().setNavigator(nullptr);
        m_navigator.reset();
        m_window.reset();
    }

    void runsOnceAfterTheNextFrame()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        int runs = 0;
        afterNextFrame([&runs] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        m_window->update();
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }

    void runsOnceWhenSwapsPileUp()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        int runs = 0;
        afterNextFrame([&runs] { ++runs; });
        // Two frames swapped on the render thread before the event loop turns.
        QQuickWindow* window = m_window.get();
        std::thread renderThread([window] {
            Q_EMIT window->frameSwapped();
            Q_EMIT window->frameSwapped();
        });
        renderThread.join();
        QTRY_COMPARE(runs, 1);
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }

    void withoutAShownWindowRunsOnTheNextTurn()
    {
        int runs = 0;
        afterNextFrame([&runs] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }

private:
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_navigator;
};

QTEST_MAIN(TestAfterNextFrame)
#include "tst_after_next_frame.moc"
