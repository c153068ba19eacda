// Actions: their names, ids, flags and hotkeys, and registering them with a user interface manager.

#include <kemro/core/action.h>
#include <kemro/core/menu.h>
#include <kemro/core/userinterfacemanager.h>

namespace kemro {

class ActionPrivate {
public:
    explicit ActionPrivate(Action *action) : update(action) {}

    std::string name;
    int id = 0;
    bool checkable = false;
    bool separator = false;
    KeyList hotkey;
    SignalAdaptor<Action::Update> update;
};

Action::Action() : d_(std::make_unique<ActionPrivate>(this)) {}

Action::~Action() { destroy(); }

bool Action::isChecked(InputContext *) const { return false; }

std::string Action::longText(InputContext *) const { return {}; }

void Action::activate(InputContext *) {}

bool Action::registerAction(const std::string &name, UserInterfaceManager *uiManager) {
    return uiManager->registerAction(name, this);
}

const std::string &Action::name() const { return d_->name; }

void Action::setName(const std::string &name) { d_->name = name; }

int Action::id() const { return d_->id; }

void Action::setId(int id) { d_->id = id; }

bool Action::isCheckable() const { return d_->checkable; }

void Action::setCheckable(bool checkable) { d_->checkable = checkable; }

bool Action::isSeparator() const { return d_->separator; }

void Action::setSeparator(bool separator) { d_->separator = separator; }

const KeyList &Action::hotkey() const { return d_->hotkey; }

void Action::setHotkey(const KeyList &hotkey) { d_->hotkey = hotkey; }

// The element graph's links are public, so the first child need not be a menu.
Menu *Action::menu() const {
    return childs().empty() ? nullptr : dynamic_cast<Menu *>(childs().front());
}

void Action::setMenu(Menu *menu) {
    if (auto *old = this->menu()) {
        removeChild(old);
    }
    if (menu) {
        addChild(menu);
    }
}

void Action::update(InputContext *ic) { emit<Update>(ic); }

} // namespace kemro
