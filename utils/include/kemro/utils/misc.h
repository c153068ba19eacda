// Unique pointers for C objects, getline, detached processes, and whether it runs sandboxed.
#pragma once

#include <kemro/utils/export.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kemro {

/// A deleter that calls a free function.
template <auto function>
struct FunctionDeleter {
    template <typename T>
    void operator()(T *pointer) const noexcept {
        function(pointer);
    }
};

/// Owns an object of a C library; by default, memory from `malloc`.
template <typename T, auto release = std::free>
using UniqueCPtr = std::unique_ptr<T, FunctionDeleter<release>>;

using UniqueFilePtr = UniqueCPtr<std::FILE, std::fclose>;

/// POSIX `getline` on a buffer that a unique pointer holds.
KEMRO_EXPORT ssize_t getline(UniqueCPtr<char> &buffer, std::size_t *capacity, std::FILE *stream);

/// Starts `args[0]`, looked up in `PATH`, fully detached: the caller neither waits for it nor has
/// to reap it. Failures are only reported on standard error or in the log.
KEMRO_EXPORT void startProcess(const std::vector<std::string> &args,
                               const std::string &workingDirectory = {});

/// The name of a running process, or an empty string.
KEMRO_EXPORT std::string getProcessName(pid_t pid);

/// Whether the process runs in a Flatpak sandbox. Decided once; `KEMRO_OVERRIDE_FLATPAK` forces it.
KEMRO_EXPORT bool isInFlatpak();

} // namespace kemro
