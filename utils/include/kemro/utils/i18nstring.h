// I18NString, a text with its own translations by locale.
#pragma once

#include <kemro/utils/export.h>

#include <string>
#include <unordered_map>
#include <utility>

namespace kemro {

/// A text that carries its own translations, as description files give them.
class KEMRO_EXPORT I18NString {
public:
    using Translations = std::unordered_map<std::string, std::string>;

    I18NString() = default;
    explicit I18NString(std::string defaultText) : default_(std::move(defaultText)) {}
    virtual ~I18NString();

    I18NString(const I18NString &) = default;
    I18NString(I18NString &&) noexcept = default;
    I18NString &operator=(const I18NString &) = default;
    I18NString &operator=(I18NString &&) noexcept = default;

    const std::string &defaultString() const noexcept { return default_; }
    /// The translations by locale name.
    const Translations &localizedStrings() const noexcept { return translations_; }

    /// Sets the text of a locale; the empty locale stands for the default text.
    void set(std::string text, const std::string &locale = {});
    void clear() noexcept;

    /// The best text for a locale of the form `lang[_TERRITORY][.codeset][@modifier]`: it tries
    /// that name without the codeset, then without the modifier, then the language alone, and falls
    /// back to the default text. "system" stands for the value of `KEMRO_LOCALE`.
    const std::string &match(const std::string &locale = "system") const;

    bool operator==(const I18NString &) const = default;

private:
    std::string default_;
    Translations translations_;
};

} // namespace kemro
