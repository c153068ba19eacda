// Menu, the ordered actions that an action opens.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/element.h>

#include <memory>
#include <vector>

namespace kemro {

class Action;
class MenuPrivate;

/// The actions that an action opens, in order. Its parents are the actions that open it; a menu
/// may hang under several.
///
/// A listed action that is destroyed leaves the menu, and a destroyed menu leaves its actions.
class KEMRO_EXPORT Menu : public Element {
public:
    /// Emitted by every insertion and removal, whether or not it changed the list.
    KEMRO_DECLARE_SIGNAL(Menu, Update, void());

    Menu();
    ~Menu() override;

    void addAction(Action *action) { insertAction(nullptr, action); }
    /// Lists `action` before `before`, or last when `before` is null or not listed. An action that
    /// is listed keeps its place.
    void insertAction(Action *before, Action *action);
    void removeAction(Action *action);
    std::vector<Action *> actions() const;

private:
    std::unique_ptr<MenuPrivate> d_;
};

} // namespace kemro
