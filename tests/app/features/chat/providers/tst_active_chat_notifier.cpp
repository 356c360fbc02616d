#include "core/state/provider_container.h"
#include "features/chat/providers/active_chat_notifier.h"

#include <QTest>

// Which chat is in front: set by the chat page, cleared only by the chat that set it.
class ActiveChatNotifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearActiveOnlyClearsTheSameChat()
    {
        ProviderContainer container;
        ActiveChatNotifier& active = container.read(activeChatProvider);
        QVERIFY(!active.state());

        const ChatTarget chatA{ChatKind::c2c, QStringLiteral("u2"), QStringLiteral("Anna")};
        const ChatTarget chatB{ChatKind::workGroup, QStringLiteral("u2"), QStringLiteral("Team")};
        active.setActive(chatA);
        active.clearActive(chatB);
        QCOMPARE(active.state(), chatA);

        active.clearActive(ChatTarget{ChatKind::c2c, QStringLiteral("u2"), QStringLiteral("x")});
        QVERIFY(!active.state());
    }

    // The pane shows a chat and a history page opens the same chat over the window: closing the
    // one on top leaves the pane's chat in front.
    void theChatBelowIsInFrontAgainWhenTheOneOnTopCloses()
    {
        ProviderContainer container;
        ActiveChatNotifier& active = container.read(activeChatProvider);
        const ChatTarget chatA{ChatKind::c2c, QStringLiteral("u2"), QStringLiteral("Anna")};
        const ChatTarget chatB{ChatKind::workGroup, QStringLiteral("g1"), QStringLiteral("Team")};
        active.setActive(chatA);
        active.setActive(chatA);
        active.clearActive(chatA);
        QCOMPARE(active.state(), chatA);
        active.setActive(chatB);
        QCOMPARE(active.state(), chatB);
        active.clearActive(chatB);
        QCOMPARE(active.state(), chatA);
        active.clearActive(chatA);
        QVERIFY(!active.state());
        // A page that closes without having come to the front changes nothing.
        active.clearActive(chatB);
        QVERIFY(!active.state());
    }
};

QTEST_GUILESS_MAIN(ActiveChatNotifierTest)
#include "tst_active_chat_notifier.moc"
