/*
 * Drives one login session over WsTransport as a state machine held in m_phase. login() starts an
 * attempt, the transport's opened signal sends the login request, and its answer either makes the
 * phase Online or ends the session; a drop while Online leads to timed new attempts. m_attempt
 * numbers the attempts, so that late answers and queued callbacks of an older one are ignored. The
 * inbox and conversation marks advance in memory and are written to the local store after a short
 * delay. Sessions finish through endSession, which leaves the store open; closing it is a separate
 * step that rules out a later resume.
 */
#include "im/ws_connection.h"

#include "im/im_codes.h"
#include "im/ws_transport.h"

#include <QJsonObject>

namespace im {

namespace {

// saveMarks writes under these names and login() reads them back when it resumes, so both sides
// must use the same ones.
const QString kInboxMark = QStringLiteral("inbox_seq");
const QString kConversationMark = QStringLiteral("conversation_version");

ImResult<void> failure(int code, const char* text)
{
    return ImResult<void>::failure(code, QString::fromLatin1(text));
}

} // namespace

WsConnection::WsConnection(QObject* parent)
    : QObject(parent)
    , m_transport(new WsTransport(this))
{
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &WsConnection::startAttempt);
    // Each start() restarts the 500 ms, so a burst of events costs one write of the marks, once
    // things have been quiet that long.
    m_markTimer.setSingleShot(true);
    m_markTimer.setInterval(500);
    connect(&m_markTimer, &QTimer::timeout, this, &WsConnection::saveMarks);
    connect(m_transport, &WsTransport::opened, this, &WsConnection::onOpened);
    connect(m_transport, &WsTransport::closed, this, &WsConnection::onClosed);
    connect(m_transport, &WsTransport::eventReceived, this, &WsConnection::onEvent);
}

WsConnection::~WsConnection()
{
    // The transport is a child object and is deleted only later, by the QObject destructor, so it
    // can still be shut down here.
    uninitialize();
}

int WsConnection::backoffSeconds(int attempt)
{
    // Attempts 0 to 4 give 1 << attempt, so attempt 3 waits 8 s; from 5 on the wait stays at 30 s,
    // which also keeps the shift small. A negative attempt counts as 0.
    if (attempt >= 5) {
        return 30;
    }
    return 1 << qMax(attempt, 0);
}

ImResult<bool> WsConnection::initialize(qint64 appId, ConnectionListener* listener,
                                        const InitOptions& options)
{
    // Zero has to be refused, because m_appId == 0 is what marks the SDK as not initialised.
    if (appId < 1) {
        return ImResult<bool>::failure(code::kInvalidParameter,
                                       QStringLiteral("the application id must be at least 1"));
    }
    if (!options.serviceUrl.isValid() || options.serviceUrl.isEmpty()) {
        return ImResult<bool>::failure(code::kInvalidParameter,
                                       QStringLiteral("the IM service address is not set"));
    }
    // Another application id ends the current session and closes its store first. This must come
    // before the listener is set, since uninitialize() clears it.
    if (isInitialized() && appId != m_appId) {
        uninitialize();
    }
    m_listener = listener;
    // A repeated call with the same application id replaces only the listener; the options of the
    // first call stay in force until uninitialize().
    if (!isInitialized()) {
        m_appId = appId;
        m_options = options;
        m_transport->setRequestTimeoutMs(qMax(options.requestTimeoutMs, 1));
        m_transport->setHeartbeatMs(options.heartbeatMs);
    }
    return ImResult<bool>::success(true);
}

void WsConnection::uninitialize()
{
    if (!isInitialized()) {
        return;
    }
    // The session ends while the application id and the store are still there, so its marks can be
    // saved before the store closes.
    endSession(code::kCancelled, QStringLiteral("the SDK was un-initialised"));
    closeStore();
    m_appId = 0;
    m_listener = nullptr;
}

LoginStatus WsConnection::loginStatus() const
{
    switch (m_phase) {
    case Phase::Idle:
        return LoginStatus::LoggedOut;
    case Phase::Connecting:
        return LoginStatus::LoggingIn;
    case Phase::Online:
    // A dropped connection that is being restored still counts as logged in, although readiness()
    // refuses calls during that time.
    case Phase::Reconnecting:
        break;
    }
    return LoginStatus::LoggedIn;
}

ImResult<QString> WsConnection::loggedInUserId() const
{
    // While the first attempt is still connecting, this already answers with the user id that is
    // being logged in.
    if (m_phase == Phase::Idle) {
        return ImResult<QString>::failure(code::kNotLoggedIn, QStringLiteral("not logged in"));
    }
    return ImResult<QString>::success(m_userId);
}

QFuture<ImResult<void>> WsConnection::login(const QString& userId, const QString& userSig)
{
    if (!isInitialized()) {
        return ImPromise<void>::answered(failure(code::kNotInitialized, "SDK not initialised"));
    }
    if (userId.isEmpty() || userSig.isEmpty()) {
        return ImPromise<void>::answered(
            failure(code::kInvalidParameter, "the user id and signature must not be empty"));
    }
    // A repeated login of the active user starts no new attempt. It only stores the signature,
    // which onOpened sends on the next connection, and joins the pending login if there is one.
    if (m_phase != Phase::Idle && userId == m_userId) {
        m_userSig = userSig;
        if (m_phase == Phase::Connecting && m_loginPromise) {
            return m_loginPromise->future();
        }
        return ImPromise<void>::answered(ImResult<void>::success());
    }
    if (m_phase != Phase::Idle) {
        // This also finishes a login still pending for the previous user, with kCancelled.
        endSession(code::kCancelled, QStringLiteral("another user logs in"));
    }
    // Only the same user may find the store open below; otherwise the new login would resume from
    // another user's marks.
    if (m_storeUserId != userId) {
        closeStore();
    }
    m_userId = userId;
    m_userSig = userSig;
    m_phase = Phase::Connecting;
    // The store is still open only when the service ended this user's last session: what
    // happened since then waits in the user's inbox, after the marks that session left.
    m_resuming = m_store.isOpen();
    if (m_resuming) {
        m_inboxSeq = m_store.mark(kInboxMark);
        m_conversationVersion = m_store.mark(kConversationMark);
    }
    m_loginPromise = ImPromise<void>();
    // The future is taken before the attempt starts, because the failure paths empty
    // m_loginPromise.
    auto future = m_loginPromise->future();
    startAttempt();
    return future;
}

QFuture<ImResult<void>> WsConnection::logout()
{
    if (m_phase == Phase::Idle) {
        closeStore();
        return ImPromise<void>::answered(ImResult<void>::success());
    }
    ImPromise<void> promise;
    // Without an established session there is nobody to tell, so the logout completes at once and
    // any pending login is cancelled.
    if (m_phase != Phase::Online) {
        endSession(code::kCancelled, QStringLiteral("logged out"));
        closeStore();
        promise.finish(ImResult<void>::success());
        return promise.future();
    }
    // Tell the service, then close whatever it answers: being logged out is what counts.
    auto answer = m_transport->request(QStringLiteral("logout"), {});
    // The phase turns Idle before the answer arrives: from here readiness() refuses calls, onEvent
    // drops events and onClosed ignores a closing connection. The logout request therefore has to
    // be sent first.
    m_phase = Phase::Idle;
    closeStore();
    onAnswer(answer, this, [this, promise](const ImResult<QJsonValue>&) {
        // A login begun while the logout was under way has already moved the phase on, and its
        // session must not be ended here.
        if (m_phase == Phase::Idle) {
            endSession(code::kCancelled, QStringLiteral("logged out"));
        }
        promise.finish(ImResult<void>::success());
    });
    return promise.future();
}

ImResult<void> WsConnection::readiness() const
{
    if (!isInitialized()) {
        return failure(code::kNotInitialized, "SDK not initialised");
    }
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Connecting:
        return failure(code::kNotLoggedIn, "not logged in");
    case Phase::Reconnecting:
        return failure(code::kNoConnection, "reconnecting to the IM service");
    case Phase::Online:
        break;
    }
    return ImResult<void>::success();
}

QFuture<ImResult<QJsonValue>> WsConnection::request(const QString& op, const QJsonObject& params)
{
    // A refused call is answered with the code from readiness() and never reaches the transport.
    if (const auto ready = readiness(); !ready.ok()) {
        return ImPromise<QJsonValue>::answered(ImResult<QJsonValue>::failureOf(ready));
    }
    return m_transport->request(op, params);
}

void WsConnection::noteConversationVersion(qint64 version)
{
    // The version only moves forward: with 15 held, a late 12 is ignored and 16 is taken and
    // scheduled for saving.
    if (version > m_conversationVersion) {
        m_conversationVersion = version;
        m_markTimer.start();
    }
}

void WsConnection::startAttempt()
{
    ++m_attempt;
    // From the event loop: login() itself never calls back into the application.
    QMetaObject::invokeMethod(
        this,
        [this, attempt = m_attempt] {
            // If the attempt was ended or replaced before the event loop got here, the numbers
            // differ and the listener hears nothing of it.
            if (attempt == m_attempt && m_listener != nullptr) {
                m_listener->onConnecting();
            }
        },
        Qt::QueuedConnection);
    m_transport->open(m_options.serviceUrl);
}

void WsConnection::onOpened()
{
    QJsonObject params{{QStringLiteral("appId"), m_appId},
                       {QStringLiteral("userId"), m_userId},
                       {QStringLiteral("userSig"), m_userSig},
                       {QStringLiteral("platform"), m_options.platform}};
    if (m_phase == Phase::Reconnecting || m_resuming) {
        params.insert(QStringLiteral("resumeInboxSeq"), m_inboxSeq);
    }
    const int attempt = m_attempt;
    // The login goes straight to the transport, since request() would refuse it in the Connecting
    // and Reconnecting phases. The attempt number is captured so that an answer to an abandoned
    // attempt is dropped.
    onAnswer(m_transport->request(QStringLiteral("login"), params), this,
             [this, attempt](const ImResult<QJsonValue>& answer) {
                 if (attempt == m_attempt && m_phase != Phase::Idle) {
                     onLoginAnswer(answer);
                 }
             });
}

void WsConnection::onLoginAnswer(const ImResult<QJsonValue>& answer)
{
    // Both values are read before anything changes, because endSession and the success path reset
    // m_phase and m_resuming.
    const bool reconnecting = m_phase == Phase::Reconnecting;
    const bool resumed = reconnecting || m_resuming;
    if (!answer.ok()) {
        const bool transient = answer.code == code::kNoConnection || answer.code == code::kTimeout;
        // Only a reconnection is retried, and only after a lost connection or a timeout. A first
        // login that times out fails, and so does a reconnection the service refuses.
        if (reconnecting && transient) {
            m_transport->shutDown(code::kNoConnection, answer.desc);
            scheduleReconnect();
            return;
        }
        auto* listener = m_listener;
        // Taking the promise out first keeps endSession from finishing it; the caller is answered
        // only when the phase is Idle again.
        auto promise = std::exchange(m_loginPromise, std::nullopt);
        endSession(answer.code, answer.desc);
        if (promise) {
            promise->finish(ImResult<void>::failureOf(answer));
        }
        if (listener == nullptr) {
            return;
        }
        listener->onConnectFailed(answer.code, answer.desc);
        if (reconnecting) {
            // The service will not take the dropped session back, and the application still
            // thinks it is connected. Its connection holder answers an expired signature with a
            // fresh sign-in record and a new login, which resumes where this session stopped or
            // fails with its own code.
            listener->onUserSigExpired();
        }
        return;
    }
    const QJsonObject data = answer.data->toObject();
    m_phase = Phase::Online;
    // After a success, the next drop starts the back-off at 1 s again.
    m_reconnectAttempts = 0;
    m_resuming = false;
    if (!resumed) {
        // A resumed session keeps its open store and marks; only a fresh login opens a store. A
        // failure to open it does not fail the login.
        if (auto opened = m_store.open(m_options.localStoreDir, m_appId, m_userId); !opened.ok()) {
            qWarning("IM local store unavailable (%d %s); keeping it in memory", opened.code,
                     qUtf8Printable(opened.desc));
            m_store.open(QString(), m_appId, m_userId);
        }
        m_storeUserId = m_userId;
        // A fresh login gets only new events; the application loads its list itself.
        m_inboxSeq = data.value(QLatin1StringView("inboxSeq")).toInteger();
        m_conversationVersion = data.value(QLatin1StringView("conversationVersion")).toInteger();
        saveMarks();
    }
    // The phase, store and marks are set by now, so calls made from the promise, the listener or a
    // sessionStarted slot pass the gate. `resumed` is also true for a login that continues a
    // session the service ended.
    if (auto promise = std::exchange(m_loginPromise, std::nullopt)) {
        promise->finish(ImResult<void>::success());
    }
    if (m_listener != nullptr) {
        m_listener->onConnected();
    }
    Q_EMIT sessionStarted(resumed);
}

void WsConnection::onClosed(const QString& reason)
{
    switch (m_phase) {
    case Phase::Idle:
        return;
    // A first login is not retried: the session ends, then the promise and the listener both get
    // kNoConnection.
    case Phase::Connecting: {
        auto* listener = m_listener;
        auto promise = std::exchange(m_loginPromise, std::nullopt);
        endSession(code::kNoConnection, reason);
        const QString text =
            reason.isEmpty() ? QStringLiteral("cannot reach the IM service") : reason;
        if (promise) {
            promise->finish(ImResult<void>::failure(code::kNoConnection, text));
        }
        if (listener != nullptr) {
            listener->onConnectFailed(code::kNoConnection, text);
        }
        return;
    }
    // The first drop is not reported as a failure; the listener next hears onConnecting when the
    // timer starts an attempt.
    case Phase::Online:
        m_phase = Phase::Reconnecting;
        scheduleReconnect();
        return;
    // Each failed attempt is reported and followed by another, with no upper limit, until the
    // session is ended.
    case Phase::Reconnecting:
        if (m_listener != nullptr) {
            m_listener->onConnectFailed(code::kNoConnection, reason);
        }
        scheduleReconnect();
        return;
    }
}

void WsConnection::scheduleReconnect()
{
    // An answer to the attempt that just failed no longer counts.
    ++m_attempt;
    m_phase = Phase::Reconnecting;
    // The counter is used before it is raised: the first drop waits 1000 ms, the next failure 2000
    // ms, the sixth and later 30000 ms.
    m_reconnectTimer.start(backoffSeconds(m_reconnectAttempts++) * 1000);
}

void WsConnection::onEvent(const QString& event, qint64 inboxSeq, const QJsonObject& data)
{
    if (m_phase != Phase::Online) {
        return;
    }
    // Both events end the session but leave the store open, so the same user's next login resumes.
    if (event == QLatin1StringView("kickedOffline") ||
        event == QLatin1StringView("userSigExpired")) {
        auto* listener = m_listener;
        const bool kicked = event == QLatin1StringView("kickedOffline");
        endSession(kicked ? code::kSessionReplaced : code::kUserSigExpired,
                   kicked ? QStringLiteral("kicked offline") : QStringLiteral("signature expired"));
        if (listener != nullptr) {
            kicked ? listener->onKickedOffline() : listener->onUserSigExpired();
        }
        return;
    }
    // Only a higher number moves the mark: with 40 held, 41 advances it and 39 does not, yet both
    // events are passed on.
    if (inboxSeq > m_inboxSeq) {
        m_inboxSeq = inboxSeq;
        m_markTimer.start();
    }
    Q_EMIT eventReceived(event, data);
}

void WsConnection::endSession(int code, const QString& desc)
{
    m_reconnectTimer.stop();
    m_reconnectAttempts = 0;
    ++m_attempt;
    // The phase is Idle before the transport shuts down, so a closed signal that results is
    // ignored instead of starting a reconnection.
    m_phase = Phase::Idle;
    m_resuming = false;
    m_transport->shutDown(code, desc);
    if (auto promise = std::exchange(m_loginPromise, std::nullopt)) {
        promise->finish(ImResult<void>::failure(code, desc));
    }
    // The marks are written now, since the timer that would have written them is stopped next.
    // m_storeUserId is kept for login() to compare with.
    saveMarks();
    m_markTimer.stop();
    m_userId.clear();
    m_userSig.clear();
    // Emitted last, so slots find the phase Idle and the user cleared.
    Q_EMIT sessionEnded(code, desc);
}

void WsConnection::closeStore()
{
    if (m_store.isOpen()) {
        saveMarks();
        m_store.close();
    }
    m_markTimer.stop();
    m_storeUserId.clear();
}

void WsConnection::saveMarks()
{
    // Without an open store the marks live only in memory, as after a logout or before the first
    // login completes.
    if (!m_store.isOpen()) {
        return;
    }
    m_store.setMark(kInboxMark, m_inboxSeq);
    m_store.setMark(kConversationMark, m_conversationVersion);
}

} // namespace im
