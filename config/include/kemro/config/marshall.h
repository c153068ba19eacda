// How option values are stored in configuration nodes, and names for enumerations.
#pragma once

#include <kemro/config/rawconfig.h>
#include <kemro/utils/export.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

/// Gives an enumeration, whose values must count up from 0, the names that files store for them.
/// Use it in the namespace of the enumeration.
#define KEMRO_CONFIG_ENUM_NAMES(Enum, ...)                                                         \
    inline constexpr const char *_##Enum##_Names[] = {__VA_ARGS__};                                \
    constexpr std::span<const char *const> configEnumNames(Enum) { return _##Enum##_Names; }       \
    static_assert(std::is_enum_v<Enum>)

// `marshallOption` writes a value into a node. `unmarshallOption` reads it back, and gives false
// when the node holds no acceptable value; what is left in `value` is then unspecified. `partial`
// is passed on to nested configurations. Further types join in with overloads in their namespace.
namespace kemro {

class Color;
class Configuration;
class I18NString;
class Key;
class SemanticVersion;

/// Exactly "True" or "False".
KEMRO_EXPORT void marshallOption(RawConfig &node, bool value);
KEMRO_EXPORT bool unmarshallOption(bool &value, const RawConfig &node, bool partial);

/// Decimal, after optional blanks and a sign; text after the number is ignored ("3x" is 3). No
/// digits, or a number beyond `int`, is refused.
KEMRO_EXPORT void marshallOption(RawConfig &node, int value);
KEMRO_EXPORT bool unmarshallOption(int &value, const RawConfig &node, bool partial);

/// Any text, as written.
KEMRO_EXPORT void marshallOption(RawConfig &node, const std::string &value);
KEMRO_EXPORT bool unmarshallOption(std::string &value, const RawConfig &node, bool partial);

/// Without this, a string literal would be written as a `bool`.
inline void marshallOption(RawConfig &node, const char *value) { node.setValue(value); }

/// What `SemanticVersion::parse` takes; anything else is refused.
KEMRO_EXPORT void marshallOption(RawConfig &node, const SemanticVersion &value);
KEMRO_EXPORT bool unmarshallOption(SemanticVersion &value, const RawConfig &node, bool partial);

/// Any text: one that names no key gives the empty key (not `Key::isValid`), which matches
/// nothing.
KEMRO_EXPORT void marshallOption(RawConfig &node, const Key &value);
KEMRO_EXPORT bool unmarshallOption(Key &value, const RawConfig &node, bool partial);

KEMRO_EXPORT void marshallOption(RawConfig &node, const Color &value);
KEMRO_EXPORT bool unmarshallOption(Color &value, const RawConfig &node, bool partial);

/// The default text in the node, and each translation in a sibling "<name>[<locale>]".
KEMRO_EXPORT void marshallOption(RawConfig &node, const I18NString &value);
KEMRO_EXPORT bool unmarshallOption(I18NString &value, const RawConfig &node, bool partial);

KEMRO_EXPORT void marshallOption(RawConfig &node, const Configuration &value);
KEMRO_EXPORT bool unmarshallOption(Configuration &value, const RawConfig &node, bool partial);

/// An enumeration that `KEMRO_CONFIG_ENUM_NAMES` has named.
template <typename T>
concept NamedEnum = requires(T value) {
    configEnumNames(value);
};

/// A value without a name is written as the empty text.
template <NamedEnum T>
void marshallOption(RawConfig &node, T value) {
    const auto names = configEnumNames(value);
    const auto index = static_cast<std::size_t>(value);
    node.setValue(index < names.size() ? names[index] : "");
}

template <NamedEnum T>
bool unmarshallOption(T &value, const RawConfig &node, bool /*partial*/) {
    const auto names = configEnumNames(T());
    const auto found = std::find(names.begin(), names.end(), node.value());
    if (found == names.end()) {
        return false;
    }
    value = static_cast<T>(found - names.begin());
    return true;
}

/// The items become the only children of the node: "0", "1" and so on.
template <typename T>
void marshallOption(RawConfig &node, const std::vector<T> &values) {
    node.removeAll();
    for (std::size_t i = 0; i < values.size(); ++i) {
        marshallOption(*node.get(std::to_string(i), true), values[i]);
    }
}

/// Reads up to the first gap in the numbering. One bad item refuses the whole list.
template <typename T>
bool unmarshallOption(std::vector<T> &values, const RawConfig &node, bool partial) {
    values.clear();
    while (const auto child = node.get(std::to_string(values.size()))) {
        T item{};
        if (!unmarshallOption(item, *child, partial)) {
            return false;
        }
        values.push_back(std::move(item));
    }
    return true;
}

/// The marshaller of an `Option` that names no other.
template <typename T>
struct DefaultMarshaller {
    void marshall(RawConfig &node, const T &value) const { marshallOption(node, value); }
    bool unmarshall(T &value, const RawConfig &node, bool partial) const {
        return unmarshallOption(value, node, partial);
    }
};

} // namespace kemro
