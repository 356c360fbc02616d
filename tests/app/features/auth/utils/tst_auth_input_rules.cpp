/*
 * Checks the sign-in rules by feeding text in and comparing what comes out: a verdict, a
 * normalised number, a message, a label or a link. Most checks are table driven: QTest runs the
 * `_data` slot first to fill the rows, then runs its partner once per row, which fetches the
 * columns by name. Column names and types must therefore agree within a pair. The slots share no
 * state and need no order. The QR checks go both ways, as the reader is fed with links that the
 * builder made.
 */
#include "core/l10n/app_localizations.h"
#include "features/auth/utils/auth_input_rules.h"
#include "features/auth/utils/phone_countries.h"
#include "features/auth/utils/phone_country_label.h"
#include "features/auth/utils/qr_login_link.h"
#include "features/auth/utils/qr_login_link_reader.h"
#include "features/auth/utils/validate_phone_field.h"

#include <QTest>
#include <QUrlQuery>

// The data tables keep their cells as meta-type values, so a column of this type needs the type to
// be known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(AppLocalizations::Language)

// The input rules of the sign-in forms: phone numbers, passwords and codes.
class AuthInputRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void e164_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("valid");
        // The rows sit on both sides of each bound: 7 and 15 digits after the plus pass, 6 and 16
        // fail.
        QTest::newRow("7 digits") << "+1234567" << true;
        QTest::newRow("15 digits") << "+123456789012345" << true;
        QTest::newRow("no plus") << "8613800138001" << false;
        QTest::newRow("6 digits") << "+123456" << false;
        QTest::newRow("16 digits") << "+1234567890123456" << false;
        QTest::newRow("space") << "+86 13800138001" << false;
        QTest::newRow("dash") << "+7-9161234567" << false;
        // In many regular expressions `$` also matches just before a final newline, so this row
        // fails a pattern that is not anchored to the true end of the text.
        QTest::newRow("trailing newline") << "+8613800138001\n" << false;
        // The same number in Arabic-Indic digits. A Unicode-aware digit test would accept them;
        // the rule wants ASCII digits.
        QTest::newRow("other digits") << "+٨٦١٣٨٠٠١٣٨٠٠١" << false;
    }

    void e164()
    {
        QFETCH(QString, phone);
        // QTEST compares the result with the current row's cell in the named column, so the
        // expected value needs no QFETCH.
        QTEST(auth_input_rules::isValidE164Phone(phone), "valid");
    }

    void passwordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<std::optional<QString>>("violation");
        // A typed empty optional, because the type streamed into a cell must be exactly the
        // column's type; a bare `std::nullopt` would not match.
        const std::optional<QString> none;
        QTest::newRow("eight with letter and digit") << "abcdefg1"
                                                     << "abcdefg1" << none;
        QTest::newRow("eight letters")
            << "abcdefgh"
            << "abcdefgh" << std::optional<QString>("errorPasswordFormatInvalid");
        // Six characters with both letters and digits, so length is the one rule broken, and it
        // has its own key. Too long, in the next row, is reported as a format error instead.
        QTest::newRow("six characters")
            << "abc123"
            << "abc123" << std::optional<QString>("errorPasswordTooShort");
        QTest::newRow("21 characters")
            << "abcdefghij1234567890x"
            << "abcdefghij1234567890x" << std::optional<QString>("errorPasswordFormatInvalid");
        // The confirmation differs as well, yet the missing password is reported: the checks have
        // an order and the first violation wins.
        QTest::newRow("empty before anything")
            << ""
            << "x" << std::optional<QString>("errorPasswordRequired");
        QTest::newRow("mismatch") << "abcdefg1"
                                  << "abcdefg2" << std::optional<QString>("errorPasswordMismatch");
        QTest::newRow("short wins over mismatch")
            << "ab1"
            << "" << std::optional<QString>("errorPasswordTooShort");
        // Nine characters with digits, so neither length nor the digit rule fails. What is missing
        // is an ASCII letter, since Cyrillic ones are not counted.
        QTest::newRow("non-ASCII letters do not count")
            << "пароль123"
            << "пароль123" << std::optional<QString>("errorPasswordFormatInvalid");
    }

    void passwordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QTEST(auth_input_rules::passwordRuleViolation(password, confirmation), "violation");
    }

    void verificationCodeLength()
    {
        // Letters pass: of these samples the one with six characters is accepted, and the
        // all-digit ones of five and seven are not.
        QVERIFY(auth_input_rules::isValidVerificationCode(QStringLiteral("abcdef")));
        QVERIFY(!auth_input_rules::isValidVerificationCode(QStringLiteral("12345")));
        QVERIFY(!auth_input_rules::isValidVerificationCode(QStringLiteral("1234567")));
    }

    void buildE164_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("phone");
        // The trunk 0 is removed before the code is put in front: 013800138001 becomes 13800138001
        // and then +8613800138001.
        QTest::newRow("+86 drops a leading 0") << "+86"
                                               << "013800138001"
                                               << "+8613800138001";
        QTest::newRow("+86 spaces") << "+86"
                                    << "138 0013 8001"
                                    << "+8613800138001";
        // Eleven digits starting with 0 lose that 0, which leaves the ten of a national number:
        // 09161234567 becomes 9161234567.
        QTest::newRow("+7 eleven from 0") << "+7"
                                          << "09161234567"
                                          << "+79161234567";
        // A leading 8 is not treated like the 0. All eleven digits stay behind the code, and
        // `localNumbers` rejects the same input for +7.
        QTest::newRow("+7 eleven from 8 stay") << "+7"
                                               << "89161234567"
                                               << "+789161234567";
        QTest::newRow("+7 ten") << "+7"
                                << "916-123-45-67"
                                << "+79161234567";
        // Letters are dropped like spaces and dashes, so nothing is left and the result is the
        // bare code. Callers cannot take a non-empty result for a complete number.
        QTest::newRow("no digits") << "+1"
                                   << "phone"
                                   << "+1";
        // Dropping a leading 0 depends on the country code; under +1 the 0 stays part of the
        // number.
        QTest::newRow("+1 keeps a 0") << "+1"
                                      << "0202555"
                                      << "+10202555";
    }

    void buildE164()
    {
        QFETCH(QString, code);
        QFETCH(QString, input);
        QTEST(phone_countries::buildE164(code, input), "phone");
    }

    void localNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::newRow("+86 mobile") << "+86"
                                    << "13800138001" << true;
        // The number is judged without its trunk 0, in step with `buildE164`: twelve typed digits
        // pass because eleven starting with 1 remain.
        QTest::newRow("+86 with 0") << "+86"
                                    << "013800138001" << true;
        QTest::newRow("+86 not from 1") << "+86"
                                        << "23800138001" << false;
        QTest::newRow("+7 ten") << "+7"
                                << "9161234567" << true;
        QTest::newRow("+7 eleven from 0") << "+7"
                                          << "09161234567" << true;
        QTest::newRow("+7 eleven from 8") << "+7"
                                          << "89161234567" << false;
        // For +1 the rows test length alone: five digits are too few, six are enough and sixteen
        // are too many.
        QTest::newRow("+1 five") << "+1"
                                 << "12345" << false;
        QTest::newRow("+1 six") << "+1"
                                << "123456" << true;
        QTest::newRow("+1 sixteen") << "+1"
                                    << "1234567890123456" << false;
        QTest::newRow("blank") << "+1"
                               << "   " << false;
    }

    void localNumbers()
    {
        QFETCH(QString, code);
        QFETCH(QString, input);
        QTEST(phone_countries::isValidLocalNumber(code, input), "valid");
    }

    void defaultCountryCode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "+7";
        QTest::newRow("ru") << "ru"
                            << "+7";
        // The region is enough to choose +7, even with another language; the row above shows that
        // the language alone is enough too.
        QTest::newRow("region only") << "en_RU"
                                     << "+7";
        QTest::newRow("en_US") << "en_US"
                               << "+86";
        QTest::newRow("zh_CN") << "zh_CN"
                               << "+86";
        // The "C" locale names neither a language nor a region, and falls back to +86 as en_US
        // does.
        QTest::newRow("C") << "C"
                           << "+86";
    }

    void defaultCountryCode()
    {
        QFETCH(QString, locale);
        QTEST(phone_countries::defaultCountryCode(locale), "code");
    }

    void phoneFieldMessages()
    {
        const AppLocalizations& en = AppLocalizations::of(AppLocalizations::Language::en);
        // Spaces alone count as a missing number, not as an invalid one, so the user is asked to
        // enter something.
        QCOMPARE(validatePhoneField(en, "+86", "   "), QStringLiteral("Please enter phone number"));
        QCOMPARE(validatePhoneField(en, "+1", "12345"),
                 QStringLiteral("Please enter a valid phone number"));
        // An empty text means the field is valid. QString equality does not tell null from empty,
        // so this comparison accepts either.
        QCOMPARE(validatePhoneField(en, "+1", "123456"), QString());
        QCOMPARE(validatePhoneField(AppLocalizations::of(AppLocalizations::Language::ru), "+7", ""),
                 QStringLiteral("Введите номер телефона"));
    }

    void countryLabels_data()
    {
        QTest::addColumn<AppLocalizations::Language>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        using Language = AppLocalizations::Language;
        QTest::newRow("zh +86") << Language::zh << "+86"
                                << "中国 (+86)";
        QTest::newRow("zh +7") << Language::zh << "+7"
                               << "俄罗斯 (+7)";
        QTest::newRow("zh +1") << Language::zh << "+1"
                               << "美国/加拿大 (+1)";
        QTest::newRow("ru +86") << Language::ru << "+86"
                                << "Китай (+86)";
        QTest::newRow("ru +7") << Language::ru << "+7"
                               << "Россия (+7)";
        QTest::newRow("ru +1") << Language::ru << "+1"
                               << "США/Канада (+1)";
        QTest::newRow("en +86") << Language::en << "+86"
                                << "China (+86)";
        QTest::newRow("en +7") << Language::en << "+7"
                               << "Russia (+7)";
        QTest::newRow("en +1") << Language::en << "+1"
                               << "US/Canada (+1)";
        // A code outside the known countries is returned as it is, with no name and no brackets.
        QTest::newRow("unknown code") << Language::ru << "+44"
                                      << "+44";
    }

    void countryLabels()
    {
        QFETCH(AppLocalizations::Language, language);
        QFETCH(QString, code);
        QFETCH(QString, label);
        QCOMPARE(phone_countries::labelOf(code, AppLocalizations::of(language)), label);
    }

    void qrLoginLinkCarriesTheTicket_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("link");
        QTest::newRow("product host") << "https://app.kestrivo.example"
                                      << "Ab_c-1"
                                      << "https://app.kestrivo.example/qr-login?ticket=Ab_c-1";
        // The port is kept, and the base's trailing slash must not lead to a double slash before
        // `qr-login`.
        QTest::newRow("local server, trailing slash")
            << "http://127.0.0.1:41234/"
            << "Ab_c-1"
            << "http://127.0.0.1:41234/qr-login?ticket=Ab_c-1";
        // A base may carry its own query and fragment. Were `x=1` kept, the link would hold a
        // second parameter; were `#y` kept, it would end in a fragment.
        QTest::newRow("query and fragment of the base dropped")
            << "https://app.kestrivo.example/?x=1#y"
            << "t"
            << "https://app.kestrivo.example/qr-login?ticket=t";
        // Unescaped, `a&b=c` would be read as a ticket `a` and a second parameter `b`. As %26 and
        // %3D the delimiters remain part of the value.
        QTest::newRow("delimiters in the ticket stay inside it")
            << "https://app.kestrivo.example"
            << "a&b=c"
            << "https://app.kestrivo.example/qr-login?ticket=a%26b%3Dc";
    }

    void qrLoginLinkCarriesTheTicket()
    {
        QFETCH(QString, base);
        QFETCH(QString, ticket);
        QFETCH(QString, link);
        const QUrl built = qr_login_link::build(QUrl(base), ticket);
        // The fully encoded form is compared, as the default text form may show some escapes
        // decoded. The next check decodes the ticket again to prove that nothing was lost on the
        // way.
        QCOMPARE(built.toString(QUrl::FullyEncoded), link);
        QCOMPARE(QUrlQuery(built).queryItemValue("ticket", QUrl::FullyDecoded), ticket);
    }

    void scannedTicket_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("ticket");
        const std::optional<QString> none;
        const QString host = QStringLiteral("https://app.kestrivo.example");
        QTest::newRow("built link") << qr_login_link::build(QUrl(host), "Ab_c-1").toString()
                                    << std::optional<QString>("Ab_c-1");
        // Each special character here could break the round trip: `&` splits parameters, `#`
        // starts a fragment, `+` can be taken for a space and `é` is not ASCII.
        QTest::newRow("encoded ticket") << qr_login_link::build(QUrl(host), "a&b=c#d +é").toString()
                                        << std::optional<QString>("a&b=c#d +é");
        // The scheme is not compared, and the ticket is found by its name wherever it stands among
        // the parameters.
        QTest::newRow("other scheme, other parameters")
            << "http://app.kestrivo.example/qr-login?x=1&ticket=T9&y=2"
            << std::optional<QString>("T9");
        // Host names are case-insensitive, so this one equals the lower-case host that the test
        // passes in.
        QTest::newRow("host in capitals")
            << "https://APP.Kestrivo.example/qr-login?ticket=T9" << std::optional<QString>("T9");
        // The expected host is only the beginning of this one; a prefix comparison would accept
        // it, so the whole host must be equal.
        QTest::newRow("other host")
            << "https://app.kestrivo.example.evil/qr-login?ticket=T9" << none;
        QTest::newRow("other path") << host + "/qr-login/x?ticket=T9" << none;
        QTest::newRow("trailing slash") << host + "/qr-login/?ticket=T9" << none;
        // The parameter name must match in full: `tickets` is not `ticket`. An empty value, in the
        // next row, also counts as no ticket.
        QTest::newRow("no ticket") << host + "/qr-login?tickets=T9" << none;
        QTest::newRow("empty ticket") << host + "/qr-login?ticket=" << none;
        QTest::newRow("no query") << host + "/qr-login" << none;
        QTest::newRow("plain text") << "qr-login?ticket=T9" << none;
        QTest::newRow("empty") << "" << none;
    }

    void scannedTicket()
    {
        QFETCH(QString, text);
        QTEST(qr_login_link_reader::ticketOf(text, QStringLiteral("app.kestrivo.example")),
              "ticket");
    }
};

// Runs with a QCoreApplication and needs no display. The `.moc` include below is required because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(AuthInputRulesTest)
#include "tst_auth_input_rules.moc"
