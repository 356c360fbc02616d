/*
 * Checks the tables of translated texts and the lookups built on them. One test walks the tables
 * and compares the keys it collects with those AppLocalizations reports. A data-driven test goes
 * from a locale through lookupAppLocalizations to errorMessage, and the last one compares
 * errorMessage with the plain text lookup for the entries of the error table. The tests share no
 * state, so their order does not matter.
 */
#include "core/l10n/app_localizations.h"
#include "l10n/error_message_texts.h"
#include "l10n/text_tables.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Collects the distinct numbered placeholders of a text. The set ignores order and repetition: "%2
// of %1" and "%1: %2" both give {%1, %2}, so a translation may move its arguments around but not
// drop or add one.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        found.insert(match.captured());
    }
    return found;
}

} // namespace

class AppLocalizationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails as soon as any area adds a text without one of the three languages.
    void everyTextExistsInEveryLanguage()
    {
        // Lives outside both loops, so a key repeated in another table is caught as well as one
        // repeated in the same table.
        QSet<QString> keys;
        for (const TextTable& table : allTextTables()) {
            for (const LocalizedText& text : table) {
                const QString key = QString::fromUtf16(text.key);
                QVERIFY2(!key.isEmpty(), "a text without a key");
                QVERIFY2(!keys.contains(key),
                         qPrintable(QStringLiteral("key given twice: ") + key));
                keys.insert(key);
                const QString languages[] = {QString::fromUtf16(text.zh),
                                             QString::fromUtf16(text.ru),
                                             QString::fromUtf16(text.en)};
                for (const QString& translated : languages) {
                    QVERIFY2(!translated.trimmed().isEmpty(),
                             qPrintable(QStringLiteral("missing a language: ") + key));
                    // English, the last element, is the reference. Its own turn compares it with
                    // itself, which leaves Chinese and Russian as the real checks.
                    QVERIFY2(placeholders(translated) == placeholders(languages[2]),
                             qPrintable(QStringLiteral("placeholders differ: ") + key));
                }
            }
        }
        const QStringList known = AppLocalizations::keys();
        // Set equality works both ways: it fails when keys() leaves out a table entry and when it
        // lists a key that is in no table.
        QCOMPARE(QSet<QString>(known.begin(), known.end()), keys);
    }

    void errorMessages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Russian") << "ru_RU"
                                 << "errorUnauthorized"
                                 << "Сессия истекла. Войдите снова";
        QTest::newRow("Chinese") << "zh_Hant_TW"
                                 << "errorUnauthorized"
                                 << "登录已过期，请重新登录";
        QTest::newRow("English") << "en_US"
                                 << "errorUnauthorized"
                                 << "Session expired. Please sign in again";
        QTest::newRow("other languages read English") << "de_DE"
                                                      << "chatFileTooLarge"
                                                      << "File size cannot exceed 20 MB";
        // An unknown key comes back unchanged, so getting the key itself as the result shows that
        // the lookup did not match.
        QTest::newRow("keys are case-sensitive") << "ru_RU"
                                                 << "errorunauthorized"
                                                 << "errorunauthorized";
        QTest::newRow("a backend code passes through") << "zh_CN"
                                                       << "PHONE_CODE_TOO_FREQUENT"
                                                       << "PHONE_CODE_TOO_FREQUENT";
        QTest::newRow("empty key") << "ru_RU"
                                   << ""
                                   << "";
        QTest::newRow("expired and missing tickets read alike")
            << "ru_RU"
            << "errorQrTicketNotFound"
            << "QR-код истёк, отсканируйте заново";
        QTest::newRow("last entry") << "zh_CN"
                                    << "errorTranslationResultPending"
                                    << "对方译文尚未就绪，点击重试";
    }

    void errorMessages()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(lookupAppLocalizations(QLocale(locale)).errorMessage(key), expected);
    }

    void errorMessagesComeOnlyFromTheirTable()
    {
        const AppLocalizations& english = AppLocalizations::of(AppLocalizations::Language::en);
        // The size is pinned: adding or removing an error text means changing this number too, and
        // an empty table cannot let the loop below pass unnoticed.
        QCOMPARE(errorMessageTexts().size(), 46);
        for (const LocalizedText& text : errorMessageTexts()) {
            const QString key = QString::fromUtf16(text.key);
            QCOMPARE(english.errorMessage(key), english.text(key));
        }
        // The general lookup echoes an unknown key just as errorMessage does.
        QCOMPARE(english.text(QStringLiteral("noSuchText")), QStringLiteral("noSuchText"));
        QCOMPARE(lookupAppLocalizations(QLocale(QStringLiteral("zh_TW"))).languageCode(),
                 QStringLiteral("zh"));
    }
};

QTEST_GUILESS_MAIN(AppLocalizationsTest)
#include "tst_app_localizations.moc"
