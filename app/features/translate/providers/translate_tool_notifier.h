#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/translate/models/translate_tool_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>

class RequestCancellation;
struct TranslationResult;

// The translate tool's state for the signed-in user's session: the target language (the stored
// one, else the signed-in user's translation language), and one plain translation at a time.
// When the backend asks back, its question is the result and the readings to choose from come
// below it. A translation that has no answer within the time-out ends with
// "errorTranslationTimedOut"; `cancel` stops one without an error. When the session ends, the
// holder goes with its result and its running translation, and the sign-out drops the stored
// language, so the next account never sees the previous one's.
class TranslateToolNotifier final : public Notifier<TranslateToolState> {
    Q_OBJECT
    Q_PROPERTY(TranslateToolState state READ state NOTIFY changed)

public:
    static constexpr int kMaxInputLength = 500;
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    // False when the trimmed input is empty or longer than kMaxInputLength UTF-16 code units
    // (nothing changes); true otherwise, once the translation has ended.
    QCoro::Task<bool> translate(QString input);
    // The language is chosen for this run even when storing it fails (the failure propagates).
    void setTargetLanguage(const QString& code);
    void clearOutput();
    void cancel();

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

protected:
    TranslateToolState build(Ref& ref) override;

private:
    void initializeTargetLanguage();
    QString signedInUserId();
    std::optional<QString> resolveResultText(const TranslationResult& result) const;
    static std::optional<QString> resolveClarificationText(const TranslationResult& result);

    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    // Changes with every translation and cancel: a run that finds another
    // number has been superseded and leaves the state alone.
    quint64 m_run = 0;
    QPointer<RequestCancellation> m_cancellation;
};

extern const Provider<TranslateToolNotifier> translateToolProvider;
