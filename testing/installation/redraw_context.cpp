// An input context's header alone is enough to ask for a redraw.
#include <kemro/core/inputcontext.h>

void redrawPanel(kemro::InputContext &ic);

void redrawPanel(kemro::InputContext &ic) {
    ic.updateUserInterface(kemro::UserInterfaceComponent::InputPanel);
}
