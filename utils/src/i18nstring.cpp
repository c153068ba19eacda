// Texts with translations: storing them and matching a locale name.

#include <kemro/utils/i18nstring.h>

#include <kemro/internal/ascii.h>
#include <kemro/internal/environment.h>

namespace kemro {
namespace {

/// The parts of a locale name, each with the separator that introduces it.
struct LocaleParts {
    std::string language;
    std::string territory;
    std::string modifier;
};

LocaleParts parseLocale(std::string_view locale) {
    using namespace ascii;
    LocaleParts parts;
    parts.language =
        takeWhile(locale, [](char c) { return !isSpace(c) && c != '.' && c != '@' && c != '_'; });
    if (take(locale, '_')) {
        parts.territory.append("_").append(takeWhile(locale, isUpper));
    }
    if (take(locale, '.')) {
        takeWhile(locale, [](char c) { return isAlphanumeric(c) || c == '-' || c == '_'; });
    }
    if (locale.starts_with('@')) {
        parts.modifier = locale;
    }
    return parts;
}

} // namespace

I18NString::~I18NString() = default;

void I18NString::set(std::string text, const std::string &locale) {
    (locale.empty() ? default_ : translations_[locale]) = std::move(text);
}

void I18NString::clear() noexcept {
    default_.clear();
    translations_.clear();
}

const std::string &I18NString::match(const std::string &locale) const {
    const auto [language, territory, modifier] =
        parseLocale(locale == "system" ? environmentValue("KEMRO_LOCALE") : locale);
    if (language.empty()) {
        return default_;
    }
    for (const auto &name : {language + territory + modifier, language + territory, language}) {
        if (const auto found = translations_.find(name); found != translations_.end()) {
            return found->second;
        }
    }
    return default_;
}

} // namespace kemro
