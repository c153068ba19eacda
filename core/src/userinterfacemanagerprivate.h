// Shared by the sources of the user interface manager: the choice (userinterfacemanager.cpp),
// the batched redraws (userinterfacemanager_flush.cpp) and the action registry
// (userinterfacemanager_actions.cpp).
#pragma once

#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodmode.h>
#include <kemro/core/userinterfacemanager.h>
#include <kemro/utils/signals.h>
#include <kemro/utils/trackableobject.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kemro {

class Event;
class Instance;

/// The marks of one context. The context is watched so that one destroyed without `expire`
/// is skipped.
struct PendingUpdate {
    InputContext *ic;
    TrackableObjectReference<InputContext> alive;
    /// Each component once, in the order of marking.
    std::vector<UserInterfaceComponent> components;
};

/// Contexts with marks, first marked first, and where each one is. It keeps the nodes of the
/// marks it let go of, and the buckets of its index, so that marking and delivering the same few
/// contexts again and again allocates nothing.
struct UpdateBatch {
    using List = std::list<PendingUpdate>;
    using Index = std::unordered_map<InputContext *, List::iterator>;

    List list;
    Index index;
    /// The batch that an outer flush is delivering, while this one is delivered inside it.
    UpdateBatch *outer = nullptr;

    /// The marks of `ic`, made empty at the end of the list when there were none.
    PendingUpdate &mark(InputContext *ic);
    void erase(InputContext *ic);
    bool empty() const { return list.empty(); }

private:
    List spareNodes;
    std::vector<Index::node_type> spareIndexNodes;
};

class UserInterfaceManagerPrivate {
public:
    explicit UserInterfaceManagerPrivate(AddonManager *addonManager) : addonManager(addonManager) {}

    /// The chosen user interface while the addon manager still holds it, so that one unloaded
    /// behind the manager's back is never called; null otherwise.
    UserInterface *chosen() const;
    /// The chosen user interface when it is described as an on-screen keyboard.
    VirtualKeyboardUserInterface *chosenVirtualKeyboard() const;
    bool isOnScreenKeyboard(const std::string &name) const;
    /// The instance's mode, the physical keyboard without an instance.
    InputMethodMode mode() const;
    /// Dispatches `event` to the instance's watchers; nothing without an instance.
    void post(Event &event) const;
    /// The candidate as a user interface when it loads and may be used in `mode`.
    UserInterface *validUserInterface(const std::string &name, InputMethodMode mode);

    void deliver(UserInterfaceComponent component, InputContext *ic);
    void deliverInputPanel(InputContext *ic);
    /// The front end's hook for a client that draws the input panel itself.
    static void updateClientSideUI(InputContext *ic);

    /// The smallest free id, or a new one.
    int allocateId();
    void registerAction(const std::string &name, int id, Action *action);
    void unregister(Action *action);

    UserInterface *ui = nullptr;
    std::string uiName;
    /// What `chosen` found out about `ui`, until another is chosen or an addon loads or goes.
    struct ChoiceCheck {
        const UserInterface *ui = nullptr;
        std::uint64_t generation = 0;
        bool loaded = false;
        bool onScreenKeyboard = false;
    };
    mutable ChoiceCheck choiceCheck;
    void refreshChoiceCheck() const;
    /// In the order of trial.
    std::vector<std::string> uis;
    /// The connection, to the action's `Destroyed`, unregisters it.
    std::unordered_map<std::string, std::pair<Action *, ScopedConnection>> actions;
    std::unordered_map<int, Action *> idToAction;
    /// What the next flush delivers; marks made during a flush land here too.
    std::unique_ptr<UpdateBatch> pending = std::make_unique<UpdateBatch>();
    /// Batches that flushes delivered, each waiting to become `pending` again; one per level of
    /// nested flushes.
    std::vector<std::unique_ptr<UpdateBatch>> spareBatches;
    /// The batch that the innermost running flush delivers, which `expire` also cleans.
    UpdateBatch *delivering = nullptr;
    AddonManager *addonManager;
    std::set<int> freeIds;
    int maxId = 0;
    bool isVirtualKeyboardVisible = false;
    /// Addons of the user interface category that are of another type, warned about once.
    std::unordered_set<std::string> misfits;
};

} // namespace kemro
