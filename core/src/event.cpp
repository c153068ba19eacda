#include <kemro/core/event.h>

namespace kemro {

// Out of line, so that the type information of every event is the core's alone.
Event::~Event() = default;

} // namespace kemro
