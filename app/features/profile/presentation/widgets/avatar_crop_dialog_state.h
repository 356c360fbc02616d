#pragma once

#include <QCoroTask>
#include <QImage>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The crop dialog's state: the picked image decoded off the interface thread, the pan and zoom
// transform under the fixed square, and the export of the visible square to a PNG file.
class AvatarCropDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY fileChanged)
    Q_PROPERTY(bool decoded READ decoded NOTIFY imageChanged)
    Q_PROPERTY(bool decodeFailed READ decodeFailed NOTIFY imageChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)
    Q_PROPERTY(qreal drawnWidth READ drawnWidth NOTIFY imageChanged)
    Q_PROPERTY(qreal drawnHeight READ drawnHeight NOTIFY imageChanged)
    Q_PROPERTY(QMatrix4x4 matrix READ matrix NOTIFY transformChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    static constexpr double kButtonFactor = 1.2;
    static constexpr double kWheelFactor = 1.1;

    explicit AvatarCropDialogState(QObject* parent = nullptr);
    ~AvatarCropDialogState() override;

    QString file() const { return m_file; }
    // Starts decoding the file; once only.
    void setFile(const QString& file);
    QUrl imageUrl() const;
    bool decoded() const { return !m_image.isNull(); }
    bool decodeFailed() const { return m_decodeFailed; }
    QSize imageSize() const { return m_image.size(); }
    qreal drawnWidth() const;
    qreal drawnHeight() const;
    QMatrix4x4 matrix() const;
    const QTransform& transform() const { return m_transform; }
    qreal scale() const { return m_scale; }
    bool exporting() const { return m_exporting; }
    // Where exported files go; the system's temporary directory unless a test says otherwise.
    void setOutputDirectory(const QString& directory) { m_outputDirectory = directory; }

    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void setSliderValue(qreal value);
    Q_INVOKABLE void wheel(qreal x, qreal y, qreal verticalDelta);
    Q_INVOKABLE void zoomAt(qreal x, qreal y, qreal factor);
    Q_INVOKABLE void panBy(qreal dx, qreal dy);
    // Renders the visible square; `exported` carries the file, or `exportFailed` is emitted.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void fileChanged();
    void imageChanged();
    void transformChanged();
    void scaleChanged();
    void exportingChanged();
    void exported(const QString& path);
    void exportFailed();

private:
    QCoro::Task<void> decode(QString path);
    void setTransform(const QTransform& transform);

    QString m_file;
    QString m_outputDirectory;
    QImage m_image;
    bool m_decodeFailed = false;
    QTransform m_transform;
    qreal m_scale = 1.0;
    bool m_exporting = false;
};
