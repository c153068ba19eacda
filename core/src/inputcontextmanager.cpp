// The registry of input contexts: identifiers, orders, programs, focus groups and properties.

#include "focusgroupprivate.h"
#include "inputcontextprivate.h"
#include "inputcontextpropertyfactoryprivate.h"
#include "inputcontextuuid.h"
#include "inputcontextuuidindex.h"
#include "intrusivelistwalk.h"
#include "nopreeditprograms.h"

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/instance.h>
#include <kemro/utils/log.h>

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace kemro {

namespace {

/// The context that serves when none is focused; its output goes nowhere.
class DummyInputContext final : public InputContext {
public:
    explicit DummyInputContext(InputContextManager &manager) : InputContext(manager, "") {}
    ~DummyInputContext() override { destroy(); }

    const char *frontend() const override { return "dummy"; }

protected:
    void commitStringImpl(const std::string &) override {}
    void deleteSurroundingTextImpl(int, unsigned int) override {}
    void forwardKeyImpl(const ForwardKeyEvent &) override {}
    void updatePreeditImpl() override {}
};

using ContextList = IntrusiveList<
    InputContextPrivate,
    IntrusiveListMemberNodeGetter<InputContextPrivate, &InputContextPrivate::listNode>>;
using FocusedList = IntrusiveList<
    InputContextPrivate,
    IntrusiveListMemberNodeGetter<InputContextPrivate, &InputContextPrivate::focusedNode>>;
using ProgramList = IntrusiveList<
    InputContextPrivate,
    IntrusiveListMemberNodeGetter<InputContextPrivate, &InputContextPrivate::programNode>>;
using GroupList =
    IntrusiveList<FocusGroupPrivate,
                  IntrusiveListMemberNodeGetter<FocusGroupPrivate, &FocusGroupPrivate::node>>;

} // namespace

class InputContextManagerPrivate {
public:
    /// Makes and stores the factory's property for the context; seeds it by the policy when
    /// `seed` and the property asks to be shared.
    void createProperty(InputContextPrivate &context, InputContextPropertyFactoryPrivate &factory,
                        bool seed);
    /// Creates the property of every factory for a context being registered.
    void createProperties(InputContextPrivate &context);
    /// The context's property of another context, to seed a new one from, or null.
    InputContextProperty *seedSource(const InputContextPrivate &context, int slot) const;
    void removeSlot(int slot);

    /// The most recently focused context, or null.
    InputContextPrivate *mostRecentlyFocused() {
        return focusedInputContexts.empty() ? nullptr : &*--focusedInputContexts.end();
    }

    InputContextUUIDIndex uuidIndex;
    ContextList inputContexts;
    /// Most recently focused last, where the list can add it.
    FocusedList focusedInputContexts;
    TrackableObjectReference<InputContext> lastFocusedBeforeEmpty;
    GroupList groups;
    Instance *instance = nullptr;
    std::unordered_map<std::string, InputContextPropertyFactoryPrivate *> propertyFactories;
    std::vector<InputContextPropertyFactoryPrivate *> factorySlots;
    /// The contexts of each program, oldest first.
    std::unordered_map<std::string, ProgramList> programMap;
    PropertyPropagatePolicy propagatePolicy = PropertyPropagatePolicy::No;
    ListWalks<InputContextPrivate> contextWalks;
    ListWalks<FocusGroupPrivate> groupWalks;
    bool finalized = false;
    bool preeditEnabledByDefault = true;
    // Last, so that it goes first: it unregisters itself from everything above.
    std::unique_ptr<InputContext> dummyInputContext;
};

InputContextProperty *InputContextManagerPrivate::seedSource(const InputContextPrivate &context,
                                                             int slot) const {
    const InputContextPrivate *source = nullptr;
    if (propagatePolicy == PropertyPropagatePolicy::All) {
        for (const auto &other : inputContexts) {
            if (&other != &context) {
                source = &other;
                break;
            }
        }
    } else if (propagatePolicy == PropertyPropagatePolicy::Program && !context.program.empty()) {
        if (auto set = programMap.find(context.program); set != programMap.end()) {
            for (const auto &other : set->second) {
                if (&other != &context) {
                    source = &other;
                    break;
                }
            }
        }
    }
    if (!source || static_cast<std::size_t>(slot) >= source->properties.size()) {
        return nullptr;
    }
    return source->properties[slot].get();
}

void InputContextManagerPrivate::createProperty(InputContextPrivate &context,
                                                InputContextPropertyFactoryPrivate &factory,
                                                bool seed) {
    const int slot = factory.slot;
    const auto alive = factory.factory->watch();
    const auto contextAlive = context.owner->watch();
    std::unique_ptr<InputContextProperty> property(factory.factory->create(*context.owner));
    // A factory that destroyed or unregistered itself has no slot left to fill, nor has one that
    // deleted the context.
    if (!alive.isValid() || factory.slot != slot || !contextAlive.isValid()) {
        return;
    }
    if (!property) {
        throw std::logic_error("Input context property factory created no property");
    }
    if (context.properties.size() <= static_cast<std::size_t>(slot)) {
        context.properties.resize(slot + 1);
    }
    auto &stored = context.properties[slot] = std::move(property);
    if (seed && stored->needCopy()) {
        if (auto *source = seedSource(context, slot)) {
            source->copyTo(stored.get());
        }
    }
}

void InputContextManagerPrivate::createProperties(InputContextPrivate &context) {
    context.properties.resize(factorySlots.size());
    for (std::size_t slot = 0; slot < factorySlots.size(); ++slot) {
        InputContextPropertyFactoryPrivate *factory = factorySlots[slot];
        createProperty(context, *factory, true);
        // A factory that unregistered itself left its slot to another: fill it again.
        if (slot < factorySlots.size() && factorySlots[slot] != factory) {
            --slot;
        }
    }
}

void InputContextManagerPrivate::removeSlot(int slot) {
    const auto last = factorySlots.size() - 1;
    factorySlots[slot] = factorySlots[last];
    factorySlots[slot]->slot = slot;
    factorySlots.pop_back();
    for (auto &context : inputContexts) {
        auto &properties = context.properties;
        if (properties.size() > last) {
            properties[slot] = std::move(properties[last]);
            properties.pop_back();
        } else if (properties.size() > static_cast<std::size_t>(slot)) {
            // Registration of this context has not reached the last slot yet.
            properties[slot].reset();
        }
    }
}

InputContextManager::InputContextManager() : d_(std::make_unique<InputContextManagerPrivate>()) {
    d_->dummyInputContext = std::make_unique<DummyInputContext>(*this);
}

InputContextManager::~InputContextManager() {
    d_->dummyInputContext.reset();
    for (auto *factory : d_->factorySlots) {
        factory->clear();
    }
}

void InputContextManager::registerInputContext(InputContext &context) {
    if (d_->finalized) {
        throw std::runtime_error("Should not register input context after finalize");
    }
    auto &ic = *context.d_;
    d_->inputContexts.push_back(ic);
    for (int attempt = 0; attempt < 3; ++attempt) {
        ic.uuid = nextInputContextUUID();
        if (d_->uuidIndex.insert(ic.uuid, &context)) {
            break;
        }
    }
    if (ic.program.empty()) {
        ic.noPreeditProgram = isNoPreeditProgram(ic.program);
    } else {
        // The contexts of one program share the answer, which takes a regular expression.
        auto &same = d_->programMap[ic.program];
        ic.noPreeditProgram =
            same.empty() ? isNoPreeditProgram(ic.program) : same.front().noPreeditProgram;
        same.push_back(ic);
    }
    ic.isPreeditEnabled = d_->preeditEnabledByDefault && !ic.noPreeditProgram;
    try {
        d_->createProperties(ic);
    } catch (...) {
        // The constructor fails: nothing may keep the half-made context.
        unregisterInputContext(context);
        ic.properties.clear();
        throw;
    }
}

void InputContextManager::unregisterInputContext(InputContext &context) {
    auto &ic = *context.d_;
    if (auto set = d_->programMap.find(ic.program); set != d_->programMap.end()) {
        d_->contextWalks.unlink(set->second, ic, &InputContextPrivate::programNode);
        if (set->second.empty()) {
            d_->programMap.erase(set);
        }
    }
    // A context whose identifier collided has no entry, and must not remove the owner's.
    d_->uuidIndex.erase(ic.uuid, &context);
    d_->contextWalks.unlink(d_->inputContexts, ic, &InputContextPrivate::listNode);
    d_->contextWalks.unlink(d_->focusedInputContexts, ic, &InputContextPrivate::focusedNode);
}

InputContext *InputContextManager::findByUUID(const InputContextUUID &uuid) const {
    return d_->uuidIndex.find(uuid);
}

bool InputContextManager::foreach (const std::function<bool(InputContext *)> &callback) {
    return d_->contextWalks.walk(
        d_->inputContexts, &InputContextPrivate::listNode, false,
        [&callback](InputContextPrivate &context) { return callback(context.owner); });
}

bool InputContextManager::foreachFocused(const std::function<bool(InputContext *)> &callback) {
    return d_->contextWalks.walk(
        d_->focusedInputContexts, &InputContextPrivate::focusedNode, true,
        [&callback](InputContextPrivate &context) { return callback(context.owner); });
}

bool InputContextManager::foreachGroup(const std::function<bool(FocusGroup *)> &callback) {
    return d_->groupWalks.walk(
        d_->groups, &FocusGroupPrivate::node, false,
        [&callback](FocusGroupPrivate &group) { return callback(group.owner); });
}

bool InputContextManager::registerProperty(const std::string &name,
                                           InputContextPropertyFactory *factory) {
    auto &state = *factory->d_;
    if (state.manager || !d_->propertyFactories.emplace(name, &state).second) {
        return false;
    }
    state.manager = this;
    state.slot = static_cast<int>(d_->factorySlots.size());
    state.name = name;
    d_->factorySlots.push_back(&state);
    const auto alive = factory->watch();
    try {
        // A factory's `create` may delete any context.
        d_->contextWalks.walk(d_->inputContexts, &InputContextPrivate::listNode, false,
                              [&](InputContextPrivate &context) {
                                  d_->createProperty(context, state, false);
                                  return alive.isValid() && state.manager == this;
                              });
    } catch (...) {
        // Either every context has the property or none does.
        if (alive.isValid()) {
            unregisterProperty(name);
        }
        throw;
    }
    return true;
}

void InputContextManager::unregisterProperty(const std::string &name) {
    auto entry = d_->propertyFactories.find(name);
    if (entry == d_->propertyFactories.end()) {
        return;
    }
    InputContextPropertyFactoryPrivate *factory = entry->second;
    d_->removeSlot(factory->slot);
    d_->propertyFactories.erase(entry);
    factory->clear();
}

InputContextPropertyFactory *InputContextManager::factoryForName(const std::string &name) const {
    auto entry = d_->propertyFactories.find(name);
    return entry == d_->propertyFactories.end() ? nullptr : entry->second->factory;
}

InputContextProperty *
InputContextManager::property(InputContext &context,
                              const InputContextPropertyFactory *factory) const {
    if (!factory || factory->d_->manager != this) {
        return nullptr;
    }
    const auto slot = static_cast<std::size_t>(factory->d_->slot);
    auto &properties = context.d_->properties;
    return slot < properties.size() ? properties[slot].get() : nullptr;
}

void InputContextManager::propagateProperty(InputContext &context,
                                            const InputContextPropertyFactory *factory) {
    const auto policy = d_->propagatePolicy;
    if (!factory || policy == PropertyPropagatePolicy::No ||
        (policy == PropertyPropagatePolicy::Program && context.program().empty())) {
        return;
    }
    const auto alive = const_cast<InputContextPropertyFactory *>(factory)->watch();
    const auto sourceAlive = context.watch();
    const auto copyInto = [&](InputContextPrivate &other) {
        // A copy may unregister or destroy the factory, and with it every property it made, and
        // what it reaches may delete any context, this one too.
        auto *source =
            alive.isValid() && sourceAlive.isValid() ? property(context, factory) : nullptr;
        if (!source) {
            return false;
        }
        if (other.owner != &context) {
            if (auto *target = property(*other.owner, factory)) {
                source->copyTo(target);
            }
        }
        return true;
    };
    if (policy == PropertyPropagatePolicy::Program) {
        if (auto set = d_->programMap.find(context.program()); set != d_->programMap.end()) {
            d_->contextWalks.walk(set->second, &InputContextPrivate::programNode, false, copyInto);
        }
        return;
    }
    d_->contextWalks.walk(d_->inputContexts, &InputContextPrivate::listNode, false, copyInto);
}

void InputContextManager::setPropertyPropagatePolicy(PropertyPropagatePolicy policy) {
    d_->propagatePolicy = policy;
}

PropertyPropagatePolicy InputContextManager::propertyPropagatePolicy() const {
    return d_->propagatePolicy;
}

void InputContextManager::notifyFocus(InputContext &context, bool hasFocus) {
    auto &ic = *context.d_;
    // A context that left the manager must not come back through its focus.
    if (!ic.listNode.isInList()) {
        return;
    }
    auto &focused = d_->focusedInputContexts;
    if (hasFocus) {
        if (d_->mostRecentlyFocused() == &ic) {
            return;
        }
        d_->contextWalks.unlink(focused, ic, &InputContextPrivate::focusedNode);
        focused.push_back(ic);
        d_->lastFocusedBeforeEmpty.unwatch();
        return;
    }
    d_->contextWalks.unlink(focused, ic, &InputContextPrivate::focusedNode);
    if (focused.empty()) {
        d_->lastFocusedBeforeEmpty = context.watch();
    }
}

InputContext *InputContextManager::lastFocusedInputContext() const {
    auto *context = d_->mostRecentlyFocused();
    return context ? context->owner : nullptr;
}

InputContext *InputContextManager::mostRecentInputContext() const {
    if (auto *context = lastFocusedInputContext()) {
        return context;
    }
    if (auto *context = d_->lastFocusedBeforeEmpty.get()) {
        return context;
    }
    return d_->propagatePolicy == PropertyPropagatePolicy::All ? d_->dummyInputContext.get()
                                                               : nullptr;
}

InputContext *InputContextManager::dummyInputContext() const { return d_->dummyInputContext.get(); }

void InputContextManager::setPreeditEnabledByDefault(bool enable) {
    d_->preeditEnabledByDefault = enable;
}

bool InputContextManager::isPreeditEnabledByDefault() const { return d_->preeditEnabledByDefault; }

void InputContextManager::registerFocusGroup(FocusGroup &group) {
    KEMRO_LOG(Debug) << "Register focus group for display: " << group.display();
    d_->groups.push_back(*group.d_);
}

void InputContextManager::unregisterFocusGroup(FocusGroup &group) {
    d_->groupWalks.unlink(d_->groups, *group.d_, &FocusGroupPrivate::node);
    auto *instance = d_->instance;
    if (instance && d_->groups.empty() && instance->exitWhenMainDisplayDisconnected() &&
        !instance->exiting()) {
        KEMRO_LOG(Info) << "All display connections are gone, exit now.";
        instance->exit();
    }
}

void InputContextManager::setInstance(Instance *instance) { d_->instance = instance; }

Instance *InputContextManager::instance() const { return d_->instance; }

void InputContextManager::finalize() {
    d_->finalized = true;
    d_->dummyInputContext.reset();
    while (!d_->inputContexts.empty()) {
        delete d_->inputContexts.front().owner;
    }
}

} // namespace kemro
