#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QQuickItem;

// Shows a modal QML dialog over the window of a view and waits until it closes. The dialog's
// root is a Popup with `signal answered(var answer)`, emitted once as it closes.
class DialogPresenter final : public QObject {
    Q_OBJECT

public:
    // The dialog's result, or nullopt when it could not be shown (no window, a broken
    // component) or was torn down with its window before it finished.
    static QCoro::Task<std::optional<QVariant>> present(QQuickItem* context, const QUrl& component,
                                                        QVariantMap properties = {});

    // What a dialog answered, as a plain value: a QML dialog hands its `var` answer over as a
    // script value. Invalid when it answered nothing.
    static QVariant plainAnswer(const std::optional<QVariant>& answer);

Q_SIGNALS:
    void done();

private Q_SLOTS:
    void onDialogFinished(const QVariant& result);

private:
    DialogPresenter() = default;

    void finish(std::optional<QVariant> result);

    bool m_finished = false;
    std::optional<QVariant> m_result;
};
