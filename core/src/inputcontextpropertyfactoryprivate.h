// Shared by the factory and the manager, which fills it in while the factory is registered.
#pragma once

#include <string>

namespace kemro {

class InputContextManager;
class InputContextPropertyFactory;

class InputContextPropertyFactoryPrivate {
public:
    explicit InputContextPropertyFactoryPrivate(InputContextPropertyFactory *factory)
        : factory(factory) {}

    /// Back to the unregistered state.
    void clear() {
        manager = nullptr;
        slot = -1;
        name.clear();
    }

    InputContextPropertyFactory *factory;
    InputContextManager *manager = nullptr;
    int slot = -1;
    std::string name;
};

} // namespace kemro
