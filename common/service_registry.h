// The one way a layer calls a later one.
//
//   1. The calling layer declares the service: one header of its own under LAYER/services/,
//      named for what it does (walls/services/facade3d_service.h holding `class
//      Facade3dService`), a small abstract class with value types in its signatures and a
//      virtual destructor. The lowest layer that calls it declares it; the layers above it use
//      the same header.
//   2. The owning layer implements it (views3d/walls3d/model3d.h `class Facade3dServiceImpl
//      final : public Facade3dService`), and knows nothing of who calls it.
//   3. frame/lifecycle.cpp holds one instance of every implementation while the module is
//      loaded, registers each at load (`registerService<Facade3dService>(impl)`) and empties the
//      registry at unload (clearServices).
//   4. The caller asks `findService<Facade3dService>()`. A null answer is "not available": the
//      caller then does what it does without that layer, and says so where the user asked for
//      the work. Nothing else decides whether a service is there: no hooks, no flags, no globals
//      set from above. A service whose owner is not built yet is an interface with no
//      implementation, and its callers take that road.
//
// No service is needed for a call into the caller's own layer or one below it, nor to reach
// the host: a lower layer calls gcutPrintf, gcedAlert, gcedUsrBrk, gcedSSGet ... itself.
//
// Tests put a fake in place with `ScopedService`, which restores what was there before (null
// makes the service unavailable); the host's own test seams (user break, process launcher,
// output sink) stand in for the host.
#pragma once

#include <typeindex>

namespace edfx_services_detail {
void* find(std::type_index key);
// Returns what was registered under key before (null if nothing).
void* put(std::type_index key, void* service);
} // namespace edfx_services_detail

// The registered implementation of S, or null when none is (the service is not available).
template <class S>
S* findService()
{
    return static_cast<S*>(edfx_services_detail::find(std::type_index(typeid(S))));
}

template <class S>
bool serviceAvailable()
{
    return findService<S>() != nullptr;
}

// The registry does not own the implementation: it must outlive its registration.
template <class S>
void registerService(S& service)
{
    edfx_services_detail::put(std::type_index(typeid(S)), &service);
}

template <class S>
void unregisterService()
{
    edfx_services_detail::put(std::type_index(typeid(S)), nullptr);
}

// Every service unregistered (module unload).
void clearServices();

// A test's replacement for S while it lives; null makes the service unavailable.
template <class S>
class ScopedService {
public:
    explicit ScopedService(S* replacement)
        : previous_(static_cast<S*>(edfx_services_detail::put(std::type_index(typeid(S)), replacement)))
    {
    }
    ~ScopedService() { edfx_services_detail::put(std::type_index(typeid(S)), previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    S* previous_;
};
