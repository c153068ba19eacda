// Selects the first input source with the identifier given as the first argument.
#include <kemro/platform/inputsources.h>

#include <string>
#include <vector>

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.size() < 2) {
        return 1;
    }
    const auto &im = arguments[1];
    const kemro::platform::InputSourceFilter conditions{std::nullopt, im};
    const kemro::platform::InputSourceRegistry registry;
    const auto sources = registry.list(conditions, true);
    if (sources && !sources->empty()) {
        registry.select(sources->front());
    }
    return 0;
}
