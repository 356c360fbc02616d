#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;

// The full-window preview of one chat picture: its address as given, else our storage's
// address of the file, else a download ticket's; "failed" when none can be had.
class ChatMediaPreviewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString imageUrl MEMBER m_givenUrl)
    // The chat file's payload as its JSON, or empty.
    Q_PROPERTY(QString fileJson MEMBER m_fileJson)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)

public:
    explicit ChatMediaPreviewState(QObject* parent = nullptr);

    QString url() const { return m_url; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }

    void classBegin() override {}
    void componentComplete() override;
    // For tests that drive the preview without QML.
    void load(ProviderContainer& container);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> fetch(ProviderContainer& container);
    void finish(QString url, bool failed);

    QString m_givenUrl;
    QString m_fileJson;
    QString m_url;
    bool m_loading = true;
    bool m_failed = false;
};
