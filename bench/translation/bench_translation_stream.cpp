// The time from the server's flush of one delta event to its arrival, as a TranslationStreamDelta,
// in the client's translation stream, on loopback. The server is the local server's HTTP stack
// (router, dispatcher, chunked StreamResponder) with a route that writes a delta when asked; the
// client is the real AppApiClient, ApiEventStream and TranslationRepository.
#include "app/core/network/api_base_url.h"
#include "core/network/app_api_client.h"
#include "core/storage/token_storage.h"
#include "features/translation/data/translation_repository.h"
#include "localserver/core/endpoints.h"
#include "localserver/core/local_server.h"
#include "localserver/http/api_router.h"
#include "localserver/http/stream_responder.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Holds one streamed answer open and writes a delta into it on demand.
class DeltaOnDemandArea final : public QObject, public localserver::Endpoints {
    Q_OBJECT

public:
    QString area() const override { return QStringLiteral("bench"); }

    void registerRoutes(localserver::ApiRouter& router) override
    {
        router.apiStream(localserver::HttpMethod::Post,
                         QStringLiteral("/translation/sessions/{sessionId}/messages"),
                         [this](const localserver::ApiRequest&,
                                localserver::StreamResponder& stream) -> QCoro::Task<> {
                             // The order matters: a slot connected to opened() may call
                             // writeDelta() at once, so the response must have begun and m_stream
                             // must be set before the signal goes out.
                             stream.begin(200, "text/event-stream; charset=utf-8");
                             m_stream = &stream;
                             Q_EMIT opened();
                             // Suspends the handler here until close() emits closing(), which
                             // keeps the answer open between deltas.
                             co_await qCoro(this, &DeltaOnDemandArea::closing);
                             m_stream = nullptr;
                         });
    }

    bool isOpen() const { return m_stream != nullptr; }

    // Writes one delta event; the time right after the socket was flushed.
    Clock::time_point writeDelta()
    {
        // Needs an open stream: m_stream is used without a check. The blank line made by the two
        // newlines ends the event; without it the client would go on waiting for more of the same
        // event.
        m_stream->write(QByteArrayLiteral("data: {\"type\":\"delta\",\"text\":\"你好 \"}\n\n"));
        return Clock::now();
    }

    void close() { Q_EMIT closing(); }

Q_SIGNALS:
    void opened();
    void closing();

private:
    // Not owned; set only while the route handler is waiting for closing().
    localserver::StreamResponder* m_stream = nullptr;
};

// Moves the stream on by one event and tells whether that event is a delta. The caller keeps `it`
// between calls: empty means the stream has not been started, so the first call awaits begin() and
// later ones await the increment. The end of the stream and an event of another type both give
// false.
QCoro::Task<bool> advance(QCoro::AsyncGenerator<TranslationStreamEvent>& stream,
                          std::optional<QCoro::AsyncGeneratorIterator<TranslationStreamEvent>>& it)
{
    if (!it) {
        it.emplace(co_await stream.begin());
    } else {
        co_await ++(*it);
    }
    // The end check must come first, as an end iterator must not be dereferenced.
    co_return *it != stream.end() && std::holds_alternative<TranslationStreamDelta>(**it);
}

void deltaFlushToClientStream(benchmark::State& state)
{
    QTemporaryDir dataDir;
    QString error;
    auto settings = localserver::ServerSettings::forDataDir(dataDir.path(), {{"port", 0}}, &error);
    localserver::LocalServer server(*settings);
    auto area = std::make_unique<DeltaOnDemandArea>();
    // Taken before the move hands ownership to the server; valid as long as the server keeps the
    // area.
    DeltaOnDemandArea* delta = area.get();
    server.addArea(std::move(area));
    if (!server.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // The base URL is read after start() has succeeded and set before the client is created.
    useApiBaseUrl(server.baseUrl().toString());

    TempPreferenceStore preferences;
    InMemorySecureStore secureStore;
    secureStore.setEntry(QStringLiteral("access_token"), QStringLiteral("bench-token"));
    TokenStorage tokens(secureStore);
    AppApiClient api(preferences.store(), nullptr);
    TranslationRepository repository(api, tokens);

    // Declared after the server, the client and the repository, so it is destroyed before them.
    auto stream = repository.translateMessageStream(
        TranslationStreamRequest{.direction = QStringLiteral("incoming"),
                                 .sessionId = QStringLiteral("c2c_bench"),
                                 .targetLanguage = QStringLiteral("zh"),
                                 .text = QStringLiteral("Hello")});
    std::optional<QCoro::AsyncGeneratorIterator<TranslationStreamEvent>> it;
    // The first delta opens the stream; the measured ones follow.
    QMetaObject::Connection first = QObject::connect(delta, &DeltaOnDemandArea::opened, delta,
                                                     [delta] { delta->writeDelta(); });
    if (!waitForTask(advance(stream, it))) {
        state.SkipWithError("the stream did not open");
        return;
    }
    // From here on only the loop writes deltas, one per pass, so the event a pass receives belongs
    // to its own write.
    QObject::disconnect(first);

    for (auto _ : state) {
        const Clock::time_point flushed = delta->writeDelta();
        if (!waitForTask(advance(stream, it))) {
            state.SkipWithError("the stream ended");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        // Manual time is given in seconds: a delta that takes 250 µs is passed as 0.00025 and
        // reported as 250. The figure includes resuming the waiting task, as the clock is read
        // after waitForTask returns.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - flushed).count());
    }
    // Lets the handler run past its wait and clear m_stream.
    delta->close();
}
// Without UseManualTime the times set in the loop would not be used for the result.
BENCHMARK(deltaFlushToClientStream)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, since the sockets and coroutine waits need Qt's event
    // loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_translation_stream.moc"
