/*
 * Records dispose callbacks and keep-alive links on the holder's element, and hands
 * self-invalidation to the container.
 */
#include "core/state/provider_container.h"
#include "core/state/provider_element.h"

Ref::Ref(ProviderContainer* container, state_detail::ProviderElement* element)
    : m_container(container)
    , m_element(element)
{}

void Ref::onDispose(std::function<void()> callback)
{
    if (!callback) {
        return;
    }
    if (m_element->disposed) {
        callback();
        return;
    }
    m_element->disposeCallbacks.push_back(std::move(callback));
}

KeepAliveLink Ref::keepAlive()
{
    KeepAliveLink link;
    if (m_element->disposed) {
        return link;
    }
    ++m_element->openKeepAliveLinks;
    auto token = std::make_shared<state_detail::KeepAliveToken>();
    // Weak, so a link that outlives the element does not hold it in memory.
    token->element = m_element->weak_from_this();
    // Ties the link to this build, so one closed after a rebuild can be told apart.
    token->build = m_element->build;
    link.m_token = std::move(token);
    return link;
}

void Ref::invalidateSelf()
{
    m_container->invalidateSelf(*m_element);
}
