// InputMethodGroup, a named list of input methods with its default layout, and its items.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/log.h>

#include <memory>
#include <string>
#include <vector>

namespace kemro {

class InputMethodGroupItemPrivate;

/// One input method of a group, with the keyboard layout to use with it.
///
/// A moved-from item holds no state: it may only be destroyed or assigned to.
class KEMRO_EXPORT InputMethodGroupItem {
public:
    /// `name` is the unique name of an input method; the layout is empty.
    explicit InputMethodGroupItem(const std::string &name);
    InputMethodGroupItem(const InputMethodGroupItem &other);
    InputMethodGroupItem(InputMethodGroupItem &&other) noexcept;
    InputMethodGroupItem &operator=(const InputMethodGroupItem &other);
    InputMethodGroupItem &operator=(InputMethodGroupItem &&other) noexcept;
    virtual ~InputMethodGroupItem();

    const std::string &name() const;
    /// Empty for the group's default layout.
    const std::string &layout() const;
    InputMethodGroupItem &setLayout(const std::string &layout);

private:
    std::unique_ptr<InputMethodGroupItemPrivate> d_;
};

/// Prints "InputMethodGroupItem(<name>,layout=<layout>)".
KEMRO_EXPORT LogMessageBuilder &operator<<(LogMessageBuilder &builder,
                                           const InputMethodGroupItem &item);

class InputMethodGroupPrivate;

/// A named, ordered list of input methods with a default keyboard layout. The first input method
/// is used while a context is inactive, the default input method while it is active. Items need
/// not be unique nor name known input methods: the input method manager filters them.
///
/// A moved-from group holds no state: it may only be destroyed or assigned to.
class KEMRO_EXPORT InputMethodGroup {
public:
    explicit InputMethodGroup(const std::string &name);
    InputMethodGroup(const InputMethodGroup &other);
    InputMethodGroup(InputMethodGroup &&other) noexcept;
    InputMethodGroup &operator=(const InputMethodGroup &other);
    InputMethodGroup &operator=(InputMethodGroup &&other) noexcept;
    virtual ~InputMethodGroup();

    const std::string &name() const;

    std::vector<InputMethodGroupItem> &inputMethodList();
    const std::vector<InputMethodGroupItem> &inputMethodList() const;

    /// With two or more items the default is never the first one: naming the first item, or one
    /// that is not listed, makes the second item the default. With one item it is that item, and
    /// without items it is empty.
    void setDefaultInputMethod(const std::string &inputMethod);
    const std::string &defaultInputMethod() const;

    void setDefaultLayout(const std::string &layout);
    const std::string &defaultLayout() const;

    /// The layout of the first item of that name, which may be empty; empty when none has it.
    const std::string &layoutFor(const std::string &inputMethod) const;

private:
    std::unique_ptr<InputMethodGroupPrivate> d_;
};

} // namespace kemro
