// UserInterfaceComponent, the parts of a context that a user interface draws.
#pragma once

#include <cstdint>

namespace kemro {

/// What a user interface draws for an input context.
enum class UserInterfaceComponent : std::uint32_t {
    /// Preedit, auxiliary texts and candidates.
    InputPanel = 0,
    StatusArea = 1,
};

} // namespace kemro
