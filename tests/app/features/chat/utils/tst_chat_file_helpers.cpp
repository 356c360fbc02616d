#include "core/state/provider_container.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/utils/platform_file.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The picked-file check and the record of the last copied chat file.
class ChatFileHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickedFileMustExist()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("a.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();

        QCOMPARE(materializePlatformFile(path), std::optional<QString>(path));
        QCOMPARE(materializePlatformFile(QString()), std::nullopt);
        QCOMPARE(materializePlatformFile(directory.filePath(QStringLiteral("gone.pdf"))),
                 std::nullopt);
        QCOMPARE(materializePlatformFile(directory.path()), std::nullopt);
    }

    void copiedFileIsSetAndCleared()
    {
        ProviderContainer container;
        CopiedChatFileNotifier& copied = container.read(copiedChatFileProvider);
        QCOMPARE(copied.state(), std::nullopt);
        QSignalSpy changes(&copied, &NotifierBase::changed);

        CopiedChatFile image;
        image.payload.fileId = QStringLiteral("f1");
        image.isImage = true;
        image.imageHash = 42;
        copied.set(image);
        QCOMPARE(copied.state(), std::optional<CopiedChatFile>(image));
        copied.clear();
        QCOMPARE(copied.state(), std::nullopt);
        QCOMPARE(changes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(ChatFileHelpersTest)
#include "tst_chat_file_helpers.moc"
