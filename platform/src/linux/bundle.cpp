// The Linux main bundle's resources: "Resources" beside the running program's directory.

#include "backend.h"

#include <filesystem>
#include <system_error>

namespace kemro::platform::backend {

// "Resources" beside the directory of the running program, as in a bundle's "Contents".
std::optional<std::string> mainBundleResources() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return program.parent_path().string() + "/../Resources";
}

} // namespace kemro::platform::backend
