// Icon themes: loading a theme and its inherits, and looking icons up. The theme that the desktop
// is set to use is worked out in icontheme_desktop.cpp.
#include "iconthemecache.h"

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
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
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

class IconThemePrivate {
public:
    IconThemePrivate(IconTheme *owner, const StandardPath &standardPath)
        : owner(owner), home(environmentValue("HOME")), standardPath(standardPath) {}

    /// `top` is the private state of the top theme, which may be this one.
    void load(const std::string &themeName, IconThemePrivate &top);
    /// Called on the top theme.
    void addInherit(const std::string &themeName);
    void collectBaseDirectories();

    std::string lookupIcon(const std::string &iconName, int size, int scale,
                           const std::vector<std::string> &extensions) const;
    std::string lookupFallback(const std::string &iconName,
                               const std::vector<std::string> &extensions) const;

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
    std::vector<std::pair<std::string, IconThemeCache>> baseDirs;
    std::string example;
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
        if (const auto fd = fs::openRegular(path); fd.isValid()) {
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
    const auto config = readIndexFiles(standardPath, home, themeName);
    if (isTop) {
        subThemeNames.insert(themeName);
    }
    if (const auto section = config.get("Icon Theme")) {
        readKey(name, *section, "Name");
        readKey(comment, *section, "Comment");
        readKey(example, *section, "Example");
        if (const auto list = section->get("Directories")) {
            directories = readDirectories(config, *list);
        }
        if (const auto list = section->get("ScaledDirectories")) {
            scaledDirectories = readDirectories(config, *list);
        }
        if (const auto list = section->get("Inherits")) {
            for (const auto &inherit : stringutils::split(list->value(), ",")) {
                top.addInherit(inherit);
            }
        }
    }
    if (isTop && !subThemeNames.contains(std::string(fallbackTheme))) {
        addInherit(std::string(fallbackTheme));
    }
    internalName = themeName;
    collectBaseDirectories();
}

void IconThemePrivate::addInherit(const std::string &themeName) {
    // Recorded before loading, so that a cycle ends here and a theme that fails stays skipped.
    if (!subThemeNames.insert(themeName).second) {
        return;
    }
    try {
        IconTheme theme(themeName, owner, standardPath);
        inherits.push_back(std::move(theme));
    } catch (const std::exception &) {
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
            baseDirs.emplace_back(std::move(candidate), std::move(cache));
        }
    }
}

namespace {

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

std::string IconThemePrivate::lookupIcon(const std::string &iconName, int size, int scale,
                                         const std::vector<std::string> &extensions) const {
    std::vector<DirectoryFilter> filters;
    filters.reserve(baseDirs.size());
    for (const auto &[baseDir, cache] : baseDirs) {
        filters.emplace_back(cache, iconName);
    }
    const auto exactMatch = [&](const std::string &baseDir, const DirectoryFilter &filter,
                                const std::vector<IconThemeDirectory> &list) -> std::string {
        for (const auto &directory : list) {
            if (directory.matchesSize(size, scale) && filter.mayHold(directory)) {
                if (auto file = findCandidate(baseDir, directory, iconName, extensions);
                    !file.empty()) {
                    return file;
                }
            }
        }
        return {};
    };
    for (std::size_t i = 0; i < baseDirs.size(); ++i) {
        if (filters[i].holdsNothing()) {
            continue;
        }
        auto file = exactMatch(baseDirs[i].first, filters[i], directories);
        if (file.empty() && scale != 1) {
            file = exactMatch(baseDirs[i].first, filters[i], scaledDirectories);
        }
        if (!file.empty()) {
            return file;
        }
    }

    std::string best;
    int bestDistance = INT_MAX;
    const auto closest = [&](const std::string &baseDir, const DirectoryFilter &filter,
                             const std::vector<IconThemeDirectory> &list) {
        for (const auto &directory : list) {
            // The distance costs no file system access, so it is checked first.
            if (const int distance = directory.sizeDistance(size, scale);
                distance < bestDistance && filter.mayHold(directory)) {
                if (auto file = findCandidate(baseDir, directory, iconName, extensions);
                    !file.empty()) {
                    best = std::move(file);
                    bestDistance = distance;
                }
            }
        }
    };
    for (std::size_t i = 0; i < baseDirs.size(); ++i) {
        if (filters[i].holdsNothing()) {
            continue;
        }
        closest(baseDirs[i].first, filters[i], directories);
        if (scale != 1) {
            closest(baseDirs[i].first, filters[i], scaledDirectories);
        }
    }
    return best;
}

std::string IconThemePrivate::lookupFallback(const std::string &iconName,
                                             const std::vector<std::string> &extensions) const {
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

IconTheme::IconTheme(const std::string &name, const StandardPath &standardPath)
    : IconTheme(name, nullptr, standardPath) {}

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
    // a-b-c tries a-b-c, then a-b, then a.
    for (auto name = iconName;;) {
        if (name.empty() || name.starts_with('/')) {
            return name;
        }
        if (!d_->internalName.empty()) {
            if (auto file = d_->lookupIcon(name, size, scale, extensions); !file.empty()) {
                return file;
            }
            for (const auto &inherit : d_->inherits) {
                if (auto file = inherit.d_->lookupIcon(name, size, scale, extensions);
                    !file.empty()) {
                    return file;
                }
            }
        }
        if (auto file = d_->lookupFallback(name, extensions); !file.empty()) {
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
