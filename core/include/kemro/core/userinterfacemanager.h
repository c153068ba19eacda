// UserInterfaceManager, which chooses the user interface, batches redraws and names actions.
#pragma once

#include <kemro/core/export.h>
#include <kemro/core/userinterface.h>

#include <memory>
#include <string>

namespace kemro {

class Action;
class AddonManager;
class InputContext;
class UserInterfaceManagerPrivate;

/// Chooses the user interface addon in use, collects redraw requests per input context and
/// component and delivers them in one batch, names the actions that user interfaces refer to,
/// and tracks whether an on-screen keyboard is shown. Everything runs on the event-loop thread.
///
/// A user interface counts as chosen only while the addon manager still holds it under its
/// name, so one unloaded behind the manager's back is never called.
class KEMRO_EXPORT UserInterfaceManager {
public:
    explicit UserInterfaceManager(AddonManager *addonManager);
    /// Leaves registered actions with their names and ids, and suspends nothing.
    virtual ~UserInterfaceManager();

    UserInterfaceManager(const UserInterfaceManager &) = delete;
    UserInterfaceManager &operator=(const UserInterfaceManager &) = delete;

    /// Tries `ui` alone when it is a user interface addon that loads; otherwise every user
    /// interface addon, highest priority first and, among equal priorities, names in
    /// descending order.
    void load(const std::string &ui = {});
    /// Chooses again among the candidates of the last `load`: the first one that loads, is
    /// available and has the type of the instance's input method mode.
    void updateAvailability();
    /// Empty when none is chosen.
    std::string currentUI() const;

    /// Marks `component` of `ic` for the next `flush`.
    void update(UserInterfaceComponent component, InputContext *ic);
    /// Drops every pending mark of `ic`, also during a flush.
    void expire(InputContext *ic);
    /// Delivers the pending marks, contexts in the order in which they were first marked. Marks
    /// made while it delivers wait for the next flush.
    void flush();

    /// Registers `action` under "$" and a new id. False when it is registered already.
    bool registerAction(Action *action);
    /// False when `action` is registered already, `name` is empty, begins with "$" (reserved
    /// for the form above) or is taken.
    bool registerAction(const std::string &name, Action *action);
    /// Does nothing unless `action` is registered. A destroyed action leaves by itself.
    void unregisterAction(Action *action);
    Action *lookupAction(const std::string &name) const;
    Action *lookupActionById(int id) const;

    bool isVirtualKeyboardVisible() const;
    /// Act only on a chosen user interface of the on-screen keyboard type.
    void showVirtualKeyboard() const;
    void hideVirtualKeyboard() const;
    /// Asks the chosen user interface and announces a change to the instance.
    void updateVirtualKeyboardVisibility();

private:
    std::unique_ptr<UserInterfaceManagerPrivate> d_;
};

} // namespace kemro
