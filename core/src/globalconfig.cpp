// The framework-wide options, their defaults, descriptions and file.

#include <kemro/core/globalconfig.h>

#include "generations.h"
#include "translation.h"

#include <kemro/config/configuration.h>
#include <kemro/config/iniparser.h>
#include <kemro/config/option.h>
#include <kemro/utils/standardpath.h>

namespace kemro {
namespace impl {
namespace {

using enum KeyConstrainFlag;

/// A key list whose keys the flags allow.
ListConstrain<KeyConstrain> keys(KeyConstrainFlags flags) {
    return ListConstrain<KeyConstrain>(KeyConstrain(flags));
}
constexpr KeyConstrainFlags anyKey{AllowModifierOnly, AllowModifierLess};

template <typename T, typename Constrain, typename Annotation>
using AnnotatedOption = Option<T, Constrain, DefaultMarshaller<T>, Annotation>;

using KeyListOption = Option<KeyList, ListConstrain<KeyConstrain>>;
using TipKeyListOption = AnnotatedOption<KeyList, ListConstrain<KeyConstrain>, ToolTipAnnotation>;
using PolicyOption = AnnotatedOption<PropertyPropagatePolicy, NoConstrain<PropertyPropagatePolicy>,
                                     PropertyPropagatePolicyI18NAnnotation>;
using TipBoolOption = AnnotatedOption<bool, NoConstrain<bool>, ToolTipAnnotation>;
using HiddenBoolOption = AnnotatedOption<bool, NoConstrain<bool>, HideInDescriptionAnnotation<>>;
using HiddenListOption =
    AnnotatedOption<std::vector<std::string>, NoConstrain<std::vector<std::string>>,
                    HideInDescriptionAnnotation<>>;
using TipIntOption = AnnotatedOption<int, IntConstrain, ToolTipAnnotation>;

KeyList keyList(std::initializer_list<const char *> names) {
    return KeyList(names.begin(), names.end());
}

ToolTipAnnotation pagingTip() {
    return ToolTipAnnotation(tr("Input methods may have different setup in their own "
                                "configuration. This is commonly used by modules like "
                                "clipboard or quickphrase."));
}

} // namespace

class HotkeyConfig : public Configuration {
    KEMRO_CONFIGURATION(HotkeyConfig);

    KeyListOption triggerKeys{this, "TriggerKeys", tr("Trigger Input Method"),
                              keyList({"Control+Shift_L", "Zenkaku_Hankaku", "Hangul"}),
                              keys(anyKey)};
    Option<bool> enumerateWithTriggerKeys{this, "EnumerateWithTriggerKeys",
                                          tr("Enumerate when press trigger key repeatedly"), true};
    KeyListOption altTriggerKeys{this, "AltTriggerKeys",
                                 tr("Temporally switch between first and current Input Method"),
                                 keyList({"Shift_L"}), keys(anyKey)};
    KeyListOption enumerateForwardKeys{
        this, "EnumerateForwardKeys", tr("Enumerate Input Method Forward"), {}, keys(anyKey)};
    KeyListOption enumerateBackwardKeys{
        this, "EnumerateBackwardKeys", tr("Enumerate Input Method Backward"), {}, keys(anyKey)};
    Option<bool> enumerateSkipFirst{this, "EnumerateSkipFirst",
                                    tr("Skip first input method while enumerating"), false};
    KeyListOption enumerateGroupForwardKeys{this, "EnumerateGroupForwardKeys",
                                            tr("Enumerate Input Method Group Forward"),
                                            keyList({"Super+space"}), keys(anyKey)};
    KeyListOption enumerateGroupBackwardKeys{this, "EnumerateGroupBackwardKeys",
                                             tr("Enumerate Input Method Group Backward"),
                                             keyList({"Super+Shift+space"}), keys(anyKey)};
    KeyListOption activateKeys{this, "ActivateKeys", tr("Activate Input Method"),
                               keyList({"Hangul_Hanja"}), keys(anyKey)};
    KeyListOption deactivateKeys{this, "DeactivateKeys", tr("Deactivate Input Method"),
                                 keyList({"Hangul_Romaja"}), keys(anyKey)};
    TipKeyListOption prevPage{
        this, "PrevPage", tr("Default Previous page"), keyList({"Up"}), keys(AllowModifierLess),
        {},   pagingTip()};
    TipKeyListOption nextPage{
        this, "NextPage", tr("Default Next page"), keyList({"Down"}), keys(AllowModifierLess),
        {},   pagingTip()};
    KeyListOption prevCandidate{this, "PrevCandidate", tr("Default Previous Candidate"),
                                keyList({"Shift+Tab"}), keys(AllowModifierLess)};
    KeyListOption nextCandidate{this, "NextCandidate", tr("Default Next Candidate"),
                                keyList({"Tab"}), keys(AllowModifierLess)};
    KeyListOption togglePreedit{this, "TogglePreedit", tr("Toggle embedded preedit"),
                                keyList({"Control+Alt+P"}), keys({})};
};

class BehaviorConfig : public Configuration {
    KEMRO_CONFIGURATION(BehaviorConfig);

    Option<bool> activeByDefault{this, "ActiveByDefault", tr("Active By Default"), false};
    PolicyOption resetStateWhenFocusIn{this, "resetStateWhenFocusIn", tr("Reset state on Focus In"),
                                       PropertyPropagatePolicy::No};
    PolicyOption shareInputState{this, "ShareInputState", tr("Share Input State"),
                                 PropertyPropagatePolicy::No};
    Option<bool> preeditEnabledByDefault{this, "PreeditEnabledByDefault",
                                         tr("Show preedit in application"), true};
    Option<bool> showInputMethodInformation{
        this, "ShowInputMethodInformation",
        tr("Show Input Method Information when switch input method"), true};
    Option<bool> showInputMethodInformationWhenFocusIn{
        this, "showInputMethodInformationWhenFocusIn",
        tr("Show Input Method Information when changing focus"), false};
    Option<bool> compactInputMethodInformation{this, "CompactInputMethodInformation",
                                               tr("Show compact input method information"), true};
    Option<bool> showFirstInputMethodInformation{this, "ShowFirstInputMethodInformation",
                                                 tr("Show first input method information"), true};
    Option<int, IntConstrain> defaultPageSize{this, "DefaultPageSize", tr("Default page size"), 5,
                                              IntConstrain(1, 10)};
    TipBoolOption overrideXkbOption{
        this,
        "OverrideXkbOption",
        tr("Override Xkb Option"),
        false,
        {},
        {},
        ToolTipAnnotation(tr("Whether to override the xkb option from display server. It will "
                             "not affect the xkb option send to display, but just the xkb "
                             "options for custom xkb layout."))};
    Option<std::string> customXkbOption{this, "CustomXkbOption", tr("Custom Xkb Option")};
    // These three are for the framework itself, so their descriptions stay untranslated.
    HiddenListOption enabledAddons{this, "EnabledAddons", "Force Enabled Addons"};
    HiddenListOption disabledAddons{this, "DisabledAddons", "Force Disabled Addons"};
    HiddenBoolOption preloadInputMethod{this, "PreloadInputMethod",
                                        "Preload input method to be used by default", true};
    Option<bool> allowInputMethodForPassword{this, "AllowInputMethodForPassword",
                                             tr("Allow input method in the password field"), false};
    Option<bool> showPreeditForPassword{this, "ShowPreeditForPassword",
                                        tr("Show preedit text when typing password"), false};
    TipIntOption autoSavePeriod{
        this,
        "AutoSavePeriod",
        tr("Interval of saving user data in minutes"),
        30,
        IntConstrain(0, 1440),
        {},
        ToolTipAnnotation(tr("If value is 0, the user data may only be saved when kemro quits "
                             "(e.g. logout)."))};
};

class GlobalConfig : public Configuration {
    KEMRO_CONFIGURATION(GlobalConfig);

    Option<HotkeyConfig> hotkey{this, "Hotkey", tr("Hotkey")};
    Option<BehaviorConfig> behavior{this, "Behavior", tr("Behavior")};
};

} // namespace impl

class GlobalConfigPrivate : public impl::GlobalConfig {
public:
    std::uint64_t generation = 0;
};

GlobalConfig::GlobalConfig() : d_(std::make_unique<GlobalConfigPrivate>()) {}

GlobalConfig::~GlobalConfig() = default;

void GlobalConfig::load(const RawConfig &rawConfig, bool partial) {
    d_->load(rawConfig, partial);
    ++d_->generation;
}

void GlobalConfig::save(RawConfig &config) const { d_->save(config); }

bool GlobalConfig::safeSave(const std::string &path) const {
    return safeSaveAsIni(*d_, StandardPath::Type::PkgConfig, path);
}

const Configuration *GlobalConfig::config() const { return d_.get(); }

std::uint64_t generationOf(const GlobalConfig &config) {
    // The options are the private part itself.
    return static_cast<const GlobalConfigPrivate *>(config.config())->generation;
}

#define KEMRO_GLOBALCONFIG_ACCESSOR(Type, accessor, section, option)                               \
    Type GlobalConfig::accessor() const { return *d_->section->option; }

KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, triggerKeys, hotkey, triggerKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, enumerateWithTriggerKeys, hotkey, enumerateWithTriggerKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, altTriggerKeys, hotkey, altTriggerKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, activateKeys, hotkey, activateKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, deactivateKeys, hotkey, deactivateKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, enumerateForwardKeys, hotkey, enumerateForwardKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, enumerateBackwardKeys, hotkey, enumerateBackwardKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, enumerateSkipFirst, hotkey, enumerateSkipFirst)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, enumerateGroupForwardKeys, hotkey,
                            enumerateGroupForwardKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, enumerateGroupBackwardKeys, hotkey,
                            enumerateGroupBackwardKeys)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, togglePreeditKeys, hotkey, togglePreedit)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, defaultPrevPage, hotkey, prevPage)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, defaultNextPage, hotkey, nextPage)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, defaultPrevCandidate, hotkey, prevCandidate)
KEMRO_GLOBALCONFIG_ACCESSOR(const KeyList &, defaultNextCandidate, hotkey, nextCandidate)

KEMRO_GLOBALCONFIG_ACCESSOR(bool, activeByDefault, behavior, activeByDefault)
KEMRO_GLOBALCONFIG_ACCESSOR(PropertyPropagatePolicy, resetStateWhenFocusIn, behavior,
                            resetStateWhenFocusIn)
KEMRO_GLOBALCONFIG_ACCESSOR(PropertyPropagatePolicy, shareInputState, behavior, shareInputState)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, preeditEnabledByDefault, behavior, preeditEnabledByDefault)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, showInputMethodInformation, behavior, showInputMethodInformation)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, showInputMethodInformationWhenFocusIn, behavior,
                            showInputMethodInformationWhenFocusIn)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, compactInputMethodInformation, behavior,
                            compactInputMethodInformation)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, showFirstInputMethodInformation, behavior,
                            showFirstInputMethodInformation)
KEMRO_GLOBALCONFIG_ACCESSOR(int, defaultPageSize, behavior, defaultPageSize)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, overrideXkbOption, behavior, overrideXkbOption)
KEMRO_GLOBALCONFIG_ACCESSOR(const std::string &, customXkbOption, behavior, customXkbOption)
KEMRO_GLOBALCONFIG_ACCESSOR(const std::vector<std::string> &, enabledAddons, behavior,
                            enabledAddons)
KEMRO_GLOBALCONFIG_ACCESSOR(const std::vector<std::string> &, disabledAddons, behavior,
                            disabledAddons)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, preloadInputMethod, behavior, preloadInputMethod)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, allowInputMethodForPassword, behavior,
                            allowInputMethodForPassword)
KEMRO_GLOBALCONFIG_ACCESSOR(bool, showPreeditForPassword, behavior, showPreeditForPassword)
KEMRO_GLOBALCONFIG_ACCESSOR(int, autoSavePeriod, behavior, autoSavePeriod)

#undef KEMRO_GLOBALCONFIG_ACCESSOR

void GlobalConfig::setEnabledAddons(const std::vector<std::string> &addons) {
    d_->behavior.mutableValue().enabledAddons.setValue(addons);
    ++d_->generation;
}

void GlobalConfig::setDisabledAddons(const std::vector<std::string> &addons) {
    d_->behavior.mutableValue().disabledAddons.setValue(addons);
    ++d_->generation;
}

} // namespace kemro
