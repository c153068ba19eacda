// Registering an option with its configuration, and its description.

#include <kemro/config/optionbase.h>

#include <kemro/config/configuration.h>
#include <kemro/config/rawconfig.h>

#include <stdexcept>

namespace kemro {

OptionBase::OptionBase(Configuration *parent, std::string path, std::string description)
    : path_(std::move(path)), description_(std::move(description)) {
    if (path_.find('/') != std::string::npos) {
        throw std::invalid_argument("/ is not allowed in option, option path is " + path_);
    }
    parent->addOption(this);
}

OptionBase::~OptionBase() = default;

bool OptionBase::isDefault() const { return false; }

void OptionBase::dumpDescription(RawConfig &node) const {
    node.setValueByPath("Type", typeString());
    node.setValueByPath("Description", description_);
}

OptionBaseV2::~OptionBaseV2() = default;

OptionBaseV3::~OptionBaseV3() = default;

} // namespace kemro
