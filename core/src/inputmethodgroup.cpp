// Input method groups and their items.

#include <kemro/core/inputmethodgroup.h>

#include <algorithm>
#include <utility>

namespace kemro {

// Implements groups as ordered lists of items, each item pairing an input method name with a
// layout. Groups and items both keep their data in a private object, which copying duplicates and
// moving hands over. The order of the list carries meaning: setDefaultInputMethod treats the first
// item differently from the others. Callers edit the list directly through inputMethodList() and
// then call setDefaultInputMethod to bring the default back in line with it.
class InputMethodGroupItemPrivate {
public:
    std::string name;
    std::string layout;
};

InputMethodGroupItem::InputMethodGroupItem(const std::string &name)
    : d_(std::make_unique<InputMethodGroupItemPrivate>()) {
    d_->name = name;
}

// Builds a new private object from the other's, so later changes to one item do not show in the
// other. The other item must still hold its data, which it does not after being moved from.
InputMethodGroupItem::InputMethodGroupItem(const InputMethodGroupItem &other)
    : d_(std::make_unique<InputMethodGroupItemPrivate>(*other.d_)) {}

InputMethodGroupItem::InputMethodGroupItem(InputMethodGroupItem &&other) noexcept = default;

InputMethodGroupItem &InputMethodGroupItem::operator=(const InputMethodGroupItem &other) {
    if (this != &other) {
        // The copy is finished before the old object is released, so an exception while copying
        // leaves this item as it was.
        d_ = std::make_unique<InputMethodGroupItemPrivate>(*other.d_);
    }
    return *this;
}

InputMethodGroupItem &
InputMethodGroupItem::operator=(InputMethodGroupItem &&other) noexcept = default;

InputMethodGroupItem::~InputMethodGroupItem() = default;

const std::string &InputMethodGroupItem::name() const { return d_->name; }
const std::string &InputMethodGroupItem::layout() const { return d_->layout; }

InputMethodGroupItem &InputMethodGroupItem::setLayout(const std::string &layout) {
    d_->layout = layout;
    return *this;
}

LogMessageBuilder &operator<<(LogMessageBuilder &builder, const InputMethodGroupItem &item) {
    return builder << "InputMethodGroupItem(" << item.name() << ",layout=" << item.layout() << ")";
}

class InputMethodGroupPrivate {
public:
    std::string name;
    std::vector<InputMethodGroupItem> inputMethodList;
    std::string defaultInputMethod;
    std::string defaultLayout;
};

InputMethodGroup::InputMethodGroup(const std::string &name)
    : d_(std::make_unique<InputMethodGroupPrivate>()) {
    d_->name = name;
}

InputMethodGroup::InputMethodGroup(const InputMethodGroup &other)
    : d_(std::make_unique<InputMethodGroupPrivate>(*other.d_)) {}

InputMethodGroup::InputMethodGroup(InputMethodGroup &&other) noexcept = default;

InputMethodGroup &InputMethodGroup::operator=(const InputMethodGroup &other) {
    if (this != &other) {
        d_ = std::make_unique<InputMethodGroupPrivate>(*other.d_);
    }
    return *this;
}

InputMethodGroup &InputMethodGroup::operator=(InputMethodGroup &&other) noexcept = default;

InputMethodGroup::~InputMethodGroup() = default;

const std::string &InputMethodGroup::name() const { return d_->name; }

// Changes made through this reference do not touch the default input method, which may then name
// an item that is gone until setDefaultInputMethod is called again.
std::vector<InputMethodGroupItem> &InputMethodGroup::inputMethodList() {
    return d_->inputMethodList;
}

const std::vector<InputMethodGroupItem> &InputMethodGroup::inputMethodList() const {
    return d_->inputMethodList;
}

// Stores the requested name only if it is listed and is not the first item's; otherwise the second
// item is taken. With the items keyboard-us, a, b, asking for "b" gives b, while "keyboard-us" or
// an unlisted name gives a. A single item is its own default whatever was asked, and an empty list
// clears the default.
void InputMethodGroup::setDefaultInputMethod(const std::string &inputMethod) {
    const auto &items = d_->inputMethodList;
    if (items.empty()) {
        d_->defaultInputMethod.clear();
        return;
    }
    const bool listed = std::ranges::any_of(
        items, [&](const InputMethodGroupItem &item) { return item.name() == inputMethod; });
    if (items.size() == 1) {
        d_->defaultInputMethod = items[0].name();
    } else if (!listed || items[0].name() == inputMethod) {
        d_->defaultInputMethod = items[1].name();
    } else {
        d_->defaultInputMethod = inputMethod;
    }
}

const std::string &InputMethodGroup::defaultInputMethod() const { return d_->defaultInputMethod; }

void InputMethodGroup::setDefaultLayout(const std::string &layout) { d_->defaultLayout = layout; }

const std::string &InputMethodGroup::defaultLayout() const { return d_->defaultLayout; }

const std::string &InputMethodGroup::layoutFor(const std::string &inputMethod) const {
    // Static because the method returns a reference, which would dangle if it referred to a local
    // string.
    static const std::string none;
    const auto &items = d_->inputMethodList;
    // The first item of that name decides if the list repeats it. An unlisted name and an item
    // with no layout both give an empty string, so callers cannot tell them apart.
    const auto found = std::ranges::find(items, inputMethod, &InputMethodGroupItem::name);
    return found == items.end() ? none : found->layout();
}

} // namespace kemro
