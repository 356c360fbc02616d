#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class ChatNotifier;
class ChatPageState;

// The chat's translation controls without pixels: the translation button (on or off, the badge of
// the target language), the partner's language chip of a one-to-one chat, and the translation
// settings sheet with its private copy of the chat's four settings.
//
// The page asks for the sheet (ChatPageState::translationSettingsRequested); one sheet opens at a
// time, and the flag that keeps a second one out stays set until the sheet is dismissed or, once
// "Done" was pressed, until the chat's apply has ended, so only one apply runs at a time. A
// failed apply shows the error toast; the holder has put the previous settings back. An apply
// without an answer after kApplyTimeout counts as failed (the toast, the flag cleared); its late
// answer changes nothing here.
class ChatTranslationSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatPageState* page READ page WRITE setPage NOTIFY pageChanged)
    // The button.
    Q_PROPERTY(bool autoTranslateOn READ autoTranslateOn NOTIFY chatSettingsChanged)
    Q_PROPERTY(QString badgeKey READ badgeKey NOTIFY chatSettingsChanged)
    Q_PROPERTY(QString accessibleKey READ accessibleKey NOTIFY chatSettingsChanged)
    // The chip: only in a one-to-one chat whose partner's language is known.
    Q_PROPERTY(bool peerChipShown READ peerChipShown NOTIFY chatSettingsChanged)
    Q_PROPERTY(QString peerLanguageKey READ peerLanguageKey NOTIFY chatSettingsChanged)
    // The sheet's flag and whether its apply still runs.
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged)
    Q_PROPERTY(bool applying READ applying NOTIFY sheetOpenChanged)
    // The sheet's copy of the four settings.
    Q_PROPERTY(bool autoTranslate READ autoTranslate WRITE setAutoTranslate NOTIFY draftChanged)
    Q_PROPERTY(bool showOriginal READ showOriginal WRITE setShowOriginal NOTIFY draftChanged)
    Q_PROPERTY(
        QString targetLanguageCode READ targetLanguageCode WRITE chooseLanguage NOTIFY draftChanged)
    Q_PROPERTY(bool comparisonExpanded READ comparisonExpanded WRITE setComparisonExpanded NOTIFY
                   draftChanged)
    Q_PROPERTY(QString targetLanguageKey READ targetLanguageKey NOTIFY draftChanged)
    Q_PROPERTY(QString comparisonMode READ comparisonMode NOTIFY draftChanged)
    Q_PROPERTY(QString comparisonModeKey READ comparisonModeKey NOTIFY draftChanged)
    // The pickers' options, in order: {"value", "key"} (the key of the label).
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(QVariantList modeOptions READ modeOptions CONSTANT)

public:
    static constexpr std::chrono::milliseconds kApplyTimeout{15000};

    explicit ChatTranslationSettingsState(QObject* parent = nullptr);

    // "zh", "ru" or anything else (English): the key of the badge, and of the language's name.
    static QString badgeKeyFor(const QString& language);
    static QString languageKeyFor(const QString& language);

    ChatPageState* page() const { return m_page; }
    void setPage(ChatPageState* page);

    bool autoTranslateOn() const;
    QString badgeKey() const;
    QString accessibleKey() const;
    bool peerChipShown() const;
    QString peerLanguageKey() const;

    bool sheetOpen() const { return m_sheetOpen; }
    bool applying() const { return m_applying; }
    bool autoTranslate() const { return m_autoTranslate; }
    void setAutoTranslate(bool on);
    bool showOriginal() const { return m_showOriginal; }
    void setShowOriginal(bool show);
    QString targetLanguageCode() const { return m_targetLanguageCode; }
    bool comparisonExpanded() const { return m_comparisonExpanded; }
    void setComparisonExpanded(bool expanded);
    QString targetLanguageKey() const { return languageKeyFor(m_targetLanguageCode); }
    QString comparisonMode() const;
    QString comparisonModeKey() const;
    static QVariantList languageOptions();
    static QVariantList modeOptions();

    // Opens the sheet with the chat's current settings, unless one is open or applying.
    Q_INVOKABLE void requestOpen();
    Q_INVOKABLE void chooseLanguage(const QString& code);
    // "expand" or "collapse".
    Q_INVOKABLE void chooseMode(const QString& mode);
    // "Done": applies the sheet's copy; the sheet closes at once.
    Q_INVOKABLE void submit();
    // Closed without "Done": nothing is applied.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void pageChanged();
    void chatSettingsChanged();
    void sheetOpenChanged();
    void draftChanged();
    // The view shows the sheet.
    void sheetRequested();
    // The view closes the sheet.
    void sheetCloseRequested();

private:
    void follow();
    void setSheetOpen(bool open, bool applying);
    // The apply of "Done" ended (or timed out): the flag clears, a failure shows its toast.
    void endApply(bool failed);

    QPointer<ChatPageState> m_page;
    QPointer<ChatNotifier> m_chat;
    QMetaObject::Connection m_chatConnection;
    // What the button and the chip show, to tell only their changes.
    QString m_shown;
    bool m_sheetOpen = false;
    bool m_applying = false;
    // Counts the applies, so that the time-out and the answer of one never end another.
    quint64 m_applyRuns = 0;
    bool m_autoTranslate = true;
    bool m_showOriginal = true;
    QString m_targetLanguageCode = QStringLiteral("zh");
    bool m_comparisonExpanded = false;
};
