// ExternalOption and SubConfigOption, which only point configuration tools elsewhere.
#pragma once

#include <kemro/config/optionbase.h>
#include <kemro/utils/export.h>

#include <memory>
#include <string>

namespace kemro {

/// An option that holds no value and is never saved. It only points a configuration tool at
/// `external`, which the library does not interpret.
class KEMRO_EXPORT ExternalOption : public OptionBase {
public:
    ExternalOption(Configuration *parent, std::string path, std::string description,
                   std::string external);

    std::string typeString() const override;
    void reset() override;
    bool isDefault() const override;
    void marshall(RawConfig &node) const override;
    bool unmarshall(const RawConfig &node, bool partial) override;
    std::unique_ptr<Configuration> subConfigSkeleton() const override;
    bool equalTo(const OptionBase &other) const override;
    void copyFrom(const OptionBase &other) override;
    bool skipDescription() const override;
    bool skipSave() const override;
    void dumpDescription(RawConfig &node) const override;

private:
    std::string external_;
};

/// An external option whose target is another configuration, for the tool to open.
class KEMRO_EXPORT SubConfigOption : public ExternalOption {
public:
    using ExternalOption::ExternalOption;

    void dumpDescription(RawConfig &node) const override;
};

} // namespace kemro
