#pragma once

#include <typeindex>
#include <unordered_map>

namespace localserver {

// How areas reach each other without a shared list: an area provides its services when it is
// constructed (`provide<UserStore>(&m_users)`), and others look them up when they start or when a
// request comes (`find<UserStore>()`, null when that area is not part of this server).
class ServiceRegistry {
public:
    template <typename T> void provide(T* service)
    {
        m_services[std::type_index(typeid(T))] = service;
    }

    template <typename T> T* find() const
    {
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<std::type_index, void*> m_services;
};

} // namespace localserver
