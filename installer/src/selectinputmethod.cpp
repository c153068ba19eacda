// Selects the input sources of the built bundle identifier and input mode.

#include "selectinputmethod.h"

#include <kemro/buildsettings.h>

namespace kemro::installer {

void selectInputMethod(const platform::InputSourceRegistry &registry) {
    const platform::InputSourceFilter filter{std::string(build::bundleIdentifier),
                                             std::string(build::inputSourceIdentifier)};
    if (const auto sources = registry.list(filter, true)) {
        for (const auto &source : *sources) {
            registry.select(source);
        }
    }
}

} // namespace kemro::installer
