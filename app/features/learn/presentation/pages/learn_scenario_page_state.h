#pragma once

#include "core/state/provider_container.h"
#include "features/learn/presentation/widgets/learn_phrase_list_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;
class LearnScenarioDetailNotifier;

// What a scenario's page shows: the title (the loaded scenario's, else "Learn") and one body (a
// progress indicator, the not-found, error or empty panel, or the phrase list).
class LearnScenarioPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString scenarioId READ scenarioId WRITE setScenarioId NOTIFY scenarioIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* phrases READ phrases CONSTANT)

public:
    enum class Body { Loading, NotFound, Error, Phrases, Empty };
    Q_ENUM(Body)

    explicit LearnScenarioPageState(QObject* parent = nullptr);
    ~LearnScenarioPageState() override;

    const QString& scenarioId() const { return m_scenarioId; }
    void setScenarioId(const QString& scenarioId);
    QString title() const;
    Body body() const;
    QString errorText() const;
    QAbstractListModel* phrases() { return &m_phrases; }

    // Loads this scenario again (pull and retry).
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void scenarioIdChanged();
    void changed();

private:
    LearnScenarioDetailNotifier* holder() const;
    const AppLocalizations& texts() const;
    void follow();
    void update();

    ProviderContainer* m_container = nullptr;
    QString m_scenarioId;
    bool m_hasScenarioId = false;
    ProviderSubscription m_holder;
    ProviderSubscription m_locale;
    LearnPhraseListModel m_phrases;
};
