// The user interfaces' out-of-line destructors, which anchor their type information.

#include <kemro/core/userinterface.h>

namespace kemro {

UserInterface::~UserInterface() = default;

VirtualKeyboardUserInterface::~VirtualKeyboardUserInterface() = default;

} // namespace kemro
