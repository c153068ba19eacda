#include <kemro/utils/connectableobject.h>

#include <optional>
#include <string>
#include <unordered_map>

namespace kemro {
namespace {

struct SignalKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return SignalKey::hashOf(name); }
    std::size_t operator()(const SignalKey &key) const noexcept { return key.hash; }
};

struct SignalKeyEqual {
    using is_transparent = void;
    static std::string_view nameOf(std::string_view name) noexcept { return name; }
    static std::string_view nameOf(const SignalKey &key) noexcept { return key.name; }
    bool operator()(const auto &a, const auto &b) const noexcept { return nameOf(a) == nameOf(b); }
};

} // namespace

class ConnectableObjectPrivate {
public:
    std::unordered_map<std::string, std::unique_ptr<SignalBase>, SignalKeyHash, SignalKeyEqual>
        signals;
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
    const auto found = d_->signals.find(key);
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
