/*
 * Connects the learn page in QML to the scenario list and the locale. Once the component is
 * complete, it finds the engine's container and subscribes to both; every list change then refills
 * the item model and emits changed(). Until a container is attached, the getters fall back to
 * loading and English texts, and the actions do nothing.
 */
#include "features/learn/presentation/pages/learn_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/learn/providers/learn_scenarios_notifier.h"
#include "features/learn/utils/learn_scenario_location.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

LearnPageState::LearnPageState(QObject* parent)
    : QObject(parent)
{}

LearnPageState::~LearnPageState() = default;

void LearnPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void LearnPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_holder = container.listen(learnScenariosProvider, [this] { update(); });
    // A new locale alters only the texts, so the items are left as they are.
    m_locale = container.listen(localeProvider, [this] { Q_EMIT changed(); });
    // Shows the state as it stands now instead of waiting for the next change.
    update();
}

LearnScenariosNotifier* LearnPageState::holder() const
{
    return m_container ? &m_container->read(learnScenariosProvider) : nullptr;
}

const AppLocalizations& LearnPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

void LearnPageState::update()
{
    if (holder()) {
        // The model is filled before changed() goes out, so whoever reacts to the signal finds the
        // new items.
        m_scenarios.setItems(holder()->state().items());
    }
    Q_EMIT changed();
}

LearnPageState::Body LearnPageState::body() const
{
    if (!holder()) {
        return Body::Loading;
    }
    const LearnScenariosState& state = holder()->state();
    // Items win over the status: with four items loaded, a running or failed reload still shows
    // the grid. Loading and Error therefore appear only while the list is empty.
    if (!state.items().isEmpty()) {
        return Body::Grid;
    }
    switch (state.status()) {
    case LearnScenariosStatus::loading:
        return Body::Loading;
    case LearnScenariosStatus::error:
        return Body::Error;
    case LearnScenariosStatus::ready:
        break;
    }
    // Reached only when a load succeeded and brought no items.
    return Body::Empty;
}

QString LearnPageState::errorText() const
{
    const std::optional<QString> key = holder() ? holder()->state().errorKey() : std::nullopt;
    // Without a key, or before attaching, the general load failure text is used.
    return key ? texts().errorMessage(*key) : texts().text(QStringLiteral("learnLoadFailed"));
}

void LearnPageState::refresh()
{
    if (holder()) {
        holder()->refresh();
    }
}

void LearnPageState::openScenario(const QString& scenarioId)
{
    if (m_container) {
        // Opens the scenario in the desktop detail pane, with embedded set to true and the
        // scenario's own location alongside.
        m_container->read(desktopDetailPaneProvider)
            .show(RoutePage{
                QUrl(QStringLiteral("qrc:/Varmesh/Learn/LearnScenarioPage.qml")),
                {{QStringLiteral("scenarioId"), scenarioId}, {QStringLiteral("embedded"), true}},
                learnScenarioLocation(scenarioId)});
    }
}
