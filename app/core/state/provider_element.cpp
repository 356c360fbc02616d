/*
 * Stores an element's identity, options and owned provider; the counters, flags and registrations
 * keep their defaults, so a new element starts at build 0.
 */
#include "core/state/provider_element.h"

#include "core/state/provider_container.h"

namespace state_detail {

ProviderElement::ProviderElement(ProviderContainer* owner, QString key, std::type_index type,
                                 ProviderOptions options, std::unique_ptr<ProviderBase> provider)
    : container(owner)
    , key(std::move(key))
    , type(type)
    , options(options)
    , provider(std::move(provider))
{}

} // namespace state_detail
