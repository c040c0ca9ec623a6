/*
 * Keeps one untyped pointer per service type in a shared map, which the header's templates reach
 * through find and put and cast back to the type used as key.
 */
#include "common/service_registry.h"

#include <unordered_map>

namespace {
std::unordered_map<std::type_index, void*>& registry()
{
    static std::unordered_map<std::type_index, void*> services;
    return services;
}
} // namespace

namespace edfx_services_detail {

void* find(std::type_index key)
{
    const auto& services = registry();
    const auto it = services.find(key);
    return it == services.end() ? nullptr : it->second;
}

void* put(std::type_index key, void* service)
{
    auto& services = registry();
    void* previous = nullptr;
    // A null service erases the entry, so a stored pointer is never null.
    if (const auto it = services.find(key); it != services.end()) {
        previous = it->second;
        if (service)
            it->second = service;
        else
            services.erase(it);
    } else if (service) {
        services.emplace(key, service);
    }
    return previous;
}

} // namespace edfx_services_detail

void clearServices() { registry().clear(); }
