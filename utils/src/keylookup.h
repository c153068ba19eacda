#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <type_traits>

namespace kemro {

template <typename T>
constexpr bool inRange(T value, std::type_identity_t<T> first, std::type_identity_t<T> last) {
    return value >= first && value <= last;
}

/// The row of a sorted key table whose column `project` is `key`, or null.
template <typename Row, typename Value, typename Projection = std::identity>
const Row *findRow(std::span<const Row> table, const Value &key, Projection project = {}) {
    const auto found = std::ranges::lower_bound(table, key, std::less<>(), project);
    return found != table.end() && std::invoke(project, *found) == key ? &*found : nullptr;
}

} // namespace kemro
