#pragma once

class ProviderContainer;
class QObject;
class QQmlEngine;

// The state container that the objects of a QML engine reach: the engine's owner binds it once,
// and the C++ types that QML creates (singletons, page states) find it through their engine.
void bindContainerToQmlEngine(QQmlEngine& engine, ProviderContainer& container);

// The container bound to `engine`; null for an engine that has none (or for null).
ProviderContainer* containerOfQmlEngine(const QQmlEngine* engine);
