// PropertyPropagatePolicy, which input contexts share a property's state, and its annotation.
#pragma once

#include <kemro/config/constrain.h>
#include <kemro/config/marshall.h>
#include <kemro/config/option.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/export.h>

#include <cstdint>

namespace kemro {

/// Which input contexts share the state of a per-context property.
enum class PropertyPropagatePolicy : std::int32_t {
    /// Every context.
    All = 0,
    /// The contexts of one client program.
    Program = 1,
    /// None: each context keeps its own.
    No = 2,
};
KEMRO_CONFIG_ENUM_NAMES(PropertyPropagatePolicy, "All", "Program", "No");

namespace impl {

/// Tells configuration tools the names of the policies in the user's language.
struct KEMRO_EXPORT PropertyPropagatePolicyI18NAnnotation {
    bool skipDescription() const { return false; }
    void dumpDescription(RawConfig &node) const;
};

} // namespace impl

// The options of the global configuration that hold a policy; see export.h.
extern template struct KEMRO_EXPORT NoConstrain<PropertyPropagatePolicy>;
extern template struct KEMRO_EXPORT DefaultMarshaller<PropertyPropagatePolicy>;
extern template class KEMRO_EXPORT
    Option<PropertyPropagatePolicy, NoConstrain<PropertyPropagatePolicy>,
           DefaultMarshaller<PropertyPropagatePolicy>, impl::PropertyPropagatePolicyI18NAnnotation>;

} // namespace kemro
