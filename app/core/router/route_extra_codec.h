#pragma once

#include <QVariant>

#include <functional>

// How the router keeps route extras: `encode` turns an extra into the plain form it stores
// (maps, lists, texts, numbers, booleans), `decode` turns that back into what the page takes.
// A missing function passes the value unchanged.
struct RouteExtraCodec {
    std::function<QVariant(const QVariant& extra)> encode;
    std::function<QVariant(const QVariant& stored)> decode;
};
