#include <kemro/core/addonfactory.h>

namespace kemro {

AddonFactory::~AddonFactory() = default;

} // namespace kemro
