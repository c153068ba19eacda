// AddonInfo, the description of one addon, with its category, user interface type and dependencies.
#pragma once

#include <kemro/config/marshall.h>
#include <kemro/core/export.h>
#include <kemro/utils/i18nstring.h>
#include <kemro/utils/semver.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace kemro {

class RawConfig;

/// What an addon is, for the managers that look for engines and user interfaces.
enum class AddonCategory : std::int32_t {
    InputMethod = 0,
    Frontend = 1,
    Loader = 2,
    Module = 3,
    UI = 4,
};
KEMRO_CONFIG_ENUM_NAMES(AddonCategory, "InputMethod", "Frontend", "Loader", "Module", "UI");

enum class UIType : std::int32_t {
    PhyscialKeyboard = 0,
    OnScreenKeyboard = 1,
};
// Description files and configuration tools store this spelling; it must stay.
KEMRO_CONFIG_ENUM_NAMES(UIType, "PhyscialKeyboard", "OnScreenKeyboard");

/// How the addon manager overrides the Enabled key of a description.
enum class OverrideEnabled : std::int32_t {
    NotOverridden = 0,
    ForceEnabled = 1,
    ForceDisabled = 2,
};

class AddonInfoPrivate;

/// The description of one addon, read from its description file before any of its code loads.
/// The file's keys, types and defaults, and where it goes: docs/addons.md, installed as
/// share/doc/Kemro5/addons.md, section 1.
class KEMRO_EXPORT AddonInfo {
public:
    using DependencyList = std::vector<std::tuple<std::string, SemanticVersion>>;

    /// Every key at its default, not valid, not overridden.
    explicit AddonInfo(const std::string &uniqueName);
    virtual ~AddonInfo();

    AddonInfo(const AddonInfo &) = delete;
    AddonInfo &operator=(const AddonInfo &) = delete;

    /// Reads the whole description from the tree of a description file. Keys that are absent or
    /// hold no acceptable value take their defaults; malformed dependency items are dropped.
    void load(const RawConfig &config);

    /// Whether the unique name, Type and Library are all given.
    bool isValid() const;
    const std::string &uniqueName() const;
    const I18NString &name() const;
    const I18NString &comment() const;
    /// The type of the loader that makes it.
    const std::string &type() const;
    /// What the loader makes it from.
    const std::string &library() const;
    AddonCategory category() const;
    const SemanticVersion &version() const;
    /// The required dependencies; the name "core" stands for the framework itself.
    const std::vector<std::string> &dependencies() const;
    const std::vector<std::string> &optionalDependencies() const;
    /// The same names as above, in the same order, with their minimum versions.
    const DependencyList &dependenciesWithVersion() const;
    const DependencyList &optionalDependenciesWithVersion() const;
    bool onDemand() const;
    bool isConfigurable() const;
    int uiPriority() const;
    UIType uiType() const;

    /// The Enabled key as read, whatever the override.
    bool isDefaultEnabled() const;
    /// The Enabled key unless overridden.
    bool isEnabled() const;
    void setOverrideEnabled(OverrideEnabled overrideEnabled);

private:
    std::unique_ptr<AddonInfoPrivate> d_;
};

} // namespace kemro
