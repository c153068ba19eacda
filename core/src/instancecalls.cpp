#include "instancecalls.h"

namespace kemro {

InstanceCalls &instanceCalls() {
    static InstanceCalls calls{
        [](const Instance &) { return InputMethodMode::PhysicalKeyboard; },
        [](Instance &, Event &) { return false; },
    };
    return calls;
}

} // namespace kemro
