// What "Start typing" does: select the input method's installed sources.
#pragma once

#include <kemro/platform/inputsources.h>

namespace kemro::installer {

/// Selects every installed source of the input method's bundle and input mode, ignoring the
/// results; does nothing when none is installed.
void selectInputMethod(const platform::InputSourceRegistry &registry);

} // namespace kemro::installer
