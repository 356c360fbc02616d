/*
 * Loads one scenario's detail in the interface language and publishes the progress and outcome as
 * its state. build() returns an initial state and arranges the loads; refresh() does each of them,
 * whether it is the first, follows a language change or is asked for by a page. Loads may overlap,
 * and m_run decides which of them may still publish.
 */
#include "features/learn/providers/learn_scenario_detail_notifier.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/state/provider_container.h"
#include "features/learn/data/learn_repository.h"
#include "features/learn/models/learn_exception.h"
#include "features/learn/utils/learn_language.h"

#include <QPointer>
#include <QTimer>

const ProviderFamily<LearnScenarioDetailNotifier, QString> learnScenarioDetailProvider(
    QStringLiteral("learnScenarioDetail"), [](Ref&, const QString& scenarioId) {
        return std::make_unique<LearnScenarioDetailNotifier>(scenarioId);
    });

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

} // namespace

LearnScenarioDetailNotifier::LearnScenarioDetailNotifier(QString scenarioId)
    : m_scenarioId(std::move(scenarioId))
{}

LearnScenarioDetailState LearnScenarioDetailNotifier::build(Ref& ref)
{
    ref.read(learnRepositoryProvider);
    learn_language::onChange(ref, [this] { refresh(); });
    // Waits for the event loop, because refresh() sets the state and build() has not yet returned
    // the first one.
    QTimer::singleShot(0, this, [this] { refresh(); });
    return LearnScenarioDetailState();
}

QCoro::Task<void> LearnScenarioDetailNotifier::refresh()
{
    QPointer self(this);
    const quint64 run = ++m_run;
    setState(state().loading());
    LearnRepository& repository = ref().read(learnRepositoryProvider);
    const QString language = learn_language::current(ref());
    std::optional<LearnScenarioDetail> detail;
    bool notFound = false;
    QString errorKey;
    // Both handlers only fill locals, so that success and failure pass the same check for an
    // outdated load.
    try {
        detail = co_await repository.fetchScenarioDetail(m_scenarioId, language);
    } catch (const LearnException& error) {
        AppLogger::w(u"Load learn scenario detail failed: " + error.toString());
        notFound = error.notFound();
        errorKey = error.messageKey().value_or(kRequestFailed);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Load learn scenario detail failed"), error,
                     LogStackTrace::current());
        errorKey = kRequestFailed;
    }
    // The notifier may be destroyed during the await, so `self` is tested before the member m_run
    // is read. If load 1 answers after load 2 has begun, 1 differs from 2 and its result is
    // dropped.
    if (!self || run != m_run) {
        co_return;
    }
    if (detail) {
        setState(LearnScenarioDetailState::ready(std::move(*detail)));
    } else if (notFound) {
        setState(LearnScenarioDetailState::notFound());
    } else {
        setState(state().failed(errorKey));
    }
}
