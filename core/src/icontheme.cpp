// Icon themes: loading a theme and its inherits, and looking icons up. The theme that the desktop
// is set to use is worked out in icontheme_desktop.cpp.
#include "iconthemecache.h"
#include "iconthemefileaccess.h"
#include "iconthemeindex.h"

#include <kemro/config/iniparser.h>
#include <kemro/config/marshall.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/icontheme.h>
#include <kemro/internal/environment.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#ifndef KEMRO_APPLICATION_ID
#error "The build sets KEMRO_APPLICATION_ID"
#endif

namespace kemro {

namespace {

constexpr std::string_view cacheFileName = "icon-theme.cache";
constexpr std::string_view fallbackTheme = "hicolor";
constexpr std::string_view applicationId = KEMRO_APPLICATION_ID;

using DirectoryTypeName = std::pair<std::string_view, IconThemeDirectoryType>;
constexpr DirectoryTypeName directoryTypes[] = {
    {"Fixed", IconThemeDirectoryType::Fixed},
    {"Scalable", IconThemeDirectoryType::Scalable},
    {"Threshold", IconThemeDirectoryType::Threshold},
};

int clampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

/// The names of the sections from the top level down to `node`, joined by "/".
std::string pathToRoot(const RawConfig &node) {
    std::vector<std::string_view> names;
    for (const auto *each = &node; each->parent(); each = each->parent()) {
        names.push_back(each->name());
    }
    std::ranges::reverse(names);
    return stringutils::join(names.begin(), names.end(), "/");
}

template <typename T>
void readKey(T &value, const RawConfig &config, std::string_view key) {
    T read{};
    if (const auto node = config.get(key); node && unmarshallOption(read, *node, false)) {
        value = std::move(read);
    }
}

} // namespace

class IconThemeDirectoryPrivate {
public:
    std::string path;
    int size = 0;
    int scale = 1;
    std::string context;
    IconThemeDirectoryType type = IconThemeDirectoryType::Threshold;
    int maxSize = 0;
    int minSize = 0;
    int threshold = 2;
};

IconThemeDirectory::IconThemeDirectory(const RawConfig &config)
    : d_(std::make_unique<IconThemeDirectoryPrivate>()) {
    d_->path = pathToRoot(config);
    if (d_->path.empty() || d_->path.starts_with('/')) {
        throw std::invalid_argument("Invalid path.");
    }
    readKey(d_->size, config, "Size");
    if (d_->size <= 0) {
        throw std::invalid_argument("Invalid size");
    }
    readKey(d_->scale, config, "Scale");
    readKey(d_->context, config, "Context");
    std::string type;
    readKey(type, config, "Type");
    if (const auto *known = std::ranges::find(directoryTypes, type, &DirectoryTypeName::first);
        known != std::end(directoryTypes)) {
        d_->type = known->second;
    }
    readKey(d_->maxSize, config, "MaxSize");
    readKey(d_->minSize, config, "MinSize");
    readKey(d_->threshold, config, "Threshold");
    for (int *bound : {&d_->maxSize, &d_->minSize}) {
        if (*bound < 1) {
            *bound = d_->size;
        }
    }
}

IconThemeDirectory::~IconThemeDirectory() = default;
IconThemeDirectory::IconThemeDirectory(const IconThemeDirectory &other)
    : d_(other.d_ ? std::make_unique<IconThemeDirectoryPrivate>(*other.d_) : nullptr) {}
IconThemeDirectory::IconThemeDirectory(IconThemeDirectory &&other) noexcept = default;
IconThemeDirectory &IconThemeDirectory::operator=(IconThemeDirectory &&other) noexcept = default;

IconThemeDirectory &IconThemeDirectory::operator=(const IconThemeDirectory &other) {
    if (this != &other) {
        d_ = other.d_ ? std::make_unique<IconThemeDirectoryPrivate>(*other.d_) : nullptr;
    }
    return *this;
}

const std::string &IconThemeDirectory::path() const { return d_->path; }
int IconThemeDirectory::size() const { return d_->size; }
int IconThemeDirectory::scale() const { return d_->scale; }
const std::string &IconThemeDirectory::context() const { return d_->context; }
IconThemeDirectoryType IconThemeDirectory::type() const { return d_->type; }
int IconThemeDirectory::maxSize() const { return d_->maxSize; }
int IconThemeDirectory::minSize() const { return d_->minSize; }
int IconThemeDirectory::threshold() const { return d_->threshold; }

bool IconThemeDirectory::matchesSize(int size, int scale) const {
    if (scale != d_->scale) {
        return false;
    }
    switch (d_->type) {
    case IconThemeDirectoryType::Fixed:
        return size == d_->size;
    case IconThemeDirectoryType::Scalable:
        return d_->minSize <= size && size <= d_->maxSize;
    case IconThemeDirectoryType::Threshold:
        break;
    }
    return std::int64_t{d_->size} - d_->threshold <= size &&
           size <= std::int64_t{d_->size} + d_->threshold;
}

int IconThemeDirectory::sizeDistance(int size, int scale) const {
    // Each bound is clamped to the range of int before it is scaled, so that no product or
    // difference leaves the range of int64.
    const std::int64_t s = std::int64_t{size} * scale;
    const std::int64_t factor = d_->scale;
    const auto scaled = [factor](std::int64_t bound) { return clampToInt(bound) * factor; };
    std::int64_t low = 0;
    std::int64_t high = 0;
    switch (d_->type) {
    case IconThemeDirectoryType::Fixed:
        return clampToInt(s > scaled(d_->size) ? s - scaled(d_->size) : scaled(d_->size) - s);
    case IconThemeDirectoryType::Scalable:
        low = scaled(d_->minSize);
        high = scaled(d_->maxSize);
        break;
    case IconThemeDirectoryType::Threshold:
        low = scaled(std::int64_t{d_->size} - d_->threshold);
        high = scaled(std::int64_t{d_->size} + d_->threshold);
        break;
    }
    if (s < low) {
        return clampToInt(low - s);
    }
    if (s > high) {
        return clampToInt(s - high);
    }
    return 0;
}

/// A base directory of a theme: its cache, and the files of the theme's directories in it.
struct IconBaseDirectory {
    std::string path;
    IconThemeCache cache;
    IconFileIndex files;
};

class IconThemePrivate {
public:
    IconThemePrivate(IconTheme *owner, const StandardPath &standardPath);

    /// `top` is the private state of the top theme, which may be this one.
    void load(const std::string &themeName, IconThemePrivate &top);
    /// Reads the theme's index files; the names of the themes it inherits.
    std::vector<std::string> readIndex(const std::string &themeName);
    void finishLoading(const std::string &themeName);
    /// Called on the top theme.
    void addInherits(std::vector<std::string> themeNames);
    void numberDirectories();
    void collectBaseDirectories();
    void collectFallbackDirectories();

    static void setFileAccess(IconTheme &theme, const IconThemeFileAccess &access);

    /// The icon in this theme's directories, as of its files when last checked.
    std::string findInTheme(const std::string &iconName, int size, int scale,
                            const std::vector<std::string> &extensions, bool indexed);
    /// The icon outside any theme.
    std::string findOutsideThemes(const std::string &iconName,
                                  const std::vector<std::string> &extensions, bool indexed);
    void refreshIfDue();

    template <typename Files>
    std::string lookupIcon(const std::string &iconName, int size, int scale, const Files &files);
    std::string lookupFallback(const std::string &iconName,
                               const std::vector<std::string> &extensions);
    std::string lookupIndexedFallback(const std::string &iconName,
                                      const std::vector<std::string> &extensions);

    IconTheme *owner;
    std::string home;
    std::string internalName;
    const StandardPath &standardPath;
    I18NString name;
    I18NString comment;
    std::vector<IconTheme> inherits;
    std::vector<IconThemeDirectory> directories;
    std::vector<IconThemeDirectory> scaledDirectories;
    std::unordered_set<std::string> subThemeNames;
    std::vector<IconBaseDirectory> baseDirs;
    std::string example;

    /// Each distinct path of directories and scaledDirectories once, and the position of each
    /// directory's path there: the directories that a base directory's index reads.
    std::vector<std::string> directoryPaths;
    std::vector<std::uint32_t> directorySlots;
    std::vector<std::uint32_t> scaledDirectorySlots;
    /// The Data directories in search order, and the index of home's ".icons" (when there is a
    /// home) and of their "icons" directories, in that order.
    std::vector<std::string> dataDirectories;
    IconFileIndex fallbackFiles;

    IconThemeFileAccess access;
    std::chrono::steady_clock::time_point lastCheck;
    // Lookups change the index and the caches: concurrent lookups take turns.
    std::mutex mutex;
};

namespace {

RawConfig readIndexFiles(const StandardPath &standardPath, const std::string &home,
                         const std::string &themeName) {
    RawConfig config;
    const auto relative = stringutils::joinPath("icons", themeName, "index.theme");
    // Read in reverse, so that the user's file overrides the system ones.
    auto files = standardPath.openAll(StandardPath::Type::Data, relative, O_RDONLY);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        readFromIni(config, file->fd());
    }
    if (!home.empty()) {
        const auto path = stringutils::joinPath(home, ".icons", themeName, "index.theme");
        if (const auto fd = UnixFD::own(open(path.c_str(), O_RDONLY | O_CLOEXEC)); fd.isValid()) {
            readFromIni(config, fd.fd());
        }
    }
    return config;
}

std::vector<IconThemeDirectory> readDirectories(const RawConfig &config, const RawConfig &list) {
    std::vector<IconThemeDirectory> directories;
    for (const auto &piece : stringutils::split(list.value(), ",")) {
        const auto section = config.get(piece);
        if (!section) {
            continue;
        }
        try {
            directories.emplace_back(*section);
        } catch (const std::invalid_argument &) {
            // A section without a usable path or size is no directory.
        }
    }
    return directories;
}

} // namespace

void IconThemePrivate::load(const std::string &themeName, IconThemePrivate &top) {
    const bool isTop = &top == this;
    auto inheritNames = readIndex(themeName);
    if (isTop) {
        subThemeNames.insert(themeName);
        // Reached only after every other inherit has been loaded, so that it is added only when
        // none of them brought it in.
        inheritNames.emplace_back(fallbackTheme);
    }
    top.addInherits(std::move(inheritNames));
    finishLoading(themeName);
}

std::vector<std::string> IconThemePrivate::readIndex(const std::string &themeName) {
    const auto config = readIndexFiles(standardPath, home, themeName);
    const auto section = config.get("Icon Theme");
    if (!section) {
        return {};
    }
    readKey(name, *section, "Name");
    readKey(comment, *section, "Comment");
    readKey(example, *section, "Example");
    if (const auto list = section->get("Directories")) {
        directories = readDirectories(config, *list);
    }
    if (const auto list = section->get("ScaledDirectories")) {
        scaledDirectories = readDirectories(config, *list);
    }
    const auto list = section->get("Inherits");
    return list ? stringutils::split(list->value(), ",") : std::vector<std::string>{};
}

void IconThemePrivate::finishLoading(const std::string &themeName) {
    internalName = themeName;
    numberDirectories();
    collectBaseDirectories();
}

void IconThemePrivate::numberDirectories() {
    std::unordered_map<std::string_view, std::uint32_t> slots;
    const auto number = [&](const std::vector<IconThemeDirectory> &list,
                            std::vector<std::uint32_t> &numbers) {
        for (const auto &directory : list) {
            const auto [slot, added] =
                slots.try_emplace(directory.path(), static_cast<std::uint32_t>(slots.size()));
            if (added) {
                directoryPaths.push_back(directory.path());
            }
            numbers.push_back(slot->second);
        }
    };
    number(directories, directorySlots);
    number(scaledDirectories, scaledDirectorySlots);
}

void IconThemePrivate::addInherits(std::vector<std::string> themeNames) {
    // Depth first, deeper themes before those that inherit them, with a work list instead of
    // recursion: a generated chain of thousands of themes must not exhaust the stack.
    struct Loading {
        std::string name;
        IconTheme theme;
        std::vector<std::string> inherits;
        std::size_t next = 0;
    };
    std::vector<Loading> loading;
    std::size_t next = 0;
    for (;;) {
        auto &names = loading.empty() ? themeNames : loading.back().inherits;
        auto &position = loading.empty() ? next : loading.back().next;
        if (position == names.size()) {
            if (loading.empty()) {
                return;
            }
            auto loaded = std::move(loading.back());
            loading.pop_back();
            try {
                loaded.theme.d_->finishLoading(loaded.name);
                inherits.push_back(std::move(loaded.theme));
            } catch (const std::exception &) {
            }
            continue;
        }
        auto themeName = names[position++];
        // Recorded before loading, so that a cycle ends here and a theme that fails stays skipped.
        if (!subThemeNames.insert(themeName).second) {
            continue;
        }
        try {
            IconTheme theme(standardPath);
            auto themeInherits = theme.d_->readIndex(themeName);
            loading.push_back({std::move(themeName), std::move(theme), std::move(themeInherits)});
        } catch (const std::exception &) {
        }
    }
}

void IconThemePrivate::collectBaseDirectories() {
    std::vector<std::string> candidates;
    if (!home.empty()) {
        candidates.push_back(stringutils::joinPath(home, ".icons", internalName));
    }
    if (const auto user = standardPath.userDirectory(StandardPath::Type::Data); !user.empty()) {
        candidates.push_back(stringutils::joinPath(user, "icons", internalName));
    }
    for (const auto &system : standardPath.directories(StandardPath::Type::Data)) {
        candidates.push_back(stringutils::joinPath(system, "icons", internalName));
    }
    for (auto &candidate : candidates) {
        if (fs::isdir(candidate)) {
            IconThemeCache cache(stringutils::joinPath(candidate, cacheFileName));
            std::vector<std::string> paths;
            for (const auto &path : directoryPaths) {
                paths.push_back(stringutils::joinPath(candidate, path));
            }
            baseDirs.push_back({std::move(candidate), std::move(cache), IconFileIndex(paths)});
        }
    }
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
    fallbackFiles = IconFileIndex(std::move(paths));
}

namespace {

/// Names that the index can answer: one file name in one directory, as the file system sees it.
bool isPlainName(std::string_view name) {
    return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

/// The first file of the icon in `directory` of the base directory, by extension.
std::string findCandidate(const std::string &baseDir, const IconThemeDirectory &directory,
                          const std::string &iconName, const std::vector<std::string> &extensions) {
    const auto path = stringutils::joinPath(baseDir, directory.path());
    if (!fs::isdir(path)) {
        return {};
    }
    const auto stem = stringutils::joinPath(path, iconName);
    for (const auto &extension : extensions) {
        if (auto file = stem + extension; fs::isreg(file)) {
            return file;
        }
    }
    return {};
}

/// The candidates of an icon as the file system gives them, one probe each.
class ProbedFiles {
public:
    ProbedFiles(const std::vector<IconBaseDirectory> &baseDirs, const std::string &iconName,
                const std::vector<std::string> &extensions)
        : baseDirs_(baseDirs), iconName_(iconName), extensions_(extensions) {}

    bool mayHoldAny(std::size_t) const { return true; }
    std::string candidate(std::size_t base, std::uint32_t,
                          const IconThemeDirectory &directory) const {
        return findCandidate(baseDirs_[base].path, directory, iconName_, extensions_);
    }

private:
    const std::vector<IconBaseDirectory> &baseDirs_;
    const std::string &iconName_;
    const std::vector<std::string> &extensions_;
};

/// The candidates of an icon as the base directories' indexes give them.
class IndexedFiles {
public:
    IndexedFiles(std::vector<IconBaseDirectory> &baseDirs, const std::string &iconName,
                 const std::vector<std::string> &extensions)
        : baseDirs_(baseDirs), iconName_(iconName), extensions_(extensions) {
        holders_.reserve(baseDirs.size() * extensions.size());
        std::string fileName;
        for (auto &base : baseDirs) {
            for (const auto &extension : extensions) {
                fileName.assign(iconName).append(extension);
                holders_.push_back(base.files.holders(fileName));
            }
        }
    }

    bool mayHoldAny(std::size_t base) const {
        return std::ranges::any_of(holdersOf(base), [](auto files) { return !files.empty(); });
    }

    std::string candidate(std::size_t base, std::uint32_t slot,
                          const IconThemeDirectory &directory) const {
        const auto holders = holdersOf(base);
        for (std::size_t i = 0; i < holders.size(); ++i) {
            if (std::ranges::find(holders[i], slot) != holders[i].end()) {
                return stringutils::joinPath(
                           stringutils::joinPath(baseDirs_[base].path, directory.path()),
                           iconName_) +
                       extensions_[i];
            }
        }
        return {};
    }

private:
    /// For each extension, the directories that hold the icon's file in base directory `base`.
    std::span<const std::span<const std::uint32_t>> holdersOf(std::size_t base) const {
        return std::span(holders_).subspan(base * extensions_.size(), extensions_.size());
    }

    const std::vector<IconBaseDirectory> &baseDirs_;
    const std::string &iconName_;
    const std::vector<std::string> &extensions_;
    std::vector<std::span<const std::uint32_t>> holders_;
};

/// Which directories of one base directory may hold the icon: all of them unless the base
/// directory has a valid cache.
class DirectoryFilter {
public:
    DirectoryFilter(const IconThemeCache &cache, const std::string &iconName)
        : listed_(cache.lookup(iconName)), useCache_(cache.isValid()) {}

    bool mayHold(const IconThemeDirectory &directory) const {
        return !useCache_ || listed_.contains(directory.path());
    }
    bool holdsNothing() const { return useCache_ && listed_.empty(); }

private:
    std::unordered_set<std::string> listed_;
    // Read after the lookup, which clears it when it finds the cache damaged.
    bool useCache_;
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
            base.cache = IconThemeCache(stringutils::joinPath(base.path, cacheFileName));
        }
    }
    fallbackFiles.refresh();
}

std::string IconThemePrivate::findInTheme(const std::string &iconName, int size, int scale,
                                          const std::vector<std::string> &extensions,
                                          bool indexed) {
    const std::scoped_lock lock(mutex);
    refreshIfDue();
    if (indexed) {
        return lookupIcon(iconName, size, scale, IndexedFiles(baseDirs, iconName, extensions));
    }
    return lookupIcon(iconName, size, scale, ProbedFiles(baseDirs, iconName, extensions));
}

std::string IconThemePrivate::findOutsideThemes(const std::string &iconName,
                                                const std::vector<std::string> &extensions,
                                                bool indexed) {
    const std::scoped_lock lock(mutex);
    refreshIfDue();
    return indexed ? lookupIndexedFallback(iconName, extensions)
                   : lookupFallback(iconName, extensions);
}

template <typename Files>
std::string IconThemePrivate::lookupIcon(const std::string &iconName, int size, int scale,
                                         const Files &files) {
    std::vector<DirectoryFilter> filters;
    filters.reserve(baseDirs.size());
    for (const auto &base : baseDirs) {
        filters.emplace_back(base.cache, iconName);
    }
    const auto skips = [&](std::size_t base) {
        return filters[base].holdsNothing() || !files.mayHoldAny(base);
    };
    const auto exactMatch = [&](std::size_t base, const std::vector<IconThemeDirectory> &list,
                                const std::vector<std::uint32_t> &slots) -> std::string {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].matchesSize(size, scale) && filters[base].mayHold(list[i])) {
                if (auto file = files.candidate(base, slots[i], list[i]); !file.empty()) {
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
            if (const int distance = list[i].sizeDistance(size, scale);
                distance < bestDistance && filters[base].mayHold(list[i])) {
                if (auto file = files.candidate(base, slots[i], list[i]); !file.empty()) {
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

std::string IconThemePrivate::lookupIndexedFallback(const std::string &iconName,
                                                    const std::vector<std::string> &extensions) {
    // The same paths as the probes above: home's ".icons" first, then each Data directory's.
    const std::uint32_t firstData = home.empty() ? 0 : 1;
    std::string fileName;
    for (const auto &extension : extensions) {
        fileName.assign(iconName).append(extension);
        const auto holders = fallbackFiles.holders(fileName);
        if (holders.empty()) {
            continue;
        }
        const auto first = std::ranges::min(holders);
        if (first < firstData) {
            return stringutils::joinPath(home, ".icons", iconName) + extension;
        }
        return fs::cleanPath(
            stringutils::joinPath(dataDirectories[first - firstData],
                                  stringutils::joinPath("icons", iconName) + extension));
    }
    return {};
}

void setIconThemeFileAccess(IconTheme &theme, const IconThemeFileAccess &access) {
    IconThemePrivate::setFileAccess(theme, access);
}

IconTheme::IconTheme(const std::string &name, const StandardPath &standardPath)
    : IconTheme(name, nullptr, standardPath) {}

IconThemePrivate::IconThemePrivate(IconTheme *owner, const StandardPath &standardPath)
    : owner(owner), home(environmentValue("HOME")), standardPath(standardPath),
      lastCheck(access.clock()) {
    collectFallbackDirectories();
}

IconTheme::IconTheme(const std::string &name, IconTheme *parent, const StandardPath &standardPath)
    : d_(std::make_unique<IconThemePrivate>(this, standardPath)) {
    d_->load(name, parent ? *parent->d_ : *d_);
}

IconTheme::IconTheme(const StandardPath &standardPath)
    : d_(std::make_unique<IconThemePrivate>(this, standardPath)) {}

IconTheme::~IconTheme() = default;

IconTheme::IconTheme(IconTheme &&other) noexcept : d_(std::move(other.d_)) {
    if (d_) {
        d_->owner = this;
    }
}

IconTheme &IconTheme::operator=(IconTheme &&other) noexcept {
    d_ = std::move(other.d_);
    if (d_) {
        d_->owner = this;
    }
    return *this;
}

const std::string &IconTheme::internalName() const { return d_->internalName; }
const I18NString &IconTheme::name() const { return d_->name; }
const I18NString &IconTheme::comment() const { return d_->comment; }
const std::vector<IconTheme> &IconTheme::inherits() const { return d_->inherits; }
const std::vector<IconThemeDirectory> &IconTheme::directories() const { return d_->directories; }
const std::vector<IconThemeDirectory> &IconTheme::scaledDirectories() const {
    return d_->scaledDirectories;
}
const std::string &IconTheme::example() const { return d_->example; }

std::string IconTheme::findIcon(const std::string &iconName, unsigned int desiredSize, int scale,
                                const std::vector<std::string> &extensions) const {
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

std::string IconTheme::iconName(const std::string &icon, bool inFlatpak) {
    if (!inFlatpak || !icon.starts_with("kemro")) {
        return icon;
    }
    if (icon == "kemro") {
        return std::string(applicationId);
    }
    return stringutils::concat(applicationId, ".", icon);
}

} // namespace kemro
