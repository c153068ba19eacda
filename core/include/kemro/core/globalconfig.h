// GlobalConfig, the framework-wide hotkeys and behaviour options.
#pragma once

#include <kemro/core/propertypropagatepolicy.h>
#include <kemro/utils/export.h>
#include <kemro/utils/key.h>

#include <memory>
#include <string>
#include <vector>

namespace kemro {

class Configuration;
class GlobalConfigPrivate;
class RawConfig;

/// The framework-wide options: the switching hotkeys, the defaults that engines may offer for
/// paging, and how the instance behaves. Files keep them in two sections, "Hotkey" and "Behavior".
class KEMRO_EXPORT GlobalConfig {
public:
    /// The file in the package configuration directory that holds the options.
    static constexpr const char *fileName = "config";

    /// Every option at its default, with its description in the current language.
    GlobalConfig();
    virtual ~GlobalConfig();

    GlobalConfig(const GlobalConfig &) = delete;
    GlobalConfig &operator=(const GlobalConfig &) = delete;

    /// An option whose value is not acceptable returns to its default, and so does one that is
    /// absent, unless the load is `partial`.
    void load(const RawConfig &rawConfig, bool partial = false);
    /// Writes every option, each with its description as the comment.
    void save(RawConfig &config) const;
    /// Atomically replaces the file at `path` in the package configuration directory. On failure
    /// the previous file stays.
    bool safeSave(const std::string &path = fileName) const;

    /// The options themselves, for descriptions and copies.
    const Configuration *config() const;

    const KeyList &triggerKeys() const;
    bool enumerateWithTriggerKeys() const;
    const KeyList &altTriggerKeys() const;
    const KeyList &activateKeys() const;
    const KeyList &deactivateKeys() const;
    const KeyList &enumerateForwardKeys() const;
    const KeyList &enumerateBackwardKeys() const;
    bool enumerateSkipFirst() const;
    const KeyList &enumerateGroupForwardKeys() const;
    const KeyList &enumerateGroupBackwardKeys() const;
    const KeyList &togglePreeditKeys() const;
    const KeyList &defaultPrevPage() const;
    const KeyList &defaultNextPage() const;
    const KeyList &defaultPrevCandidate() const;
    const KeyList &defaultNextCandidate() const;

    bool activeByDefault() const;
    PropertyPropagatePolicy resetStateWhenFocusIn() const;
    PropertyPropagatePolicy shareInputState() const;
    bool preeditEnabledByDefault() const;
    bool showInputMethodInformation() const;
    bool showInputMethodInformationWhenFocusIn() const;
    bool compactInputMethodInformation() const;
    bool showFirstInputMethodInformation() const;
    int defaultPageSize() const;
    bool overrideXkbOption() const;
    const std::string &customXkbOption() const;
    const std::vector<std::string> &enabledAddons() const;
    const std::vector<std::string> &disabledAddons() const;
    bool preloadInputMethod() const;
    bool allowInputMethodForPassword() const;
    bool showPreeditForPassword() const;
    /// Minutes between saves of the user's data; 0 for none.
    int autoSavePeriod() const;

    /// Neither saves nor tells anyone.
    void setEnabledAddons(const std::vector<std::string> &addons);
    void setDisabledAddons(const std::vector<std::string> &addons);

private:
    std::unique_ptr<GlobalConfigPrivate> d_;
};

} // namespace kemro
