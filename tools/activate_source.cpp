// Enables the input method's own input source, whose identifier is its bundle identifier.
#include <kemro/buildsettings.h>
#include <kemro/platform/inputsources.h>

#include <string>

int main() {
    const std::string bundleId(kemro::build::bundleIdentifier);
    const std::string inputSourceId = bundleId;
    const kemro::platform::InputSourceFilter conditions{bundleId, inputSourceId};
    const kemro::platform::InputSourceRegistry registry;
    if (const auto sources = registry.list(conditions, true)) {
        for (const auto &source : *sources) {
            registry.enable(source);
        }
    }
    return 0;
}
