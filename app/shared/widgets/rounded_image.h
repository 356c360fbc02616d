#pragma once

#include "shared/widgets/image_decoding.h"

#include <QColor>
#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

// A rounded rectangle filled with `color` and, over it, an image scaled to cover the item (or,
// with `fillMode` Contain, to fit inside it, centred), both clipped to the rounded corners.
// `naturalSize` is the size of the encoded image once it has been read. Each corner takes
// `radius` unless its own radius is set (not negative). No image is drawn while it loads or after
// it failed; `status` tells the view when to draw a fallback. Images are decoded off the interface
// thread, at the smallest size that covers the item in device pixels (again when the item grows
// past it), and shared through a small process-wide cache keyed by address, that size and the fit.
//
// `source` is an address that may come from a peer (an avatar, a chat image): only http and
// https are fetched, an answer is read up to kMaxImageBytes, and an image of more than
// image_decoding::kMaxPixels is never decoded. The program's own pictures (a file it wrote, a
// resource) go through `localFile`, which takes the place of `source` when set.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString localFile READ localFile WRITE setLocalFile NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal topLeftRadius MEMBER m_topLeft WRITE setTopLeftRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal topRightRadius MEMBER m_topRight WRITE setTopRightRadius NOTIFY shapeChanged)
    Q_PROPERTY(
        qreal bottomLeftRadius MEMBER m_bottomLeft WRITE setBottomLeftRadius NOTIFY shapeChanged)
    Q_PROPERTY(
        qreal bottomRightRadius MEMBER m_bottomRight WRITE setBottomRightRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    // A border drawn inside the outline, over the image; none while its width is 0.
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY shapeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(QSize naturalSize READ naturalSize NOTIFY naturalSizeChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)
    enum FillMode { Cover, Contain };
    Q_ENUM(FillMode)

    // The largest answer read for an image: the largest file a chat carries.
    static constexpr qint64 kMaxImageBytes = 20LL * 1024 * 1024;

    explicit RoundedImage(QQuickItem* parent = nullptr);
    ~RoundedImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QString localFile() const { return m_localFile; }
    void setLocalFile(const QString& path);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    void setTopLeftRadius(qreal radius);
    void setTopRightRadius(qreal radius);
    void setBottomLeftRadius(qreal radius);
    void setBottomRightRadius(qreal radius);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setBorderWidth(qreal width);
    Status status() const { return m_status; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    // Empty until the image has been read.
    QSize naturalSize() const { return m_naturalSize; }
    // The size the image was decoded at; empty while there is none.
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter* painter) override;

    // Drops the decoded image of `url` (a local file's address names the file), so that the
    // next view of it loads it anew (an avatar replaced under the same address).
    static void evictCached(const QUrl& url);

Q_SIGNALS:
    void sourceChanged();
    void shapeChanged();
    void statusChanged();
    void fillModeChanged();
    void naturalSizeChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void load();
    void abortReply();
    void abortDecoding();
    void onReplyFinished();
    void onDownloadProgress(qint64 received, qint64 total);
    void onReplyData();
    void refuseAnswer();
    // The file or address the image is read from, which also keys the cache.
    QString address() const;
    void decode(QFuture<image_decoding::DecodedImage> decoding);
    void onDecoded();
    void finish(const image_decoding::DecodedImage& decoded);
    // The item's size in device pixels, rounded up; empty while the item has no size.
    QSize targetPixelSize() const;
    image_decoding::Fit fit() const;
    void setStatus(Status status);
    void setCorner(qreal& corner, qreal radius);
    QPainterPath outline(qreal inset = 0) const;
    void paintImage(QPainter* painter, const QPainterPath& clip);

    QUrl m_source;
    QString m_localFile;
    qreal m_radius = 0;
    qreal m_topLeft = -1;
    qreal m_topRight = -1;
    qreal m_bottomLeft = -1;
    qreal m_bottomRight = -1;
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    Status m_status = Null;
    FillMode m_fillMode = Cover;
    QImage m_image;
    QSize m_naturalSize;
    // The device-pixel size the current load decodes for; empty while it waits for a size.
    QSize m_target;
    QPointer<QNetworkReply> m_reply;
    // What came of the answer so far.
    QByteArray m_body;
    QPointer<QFutureWatcher<image_decoding::DecodedImage>> m_decoding;
};
