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
};

QTEST_GUILESS_MAIN(ActiveChatNotifierTest)
#include "tst_active_chat_notifier.moc"
