// A chat of 100,000 messages through the message repository and the local IM service (the
// device's message store in a file, as the program keeps it), and the
// per-chat message cache on the real preference store, printing one "name value" line per
// figure:
//   search_100k_fresh_device_ms  one keyword search over the chat on a device whose local store
//                             is empty (just signed in; the service answers)
//   page_back_100k_median_ms  the median time of one 20-message page, paging back to the start
//   search_100k_ms            the same search once the device has read the whole chat
//   cache_save_1k_ms          saving 1,000 messages (the cache keeps the newest 50)
//   cache_load_1k_ms          reading an entry of 1,000 stored records
//   cache_load_1k_cpu_ms      the CPU time of that read (this thread's), which a busy machine
//                             does not stretch
//   media_first_batch_ms      the first batch of the photos and videos page (20 of them; every
//                             100th message is a picture, every 100th a file)
//   files_first_batch_ms      the first batch of the files page (both with their CPU time,
//                             which includes the in-process service's)
//   search_keystroke_ms       one search of the search page, from the text to the rows shown
//                             (the service's answer, the hit texts, times and marks, the rows)
// Argument (optional): the number of messages in the chat.

#include "core/l10n/app_localizations.h"
#include "features/chat/data/chat_message_cache.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/chat_search_predicates.h"
#include "features/chat/utils/highlighted_text_spans.h"
#include "features/chat_history/presentation/models/chat_history_rows_model.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "features/im/data/await_im_result.h"
#include "im/message_factory.h"
#include "im/message_json.h"
#include "im/ws_im_sdk.h"
#include "localserver/core/database.h"
#include "localserver/im/im_admin.h"
#include "localserver/testing/test_server.h"
#include "localserver/websocket/web_socket_service.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The CPU time this thread has used, in milliseconds.
double threadCpuMs()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
}

QList<im::MessageRecord> cacheMessages(int count)
{
    QList<im::MessageRecord> messages;
    for (int i = 0; i < count; ++i) {
        im::MessageRecord message =
            *im::MessageFactory::text(QStringLiteral("cached message number %1").arg(i)).data;
        message.msgID = QStringLiteral("m%1").arg(i);
        message.userID = QStringLiteral("writer");
        message.timestamp = 1'700'000'000 + i;
        messages.append(message);
    }
    return messages;
}

int runHistory(int historySize)
{
    localserver::TestServer server(QJsonObject{{"im_admin_key", "bench-admin"}});
    auto& admin = *server.context().services().find<localserver::im::ImAdmin>();
    admin.setProfile(QStringLiteral("writer"), QStringLiteral("Writer"), {});
    admin.setProfile(QStringLiteral("reader"), QStringLiteral("Reader"), {});
    {
        localserver::Transaction transaction(server.context().database());
        localserver::im::ImAdmin::Injection injection;
        injection.from = QStringLiteral("writer");
        injection.toUser = QStringLiteral("reader");
        for (int i = 0; i < historySize; ++i) {
            const QString text =
                i % 1000 == 0 ? QStringLiteral("Rare needle %1") : QStringLiteral("message %1");
            injection.message = *im::MessageFactory::text(text.arg(i)).data;
            if (i % 100 == 50) {
                im::ImageVariant variant;
                variant.url = QStringLiteral("https://storage.invalid/%1.jpg").arg(i);
                injection.message.setElement(im::ImageElem{{variant}});
            } else if (i % 100 == 99) {
                ChatFileMessagePayload payload;
                payload.fileId = QStringLiteral("f%1").arg(i);
                payload.fileName = QStringLiteral("report %1.pdf").arg(i);
                payload.contentType = QStringLiteral("application/pdf");
                payload.sizeBytes = 1000 + i;
                payload.conversationId = QStringLiteral("c2c_writer");
                payload.uploadedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
                injection.message.setElement(im::CustomElem{payload.toJsonString(), {}, {}});
            }
            if (!admin.injectMessage(injection).ok()) {
                std::fprintf(stderr, "could not store message %d\n", i);
                return 1;
            }
        }
        transaction.commit();
    }

    // The program keeps its store in a file, where every page it is handed is written.
    QTemporaryDir storeDir;
    im::WsImSdk reader;
    im::InitOptions options;
    options.serviceUrl = server.baseUrl();
    options.serviceUrl.setScheme(QStringLiteral("ws"));
    options.serviceUrl.setPath(QLatin1String(localserver::kImWebSocketPath));
    options.requestTimeoutMs = 60000;
    options.localStoreDir = storeDir.path();
    const QString signature = admin.issueUserSig(QStringLiteral("reader")).data->userSig;
    if (!waitForTask(awaitImResult(reader.initialize(1, nullptr, options))).ok() ||
        !waitForTask(awaitImResult(reader.login(QStringLiteral("reader"), signature))).ok()) {
        std::fprintf(stderr, "reader could not log in\n");
        return 1;
    }
    ChatMessageRepository repository(reader.messageManager(), reader.conversationManager());
    const ChatTarget chat{ChatKind::c2c, QStringLiteral("writer"), QStringLiteral("Writer")};

    {
        QElapsedTimer timer;
        timer.start();
        const auto found =
            waitForTask(repository.searchMessages({QStringLiteral("needle")}, {1}, 0, chat));
        std::printf("search_100k_fresh_device_ms %.2f\nsearch_100k_fresh_device_hits %lld\n",
                    msSince(timer), qsizetype(found.messages.size()));
    }

    {
        // As the history search holder walks its categories: only the candidates' element types.
        QElapsedTimer timer;
        timer.start();
        double cpuBefore = threadCpuMs();
        const auto media = waitForTask(repository.loadFilteredHistory(
            isChatMediaSearchMessage, chat, std::nullopt, chatMediaSearchElemTypes()));
        std::printf("media_first_batch_ms %.2f\nmedia_first_batch_cpu_ms %.2f\n"
                    "media_first_batch_hits %lld\n",
                    msSince(timer), threadCpuMs() - cpuBefore, qsizetype(media.messages.size()));
        timer.restart();
        cpuBefore = threadCpuMs();
        const auto files = waitForTask(repository.loadFilteredHistory(
            isChatFileSearchMessage, chat, std::nullopt, chatFileSearchElemTypes()));
        std::printf("files_first_batch_ms %.2f\nfiles_first_batch_cpu_ms %.2f\n"
                    "files_first_batch_hits %lld\n",
                    msSince(timer), threadCpuMs() - cpuBefore, qsizetype(files.messages.size()));
    }
    {
        // What the search page does for one search: the service's first page, then each hit's
        // row (text with the query marked, time) into the list model.
        const AppLocalizations& texts = AppLocalizations::of(AppLocalizations::Language::en);
        ChatHistoryRowsModel rows;
        QElapsedTimer timer;
        timer.start();
        const QString query = QStringLiteral("needle");
        const auto found = waitForTask(repository.searchMessages({query}, {1}, 0, chat));
        QList<ChatHistoryRowsModel::Row> shown;
        for (const im::MessageRecord& message : found.messages) {
            QString html;
            for (const HighlightedTextSpan& span :
                 buildHighlightedTextSpans(query, resolveChatMessageText(message, texts))) {
                html += span.highlighted ? u"<b>" + span.text.toHtmlEscaped() + u"</b>"
                                         : span.text.toHtmlEscaped();
            }
            shown.append(
                {resolveMessageId(message).value_or(QString()),
                 QStringLiteral("hit"),
                 {{QStringLiteral("preview"), html},
                  {QStringLiteral("time"),
                   formatChatHistoryResultTime(message.timestamp, texts, QStringLiteral("en"))}}});
        }
        rows.setRows(std::move(shown));
        std::printf("search_keystroke_ms %.2f\nsearch_keystroke_rows %d\n", msSince(timer),
                    rows.count());
    }

    QList<double> pageMs;
    int seen = 0;
    std::optional<im::MessageRecord> cursor;
    for (;;) {
        QElapsedTimer timer;
        timer.start();
        const auto page = waitForTask(repository.loadHistory(20, chat, cursor));
        if (page.isEmpty()) {
            break;
        }
        pageMs.append(msSince(timer));
        seen += static_cast<int>(page.size());
        cursor = page.first();
    }
    std::printf("page_back_messages %d\npage_back_pages %lld\npage_back_100k_median_ms %.2f\n",
                seen, qsizetype(pageMs.size()), median(pageMs));

    QElapsedTimer timer;
    timer.start();
    const auto found =
        waitForTask(repository.searchMessages({QStringLiteral("needle")}, {1}, 0, chat));
    std::printf("search_100k_ms %.2f\nsearch_100k_hits %lld\n", msSince(timer),
                qsizetype(found.messages.size()));
    return seen == historySize ? 0 : 1;
}

int runCache()
{
    TempPreferenceStore preferences;
    ChatMessageCache cache(preferences.store());
    const auto messages = cacheMessages(1000);

    QList<double> saveMs;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer timer;
        timer.start();
        waitForTask(cache.save(QStringLiteral("reader"), QStringLiteral("c2c_writer"), messages));
        saveMs.append(msSince(timer));
    }
    std::printf("cache_save_1k_ms %.2f\n", median(saveMs));

    // An entry of 1,000 records, as large as a cache of a thousand messages would be.
    QJsonArray stored;
    for (const auto& message : messages) {
        stored.append(im::messageToJson(message));
    }
    preferences->setString(ChatMessageCache::keyFor("reader", "c2c_big"),
                           QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    QList<double> loadMs;
    QList<double> loadCpuMs;
    qsizetype loaded = 0;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        loaded =
            waitForTask(cache.read(QStringLiteral("reader"), QStringLiteral("c2c_big"))).size();
        loadCpuMs.append(threadCpuMs() - cpuBefore);
        loadMs.append(msSince(timer));
    }
    std::printf("cache_load_1k_ms %.2f\ncache_load_1k_cpu_ms %.2f\ncache_load_records %lld\n",
                median(loadMs), median(loadCpuMs), loaded);
    return loaded == messages.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int historySize = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int cacheResult = runCache();
    const int historyResult = runHistory(historySize);
    return cacheResult != 0 ? cacheResult : historyResult;
}
