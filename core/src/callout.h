// CallOut, the watch that the core keeps, while it hands control to code outside it, over every
// object it reads after the call.
#pragma once

#include <kemro/utils/trackableobject.h>

#include <tuple>
#include <utility>

namespace kemro {

/// Every call out of the core (posting an event, a front end's hook, an engine's or a user
/// interface's method, a filter signal, a focus group's callback) may delete whatever the caller
/// holds: contexts, with their input state and panels, and focus groups. The caller watches each
/// object it reads after the call through one of these, and stops at once, touching nothing of
/// them, when the call says that one is gone.
///
/// An object whose references are already invalid when the watch starts is not watched: that is
/// a focus group whose destructor runs further up the stack, and it stays in one piece until the
/// caller returns there. Null is not watched either. Watching costs no allocation.
template <typename... T>
class CallOut {
public:
    explicit CallOut(T *...objects) noexcept : watched_{Watched<T>(objects)...} {}

    CallOut(const CallOut &) = delete;
    CallOut &operator=(const CallOut &) = delete;

    /// Whether every watched object still lives.
    [[nodiscard]] bool lives() const noexcept {
        return std::apply([](const auto &...watched) { return (watched.lives() && ...); },
                          watched_);
    }

    /// Makes the call out, then says whether every watched object lived through it.
    template <typename Call>
    [[nodiscard]] bool run(Call &&call) const {
        std::forward<Call>(call)();
        return lives();
    }

private:
    template <typename U>
    struct Watched {
        explicit Watched(U *object) noexcept
            : reference(object ? object->watch() : TrackableObjectReference<U>()),
              watched(reference.isValid()) {}

        bool lives() const noexcept { return !watched || reference.isValid(); }

        TrackableObjectReference<U> reference;
        bool watched;
    };

    std::tuple<Watched<T>...> watched_;
};

} // namespace kemro
