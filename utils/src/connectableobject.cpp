#include <kemro/utils/connectableobject.h>

#include "stringhash.h"

#include <optional>

namespace kemro {

class ConnectableObjectPrivate {
public:
    StringMap<std::unique_ptr<SignalBase>> signals;
    bool destroyed = false;
    std::optional<SignalAdaptor<ConnectableObject::Destroyed>> destroyedAdaptor;
};

ConnectableObject::ConnectableObject() : d_(std::make_unique<ConnectableObjectPrivate>()) {
    d_->destroyedAdaptor.emplace(this);
}

ConnectableObject::~ConnectableObject() { destroy(); }

void ConnectableObject::destroy() {
    if (std::exchange(d_->destroyed, true)) {
        return;
    }
    emit<Destroyed>(this);
    d_->destroyedAdaptor.reset();
}

SignalBase *ConnectableObject::findSignal(std::string_view name) const {
    const auto found = d_->signals.find(name);
    return found == d_->signals.end() ? nullptr : found->second.get();
}

void ConnectableObject::_registerSignal(std::string name, std::unique_ptr<SignalBase> signal) {
    d_->signals.try_emplace(std::move(name), std::move(signal));
}

void ConnectableObject::_unregisterSignal(std::string_view name) {
    if (const auto found = d_->signals.find(name); found != d_->signals.end()) {
        // The signal dies only after it has left the map, since its handlers' captures may use it.
        const auto released = d_->signals.extract(found);
    }
}

} // namespace kemro
