#pragma once

// What the input side asks of the framework instance that the addon manager names. The instance
// is not part of the library yet: until it is, these calls go through a table whose defaults
// give the physical-keyboard mode and let no watcher see an event, and which tests fill with a
// stand-in instance.

#include <kemro/core/inputmethodmode.h>

namespace kemro {

class Event;
class Instance;

struct InstanceCalls {
    InputMethodMode (*inputMethodMode)(const Instance &instance);
    /// Whether a watcher accepted the event.
    bool (*postEvent)(Instance &instance, Event &event);
};

/// Process-wide; only tests replace it.
InstanceCalls &instanceCalls();

} // namespace kemro
