// Icon themes: their directories, and loading a theme and its inherits. Icons are looked up in
// icontheme_lookup.cpp; the theme that the desktop is set to use is worked out in
// icontheme_desktop.cpp.
#include "iconthemeprivate.h"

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
#include <unordered_map>
#include <unordered_set>
#include <utility>

#ifndef KEMRO_APPLICATION_ID
#error "The build sets KEMRO_APPLICATION_ID"
#endif

namespace kemro {

namespace {

// Turns a theme's index.theme files into an IconThemePrivate that lookups can search. A load
// merges the index files into one RawConfig, builds an IconThemeDirectory from each usable
// section, gathers the inherited themes into one flat list on the top theme, then numbers the
// directory paths and finds the base directories on disk. Those last two steps share
// directoryPaths, so their order matters. A missing or broken index is not an error: the theme
// just ends up with fewer directories. IconThemeDirectory itself only answers how well a requested
// size and scale fit it.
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
    // Climbing gives the innermost name first, so the list is reversed before joining: the section
    // 16x16/apps is collected as "apps", "16x16" and comes out as "16x16/apps". The root has no
    // parent and adds no name, so for the root itself the result is empty.
    std::vector<std::string_view> names;
    for (const auto *each = &node; each->parent(); each = each->parent()) {
        names.push_back(each->name());
    }
    std::ranges::reverse(names);
    return stringutils::join(names.begin(), names.end(), "/");
}

template <typename T>
void readKey(T &value, const RawConfig &config, std::string_view key) {
    // Parsed into a local first, so that a missing key or a value that does not parse leaves
    // `value` as it was. The defaults in IconThemeDirectoryPrivate depend on this.
    T read{};
    if (const auto node = config.get(key); node && unmarshallOption(read, *node, false)) {
        value = std::move(read);
    }
}

} // namespace

// The initial values stand for keys that the section leaves out. A size of 0 is not usable and
// makes the constructor throw, while 0 for maxSize or minSize is replaced by the size.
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
    // The path is later joined below a theme's base directory, so it has to be a non-empty
    // relative one.
    if (d_->path.empty() || d_->path.starts_with('/')) {
        throw std::invalid_argument("Invalid path.");
    }
    // A missing or unreadable Size stays 0 and is refused here too. readDirectories catches the
    // exception and drops just this section.
    readKey(d_->size, config, "Size");
    if (d_->size <= 0) {
        throw std::invalid_argument("Invalid size");
    }
    readKey(d_->scale, config, "Scale");
    readKey(d_->context, config, "Context");
    std::string type;
    readKey(type, config, "Type");
    // A missing or unknown Type matches no entry and leaves Threshold in place. The comparison is
    // case-sensitive.
    if (const auto *known = std::ranges::find(directoryTypes, type, &DirectoryTypeName::first);
        known != std::end(directoryTypes)) {
        d_->type = known->second;
    }
    readKey(d_->maxSize, config, "MaxSize");
    readKey(d_->minSize, config, "MinSize");
    readKey(d_->threshold, config, "Threshold");
    // Has to come after Size is known to be positive. With Size 48, MinSize 16 and no MaxSize, the
    // range becomes 16 to 48.
    for (int *bound : {&d_->maxSize, &d_->minSize}) {
        if (*bound < 1) {
            *bound = d_->size;
        }
    }
}

// Defined here because unique_ptr can destroy IconThemeDirectoryPrivate only where that type is
// complete.
IconThemeDirectory::~IconThemeDirectory() = default;
// A moved-from directory has a null d_; copying one gives another null d_ instead of dereferencing
// it. The accessors do not check for this, so such an object may only be copied, assigned to or
// destroyed.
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

// An exact match needs the same scale whatever the type. With Size 48 and Threshold 2, sizes 46 to
// 50 match; the sums are made in 64 bits because both numbers come from the file and could
// overflow an int.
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

// Compares sizes in physical pixels, that is size times scale, and returns 0 inside the accepted
// range. For a Threshold directory of Size 48, Threshold 2 and Scale 1, a request for 32 at scale
// 2 is 64 pixels against 46 to 50, so the distance is 14. A request for 24 at scale 2 has distance
// 0, though matchesSize refuses it for its scale.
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
    // Read last, so that ~/.icons takes precedence over every Data directory, the user's included.
    if (!home.empty()) {
        const auto path = stringutils::joinPath(home, ".icons", themeName, "index.theme");
        if (const auto fd = fs::openRegular(path); fd.isValid()) {
            readFromIni(config, fd.fd());
        }
    }
    return config;
}

// Keeps the order of the list, which lookups follow when several directories fit equally well.
// Names without a section of their own are skipped.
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

// `top` is the theme that collects all inherits and the names already seen; for a theme loaded
// without a parent it is the theme itself.
void IconThemePrivate::load(const std::string &themeName, IconThemePrivate &top) {
    const bool isTop = &top == this;
    auto inheritNames = readIndex(themeName);
    if (isTop) {
        // Its own name counts as seen, so that an inherit that leads back to it is skipped. This
        // also keeps hicolor from inheriting itself when it is the theme being loaded.
        subThemeNames.insert(themeName);
        // Reached only after every other inherit has been loaded, so that it is added only when
        // none of them brought it in.
        inheritNames.emplace_back(fallbackTheme);
    }
    top.addInherits(std::move(inheritNames));
    finishLoading(themeName);
}

// Fills in this theme's own fields and hands back the names it inherits without loading them,
// which lets addInherits walk them without recursion. Without an "Icon Theme" section the fields
// keep their defaults and there is nothing to inherit.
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

// The order is fixed: collectBaseDirectories builds its paths from internalName and from the
// directoryPaths that numberDirectories fills.
void IconThemePrivate::finishLoading(const std::string &themeName) {
    internalName = themeName;
    numberDirectories();
    collectBaseDirectories();
}

// Gives each distinct path one slot, shared by both lists. Directories "16", "32" and scaled
// directories "32", "16@2" get the slots 0, 1 and 1, 2, with three entries in directoryPaths.
// directorySlots and scaledDirectorySlots run parallel to their lists, so these must not be
// reordered afterwards.
void IconThemePrivate::numberDirectories() {
    std::unordered_map<std::string_view, std::uint32_t> slots;
    const auto number = [&](const std::vector<IconThemeDirectory> &list,
                            std::vector<std::uint32_t> &numbers) {
        for (const auto &directory : list) {
            // The size is read before the insertion, so a new path gets the next free number,
            // which is also its index in directoryPaths. The keys are views into the directories'
            // own paths, which stay put while the map lives.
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
        // Taken anew on each round, since pushing to or popping from `loading` invalidates
        // references into it. An empty stack means that the names passed in are being walked.
        auto &names = loading.empty() ? themeNames : loading.back().inherits;
        auto &position = loading.empty() ? next : loading.back().next;
        if (position == names.size()) {
            if (loading.empty()) {
                return;
            }
            // All inherits of this theme are done, so it is appended after them. If A inherits B
            // and C, and B inherits D, A's list becomes D, B, C and then hicolor. A theme that
            // fails here is dropped, but the inherits it brought in remain.
            auto loaded = std::move(loading.back());
            loading.pop_back();
            try {
                loaded.theme.d_->finishLoading(loaded.name);
                inherits.push_back(std::move(loaded.theme));
            } catch (const std::exception &) {
            }
            continue;
        }
        // Copied, and the position moved on, before anything can throw or grow the stack, so a
        // failing name is not tried again.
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

// Candidates run from ~/.icons through the user's Data directory to the system ones, and lookups
// try the base directories in this order. Those that do not exist now are left out.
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
            IconThemeCache cache(stringutils::joinPath(candidate, iconThemeCacheFileName));
            std::vector<std::string> paths;
            // Built in slot order, so that a slot number also picks the right path within the file
            // index.
            for (const auto &path : directoryPaths) {
                paths.push_back(stringutils::joinPath(candidate, path));
            }
            // The candidate is moved only now, after the cache and the paths have been built from
            // it.
            baseDirs.push_back({std::move(candidate), std::move(cache), IconFileIndex(paths)});
        }
    }
}

IconTheme::IconTheme(const std::string &name, const StandardPath &standardPath)
    : IconTheme(name, nullptr, standardPath) {}

// Starting from the current clock puts the first refresh a full check interval after construction.
IconThemePrivate::IconThemePrivate(const StandardPath &standardPath)
    : home(environmentValue("HOME")), standardPath(standardPath), lastCheck(access.clock()) {}

IconTheme::IconTheme(const std::string &name, IconTheme *parent, const StandardPath &standardPath)
    : d_(std::make_unique<IconThemePrivate>(standardPath)) {
    d_->load(name, parent ? *parent->d_ : *d_);
}

// Makes an unloaded theme for addInherits, which then calls readIndex and finishLoading on it.
// Until then internalName is empty, and findIcon skips the theme's directories.
IconTheme::IconTheme(const StandardPath &standardPath)
    : d_(std::make_unique<IconThemePrivate>(standardPath)) {}

IconTheme::~IconTheme() = default;
IconTheme::IconTheme(IconTheme &&other) noexcept = default;
IconTheme &IconTheme::operator=(IconTheme &&other) noexcept = default;

const std::string &IconTheme::internalName() const { return d_->internalName; }
const I18NString &IconTheme::name() const { return d_->name; }
const I18NString &IconTheme::comment() const { return d_->comment; }
const std::vector<IconTheme> &IconTheme::inherits() const { return d_->inherits; }
const std::vector<IconThemeDirectory> &IconTheme::directories() const { return d_->directories; }
const std::vector<IconThemeDirectory> &IconTheme::scaledDirectories() const {
    return d_->scaledDirectories;
}
const std::string &IconTheme::example() const { return d_->example; }

// Inside Flatpak, names that start with "kemro" are put under the application ID: with the ID a.b,
// "kemro" becomes "a.b" and "kemro-x" becomes "a.b.kemro-x". Other names are returned unchanged.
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
