// The status area: its three groups of actions and the redraws they ask for.

#include "callout.h"

#include <kemro/core/inputcontext.h>
#include <kemro/core/simpleaction.h>
#include <kemro/core/statusarea.h>
#include <kemro/core/userinterface.h>

#include <cstddef>
#include <iterator>
#include <unordered_map>

namespace kemro {

class StatusAreaPrivate {
public:
    explicit StatusAreaPrivate(InputContext *ic) : ic(ic) {}

    /// Asks the context to draw the area again.
    void requestUpdate() const;

    /// Children that divide the area's other children into the three groups; never listed.
    SimpleAction beforeInputMethod;
    SimpleAction afterInputMethod;
    /// To each listed action's `Destroyed` and `Action::Update`.
    std::unordered_map<Action *, std::vector<ScopedConnection>> connections;
    InputContext *ic;
};

// An area made without a context has nobody to tell.
void StatusAreaPrivate::requestUpdate() const {
    if (ic) {
        ic->updateUserInterface(UserInterfaceComponent::StatusArea);
    }
}

StatusArea::StatusArea(InputContext *ic) : d_(std::make_unique<StatusAreaPrivate>(ic)) { clear(); }

StatusArea::~StatusArea() { destroy(); }

void StatusArea::clear() {
    removeAllChild();
    addChild(&d_->beforeInputMethod);
    addChild(&d_->afterInputMethod);
}

void StatusArea::addAction(StatusGroup group, Action *action) {
    // Each group's next action goes before the marker that ends the group.
    Element *const ends[] = {&d_->beforeInputMethod, &d_->afterInputMethod, nullptr};
    const auto index = static_cast<std::size_t>(group);
    if (index >= std::size(ends)) {
        return;
    }
    removeChild(action);
    insertChild(ends[index], action);
    // Replaces what an earlier addition kept, so that one pair answers for each action.
    auto &connections = d_->connections[action];
    connections.clear();
    connections.emplace_back(action->connect<Action::Destroyed>([this, action](void *) {
        removeAction(action);
        d_->connections.erase(action);
        d_->requestUpdate();
    }));
    connections.emplace_back(action->connect<Action::Update>([this](InputContext *ic) {
        if (ic == d_->ic) {
            d_->requestUpdate();
        }
    }));
    d_->requestUpdate();
}

void StatusArea::removeAction(Action *action) {
    if (!isChild(action)) {
        return;
    }
    removeChild(action);
    d_->connections.erase(action);
    d_->requestUpdate();
}

void StatusArea::clearGroup(StatusGroup group) {
    // Each removal asks the context to draw the area again, and a watcher of that may delete the
    // context with its area.
    const CallOut<InputContext> context(d_->ic);
    for (auto *action : actions(group)) {
        if (!context.run([this, action] { removeAction(action); })) {
            return;
        }
    }
}

std::vector<Action *> StatusArea::actions(StatusGroup group) const {
    std::vector<Action *> actions;
    auto current = StatusGroup::BeforeInputMethod;
    for (auto *child : childs()) {
        if (child == &d_->beforeInputMethod) {
            current = StatusGroup::InputMethod;
        } else if (child == &d_->afterInputMethod) {
            current = StatusGroup::AfterInputMethod;
        } else if (auto *action = dynamic_cast<Action *>(child); action && current == group) {
            actions.push_back(action);
        }
    }
    return actions;
}

std::vector<Action *> StatusArea::allActions() const {
    std::vector<Action *> actions;
    for (auto *child : childs()) {
        auto *action = dynamic_cast<Action *>(child);
        if (action && action != &d_->beforeInputMethod && action != &d_->afterInputMethod) {
            actions.push_back(action);
        }
    }
    return actions;
}

} // namespace kemro
