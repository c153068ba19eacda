// The defaults of per-context properties, and their factories' registration.

#include "inputcontextpropertyfactoryprivate.h"

#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputcontextproperty.h>

namespace kemro {

InputContextProperty::~InputContextProperty() = default;

void InputContextProperty::copyTo(InputContextProperty *) {}

bool InputContextProperty::needCopy() const { return false; }

InputContextPropertyFactory::InputContextPropertyFactory()
    : d_(std::make_unique<InputContextPropertyFactoryPrivate>(this)) {}

InputContextPropertyFactory::~InputContextPropertyFactory() { unregister(); }

bool InputContextPropertyFactory::registered() const { return d_->manager != nullptr; }

void InputContextPropertyFactory::unregister() {
    if (d_->manager) {
        // The manager clears the name on the way.
        const std::string name = d_->name;
        d_->manager->unregisterProperty(name);
    }
}

} // namespace kemro
