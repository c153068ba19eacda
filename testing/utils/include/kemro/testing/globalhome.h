// globalHome, the home directory of the process's global standard paths in tests.
#pragma once

#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

namespace kemro::test {

/// The home directory of `StandardPath::global()`, which a process makes only once, so that the
/// tests of one program may also run in one process.
inline const TempDir &globalHome() {
    static const TempDir home;
    static const auto isolated = isolatePaths(home.path(), home.path());
    return home;
}

} // namespace kemro::test
