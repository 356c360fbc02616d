/*
 * Finds the address of one picture and reports it through url, loading and failed. The two inputs
 * must be set before componentComplete(), which calls load() once; that takes the given address or
 * starts fetch(). Each outcome ends in finish(), which sets all three values before its single
 * signal, so QML sees no mixed state.
 */
#include "features/chat_history/presentation/pages/chat_media_preview_state.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/utils/chat_file_public_url.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

ChatMediaPreviewState::ChatMediaPreviewState(QObject* parent)
    : QObject(parent)
{}

void ChatMediaPreviewState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        load(engine->container());
    }
}

void ChatMediaPreviewState::load(ProviderContainer& container)
{
    if (!m_givenUrl.trimmed().isEmpty()) {
        finish(m_givenUrl.trimmed(), false);
        return;
    }
    fetch(container);
}

void ChatMediaPreviewState::finish(QString url, bool failed)
{
    m_url = std::move(url);
    m_loading = false;
    m_failed = failed;
    Q_EMIT changed();
}

QCoro::Task<void> ChatMediaPreviewState::fetch(ProviderContainer& container)
{
    // The page may be destroyed while the ticket is awaited, so this guard is tested before
    // members are used again, on success and on failure.
    QPointer self(this);
    const QJsonDocument document = QJsonDocument::fromJson(m_fileJson.toUtf8());
    // An empty or malformed JSON text is not an object, so it ends as failed.
    const std::optional<ChatFileMessagePayload> payload =
        document.isObject() ? ChatFileMessagePayload::fromJson(document.object()) : std::nullopt;
    if (!payload) {
        finish(QString(), true);
        co_return;
    }
    // This address needs no request, so a ticket is asked for only when there is none.
    if (const std::optional<QString> stored =
            resolveChatImagePublicUrl(payload->checksum, payload->conversationId, payload->fileName,
                                      payload->publicUrl.value_or(QString()))) {
        finish(*stored, false);
        co_return;
    }
    try {
        FileUploadRepository& files = container.read(fileUploadRepositoryProvider);
        const DownloadTicket ticket =
            co_await files.createDownload(payload->conversationId, payload->fileId);
        if (!self) {
            co_return;
        }
        // A ticket with a blank address counts as failed.
        finish(ticket.url.trimmed(), ticket.url.trimmed().isEmpty());
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        AppLogger::w(QStringLiteral("Load chat media preview failed"), error);
        finish(QString(), true);
    }
}
