// Looking icons up in a theme, its inherits and outside any theme, from the caches and the index
// of the directories' file names or, for names that are no plain file name, from the file system.
#include "iconthemeprivate.h"

#include <kemro/utils/fs.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kemro {

namespace {

bool hasNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

/// Names that the index can answer: one file name in one directory.
bool isPlainName(std::string_view name) { return name.find('/') == std::string_view::npos; }

/// Which directories of one base directory may hold the icon's files. A valid cache answers for
/// the extensions that it records: a directory that it does not list for the icon holds no file
/// of those. The other extensions are for the directories themselves to answer.
class DirectoryFilter {
public:
    DirectoryFilter(const IconThemeCache &cache, const std::string &iconName, bool cacheRecordsAll)
        : listed_(cache.lookup(iconName)), useCache_(cache.isValid()),
          answersAll_(useCache_ && cacheRecordsAll) {}

    /// Whether the cache lists the directory for the icon.
    bool lists(const IconThemeDirectory &directory) const {
        return useCache_ && listed_.contains(directory.path());
    }
    /// Whether a directory that the cache does or does not list (`listed`) may hold a file of
    /// any of the extensions.
    bool mayHold(bool listed) const { return listed || !answersAll_; }
    /// Whether a directory that the cache does or does not list may hold the icon's file of
    /// `extension`.
    bool mayHold(bool listed, std::string_view extension) const {
        return listed || !answers(extension);
    }
    /// Whether the cache, not the directories, tells which directories hold files of `extension`.
    bool answers(std::string_view extension) const {
        return useCache_ && IconThemeCache::records(extension);
    }
    bool holdsNothing() const { return answersAll_ && listed_.empty(); }
    bool listsAny() const { return useCache_ && !listed_.empty(); }

private:
    std::unordered_set<std::string> listed_;
    // Read after the lookup, which clears it when it finds the cache damaged.
    bool useCache_;
    bool answersAll_;
};

/// The first file of the icon in `directory` of the base directory, by extension, among those
/// that `filter` leaves.
std::string findCandidate(const std::string &baseDir, const IconThemeDirectory &directory,
                          const std::string &iconName, const std::vector<std::string> &extensions,
                          const DirectoryFilter &filter, bool listed) {
    const auto path = stringutils::joinPath(baseDir, directory.path());
    if (!fs::isdir(path)) {
        return {};
    }
    const auto stem = stringutils::joinPath(path, iconName);
    for (const auto &extension : extensions) {
        if (!filter.mayHold(listed, extension)) {
            continue;
        }
        if (auto file = stem + extension; fs::isreg(file)) {
            return file;
        }
    }
    return {};
}

/// The candidates of an icon as the file system gives them, one probe each.
class ProbedFiles {
public:
    ProbedFiles(const std::vector<IconBaseDirectory> &baseDirs,
                const std::vector<DirectoryFilter> &filters, const std::string &iconName,
                const std::vector<std::string> &extensions)
        : baseDirs_(baseDirs), filters_(filters), iconName_(iconName), extensions_(extensions) {}

    bool mayHoldAny(std::size_t) const { return true; }
    std::string candidate(std::size_t base, std::uint32_t, const IconThemeDirectory &directory,
                          bool listed) const {
        return findCandidate(baseDirs_[base].path, directory, iconName_, extensions_,
                             filters_[base], listed);
    }

private:
    const std::vector<IconBaseDirectory> &baseDirs_;
    const std::vector<DirectoryFilter> &filters_;
    const std::string &iconName_;
    const std::vector<std::string> &extensions_;
};

/// The candidates of an icon as the base directories' indexes give them. For the extensions that
/// a base directory's valid cache answers, a directory is read only when the cache names it for
/// the icon; for the others the base directory is read whole, so that one look tells whether any
/// of its directories holds the icon. Made once the caches have answered for the icon, which may
/// have found one damaged.
class IndexedFiles {
public:
    IndexedFiles(std::vector<IconBaseDirectory> &baseDirs,
                 const std::vector<DirectoryFilter> &filters, const std::string &iconName,
                 const std::vector<std::string> &extensions)
        : baseDirs_(baseDirs), filters_(filters), iconName_(iconName), extensions_(extensions),
          holders_(baseDirs.size() * extensions.size()) {
        std::string fileName;
        for (std::size_t base = 0; base < baseDirs.size(); ++base) {
            for (std::size_t i = 0; i < extensions.size(); ++i) {
                if (!filters[base].answers(extensions[i])) {
                    fileName.assign(iconName).append(extensions[i]);
                    holders_[base * extensions.size() + i] = baseDirs[base].files.holders(fileName);
                }
            }
        }
    }

    bool mayHoldAny(std::size_t base) const {
        return filters_[base].listsAny() ||
               std::ranges::any_of(holdersOf(base), [](auto files) { return !files.empty(); });
    }

    std::string candidate(std::size_t base, std::uint32_t slot, const IconThemeDirectory &directory,
                          bool listed) {
        auto &files = baseDirs_[base].files;
        const auto &filter = filters_[base];
        const auto holders = holdersOf(base);
        for (std::size_t i = 0; i < extensions_.size(); ++i) {
            // The extensions that the cache answers for have no holders: the directories that it
            // lists are read one by one.
            if (filter.answers(extensions_[i])) {
                if (listed && files.holdsFile(slot, iconName_, extensions_[i])) {
                    return path(base, directory, i);
                }
                continue;
            }
            const auto holder =
                std::ranges::find(holders[i], slot, &IconFileIndex::Holder::directory);
            if (holder != holders[i].end() &&
                files.isReadable(*holder, iconName_, extensions_[i])) {
                return path(base, directory, i);
            }
        }
        return {};
    }

private:
    std::string path(std::size_t base, const IconThemeDirectory &directory,
                     std::size_t extension) const {
        return stringutils::joinPath(stringutils::joinPath(baseDirs_[base].path, directory.path()),
                                     iconName_) +
               extensions_[extension];
    }

    /// For each extension, the directories that hold the icon's file in base directory `base`;
    /// none for an extension that its cache answers for.
    std::span<const std::span<IconFileIndex::Holder>> holdersOf(std::size_t base) const {
        return std::span(holders_).subspan(base * extensions_.size(), extensions_.size());
    }

    std::vector<IconBaseDirectory> &baseDirs_;
    const std::vector<DirectoryFilter> &filters_;
    const std::string &iconName_;
    const std::vector<std::string> &extensions_;
    std::vector<std::span<IconFileIndex::Holder>> holders_;
};

} // namespace

void IconThemePrivate::setFileAccess(IconTheme &theme, const IconThemeFileAccess &access) {
    auto &d = *theme.d_;
    {
        const std::scoped_lock lock(d.mutex);
        d.access = access;
        d.lastCheck = access.clock();
    }
    for (auto &inherit : d.inherits) {
        setFileAccess(inherit, access);
    }
}

void IconThemePrivate::refreshIfDue() {
    const auto now = access.clock();
    if (now - lastCheck < iconThemeCheckInterval) {
        return;
    }
    lastCheck = now;
    for (auto &base : baseDirs) {
        base.files.refresh();
        if (!base.cache.isCurrent()) {
            base.cache = IconThemeCache(stringutils::joinPath(base.path, iconThemeCacheFileName));
        }
    }
    if (fallbackFiles) {
        fallbackFiles->refresh();
    }
}

std::string IconThemePrivate::findInTheme(const std::string &iconName, int size, int scale,
                                          const std::vector<std::string> &extensions,
                                          bool indexed) {
    const std::scoped_lock lock(mutex);
    refreshIfDue();
    if (indexed) {
        return lookupIcon(iconName, size, scale, extensions, [&](const auto &filters) {
            return IndexedFiles(baseDirs, filters, iconName, extensions);
        });
    }
    return lookupIcon(iconName, size, scale, extensions, [&](const auto &filters) {
        return ProbedFiles(baseDirs, filters, iconName, extensions);
    });
}

std::string IconThemePrivate::findOutsideThemes(const std::string &iconName,
                                                const std::vector<std::string> &extensions,
                                                bool indexed) {
    const std::scoped_lock lock(mutex);
    refreshIfDue();
    return indexed ? lookupIndexedFallback(iconName, extensions)
                   : lookupFallback(iconName, extensions);
}

template <typename MakeFiles>
std::string IconThemePrivate::lookupIcon(const std::string &iconName, int size, int scale,
                                         const std::vector<std::string> &extensions,
                                         const MakeFiles &makeFiles) {
    const bool cachesRecordAll = std::ranges::all_of(extensions, IconThemeCache::records);
    std::vector<DirectoryFilter> filters;
    filters.reserve(baseDirs.size());
    for (const auto &base : baseDirs) {
        filters.emplace_back(base.cache, iconName, cachesRecordAll);
    }
    auto files = makeFiles(std::as_const(filters));
    const auto skips = [&](std::size_t base) {
        return filters[base].holdsNothing() || !files.mayHoldAny(base);
    };
    const auto exactMatch = [&](std::size_t base, const std::vector<IconThemeDirectory> &list,
                                const std::vector<std::uint32_t> &slots) -> std::string {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].matchesSize(size, scale)) {
                continue;
            }
            if (const bool listed = filters[base].lists(list[i]); filters[base].mayHold(listed)) {
                if (auto file = files.candidate(base, slots[i], list[i], listed); !file.empty()) {
                    return file;
                }
            }
        }
        return {};
    };
    for (std::size_t base = 0; base < baseDirs.size(); ++base) {
        if (skips(base)) {
            continue;
        }
        auto file = exactMatch(base, directories, directorySlots);
        if (file.empty() && scale != 1) {
            file = exactMatch(base, scaledDirectories, scaledDirectorySlots);
        }
        if (!file.empty()) {
            return file;
        }
    }

    std::string best;
    int bestDistance = INT_MAX;
    const auto closest = [&](std::size_t base, const std::vector<IconThemeDirectory> &list,
                             const std::vector<std::uint32_t> &slots) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The distance costs no file access, so it is checked first.
            const int distance = list[i].sizeDistance(size, scale);
            if (distance >= bestDistance) {
                continue;
            }
            if (const bool listed = filters[base].lists(list[i]); filters[base].mayHold(listed)) {
                if (auto file = files.candidate(base, slots[i], list[i], listed); !file.empty()) {
                    best = std::move(file);
                    bestDistance = distance;
                }
            }
        }
    };
    for (std::size_t base = 0; base < baseDirs.size(); ++base) {
        if (skips(base)) {
            continue;
        }
        closest(base, directories, directorySlots);
        if (scale != 1) {
            closest(base, scaledDirectories, scaledDirectorySlots);
        }
    }
    return best;
}

std::string IconThemePrivate::lookupFallback(const std::string &iconName,
                                             const std::vector<std::string> &extensions) {
    for (const auto &extension : extensions) {
        if (!home.empty()) {
            if (auto file = stringutils::joinPath(home, ".icons", iconName) + extension;
                fs::isreg(file)) {
                return file;
            }
        }
        if (auto file = standardPath.locate(StandardPath::Type::Data,
                                            stringutils::joinPath("icons", iconName) + extension);
            !file.empty()) {
            return file;
        }
    }
    return {};
}

void IconThemePrivate::collectFallbackDirectories() {
    std::vector<std::string> paths;
    if (!home.empty()) {
        paths.push_back(stringutils::joinPath(home, ".icons"));
    }
    standardPath.scanDirectories(StandardPath::Type::Data, [&](const std::string &directory, bool) {
        if (!directory.empty()) {
            dataDirectories.push_back(directory);
            paths.push_back(fs::cleanPath(stringutils::joinPath(directory, "icons")));
        }
        return true;
    });
    fallbackFiles.emplace(std::move(paths));
}

std::string IconThemePrivate::lookupIndexedFallback(const std::string &iconName,
                                                    const std::vector<std::string> &extensions) {
    if (!fallbackFiles) {
        collectFallbackDirectories();
    }
    // The same paths as the probes above: home's ".icons" first, then each Data directory's.
    const std::uint32_t firstData = home.empty() ? 0 : 1;
    std::string fileName;
    for (const auto &extension : extensions) {
        fileName.assign(iconName).append(extension);
        std::optional<std::uint32_t> first;
        for (auto &holder : fallbackFiles->holders(fileName)) {
            if ((!first || holder.directory < *first) &&
                fallbackFiles->isReadable(holder, iconName, extension)) {
                first = holder.directory;
            }
        }
        if (!first) {
            continue;
        }
        if (*first < firstData) {
            return stringutils::joinPath(home, ".icons", iconName) + extension;
        }
        return fs::cleanPath(
            stringutils::joinPath(dataDirectories[*first - firstData],
                                  stringutils::joinPath("icons", iconName) + extension));
    }
    return {};
}

void setIconThemeFileAccess(IconTheme &theme, const IconThemeFileAccess &access) {
    IconThemePrivate::setFileAccess(theme, access);
}

std::string IconTheme::findIcon(const std::string &iconName, unsigned int desiredSize, int scale,
                                const std::vector<std::string> &extensions) const {
    // The file system would read such a name or extension only up to its NUL: another file.
    if (hasNul(iconName)) {
        return {};
    }
    if (std::ranges::any_of(extensions, hasNul)) {
        std::vector<std::string> usable;
        std::ranges::remove_copy_if(extensions, std::back_inserter(usable), hasNul);
        return findIcon(iconName, desiredSize, scale, usable);
    }
    const auto size = static_cast<int>(std::min<unsigned int>(desiredSize, INT_MAX));
    const bool plainExtensions = std::ranges::all_of(extensions, isPlainName);
    // a-b-c tries a-b-c, then a-b, then a.
    for (auto name = iconName;;) {
        if (name.empty() || name.starts_with('/')) {
            return name;
        }
        const bool indexed = d_->access.useIndex && plainExtensions && isPlainName(name);
        if (!d_->internalName.empty()) {
            if (auto file = d_->findInTheme(name, size, scale, extensions, indexed);
                !file.empty()) {
                return file;
            }
            for (const auto &inherit : d_->inherits) {
                if (auto file = inherit.d_->findInTheme(name, size, scale, extensions, indexed);
                    !file.empty()) {
                    return file;
                }
            }
        }
        if (auto file = d_->findOutsideThemes(name, extensions, indexed); !file.empty()) {
            return file;
        }
        const auto dash = name.rfind('-');
        if (dash == std::string::npos) {
            return {};
        }
        name.resize(dash);
    }
}

} // namespace kemro
