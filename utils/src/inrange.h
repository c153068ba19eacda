// inRange, whether a value lies between two bounds, both included.
#pragma once

#include <type_traits>

namespace kemro {

template <typename T>
constexpr bool inRange(T value, std::type_identity_t<T> first, std::type_identity_t<T> last) {
    return value >= first && value <= last;
}

} // namespace kemro
