// Option, a typed configuration value with its default, constraint, marshaller and annotation.
#pragma once

#include <kemro/config/annotation.h>
#include <kemro/config/configuration.h>
#include <kemro/config/constrain.h>
#include <kemro/config/marshall.h>
#include <kemro/config/optionbase.h>
#include <kemro/config/optiontraits.h>
#include <kemro/config/rawconfig.h>

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kemro {

/// An option that holds a value and its default. `Constrain` decides which values are acceptable,
/// `Marshaller` how they are stored, and `Annotation` what else configuration tools are told.
template <typename T, typename Constrain = NoConstrain<T>,
          typename Marshaller = DefaultMarshaller<T>, typename Annotation = NoAnnotation>
class Option : public OptionBaseV3 {
    static constexpr bool holdsConfiguration = std::derived_from<T, Configuration>;

public:
    /// Throws `std::invalid_argument` when the constraint refuses the default.
    Option(Configuration *parent, std::string path, std::string description,
           const T &defaultValue = T(), Constrain constrain = Constrain(),
           Marshaller marshaller = Marshaller(), Annotation annotation = Annotation())
        : OptionBaseV3(parent, std::move(path), std::move(description)),
          defaultValue_(defaultValue), value_(defaultValue), marshaller_(std::move(marshaller)),
          constrain_(std::move(constrain)), annotation_(std::move(annotation)) {
        if (!constrain_.check(defaultValue_)) {
            throw std::invalid_argument("defaultValue doesn't satisfy constrain");
        }
    }

    const T &value() const noexcept { return value_; }
    const T &operator*() const noexcept { return value_; }
    const T *operator->() const noexcept { return &value_; }
    const T &defaultValue() const noexcept { return defaultValue_; }

    /// Gives false, and keeps the current value, when the constraint refuses the new one.
    bool setValue(T value) {
        if (!constrain_.check(value)) {
            return false;
        }
        value_ = std::move(value);
        return true;
    }

    /// For changes in place, such as to a nested option. The constraint is not consulted.
    T &mutableValue() noexcept { return value_; }

    std::string typeString() const override { return OptionTypeName<T>::get(); }
    void reset() override { value_ = defaultValue_; }
    bool isDefault() const override { return value_ == defaultValue_; }
    void marshall(RawConfig &node) const override { marshaller_.marshall(node, value_); }

    /// Unless `partial`, what the node of a nested configuration leaves out takes the default of
    /// that configuration's class, not that of this option.
    bool unmarshall(const RawConfig &node, bool partial) override {
        T candidate = partial ? T(value_) : T();
        return marshaller_.unmarshall(candidate, node, partial) && setValue(std::move(candidate));
    }

    std::unique_ptr<Configuration> subConfigSkeleton() const override {
        return details::makeSkeleton(defaultValue_);
    }

    bool equalTo(const OptionBase &other) const override {
        const auto *same = dynamic_cast<const Option *>(&other);
        return same && value_ == same->value_;
    }

    void copyFrom(const OptionBase &other) override {
        if (const auto *same = dynamic_cast<const Option *>(&other)) {
            value_ = same->value_;
        }
    }

    bool skipDescription() const override { return annotation_.skipDescription(); }
    bool skipSave() const override { return false; }

    void dumpDescription(RawConfig &node) const override {
        OptionBaseV3::dumpDescription(node);
        // The defaults of a nested configuration are in the description of its own type.
        if constexpr (!holdsConfiguration) {
            marshaller_.marshall(*node.get("DefaultValue", true), defaultValue_);
        }
        constrain_.dumpDescription(node);
        annotation_.dumpDescription(node);
        if constexpr (NamedEnum<T>) {
            const auto names = configEnumNames(T());
            marshallOption(*node.get("Enum", true), std::vector(names.begin(), names.end()));
        }
    }

    void syncDefaultValueToCurrent() override {
        defaultValue_ = value_;
        if constexpr (holdsConfiguration) {
            value_.syncDefaultValueToCurrent();
            defaultValue_.syncDefaultValueToCurrent();
        }
    }

private:
    T defaultValue_;
    T value_;
    [[no_unique_address]] Marshaller marshaller_;
    [[no_unique_address]] Constrain constrain_;
    [[no_unique_address]] Annotation annotation_;
};

} // namespace kemro
