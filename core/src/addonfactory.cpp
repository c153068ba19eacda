// The addon factory's out-of-line destructor.

#include <kemro/core/addonfactory.h>

namespace kemro {

AddonFactory::~AddonFactory() = default;

} // namespace kemro
