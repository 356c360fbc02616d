/*
 * Fetches the list of scenarios in the interface language and publishes it with a loading, ready
 * or error status. The first load is queued by build(), later ones come from language changes or
 * callers of refresh(). Each load takes a new number from m_run, and only the latest may write its
 * outcome.
 */
#include "features/learn/providers/learn_scenarios_notifier.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/state/provider_container.h"
#include "features/learn/data/learn_repository.h"
#include "features/learn/models/learn_exception.h"
#include "features/learn/utils/learn_language.h"

#include <QPointer>
#include <QTimer>

const Provider<LearnScenariosNotifier>
    learnScenariosProvider(QStringLiteral("learnScenarios"),
                           [](Ref&) { return std::make_unique<LearnScenariosNotifier>(); });

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

} // namespace

LearnScenariosState LearnScenariosNotifier::build(Ref& ref)
{
    ref.read(learnRepositoryProvider);
    learn_language::onChange(ref, [this] { refresh(); });
    // Queued rather than called, since the state that refresh() changes exists only once build()
    // has returned. With `this` as context, the call is dropped if the notifier is gone by then.
    QTimer::singleShot(0, this, [this] { refresh(); });
    return LearnScenariosState();
}

QCoro::Task<void> LearnScenariosNotifier::refresh()
{
    QPointer self(this);
    const quint64 run = ++m_run;
    setState(state().copyWith(LearnScenariosStatus::loading));
    LearnRepository& repository = ref().read(learnRepositoryProvider);
    const QString language = learn_language::current(ref());
    std::optional<QList<LearnScenarioSummary>> items;
    QString errorKey;
    try {
        items = co_await repository.fetchScenarios(language);
    } catch (const LearnException& error) {
        AppLogger::w(u"Load learn scenarios failed: " + error.toString());
        errorKey = error.messageKey().value_or(kRequestFailed);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Load learn scenarios failed"), error,
                     LogStackTrace::current());
        errorKey = kRequestFailed;
    }
    // Nothing of the object may be touched after the await until `self` is known to be alive; a
    // load that a newer one has overtaken ends here without a word to the state.
    if (!self || run != m_run) {
        co_return;
    }
    if (items) {
        setState(state().copyWith(LearnScenariosStatus::ready, std::move(items)));
    } else {
        // No items are passed here: that a failed reload keeps the shown list rests on copyWith()
        // holding on to the old ones.
        setState(state().copyWith(LearnScenariosStatus::error, std::nullopt, errorKey));
    }
}
