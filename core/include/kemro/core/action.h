// Action, a command that user interfaces offer for input contexts as a button or a menu entry.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/element.h>
#include <kemro/utils/key.h>

#include <memory>
#include <string>

namespace kemro {

class ActionPrivate;
class InputContext;
class Menu;
class UserInterfaceManager;

/// A command that a user interface offers for input contexts: a button, or an entry of a menu,
/// possibly checkable, possibly opening a menu of its own (its child).
///
/// What it shows may differ per input context. The destructor announces `Destroyed` first, so
/// that menus, status areas and registries forget the action while it is whole; a derived class
/// whose own state the handlers may read calls `destroy()` first in its destructor, as
/// `SimpleAction` does.
class KEMRO_EXPORT Action : public Element {
public:
    /// Emitted by `update` when what the action shows for a context has changed.
    KEMRO_DECLARE_SIGNAL(Action, Update, void(InputContext *));

    Action();
    ~Action() override;

    virtual std::string shortText(InputContext *ic) const = 0;
    /// An icon name.
    virtual std::string icon(InputContext *ic) const = 0;
    virtual bool isChecked(InputContext *ic) const;
    virtual std::string longText(InputContext *ic) const;
    virtual void activate(InputContext *ic);

    /// Registers the action under `name` with `uiManager`; see
    /// `UserInterfaceManager::registerAction`.
    bool registerAction(const std::string &name, UserInterfaceManager *uiManager);
    /// Set and reset by the user interface manager's registry.
    const std::string &name() const;
    void setName(const std::string &name);
    int id() const;
    void setId(int id);

    bool isCheckable() const;
    void setCheckable(bool checkable);
    bool isSeparator() const;
    void setSeparator(bool separator);

    const KeyList &hotkey() const;
    void setHotkey(const KeyList &hotkey);

    /// The first child, when it is a menu.
    Menu *menu() const;
    /// Unlinks the current menu, then links `menu` unless it is null.
    void setMenu(Menu *menu);

    void update(InputContext *ic);

private:
    std::unique_ptr<ActionPrivate> d_;
};

} // namespace kemro
