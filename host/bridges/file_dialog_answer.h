#pragma once

#include <QCoroTask>
#include <QStringList>

class QFileDialog;

// Shows `dialog` without a nested event loop, so the program goes on while it is up, and answers
// the files the user accepted, or none when the user cancelled. It takes the dialog and deletes
// it once the answer has been read: the answer comes a turn of the event loop after `finished`,
// so a dialog deleted on close would be gone by then and the answer lost.
QCoro::Task<QStringList> acceptedFilesOf(QFileDialog* dialog);
