#include <kemro/core/userinterface.h>

namespace kemro {

UserInterface::~UserInterface() = default;

VirtualKeyboardUserInterface::~VirtualKeyboardUserInterface() = default;

} // namespace kemro
