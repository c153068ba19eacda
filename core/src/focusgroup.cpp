// Focus groups: their members and the one focused context.

#include "focusgroupprivate.h"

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
    // The watchers of either focus change may delete either context, which then leaves the
    // group; the group's event names only those that are left.
    InputContext *old = d_->focus;
    TrackableObjectReference<InputContext> oldAlive;
    TrackableObjectReference<InputContext> newAlive;
    if (context) {
        newAlive = context->watch();
    }
    if (old) {
        oldAlive = old->watch();
        old->setHasFocus(false);
    }
    context = newAlive.get();
    d_->focus = context;
    if (context) {
        context->setHasFocus(true);
    }
    if (auto *instance = d_->manager.instance()) {
        FocusGroupFocusChangedEvent event(this, oldAlive.get(), newAlive.get());
        instance->postEvent(event);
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
    for (const auto &member : members) {
        auto *context = member.get();
        if (context && d_->inputContexts.contains(context) && !callback(context)) {
            return false;
        }
    }
    return true;
}

void FocusGroup::addInputContext(InputContext *context) { d_->inputContexts.insert(context); }

void FocusGroup::removeInputContext(InputContext *context) {
    if (context == d_->focus) {
        setFocusedInputContext(nullptr);
    }
    d_->inputContexts.erase(context);
}

const std::string &FocusGroup::display() const { return d_->display; }

std::size_t FocusGroup::size() const { return d_->inputContexts.size(); }

} // namespace kemro
