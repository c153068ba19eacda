// OptionBase, the interface of every option of a configuration.
#pragma once

#include <kemro/utils/export.h>

#include <memory>
#include <string>

namespace kemro {

class Configuration;
class RawConfig;

/// One key of a `Configuration`, of which it is a member.
class KEMRO_EXPORT OptionBase {
public:
    /// Registers with `parent`. Throws `std::invalid_argument` when `path` contains "/", and
    /// `std::logic_error` when another option has it.
    OptionBase(Configuration *parent, std::string path, std::string description);
    virtual ~OptionBase();

    OptionBase(const OptionBase &) = delete;
    OptionBase &operator=(const OptionBase &) = delete;

    const std::string &path() const noexcept { return path_; }
    const std::string &description() const noexcept { return description_; }

    /// The name of the value's type for configuration tools.
    virtual std::string typeString() const = 0;
    /// Returns to the default value.
    virtual void reset() = 0;
    virtual bool isDefault() const = 0;

    virtual void marshall(RawConfig &node) const = 0;
    /// Gives false, and keeps the current value, when the node holds no acceptable one.
    virtual bool unmarshall(const RawConfig &node, bool partial) = 0;

    /// For an option that holds configurations, one to describe; otherwise null.
    virtual std::unique_ptr<Configuration> subConfigSkeleton() const = 0;

    // These are about the current value of an option of the same type.
    virtual bool equalTo(const OptionBase &other) const = 0;
    virtual void copyFrom(const OptionBase &other) = 0;

    virtual bool skipDescription() const = 0;
    virtual bool skipSave() const = 0;
    /// Writes "Type" and "Description"; an override calls it first and adds its own keys.
    virtual void dumpDescription(RawConfig &node) const;

private:
    std::string path_;
    std::string description_;
};

/// An option whose default can be changed.
class KEMRO_EXPORT OptionBaseV2 : public OptionBase {
public:
    using OptionBase::OptionBase;
    ~OptionBaseV2() override;

    /// Makes the current value the default.
    virtual void syncDefaultValueToCurrent() = 0;
};

/// The base class of `Option`.
class KEMRO_EXPORT OptionBaseV3 : public OptionBaseV2 {
public:
    using OptionBaseV2::OptionBaseV2;
    ~OptionBaseV3() override;
};

} // namespace kemro
