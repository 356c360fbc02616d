#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/learn/models/learn_scenarios_state.h"

#include <QCoroTask>

// The scenario list for the whole run. Loads once when first used and again on every change of
// the interface language (also while no page shows it); a reload keeps the items it has, also
// when it fails.
class LearnScenariosNotifier final : public Notifier<LearnScenariosState> {
    Q_OBJECT

public:
    // Ends when the load has ended; never throws, the outcome is in the state.
    QCoro::Task<void> refresh();

protected:
    LearnScenariosState build(Ref& ref) override;

private:
    // Changes with every load: an answer that a later load overtook (an older language) is
    // dropped.
    quint64 m_run = 0;
};

extern const Provider<LearnScenariosNotifier> learnScenariosProvider;
