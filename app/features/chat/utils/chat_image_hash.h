#pragma once

#include <QByteArray>
#include <QtGlobal>

// The hash of an image's encoded bytes that a copied chat image is recognised by on the
// clipboard (64-bit FNV-1a over all bytes in order). It is only compared within one run.
quint64 chatImageHash(const QByteArray& bytes);
