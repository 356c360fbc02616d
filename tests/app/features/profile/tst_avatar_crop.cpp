/*
 * Tests the avatar crop on two levels: the functions of avatar_crop against exact numbers, and
 * AvatarCropDialogState from a picked file to the exported PNG. The geometry rests on one model:
 * the image is drawn so that it covers a 360 × 360 viewport, and a transform then zooms and pans
 * that drawing. The test images go into one temporary directory shared by the cases, so a reused
 * file name would replace an earlier image. The dialog cases wait for decoded or decodeFailed
 * before they act, as setFile may return before decoding ends.
 */
#include "features/profile/presentation/widgets/avatar_crop_dialog_state.h"
#include "features/profile/utils/avatar_crop.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The crop geometry, the decoding of picked files and the PNG export, on real image files.
class AvatarCropTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by a data function are still there when
    // its rows run.
    QTemporaryDir m_dir;

    // Left half red, right half blue, so a crop shows which part it took.
    static QImage halves(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the whole image is filled first and red goes
        // over the left part. The split is an integer division: a 2 × 1 image gets one red and one
        // blue pixel.
        image.fill(Qt::blue);
        QPainter painter(&image);
        painter.fillRect(0, 0, width / 2, height, Qt::red);
        return image;
    }

    // The format is passed on its own and not taken from the file name. A failed write ends the
    // program through qFatal, because QVERIFY returns without a value and cannot be used in a
    // function that returns a path.
    QString write(const QString& name, const QImage& image, const char* format,
                  QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
    {
        const QString path = m_dir.filePath(name);
        QImageWriter writer(path, format);
        writer.setTransformation(turn);
        if (!writer.write(image))
            qFatal("cannot write %s", qPrintable(writer.errorString()));
        return path;
    }

    // Puts raw bytes on disk for files that no image writer would produce. Comparing the written
    // size also catches a short write, and the file is closed on return, before a test reads it.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return path;
    }

    static QTransform transformWithScale(double scale, double tx, double ty)
    {
        // The arguments are m11, m12, m21, m22, dx, dy, so both shears are zero. The offset
        // applies after the scale: with scale 3 and tx -700, the right edge of a 720 wide drawing
        // lands at 3 × 720 - 700 = 1460.
        return QTransform(scale, 0, 0, scale, tx, ty);
    }

private Q_SLOTS:
    void pickedFilesDecodeToTheirUprightSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("decoded"); // invalid: a clear failure
        QTest::newRow("wide png") << write("wide.png", halves(1000, 500), "png")
                                  << QSize(1000, 500);
        QTest::newRow("tall jpeg")
            << write("tall.jpg", halves(300, 900), "jpeg") << QSize(300, 900);
        QTest::newRow("tiny") << write("tiny.png", halves(2, 1), "png") << QSize(2, 1);
        // The longer side is brought down to 2048 and the other follows in proportion: 3000 × 2048
        // / 6000 = 1024.
        QTest::newRow("huge, scaled to the picker's bound")
            << write("huge.png", halves(6000, 3000), "png") << QSize(2048, 1024);
        // A quarter turn swaps the sides, so 400 × 200 has to come out as 200 × 400.
        QTest::newRow("turned by its EXIF orientation")
            << write("exif.jpg", halves(400, 200), "jpeg", QImageIOHandler::TransformationRotate90)
            << QSize(200, 400);
        // Starts with the PNG signature but has no valid chunk after it, so recognising the format
        // is not enough to accept the file.
        QTest::newRow("corrupt") << writeBytes("corrupt.png", "\x89PNG\r\n\x1a\n garbage")
                                 << QSize();
        QTest::newRow("not an image") << writeBytes("text.jpg", "hello") << QSize();
        QTest::newRow("missing") << m_dir.filePath("missing.png") << QSize();
    }
    void pickedFilesDecodeToTheirUprightSize()
    {
        QFETCH(QString, path);
        QFETCH(QSize, decoded);
        if (!decoded.isValid()) {
            // Also passes for classes derived from std::runtime_error. The row ends here because
            // there is no image whose size could be compared.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, avatar_crop::decodeFile(path));
            return;
        }
        QCOMPARE(avatar_crop::decodeFile(path).size(), decoded);
    }

    // The larger of the factors 360 / width and 360 / height wins, so the shorter side fits
    // exactly and the longer one overhangs. For 300 × 900 that is 360 / 300 = 1.2, giving 360 ×
    // 1080; small images are enlarged in the same way.
    void theImageCoversTheViewport_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSizeF>("drawn");
        QTest::newRow("wide") << QSize(1000, 500) << QSizeF(720, 360);
        QTest::newRow("tall") << QSize(300, 900) << QSizeF(360, 1080);
        QTest::newRow("tiny") << QSize(2, 1) << QSizeF(720, 360);
        QTest::newRow("square") << QSize(360, 360) << QSizeF(360, 360);
    }
    void theImageCoversTheViewport()
    {
        QFETCH(QSize, image);
        QFETCH(QSizeF, drawn);
        QCOMPARE(avatar_crop::drawnSize(image), drawn);
    }

    void zoomStaysWithinItsLimits()
    {
        const QSizeF drawn(720, 360);
        QTransform transform;
        // Forty steps go far past the limit: 1.2 to the 11th is about 7.4 and to the 12th about
        // 8.9, so the cap of 8 is met at the 12th step and has to hold for the rest.
        for (int i = 0; i < 40; ++i)
            transform = avatar_crop::zoomAt(transform, QPointF(180, 180), 1.2, drawn);
        QCOMPARE(avatar_crop::scaleOf(transform), 8.0);
        const QTransform atTop = transform;
        // At the cap the offset must stay as well. Were only the scale limited, zooming about a
        // point away from the centre would still slide the image.
        QCOMPARE(avatar_crop::zoomAt(atTop, QPointF(10, 300), 1.1, drawn), atTop);
        // From 8, the factor 1 / 1.1 needs 22 steps to reach the lower limit of 1, where the image
        // just covers the viewport.
        for (int i = 0; i < 40; ++i)
            transform = avatar_crop::zoomAt(transform, QPointF(350, 20), 1 / 1.1, drawn);
        QCOMPARE(avatar_crop::scaleOf(transform), 1.0);
        QCOMPARE(avatar_crop::zoomAt(transform, QPointF(180, 180), 0.5, drawn), transform);
    }

    // The pan and the zoom each have to clamp. In the first row the pan stops with the left edge
    // at 0, but zooming by 1 / 1.2 about x = 10 would move that edge to 10 - 10 / 1.2, about 1.7,
    // and open a gap.
    void theViewportIsNeverUncovered_data()
    {
        QTest::addColumn<QTransform>("start");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("zoom");
        QTest::newRow("panned past the left edge, then zoomed out")
            << transformWithScale(2, 0, 0) << 500.0 << 0.0 << 1 / 1.2;
        QTest::newRow("panned past the bottom right, then zoomed out")
            << transformWithScale(3, -700, -500) << -2000.0 << -2000.0 << 1 / 1.5;
        QTest::newRow("zoomed out about a corner")
            << transformWithScale(1.5, -200, -90) << 0.0 << 0.0 << 1 / 1.5;
    }
    void theViewportIsNeverUncovered()
    {
        QFETCH(QTransform, start);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, zoom);
        const QSizeF drawn(720, 360);
        QTransform transform = avatar_crop::panBy(start, dx, dy, drawn);
        transform = avatar_crop::zoomAt(transform, QPointF(10, 350), zoom, drawn);
        // The whole drawing in viewport coordinates. It has to reach over all four sides; the
        // tolerance only absorbs floating point rounding.
        const QRectF shown = transform.mapRect(QRectF(QPointF(0, 0), drawn));
        QVERIFY(shown.left() <= 1e-9 && shown.top() <= 1e-9);
        QVERIFY(shown.right() >= 360 - 1e-9 && shown.bottom() >= 360 - 1e-9);
    }

    void aClampedImageStopsAtTheEdge()
    {
        const QSizeF drawn(720, 360);
        // Both edges already touch the viewport, so a pan to the right and down has nowhere to go
        // and both offsets return to 0. The exact comparison would also notice a clamp that goes
        // too far.
        const QTransform panned = avatar_crop::panBy(transformWithScale(2, 0, 0), 500, 40, drawn);
        const QRectF shown = panned.mapRect(QRectF(QPointF(0, 0), drawn));
        QCOMPARE(shown.topLeft(), QPointF(0, 0));
    }

    void theVisibleSquareIsExported()
    {
        // A 1000 × 500 image shows its left 500 × 500 pixels at the start.
        QCOMPARE(avatar_crop::visibleSourceRect(QTransform(), QSize(1000, 500)),
                 QRectF(0, 0, 500, 500));
        // The samples lie near both sides of the 300 pixel output, so a crop that reached across
        // the middle of the source would show blue at x = 290.
        const QImage crop = avatar_crop::renderCrop(halves(1000, 500), QRectF(0, 0, 500, 500));
        QCOMPARE(crop.size(), QSize(300, 300));
        QCOMPARE(QColor(crop.pixel(10, 150)), QColor(Qt::red));
        QCOMPARE(QColor(crop.pixel(290, 150)), QColor(Qt::red));
        // Panned fully right, the right half is what is left.
        const QTransform right = avatar_crop::panBy(QTransform(), -1000, 0, QSizeF(720, 360));
        // The pan is clamped to 360 - 720 = -360. The drawing scale is 360 / 500 = 0.72, so the
        // square starts at source pixel 360 / 0.72 = 500.
        const QRectF rightSquare = avatar_crop::visibleSourceRect(right, QSize(1000, 500));
        QCOMPARE(rightSquare, QRectF(500, 0, 500, 500));
        const QImage rightCrop = avatar_crop::renderCrop(halves(1000, 500), rightSquare);
        QCOMPARE(QColor(rightCrop.pixel(10, 150)), QColor(Qt::blue));
        QCOMPARE(QColor(rightCrop.pixel(290, 150)), QColor(Qt::blue));
    }

    // None of the sources is a PNG, so passing the picked file through unchanged would fail the
    // format check.
    void theDialogExportsAPngFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("jpeg") << write("photo.jpg", halves(640, 480), "jpeg");
        QTest::newRow("bmp") << write("photo.bmp", halves(90, 300), "bmp");
        QTest::newRow("turned jpeg") << write("turned.jpg", halves(400, 200), "jpeg",
                                              QImageIOHandler::TransformationRotate270);
    }
    void theDialogExportsAPngFile()
    {
        QFETCH(QString, path);
        QTemporaryDir out;
        AvatarCropDialogState state;
        state.setOutputDirectory(out.path());
        QSignalSpy exported(&state, &AvatarCropDialogState::exported);
        state.setFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(state.decoded(), 10000);
        // Zooming comes first because at scale 1 the shorter side has no overhang, and a pan along
        // it would be clamped away.
        state.zoomIn();
        state.panBy(-30, -30);
        state.confirm();
        // Checked without waiting, so confirm has to emit exported before it returns.
        QCOMPARE(exported.size(), 1);
        const QString file = exported.first().first().toString();
        QVERIFY(file.endsWith(".png"));
        QVERIFY(QFileInfo(file).fileName().startsWith("avatar_crop_"));
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(300, 300));
    }

    void anUndecodableFileCannotBeConfirmed()
    {
        AvatarCropDialogState state;
        QSignalSpy exported(&state, &AvatarCropDialogState::exported);
        state.setFile(writeBytes("broken.png", "\x89PNG\r\n\x1a\n broken"));
        QTRY_VERIFY_WITH_TIMEOUT(state.decodeFailed(), 10000);
        QVERIFY(!state.decoded());
        // Without a decoded image both calls must do nothing: no export is announced and the scale
        // stays at 1.
        state.confirm();
        state.zoomIn();
        QCOMPARE(exported.size(), 0);
        QCOMPARE(state.scale(), 1.0);
    }

    void aFailedExportKeepsTheDialogUsable()
    {
        AvatarCropDialogState state;
        // The test never creates this directory, so decoding succeeds and only writing the result
        // fails.
        state.setOutputDirectory(m_dir.filePath("no/such/dir"));
        QSignalSpy exported(&state, &AvatarCropDialogState::exported);
        QSignalSpy failed(&state, &AvatarCropDialogState::exportFailed);
        state.setFile(write("export.png", halves(50, 50), "png"));
        QTRY_VERIFY_WITH_TIMEOUT(state.decoded(), 10000);
        state.confirm();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(exported.size(), 0);
        // The flag has to be cleared on failure too, or the dialog would go on reporting an export
        // in progress.
        QVERIFY(!state.exporting());
    }
};

// Supplies main with the application object whose events the QTRY macros process. The moc file is
// included after the class because a Q_OBJECT class defined in a .cpp file needs its generated
// code here.
QTEST_MAIN(AvatarCropTest)
#include "tst_avatar_crop.moc"
