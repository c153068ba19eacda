// Configuration, the base class of typed configurations, and the KEMRO_CONFIGURATION macro.
#pragma once

#include <kemro/utils/export.h>

#include <memory>
#include <string>
#include <vector>

/// Gives a class derived from `kemro::Configuration` its type name, copying and comparison, and
/// opens a public section for its options:
///
///     class AppearanceConfig : public kemro::Configuration {
///         KEMRO_CONFIGURATION(AppearanceConfig);
///
///         kemro::Option<std::string> font{this, "Font", "Font name", "Sans"};
///     };
#define KEMRO_CONFIGURATION(Class)                                                                 \
public:                                                                                            \
    Class(const Class &other) : Class() { copyHelper(other); }                                     \
    Class &operator=(const Class &other) {                                                         \
        copyHelper(other);                                                                         \
        return *this;                                                                              \
    }                                                                                              \
    bool operator==(const Class &other) const { return compareHelper(other); }                     \
    const char *typeName() const override { return #Class; }                                       \
    Class() = default

namespace kemro {

class ConfigurationPrivate;
class OptionBase;
class RawConfig;

/// Base class of a typed configuration, whose options are its members. Their order of declaration
/// is their order in files and descriptions. See `KEMRO_CONFIGURATION`.
class KEMRO_EXPORT Configuration {
public:
    Configuration();
    virtual ~Configuration();

    // A memberwise copy would point at the options of the original.
    Configuration(const Configuration &) = delete;
    Configuration &operator=(const Configuration &) = delete;

    virtual const char *typeName() const = 0;

    /// Reads each option from the child of its name. An option whose text its type refuses or
    /// whose value its constraint rejects returns to its default, not to its previous value, and
    /// says so in the log (Info), with the file that a `ConfigFileScope` names; so does one that
    /// is absent, unless the load is `partial`, but silently. What each type accepts is in
    /// marshall.h. Some take any text: an int reads "3x" as 3, and a key option stores text that
    /// names no key as the empty key, which matches nothing, so check it with `Key::isValid`.
    void load(const RawConfig &config, bool partial = false);

    /// Writes each option, with its description as the comment. Other children stay.
    void save(RawConfig &config) const;

    /// Describes the options for configuration tools: `root` gets one child for this configuration
    /// and one, named "<option>$...$<type>", for each that is nested in it.
    void dumpDescription(RawConfig &root) const;

    /// Makes the current values the defaults.
    void syncDefaultValueToCurrent();

    /// Whether `other`, of the same class, has the same current values.
    bool compareHelper(const Configuration &other) const;
    /// Takes the current values of `other`, of the same class. The defaults stay.
    void copyHelper(const Configuration &other);

private:
    friend class OptionBase;

    void addOption(OptionBase *option);
    void dumpDescriptionImpl(RawConfig &root, const std::vector<std::string> &parentPaths) const;

    std::unique_ptr<ConfigurationPrivate> d_;
};

/// Names, while it lives, the file that the trees loaded on this thread were read from, so that
/// the log line of a value that falls back to its default says where the value stands. The
/// innermost scope counts.
class KEMRO_EXPORT ConfigFileScope {
public:
    explicit ConfigFileScope(std::string path);
    ~ConfigFileScope();

    ConfigFileScope(const ConfigFileScope &) = delete;
    ConfigFileScope &operator=(const ConfigFileScope &) = delete;

    /// The file of the innermost scope on this thread; null outside of every scope.
    static const std::string *current();

private:
    std::string path_;
    const ConfigFileScope *outer_;
};

} // namespace kemro
