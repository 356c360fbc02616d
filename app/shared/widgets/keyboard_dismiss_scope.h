#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Shows its children unchanged; a press anywhere inside it, on the children's own controls too
// (they still get their press), takes the keyboard focus away from whatever field holds it.
class KeyboardDismissScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KeyboardDismissScope(QQuickItem* parent = nullptr);

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    void dismissKeyboard();
};
