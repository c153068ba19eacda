// The check that an event is of the class that its type names.

#include "eventclasses.h"

#include <kemro/utils/log.h>

#include <fmt/format.h>

#include <cstdint>
#include <typeinfo>

namespace kemro {

bool isOfItsClass(const Event &event) {
    const bool is =
        visitEventClass(event.type(), [&event]<typename E>(std::type_identity<E>, const char *) {
            if constexpr (std::is_same_v<E, NoEventClass>) {
                return true;
            } else {
                // The exact class, as the core and most posters make it, costs a couple of loads;
                // only a class derived from it takes the walk.
                return typeid(event) == typeid(E) || dynamic_cast<const E *>(&event) != nullptr;
            }
        });
    if (!is) {
        KEMRO_LOG(Warn) << fmt::format("Event of type {:#x} is not delivered: it must be a {}",
                                       static_cast<std::uint32_t>(event.type()),
                                       eventClassName(event.type()));
    }
    return is;
}

} // namespace kemro
