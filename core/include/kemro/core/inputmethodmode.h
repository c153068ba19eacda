// InputMethodMode, whether the user types on a physical or an on-screen keyboard.
#pragma once

#include <cstdint>

namespace kemro {

/// How the user types: the framework instance holds one mode, and only a user interface of the
/// matching type is used.
enum class InputMethodMode : std::uint32_t {
    PhysicalKeyboard = 0,
    OnScreenKeyboard = 1,
};

} // namespace kemro
