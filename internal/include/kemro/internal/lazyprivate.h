// Helpers for private parts that are made on the first change.
#pragma once

#include <memory>

namespace kemro {

// For classes whose private part is made on the first change: most objects of such a class stay
// blank, and each would otherwise cost an allocation. Such a class reads its blank state without
// a private part, never from a blank shared between objects, so that every reference it hands
// out names its own storage.

/// The private part for a change, made if there was none.
template <typename Private>
Private &lazyMade(std::unique_ptr<Private> &d) {
    if (!d) {
        d = std::make_unique<Private>();
    }
    return *d;
}

/// A copy of another object's private part; none where it has none.
template <typename Private>
std::unique_ptr<Private> lazyCopy(const std::unique_ptr<Private> &d) {
    return d ? std::make_unique<Private>(*d) : nullptr;
}

/// Copies another object's private part over this one's, making this one's if it had none; false
/// when the other has none, which leaves the caller to reset its own object.
template <typename Private>
bool lazyAssign(std::unique_ptr<Private> &d, const std::unique_ptr<Private> &other) {
    if (!other) {
        return false;
    }
    if (d) {
        *d = *other;
    } else {
        d = lazyCopy(other);
    }
    return true;
}

} // namespace kemro
