/*
 * Declares the object a QML page binds to for typing, translating and copying. QML builds it, sets
 * its properties and then calls componentComplete(), which attaches it to the engine's container.
 * Properties of the input are notified by inputChanged(), the others by changed(), whichever
 * provider caused the change. The private helpers give the getters the current tool and texts.
 */
#pragma once

#include "core/state/provider_container.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;
class TranslateToolNotifier;

// The translate page's own state: the input text, the copy confirmation (3 s), and the actions
// over the tool's holder, which keeps the language and the last result when the page goes.
class TranslatePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputChanged)
    Q_PROPERTY(int inputLength READ inputLength NOTIFY inputChanged)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY inputChanged)
    Q_PROPERTY(bool canTranslate READ canTranslate NOTIFY changed)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(bool isTranslating READ isTranslating NOTIFY changed)
    Q_PROPERTY(QString targetLanguageCode READ targetLanguageCode NOTIFY changed)
    Q_PROPERTY(QString targetLanguageLabel READ targetLanguageLabel NOTIFY changed)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(bool hasClarification READ hasClarification NOTIFY changed)
    Q_PROPERTY(QString clarificationText READ clarificationText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    static constexpr int kCopiedMs = 3000;

    explicit TranslatePageState(QObject* parent = nullptr);
    ~TranslatePageState() override;

    QString inputText() const { return m_inputText; }
    // Emits both signals, because canTranslate() depends on the input but is notified by
    // changed().
    void setInputText(const QString& text);
    // Counts UTF-16 code units, as the limit does, so an emoji outside the basic plane counts as
    // two.
    int inputLength() const { return int(m_inputText.size()); }
    bool overLimit() const;
    // False while a translation runs, over the limit, or when the input is only blanks.
    bool canTranslate() const;
    int maxLength() const;
    bool copied() const { return m_copied; }
    bool isTranslating() const;
    QString targetLanguageCode() const;
    QString targetLanguageLabel() const;
    QVariantList languageOptions() const;
    bool hasResult() const;
    QString resultText() const;
    bool hasClarification() const;
    QString clarificationText() const;
    QString errorText() const;

    Q_INVOKABLE void translate();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void copyResult();
    Q_INVOKABLE void setLanguage(const QString& code);
    Q_INVOKABLE void cancel();

    void classBegin() override {}
    // The attaching waits for this call because the object's QML context is complete by then.
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void inputChanged();
    // One signal serves many properties, so a single change makes all their bindings read again.
    void changed();
    // The page shows `message` as an information toast.
    void infoToast(const QString& message);

private:
    // Null until attached, so each caller checks it before use.
    TranslateToolNotifier* tool() const;
    // Falls back to English while there is no container.
    const AppLocalizations& texts() const;
    QString languageLabel(const QString& code) const;
    // Emits only if the confirmation was showing.
    void endCopied();

    // Not owned; it is null until attach() and has to outlive the page's use of it.
    ProviderContainer* m_container = nullptr;
    // The two listening handles returned by the container, for the tool and for the locale.
    ProviderSubscription m_tool;
    ProviderSubscription m_locale;
    QString m_inputText;
    // True from a copy until the timer fires or endCopied() runs.
    bool m_copied = false;
    QTimer m_copiedTimer;
};
