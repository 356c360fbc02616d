/*
 * Latches a cancellation and announces it once, however often cancel is called.
 */
#include "core/network/request_cancellation.h"

RequestCancellation::RequestCancellation(QObject* parent)
    : QObject(parent)
{}

void RequestCancellation::cancel()
{
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    Q_EMIT cancelled();
}
