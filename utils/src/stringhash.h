// Hashed containers of strings that are searched with a view.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kemro {

struct StringHash : std::hash<std::string_view> {
    using is_transparent = void;
};

// Containers that are searched with a view or a C string without making a std::string of it.
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

} // namespace kemro
