// The six agreement pages: HTML in their language, marked as placeholders; nothing else is
// served under /agreements.
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QTest>

using namespace localserver;

// One server and one client are shared by all rows. Nothing is reset in between, because the tests
// only send GET requests.
class StaticPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void agreementPages_data();
    void agreementPages();
    void unknownPagesAreNotFound_data();
    void unknownPagesAreNotFound();

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void StaticPagesTest::initTestCase()
{
    // The server has to run first, as the client is built from its base URL.
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl());
}

// Three languages times two documents. The title and the placeholder mark are in the page's own
// language, so a page served under the wrong language fails on its text too.
void StaticPagesTest::agreementPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("placeholderMark");

    QTest::newRow("zh privacy") << "/agreements/zh/privacy-policy.html"
                                << "zh"
                                << "隐私政策"
                                << "占位";
    QTest::newRow("zh terms") << "/agreements/zh/terms-of-service.html"
                              << "zh"
                              << "用户协议"
                              << "占位";
    QTest::newRow("ru privacy") << "/agreements/ru/privacy-policy.html"
                                << "ru"
                                << "Политика конфиденциальности"
                                << "заглушка";
    QTest::newRow("ru terms") << "/agreements/ru/terms-of-service.html"
                              << "ru"
                              << "Условия использования"
                              << "заглушка";
    QTest::newRow("en privacy") << "/agreements/en/privacy-policy.html"
                                << "en"
                                << "Privacy Policy"
                                << "placeholder";
    QTest::newRow("en terms") << "/agreements/en/terms-of-service.html"
                              << "en"
                              << "Terms of Service"
                              << "placeholder";
}

void StaticPagesTest::agreementPages()
{
    QFETCH(QString, path);
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, placeholderMark);

    const TestResponse page = m_client->send("GET", path, {}, {});
    QCOMPARE(page.status, 200);
    // The header is compared as a whole, charset included; the body is then decoded as the UTF-8
    // it promises.
    QCOMPARE(page.header("content-type"), QByteArray("text/html; charset=utf-8"));
    const QString html = QString::fromUtf8(page.body);
    // The closing quote is part of the search, so "zh-CN" would not pass for "zh". The tag's end
    // is left out, so further attributes are allowed.
    QVERIFY(html.contains(QStringLiteral("<html lang=\"") + language + QLatin1Char('"')));
    QVERIFY(html.contains(title));
    QVERIFY(html.contains(placeholderMark));
}

// Each row departs from a served address in one way, so a lenient match on language, document or
// case would show up.
void StaticPagesTest::unknownPagesAreNotFound_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("other language") << "/agreements/de/privacy-policy.html";
    QTest::newRow("other document") << "/agreements/en/cookies.html";
    // %2F is an encoded slash. Decoded, the path reads /agreements/en/../../server.sqlite, which
    // resolves to /server.sqlite, outside the agreements.
    QTest::newRow("climbing out") << "/agreements/en/..%2F..%2Fserver.sqlite";
    QTest::newRow("upper case") << "/agreements/EN/privacy-policy.html";
}

void StaticPagesTest::unknownPagesAreNotFound()
{
    QFETCH(QString, path);
    QCOMPARE(m_client->send("GET", path, {}, {}).status, 404);
}

QTEST_GUILESS_MAIN(StaticPagesTest)
#include "static_pages_test.moc"
