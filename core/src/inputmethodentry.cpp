// Input method entries: their names, icon, label, language, addon and user data.

#include <kemro/core/inputmethodentry.h>

#include <utility>

namespace kemro {

// Keeps the data of one input method in a private object that the entry reaches through d_. The
// constructor stores the four strings it is given, the setters that return the entry can be
// chained for the rest, and the getters return references into the private object. Those
// references last only as long as that object does.
InputMethodEntryUserData::~InputMethodEntryUserData() = default;

class InputMethodEntryPrivate {
public:
    std::string uniqueName;
    std::string name;
    std::string nativeName;
    std::string icon;
    std::string label;
    std::string languageCode;
    std::string addon;
    bool configurable = false;
    // Held by unique ownership, so the private data cannot be copied; an entry changes place only
    // by being moved.
    std::unique_ptr<InputMethodEntryUserData> userData;
};

InputMethodEntry::InputMethodEntry(const std::string &uniqueName, const std::string &name,
                                   const std::string &languageCode, const std::string &addon)
    : d_(std::make_unique<InputMethodEntryPrivate>()) {
    d_->uniqueName = uniqueName;
    d_->name = name;
    d_->languageCode = languageCode;
    d_->addon = addon;
}

// Hands over the private object itself. The entry moved from has no data left, so its getters and
// setters must not be called until another entry is assigned to it.
InputMethodEntry::InputMethodEntry(InputMethodEntry &&other) noexcept = default;

InputMethodEntry &InputMethodEntry::operator=(InputMethodEntry &&other) noexcept = default;

InputMethodEntry::~InputMethodEntry() = default;

InputMethodEntry &InputMethodEntry::setNativeName(const std::string &nativeName) {
    d_->nativeName = nativeName;
    return *this;
}

InputMethodEntry &InputMethodEntry::setIcon(const std::string &icon) {
    d_->icon = icon;
    return *this;
}

InputMethodEntry &InputMethodEntry::setLabel(const std::string &label) {
    d_->label = label;
    return *this;
}

InputMethodEntry &InputMethodEntry::setConfigurable(bool configurable) {
    d_->configurable = configurable;
    return *this;
}

// Takes ownership and destroys the object held before, so pointers obtained earlier from
// userData() dangle afterwards.
void InputMethodEntry::setUserData(std::unique_ptr<InputMethodEntryUserData> userData) {
    d_->userData = std::move(userData);
}

// Lends the object without giving up ownership; null while none has been set.
InputMethodEntryUserData *InputMethodEntry::userData() const { return d_->userData.get(); }

const std::string &InputMethodEntry::uniqueName() const { return d_->uniqueName; }
const std::string &InputMethodEntry::name() const { return d_->name; }
const std::string &InputMethodEntry::nativeName() const { return d_->nativeName; }
const std::string &InputMethodEntry::icon() const { return d_->icon; }
const std::string &InputMethodEntry::label() const { return d_->label; }
const std::string &InputMethodEntry::languageCode() const { return d_->languageCode; }
const std::string &InputMethodEntry::addon() const { return d_->addon; }
bool InputMethodEntry::isConfigurable() const { return d_->configurable; }

// Both tests must hold: "keyboard-us" from addon "keyboard" counts, while the same name from
// another addon does not.
bool InputMethodEntry::isKeyboard() const {
    return d_->uniqueName.starts_with("keyboard-") && d_->addon == "keyboard";
}

} // namespace kemro
