// Reads an addon's description file into AddonInfo, with its dependencies and versions.

#include <kemro/core/addoninfo.h>

#include <kemro/config/configuration.h>
#include <kemro/config/option.h>
#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

#include <optional>
#include <utility>

namespace kemro {
namespace {

class AddonConfigBase : public Configuration {
    KEMRO_CONFIGURATION(AddonConfigBase);

    Option<I18NString> name{this, "Name", "Addon Name"};
    Option<I18NString> comment{this, "Comment", "Comment"};
    Option<SemanticVersion> version{this, "Version", "Addon Version"};
    Option<std::string> type{this, "Type", "Addon Type"};
    Option<std::string> library{this, "Library", "Addon Library"};
    Option<bool> configurable{this, "Configurable", "Configurable", false};
    Option<bool> enabled{this, "Enabled", "Enabled", true};
    Option<AddonCategory> category{this, "Category", "Category", AddonCategory::InputMethod};
    Option<std::vector<std::string>> dependencies{this, "Dependencies", "Dependencies"};
    Option<std::vector<std::string>> optionalDependencies{this, "OptionalDependencies",
                                                          "Optional Dependencies"};
    Option<bool> onDemand{this, "OnDemand", "Load only on request", false};
    Option<int> uiPriority{this, "UIPriority", "User interface priority", 0};
    Option<UIType> uiType{this, "UIType", "User interface type", UIType::PhyscialKeyboard};
};

class AddonConfig : public Configuration {
    KEMRO_CONFIGURATION(AddonConfig);

    Option<AddonConfigBase> addon{this, "Addon", "Addon"};
};

/// A name and its minimum version, or nothing for an item that names no dependency.
std::optional<std::pair<std::string, SemanticVersion>> parseDependency(const std::string &item) {
    auto pieces = stringutils::split(item, ":");
    if (pieces.size() == 1) {
        return std::pair(std::move(pieces[0]), SemanticVersion());
    }
    if (pieces.size() == 2) {
        if (auto version = SemanticVersion::parse(pieces[1])) {
            return std::pair(std::move(pieces[0]), std::move(*version));
        }
    }
    return std::nullopt;
}

void parseDependencies(const std::string &addon, const std::vector<std::string> &items,
                       std::vector<std::string> &names, AddonInfo::DependencyList &withVersion) {
    names.clear();
    withVersion.clear();
    for (const auto &item : items) {
        if (auto dependency = parseDependency(item)) {
            names.push_back(dependency->first);
            withVersion.emplace_back(std::move(dependency->first), std::move(dependency->second));
        } else {
            // The addon loads without it, so a mistyped version would otherwise go unnoticed.
            KEMRO_LOG(Warn) << "Ignored the dependency \"" << item << "\" of addon " << addon
                            << ": it is not NAME or NAME:MAJOR.MINOR.PATCH.";
        }
    }
}

} // namespace

class AddonInfoPrivate : public AddonConfig {
public:
    explicit AddonInfoPrivate(const std::string &uniqueName) : uniqueName(uniqueName) {}

    const AddonConfigBase &base() const { return *addon; }

    bool valid = false;
    std::string uniqueName;
    OverrideEnabled overrideEnabled = OverrideEnabled::NotOverridden;
    std::vector<std::string> dependencies;
    std::vector<std::string> optionalDependencies;
    AddonInfo::DependencyList dependenciesWithVersion;
    AddonInfo::DependencyList optionalDependenciesWithVersion;
};

AddonInfo::AddonInfo(const std::string &uniqueName)
    : d_(std::make_unique<AddonInfoPrivate>(uniqueName)) {}

AddonInfo::~AddonInfo() = default;

void AddonInfo::load(const RawConfig &config) {
    d_->AddonConfig::load(config);
    const auto &base = d_->base();
    parseDependencies(d_->uniqueName, *base.dependencies, d_->dependencies,
                      d_->dependenciesWithVersion);
    parseDependencies(d_->uniqueName, *base.optionalDependencies, d_->optionalDependencies,
                      d_->optionalDependenciesWithVersion);
    d_->valid = !d_->uniqueName.empty() && !base.type->empty() && !base.library->empty();
}

bool AddonInfo::isValid() const { return d_->valid; }
const std::string &AddonInfo::uniqueName() const { return d_->uniqueName; }
const I18NString &AddonInfo::name() const { return *d_->base().name; }
const I18NString &AddonInfo::comment() const { return *d_->base().comment; }
const std::string &AddonInfo::type() const { return *d_->base().type; }
const std::string &AddonInfo::library() const { return *d_->base().library; }
AddonCategory AddonInfo::category() const { return *d_->base().category; }
const SemanticVersion &AddonInfo::version() const { return *d_->base().version; }
const std::vector<std::string> &AddonInfo::dependencies() const { return d_->dependencies; }

const std::vector<std::string> &AddonInfo::optionalDependencies() const {
    return d_->optionalDependencies;
}

const AddonInfo::DependencyList &AddonInfo::dependenciesWithVersion() const {
    return d_->dependenciesWithVersion;
}

const AddonInfo::DependencyList &AddonInfo::optionalDependenciesWithVersion() const {
    return d_->optionalDependenciesWithVersion;
}

bool AddonInfo::onDemand() const { return *d_->base().onDemand; }
bool AddonInfo::isConfigurable() const { return *d_->base().configurable; }
int AddonInfo::uiPriority() const { return *d_->base().uiPriority; }
UIType AddonInfo::uiType() const { return *d_->base().uiType; }
bool AddonInfo::isDefaultEnabled() const { return *d_->base().enabled; }

bool AddonInfo::isEnabled() const {
    switch (d_->overrideEnabled) {
    case OverrideEnabled::ForceEnabled:
        return true;
    case OverrideEnabled::ForceDisabled:
        return false;
    case OverrideEnabled::NotOverridden:
        break;
    }
    return isDefaultEnabled();
}

void AddonInfo::setOverrideEnabled(OverrideEnabled overrideEnabled) {
    d_->overrideEnabled = overrideEnabled;
}

} // namespace kemro
