// FocusGroup, the input contexts that share one keyboard focus.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/trackableobject.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kemro {

class InputContext;
class InputContextManager;
class FocusGroupPrivate;

/// Input contexts that share one keyboard focus, typically those of one display connection. At
/// most one member has focus. Destroying the group leaves its members without a group.
///
/// The watchers of the focus changes that the group makes may delete the group, as a front end
/// does when its display closes, or move its members elsewhere; the group then stops at once.
class KEMRO_EXPORT FocusGroup : public TrackableObject<FocusGroup> {
public:
    FocusGroup(const std::string &display, InputContextManager &manager);
    ~FocusGroup() override;

    /// Unfocuses the previous context first. A context that is not a member is ignored, and so
    /// is one that leaves the group while the previous one loses focus.
    void setFocusedInputContext(InputContext *context);
    InputContext *focusedInputContext() const;

    /// True exactly when the callback never returned false; members come in no fixed order.
    /// The members of the start are visited, less those that left or went meanwhile: a callback
    /// may delete any of them, or the group, which ends the walk.
    bool foreach (const std::function<bool(InputContext *)> &callback);

    /// Contexts join and leave through `InputContext::setFocusGroup`.
    void addInputContext(InputContext *context);
    void removeInputContext(InputContext *context);

    const std::string &display() const;
    std::size_t size() const;

private:
    friend class InputContextManager;
    friend class InputContextPrivate;

    std::unique_ptr<FocusGroupPrivate> d_;
};

} // namespace kemro
