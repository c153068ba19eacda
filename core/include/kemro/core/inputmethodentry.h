// InputMethodEntry, one input method as the framework knows it, and an engine's data on it.
#pragma once

#include <kemro/core/export.h>

#include <memory>
#include <string>

namespace kemro {

/// Data of an engine's own that it attaches to the entries it makes. The entry owns it.
class KEMRO_EXPORT InputMethodEntryUserData {
public:
    virtual ~InputMethodEntryUserData();
};

class InputMethodEntryPrivate;

/// One input method as the framework knows it: its names, icon, label, language and the engine
/// addon that implements it. Groups and the profile refer to it by its unique name. The
/// description file of an input method: docs/addons.md, installed as share/doc/Kemro5/addons.md,
/// section 3.
///
/// Movable, not copyable; a moved-from entry holds no state: it may only be destroyed or assigned
/// to.
class KEMRO_EXPORT InputMethodEntry {
public:
    InputMethodEntry(const std::string &uniqueName, const std::string &name,
                     const std::string &languageCode, const std::string &addon);
    InputMethodEntry(InputMethodEntry &&other) noexcept;
    InputMethodEntry &operator=(InputMethodEntry &&other) noexcept;
    virtual ~InputMethodEntry();

    InputMethodEntry(const InputMethodEntry &) = delete;
    InputMethodEntry &operator=(const InputMethodEntry &) = delete;

    // The setters return the entry, so that calls chain.
    InputMethodEntry &setNativeName(const std::string &nativeName);
    InputMethodEntry &setIcon(const std::string &icon);
    InputMethodEntry &setLabel(const std::string &label);
    InputMethodEntry &setConfigurable(bool configurable);

    /// Takes ownership; an earlier object is destroyed.
    void setUserData(std::unique_ptr<InputMethodEntryUserData> userData);
    InputMethodEntryUserData *userData() const;

    const std::string &uniqueName() const;
    /// The display name.
    const std::string &name() const;
    /// The name in the input method's own language; empty when it equals the display name.
    const std::string &nativeName() const;
    const std::string &icon() const;
    /// A short label for status displays.
    const std::string &label() const;
    /// The language that it writes: "*" for any, empty for none.
    const std::string &languageCode() const;
    /// The unique name of the engine addon.
    const std::string &addon() const;
    bool isConfigurable() const;

    /// A plain layout of the keyboard addon: the unique name begins with "keyboard-" and the
    /// addon is "keyboard".
    bool isKeyboard() const;

private:
    std::unique_ptr<InputMethodEntryPrivate> d_;
};

} // namespace kemro
