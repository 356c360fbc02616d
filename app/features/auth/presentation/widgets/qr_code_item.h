#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A QR code of `content`, drawn with libqrencode as black modules on white, scaled to fill the
// item with whole pixels per module and centred. Empty content draws nothing.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString content() const { return m_content; }
    void setContent(const QString& content);

    void paint(QPainter* painter) override;

    // The code's modules, one pixel each and without a quiet zone; a null image when the content
    // is empty or cannot be encoded.
    static QImage encode(const QString& content);

Q_SIGNALS:
    void contentChanged();

private:
    QString m_content;
    QImage m_modules;
};
