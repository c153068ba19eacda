// A configuration with every kind of option.
#pragma once

#include <kemro/config/externaloption.h>
#include <kemro/config/option.h>
#include <kemro/utils/color.h>
#include <kemro/utils/i18nstring.h>
#include <kemro/utils/key.h>
#include <kemro/utils/semver.h>

namespace kemro::test {

enum class Side { Left, Right, Both };
KEMRO_CONFIG_ENUM_NAMES(Side, "Left", "Right", "Both");

// Writes out the constraint and marshaller arguments so that a member can name just the value type
// and the fourth argument, the annotation.
template <typename T, typename Annotation>
using Annotated = Option<T, NoConstrain<T>, DefaultMarshaller<T>, Annotation>;
using KeyListOption = Option<KeyList, ListConstrain<KeyConstrain>>;

class ItemConfig : public Configuration {
    KEMRO_CONFIGURATION(ItemConfig);

    Option<std::string> name{this, "Name", "Item name", "unnamed"};
};

class PanelConfig : public Configuration {
    KEMRO_CONFIGURATION(PanelConfig);

    // Lets a panel with its own row count serve as a default inside a member initializer. The
    // counts 5 and 2 used below differ from the 1 that Rows starts with, so a nested default can
    // be told from the plain one.
    static PanelConfig withRows(int count) {
        PanelConfig panel;
        panel.rows.setValue(count);
        return panel;
    }

    Option<int, IntConstrain> rows{this, "Rows", "Row count", 1, IntConstrain(1)};
    Option<std::vector<ItemConfig>> items{this, "Items", "Panel items"};
};

// Carries a second text under "de", so the default of the Title option holds more than one
// language.
inline I18NString sampleTitle() {
    I18NString title("Title");
    title.set("Titel", "de");
    return title;
}

class SampleConfig : public Configuration {
    KEMRO_CONFIGURATION(SampleConfig);

    Option<bool> enabled{this, "Enabled", "Switched on", true};
    Option<PanelConfig> panel{this, "Panel", "The panel", PanelConfig::withRows(5)};
    Option<int, IntConstrain> period{this, "Period", "Minutes", 30, IntConstrain(0, 1440)};
    Option<I18NString> title{this, "Title", "Shown name", sampleTitle()};
    Option<SemanticVersion> version{this, "Version", "Release"};
    Option<Color> color{this, "Color", "Text colour", Color(255, 128, 0)};
    // The two empty braces fill the constraint and marshaller places, since the annotation comes
    // after them.
    Annotated<Side, ToolTipAnnotation> side{
        this, "Side", "Placement", Side::Right, {}, {}, ToolTipAnnotation("Where it goes")};
    KeyListOption hotkeys{this, "Hotkeys", "Combinations", {Key("Super+Shift+space")}};
    // The default is a modifier on its own, the case that AllowModifierOnly names; hotkeys passes
    // no such flags.
    Option<Key, KeyConstrain> toggle{
        this, "Toggle", "Any key", Key("Shift_L"),
        KeyConstrain({KeyConstrainFlag::AllowModifierOnly, KeyConstrainFlag::AllowModifierLess})};
    // The blank in "a b" tells one value with a blank apart from two values.
    Annotated<std::vector<std::string>, HideInDescriptionAnnotation<>> hidden{
        this, "Hidden", "Not described", {"a b", "c"}};
    Option<std::vector<PanelConfig>> extras{
        this, "Extras", "More panels", {PanelConfig::withRows(2)}};
    ExternalOption editor{this, "Editor", "Open the editor", "editor-program"};
    SubConfigOption addon{this, "Addon", "Addon settings", "addon/sample"};
};

} // namespace kemro::test
