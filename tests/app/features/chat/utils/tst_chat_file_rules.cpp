/*
 * Checks the pure rules applied to chat attachments: extension, permitted size and type, content
 * type, image detection, display size, public address and local file name. Each check is a pair of
 * slots: Qt Test runs the `_data` slot first to fill a table, then calls its partner once per row,
 * which fetches the cells by column name and makes one comparison. The rules build on each other,
 * so a row about dotfiles or letter case in one table often has a counterpart in another. Tables
 * share no state apart from the constant checksum.
 */
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/local_file_names.h"

#include <QTest>

namespace {

// 4 + 60 gives 64 hexadecimal digits, the length the address rows accept. The distinct first two
// pairs, "ab" and "12", make the folder levels in the expected addresses easy to tell from the
// rest of the digits.
const QString kSum = QStringLiteral("ab12") + QString(60, u'c');

// Turns a missing value into a visible marker, so a table can hold both outcomes in one QString
// column and a missing result can't be mistaken for an empty string.
QString orNone(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("<none>");
}

} // namespace

// The slots must stay private slots with matching names: Qt Test finds them through the
// meta-object and pairs `x` with `x_data` by name alone.
class ChatFileRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("lower-cased") << "Photo.JPG"
                                     << "jpg";
        QTest::newRow("last dot") << "a.tar.gz"
                                  << "gz";
        // A dot at position 0 starts a hidden file's name, not an extension.
        QTest::newRow("only leading dot") << ".bashrc"
                                          << "<none>";
        // A dot with nothing after it counts as no extension, not as an empty one.
        QTest::newRow("trailing dot") << "name."
                                      << "<none>";
        QTest::newRow("no dot") << "Makefile"
                                << "<none>";
        // The leading-dot rule holds even when the rest is a known extension, and the tables below
        // rely on the same reading.
        QTest::newRow("only .png") << ".png"
                                   << "<none>";
    }
    void extension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(orNone(fileExtensionFromName(name)), extension);
    }

    void allowed_data()
    {
        QTest::addColumn<QString>("name");
        // Cells must have exactly the declared column type, hence the qint64(...) around the
        // sizes: a bare int literal would make Qt Test abort on the mismatch.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("empty file") << "a.pdf" << qint64(0) << false;
        QTest::newRow("one byte") << "a.pdf" << qint64(1) << true;
        // 20 * 1024 * 1024 = 20971520. The limit itself is accepted and the next byte is refused,
        // so the bound is inclusive.
        QTest::newRow("exactly 20 MiB") << "a.pdf" << qint64(20971520) << true;
        QTest::newRow("one byte over") << "a.pdf" << qint64(20971521) << false;
        QTest::newRow("blocked after lower-casing") << "setup.EXE" << qint64(10) << false;
        // addRow formats the tag, so every blocked extension gets a row of its own and a failure
        // names the one that slipped through.
        for (const char* blocked : {"apk", "sh", "bat", "cmd", "com", "msi", "scr", "ps1"})
            QTest::addRow("blocked %s", blocked)
                << QStringLiteral("x.") + blocked << qint64(10) << false;
        // The extension rule is a list of refusals, not of permissions: a name without an
        // extension passes on its size alone.
        QTest::newRow("no extension") << "Makefile" << qint64(10) << true;
        // ".exe" has no extension under the leading-dot rule, so there is nothing to match against
        // the blocked list.
        QTest::newRow("exe only as a dotfile") << ".exe" << qint64(10) << true;
        QTest::newRow("negative") << "a.txt" << qint64(-1) << false;
    }
    void allowed()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedChatFile(name, size), allowed);
    }

    void contentType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper-case pdf") << "REPORT.PDF"
                                        << "application/pdf";
        QTest::newRow("docx") << "a.docx"
                              << "application/vnd.openxmlformats-officedocument."
                                 "wordprocessingml.document";
        QTest::newRow("xlsx") << "a.xlsx"
                              << "application/vnd.openxmlformats-officedocument.spreadsheetml."
                                 "sheet";
        QTest::newRow("pptx") << "a.pptx"
                              << "application/vnd.openxmlformats-officedocument."
                                 "presentationml.presentation";
        QTest::newRow("7z") << "a.7z"
                            << "application/x-7z-compressed";
        QTest::newRow("rar") << "a.rar"
                             << "application/vnd.rar";
        QTest::newRow("jpeg") << "a.jpeg"
                              << "image/jpeg";
        QTest::newRow("jpg") << "a.jpg"
                             << "image/jpeg";
        QTest::newRow("heif") << "a.heif"
                              << "image/heif";
        QTest::newRow("csv") << "a.csv"
                             << "text/csv";
        // Only the last part, "gz", is looked at, and it ends in the generic type rather than one
        // for archives.
        QTest::newRow("tar.gz") << "archive.tar.gz"
                                << "application/octet-stream";
        QTest::newRow("only .png") << ".png"
                                   << "application/octet-stream";
        // A familiar extension may still be reported as generic: HTML is expected as plain bytes,
        // so adding a mapping for it would fail here.
        QTest::newRow("html") << "page.html"
                              << "application/octet-stream";
    }
    void contentType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(guessContentType(name), type);
    }

    void imageTests_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        // The type is matched without regard to case and is enough by itself, even against a name
        // ending in .txt.
        QTest::newRow("image type decides") << "IMAGE/PNG"
                                            << "notes.txt" << true;
        // Type and name are alternatives: a type that isn't an image doesn't overrule an image
        // extension.
        QTest::newRow("name decides for another type") << "application/octet-stream"
                                                       << "x.heic" << true;
        QTest::newRow("neither") << "text/plain"
                                 << "notes.txt" << false;
        QTest::newRow("no type, image name") << ""
                                             << "a.BMP" << true;
        QTest::newRow("no type, other name") << ""
                                             << "a.pdf" << false;
    }
    void imageTests()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, name);
        QFETCH(bool, image);
        QCOMPARE(isImageChatFile(contentType, name), image);
    }

    void pickedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isImage");
        QTest::addColumn<QString>("normalized");
        // A name of spaces alone counts as blank. The replacement is "photo_" or "file_" plus the
        // number passed in, and only the image form also gets ".jpg".
        QTest::newRow("blank image") << "  " << true << "photo_1700000000123.jpg";
        QTest::newRow("blank file") << "" << false << "file_1700000000123";
        // Trimming comes before the extension is added, otherwise the result would be " scan
        // .jpg".
        QTest::newRow("image without extension") << " scan " << true << "scan.jpg";
        QTest::newRow("file without extension") << "scan" << false << "scan";
        QTest::newRow("image with extension") << "a.png" << true << "a.png";
    }
    void pickedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isImage);
        QFETCH(QString, normalized);
        // The number is passed in rather than read from a clock, which keeps the generated names
        // repeatable.
        QCOMPARE(normalizePickedFileName(name, isImage, 1700000000123), normalized);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("532") << qint64(532) << "532 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 1048575 / 1024 is 1023.999, which one decimal rounds to 1024.0. The unit is chosen from
        // the byte count before rounding, so the text stays in KB; one byte more gives "1.0 MB".
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("20 MiB") << qint64(20971520) << "20.0 MB";
    }
    // Russian writes decimals with a comma, so a formatter that followed the default locale would
    // turn 1536 bytes into "1,5 KB" and fail.
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The decimal separator stays "." whatever the locale.
        QLocale::setDefault(QLocale(QLocale::Russian));
        QCOMPARE(formatFileSize(bytes), text);
        QLocale::setDefault(QLocale::c());
    }

    void publicUrl_data()
    {
        QTest::addColumn<QString>("checksum");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        const QString base = QStringLiteral("https://files.example/store");
        // The expected storage path without its extension: the first two digit pairs as folders,
        // the whole checksum, then the conversation. Rows append ".pdf" only when the file name
        // has an extension.
        const QString key = u"objects/ab/12/" + kSum + u"/c2c_u1";
        // Both trailing slashes of the base go before one is put back, the blank given address
        // counts as absent, and "PDF" is lower-cased in the result.
        QTest::newRow("base with two slashes") << kSum << "c2c_u1"
                                               << "Report.PDF"
                                               << " " << base + "//" << base + u'/' + key + ".pdf";
        QTest::newRow("upper-case digits are lower-cased")
            << kSum.toUpper() << "c2c_u1"
            << "a.pdf"
            << "" << base << base + u'/' + key + ".pdf";
        QTest::newRow("63 digits") << kSum.left(63) << "c2c_u1"
                                   << "a.pdf"
                                   << "" << base << "<none>";
        // Still 64 characters long, so this row fails on the "g" alone, while the row before fails
        // on length alone.
        QTest::newRow("not hexadecimal") << kSum.left(63) + u'g' << "c2c_u1"
                                         << "a.pdf"
                                         << "" << base << "<none>";
        QTest::newRow("space in conversation") << kSum << "c2c u1"
                                               << "a.pdf"
                                               << "" << base << base + u'/' + key + ".pdf";
        // Each character outside the accepted set becomes its own underscore: "../" turns into
        // "___" and the inner slash into "_", so the conversation stays a single path segment.
        QTest::newRow("slashes and dots in conversation")
            << kSum << "../c2c/u1"
            << "a"
            << "" << base
            << base + QStringLiteral("/objects/ab/12/") + kSum + QStringLiteral("/___c2c_u1");
        QTest::newRow("no extension") << kSum << "c2c_u1"
                                      << "Makefile"
                                      << "" << base << base + u'/' + key;
        QTest::newRow("blank conversation") << kSum << " "
                                            << "a.pdf"
                                            << "" << base << "<none>";
        QTest::newRow("empty base") << kSum << "c2c_u1"
                                    << "a.pdf"
                                    << ""
                                    << ""
                                    << "<none>";
        // A given address under the base wins over the checksum path and comes back trimmed but
        // otherwise unchanged.
        QTest::newRow("given inside the storage")
            << kSum << "c2c_u1"
            << "a.pdf"
            << " https://files.example/store/objects/x.png " << base
            << "https://files.example/store/objects/x.png";
        QTest::newRow("given elsewhere: built from the checksum")
            << kSum << "c2c_u1"
            << "a.pdf"
            << "https://evil.example/store/x.png" << base << base + u'/' + key + ".pdf";
        // "storeroom" begins with "store", so a plain prefix test would accept it. The match has
        // to end at a path boundary.
        QTest::newRow("given on a path beside the storage's")
            << kSum << "c2c_u1"
            << "a.pdf"
            << "https://files.example/storeroom/x.png" << base << base + u'/' + key + ".pdf";
        // The text does begin with the base and a slash, but the ".." step leads to /admin,
        // outside it, so the built address is used instead.
        QTest::newRow("given climbing out of the storage")
            << kSum << "c2c_u1"
            << "a.pdf"
            << "https://files.example/store/../admin" << base << base + u'/' + key + ".pdf";
        QTest::newRow("given with credentials in it")
            << kSum << "c2c_u1"
            << "a.pdf"
            << "https://me@files.example/store/x.png" << base << base + u'/' + key + ".pdf";
        // With the given address refused and an empty checksum there is nothing left to build
        // from, hence no address at all.
        QTest::newRow("given elsewhere and no key: none")
            << ""
            << "c2c_u1"
            << "a.pdf"
            << "https://evil.example/x.png" << base << "<none>";
    }
    void publicUrl()
    {
        QFETCH(QString, checksum);
        QFETCH(QString, conversation);
        QFETCH(QString, name);
        QFETCH(QString, given);
        QFETCH(QString, base);
        QFETCH(QString, url);
        QCOMPARE(orNone(resolveChatImagePublicUrl(checksum, conversation, name, given, base)), url);
    }

    void localNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("colon") << "a:b.txt"
                               << "a_b.txt";
        // Nine characters in, nine underscores out: replacement is one for one, and runs are not
        // collapsed.
        QTest::newRow("every forbidden character") << "\\/:*?\"<>|"
                                                   << "_________";
        // The names "." and ".." consist of permitted characters, so they need a rule of their
        // own: an underscore in front makes them ordinary names.
        QTest::newRow("parent folder") << ".."
                                       << "_..";
        QTest::newRow("this folder") << "."
                                     << "_.";
        // Once the slashes are replaced the remaining dots are just part of one long name, so they
        // stay.
        QTest::newRow("climbing path") << "../../etc/passwd"
                                       << ".._.._etc_passwd";
        // The NUL is appended as a QChar because a C string literal would end at it, losing the
        // "c" as well.
        QTest::newRow("control characters") << QString("a\nb") + QChar(0) + "c"
                                            << "a_b_c";
        QTest::newRow("empty") << ""
                               << "file";
        QTest::newRow("unicode stays") << "报告 отчёт.pdf"
                                       << "报告 отчёт.pdf";
    }
    void localNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(local_file_names::safeLocalFileName(name), safe);
    }

    void numberedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("numbered");
        // The number goes before the last dot, so the extension survives; a name whose only dot
        // comes first is treated as having none and gets the number at its end.
        QTest::newRow("extension") << "report.pdf"
                                   << "report(1).pdf";
        QTest::newRow("two dots") << "a.tar.gz"
                                  << "a.tar(1).gz";
        QTest::newRow("dotfile") << ".profile"
                                 << ".profile(1)";
        QTest::newRow("no dot") << "notes"
                                << "notes(1)";
    }
    void numberedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, numbered);
        QCOMPARE(local_file_names::numberedName(name, 1), numbered);
    }
};

// No GUI application is created, so the test needs no display. The .moc include that follows is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(ChatFileRulesTest)
#include "tst_chat_file_rules.moc"
