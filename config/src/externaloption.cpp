// The options that hold no value and only point configuration tools elsewhere.

#include <kemro/config/externaloption.h>

#include <kemro/config/configuration.h>
#include <kemro/config/rawconfig.h>

namespace kemro {

ExternalOption::ExternalOption(Configuration *parent, std::string path, std::string description,
                               std::string external)
    : OptionBase(parent, std::move(path), std::move(description)), external_(std::move(external)) {}

std::string ExternalOption::typeString() const { return "External"; }

void ExternalOption::reset() {}

bool ExternalOption::isDefault() const { return OptionBase::isDefault(); }

void ExternalOption::marshall(RawConfig & /*node*/) const {}

bool ExternalOption::unmarshall(const RawConfig & /*node*/, bool /*partial*/) { return true; }

std::unique_ptr<Configuration> ExternalOption::subConfigSkeleton() const { return nullptr; }

bool ExternalOption::equalTo(const OptionBase & /*other*/) const { return true; }

void ExternalOption::copyFrom(const OptionBase & /*other*/) {}

bool ExternalOption::skipDescription() const { return false; }

bool ExternalOption::skipSave() const { return true; }

void ExternalOption::dumpDescription(RawConfig &node) const {
    OptionBase::dumpDescription(node);
    node.setValueByPath("External", external_);
    node.setValueByPath("DefaultValue", "");
}

void SubConfigOption::dumpDescription(RawConfig &node) const {
    ExternalOption::dumpDescription(node);
    node.setValueByPath("LaunchSubConfig", "True");
}

} // namespace kemro
