/*
 * Turns the state of one scenario's notifier into the title, body, error text and phrase rows that
 * a QML page binds to. It needs a container, from attach(), and a scenario id, from
 * setScenarioId(); they may come in either order, and follow() runs after each. From then on a
 * state change of the notifier goes through update(), which brings the phrase model up to date and
 * emits changed(). A locale change only emits changed(), so that bound texts are looked up again.
 */
#include "features/learn/presentation/pages/learn_scenario_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/learn/providers/learn_scenario_detail_notifier.h"

LearnScenarioPageState::LearnScenarioPageState(QObject* parent)
    : QObject(parent)
{}

LearnScenarioPageState::~LearnScenarioPageState() = default;

void LearnScenarioPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void LearnScenarioPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_locale = container.listen(localeProvider, [this] { Q_EMIT changed(); });
    follow();
}

void LearnScenarioPageState::setScenarioId(const QString& scenarioId)
{
    // The flag tells an id that was never set from an empty one: without it, a first call with an
    // empty id would equal the fresh member and follow nothing.
    if (m_hasScenarioId && scenarioId == m_scenarioId) {
        return;
    }
    m_scenarioId = scenarioId;
    m_hasScenarioId = true;
    Q_EMIT scenarioIdChanged();
    follow();
}

void LearnScenarioPageState::follow()
{
    m_holder.reset();
    if (m_container && m_hasScenarioId) {
        m_holder =
            m_container->listen(learnScenarioDetailProvider(m_scenarioId), [this] { update(); });
    }
    // Runs even when nothing is followed, so the rows of the previous scenario give way at once to
    // what the new one has.
    update();
}

LearnScenarioDetailNotifier* LearnScenarioPageState::holder() const
{
    if (!m_container || !m_hasScenarioId) {
        return nullptr;
    }
    return &m_container->read(learnScenarioDetailProvider(m_scenarioId));
}

const AppLocalizations& LearnScenarioPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

void LearnScenarioPageState::update()
{
    const LearnScenarioDetailNotifier* current = holder();
    m_phrases.setPhrases(current && current->state().detail() ? current->state().detail()->phrases
                                                              : QList<LearnPhrase>());
    Q_EMIT changed();
}

QString LearnScenarioPageState::title() const
{
    const LearnScenarioDetailNotifier* current = holder();
    if (current && current->state().detail()) {
        return current->state().detail()->title;
    }
    return texts().text(QStringLiteral("learnTitle"));
}

LearnScenarioPageState::Body LearnScenarioPageState::body() const
{
    const LearnScenarioDetailNotifier* current = holder();
    if (!current) {
        return Body::Loading;
    }
    const LearnScenarioDetailState& state = current->state();
    const bool hasDetail = state.detail().has_value();
    // Loading counts only while there is no detail; a reload with phrases on show falls through to
    // Phrases and the list stays in place.
    if (state.status() == LearnScenarioDetailStatus::loading && !hasDetail) {
        return Body::Loading;
    }
    if (state.status() == LearnScenarioDetailStatus::notFound) {
        return Body::NotFound;
    }
    if (state.status() == LearnScenarioDetailStatus::error && !hasDetail) {
        return Body::Error;
    }
    if (hasDetail && !state.detail()->phrases.isEmpty()) {
        return Body::Phrases;
    }
    return Body::Empty;
}

QString LearnScenarioPageState::errorText() const
{
    const LearnScenarioDetailNotifier* current = holder();
    const std::optional<QString> key = current ? current->state().errorKey() : std::nullopt;
    return key ? texts().errorMessage(*key) : texts().text(QStringLiteral("learnLoadFailed"));
}

void LearnScenarioPageState::refresh()
{
    if (LearnScenarioDetailNotifier* current = holder()) {
        // The task is not awaited: the outcome comes back through the subscription made in
        // follow().
        current->refresh();
    }
}
