// Flags, a set of the bits of a flag enumeration.
#pragma once

#include <initializer_list>
#include <type_traits>

namespace kemro {

/// A set of the bits of a flag enumeration. Bits that have no enumerator pass through unchanged.
template <typename Enum>
class Flags {
    static_assert(std::is_enum_v<Enum>);

public:
    using Integer = std::underlying_type_t<Enum>;

    constexpr Flags() noexcept = default;
    constexpr Flags(Enum flag) noexcept : bits_(static_cast<Integer>(flag)) {}
    constexpr Flags(std::initializer_list<Enum> flags) noexcept {
        for (const Enum flag : flags) {
            *this |= flag;
        }
    }
    constexpr explicit Flags(Integer bits) noexcept : bits_(bits) {}

    constexpr Integer toInteger() const noexcept { return bits_; }
    constexpr explicit operator Integer() const noexcept { return bits_; }
    /// Whether any bit is set.
    constexpr explicit operator bool() const noexcept { return bits_ != 0; }

    /// Whether every one of `flags` is set.
    constexpr bool test(Flags flags) const noexcept { return (*this & flags) == flags; }
    /// Whether at least one of `flags` is set.
    constexpr bool testAny(Flags flags) const noexcept { return (bits_ & flags.bits_) != 0; }
    /// A copy without `flags`.
    [[nodiscard]] constexpr Flags unset(Flags flags) const noexcept { return *this & ~flags; }

    constexpr Flags operator~() const noexcept { return fromBits(~bits_); }
    constexpr Flags &operator|=(Flags other) noexcept { return *this = *this | other; }
    constexpr Flags &operator&=(Flags other) noexcept { return *this = *this & other; }
    constexpr Flags &operator^=(Flags other) noexcept { return *this = *this ^ other; }

    friend constexpr Flags operator|(Flags a, Flags b) noexcept {
        return fromBits(a.bits_ | b.bits_);
    }
    friend constexpr Flags operator&(Flags a, Flags b) noexcept {
        return fromBits(a.bits_ & b.bits_);
    }
    friend constexpr Flags operator^(Flags a, Flags b) noexcept {
        return fromBits(a.bits_ ^ b.bits_);
    }
    friend constexpr bool operator==(Flags, Flags) noexcept = default;

private:
    // Undoes the promotion that the built-in operators apply to narrow integers.
    static constexpr Flags fromBits(auto bits) noexcept {
        return Flags(static_cast<Integer>(bits));
    }

    Integer bits_ = 0;
};

} // namespace kemro
