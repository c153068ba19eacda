// InputContextProperty, per-context state of another part, and the factory that makes it.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/trackableobject.h>

#include <functional>
#include <memory>
#include <string>

namespace kemro {

class InputContext;
class InputContextManager;
class InputContextPropertyFactoryPrivate;

/// State that another part of the system keeps for every input context. Each context owns one
/// per registered factory. How an engine keeps its per-context state in one: docs/addons.md,
/// installed as share/doc/Kemro5/addons.md, section 5.
class KEMRO_EXPORT InputContextProperty {
public:
    InputContextProperty() = default;
    virtual ~InputContextProperty();

    InputContextProperty(const InputContextProperty &) = delete;
    InputContextProperty &operator=(const InputContextProperty &) = delete;

    /// Copies the shared state into another context's property of the same factory. The default
    /// copies nothing.
    virtual void copyTo(InputContextProperty *other);
    /// Whether the state is shared between contexts as the propagation policy says. The default
    /// is false.
    virtual bool needCopy() const;
};

/// Makes one property for every input context, once registered with a manager under a name.
/// Destroying it unregisters it, which destroys its properties.
class KEMRO_EXPORT InputContextPropertyFactory
    : public TrackableObject<InputContextPropertyFactory> {
public:
    InputContextPropertyFactory();
    ~InputContextPropertyFactory() override;

    /// Whether a manager holds it.
    bool registered() const;
    /// Does nothing when not registered.
    void unregister();

protected:
    /// The property of a new context; never null. It must not call the context's virtual
    /// operations: the front end's part of the context does not exist yet.
    virtual InputContextProperty *create(InputContext &context) = 0;

private:
    friend class InputContextManager;
    friend class InputContextManagerPrivate;

    std::unique_ptr<InputContextPropertyFactoryPrivate> d_;
};

/// A factory that makes its properties through a function. Without one, `create` throws
/// `std::bad_function_call`.
template <typename T>
class LambdaInputContextPropertyFactory : public InputContextPropertyFactory {
public:
    using Function = std::function<T *(InputContext &)>;

    explicit LambdaInputContextPropertyFactory(Function function = {})
        : function_(std::move(function)) {}

protected:
    InputContextProperty *create(InputContext &context) override { return function_(context); }

private:
    Function function_;
};

} // namespace kemro
