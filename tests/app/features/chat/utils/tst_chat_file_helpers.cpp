/*
 * Checks the small functions that handle chat files: accepting a picked path, remembering the last
 * copied file, turning a favourite into a message payload, judging by name whether opening needs a
 * confirmation, and hashing. None of it needs a server or a signed-in user. Each test builds its
 * own input and shares no state with the others, so they can run in any order. Only the file
 * digest is asynchronous and has to be awaited.
 */
#include "core/state/provider_container.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/utils/chat_image_hash.h"
#include "features/chat/utils/file_checksum.h"
#include "features/chat/utils/platform_file.h"
#include "features/chat/utils/received_file_risk.h"
#include "features/favorites/utils/favorite_chat_file.h"
#include "support/wait_for_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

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

        // An accepted path comes back unchanged. An empty path and a missing file give no value.
        QCOMPARE(materializePlatformFile(path), std::optional<QString>(path));
        QCOMPARE(materializePlatformFile(QString()), std::nullopt);
        QCOMPARE(materializePlatformFile(directory.filePath(QStringLiteral("gone.pdf"))),
                 std::nullopt);
        // The directory does exist, so existence alone is not enough: the path must lead to a
        // file.
        QCOMPARE(materializePlatformFile(directory.path()), std::nullopt);
    }

    void copiedFileIsSetAndCleared()
    {
        ProviderContainer container;
        CopiedChatFileNotifier& copied = container.read(copiedChatFileProvider);
        QCOMPARE(copied.state(), std::nullopt);
        // Attached after the first read, so the two changes counted at the end are the set and the
        // clear.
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

    void aFavouritesFileIsSentAsItIs_data()
    {
        QTest::addColumn<std::optional<QString>>("publicUrl");
        QTest::newRow("with a public address")
            << std::optional<QString>(QStringLiteral("https://storage.example/objects/a.png"));
        QTest::newRow("without") << std::optional<QString>();
    }
    void aFavouritesFileIsSentAsItIs()
    {
        QFETCH(std::optional<QString>, publicUrl);
        const FavoriteFilePayload favourite{QStringLiteral("f_9"),
                                            QStringLiteral("a.png"),
                                            QStringLiteral("image/png"),
                                            2048,
                                            QString(64, u'c'),
                                            QStringLiteral("group_g1"),
                                            publicUrl};
        // A local time one hour ahead of UTC: 08:30 here is 07:30 UTC. A conversion that merely
        // relabelled the time would give a different instant.
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(8, 30), QTimeZone(3600));
        const ChatFileMessagePayload payload = chatFilePayloadFromFavorite(favourite, now);
        QCOMPARE(payload.fileId, favourite.fileId);
        QCOMPARE(payload.fileName, favourite.fileName);
        QCOMPARE(payload.contentType, favourite.contentType);
        QCOMPARE(payload.sizeBytes, favourite.sizeBytes);
        QCOMPARE(payload.checksum, favourite.checksum);
        QCOMPARE(payload.conversationId, favourite.conversationId);
        // Covers both rows: an address is carried over, and a missing one stays missing.
        QCOMPARE(payload.publicUrl, publicUrl);
        QCOMPARE(payload.uploadedAt, now);
        // QDateTime compares instants, so the line above would also pass for a time left at its
        // offset. The time spec has to be checked separately.
        QCOMPARE(payload.uploadedAt.timeSpec(), Qt::UTC);
    }

    // The last extension decides, in any letter case: "invoice.pdf.js" counts as js and needs a
    // confirmation, while "install.sh.txt" counts as txt and does not.
    void runnableFilesNeedConfirmation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("program") << "setup.exe" << true;
        QTest::newRow("upper case") << "SETUP.MSI" << true;
        QTest::newRow("shell script") << "install.sh" << true;
        QTest::newRow("powershell") << "fix.ps1" << true;
        QTest::newRow("javascript") << "invoice.pdf.js" << true;
        QTest::newRow("desktop launcher") << "Open me.desktop" << true;
        QTest::newRow("java archive") << "tool.jar" << true;
        QTest::newRow("python") << "run.py" << true;
        QTest::newRow("document") << "invoice.pdf" << false;
        QTest::newRow("script name, other type") << "install.sh.txt" << false;
        QTest::newRow("no extension") << "Makefile" << false;
        // In a name that begins with its only dot, what follows is the name itself and not an
        // extension. In the next row the final dot leaves an empty extension.
        QTest::newRow("dot file") << ".sh" << false;
        QTest::newRow("trailing dot") << "setup.exe." << false;
    }
    void runnableFilesNeedConfirmation()
    {
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        QCOMPARE(received_file_risk::needsConfirmationToOpen(name), confirm);
    }

    void imageHashesFollowTheBytes()
    {
        // The length is given explicitly: the escape is one byte, followed by three letters and
        // two control characters, 6 in all.
        const QByteArray bytes("\x89PNG\r\n", 6);
        QCOMPARE(chatImageHash(bytes), chatImageHash(QByteArray(bytes)));
        // A zero byte at the end must change the hash, so the input is not treated as a text that
        // stops at the first zero.
        QVERIFY(chatImageHash(bytes) != chatImageHash(bytes + '\0'));
        // Differs from the first array in its last byte alone.
        QVERIFY(chatImageHash(bytes) != chatImageHash(QByteArray("\x89PNG\r\t", 6)));
        // 64-bit FNV-1a's published value for "a".
        QCOMPARE(chatImageHash("a"), Q_UINT64_C(0xaf63dc4c8601ec8c));
    }

    // The digest of a file to send is computed on the thread pool: the call hands back before it
    // is known, and an unreadable file fails on the caller's side.
    void aFileIsHashedOffTheInterfaceThread()
    {
        QTemporaryDir dir;
        // 13 bytes repeated 100000 times, about 1.3 MB.
        const QByteArray bytes = QByteArray("some figures\n").repeated(100000);
        QFile file(dir.filePath(QStringLiteral("figures.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing writes out what is still buffered; the hash reads the file by its name and must
        // find all of it.
        file.close();
        QCoro::Task<QString> hashing = computeFileSha256HexOffThread(file.fileName());
        QVERIFY(!hashing.isReady());
        QCOMPARE(waitForTask(std::move(hashing)),
                 QString::fromLatin1(
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        try {
            // The failure surfaces as an exception when the task is awaited.
            waitForTask(computeFileSha256HexOffThread(dir.filePath(QStringLiteral("missing"))));
            QFAIL("a missing file was hashed");
        } catch (const std::runtime_error& error) {
            // The message has to name the file that could not be read.
            QVERIFY(QString::fromUtf8(error.what()).contains(u"missing"));
        }
    }
};

// A core application is enough here: it supplies the event loop that waiting for a task needs,
// without a display.
QTEST_GUILESS_MAIN(ChatFileHelpersTest)
#include "tst_chat_file_helpers.moc"
