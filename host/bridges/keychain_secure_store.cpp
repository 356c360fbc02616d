/*
 * Keeps secrets in the system credential store by running one QtKeychain job per call. Each
 * operation holds its job in its own coroutine frame, waits for it through run() and then reads
 * the job's error. A missing entry is an ordinary outcome for read() and remove(), while other
 * errors leave through fail() as a SecureStoreError.
 */
#include "bridges/keychain_secure_store.h"

#include "core/platform/plugin_registry.h"

#include <QCoroSignal>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Runs `job` to its end. The job starts on the next turn of the event loop, once this coroutine
// waits for its end: a job that fails at once reports it before start() returns.
QCoro::Task<void> run(QKeychain::Job& job) {
    // The caller's coroutine frame owns the job and still reads its error and data after the end,
    // so the job must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QTimer::singleShot(0, &job, &QKeychain::Job::start);
    co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const char* action, const QString& key, const QKeychain::Job& job) {
    throw SecureStoreError(QStringLiteral("Cannot %1 secure entry \"%2\": %3")
                               .arg(QLatin1String(action), key, job.errorString())
                               .toStdString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await run(job);
    // An absent entry answers nullopt, which keeps it apart from an entry that holds an empty
    // text.
    if (job.error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job.error() != QKeychain::NoError) {
        fail("read", key, job);
    }
    co_return job.textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await run(job);
    if (job.error() != QKeychain::NoError) {
        fail("write", key, job);
    }
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await run(job);
    // A key that is not there counts as removed, so a second remove() of the same key does not
    // throw.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        fail("remove", key, job);
    }
}

void registerSecureStoreBridge(PluginRegistrar& registrar) {
    registrar.publish<SecureStore>(std::make_unique<KeychainSecureStore>());
}
