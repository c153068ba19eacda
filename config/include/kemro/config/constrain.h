// The constraints of an option: none, an integer range, what a key may be, and list items.
#pragma once

#include <kemro/config/rawconfig.h>
#include <kemro/utils/export.h>
#include <kemro/utils/flags.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// A constraint decides with `check` which values an `Option` accepts, and tells configuration tools
// about that with `dumpDescription`.
namespace kemro {

class Key;

template <typename T>
struct NoConstrain {
    bool check(const T & /*value*/) const { return true; }
    void dumpDescription(RawConfig & /*node*/) const {}
};

/// Accepts a range, both ends included.
class KEMRO_EXPORT IntConstrain {
public:
    explicit IntConstrain(int min = std::numeric_limits<int>::min(),
                          int max = std::numeric_limits<int>::max())
        : min_(min), max_(max) {}

    bool check(int value) const { return value >= min_ && value <= max_; }
    void dumpDescription(RawConfig &node) const;

private:
    int min_;
    int max_;
};

enum class KeyConstrainFlag : std::uint32_t {
    /// The key may itself be a modifier key.
    AllowModifierOnly = 0x1,
    /// The key may come without modifier states.
    AllowModifierLess = 0x2,
};
using KeyConstrainFlags = Flags<KeyConstrainFlag>;

/// Without flags, accepts only modifiers combined with a key that is no modifier.
class KEMRO_EXPORT KeyConstrain {
public:
    explicit KeyConstrain(KeyConstrainFlags flags = {}) : flags_(flags) {}

    bool check(const Key &key) const;
    void dumpDescription(RawConfig &node) const;

private:
    KeyConstrainFlags flags_;
};

/// Accepts a list all of whose items `Sub` accepts.
template <typename Sub>
class ListConstrain {
public:
    explicit ListConstrain(Sub sub = Sub()) : sub_(std::move(sub)) {}

    template <typename T>
    bool check(const std::vector<T> &items) const {
        return std::ranges::all_of(items, [this](const T &item) { return sub_.check(item); });
    }

    void dumpDescription(RawConfig &node) const {
        sub_.dumpDescription(*node.get("ListConstrain", true));
    }

private:
    Sub sub_;
};

} // namespace kemro
