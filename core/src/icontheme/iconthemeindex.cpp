#include "iconthemeindex.h"

#include <kemro/utils/unixfd.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace kemro {

namespace {

/// Whether the entry is what the lookup accepts: a regular file, through links, that is readable.
bool isReadableFile(int directory, const dirent &entry) {
    if (entry.d_type != DT_REG) {
        struct stat status {};
        if ((entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) ||
            fstatat(directory, entry.d_name, &status, 0) != 0 || !S_ISREG(status.st_mode)) {
            return false;
        }
    }
    return faccessat(directory, entry.d_name, R_OK, 0) == 0;
}

} // namespace

IconFileIndex::IconFileIndex(std::vector<std::string> directories)
    : directories_(std::move(directories)), stamps_(directories_.size()) {}

std::span<const std::uint32_t> IconFileIndex::holders(std::string_view fileName) {
    if (!built_) {
        build();
    }
    const auto found = files_.find(fileName);
    return found == files_.end() ? std::span<const std::uint32_t>() : found->second;
}

void IconFileIndex::build() {
    built_ = true;
    for (std::uint32_t i = 0; i < directories_.size(); ++i) {
        read(i);
    }
}

void IconFileIndex::refresh() {
    if (!built_) {
        return;
    }
    for (std::uint32_t i = 0; i < directories_.size(); ++i) {
        if (FileStamp::of(directories_[i]) != stamps_[i]) {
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
        stamps_[directory] = FileStamp::of(path);
        return;
    }
    stamps_[directory] = FileStamp::of(status);
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(fdopendir(fd.fd()), closedir);
    if (!listing) {
        return;
    }
    // The listing owns the descriptor from here on.
    const int descriptor = fd.release();
    while (const auto *entry = readdir(listing.get())) {
        if (!isReadableFile(descriptor, *entry)) {
            continue;
        }
        auto &holders = files_[entry->d_name];
        if (holders.empty() || holders.back() != directory) {
            holders.push_back(directory);
        }
    }
}

void IconFileIndex::forget(std::uint32_t directory) {
    for (auto file = files_.begin(); file != files_.end();) {
        std::erase(file->second, directory);
        file = file->second.empty() ? files_.erase(file) : std::next(file);
    }
}

} // namespace kemro
