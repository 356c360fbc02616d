#pragma once

#include <QCborValue>
#include <QString>

// One call of a method channel: the method's name and its arguments (null when it takes none).
struct MethodCall {
    QString method;
    QCborValue arguments{QCborValue::Null};
};
