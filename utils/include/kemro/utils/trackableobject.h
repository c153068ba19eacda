// TrackableObject and the references to it that turn null when it is destroyed.
#pragma once

#include <kemro/utils/export.h>

#include <memory>

namespace kemro {

template <typename T>
class TrackableObject;

/// A pointer that turns null when its object is destroyed. It never keeps the object alive.
template <typename T>
class KEMRO_EXPORT TrackableObjectReference {
public:
    TrackableObjectReference() = default;

    bool isValid() const noexcept { return !token_.expired(); }
    T *get() const noexcept { return isValid() ? object_ : nullptr; }
    void unwatch() noexcept { *this = {}; }

private:
    friend class TrackableObject<T>;

    TrackableObjectReference(const std::shared_ptr<bool> &token, T *object) noexcept
        : token_(token), object_(object) {}

    std::weak_ptr<bool> token_;
    T *object_ = nullptr;
};

/// Base class of a class `T` whose objects can be watched, however they are owned.
template <typename T>
class KEMRO_EXPORT TrackableObject {
public:
    TrackableObject() = default;
    virtual ~TrackableObject() = default;

    TrackableObject(const TrackableObject &) = delete;
    TrackableObject &operator=(const TrackableObject &) = delete;

    TrackableObjectReference<T> watch() noexcept { return {token_, static_cast<T *>(this)}; }

protected:
    /// References normally stay valid until the derived destructor has finished. A destructor that
    /// may run foreign code calls this first, so that such code finds the object gone.
    void invalidateReferences() noexcept { token_.reset(); }

private:
    std::shared_ptr<bool> token_ = std::make_shared<bool>();
};

} // namespace kemro
