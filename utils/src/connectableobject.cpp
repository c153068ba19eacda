// Objects that own named signals: registering, finding and destroying them.

#include <kemro/utils/connectableobject.h>

#include "signaltable.h"

#include <optional>
#include <string>

namespace kemro {

class ConnectableObjectPrivate {
public:
    SignalTable signals;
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
    return findSignal(SignalKey(name));
}

SignalBase *ConnectableObject::findSignal(const SignalKey &key) const {
    const auto *slot = d_->signals.find(key);
    return slot ? slot->signal.get() : nullptr;
}

void *ConnectableObject::findTyped(const SignalKind &kind) const {
    auto *slot = d_->signals.find(kind.key);
    if (!slot) {
        return nullptr;
    }
    // Each kind's key lives in its own `SignalKind`, so its address stands for the type too.
    if (slot->lastKey != &kind.key) {
        slot->lastTyped = kind.cast(slot->signal.get());
        slot->lastKey = &kind.key;
    }
    return slot->lastTyped;
}

void ConnectableObject::_registerSignal(std::string name, std::unique_ptr<SignalBase> signal) {
    forgetLastKind();
    d_->signals.insert(std::move(name), std::move(signal));
}

void ConnectableObject::_unregisterSignal(std::string_view name) {
    forgetLastKind();
    // The signal dies only after it has left the table, since its handlers' captures may use it.
    const auto released = d_->signals.extract(name);
}

} // namespace kemro
