// Menus: inserting and removing actions, and forgetting destroyed ones.

#include <kemro/core/action.h>
#include <kemro/core/menu.h>

#include <unordered_map>

namespace kemro {

class MenuPrivate {
public:
    explicit MenuPrivate(Menu *menu) : update(menu) {}

    SignalAdaptor<Menu::Update> update;
    /// To each listed action's `Destroyed`.
    std::unordered_map<Action *, ScopedConnection> destroyed;
};

Menu::Menu() : d_(std::make_unique<MenuPrivate>(this)) {}

Menu::~Menu() { destroy(); }

void Menu::insertAction(Action *before, Action *action) {
    insertChild(before, action);
    if (!d_->destroyed.contains(action)) {
        d_->destroyed.emplace(
            action, action->connect<Destroyed>([this, action](void *) { removeAction(action); }));
    }
    emit<Update>();
}

void Menu::removeAction(Action *action) {
    removeChild(action);
    d_->destroyed.erase(action);
    emit<Update>();
}

std::vector<Action *> Menu::actions() const {
    std::vector<Action *> actions;
    for (auto *child : childs()) {
        if (auto *action = dynamic_cast<Action *>(child)) {
            actions.push_back(action);
        }
    }
    return actions;
}

} // namespace kemro
