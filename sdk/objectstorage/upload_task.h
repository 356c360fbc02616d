#pragma once

#include "sdk/objectstorage/upload_result.h"

#include <QObject>
#include <QPointer>

class QNetworkReply;

namespace objectstorage {

// One running upload. Reports progress while the bytes go out and `finished` exactly once. The
// caller owns it; destroying it aborts an upload still running, without a report.
class UploadTask final : public QObject {
    Q_OBJECT

public:
    explicit UploadTask(QNetworkReply* reply, QObject* parent = nullptr);
    ~UploadTask() override;

    void cancel();

Q_SIGNALS:
    void progress(qint64 bytesDone, qint64 bytesTotal);
    void finished(const objectstorage::UploadResult& result);

private:
    void onFinished();

    QPointer<QNetworkReply> m_reply;
};

} // namespace objectstorage
