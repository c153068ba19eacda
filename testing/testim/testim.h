#pragma once

// The test engine: "keyboard-us", which handles no key, and "test-im", which composes the letters
// a to z in a buffer and offers it as typed and in upper case. See testim.cpp for its keys.

#include <kemro/core/addonfactory.h>

namespace kemro::test {

/// Makes the engine; for a host's static addon table.
AddonFactory &testImFactory();

} // namespace kemro::test
