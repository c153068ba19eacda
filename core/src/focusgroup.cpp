// Focus groups: their members and the one focused context.

#include "callout.h"
#include "focusgroupprivate.h"
#include "instance/ownevents.h"

#include <kemro/core/event.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/instance.h>

#include <vector>

namespace kemro {

FocusGroup::FocusGroup(const std::string &display, InputContextManager &manager)
    : d_(std::make_unique<FocusGroupPrivate>(this, display, manager)) {
    manager.registerFocusGroup(*this);
}

FocusGroup::~FocusGroup() {
    // The focus-out of the member that has focus is a call out: whatever had the group watched
    // finds it gone from here on, while the members' own leaving still reads it.
    invalidateReferences();
    while (!d_->inputContexts.empty()) {
        (*d_->inputContexts.begin())->setFocusGroup(nullptr);
    }
    // A manager destroyed first has already let go of the group.
    if (d_->node.isInList()) {
        d_->manager.unregisterFocusGroup(*this);
    }
}

void FocusGroup::setFocusedInputContext(InputContext *context) {
    if (context == d_->focus) {
        return;
    }
    // A stranger would outlive its place here and leave the group pointing at freed memory.
    if (context && !d_->inputContexts.contains(context)) {
        return;
    }
    // The watchers of either focus change may delete the group or either context, or move either
    // context elsewhere; the group's event names only those that are left.
    const CallOut<FocusGroup> group(this);
    InputContext *old = d_->focus;
    TrackableObjectReference<InputContext> oldAlive;
    TrackableObjectReference<InputContext> newAlive;
    if (context) {
        newAlive = context->watch();
    }
    if (old) {
        oldAlive = old->watch();
        if (!group.run([old] { old->setHasFocus(false); })) {
            return;
        }
        // A watcher that gave the focus to a member meanwhile made the later change, and told of
        // it: focusing another now would leave two members with focus.
        if (d_->focus && d_->focus->hasFocus()) {
            return;
        }
    }
    // One that left meanwhile is no longer the group's to focus.
    context = newAlive.get();
    if (context && !d_->inputContexts.contains(context)) {
        context = nullptr;
    }
    d_->focus = context;
    if (context && !group.run([context] { context->setHasFocus(true); })) {
        return;
    }
    if (auto *instance = d_->manager.instance()) {
        FocusGroupFocusChangedEvent event(this, oldAlive.get(), context ? newAlive.get() : nullptr);
        postOwnEvent(*instance, event);
    }
}

InputContext *FocusGroup::focusedInputContext() const { return d_->focus; }

bool FocusGroup::foreach (const std::function<bool(InputContext *)> &callback) {
    // The members as the walk begins: a callback may delete any of them, or make others join,
    // which may rearrange the set.
    std::vector<TrackableObjectReference<InputContext>> members;
    members.reserve(d_->inputContexts.size());
    for (InputContext *context : d_->inputContexts) {
        members.push_back(context->watch());
    }
    const CallOut<FocusGroup> group(this);
    for (const auto &member : members) {
        auto *context = member.get();
        if (!context || !d_->inputContexts.contains(context)) {
            continue;
        }
        bool goOn = true;
        if (!group.run([&] { goOn = callback(context); })) {
            return goOn;
        }
        if (!goOn) {
            return false;
        }
    }
    return true;
}

void FocusGroup::addInputContext(InputContext *context) { d_->inputContexts.insert(context); }

void FocusGroup::removeInputContext(InputContext *context) {
    const CallOut<FocusGroup> group(this);
    if (context == d_->focus && !group.run([this] { setFocusedInputContext(nullptr); })) {
        return;
    }
    d_->inputContexts.erase(context);
}

const std::string &FocusGroup::display() const { return d_->display; }

std::size_t FocusGroup::size() const { return d_->inputContexts.size(); }

} // namespace kemro
