#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/translate/models/translate_tool_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>

class AuthState;
class RequestCancellation;
struct TranslationStreamDone;

// The translate tool's state for the whole run: the target language (the stored one, else the
// signed-in user's translation language), and one streamed translation at a time whose text is
// shown as it arrives. A translation that receives nothing for the stall time-out ends with
// "errorTranslationTimedOut"; `cancel` stops one without an error. When the signed-in user
// changes, a running translation is stopped, the result and the stored language are dropped and
// the language is taken again, so the next account never sees the previous one's.
class TranslateToolNotifier final : public Notifier<TranslateToolState> {
    Q_OBJECT
    Q_PROPERTY(TranslateToolState state READ state NOTIFY changed)

public:
    static constexpr int kMaxInputLength = 500;
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};

    // False when the trimmed input is empty or longer than kMaxInputLength UTF-16 code units
    // (nothing changes); true otherwise, once the translation has ended.
    QCoro::Task<bool> translate(QString input);
    // The language is chosen for this run even when storing it fails (the failure propagates).
    void setTargetLanguage(const QString& code);
    void clearOutput();
    void cancel();

    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }

protected:
    TranslateToolState build(Ref& ref) override;

private:
    void onSessionChanged(const AuthState& previous, const AuthState& next);
    void initializeTargetLanguage();
    QString signedInUserId();
    std::optional<QString> resolveResultText(const TranslationStreamDone& done,
                                             const QString& streamed) const;

    std::chrono::milliseconds m_stallTimeout = kDefaultStallTimeout;
    // Changes with every translation, cancel and change of user: a run that finds another
    // number has been superseded and leaves the state alone.
    quint64 m_run = 0;
    QPointer<RequestCancellation> m_cancellation;
};

extern const Provider<TranslateToolNotifier> translateToolProvider;
