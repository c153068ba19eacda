// Reads the icon file names of a theme's directories, and reads again those that changed.

#include "iconthemeindex.h"

#include <kemro/utils/fs.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace kemro {

namespace {

/// Whether the entry may be a regular file; links and entries of unknown type are asked later.
bool mayBeFile(const dirent &entry) {
    return entry.d_type == DT_REG || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

} // namespace

// `stamps_` is sized from the member, since the parameter has been moved from; this relies on
// `directories_` being declared first.
IconFileIndex::IconFileIndex(std::vector<std::string> directories)
    : directories_(std::move(directories)), stamps_(directories_.size()) {}

// Holders come in the order their directories were read, not by position: if `holdsFile` read
// directory 3 first, it precedes 0. The span is mutable so that `isReadable` can store its answer
// in it.
std::span<IconFileIndex::Holder> IconFileIndex::holders(std::string_view fileName) {
    if (!allRead_) {
        readAll();
    }
    const auto found = files_.find(fileName);
    return found == files_.end() ? std::span<Holder>() : found->second;
}

bool IconFileIndex::holdsFile(std::uint32_t directory, std::string_view stem,
                              std::string_view extension) {
    // `directory` must be a position in the list given, as it is not range-checked. The read has
    // to come before the search in `files_`, which it fills.
    if (!stamps_[directory]) {
        read(directory);
    }
    std::string fileName;
    fileName.reserve(stem.size() + extension.size());
    const auto found = files_.find(fileName.append(stem).append(extension));
    if (found == files_.end()) {
        return false;
    }
    const auto holder = std::ranges::find(found->second, directory, &Holder::directory);
    return holder != found->second.end() && isReadable(*holder, stem, extension);
}

bool IconFileIndex::checkAccess(Holder &holder, std::string_view stem,
                                std::string_view extension) const {
    const bool readable = fs::isreg(stringutils::concat(
        stringutils::joinPath(directories_[holder.directory], stem), extension));
    holder.access = readable ? Holder::Access::Readable : Holder::Access::Unreadable;
    return readable;
}

void IconFileIndex::readAll() {
    allRead_ = true;
    for (std::uint32_t i = 0; i < directories_.size(); ++i) {
        if (!stamps_[i]) {
            read(i);
        }
    }
}

void IconFileIndex::refresh() {
    for (std::uint32_t i = 0; i < directories_.size(); ++i) {
        if (stamps_[i] && FileStamp::of(directories_[i]) != *stamps_[i]) {
            // `read` only appends, so the old entries must go first, or deleted files would remain
            // and kept ones could be listed twice.
            forget(i);
            read(i);
        }
    }
}

void IconFileIndex::read(std::uint32_t directory) {
    const auto &path = directories_[directory];
    auto fd = UnixFD::own(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || fstat(fd.fd(), &status) != 0) {
        // A stamp is stored even on failure, so that lookups do not try the directory again each
        // time and `refresh` can notice when it changes.
        stamps_[directory] = FileStamp::of(path);
        return;
    }
    stamps_[directory] = FileStamp::of(status);
    // `fdopendir` takes over the descriptor only on success. On failure `fd` still closes it, and
    // the directory, already stamped, counts as empty.
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(fdopendir(fd.fd()), closedir);
    if (!listing) {
        return;
    }
    // The listing owns the descriptor from here on.
    fd.release();
    while (const auto *entry = readdir(listing.get())) {
        if (!mayBeFile(*entry)) {
            continue;
        }
        auto &holders = files_[entry->d_name];
        // A directory is read in one pass, so its holder, if the name already has one, is the
        // last. This drops a name that `readdir` reports twice.
        if (holders.empty() || holders.back().directory != directory) {
            holders.push_back({directory});
        }
    }
}

// Walks every name in the index, whichever directory changed. Names left without a holder are
// erased, and `erase` returns the next position, which keeps the loop's iterator valid.
void IconFileIndex::forget(std::uint32_t directory) {
    for (auto file = files_.begin(); file != files_.end();) {
        std::erase_if(file->second,
                      [directory](const Holder &holder) { return holder.directory == directory; });
        file = file->second.empty() ? files_.erase(file) : std::next(file);
    }
}

} // namespace kemro
