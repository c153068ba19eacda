// Turns an input method description into its entry.

#include "inputmethodinfo.h"

namespace kemro {

std::optional<InputMethodEntry> entryFromDescription(const std::string &uniqueName,
                                                     const RawConfig &description) {
    InputMethodInfo info;
    info.load(description);
    const auto &base = *info.inputMethod;
    if (!*base.enable) {
        return std::nullopt;
    }
    const auto &name = *base.name;
    InputMethodEntry entry(uniqueName, name.match("system"), *base.languageCode, *base.addon);
    const auto &language = *base.languageCode;
    // Only a translation for the language that it writes is the input method's own name.
    if (!language.empty() && language != "*") {
        if (const auto &native = name.match(language); native != name.defaultString()) {
            entry.setNativeName(native);
        }
    }
    entry.setIcon(*base.icon).setLabel(*base.label).setConfigurable(*base.configurable);
    return entry;
}

} // namespace kemro
