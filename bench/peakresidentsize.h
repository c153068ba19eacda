// The peak resident size of the process while a benchmark's work runs, against the size of the
// file that the work reads.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>

namespace kemro::bench {

/// What the process grows to at its peak from `start` on.
class PeakResidentSize {
public:
    /// Hands the memory freed so far back to the system, so that the work grows anew, and starts
    /// from the resident size now. False when the peak cannot be reset.
    bool start() {
        malloc_trim(0);
        before_ = residentSize("VmRSS:");
        std::ofstream clear("/proc/self/clear_refs");
        return static_cast<bool>(clear << "5" << std::flush);
    }

    /// The growth at the peak since `start`, in bytes.
    long growth() const { return residentSize("VmHWM:") - before_; }

    /// Counts `file_MB`, `peak_MB` and `peak_per_file_byte`, the peak `growth` against the file.
    static void count(benchmark::State &state, long peak, double fileSize) {
        state.counters["file_MB"] = fileSize / 1e6;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
        state.counters["peak_per_file_byte"] = static_cast<double>(peak) / fileSize;
    }

private:
    /// The field of /proc/self/status in bytes; 0 if unknown.
    static long residentSize(const char *field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with(field)) {
                return std::stol(line.substr(line.find(':') + 1)) * 1024;
            }
        }
        return 0;
    }

    long before_ = 0;
};

} // namespace kemro::bench
