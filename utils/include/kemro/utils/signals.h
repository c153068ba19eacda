// Signal, its connections and combiners.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/handlertable.h>
#include <kemro/utils/intrusivelist.h>
#include <kemro/utils/trackableobject.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kemro {

/// One connection between a signal and a handler; deleting it is what disconnecting means.
class KEMRO_EXPORT ConnectionBody final : public TrackableObject<ConnectionBody>,
                                          public IntrusiveListNode {
public:
    explicit ConnectionBody(std::unique_ptr<HandlerTableEntryBase> entry);
    ~ConnectionBody() override;

private:
    std::unique_ptr<HandlerTableEntryBase> entry_;
};

/// A copyable, non-owning handle to a connection. It may outlive the signal.
class KEMRO_EXPORT Connection {
public:
    Connection() = default;
    explicit Connection(TrackableObjectReference<ConnectionBody> body) noexcept
        : body_(std::move(body)) {}
    virtual ~Connection();

    Connection(const Connection &) = default;
    Connection(Connection &&) noexcept = default;
    Connection &operator=(const Connection &) = default;
    Connection &operator=(Connection &&) noexcept = default;

    bool connected() const noexcept { return body_.isValid(); }
    /// Does nothing when the connection has already ended.
    void disconnect() noexcept;

private:
    TrackableObjectReference<ConnectionBody> body_;
};

/// Disconnects when it is destroyed or assigned to.
class KEMRO_EXPORT ScopedConnection : public Connection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection &&connection) noexcept : Connection(std::move(connection)) {}
    ~ScopedConnection() override;

    ScopedConnection(ScopedConnection &&) noexcept = default;
    ScopedConnection &operator=(ScopedConnection &&other) noexcept;
};

/// The combiner that runs every handler and gives the last result, or `T()` when none ran.
///
/// A combiner receives the handlers of one emission, and a function that runs one of them.
template <typename T>
struct KEMRO_EXPORT LastValue {
    template <typename Handlers, typename Run>
    T operator()(const Handlers &handlers, Run run) const {
        if constexpr (std::is_void_v<T>) {
            for (const auto &handler : handlers) {
                run(handler);
            }
        } else {
            T last{};
            for (const auto &handler : handlers) {
                last = run(handler);
            }
            return last;
        }
    }
};

/// The part of a signal that does not depend on its signature: it owns the connections.
class KEMRO_EXPORT SignalBase {
public:
    virtual ~SignalBase();

    void disconnectAll() noexcept;

protected:
    SignalBase() = default;
    Connection addConnection(std::unique_ptr<HandlerTableEntryBase> entry);

private:
    IntrusiveList<ConnectionBody> connections_;
};

template <typename Signature>
class TypedSignal;

/// A signal of a known signature, whatever its combiner.
template <typename Ret, typename... Args>
class KEMRO_EXPORT TypedSignal<Ret(Args...)> : public SignalBase {
public:
    using Result = Ret;

    template <typename Callable>
    Connection connect(Callable callable) {
        return addConnection(
            handlers_.add(std::make_unique<CopyingInvoker<Callable>>(std::move(callable))));
    }

    /// Runs the handlers in the order of their connection, each on a copy of its callable and all
    /// with the same arguments. A handler may connect and disconnect freely, or destroy the signal:
    /// new handlers wait for the next emission, and disconnected ones do not run.
    Ret operator()(const Args &...args) {
        if (handlers_.size() < skipBelow_) [[likely]] {
            return Ret();
        }
        return emitAll(args...);
    }

protected:
    /// `defaultWhenEmpty`: the combiner gives `Ret()` when no handler runs, so that an emission
    /// without handlers may skip it.
    explicit TypedSignal(bool defaultWhenEmpty) noexcept : skipBelow_(defaultWhenEmpty ? 1 : 0) {}

    virtual Ret emitAll(const Args &...args) = 0;

    template <typename Combiner>
    Ret emitWith(Combiner combiner, const Args &...args) {
        return combiner(handlers_.view(),
                        [&](const auto &invoker) -> Ret { return invoker->invoke(args...); });
    }

private:
    struct Invoker {
        virtual ~Invoker() = default;
        virtual Ret invoke(const Args &...args) const = 0;
    };

    // Knowing the callable's type puts the copy on the stack; copying a std::function allocates.
    template <typename Callable>
    struct CopyingInvoker final : Invoker {
        explicit CopyingInvoker(Callable callable) : callable(std::move(callable)) {}

        Ret invoke(const Args &...args) const override {
            Callable copy = callable; // The call may destroy this invoker.
            return static_cast<Ret>(std::invoke(copy, args...));
        }

        Callable callable;
    };

    HandlerTable<std::unique_ptr<const Invoker>> handlers_;
    // An emission with fewer handlers is skipped: 1 when no handlers mean `Ret()`, else 0. One
    // comparison, so that a named emission without handlers tests little more than a direct one.
    const std::size_t skipBelow_;
};

/// A list of handlers that are called together. Not thread-safe.
template <typename Signature,
          typename Combiner = LastValue<typename TypedSignal<Signature>::Result>>
class Signal;

template <typename Ret, typename... Args, typename Combiner>
class KEMRO_EXPORT Signal<Ret(Args...), Combiner> final : public TypedSignal<Ret(Args...)> {
public:
    Signal() : TypedSignal<Ret(Args...)>(defaultWhenEmpty) {}
    explicit Signal(Combiner combiner)
        : TypedSignal<Ret(Args...)>(defaultWhenEmpty), combiner_(std::move(combiner)) {}
    // The handlers go while the signal is still whole, since their captures may use it.
    ~Signal() override { this->disconnectAll(); }

protected:
    // Out of line even where the type is known, so that an emission without handlers stays a few
    // instructions in its caller.
    [[gnu::noinline]] Ret emitAll(const Args &...args) override {
        return this->emitWith(combiner_, args...);
    }

private:
    // Another combiner may answer something else for no handlers.
    static constexpr bool defaultWhenEmpty = std::is_same_v<Combiner, LastValue<Ret>>;

    [[no_unique_address]] Combiner combiner_{};
};

} // namespace kemro
