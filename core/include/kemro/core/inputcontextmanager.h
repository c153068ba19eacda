// InputContextManager, the registry of every input context, their focus groups and properties.
#pragma once

#include <kemro/core/export.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/propertypropagatepolicy.h>

#include <functional>
#include <memory>
#include <string>

namespace kemro {

class FocusGroup;
class InputContextManagerPrivate;
class InputContextProperty;
class InputContextPropertyFactory;
class Instance;

/// The registry of every input context of the process: identifiers, registration order,
/// most-recently-focused order, contexts by client program, focus groups, and the per-context
/// properties with their sharing.
///
/// It owns a dummy context ("dummy" front end, no program) that registers like any other. Only
/// the event-loop thread uses it.
class KEMRO_EXPORT InputContextManager {
public:
    InputContextManager();
    virtual ~InputContextManager();

    InputContextManager(const InputContextManager &) = delete;
    InputContextManager &operator=(const InputContextManager &) = delete;

    /// For the context's constructor; throws `std::runtime_error` after `finalize`.
    void registerInputContext(InputContext &context);
    /// For `InputContext::destroy`.
    void unregisterInputContext(InputContext &context);

    InputContext *findByUUID(const InputContextUUID &uuid) const;
    /// Each returns false exactly when a callback stopped it by returning false. A callback may
    /// unregister or delete any element, the one it is given too: each walk takes its step past
    /// an element before it calls back with it.
    bool foreach (const std::function<bool(InputContext *)> &callback);
    /// Most recently focused first.
    bool foreachFocused(const std::function<bool(InputContext *)> &callback);
    bool foreachGroup(const std::function<bool(FocusGroup *)> &callback);

    /// Creates the factory's property for every context. False, changing nothing, when the name
    /// is taken. A factory belongs to one manager under one name.
    bool registerProperty(const std::string &name, InputContextPropertyFactory *factory);
    /// Destroys the factory's properties; the factory that had the last slot takes its slot.
    void unregisterProperty(const std::string &name);
    InputContextPropertyFactory *factoryForName(const std::string &name) const;
    /// Null when the factory is not registered here.
    InputContextProperty *property(InputContext &context,
                                   const InputContextPropertyFactory *factory) const;
    /// Copies the context's property into the contexts that the policy says share it.
    void propagateProperty(InputContext &context, const InputContextPropertyFactory *factory);
    void setPropertyPropagatePolicy(PropertyPropagatePolicy policy);
    PropertyPropagatePolicy propertyPropagatePolicy() const;

    /// For `InputContext::setHasFocus`.
    void notifyFocus(InputContext &context, bool hasFocus);
    /// The most recently focused context that still has focus, or null.
    InputContext *lastFocusedInputContext() const;
    /// As `lastFocusedInputContext`; when none has focus, the one that had it last while it
    /// lives; else the dummy context when every context shares state; else null.
    InputContext *mostRecentInputContext() const;
    InputContext *dummyInputContext() const;

    /// The initial preedit switch of contexts made afterwards.
    void setPreeditEnabledByDefault(bool enable);
    bool isPreeditEnabledByDefault() const;

    /// For the focus group's constructor and destructor.
    void registerFocusGroup(FocusGroup &group);
    void unregisterFocusGroup(FocusGroup &group);

    /// The instance whose watchers see the events of every context; null for none.
    void setInstance(Instance *instance);
    Instance *instance() const;

    /// Refuses new contexts and deletes every registered one.
    void finalize();

private:
    std::unique_ptr<InputContextManagerPrivate> d_;
};

} // namespace kemro
