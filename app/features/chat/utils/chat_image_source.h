#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;

// Where the picture of a chat image is fetched: the file's public address inside the configured
// object storage, else a download ticket the backend issues. An address a peer wrote into the
// message is used only when it lies inside our storage. The address is resolved when the
// component is complete and again for another file id; an answer for an earlier file, or one
// that arrives after the view is gone, changes nothing.
class ChatImageSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString fileId READ fileId WRITE setFileId NOTIFY inputsChanged)
    Q_PROPERTY(QString fileName MEMBER m_fileName NOTIFY inputsChanged)
    Q_PROPERTY(QString checksum MEMBER m_checksum NOTIFY inputsChanged)
    Q_PROPERTY(QString conversationId MEMBER m_conversationId NOTIFY inputsChanged)
    Q_PROPERTY(QString publicUrl MEMBER m_publicUrl NOTIFY inputsChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY resolved)
    // A download ticket is being fetched.
    Q_PROPERTY(bool loading READ loading NOTIFY resolved)
    // No usable address could be had.
    Q_PROPERTY(bool failed READ failed NOTIFY resolved)

public:
    explicit ChatImageSource(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString fileId() const { return m_fileId; }
    void setFileId(const QString& fileId);
    QUrl url() const { return m_url; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }

    // Resolves again (a view built anew starts over).
    Q_INVOKABLE void resolve();

Q_SIGNALS:
    void inputsChanged();
    void resolved();

private:
    void finish(const QUrl& url, bool failed);

    QString m_fileId;
    QString m_fileName;
    QString m_checksum;
    QString m_conversationId;
    QString m_publicUrl;
    QUrl m_url;
    bool m_loading = true;
    bool m_failed = false;
    bool m_complete = false;
    int m_request = 0;
};
