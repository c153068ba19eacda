// StatusArea, the actions to show for one input context, in three groups.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/element.h>

#include <memory>
#include <vector>

namespace kemro {

class Action;
class InputContext;
class StatusAreaPrivate;

/// Where an action shows in a status area, relative to the input method's own actions.
enum class StatusGroup {
    BeforeInputMethod,
    /// Emptied whenever an input method becomes active for the context.
    InputMethod,
    AfterInputMethod,
};

/// The actions to show for one input context, in three groups, each in the order of addition.
///
/// A listed action that is destroyed leaves the area. Any change of what the area shows, and an
/// `Action::Update` of a listed action for this area's context, asks the context for a redraw.
class KEMRO_EXPORT StatusArea : public Element {
public:
    explicit StatusArea(InputContext *ic);
    ~StatusArea() override;

    /// Unlists every action, without a redraw. The actions stay connected: an update of one of
    /// them for this area's context still asks for a redraw.
    void clear();
    /// Lists `action` last in `group`, moving it there when it is listed already. A value that
    /// is not a group lists nothing.
    void addAction(StatusGroup group, Action *action);
    /// Does nothing when `action` is not listed.
    void removeAction(Action *action);
    void clearGroup(StatusGroup group);
    /// Empty for a value that is not a group.
    std::vector<Action *> actions(StatusGroup group) const;
    std::vector<Action *> allActions() const;

private:
    std::unique_ptr<StatusAreaPrivate> d_;
};

} // namespace kemro
