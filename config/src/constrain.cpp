// Checking keys against their constraint, and describing the integer and key constraints.

#include <kemro/config/constrain.h>

#include <kemro/utils/key.h>

namespace kemro {

using enum KeyConstrainFlag;

void IntConstrain::dumpDescription(RawConfig &node) const {
    if (min_ != std::numeric_limits<int>::min()) {
        node.setValueByPath("IntMin", std::to_string(min_));
    }
    if (max_ != std::numeric_limits<int>::max()) {
        node.setValueByPath("IntMax", std::to_string(max_));
    }
}

bool KeyConstrain::check(const Key &key) const {
    return (key.states() || flags_.test(AllowModifierLess)) &&
           (!key.isModifier() || flags_.test(AllowModifierOnly));
}

void KeyConstrain::dumpDescription(RawConfig &node) const {
    if (flags_.test(AllowModifierLess)) {
        node.setValueByPath("AllowModifierLess", "True");
    }
    if (flags_.test(AllowModifierOnly)) {
        node.setValueByPath("AllowModifierOnly", "True");
    }
}

} // namespace kemro
