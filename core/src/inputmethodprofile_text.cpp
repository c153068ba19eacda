// The text of the group profile: what its reader does not take, kept with the part it belongs to,
// and the file written from the parts with what each kept in its place.

#include "inputmethodprofile.h"

#include <kemro/config/rawconfig.h>
#include <kemro/internal/inilines.h>
#include <kemro/utils/stringutils.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kemro {

namespace {

/// A key of a section as its configuration class writes it.
struct LayoutKey {
    std::string key;
    std::string comment;
    /// A list's node holds no value of its own: only its empty key line is the writer's.
    bool isList = false;
    /// The place of its value among the part's values, or of the list among its lists.
    std::size_t value = 0;
};

using Layout = std::vector<LayoutKey>;

/// The keys that `Config` writes, in its order, of the options named in `values` and `lists`.
template <typename Config>
Layout layoutOf(const std::vector<const OptionBase *> &values,
                const std::vector<const OptionBase *> &lists) {
    RawConfig tree;
    Config().save(tree);
    Layout layout;
    tree.visitSubItems([&](const RawConfig &node, const std::string &name) {
        const auto place = [&](const std::vector<const OptionBase *> &options) {
            return static_cast<std::size_t>(std::ranges::find(options, name, &OptionBase::path) -
                                            options.begin());
        };
        const bool isList = place(lists) < lists.size();
        layout.push_back({name, node.comment(), isList, isList ? place(lists) : place(values)});
        return true;
    });
    return layout;
}

struct Layouts {
    Layout top;
    Layout group;
    Layout item;

    Layouts() {
        const InputMethodConfig profile;
        top = layoutOf<InputMethodConfig>({}, {&profile.groups, &profile.groupOrder});
        const InputMethodGroupConfig group;
        this->group = layoutOf<InputMethodGroupConfig>(
            {&group.name, &group.defaultLayout, &group.defaultInputMethod}, {&group.items});
        const InputMethodGroupItemConfig item;
        this->item = layoutOf<InputMethodGroupItemConfig>({&item.name, &item.layout}, {});
    }
};

const Layouts &layouts() {
    static const Layouts instance;
    return instance;
}

const LayoutKey *findKey(const Layout &layout, std::string_view key) {
    const auto found = std::ranges::find(layout, key, &LayoutKey::key);
    return found == layout.end() ? nullptr : &*found;
}

/// A part of the profile: what a section or a key line belongs to.
struct Part {
    enum Kind { None, Top, Group, Item, Order } kind = None;
    std::size_t group = 0;
    std::size_t item = 0;

    bool operator==(const Part &) const = default;
};

/// The path's segments, at most `N`, and whether there were no more.
template <std::size_t N>
std::pair<std::array<std::string_view, N>, std::size_t> segments(std::string_view path) {
    std::array<std::string_view, N> result;
    std::size_t count = 0;
    for (std::size_t start = 0; count < N; ++count) {
        const auto end = std::min(path.find('/', start), path.size());
        result[count] = path.substr(start, end - start);
        if (end == path.size()) {
            return {result, count + 1};
        }
        start = end + 1;
    }
    return {result, N + 1};
}

/// The part whose section has the path, and the rest of the path below it.
std::pair<Part, std::string_view> sectionPart(std::string_view path) {
    const auto split = segments<4>(path);
    const auto &segment = split.first;
    const auto count = split.second;
    if (count == 1 && segment[0] == "GroupOrder") {
        return {{Part::Order}, {}};
    }
    if (count < 2 || segment[0] != "Groups") {
        return {};
    }
    const auto group = listIndex(segment[1]);
    if (!group) {
        return {};
    }
    const auto below = [&](std::size_t used) {
        std::size_t length = used - 1;
        for (std::size_t s = 0; s < used; ++s) {
            length += segment[s].size();
        }
        return path.substr(length);
    };
    if (count >= 4 && segment[2] == "Items") {
        if (const auto item = listIndex(segment[3])) {
            return {{Part::Item, *group, *item}, below(4)};
        }
    }
    return {{Part::Group, *group}, below(2)};
}

/// The part whose key the path names, and that key; no part when the reader does not take it.
std::pair<Part, std::string_view> keyPart(std::string_view path) {
    const auto [segment, count] = segments<5>(path);
    const auto &layout = layouts();
    if (count == 1 && findKey(layout.top, segment[0])) {
        return {{Part::Top}, segment[0]};
    }
    if (count == 2 && segment[0] == "GroupOrder" && listIndex(segment[1])) {
        return {{Part::Order}, segment[1]};
    }
    if (count < 3 || segment[0] != "Groups") {
        return {};
    }
    const auto group = listIndex(segment[1]);
    if (!group) {
        return {};
    }
    if (count == 3 && findKey(layout.group, segment[2])) {
        return {{Part::Group, *group}, segment[2]};
    }
    if (count == 5 && segment[2] == "Items" && findKey(layout.item, segment[4])) {
        if (const auto item = listIndex(segment[3])) {
            return {{Part::Item, *group, *item}, segment[4]};
        }
    }
    return {};
}

const Layout *layoutOf(Part::Kind kind) {
    switch (kind) {
    case Part::Top:
        return &layouts().top;
    case Part::Group:
        return &layouts().group;
    case Part::Item:
        return &layouts().item;
    default:
        return nullptr;
    }
}

/// Reads the text line by line as the INI reader does, and keeps with its part every line that
/// the profile's reader does not take.
class KeptReader {
public:
    explicit KeptReader(StoredProfile &stored) : stored_(stored) {}

    void read(std::string_view text) {
        ini::forEachLine(text, [this](std::string_view line) {
            // The reader takes a carriage return for a blank, and the writer ends each line with
            // a line feed alone: a kept line that held on to its own would leave a file of line
            // ends of two kinds.
            while (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            readLine(line);
        });
        endSection();
    }

    /// The place of each numbered group and item in the stored lists.
    void index(std::vector<std::size_t> groupNumbers, std::vector<std::vector<std::size_t>> items) {
        groupNumbers_ = std::move(groupNumbers);
        itemNumbers_ = std::move(items);
    }

private:
    struct Line {
        std::string_view text;
        enum Kind { Blank, Taken, Kept } kind = Kept;
        /// For a line taken for the section's own part, its key.
        std::string_view key{};
        /// A comment that the writer puts above the key that follows, if that is the key.
        std::string_view commentOf{};
    };

    void readLine(std::string_view text) {
        const auto line = ini::classify(text);
        switch (line.kind) {
        case ini::Line::Kind::Blank:
            lines_.push_back({.text = text, .kind = Line::Blank});
            break;
        case ini::Line::Kind::Section:
            endSection();
            startSection(text, line.name);
            break;
        case ini::Line::Kind::Comment:
            lines_.push_back({.text = text,
                              .kind = Line::Kept,
                              .commentOf = line.trimmed.starts_with("# ") ? line.trimmed.substr(2)
                                                                          : ""});
            break;
        case ini::Line::Kind::Key:
            readKeyLine(text, line.name, line.value);
            break;
        case ini::Line::Kind::Other:
            lines_.push_back({.text = text, .kind = Line::Kept});
            break;
        }
    }

    void readKeyLine(std::string_view text, std::string_view key, std::string_view value) {
        // One buffer for every line's path.
        keyPath_.assign(path_).append(path_.empty() ? "" : "/").append(key);
        const std::string_view path = keyPath_;
        const auto [part, partKey] = keyPart(path);
        const auto *layout = layoutOf(part.kind);
        const auto *layoutKey = layout ? findKey(*layout, partKey) : nullptr;
        const auto unescaped = stringutils::unescapeForValue(value);
        // A list's value is not read, and a value that cannot be unescaped is not either.
        const bool taken = part.kind != Part::None && unescaped &&
                           (!layoutKey || !layoutKey->isList || unescaped->empty());
        if (!taken) {
            if (unescaped && moveToItsPart(path, value)) {
                lines_.push_back({.text = text, .kind = Line::Taken});
            } else {
                lines_.push_back({.text = text, .kind = Line::Kept});
            }
            return;
        }
        // A key of the section's own part is the last segment of its path, which `key` is.
        lines_.push_back(
            {.text = text, .kind = Line::Taken, .key = part == part_ ? key : std::string_view()});
        // The writer's own comment above it.
        if (lines_.size() > 1 && layoutKey && part == part_) {
            auto &above = lines_[lines_.size() - 2];
            if (above.kind == Line::Kept && !above.commentOf.empty() &&
                above.commentOf == layoutKey->comment) {
                above.kind = Line::Taken;
            }
        }
    }

    /// A line of another section that reaches a group or an item makes the reader list it; kept
    /// there, it would list another one each time the save numbers that part anew. So it goes to
    /// the part, below which it is written.
    bool moveToItsPart(std::string_view path, std::string_view value) {
        const auto [part, below] = sectionPart(path);
        if ((part.kind != Part::Group && part.kind != Part::Item) || part == part_ ||
            part == owner_) {
            return false;
        }
        auto &kept = *keptOf(part);
        if (below.empty()) {
            kept.value = std::string(value);
        } else {
            kept.lines.push_back({{}, std::string(below.substr(1)) + "=" += value});
        }
        return true;
    }

    void startSection(std::string_view header, std::string_view path) {
        header_ = header;
        path_ = path;
        std::tie(part_, below_) = sectionPart(path);
        if (!below_.empty()) {
            owner_ = part_;
            part_ = {};
        } else {
            owner_ = {};
        }
        if (part_.kind != Part::None) {
            last_ = part_;
        }
    }

    /// The kept lines of the section, each before the next key of its part. Blank lines are kept
    /// only between kept lines.
    std::vector<KeptLine> keptLines() const {
        std::vector<std::string_view> before(lines_.size());
        std::string_view next;
        for (std::size_t i = lines_.size(); i-- > 0;) {
            before[i] = next;
            if (lines_[i].kind == Line::Taken && !lines_[i].key.empty()) {
                next = lines_[i].key;
            }
        }
        std::vector<KeptLine> kept;
        std::vector<std::size_t> blanks;
        bool afterKept = false;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            switch (lines_[i].kind) {
            case Line::Blank:
                if (afterKept) {
                    blanks.push_back(i);
                }
                break;
            case Line::Taken:
                blanks.clear();
                afterKept = false;
                break;
            case Line::Kept:
                blanks.push_back(i);
                for (const auto b : blanks) {
                    kept.push_back({std::string(before[b]), std::string(lines_[b].text)});
                }
                blanks.clear();
                afterKept = true;
                break;
            }
        }
        return kept;
    }

    void endSection() {
        auto kept = keptLines();
        const bool hadLines =
            std::ranges::any_of(lines_, [](const Line &line) { return line.kind != Line::Blank; });
        lines_.clear();
        if (part_.kind != Part::None) {
            if (!kept.empty()) {
                std::ranges::move(kept, std::back_inserter(keptOf(part_)->lines));
            }
            return;
        }
        // A section whose every line the reader takes is written as those lines' parts.
        if (hadLines && kept.empty()) {
            return;
        }
        KeptSection section{std::string(header_), owner_.kind != Part::None, {}};
        if (section.belowPart) {
            section.header = below_;
        }
        section.lines.reserve(kept.size());
        for (auto &line : kept) {
            section.lines.push_back(std::move(line.text));
        }
        sectionsAfter()->push_back(std::move(section));
    }

    /// Where a section that is not a part's goes: below its owner, or after the last part.
    std::vector<KeptSection> *sectionsAfter() {
        if (owner_.kind != Part::None) {
            return &keptOf(owner_)->sections;
        }
        switch (last_.kind) {
        case Part::Group:
        case Part::Item:
            return &groupAt(last_.group)->following;
        case Part::Order:
            return &stored_.order.sections;
        default:
            return &stored_.top.sections;
        }
    }

    ProfileGroup *groupAt(std::size_t number) {
        const auto found = std::ranges::lower_bound(groupNumbers_, number);
        return &stored_.profile.groups[static_cast<std::size_t>(found - groupNumbers_.begin())];
    }

    Kept *keptOf(const Part &part) {
        switch (part.kind) {
        case Part::Top:
            return &stored_.top;
        case Part::Order:
            return &stored_.order;
        case Part::Group:
            return &*groupAt(part.group)->kept;
        case Part::Item: {
            const auto group = static_cast<std::size_t>(
                std::ranges::lower_bound(groupNumbers_, part.group) - groupNumbers_.begin());
            const auto &numbers = itemNumbers_[group];
            const auto item = std::ranges::lower_bound(numbers, part.item) - numbers.begin();
            return &*stored_.profile.groups[group].items[static_cast<std::size_t>(item)].kept;
        }
        default:
            return nullptr;
        }
    }

    StoredProfile &stored_;
    std::vector<std::size_t> groupNumbers_;
    std::vector<std::vector<std::size_t>> itemNumbers_;
    std::vector<Line> lines_;
    std::string keyPath_;
    std::string_view header_;
    std::string_view path_;
    /// The part of the section, or none; the text before the first header is the top's.
    Part part_{Part::Top};
    /// For a section below a part that is not a part itself, that part and the rest of the path.
    Part owner_;
    std::string_view below_;
    /// The last part whose section was read.
    Part last_;
};

/// Writes sections into one text.
class Writer {
public:
    /// A key line with the comment above it, after the kept lines that go before it.
    void key(const LayoutKey &key, std::string_view value) {
        keptBefore(key.key);
        if (!key.comment.empty() && key.comment.find('\n') == std::string::npos) {
            text_.append("# ").append(key.comment).append("\n");
        }
        // The reader ends a line at its first NUL.
        failed_ = failed_ || value.find('\0') != value.npos;
        text_.append(key.key).append("=").append(stringutils::escapeForValue(value)).append("\n");
    }

    /// The key line of a value that a part's own node held, as read.
    void value(const std::optional<std::string> &value, std::string_view path) {
        if (value) {
            text_.append(path).append("=").append(*value).append("\n");
        }
    }

    /// Starts a section; an empty header starts the top of the file.
    void start(std::string_view header, const std::vector<KeptLine> &kept) {
        start_ = text_.size();
        if (!header.empty()) {
            text_.append(header).append("\n");
        }
        kept_ = &kept;
        written_.assign(kept.size(), false);
        // Most sections keep nothing; a map cleared for each would cost its buckets every time.
        if (!byKey_.empty()) {
            byKey_ = {};
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            byKey_[kept[i].before].push_back(i);
        }
    }

    /// Ends the section with what it kept that no key came after; a top without lines is left out.
    void end(bool header) {
        for (std::size_t i = 0; i < kept_->size(); ++i) {
            line(i);
        }
        if (header || text_.size() > start_) {
            text_.append("\n");
        }
    }

    void sections(const std::vector<KeptSection> &sections, std::string_view partPath) {
        for (const auto &section : sections) {
            if (section.belowPart) {
                text_.append("[").append(partPath).append(section.header).append("]\n");
            } else {
                text_.append(section.header).append("\n");
            }
            for (const auto &line : section.lines) {
                text_.append(line).append("\n");
            }
            text_.append("\n");
        }
    }

    std::optional<std::string> take() && {
        return failed_ ? std::nullopt : std::optional(std::move(text_));
    }

private:
    void keptBefore(std::string_view key) {
        if (const auto found = byKey_.find(key); found != byKey_.end()) {
            for (const auto i : found->second) {
                line(i);
            }
        }
    }

    void line(std::size_t i) {
        if (!written_[i]) {
            written_[i] = true;
            text_.append((*kept_)[i].text).append("\n");
        }
    }

    std::string text_;
    std::size_t start_ = 0;
    const std::vector<KeptLine> *kept_ = nullptr;
    std::vector<bool> written_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> byKey_;
    bool failed_ = false;
};

void writeItem(Writer &writer, const ProfileItem &item, const std::string &path) {
    writer.start("[" + path + "]", item.kept->lines);
    const std::array<const std::string *, 2> values{&item.name, &item.layout};
    for (const auto &key : layouts().item) {
        const auto &value = *values.at(key.value);
        // An item without a name is written back as it was.
        if (item.named || (&value == &item.layout && !value.empty())) {
            writer.key(key, value);
        }
    }
    writer.end(true);
    writer.sections(item.kept->sections, path);
}

void writeGroup(Writer &writer, const ProfileGroup &group, const std::string &path) {
    writer.start("[" + path + "]", group.kept->lines);
    const std::array<const std::string *, 3> values{&group.name, &group.defaultLayout,
                                                    &group.defaultInputMethod};
    for (const auto &key : layouts().group) {
        // The items are sections of their own; a group without any has the list's key line.
        if (!key.isList) {
            writer.key(key, *values.at(key.value));
        } else if (group.items.empty()) {
            writer.key(key, "");
        }
    }
    for (std::size_t i = 0; i < group.items.size(); ++i) {
        writer.value(group.items[i].kept->value, "Items/" + std::to_string(i));
    }
    writer.end(true);
    for (std::size_t i = 0; i < group.items.size(); ++i) {
        writeItem(writer, group.items[i], path + "/Items/" + std::to_string(i));
    }
    writer.sections(group.kept->sections, path);
    writer.sections(group.following, path);
}

std::optional<std::string> writeProfile(const Profile &profile, const Kept &top,
                                        const Kept &order) {
    Writer writer;
    writer.start("", top.lines);
    // The lists' key lines, which are written when they are empty.
    const std::array<bool, 2> empty{profile.groups.empty(), profile.groupOrder.empty()};
    for (const auto &key : layouts().top) {
        if (empty.at(key.value)) {
            writer.key(key, "");
        }
    }
    for (std::size_t g = 0; g < profile.groups.size(); ++g) {
        writer.value(profile.groups[g].kept->value, "Groups/" + std::to_string(g));
    }
    writer.end(false);
    writer.sections(top.sections, "");
    for (std::size_t g = 0; g < profile.groups.size(); ++g) {
        writeGroup(writer, profile.groups[g], "Groups/" + std::to_string(g));
    }
    if (!profile.groupOrder.empty() || !order.lines.empty()) {
        writer.start("[GroupOrder]", order.lines);
        for (std::size_t i = 0; i < profile.groupOrder.size(); ++i) {
            writer.key({std::to_string(i), "", false, 0}, profile.groupOrder[i]);
        }
        writer.end(true);
    }
    writer.sections(order.sections, "");
    return std::move(writer).take();
}

} // namespace

void keepWhatIsNotRead(std::string_view text, ProfileNumbers numbers, StoredProfile &stored) {
    KeptReader reader(stored);
    reader.index(std::move(numbers.groups), std::move(numbers.items));
    reader.read(text);
}

std::optional<std::string> profileText(const StoredProfile &stored) {
    return writeProfile(stored.profile, stored.top, stored.order);
}

std::optional<std::string> profileText(const Profile &profile) {
    return writeProfile(profile, {}, {});
}

} // namespace kemro
