// The annotations of an option: none, a tooltip, and hiding it from configuration tools.
#pragma once

#include <kemro/config/rawconfig.h>

#include <string>
#include <utility>

// An annotation changes only how an `Option` is described to configuration tools.
namespace kemro {

struct NoAnnotation {
    bool skipDescription() const { return false; }
    void dumpDescription(RawConfig & /*node*/) const {}
};

class ToolTipAnnotation {
public:
    explicit ToolTipAnnotation(std::string tooltip) : tooltip_(std::move(tooltip)) {}

    bool skipDescription() const { return false; }
    void dumpDescription(RawConfig &node) const { node.setValueByPath("Tooltip", tooltip_); }

private:
    std::string tooltip_;
};

/// Leaves the option out of descriptions. It is still loaded and saved.
template <typename Sub = NoAnnotation>
struct HideInDescriptionAnnotation : Sub {
    using Sub::Sub;

    bool skipDescription() const { return true; }
};

} // namespace kemro
