/*
 * Reports a failed start on stderr and, if the caller asks, in a message box as well. Both ways
 * end in the closed signal, sent from the event loop, so the caller can wait for it alike.
 */
#include "startup_failure_notice.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {
const QString kTitle = QStringLiteral("Varmesh");
const QString kHeadline = QStringLiteral("Varmesh cannot start.");
} // namespace

StartupFailureNotice::StartupFailureNotice(QString reason, QObject* parent)
    : QObject(parent)
    , m_reason(std::move(reason))
{}

bool StartupFailureNotice::hasDisplay()
{
    // The platform name is known only once a QGuiApplication exists, so call this after creating
    // one.
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

void StartupFailureNotice::show(bool withMessageBox)
{
    std::fprintf(stderr, "%s %s\n", qPrintable(kHeadline), qPrintable(m_reason));
    std::fflush(stderr);
    if (!withMessageBox) {
        // Later, so that a caller who ends the event loop on `closed` has started it.
        QTimer::singleShot(0, this, &StartupFailureNotice::closed);
        return;
    }
    // open() returns at once, so the box must outlive this call; WA_DeleteOnClose frees it when it
    // closes.
    auto* box = new QMessageBox(QMessageBox::Critical, kTitle, kHeadline, QMessageBox::Ok);
    box->setInformativeText(m_reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, &StartupFailureNotice::closed);
    box->open();
}
