// The test engine: "keyboard-us", which handles no key, and "test-im", which composes the letters
// a to z in a buffer and offers it as typed and in upper case. See testim.cpp for its keys.
#pragma once

#include <kemro/core/addonfactory.h>
#include <kemro/core/inputmethodengine.h>

#include <memory>

namespace kemro {
class InputContextManager;
} // namespace kemro

namespace kemro::test {

/// Makes the engine; for a host's static addon table.
AddonFactory &testImFactory();
/// The engine keeping its state in the contexts of `contexts`, for tests without an instance.
std::unique_ptr<InputMethodEngine> newTestIm(InputContextManager &contexts);

} // namespace kemro::test
