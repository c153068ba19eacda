// Says where files were looked for and which copy of a file was read.

#include "searchorder.h"

#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

#include <vector>

namespace kemro {

std::string searchOrder(const StandardPath &paths, StandardPath::Type type) {
    std::vector<std::string> directories;
    paths.scanDirectories(type, [&directories](const std::string &directory, bool /*isUser*/) {
        directories.push_back(directory);
        return true;
    });
    return directories.empty() ? "none"
                               : stringutils::join(directories.begin(), directories.end(), ", ");
}

void reportHiddenCopies(const StandardPath &paths, StandardPath::Type type, const std::string &path,
                        const std::string &what) {
    // A path of its own is looked up alone.
    if (path.starts_with('/')) {
        return;
    }
    const auto copies = paths.locateAll(type, path);
    if (copies.size() > 1) {
        KEMRO_LOG(Info) << "Used the description " << copies.front() << " of " << what
                        << "; it hides "
                        << stringutils::join(copies.begin() + 1, copies.end(), ", ")
                        << ", later in the search order.";
    }
}

} // namespace kemro
