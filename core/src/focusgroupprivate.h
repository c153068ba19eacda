// Shared by the focus group, the manager that lists it and the input context that leaves it
// when deleted without `destroy`.
#pragma once

#include <kemro/core/focusgroup.h>
#include <kemro/utils/intrusivelist.h>

#include <string>
#include <unordered_set>

namespace kemro {

class FocusGroupPrivate {
public:
    FocusGroupPrivate(FocusGroup *owner, std::string display, InputContextManager &manager)
        : owner(owner), display(std::move(display)), manager(manager) {}

    FocusGroup *owner;
    std::string display;
    InputContextManager &manager;
    InputContext *focus = nullptr;
    std::unordered_set<InputContext *> inputContexts;
    IntrusiveListNode node;
};

} // namespace kemro
