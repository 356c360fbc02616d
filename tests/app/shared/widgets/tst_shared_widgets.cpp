// The shared components loaded offscreen: text styles, buttons and their loading state,
// avatars and group avatars, the one toast, the content frame and the keyboard dismiss scope.

#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/avatar_initial.h"
#include "shared/widgets/dialog_presenter.h"
#include "shared/widgets/image_decoding.h"
#include "shared/widgets/rounded_image.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QBuffer>
#include <QColor>
#include <QCoroFuture>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

namespace {

// Each entry ends in a newline, so a body pasted after it starts on its own line, as QML wants its
// imports ahead of the root object.
const QByteArray kImports = "import QtQuick\nimport QtQuick.Controls.Material\n"
                            "import Varmesh.Theme\nimport Varmesh.Widgets\n";

// Snippets passed through here hold just the root object. The dialog sources given to
// writeComponent are separate documents loaded by address, so they carry their own imports.
QByteArray qml(const QByteArray& body)
{
    return kImports + body;
}

// Goes through the property system, so it works for any item with a font, whatever its C++ type. A
// missing property gives a default QFont and shows up as a failed comparison, but a null item is
// dereferenced, so check the item first.
QFont fontOf(QQuickItem* item)
{
    return item->property("font").value<QFont>();
}

// A missing property gives an invalid QColor here, which fails the comparison instead of stopping
// the run. The item itself must not be null.
QColor colorOf(QQuickItem* item)
{
    return item->property("color").value<QColor>();
}

// A QML file in `dir` for components that must be loaded by address; empty when it cannot be
// written.
QUrl writeComponent(const QTemporaryDir& dir, const QString& name, const QByteArray& source)
{
    QFile file(dir.filePath(name));
    // A short write counts as a failure too, so a test does not go on with half a component.
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size()) {
        return {};
    }
    // The file object is closed, and its buffer flushed, when it goes out of scope on return, so
    // the text is on disk before the caller loads the address.
    return QUrl::fromLocalFile(file.fileName());
}

// A picture of one colour saved as `name` in `dir`; empty when it cannot be written.
QString savedPicture(const QTemporaryDir& dir, const QString& name, QSize size)
{
    // A QImage made from a size alone has uninitialised pixels, so the fill is what makes the
    // picture one plain colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    // The file format follows from the suffix of the name; the callers here pass names ending in
    // .png.
    return image.save(path) ? path : QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row, and cleanup runs after each
// of those runs. A new test has to be declared here as well as defined, or it is not run.
class TestSharedWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void textVariants_data();
    void textVariants();
    void textColourAndStyleMerge();
    void inheritedStyleInATextButton();
    void toolkitTextTakesTheThemeFont();
    void spinnerTakesTheThemeColour();
    void buttonLoadingAndActions();
    void expandingButtons();
    void avatarInitial_data();
    void avatarInitial();
    void avatarFallsBackToTheInitial();
    void imagesAreDecodedOffTheInterfaceThreadAtTheirShownSize();
    void imagesFromPeersAreBounded_data();
    void imagesFromPeersAreBounded();
    void anImageOfTooManyPixelsIsNeverDecoded();
    void groupAvatarTiles_data();
    void groupAvatarTiles();
    void oneToastAtATime();
    void toastFadesOutAfterItsTime_data();
    void toastFadesOutAfterItsTime();
    void toastWithoutWindowShowsNothing();
    void longToastEndsInAnEllipsis();
    void contentFrameLimitsTheWidth();
    void keyboardDismissScopeDropsTheFocus();
    void aPresentedDialogShowsTheBrandColour();
    void aBrokenDialogAnswersNothing();
};

// Runs once, ahead of the tests, so that log output is captured from the start.
// aBrokenDialogAnswersNothing calls install() again to reach the captured log.
void TestSharedWidgets::initTestCase()
{
    CapturedLog::install();
}

// Runs after every test and every data row, when the test's local objects, its QmlHost among them,
// are already destroyed. Events still queued at that point are handled here and not in the middle
// of the next test.
void TestSharedWidgets::cleanup()
{
    // The toast is process-wide; it must not outlive a test's window.
    QCoreApplication::processEvents();
}

// The variant column is pasted into the QML as an enum name, so its spelling must match
// AppTextVariant exactly. Weights use the QFont scale, where 400 is normal and 700 is bold.
// Colours are lower-case #rrggbb because they are compared as strings with what QColor::name()
// returns.
void TestSharedWidgets::textVariants_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("colour");

    QTest::newRow("titleLarge") << "TitleLarge" << 24 << 700 << "#18181c";
    QTest::newRow("subtitle") << "Subtitle" << 15 << 400 << "#5c6370";
    QTest::newRow("bodyLarge") << "BodyLarge" << 18 << 600 << "#18181c";
    QTest::newRow("body") << "Body" << 16 << 400 << "#5c6370";
    QTest::newRow("label") << "Label" << 14 << 500 << "#5c6370";
    QTest::newRow("caption") << "Caption" << 13 << 400 << "#8b929e";
    QTest::newRow("hint") << "Hint" << 14 << 400 << "#5c6370";
    QTest::newRow("appBar") << "AppBar" << 18 << 600 << "#18181c";
    QTest::newRow("brand") << "Brand" << 20 << 600 << "#18181c";
}

void TestSharedWidgets::textVariants()
{
    QFETCH(QString, variant);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(QString, colour);

    QmlHost host;
    // For the row "body" this builds an AppText with variant: AppTextVariant.Body. A misspelt name
    // would leave the variant undefined and not stop the build of this test.
    QQuickItem* text = host.loadQml(
        qml("AppText { text: \"Kestrivo\"; variant: AppTextVariant." + variant.toLatin1() + " }"));
    QVERIFY(text);
    QCOMPARE(fontOf(text).pixelSize(), pixelSize);
    QCOMPARE(fontOf(text).weight(), weight);
    QCOMPARE(colorOf(text).name(), colour);
    // The family is spelled out here and not read from AppTheme, so renaming the theme's font
    // means changing this line too.
    QCOMPARE(fontOf(text).family(), QStringLiteral("myfont"));
}

void TestSharedWidgets::textColourAndStyleMerge()
{
    QmlHost host;
    QQuickItem* item = host.loadQml(qml(R"(
        Column {
            AppText { objectName: "coloured"; text: "a"; variant: AppTextVariant.Label; textColor: "#ff0000" }
            AppText { objectName: "styled"; text: "b"; variant: AppTextVariant.Label; textColor: "#ff0000"
                      textStyle: ({ pixelSize: 30, color: "#00ff00" }) }
            AppText { objectName: "rich"; span: "<b>bold</b> text"; variant: AppTextVariant.Body }
            AppText { objectName: "built"; builder: texts => texts.text("trayQuit") }
        })"));
    QVERIFY(item);
    QQuickItem* coloured = findItem(item, "coloured");
    QCOMPARE(colorOf(coloured).name(), QStringLiteral("#ff0000"));
    QCOMPARE(fontOf(coloured).pixelSize(), 14);

    // The style's set fields win over the colour and the variant; the rest stays the variant's.
    QQuickItem* styled = findItem(item, "styled");
    QCOMPARE(colorOf(styled).name(), QStringLiteral("#00ff00"));
    QCOMPARE(fontOf(styled).pixelSize(), 30);
    QCOMPARE(fontOf(styled).weight(), 500);

    QQuickItem* rich = findItem(item, "rich");
    // The text is given through span instead of text, and that alone has to switch the format. The
    // enum is read back as a plain number, hence the comparison with 4.
    QCOMPARE(rich->property("textFormat").toInt(), 4 /* Text.StyledText */);
    // The builder receives an object whose text() looks a string up by key, so the expected word
    // depends on the language in use during the test.
    QCOMPARE(findItem(item, "built")->property("text").toString(), QStringLiteral("Quit"));
}

// The button's own text style is 14 pixels at weight 600, a pair that no row of textVariants_data
// has; Label, the nearest, is 14 at 500. Finding it on the child therefore shows that the style
// came from the button. The explicit textColor must still win over the inherited colour.
void TestSharedWidgets::inheritedStyleInATextButton()
{
    QmlHost host;
    QQuickItem* button = host.loadQml(qml(R"(
        AppButton {
            variant: AppButtonVariant.Text
            pressAction: () => {}
            child: Component {
                AppText { objectName: "inherited"; text: "Skip"; inheritStyle: true; textColor: "red" }
            }
        })"));
    QVERIFY(button);
    QQuickItem* text = findItem(button, "inherited");
    QVERIFY(text);
    QCOMPARE(fontOf(text).pixelSize(), 14);
    QCOMPARE(fontOf(text).weight(), 600);
    QCOMPARE(colorOf(text), QColor(Qt::red));
}

void TestSharedWidgets::toolkitTextTakesTheThemeFont()
{
    QmlHost host;
    QQuickItem* item = host.loadQml(qml(R"(
        Column {
            property alias dialog: dialog
            TextField { objectName: "field" }
            ComboBox { objectName: "picker"; model: ["+86", "+7"] }
            Label { objectName: "label"; text: "Label" }
            Text { objectName: "text"; text: "Text" }
            CheckBox { objectName: "check"; text: "Check" }
            Dialog {
                id: dialog
                TextField { objectName: "dialogField" }
            }
        })"));
    QVERIFY(item);
    QVERIFY(host.show());
    // A Dialog is a popup and not an Item, so its content is reached through the alias and the
    // QObject tree instead of the visual tree. The dialog is not opened at any point: its field
    // must have the font already while closed.
    QQuickItem* dialogField =
        item->property("dialog").value<QObject*>()->findChild<QQuickItem*>("dialogField");
    QVERIFY(dialogField);
    const QString family = AppTheme::kFontFamily;
    for (QQuickItem* control :
         {findItem(item, "field"), findItem(item, "picker"), findItem(item, "label"),
          findItem(item, "text"), findItem(item, "check"), dialogField}) {
        // findItem results are collected unchecked in the list above, so each is checked here
        // before fontOf dereferences it.
        QVERIFY(control);
        QCOMPARE(fontOf(control).family(), family);
    }
}

// No colour is set on the spinner, so this checks its default. Inside a filled button the spinner
// is white instead, which buttonLoadingAndActions covers.
void TestSharedWidgets::spinnerTakesTheThemeColour()
{
    QmlHost host;
    QQuickItem* spinner = host.loadQml(qml("AppSpinner {}"));
    QVERIFY(spinner);
    QCOMPARE(colorOf(spinner), AppTheme::brand());
}

// The counter tells which button fired: the two labelled buttons add 1 each and the icon button
// adds 10. It must be 0 after clicks on the loading labelled buttons and exactly 10 after the
// icon; 11 would mean that one of the others had reacted as well.
void TestSharedWidgets::buttonLoadingAndActions()
{
    QmlHost host;
    QQuickItem* item = host.loadQml(qml(R"(
        Column {
            property int presses: 0
            AppButton { objectName: "primary"; label: "Save"; loading: true; pressAction: () => parent.presses++ }
            AppButton { objectName: "text"; variant: AppButtonVariant.Text; label: "More"; loading: true
                        pressAction: () => parent.presses++ }
            AppButton { objectName: "icon"; variant: AppButtonVariant.Icon; loading: true
                        icon.source: "qrc:/assets/icons/common/close.svg"; pressAction: () => parent.presses += 10 }
            AppButton { objectName: "disabled"; label: "Nothing" }
        })"));
    QVERIFY(item);
    QVERIFY(host.show());

    QQuickItem* primary = findItem(item, "primary");
    // Loading disables a labelled button although it has a pressAction, which is why the click
    // further down must leave the counter alone.
    QVERIFY(!primary->isEnabled());
    QQuickItem* spinner = findItem(primary, "buttonSpinner");
    QVERIFY(spinner->isVisible());
    QCOMPARE(spinner->width(), 20.0);
    QCOMPARE(spinner->property("strokeWidth").toReal(), 2.0);
    QCOMPARE(colorOf(spinner), QColor(Qt::white));
    // The spinner takes the label's place, so the two must not be visible together.
    QVERIFY(!findItem(primary, "buttonLabel")->isVisible());
    clickItem(primary);

    QQuickItem* text = findItem(item, "text");
    QCOMPARE(findItem(text, "buttonSpinner")->width(), 16.0);
    // Only the difference from the filled button is fixed here; the exact colour is left open.
    QVERIFY(colorOf(findItem(text, "buttonSpinner")) != QColor(Qt::white));
    clickItem(text);
    QCOMPARE(item->property("presses").toInt(), 0);

    QQuickItem* icon = findItem(item, "icon");
    // The icon variant ignores loading: it stays enabled, shows no spinner and still runs its
    // action.
    QVERIFY(icon->isEnabled());
    QVERIFY(!findItem(icon, "buttonSpinner")->isVisible());
    clickItem(icon);
    QCOMPARE(item->property("presses").toInt(), 10);

    // This button is not loading; it is disabled because it has no pressAction.
    QVERIFY(!findItem(item, "disabled")->isEnabled());
    // Measured while the button is loading, so swapping the label for the spinner must not change
    // the height.
    QCOMPARE(primary->height(), 48.0);
}

// The column is 300 wide in a window of 600, so a width of 300 shows that an expanded button fills
// its parent and not the window.
void TestSharedWidgets::expandingButtons()
{
    QmlHost host(QSize(600, 400));
    QQuickItem* item = host.loadQml(qml(R"(
        Item {
            Column {
                width: 300
                AppButton { objectName: "expanded"; label: "Agree"; expand: true; pressAction: () => {} }
                AppButton { objectName: "compact"; label: "Agree"; pressAction: () => {} }
                AppButton { objectName: "textExpand"; variant: AppButtonVariant.Text; label: "Agree"; expand: true }
            }
        })"));
    QVERIFY(item);
    QCOMPARE(findItem(item, "expanded")->width(), 300.0);
    QQuickItem* compact = findItem(item, "compact");
    QVERIFY(compact->width() < 300);
    // A compact button is as wide as its label and its padding.
    QQuickItem* label = findItem(compact, "buttonLabel");
    // Without this check, a label that was not laid out would pass the next comparison as 0 equal
    // to 0.
    QVERIFY(label->width() > 0);
    QCOMPARE(label->width(), label->implicitWidth());
    // The 32 is the padding of 16 on both sides: a label 40 wide makes a button 72 wide. The left
    // padding is checked on its own in the next line.
    QCOMPARE(compact->width(), label->implicitWidth() + 32);
    QCOMPARE(compact->property("leftPadding").toReal(), 16.0);
    QCOMPARE(compact->property("topPadding").toReal(), 0.0);
    // The text variant stays at its compact width even with expand set.
    QVERIFY(findItem(item, "textExpand")->width() < 300);
}

// The expected rule is: skip leading blanks, take the first character as a reader sees it,
// upper-case it, and fall back to "?" when nothing is left. So "   boris" gives "B", while "  \t "
// gives "?" because a tab counts as blank as well. Scripts without letter case keep their
// character unchanged.
void TestSharedWidgets::avatarInitial_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::newRow("plain") << "anna"
                           << "A";
    QTest::newRow("leading blanks") << "   boris"
                                    << "B";
    QTest::newRow("empty") << ""
                           << "?";
    QTest::newRow("blanks only") << "  \t "
                                 << "?";
    QTest::newRow("chinese") << "王小明"
                             << "王";
    QTest::newRow("russian") << "ёлка"
                             << "Ё";
    // This emoji takes two QString units, so an implementation that took only the first unit would
    // return half a character.
    QTest::newRow("outside the basic plane") << "😀 smile"
                                             << "😀";
    // Whole user-perceived characters: joined emoji, flags and combining marks stay together.
    QTest::newRow("joined emoji") << "👩‍💻 coder"
                                  << "👩‍💻";
    QTest::newRow("flag") << "🇨🇳 China"
                          << "🇨🇳";
    QTest::newRow("combining accent") << "e\u0301lodie"
                                      << "E\u0301";
}

void TestSharedWidgets::avatarInitial()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(AvatarInitial::of(name), initial);
}

// Covers three ways to the result: no usable address, an address that gives no picture, and a
// picture that loads. An imageUrl made of blanks counts as no address, and the leading blank in "
// anna" is skipped as in avatarInitial.
void TestSharedWidgets::avatarFallsBackToTheInitial()
{
    QmlHost host;
    QQuickItem* item = host.loadQml(qml(R"(
        Column {
            AppAvatar { objectName: "blankUrl"; imageUrl: "   "; displayName: " anna"; size: 48; radius: 8 }
            AppAvatar { objectName: "broken"; imageUrl: "file:///nonexistent/varmesh-avatar.png"; displayName: "Bo" }
            AppAvatar { objectName: "image"; localImagePath: ":/assets/icons/tray/tray_icon.png"; displayName: "Cy" }
        })"));
    QVERIFY(item);
    QQuickItem* blank = findItem(item, "blankUrl");
    QCOMPARE(blank->width(), 48.0);
    QQuickItem* blankInitial = findItem(blank, "avatarInitial");
    // Checked without waiting, because with a blank address there is nothing to load and the
    // initial must be there at once.
    QVERIFY(blankInitial->isVisible());
    QCOMPARE(blankInitial->property("text").toString(), QStringLiteral("A"));

    QQuickItem* broken = findItem(item, "broken");
    // Here the initial may appear only after loading has failed, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(findItem(broken, "avatarInitial")->isVisible());
    QCOMPARE(findItem(broken, "avatarInitial")->property("text").toString(), QStringLiteral("B"));

    QQuickItem* image = findItem(item, "image");
    // localImagePath accepts a resource path, unlike imageUrl, for which imagesFromPeersAreBounded
    // expects a resource address to be refused. The initial goes away once the picture is ready,
    // hence the wait.
    QTRY_COMPARE(image->property("showsInitial").toBool(), false);
    QVERIFY(!findItem(image, "avatarInitial")->isVisible());
}

void TestSharedWidgets::imagesAreDecodedOffTheInterfaceThreadAtTheirShownSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The 2:1 shape matters: a square picture could not tell covering the square from fitting
    // inside it, since both would give the same decoded size.
    const QString path = savedPicture(dir, QStringLiteral("wide.png"), QSize(1600, 800));
    QVERIFY(!path.isEmpty());

    QmlHost host;
    // The path is put in with replace() because QByteArray has no arg(). Qt paths use forward
    // slashes, so the path needs no escaping inside the QML string.
    QQuickItem* item = host.loadQml(qml(QByteArray(R"(
        Column {
            RoundedImage { objectName: "avatar"; width: 40; height: 40; radius: 6; localFile: "%1" }
        })")
                                            .replace("%1", path.toUtf8())));
    QVERIFY(item);
    auto* image = qobject_cast<RoundedImage*>(findItem(item, "avatar"));
    QVERIFY(image);
    // Nothing is decoded while the view is being built.
    QCOMPARE(image->status(), RoundedImage::Loading);
    QTRY_COMPARE(image->status(), RoundedImage::Ready);

    // Just large enough to cover the 40 × 40 square at the window's pixel ratio.
    const qreal ratio = host.window().effectiveDevicePixelRatio();
    // Covering 40 × 40 from 1600 × 800 takes the larger scale, 40 / 800 = 0.05, which gives 80 ×
    // 40. At a pixel ratio of 1.5 that becomes 120 × 60. Sizes are rounded up so that the picture
    // does not fall short of the square.
    QCOMPARE(image->decodedSize(), QSize(qCeil(80 * ratio), qCeil(40 * ratio)));

    // Grown past that size, it is decoded again for the new one; shrunk, it keeps what it has.
    image->setSize(QSizeF(100, 100));
    QTRY_COMPARE(image->decodedSize(), QSize(qCeil(200 * ratio), qCeil(100 * ratio)));
    QCOMPARE(image->status(), RoundedImage::Ready);
    image->setSize(QSizeF(20, 20));
    // No change is expected, so there is no condition to wait for. The fixed pause gives an
    // unwanted second decode time to finish and be noticed by the next line.
    QTest::qWait(50);
    QCOMPARE(image->decodedSize(), QSize(qCeil(200 * ratio), qCeil(100 * ratio)));

    // Another view of the same address and size takes the decoded image from the cache, until
    // the address is evicted.
    const QByteArray another =
        QByteArray(
            R"(Item { RoundedImage { objectName: "copy"; width: 40; height: 40; localFile: "%1" } })")
            .replace("%1", path.toUtf8());
    auto* cached = qobject_cast<RoundedImage*>(findItem(host.loadQml(qml(another)), "copy"));
    QVERIFY(cached);
    // No events are awaited between loading and this check, so Ready can only come from the cache;
    // the first view was still Loading at the same point. The copy asks for 40 × 40, the size of
    // the first decode, and it has no radius, so the rounding plays no part in finding the cached
    // image.
    QCOMPARE(cached->status(), RoundedImage::Ready);
    // The view was given a plain path, but eviction takes an address, so the path is converted to
    // its file URL.
    RoundedImage::evictCached(QUrl::fromLocalFile(path));
    auto* evicted = qobject_cast<RoundedImage*>(findItem(host.loadQml(qml(another)), "copy"));
    QVERIFY(evicted);
    // The same snippet that was Ready at once a moment ago must now start from Loading, which
    // shows that the entry is gone.
    QCOMPARE(evicted->status(), RoundedImage::Loading);
    QTRY_COMPARE(evicted->status(), RoundedImage::Ready);
}

// Addresses of avatars and images come from peers: only http(s) is fetched, an answer is read
// only up to the largest image, and an image of too many pixels is never decoded.
void TestSharedWidgets::imagesFromPeersAreBounded_data()
{
    // The kind picks both the address given to the avatar and the way the server answers. When
    // shown is false, the avatar must display the initial instead.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::newRow("http image") << "small" << true;
    QTest::newRow("a file named by the address") << "file" << false;
    QTest::newRow("a resource named by the address") << "qrc" << false;
    QTest::newRow("an answer larger than an image may be") << "flood" << false;
}

void TestSharedWidgets::imagesFromPeersAreBounded()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The same valid picture is served over HTTP in the "small" row and named by its file address
    // in the "file" row, so only the scheme can explain the different outcomes.
    const QString localPng = savedPicture(dir, QStringLiteral("local.png"), QSize(16, 16));
    QVERIFY(!localPng.isEmpty());

    ScriptedHttpServer server;
    // Stays null in every row but "flood", which is how the end of the test knows whether there is
    // a transfer to check.
    std::shared_ptr<ScriptedHttpServer::Flood> flood;
    constexpr qint64 kFloodBytes = 64LL * 1024 * 1024;
    // Runs from the event loop, while the test waits for the image status further down.
    server.setHandler([&](const CapturedRequest&, QTcpSocket* socket) {
        if (kind == u"flood") {
            // A chunked answer has no Content-Length, so the client cannot turn it down by its
            // announced size and has to count the bytes as they arrive.
            flood = ScriptedHttpServer::flood(
                socket,
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n",
                kFloodBytes, true);
            return;
        }
        QFile file(localPng);
        file.open(QIODevice::ReadOnly);
        ScriptedHttpServer::respond(socket, 200, file.readAll(), "image/png");
    });
    QString address = server.baseUrl() + QStringLiteral("/avatar.png");
    // These two rows replace the server's address, so a picture that showed up would have been
    // read from the disk or from the program's resources.
    if (kind == u"file") {
        address = QUrl::fromLocalFile(localPng).toString();
    } else if (kind == u"qrc") {
        address = QStringLiteral("qrc:/assets/icons/tray/tray_icon.png");
    }

    QmlHost host;
    QQuickItem* item = host.loadQml(qml(QByteArray(R"(
        Column {
            AppAvatar { objectName: "peer"; imageUrl: "%1"; displayName: "Peer"; size: 40 }
        })")
                                            .replace("%1", address.toUtf8())));
    QVERIFY(item);
    auto* image = item->findChild<RoundedImage*>();
    QVERIFY(image);
    // Waits for any outcome, good or bad, so that a refused address is judged by the next line and
    // does not run into the timeout. The long limit leaves room for the flood row.
    QTRY_VERIFY_WITH_TIMEOUT(image->status() != RoundedImage::Loading, 20000);
    QCOMPARE(image->status() == RoundedImage::Ready, shown);
    QCOMPARE(findItem(item, "avatarInitial")->isVisible(), !shown);
    if (flood) {
        QTRY_VERIFY_WITH_TIMEOUT(flood->clientLeft, 10000);
        // It is not enough that the image fails: the client must hang up early. Of the 64 MiB on
        // offer, less than 32 MiB may have been written by then.
        QVERIFY(flood->written < kFloodBytes / 2);
    }
}

// A few kilobytes that say 8,200 pixels square are never decoded, also where the toolkit's own
// allocation limit would let them through; a picture of a sane size is.
void TestSharedWidgets::anImageOfTooManyPixelsIsNeverDecoded()
{
    // Encodes in memory, so the decoder gets bytes as it would from the network and no file is
    // involved.
    const auto png = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // decodeData returns a QFuture while waitForTask takes a QCoro task, so a small coroutine
    // awaits one for the other. The future is passed as a parameter because parameters are kept in
    // the coroutine's own frame, whereas captures would live in the lambda object.
    const auto decode = [](QByteArray bytes) {
        return waitForTask([](QFuture<image_decoding::DecodedImage> future)
                               -> QCoro::Task<image_decoding::DecodedImage> {
                   co_return co_await future;
               }(image_decoding::decodeData(std::move(bytes), QSize(40, 40))))
            .image;
    };
    // 8200 × 8200 is 67,240,000 pixels at one byte each. As all of them are zero, the PNG shrinks
    // to a tiny part of that.
    QImage huge(8200, 8200, QImage::Format_Grayscale8);
    huge.fill(0);
    const QByteArray bomb = png(huge);
    // Frees about 67 MB of pixels that are not needed once the PNG exists.
    huge = QImage();
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const int limit = QImageReader::allocationLimit();
    // Zero switches the toolkit's limit off, so only the program's own check can refuse the
    // picture. The setting is process-wide: it is put back before the QVERIFY lines, because a
    // failing QVERIFY returns at once and would leave the limit off for later tests.
    QImageReader::setAllocationLimit(0);
    const QImage fromBomb = decode(bomb);
    const QImage fromSmall = decode(png(small));
    QImageReader::setAllocationLimit(limit);
    QVERIFY(fromBomb.isNull());
    // Guards against a decoder that refuses everything, which would satisfy the previous line as
    // well.
    QVERIFY(!fromSmall.isNull());
}

void TestSharedWidgets::groupAvatarTiles_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<QList<QRectF>>("tiles");
    QTest::addColumn<QString>("singleInitial");

    // With a side of 40 and a gap of 1 between tiles, each tile is (40 - 1) / 2 = 19.5 wide and
    // the second starts at 19.5 + 1 = 20.5. For three members the top tile is centred at (40 -
    // 19.5) / 2 = 10.25.
    const qreal t = 19.5;
    // With no members the single avatar shows the group's initial, "T" for "team"; with one member
    // it shows that member's. An empty last column means that the single avatar is hidden. Five
    // members still give four tiles, so the fifth is left out.
    QTest::newRow("none") << 0 << QList<QRectF>{} << "T";
    QTest::newRow("one") << 1 << QList<QRectF>{} << "A";
    QTest::newRow("two") << 2 << QList<QRectF>{{0, 0, t, 40}, {20.5, 0, t, 40}} << "";
    QTest::newRow("three") << 3
                           << QList<QRectF>{{10.25, 0, t, t}, {0, 20.5, t, t}, {20.5, 20.5, t, t}}
                           << "";
    QTest::newRow("five")
        << 5 << QList<QRectF>{{0, 0, t, t}, {20.5, 0, t, t}, {0, 20.5, t, t}, {20.5, 20.5, t, t}}
        << "";
}

void TestSharedWidgets::groupAvatarTiles()
{
    QFETCH(int, members);
    QFETCH(QList<QRectF>, tiles);
    QFETCH(QString, singleInitial);

    QByteArray list = "[";
    // The rows may ask for at most as many members as there are names here, since the loop indexes
    // this list by member.
    const QStringList names{"anna", "boris", "chen", "dima", "eve"};
    for (int i = 0; i < members; ++i) {
        // The comma left after the last entry is allowed in a JavaScript array and adds no
        // element; with no members the result is simply [].
        list += "{ displayName: \"" + names.at(i).toUtf8() + "\", faceUrl: \"\" },";
    }
    list += "]";
    QmlHost host;
    QQuickItem* avatar =
        host.loadQml(qml("GroupCompositeAvatar { groupName: \"team\"; members: " + list + " }"));
    QVERIFY(avatar);

    const QList<QQuickItem*> shown = findItems(avatar, "memberTile");
    // A mismatch ends the test here, which keeps the indexes in the loop below within range. Tiles
    // are compared by position, so they must also come in member order.
    QCOMPARE(shown.size(), tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        QCOMPARE(
            QRectF(shown.at(i)->x(), shown.at(i)->y(), shown.at(i)->width(), shown.at(i)->height()),
            tiles.at(i));
        QCOMPARE(findItem(shown.at(i), "tileInitial")->property("text").toString(),
                 names.at(i).left(1).toUpper());
    }
    QQuickItem* single = findItem(avatar, "singleAvatar");
    QCOMPARE(single->isVisible(), !singleInitial.isEmpty());
    if (!singleInitial.isEmpty()) {
        QCOMPARE(findItem(single, "avatarInitial")->property("text").toString(), singleInitial);
        QCOMPARE(fontOf(findItem(single, "avatarInitial")).pixelSize(), 18);
    }
}

void TestSharedWidgets::oneToastAtATime()
{
    QmlHost host;
    QQuickItem* page = host.loadQml(qml("Item {}"));
    QVERIFY(host.show());
    AppToast& toast = AppToast::instance();

    toast.success(page, QStringLiteral("Saved"));
    // A QPointer, because this view is destroyed during the test once the second toast has
    // replaced it; it then turns null instead of dangling.
    QPointer<QQuickItem> first = toast.currentView();
    QVERIFY(first);
    toast.error(page, QStringLiteral("Failed"));
    QQuickItem* second = toast.currentView();
    QVERIFY(second && second != first.data());
    // The old view may be deleted at once or only hidden for now. Either is fine here, as long as
    // two toasts are not seen together; the last line waits for the actual deletion.
    QVERIFY(!first || !first->isVisible());
    QCOMPARE(findItem(second, "toastMessage")->property("text").toString(),
             QStringLiteral("Failed"));
    // The time is that of the error toast; a success would stay for 1500, so the duration must
    // follow the newer message.
    QCOMPARE(toast.currentDurationMs(), 2500);

    // The view sits centred, 48 from the sides at most and 280 wide at most.
    QQuickItem* box = findItem(second, "toastBox");
    QVERIFY(box->width() <= 280);
    QCOMPARE(second->x() + second->width() / 2, page->window()->width() / 2.0);
    QTRY_VERIFY(!first);
}

// Errors stay a second longer than the other two kinds.
void TestSharedWidgets::toastFadesOutAfterItsTime_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("shownMs");
    QTest::newRow("success") << int(AppToast::Success) << 1500;
    QTest::newRow("info") << int(AppToast::Info) << 1500;
    QTest::newRow("error") << int(AppToast::Error) << 2500;
}

void TestSharedWidgets::toastFadesOutAfterItsTime()
{
    QFETCH(int, kind);
    QFETCH(int, shownMs);

    QmlHost host;
    QQuickItem* page = host.loadQml(qml("Item {}"));
    QVERIFY(host.show());
    AppToast& toast = AppToast::instance();
    const QString message = QStringLiteral("Сохранено");
    if (kind == AppToast::Success) {
        toast.success(page, message);
    } else if (kind == AppToast::Info) {
        toast.info(page, message);
    } else {
        toast.error(page, message);
    }
    QCOMPARE(toast.currentDurationMs(), shownMs);
    QElapsedTimer clock;
    clock.start();
    // Half-way through, for example at 750 of 1500 ms, the toast must still be there.
    QTest::qWait(shownMs / 2);
    QVERIFY(toast.currentView());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.currentView(), shownMs + 10000);
    // The fade-out runs on the scene graph's animation clock, which advances by frames rather
    // than by wall time; only the hide timer gives a wall-time bound, and as a coarse timer it
    // may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= shownMs * 95 / 100, QByteArray::number(clock.elapsed()));
}

void TestSharedWidgets::toastWithoutWindowShowsNothing()
{
    QmlHost host;
    QQuickItem* page = host.loadQml(qml("Item {}"));
    // Without a parent item the page belongs to no window, so there is nowhere to put a toast. The
    // null page below must end the same way, without a crash.
    page->setParentItem(nullptr);
    AppToast::instance().info(page, QStringLiteral("nowhere"));
    // The toast object is shared by all tests, so this also relies on no earlier toast being left;
    // toastFadesOutAfterItsTime, which runs just before, waits until its own is gone.
    QVERIFY(!AppToast::instance().currentView());
    AppToast::instance().info(nullptr, QStringLiteral("nowhere"));
    QVERIFY(!AppToast::instance().currentView());
}

void TestSharedWidgets::longToastEndsInAnEllipsis()
{
    QmlHost host;
    QQuickItem* page = host.loadQml(qml("Item {}"));
    QVERIFY(host.show());
    // 13 characters repeated 40 times make 520, far more than three lines of a toast can hold.
    AppToast::instance().info(page, QString(QStringLiteral("long message ")).repeated(40));
    QQuickItem* text = findItem(AppToast::instance().currentView(), "toastMessage");
    QVERIFY(text);
    // Waits for the text to be laid out, so that the line count and width are read afterwards.
    QTRY_VERIFY(text->property("truncated").toBool());
    QCOMPARE(text->property("lineCount").toInt(), 3);
    // The sum comes to 212 as the most the text may take of the box's 280.
    QVERIFY(text->width() <= 280 - 40 - 28);
}

// The form sets only its height, so its width comes from the frame. In a window of 1280 × 800 it
// is capped at 420 and centred, at x = 430 and y = 300.
void TestSharedWidgets::contentFrameLimitsTheWidth()
{
    QmlHost host(QSize(1280, 800));
    QQuickItem* frame = host.loadQml(qml(R"(
        DesktopContentFrame {
            Rectangle { objectName: "form"; height: 200 }
        })"));
    QVERIFY(frame);
    QQuickItem* form = findItem(frame, "form");
    QCOMPARE(form->width(), 420.0);
    QCOMPARE(form->x(), (1280 - 420) / 2.0);
    QCOMPARE(form->y(), (800 - 200) / 2.0);

    // Below the cap the form takes the full width of the frame, here 300 instead of 420.
    frame->setWidth(300);
    QCOMPARE(form->width(), 300.0);
}

void TestSharedWidgets::keyboardDismissScopeDropsTheFocus()
{
    QmlHost host;
    QQuickItem* scope = host.loadQml(qml(R"(
        KeyboardDismissScope {
            property int clicks: 0
            TextField { objectName: "field"; width: 200 }
            Button { objectName: "button"; y: 200; text: "Go"; onClicked: parent.clicks++ }
        })"));
    QVERIFY(scope);
    QVERIFY(host.show());
    QQuickItem* field = findItem(scope, "field");

    field->forceActiveFocus();
    QVERIFY(field->hasActiveFocus());
    // The point lies right of the field, which is 200 wide, and well below it, so the click lands
    // on empty space in the scope.
    QTest::mouseClick(&host.window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 400));
    QVERIFY(!field->hasActiveFocus());

    field->forceActiveFocus();
    clickItem(findItem(scope, "button"));
    QVERIFY(!field->hasActiveFocus());
    // The scope must drop the focus without swallowing the click: the button still has to receive
    // it, exactly once.
    QCOMPARE(scope->property("clicks").toInt(), 1);

    // A tap on the field itself leaves it focused.
    clickItem(field);
    QVERIFY(field->hasActiveFocus());
}

// Popups take their style from the window, not from the view they open over: their controls must
// still show the program's colours, not Material's pink defaults.
void TestSharedWidgets::aPresentedDialogShowsTheBrandColour()
{
    QTemporaryDir dir;
    // The probe copies the attached Material.accent into a property of its own so that C++ can
    // read it by name. It answers through its answered signal, with "closed" as soon as it closes.
    const QUrl component = writeComponent(dir, QStringLiteral("ProbeDialog.qml"), R"(
        import QtQuick
        import QtQuick.Controls.Material
        Dialog {
            objectName: "probeDialog"
            readonly property color accent: Material.accent
            signal answered(var answer)
            onClosed: answered("closed")
        })");
    QVERIFY(!component.isEmpty());

    // Declared after the temporary directory, so the window and its dialog are destroyed before
    // the component file is removed.
    QmlHost host;
    QQuickItem* root = host.loadQml(qml(R"(
        Rectangle { Item { Item { objectName: "context"; width: 10; height: 10 } } })"));
    QVERIFY(root);
    QVERIFY(host.show());
    QQuickItem* context = findItem(root, QStringLiteral("context"));
    QVERIFY(context);

    // The task starts running at the call, so the dialog can appear while the test still holds the
    // task. Awaiting it here would block, as only the close() further down produces an answer.
    QCoro::Task<std::optional<QVariant>> shown = DialogPresenter::present(context, component);
    QObject* dialog = nullptr;
    // The assignment inside the check is intended: the search is repeated while events are
    // processed, and the pointer is kept once the dialog turns up.
    QTRY_VERIFY((dialog = host.window().contentItem()->findChild<QObject*>("probeDialog")));
    QCOMPARE(dialog->property("accent").value<QColor>(), AppTheme::brand());
    QMetaObject::invokeMethod(dialog, "close");
    const std::optional<QVariant> answer = waitForTask(std::move(shown));
    // An empty optional means that there was no answer, so this has to hold before the value is
    // read.
    QVERIFY(answer);
    QCOMPARE(answer->toString(), QStringLiteral("closed"));
}

// When a dialog cannot be created, the caller must still get an end to its wait, with an empty
// answer, and the reason must reach the log.
void TestSharedWidgets::aBrokenDialogAnswersNothing()
{
    QTemporaryDir dir;
    const QUrl component = writeComponent(dir, QStringLiteral("BrokenDialog.qml"),
                                          "import QtQuick.Controls.Material\n"
                                          "Dialog { property color unknownType }\n");
    QVERIFY(!component.isEmpty());
    QmlHost host;
    QQuickItem* root = host.loadQml(qml("Rectangle {}"));
    QVERIFY(root);

    // Clears what earlier tests logged, so that the message found below comes from this attempt.
    CapturedLog::install().clear();
    QCOMPARE(waitForTask(DialogPresenter::present(root, component)), std::nullopt);
    QVERIFY(CapturedLog::install().contains(QStringLiteral("Dialog could not be created: ")));
}

// Supplies main() with the application object that the windows need. The moc include after it is
// required because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
