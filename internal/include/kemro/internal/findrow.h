// findRow, a binary search of a table sorted by one column.
#pragma once

#include <algorithm>
#include <functional>
#include <span>

namespace kemro {

/// The row whose column `project` is `key`, or null. The table must be sorted by that column.
template <typename Row, typename Value, typename Projection = std::identity>
const Row *findRow(std::span<const Row> table, const Value &key, Projection project = {}) {
    const auto found = std::ranges::lower_bound(table, key, std::less<>(), project);
    return found != table.end() && std::invoke(project, *found) == key ? &*found : nullptr;
}

} // namespace kemro
