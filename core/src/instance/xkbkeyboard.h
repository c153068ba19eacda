// Keyboard layouts and Compose on top of libxkbcommon, in two parts: what the instance keeps once
// (the keyboard context, the Compose table of the locale, the keymaps per display and what the
// front ends report of each display's keyboard; xkbkeyboard.cpp), and what each input context
// keeps (its Compose state and the keyboard state of a layout of its own;
// xkbkeyboard_context.cpp).
#pragma once

#include <kemro/utils/key.h>
#include <kemro/utils/keysym.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct xkb_compose_state;
struct xkb_compose_table;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kemro {

class GlobalConfig;

namespace xkb {

/// Releases this owner's reference.
struct Unref {
    void operator()(xkb_compose_state *state) const noexcept;
    void operator()(xkb_compose_table *table) const noexcept;
    void operator()(xkb_context *context) const noexcept;
    void operator()(xkb_keymap *keymap) const noexcept;
    void operator()(xkb_state *state) const noexcept;
};

template <typename T>
using Ptr = std::unique_ptr<T, Unref>;

} // namespace xkb

/// What a front end reports of a display's keyboard.
struct XkbParameters {
    std::string rules;
    std::string model;
    std::string options;

    friend bool operator==(const XkbParameters &, const XkbParameters &) = default;
};

/// The modifiers that a display reports held, latched and locked.
struct XkbStateMask {
    std::uint32_t depressed = 0;
    std::uint32_t latched = 0;
    std::uint32_t locked = 0;

    friend bool operator==(const XkbStateMask &, const XkbStateMask &) = default;
};

/// `LC_ALL`, else `LC_CTYPE`, else `LANG`, set to the empty string included; else "C".
std::string composeLocale();

/// The instance-wide part.
class XkbKeyboard {
public:
    /// Opens the keyboard context and the Compose table of `composeLocale()`. The keymaps take
    /// their options from `config` when it overrides them, and `config` must outlive this.
    explicit XkbKeyboard(const GlobalConfig &config);
    ~XkbKeyboard();

    XkbKeyboard(const XkbKeyboard &) = delete;
    XkbKeyboard &operator=(const XkbKeyboard &) = delete;

    /// Null when none could be made.
    xkb_compose_table *composeTable() const noexcept { return composeTable_.get(); }

    /// The keymap of `layout` and `variant` for `display`, compiled on first use and cached, null
    /// when it does not compile.
    xkb_keymap *keymap(const std::string &display, const std::string &layout,
                       const std::string &variant);
    /// Forgets every keymap, as a configuration reload must.
    void clearKeymaps() noexcept { keymaps_.clear(); }

    /// Returns whether the change may have made custom states stale: then every context whose
    /// display `reachedBy` the change must drop its own.
    bool setParameters(const std::string &display, XkbParameters parameters);
    /// Whether keymaps of `display` may have been made with the parameters of `changed`: it is
    /// that display, or one without parameters of its own.
    bool reachedBy(const std::string &display, const std::string &changed) const;

    void updateStateMask(const std::string &display, XkbStateMask mask);
    void clearStateMask(const std::string &display);
    /// Null when the display reported none.
    const XkbStateMask *stateMask(const std::string &display) const;

private:
    const XkbParameters &parametersFor(const std::string &display) const;

    const GlobalConfig &config_;
    // The Compose table and the keymaps hold the context.
    xkb::Ptr<xkb_context> context_;
    xkb::Ptr<xkb_compose_table> composeTable_;
    // Per display, by layout "-" variant; null for what does not compile. Keyboard states hold
    // their keymap, so a cache may be cleared under them.
    std::unordered_map<std::string, std::unordered_map<std::string, xkb::Ptr<xkb_keymap>>> keymaps_;
    // Ordered, so that the display that stands in for those without parameters is always the same.
    std::map<std::string, XkbParameters, std::less<>> parameters_;
    std::unordered_map<std::string, XkbStateMask> stateMasks_;
};

/// The layout of its own that an input method asks for: the group item's layout, else what
/// follows "keyboard-" in its name; empty for none.
std::string customLayoutFor(std::string_view itemLayout, std::string_view inputMethod);

/// The part of one input context. Every operation on the custom state needs one (`customState`
/// not null).
class XkbContextState {
public:
    /// The Compose state is made from the keyboard's table, when it has one.
    explicit XkbContextState(const XkbKeyboard &keyboard);
    ~XkbContextState();

    XkbContextState(const XkbContextState &) = delete;
    XkbContextState &operator=(const XkbContextState &) = delete;

    /// What Compose makes of `sym`.
    static constexpr auto consumed = static_cast<std::uint32_t>(-1);
    /// 0 when Compose does not handle the key, the code point of the composed character, or
    /// `consumed` when it took the key without output.
    std::uint32_t processCompose(KeySym sym);
    /// "" when Compose does not handle the key, no value when it took the key without output,
    /// otherwise the composed text.
    std::optional<std::string> processComposeString(KeySym sym);
    bool isComposing() const;
    void resetCompose();

    /// The state of `layout` (layout, or layout "-" variant) on `display`, made afresh when the
    /// layout changed or `refresh` is set; null when `layout` is empty or the group's default
    /// layout, or when its keymap does not compile.
    xkb_state *customState(const std::string &layout, const std::string &defaultLayout,
                           XkbKeyboard &keyboard, const std::string &display, bool refresh);
    xkb_state *customState() const noexcept { return customState_.get(); }
    const std::string &customLayout() const noexcept { return customLayout_; }
    bool modifiersTaken() const noexcept { return modifiersTaken_; }
    /// Back to the display's layout until `customState` makes the state again.
    void resetXkbState();

    /// On activation of an engine: the display's masks as they are.
    void applyActivationMask(const XkbStateMask &display);
    /// Before a key reaches the engines: the held modifiers come from the display until it has
    /// once reported none held, and from the state's own key updates after that.
    void applyKeyMask(const XkbStateMask &display);
    /// The modifiers in effect, in the display's bits.
    std::uint32_t effectiveModifiers() const;
    /// The state's own held, latched and locked modifiers.
    XkbStateMask modifiers() const;
    /// The key that the layout gives for the code of `rawKey`, with the modifiers in effect as
    /// its states, and the repeat bit kept when the code repeats.
    Key translate(const Key &rawKey) const;
    /// The character that the layout gives for `code`; 0 for none.
    std::uint32_t utf32(int code) const;
    void feedKey(int code, bool isRelease);

private:
    /// Sets the state's modifiers to `mask`, and its layout to the first.
    void updateMask(const XkbStateMask &mask);

    // The custom state holds its keymap, and the Compose state its table.
    xkb::Ptr<xkb_compose_state> composeState_;
    xkb::Ptr<xkb_state> customState_;
    std::string customLayout_;
    bool modifiersTaken_ = false;
    /// What the state was last set to, while no key has changed it since; none otherwise.
    std::optional<XkbStateMask> appliedMask_;
};

} // namespace kemro
