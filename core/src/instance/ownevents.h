// Posting the events that the core makes itself.
#pragma once

namespace kemro {

class Event;
class Instance;

/// `Instance::postEvent` without its check of the event's class: the events that the core makes
/// are of their type's class by construction, and most of a key's posts are theirs.
bool postOwnEvent(const Instance &instance, Event &event);

} // namespace kemro
