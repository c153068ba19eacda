// The line rules of the INI dialect, shared by every reader of it so that they all read a file
// alike: the configuration library's reader and the group profile's own readers.
#pragma once

#include <kemro/utils/stringutils.h>

#include <string_view>

namespace kemro::ini {

/// One line of a file as the readers take it.
struct Line {
    enum class Kind {
        /// Nothing but blanks.
        Blank,
        /// "[path]": the keys after it are below that path; "[]" is the top of the file.
        Section,
        /// Begins with "#", whatever follows.
        Comment,
        /// "key=value".
        Key,
        /// Anything else, which no reader takes.
        Other,
    };

    Kind kind = Kind::Blank;
    /// The line up to its first NUL, without the blanks around it.
    std::string_view trimmed;
    /// A section's path or a key line's key, with the blanks inside the line kept.
    std::string_view name;
    /// A key line's value, still escaped.
    std::string_view value;
};

/// Editors on some systems start a file with a byte-order mark, which the readers drop.
constexpr std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(byteOrderMark)) {
        text.remove_prefix(byteOrderMark.size());
    }
    return text;
}

/// What `text`, one line with or without its line feed, is to the readers. A line ends at its
/// first NUL, as a C string does.
inline Line classify(std::string_view text) {
    const auto trimmed = stringutils::trimView(text.substr(0, text.find('\0')));
    if (trimmed.empty()) {
        return {};
    }
    if (trimmed.starts_with('[') && trimmed.ends_with(']')) {
        return {Line::Kind::Section, trimmed, trimmed.substr(1, trimmed.size() - 2), {}};
    }
    if (trimmed.front() == '#') {
        return {Line::Kind::Comment, trimmed, {}, {}};
    }
    if (const auto equals = trimmed.find('='); equals != trimmed.npos) {
        return {Line::Kind::Key, trimmed, trimmed.substr(0, equals), trimmed.substr(equals + 1)};
    }
    return {Line::Kind::Other, trimmed, {}, {}};
}

/// Calls `read` with each line of `text`, without its line feed, after dropping a byte-order
/// mark at the start.
template <typename Read>
void forEachLine(std::string_view text, Read &&read) {
    text = withoutByteOrderMark(text);
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        read(line);
    }
}

} // namespace kemro::ini
