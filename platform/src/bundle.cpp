// The resources directory and its files, the product's fixed paths, and icon files that show.

#include <kemro/platform/bundle.h>

#include "backend.h"
#include "environment.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kemro::platform {
namespace {

bool isDirectory(const std::string &path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

std::optional<std::string> resourcePath() {
    auto path = environment("KEMRO_INSTALLER_RESOURCES");
    if (!path) {
        path = backend::mainBundleResources();
    }
    if (!path || !isDirectory(*path)) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> pathForResource(std::string_view name, std::string_view type) {
    const auto resources = resourcePath();
    if (!resources) {
        return std::nullopt;
    }
    auto path = *resources + "/" + std::string(name) + "." + std::string(type);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::string fixedPath(std::string_view path) {
    const auto root = environment("KEMRO_BUNDLE_ROOT");
    return root ? *root + std::string(path) : std::string(path);
}

std::optional<std::string> imageResource(std::string_view name, std::string_view type) {
    auto path = pathForResource(name, type);
    if (!path) {
        return std::nullopt;
    }
    // An icon file starts with "icns" and its whole length, big-endian.
    std::ifstream file(*path, std::ios::binary);
    std::array<unsigned char, 8> header{};
    file.read(reinterpret_cast<char *>(header.data()), header.size());
    std::error_code error;
    const auto size = std::filesystem::file_size(*path, error);
    const std::uint64_t declared =
        (std::uint64_t{header[4]} << 24) | (header[5] << 16) | (header[6] << 8) | header[7];
    if (!file || std::memcmp(header.data(), "icns", 4) != 0 || error || declared != size) {
        return std::nullopt;
    }
    return path;
}

} // namespace kemro::platform
