#pragma once

#include "core/state/provider_container.h"
#include "features/learn/presentation/widgets/learn_scenario_list_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;
class LearnScenariosNotifier;

// What the learn page shows of the scenario list: one body (a progress indicator, the error
// panel, the empty panel or the grid of cards) and the actions of the page.
class LearnPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* scenarios READ scenarios CONSTANT)

public:
    enum class Body { Loading, Error, Empty, Grid };
    Q_ENUM(Body)

    explicit LearnPageState(QObject* parent = nullptr);
    ~LearnPageState() override;

    Body body() const;
    QString errorText() const;
    QAbstractListModel* scenarios() { return &m_scenarios; }

    // Loads the list again (pull and retry).
    Q_INVOKABLE void refresh();
    // Shows the scenario's page, embedded, in place of what the desktop shell's detail pane shows.
    Q_INVOKABLE void openScenario(const QString& scenarioId);

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void changed();

private:
    LearnScenariosNotifier* holder() const;
    const AppLocalizations& texts() const;
    void update();

    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_holder;
    ProviderSubscription m_locale;
    LearnScenarioListModel m_scenarios;
};
