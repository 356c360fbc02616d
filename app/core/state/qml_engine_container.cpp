/*
 * Keeps the container as a property on the engine, as a plain pointer without ownership.
 */
#include "core/state/qml_engine_container.h"

#include "core/state/provider_container.h"

#include <QQmlEngine>

namespace {

constexpr auto kContainerProperty = "varmeshProviderContainer";

} // namespace

void bindContainerToQmlEngine(QQmlEngine& engine, ProviderContainer& container)
{
    engine.setProperty(kContainerProperty, QVariant::fromValue(static_cast<QObject*>(&container)));
}

ProviderContainer* containerOfQmlEngine(const QQmlEngine* engine)
{
    if (!engine) {
        return nullptr;
    }
    // Without the property the variant is invalid, value() gives null and qobject_cast passes it
    // on.
    return qobject_cast<ProviderContainer*>(engine->property(kContainerProperty).value<QObject*>());
}
