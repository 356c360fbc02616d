/*
 * Covers QR sign-in from the side of the device that scans. Pictures drawn here go through the
 * decoder and the link reader, and one test loads the page's QML to see what it shows without a
 * camera. The remaining tests need no camera or picture: they hand texts straight to
 * ScanPageState::codesDetected() and follow its signals, its dialog and its processing flag. A
 * second client, which shares no session with the app, issues the tickets and asks the server for
 * their status, so the effect of a scan is checked apart from what the page says.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_engine.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/presentation/pages/scan_page_state.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/utils/qr_image_decoder.h"
#include "features/auth/utils/qr_login_link_reader.h"
#include "localserver/testing/test_client.h"
#include "support/wait_for_task.h"

#include <QCameraDevice>
#include <QImage>
#include <QMediaDevices>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <qrencode.h>

#include <memory>

namespace {

// The one host whose links count as sign-in links here. The data rows below spell it out, so
// change them together with it.
const QString kWebHost = QStringLiteral("web.varmesh.test");

// The QR code of `text` as a camera might see it: dark modules on white, a quiet zone, scaled.
QImage qrImage(const QString& text)
{
    // The encoder takes a zero-terminated string, so the text can't hold a NUL character. Version
    // 0 lets the library pick the smallest symbol that fits.
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    // A text that can't be encoded gives a null image, in which the decoder finds nothing, so the
    // comparison in the test fails.
    if (!code) {
        return {};
    }
    constexpr int kScale = 6;
    constexpr int kQuiet = 4;
    // The quiet zone counts on both sides: the smallest symbol, 21 modules wide, becomes (21 + 2 *
    // 4) * 6 = 174 pixels.
    const int side = (code->width + 2 * kQuiet) * kScale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The library keeps one byte per module, row by row. Only the lowest bit tells dark
            // from light; the other bits carry details of the symbol and must be masked out.
            if (code->data[y * code->width + x] & 1) {
                painter.fillRect((x + kQuiet) * kScale, (y + kQuiet) * kScale, kScale, kScale,
                                 Qt::black);
            }
        }
    }
    return image;
}

} // namespace

// The scan page: QR codes read from pictures, the page without a camera, and the sign-in of
// another device confirmed or cancelled against the local server.
class ScanPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AuthTestEngine> m_app;
    std::unique_ptr<localserver::TestClient> m_desktop;

    AuthNotifier& auth() { return m_app->auth(); }

    // Makes the state object without its QML page. attach() has to come before the first code, as
    // it hands over the container and the accepted host. The caller owns the object; held as a
    // local, it is gone before cleanup() removes the engine.
    std::unique_ptr<ScanPageState> scanPage()
    {
        auto page = std::make_unique<ScanPageState>();
        page->attach(m_app->engine->container(), kWebHost);
        return page;
    }

    // A ticket that another desktop shows, and the link in its QR code.
    QString newTicket()
    {
        return m_desktop->post("/auth/qr-login/tickets").data().value("ticket").toString();
    }

    // Escapes the ticket so that special characters survive the query: a+b becomes a%2Bb, which
    // the reader has to turn back.
    QString linkOf(const QString& ticket)
    {
        return "https://" + kWebHost + "/qr-login?ticket=" + QUrl::toPercentEncoding(ticket);
    }

    // Asks the server and not the page, so it shows whether a scan or an answer in the dialog
    // really arrived there.
    QString ticketStatus(const QString& ticket)
    {
        return m_desktop
            ->get(QStringLiteral("/auth/qr-login/tickets/") +
                  QString::fromLatin1(QUrl::toPercentEncoding(ticket)))
            .data()
            .value("status")
            .toString();
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_app = std::make_unique<AuthTestEngine>();
        QVERIFY2(m_app->start(), qPrintable(m_app->server.errorString()));
        m_desktop = std::make_unique<localserver::TestClient>(m_app->server.baseUrl());
    }

    void cleanup()
    {
        m_desktop.reset();
        m_app.reset();
    }

    void codesAreReadFromPictures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ticket"); // empty: not a QR-login link
        // The ticket ends at the ampersand; further parameters are ignored.
        QTest::newRow("QR-login link") << "https://web.varmesh.test/qr-login?ticket=qr_abc-123&x=1"
                                       << "qr_abc-123";
        QTest::newRow("another scheme, encoded ticket")
            << "http://web.varmesh.test/qr-login?ticket=a%2Bb"
            << "a+b";
        QTest::newRow("foreign host") << "https://evil.example/qr-login?ticket=qr_abc"
                                      << "";
        // Begins with the accepted host but goes on, so a check of the beginning alone would let
        // it through.
        QTest::newRow("host as a suffix")
            << "https://web.varmesh.test.evil.example/qr-login?ticket=qr_abc"
            << "";
        // The path has to match exactly; even one more slash makes it some other link.
        QTest::newRow("trailing slash") << "https://web.varmesh.test/qr-login/?ticket=qr_abc"
                                        << "";
        QTest::newRow("no ticket") << "https://web.varmesh.test/qr-login?ticket="
                                   << "";
        // Text outside ASCII also checks that UTF-8 comes through drawing and decoding unchanged.
        QTest::newRow("plain text") << "好友名片 Anna"
                                    << "";
    }

    void codesAreReadFromPictures()
    {
        QFETCH(QString, text);
        QFETCH(QString, ticket);
        const QStringList read = qr_image_decoder::decode(qrImage(text));
        QCOMPARE(read, QStringList{text});
        // "No ticket" is mapped to an empty string, so the rows can state both outcomes in one
        // column.
        QCOMPARE(qr_login_link_reader::ticketOf(read.first(), kWebHost).value_or(QString()),
                 ticket);
    }

    void pictureWithoutACodeReadsNothing()
    {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QCOMPARE(qr_image_decoder::decode(blank), QStringList());
        QCOMPARE(qr_image_decoder::decode(QImage()), QStringList());
    }

    // A computer without a camera is told plainly, not sent to look for a permission.
    void withoutACameraThePageSaysSo_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("zh") << QLocale(QLocale::Chinese) << "未在这台电脑上找到摄像头。";
        QTest::newRow("ru") << QLocale(QLocale::Russian) << "На этом компьютере не найдена камера.";
        QTest::newRow("en") << QLocale(QLocale::English) << "No camera was found on this computer.";
    }

    void withoutACameraThePageSaysSo()
    {
        // The message can only be seen on a machine without a camera, so elsewhere the rows are
        // skipped, not failed.
        if (!QMediaDevices::videoInputs().isEmpty()) {
            QSKIP("this machine has a camera");
        }
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // The language is set before the page is created, so the text can be compared at once,
        // without polling.
        m_app->engine->container().read(localeProvider).setLocale(locale);
        // Declared before the page, so that the page is destroyed first.
        QQuickWindow window;
        window.resize(400, 560);
        m_app->engine->attachWindow(&window);
        QQmlComponent component(&m_app->engine->qmlEngine(),
                                QUrl(QStringLiteral("qrc:/Varmesh/Auth/ScanPage.qml")));
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(page, qPrintable(component.errorString()));
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(400, 560));
        window.show();
        QVERIFY(page->findChild<QQuickItem*>("cameraUnavailable")->isVisible());
        QCOMPARE(page->findChild<QQuickItem*>("cameraUnavailableText")->property("text").toString(),
                 text);
    }

    void unrecognizedCodesAreToldAtMostEveryTwoSeconds()
    {
        auto page = scanPage();
        QSignalSpy errors(page.get(), &ScanPageState::toastError);
        // An empty entry beside a foreign link, then the link alone: two calls in a row may give
        // just one toast.
        page->codesDetected({QString(), "https://evil.example/qr-login?ticket=t"});
        page->codesDetected({"https://evil.example/qr-login?ticket=t"});
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Unrecognized QR code"));
        QVERIFY(!page->processing());
        // Each poll reports the code again until the pause is over and a second toast appears. The
        // macro may evaluate the expression once more for its final comparison; that falls into
        // the new pause and adds no third toast. The length of the pause isn't pinned down, only
        // that it ends within 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT((page->codesDetected({"not a link"}), errors.size()), 2, 10000);
    }

    void withoutASessionThePhoneMustSignInFirst()
    {
        auto page = scanPage();
        QSignalSpy errors(page.get(), &ScanPageState::toastError);
        page->codesDetected({linkOf(newTicket())});
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 10000);
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Please log in on your phone first"));
        // The flag must be down again, or the page would take no further code after the user has
        // signed in.
        QVERIFY(!page->processing());
        QVERIFY(!page->dialogOpen());
    }

    void confirmingSignsTheOtherDeviceInOnce()
    {
        waitForTask(auth().loginWithPassword("+8613800138001", "Varmesh123"));
        const QString ticket = newTicket();
        auto page = scanPage();
        QSignalSpy finished(page.get(), &ScanPageState::finished);
        QSignalSpy succeeded(page.get(), &ScanPageState::toastSuccess);
        page->codesDetected({linkOf(ticket)});
        QTRY_VERIFY_WITH_TIMEOUT(page->dialogOpen(), 10000);
        QVERIFY(page->dialogQuestion().startsWith("Confirm login to Varmesh on "));
        // The server already counts the ticket as scanned while the question is still open; only
        // confirm() moves it on.
        QCOMPARE(ticketStatus(ticket), QStringLiteral("scanned"));
        // Codes still in view are ignored while the dialog is open.
        page->codesDetected({linkOf(ticket)});

        page->confirm();
        // A double click: the second call must do nothing, which the single finished signal below
        // shows.
        page->confirm();
        QVERIFY(page->dialogBusy());
        QVERIFY(finished.wait(10000));
        QCOMPARE(succeeded.first().first().toString(), QStringLiteral("Desktop logged in"));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!page->dialogOpen());
        // Stays set after success, unlike after a cancel, because this page is done and shouldn't
        // take another code.
        QVERIFY(page->processing());
        QCOMPARE(ticketStatus(ticket), QStringLiteral("confirmed"));
    }

    void cancellingGoesOnScanning()
    {
        waitForTask(auth().loginWithPassword("+8613800138001", "Varmesh123"));
        const QString ticket = newTicket();
        auto page = scanPage();
        QSignalSpy errors(page.get(), &ScanPageState::toastError);
        page->codesDetected({linkOf(ticket)});
        QTRY_VERIFY_WITH_TIMEOUT(page->dialogOpen(), 10000);
        page->cancel();
        // The flag drops only once the cancel has been dealt with. Feeding the code again before
        // that would test the guard against repeated codes and not the refused ticket.
        QTRY_VERIFY_WITH_TIMEOUT(!page->processing(), 10000);
        QVERIFY(!page->dialogOpen());
        QCOMPARE(errors.size(), 0);

        // The same code, still in view, is read again: the cancelled ticket is refused.
        page->codesDetected({linkOf(ticket)});
        QVERIFY(errors.wait(10000));
        QVERIFY(errors.first().first().toString().contains("QR code"));
        QVERIFY(!page->processing());
    }
};

QTEST_MAIN(ScanPageTest)
#include "tst_scan_page.moc"
