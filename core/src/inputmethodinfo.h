// The description file of one input method, "inputmethod/<unique name>.conf" in the package data
// directories, and the entry that it gives.
#pragma once

#include <kemro/config/option.h>
#include <kemro/core/inputmethodentry.h>
#include <kemro/utils/i18nstring.h>

#include <optional>
#include <string>

namespace kemro {

class InputMethodInfoBase : public Configuration {
    KEMRO_CONFIGURATION(InputMethodInfoBase);

    Option<I18NString> name{this, "Name", "Name"};
    Option<std::string> icon{this, "Icon", "Icon"};
    Option<std::string> label{this, "Label", "Label"};
    Option<std::string> languageCode{this, "LangCode", "Language Code"};
    Option<std::string> addon{this, "Addon", "Addon"};
    Option<bool> configurable{this, "Configurable", "Configurable", false};
    Option<bool> enable{this, "Enable", "Enable", true};
};

class InputMethodInfo : public Configuration {
    KEMRO_CONFIGURATION(InputMethodInfo);

    Option<InputMethodInfoBase> inputMethod{this, "InputMethod", "Input Method"};
};

/// The entry that a description describes; none when it is switched off. Whether the entry is
/// acceptable is for the caller to decide.
std::optional<InputMethodEntry> entryFromDescription(const std::string &uniqueName,
                                                     const RawConfig &description);

} // namespace kemro
