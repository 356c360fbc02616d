/*
 * Makes outside subscriptions and ends them. The handle reaches its registration through a shared
 * ListenerEntry, whose state tells whether it still counts. Reset, destruction and move assignment
 * all end it through the same path.
 */
#include "core/state/provider_container.h"
#include "core/state/provider_element.h"

struct ProviderSubscription::Impl {
    std::shared_ptr<state_detail::ListenerEntry> entry;

    void end()
    {
        // An active entry's container is alive: the container ends every entry when it goes.
        if (entry->active && entry->container) {
            entry->container->removeListener(entry);
        }
        entry->active = false;
    }
};

ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept = default;

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept
{
    if (this != &other) {
        // Ends the subscription held so far; overwriting m_impl alone would leave its entry
        // registered.
        reset();
        m_impl = std::move(other.m_impl);
    }
    return *this;
}

ProviderSubscription::~ProviderSubscription()
{
    reset();
}

void ProviderSubscription::reset()
{
    if (m_impl) {
        // Empties m_impl before end() runs, so a nested reset() finds null and does nothing.
        std::exchange(m_impl, nullptr)->end();
    }
}

bool ProviderSubscription::isActive() const
{
    if (!m_impl) {
        return false;
    }
    const state_detail::ListenerEntry& entry = *m_impl->entry;
    // A parked entry counts as active even when its old target has expired.
    return entry.active && (!entry.parkedKey.isEmpty() || !entry.target.expired());
}

ProviderSubscription ProviderContainer::subscribe(Element& target,
                                                  std::function<void(void*)> onChange)
{
    ProviderSubscription subscription;
    subscription.m_impl = std::make_shared<ProviderSubscription::Impl>();
    subscription.m_impl->entry = addListener(target, nullptr, std::move(onChange));
    return subscription;
}
