// Storing and reading back the values of the built-in option types.

#include <kemro/config/marshall.h>

#include <kemro/config/configuration.h>
#include <kemro/utils/color.h>
#include <kemro/utils/i18nstring.h>
#include <kemro/utils/key.h>
#include <kemro/utils/semver.h>
#include <kemro/utils/stringutils.h>

#include <kemro/internal/leadingint.h>

namespace kemro {

void marshallOption(RawConfig &node, bool value) { node.setValue(value ? "True" : "False"); }

bool unmarshallOption(bool &value, const RawConfig &node, bool /*partial*/) {
    value = node.value() == "True";
    return value || node.value() == "False";
}

void marshallOption(RawConfig &node, int value) { node.setValue(std::to_string(value)); }

bool unmarshallOption(int &value, const RawConfig &node, bool /*partial*/) {
    const auto parsed = parseLeadingInt(node.value());
    if (parsed) {
        value = *parsed;
    }
    return parsed.has_value();
}

void marshallOption(RawConfig &node, const std::string &value) { node.setValue(value); }

bool unmarshallOption(std::string &value, const RawConfig &node, bool /*partial*/) {
    value = node.value();
    return true;
}

void marshallOption(RawConfig &node, const SemanticVersion &value) {
    node.setValue(value.toString());
}

bool unmarshallOption(SemanticVersion &value, const RawConfig &node, bool /*partial*/) {
    auto parsed = SemanticVersion::parse(node.value());
    if (parsed) {
        value = std::move(*parsed);
    }
    return parsed.has_value();
}

void marshallOption(RawConfig &node, const Key &value) { node.setValue(value.toString()); }

bool unmarshallOption(Key &value, const RawConfig &node, bool /*partial*/) {
    value = Key(node.value());
    return true;
}

void marshallOption(RawConfig &node, const Color &value) { node.setValue(value.toString()); }

bool unmarshallOption(Color &value, const RawConfig &node, bool /*partial*/) try {
    value.setFromString(node.value().c_str());
    return true;
} catch (const ColorParseException &) {
    return false;
}

void marshallOption(RawConfig &node, const I18NString &value) {
    node.setValue(value.defaultString());
    if (auto *parent = node.parent()) {
        for (const auto &[locale, text] : value.localizedStrings()) {
            parent->setValueByPath(stringutils::concat(node.name(), "[", locale, "]"), text);
        }
    }
}

bool unmarshallOption(I18NString &value, const RawConfig &node, bool /*partial*/) {
    value = I18NString(node.value());
    if (const RawConfig *parent = node.parent()) {
        const auto prefix = node.name() + "[";
        parent->visitSubItems([&](const RawConfig &sibling, const std::string &name) {
            if (name.starts_with(prefix) && name.ends_with(']')) {
                value.set(sibling.value(),
                          name.substr(prefix.size(), name.size() - prefix.size() - 1));
            }
            return true;
        });
    }
    return true;
}

void marshallOption(RawConfig &node, const Configuration &value) { value.save(node); }

bool unmarshallOption(Configuration &value, const RawConfig &node, bool partial) {
    value.load(node, partial);
    return true;
}

} // namespace kemro
