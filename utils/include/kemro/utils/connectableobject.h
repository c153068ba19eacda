// ConnectableObject, the owner of named signals, and KEMRO_DECLARE_SIGNAL.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/signals.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

/// Declares the signal kind `Class::Name` inside `Class`; the last argument is the signature of
/// its handlers.
#define KEMRO_DECLARE_SIGNAL(Class, Name, ...)                                                     \
    struct Name {                                                                                  \
        using Signature = __VA_ARGS__;                                                             \
        static constexpr std::string_view name = #Class "::" #Name;                                \
    }

namespace kemro {

/// A signal's name with its hash, which each kind of signal computes once, at compile time.
struct SignalKey {
    /// FNV-1a: simple enough to run at compile time.
    static constexpr std::size_t hashOf(std::string_view name) noexcept {
        std::uint64_t value = 14695981039346656037U;
        for (const char c : name) {
            value = (value ^ static_cast<unsigned char>(c)) * 1099511628211U;
        }
        return static_cast<std::size_t>(value);
    }

    explicit constexpr SignalKey(std::string_view name) noexcept : name(name), hash(hashOf(name)) {}

    std::string_view name;
    std::size_t hash;
};

template <typename Kind>
using SignalResult = typename TypedSignal<typename Kind::Signature>::Result;

class ConnectableObjectPrivate;

/// Base class of objects that own named signals. A derived class declares each kind of signal with
/// `KEMRO_DECLARE_SIGNAL` and holds a `SignalAdaptor` for it.
///
/// A kind that is not registered, or whose name is registered with another signature, gives an
/// empty connection and emits nothing.
class KEMRO_EXPORT ConnectableObject {
public:
    /// Emitted once, with the address of the `ConnectableObject` part of the dying object.
    KEMRO_DECLARE_SIGNAL(ConnectableObject, Destroyed, void(void *));

    ConnectableObject();
    virtual ~ConnectableObject();

    ConnectableObject(const ConnectableObject &) = delete;
    ConnectableObject &operator=(const ConnectableObject &) = delete;

    template <typename Kind, typename Callable>
    Connection connect(Callable &&callable) {
        auto *signal = signalOf<Kind>();
        return signal ? signal->connect(std::forward<Callable>(callable)) : Connection();
    }

    template <typename Kind, typename... Args>
    SignalResult<Kind> emit(Args &&...args) const {
        auto *signal = signalOf<Kind>();
        return signal ? (*signal)(std::forward<Args>(args)...) : SignalResult<Kind>();
    }

    template <typename Kind>
    void disconnectAll() {
        if (auto *signal = signalOf<Kind>()) {
            signal->disconnectAll();
        }
    }

    /// The signal registered under `name`, or null.
    SignalBase *findSignal(std::string_view name) const;
    SignalBase *findSignal(const SignalKey &key) const;

protected:
    /// Emits `Destroyed` now, unless that has happened. A derived destructor calls it first when
    /// the handlers must see the whole object.
    void destroy();

    /// A name that is already registered keeps its signal.
    template <typename Kind, typename Combiner = LastValue<SignalResult<Kind>>>
    void registerSignal() {
        _registerSignal(std::string(Kind::name),
                        std::make_unique<Signal<typename Kind::Signature, Combiner>>());
    }

    template <typename Kind>
    void unregisterSignal() {
        _unregisterSignal(Kind::name);
    }

    void _registerSignal(std::string name, std::unique_ptr<SignalBase> signal);
    void _unregisterSignal(std::string_view name);

private:
    template <typename Kind, typename Combiner>
    friend class SignalAdaptor;

    /// What finding one kind of signal needs. Each kind has one, for as long as the program runs,
    /// so its address (and its key's) stands for the kind: name and type.
    struct SignalKind {
        SignalKey key;
        /// The signal as the kind's type, or null for another type.
        void *(*cast)(SignalBase *);
    };

    template <typename Kind>
    auto *signalOf() const {
        using Typed = TypedSignal<typename Kind::Signature>;
        static constexpr SignalKind kind{SignalKey(Kind::name), [](SignalBase *signal) -> void * {
                                             return dynamic_cast<Typed *>(signal);
                                         }};
        // Most uses of an object's signals repeat one kind, which then needs no call.
        if (lastKind_ != &kind) [[unlikely]] {
            lastSignal_ = findTyped(kind);
            lastKind_ = &kind;
        }
        return static_cast<Typed *>(lastSignal_);
    }

    /// The signal registered under the kind's name as the kind's type, or null.
    void *findTyped(const SignalKind &kind) const;
    /// Registering and unregistering change what a kind finds.
    void forgetLastKind() noexcept { lastKind_ = nullptr; }

    std::unique_ptr<ConnectableObjectPrivate> d_;
    // The kind found last, and its signal (or null).
    mutable const SignalKind *lastKind_ = nullptr;
    mutable void *lastSignal_ = nullptr;
};

/// Keeps one kind of signal registered on an object for as long as it lives.
template <typename Kind, typename Combiner = LastValue<SignalResult<Kind>>>
class KEMRO_EXPORT SignalAdaptor {
public:
    explicit SignalAdaptor(ConnectableObject *object) : object_(object) {
        object_->registerSignal<Kind, Combiner>();
    }
    ~SignalAdaptor() { object_->unregisterSignal<Kind>(); }

    SignalAdaptor(const SignalAdaptor &) = delete;
    SignalAdaptor &operator=(const SignalAdaptor &) = delete;

private:
    ConnectableObject *object_;
};

} // namespace kemro
