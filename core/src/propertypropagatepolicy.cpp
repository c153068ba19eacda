// The exported option instances of the propagation policy, and its translated names.

#include <kemro/core/propertypropagatepolicy.h>

#include <kemro/utils/i18n.h>

#include <cstddef>
#include <string>

namespace kemro {

template struct NoConstrain<PropertyPropagatePolicy>;
template struct DefaultMarshaller<PropertyPropagatePolicy>;
template class Option<PropertyPropagatePolicy, NoConstrain<PropertyPropagatePolicy>,
                      DefaultMarshaller<PropertyPropagatePolicy>,
                      impl::PropertyPropagatePolicyI18NAnnotation>;

namespace impl {

void PropertyPropagatePolicyI18NAnnotation::dumpDescription(RawConfig &node) const {
    for (std::size_t i = 0; i < std::size(_PropertyPropagatePolicy_Names); ++i) {
        node.setValueByPath("EnumI18n/" + std::to_string(i),
                            translateDomain(frameworkDomain, _PropertyPropagatePolicy_Names[i]));
    }
}

} // namespace impl
} // namespace kemro
