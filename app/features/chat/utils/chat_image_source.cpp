/*
 * Resolves a chat image's inputs to a URL: at once when a public address can be built, otherwise
 * through a download ticket awaited in a coroutine. m_request numbers the attempts, so a late
 * ticket cannot replace a newer result.
 */
#include "features/chat/utils/chat_image_source.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "core/state/qml_engine_container.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/download_ticket.h"
#include "features/chat/utils/chat_file_public_url.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>

ChatImageSource::ChatImageSource(QObject* parent)
    : QObject(parent)
{}

void ChatImageSource::componentComplete()
{
    // Until now setFileId only stored its value, so properties set during creation do not each
    // start a request.
    m_complete = true;
    resolve();
}

void ChatImageSource::setFileId(const QString& fileId)
{
    if (fileId == m_fileId) {
        return;
    }
    m_fileId = fileId;
    Q_EMIT inputsChanged();
    if (m_complete) {
        resolve();
    }
}

void ChatImageSource::finish(const QUrl& url, bool failed)
{
    m_url = url;
    m_loading = false;
    m_failed = failed;
    Q_EMIT resolved();
}

void ChatImageSource::resolve()
{
    // Counted up even when no ticket is needed, which makes any reply still on its way stale.
    const int request = ++m_request;
    if (const std::optional<QString> publicUrl =
            resolveChatImagePublicUrl(m_checksum, m_conversationId, m_fileName, m_publicUrl)) {
        finish(QUrl(*publicUrl), false);
        return;
    }
    ProviderContainer* container = containerOfQmlEngine(qmlEngine(this));
    if (!container || m_fileId.isEmpty() || m_conversationId.isEmpty()) {
        finish(QUrl(), true);
        return;
    }
    // The old address is cleared and announced first, so it does not pass for the new image during
    // the wait.
    m_url = QUrl();
    m_loading = true;
    m_failed = false;
    Q_EMIT resolved();
    // Everything is passed as a parameter because those live in the coroutine frame; captures
    // would vanish with the temporary lambda at the first suspension. `files` is a reference and
    // has to outlive the request.
    [](QPointer<ChatImageSource> self, FileUploadRepository& files, int request,
       QString conversationId, QString fileId) -> QCoro::Task<void> {
        QUrl url;
        bool failed = false;
        try {
            const DownloadTicket ticket = co_await files.createDownload(conversationId, fileId);
            url = QUrl(ticket.url);
            failed = ticket.url.isEmpty() || !url.isValid();
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Image download ticket failed"), error);
            failed = true;
        }
        // `self` is null once the object is destroyed, and a ticket for request 1 is dropped when
        // request 2 has begun.
        if (self && self->m_request == request) {
            self->finish(failed ? QUrl() : url, failed);
        }
    }(this, container->read(fileUploadRepositoryProvider), request, m_conversationId, m_fileId);
}
