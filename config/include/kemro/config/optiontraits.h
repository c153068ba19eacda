// The type names that configuration tools see, and the skeletons that describe nested values.
#pragma once

#include <kemro/config/configuration.h>
#include <kemro/config/marshall.h>

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kemro {

/// `get()` is what configuration tools call a value type. Specialise it for a type of your own.
template <typename T>
struct OptionTypeName {
    static std::string get() {
        if constexpr (std::same_as<T, bool>) {
            return "Boolean";
        } else if constexpr (std::same_as<T, int>) {
            return "Integer";
        } else if constexpr (std::same_as<T, std::string>) {
            return "String";
        } else if constexpr (std::same_as<T, I18NString>) {
            return "I18NString";
        } else if constexpr (std::same_as<T, SemanticVersion>) {
            return "Version";
        } else if constexpr (std::same_as<T, Key>) {
            return "Key";
        } else if constexpr (std::same_as<T, Color>) {
            return "Color";
        } else if constexpr (std::is_enum_v<T>) {
            return "Enum";
        } else {
            static_assert(std::derived_from<T, Configuration>, "Specialise OptionTypeName");
            return T().typeName();
        }
    }
};

template <typename T>
struct OptionTypeName<std::vector<T>> {
    static std::string get() { return "List|" + OptionTypeName<T>::get(); }
};

namespace details {

/// The configuration that describes the values of an option with this default, if they have one.
template <typename T>
std::unique_ptr<Configuration> makeSkeleton(const T &defaultValue) {
    if constexpr (std::derived_from<T, Configuration>) {
        auto skeleton = std::make_unique<T>(defaultValue);
        skeleton->syncDefaultValueToCurrent();
        return skeleton;
    } else {
        return nullptr;
    }
}

/// A new item of a list starts from the defaults of its class, whatever the list's default holds.
template <typename T>
std::unique_ptr<Configuration> makeSkeleton(const std::vector<T> & /*defaultValue*/) {
    if constexpr (std::derived_from<T, Configuration>) {
        return std::make_unique<T>();
    } else {
        return nullptr;
    }
}

} // namespace details
} // namespace kemro
