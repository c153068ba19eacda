// readWholeFile, the whole contents of a seekable stream.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace kemro {

/// The whole contents of a seekable stream, read in one block. On failure `errno` tells why.
std::optional<std::string> readWholeFile(std::FILE *file);

} // namespace kemro
