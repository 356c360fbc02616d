#pragma once

#include "features/chat/models/message_translation.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ChatNotifier;
class ChatPageState;

// What a text bubble shows of its message's translation, without pixels. It is given the
// message (its text, whether it is the user's own, its translation as the row hands it over,
// whether its translation is expanded, which of the actions the place offers) and the chat's
// settings (from the page's chat, or as written when there is no page), and tells the text
// content, the status icon and the result bubble what to show.
//
// A received message shows its translation under (or, with the original hidden, instead of) its
// text once expanded; without one, the "Translate" link, "Translating…" or the retryable failure.
// An own message gets a status icon beside its bubble and, expanded, the result bubble with its
// translations into the languages the other side reads. While a translation streams in, the text
// received so far shows where the translation will stand.
class ChatTranslationDisplay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs.
    Q_PROPERTY(ChatPageState* page READ page WRITE setPage NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool isSelf READ isSelf WRITE setIsSelf NOTIFY changed)
    Q_PROPERTY(QVariantMap translation READ translationValue WRITE setTranslation NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    // The place offers translating on demand, and the manual "Translate" link.
    Q_PROPERTY(bool canTranslate READ canTranslate WRITE setCanTranslate NOTIFY changed)
    Q_PROPERTY(bool manualAction READ manualAction WRITE setManualAction NOTIFY changed)
    // The place offers flipping the expansion.
    Q_PROPERTY(bool canToggle READ canToggle WRITE setCanToggle NOTIFY changed)
    // The chat's settings; while a page is given they follow its chat.
    Q_PROPERTY(bool showOriginal READ showOriginal WRITE setShowOriginal NOTIFY changed)
    Q_PROPERTY(bool autoTranslate READ autoTranslate WRITE setAutoTranslate NOTIFY changed)
    Q_PROPERTY(QString targetLanguage READ targetLanguage WRITE setTargetLanguage NOTIFY changed)
    // Outputs.
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY changed)
    // "", "loading", "ready", "expanded", "error" or "manual".
    Q_PROPERTY(QString iconState READ iconState NOTIFY changed)
    Q_PROPERTY(bool originalShown READ originalShown NOTIFY changed)
    // A received message's icon: at the right of its original text, or alone on a row.
    Q_PROPERTY(bool iconBesideOriginal READ iconBesideOriginal NOTIFY changed)
    Q_PROPERTY(bool iconRowShown READ iconRowShown NOTIFY changed)
    Q_PROPERTY(bool dividerShown READ dividerShown NOTIFY changed)
    // A received message's translation row (the tag and the text), and its text.
    Q_PROPERTY(bool translationShown READ translationShown NOTIFY changed)
    Q_PROPERTY(QString translatedText READ translatedText NOTIFY changed)
    // The translation row shows the text received so far of a running translation.
    Q_PROPERTY(bool streaming READ streaming NOTIFY changed)
    // A received message's action: "", "translate", "translating" or "error"; the key of its
    // text; whether a tap on it translates.
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString actionTextKey READ actionTextKey NOTIFY changed)
    Q_PROPERTY(bool actionTappable READ actionTappable NOTIFY changed)
    // An own message's result bubble: shown, its lines ({"tag", "text"} in the order zh, en,
    // ru), the "Translating…" row while nothing is visible yet, and the text streamed so far.
    Q_PROPERTY(bool resultShown READ resultShown NOTIFY changed)
    Q_PROPERTY(QVariantList resultLines READ resultLines NOTIFY changed)
    Q_PROPERTY(bool resultLoading READ resultLoading NOTIFY changed)
    Q_PROPERTY(QString resultStreamText READ resultStreamText NOTIFY changed)

public:
    explicit ChatTranslationDisplay(QObject* parent = nullptr);

    // A translation as a row hands it over (its JSON form); an unreadable one is `idle`.
    static MessageTranslation fromVariant(const QVariantMap& value);

    ChatPageState* page() const { return m_page; }
    void setPage(ChatPageState* page);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isSelf() const { return m_isSelf; }
    void setIsSelf(bool isSelf);
    QVariantMap translationValue() const { return m_translationValue; }
    void setTranslation(const QVariantMap& translation);
    const MessageTranslation& translation() const { return m_translation; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool canTranslate() const { return m_canTranslate; }
    void setCanTranslate(bool can);
    bool manualAction() const { return m_manualAction; }
    void setManualAction(bool manual);
    bool canToggle() const { return m_canToggle; }
    void setCanToggle(bool can);
    bool showOriginal() const { return m_showOriginal; }
    void setShowOriginal(bool show);
    bool autoTranslate() const { return m_autoTranslate; }
    void setAutoTranslate(bool on);
    QString targetLanguage() const { return m_targetLanguage; }
    void setTargetLanguage(const QString& language);

    bool hasTranslation() const { return m_translation.hasTranslation(); }
    QString iconState() const;
    bool originalShown() const;
    bool iconBesideOriginal() const;
    bool iconRowShown() const;
    bool dividerShown() const;
    bool translationShown() const;
    QString translatedText() const;
    bool streaming() const;
    QString action() const;
    QString actionTextKey() const;
    bool actionTappable() const;
    bool resultShown() const;
    QVariantList resultLines() const;
    bool resultLoading() const;
    QString resultStreamText() const;

Q_SIGNALS:
    void changed();

private:
    bool running() const;
    QString streamedText() const;
    void followChat();
    void readSettings();
    template <typename T> void assign(T& field, const T& value);

    QPointer<ChatPageState> m_page;
    QPointer<ChatNotifier> m_chat;
    QMetaObject::Connection m_chatConnection;
    QString m_text;
    bool m_isSelf = false;
    QVariantMap m_translationValue;
    MessageTranslation m_translation;
    bool m_expanded = false;
    bool m_canTranslate = false;
    bool m_manualAction = false;
    bool m_canToggle = false;
    bool m_showOriginal = true;
    bool m_autoTranslate = false;
    QString m_targetLanguage = QStringLiteral("zh");
};
