// The registry of actions that user interfaces refer to by name or id.

#include "userinterfacemanagerprivate.h"

#include <kemro/core/action.h>
#include <kemro/utils/log.h>

#include <string>

namespace kemro {

int UserInterfaceManagerPrivate::allocateId() {
    if (freeIds.empty()) {
        return ++maxId;
    }
    return freeIds.extract(freeIds.begin()).value();
}

void UserInterfaceManagerPrivate::registerAction(const std::string &name, int id, Action *action) {
    auto connection =
        action->connect<Action::Destroyed>([this, action](void *) { unregister(action); });
    action->setName(name);
    action->setId(id);
    actions.emplace(name, std::make_pair(action, std::move(connection)));
    idToAction.emplace(id, action);
}

void UserInterfaceManagerPrivate::unregister(Action *action) {
    const auto found = actions.find(action->name());
    if (found == actions.end() || found->second.first != action) {
        return;
    }
    // Dropping the entry disconnects from the action's Destroyed, which may be running.
    actions.erase(found);
    idToAction.erase(action->id());
    freeIds.insert(action->id());
    action->setName("");
    action->setId(0);
}

bool UserInterfaceManager::registerAction(Action *action) {
    // Registered twice, an action would stay listed under its first name too.
    if (!action->name().empty()) {
        return false;
    }
    const int id = d_->allocateId();
    // Built by appending: GCC 12 warns wrongly about overlap in "$" + std::to_string(id).
    std::string name = "$";
    name += std::to_string(id);
    if (d_->actions.contains(name)) {
        KEMRO_LOG(Error) << "Reserved id is used, how can this be possible?";
        d_->freeIds.insert(id);
        return false;
    }
    d_->registerAction(name, id, action);
    return true;
}

bool UserInterfaceManager::registerAction(const std::string &name, Action *action) {
    if (!action->name().empty() || name.empty()) {
        return false;
    }
    if (name.starts_with('$')) {
        KEMRO_LOG(Error) << "Action name starts with $ is reserved.";
        return false;
    }
    if (d_->actions.contains(name)) {
        return false;
    }
    d_->registerAction(name, d_->allocateId(), action);
    return true;
}

void UserInterfaceManager::unregisterAction(Action *action) { d_->unregister(action); }

Action *UserInterfaceManager::lookupAction(const std::string &name) const {
    const auto found = d_->actions.find(name);
    return found == d_->actions.end() ? nullptr : found->second.first;
}

Action *UserInterfaceManager::lookupActionById(int id) const {
    const auto found = d_->idToAction.find(id);
    return found == d_->idToAction.end() ? nullptr : found->second;
}

} // namespace kemro
