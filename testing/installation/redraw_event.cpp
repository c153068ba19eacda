// The events' header alone is enough to read what a redraw request is for.
#include <kemro/core/event.h>

bool redrawsStatusArea(const kemro::InputContextUpdateUIEvent &event);

bool redrawsStatusArea(const kemro::InputContextUpdateUIEvent &event) {
    return event.component() == kemro::UserInterfaceComponent::StatusArea;
}
