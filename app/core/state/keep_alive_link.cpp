/*
 * Ends a keep-alive claim when its token is destroyed, handing over the token's build number so
 * that the container can ignore claims from before a rebuild.
 */
#include "core/state/provider_container.h"
#include "core/state/provider_element.h"

KeepAliveLink::KeepAliveLink(KeepAliveLink&& other) noexcept = default;
KeepAliveLink& KeepAliveLink::operator=(KeepAliveLink&& other) noexcept = default;
KeepAliveLink::~KeepAliveLink() = default;

void KeepAliveLink::close()
{
    m_token.reset();
}

state_detail::KeepAliveToken::~KeepAliveToken()
{
    if (const std::shared_ptr<ProviderElement> held = element.lock()) {
        held->container->keepAliveLinkClosed(*held, build);
    }
}
