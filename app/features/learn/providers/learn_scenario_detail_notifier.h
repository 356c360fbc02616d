#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/learn/models/learn_scenario_detail_state.h"

#include <QCoroTask>
#include <QString>

// One scenario with its phrases, for the whole run once created. Loads once when first used and
// again on every change of the interface language; a reload keeps the detail it has, unless the
// backend says the scenario is gone.
class LearnScenarioDetailNotifier final : public Notifier<LearnScenarioDetailState> {
    Q_OBJECT

public:
    explicit LearnScenarioDetailNotifier(QString scenarioId);

    const QString& scenarioId() const { return m_scenarioId; }
    // Ends when the load has ended; never throws, the outcome is in the state.
    QCoro::Task<void> refresh();

protected:
    LearnScenarioDetailState build(Ref& ref) override;

private:
    // Changes with every load: an answer that a later load overtook (an older language) is
    // dropped.
    quint64 m_run = 0;
    QString m_scenarioId;
};

extern const ProviderFamily<LearnScenarioDetailNotifier, QString> learnScenarioDetailProvider;
