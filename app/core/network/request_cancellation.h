#pragma once

#include <QObject>

// Lets the caller of a long request stop it from outside: a request that was handed this object
// aborts its reply once `cancel` is called (also when it was called before the request started).
class RequestCancellation final : public QObject {
    Q_OBJECT

public:
    explicit RequestCancellation(QObject* parent = nullptr);

    void cancel();
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};
