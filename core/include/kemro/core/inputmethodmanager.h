// InputMethodManager, which owns the input method entries, the groups and the group order.
#pragma once

#include <kemro/core/export.h>
#include <kemro/core/inputmethodentry.h>
#include <kemro/core/inputmethodgroup.h>
#include <kemro/utils/connectableobject.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kemro {

class AddonManager;
class InputMethodManagerPrivate;

/// Owns the input method entries, the groups and the group order, whose first group is the
/// current one. The groups live in the file "profile" of the package configuration directory;
/// its format is in docs/addons.md (installed as share/doc/Kemro5/addons.md), section 4.
/// Everything runs on the event-loop thread.
///
/// After `load` and `reset` there is always at least one group, and the order names exactly the
/// groups that exist (a name may repeat when the profile's order repeats it).
class KEMRO_EXPORT InputMethodManager : public ConnectableObject {
public:
    /// With the name of the current group before the change; "" when there is none yet.
    KEMRO_DECLARE_SIGNAL(InputMethodManager, CurrentGroupAboutToChange, void(const std::string &));
    /// With the name of the current group after the change.
    KEMRO_DECLARE_SIGNAL(InputMethodManager, CurrentGroupChanged, void(const std::string &));
    KEMRO_DECLARE_SIGNAL(InputMethodManager, GroupAdded, void(const std::string &));
    KEMRO_DECLARE_SIGNAL(InputMethodManager, GroupRemoved, void(const std::string &));

    /// Builds the first group when the profile gives none. It adds groups with `addEmptyGroup`
    /// and `setGroup` and orders them with `setGroupOrder`; meanwhile GroupAdded and GroupRemoved
    /// are not emitted, nor are the current-group signals of `setGroup`.
    using BuildGroupCallback = std::function<void(InputMethodManager &)>;

    /// `addonManager` is not owned.
    explicit InputMethodManager(AddonManager *addonManager);
    ~InputMethodManager() override;

    InputMethodManager(const InputMethodManager &) = delete;
    InputMethodManager &operator=(const InputMethodManager &) = delete;

    /// Collects the entries from description files and engines, then reads the profile. Without
    /// a usable group it builds one with the callback or, when that is empty or leaves none, the
    /// group "Default" with "keyboard-us". Throws `std::runtime_error` when a profile is there but
    /// cannot be read.
    void load(const BuildGroupCallback &buildDefaultGroup = {});
    /// Replaces every group by the default ones, as `load` builds them; the entries stay, and
    /// nothing of the old profile is kept at the next save.
    void reset(const BuildGroupCallback &buildDefaultGroup = {});
    /// Collects entries again, adding only unique names not known yet.
    void refresh();
    /// Atomically replaces the profile, keeping in their places the items and groups of the
    /// profile that this run could not use; after `load` without a change since, the file stays as
    /// it is. On failure, logged at Error, and before `load`, it gives false and the old file
    /// stays.
    bool save();

    /// The group names in group order.
    std::vector<std::string> groups() const;
    int groupCount() const;
    /// Throws `std::logic_error` before `load`.
    const InputMethodGroup &currentGroup() const;
    const InputMethodGroup *group(const std::string &name) const;

    /// Moves the group to the front of the order; the others keep theirs.
    void setCurrentGroup(const std::string &name);
    /// Rotates the order so that the group comes first.
    void enumerateGroupTo(const std::string &name);
    /// Rotates the order by one.
    void enumerateGroup(bool forward);
    /// Sets the default input method of the current group.
    void setDefaultInputMethod(const std::string &name);
    /// Replaces the group of that name, if there is one, leaving out items without an entry.
    void setGroup(InputMethodGroup group);
    /// Adds a group without items at the end of the order, with the current group's layout.
    void addEmptyGroup(const std::string &name);
    /// Removes the group and every mention of it in the order; the last group always stays.
    void removeGroup(const std::string &name);
    /// Only while the callback that builds the default group runs; throws `std::runtime_error`
    /// "Called not within building group" otherwise. Groups that it does not name follow those
    /// that it does.
    void setGroupOrder(const std::vector<std::string> &groups);

    const InputMethodEntry *entry(const std::string &name) const;
    /// Gives false when the callback stopped the walk.
    bool foreachEntries(const std::function<bool(const InputMethodEntry &entry)> &callback);
    /// Whether a description file changed since the entries were last collected.
    bool checkUpdate() const;

private:
    friend class InputMethodManagerPrivate;

    std::unique_ptr<InputMethodManagerPrivate> d_;
};

} // namespace kemro
