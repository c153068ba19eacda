// Reads and writes the INI dialect of configuration files, and saves them atomically.

#include <kemro/config/iniparser.h>

#include <kemro/config/configuration.h>
#include <kemro/internal/inilines.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>

#include <stdexcept>

namespace kemro {
namespace {

constexpr auto defaultType = StandardPath::Type::PkgConfig;

/// A stream on a duplicate of `fd`, or null.
UniqueFilePtr openDuplicate(int fd, const char *mode) try {
    UnixFD duplicate;
    duplicate.set(fd);
    return fs::openFD(duplicate, mode);
} catch (const std::runtime_error &) {
    return nullptr;
}

class IniReader {
public:
    explicit IniReader(RawConfig &root) : root_(root), group_(&root) {}

    void readLine(std::string_view text) {
        ++lineNumber_;
        const auto line = ini::classify(text);
        if (line.kind == ini::Line::Kind::Section) {
            enterGroup(line.name);
        } else if (line.kind == ini::Line::Kind::Key) {
            setKey(line.name, line.value);
        }
    }

private:
    void enterGroup(std::string_view path) {
        const auto group = findGroup(path);
        for (auto *node = group.get(); node && node != &root_; node = node->parent()) {
            if (node->lineNumber() == 0) {
                node->setLineNumber(lineNumber_);
            }
        }
        group_ = path.empty() ? &root_ : group.get();
    }

    /// Starts below the previous group's parent when the path shares it: reading only adds nodes,
    /// so that node is still the one the path leads to.
    std::shared_ptr<RawConfig> findGroup(std::string_view path) {
        const auto lastSlash = path.rfind('/');
        if (lastSlash == path.npos) {
            return root_.get(path, true);
        }
        const auto parentPath = path.substr(0, lastSlash);
        if (!lastParent_ || parentPath != lastParentPath_) {
            lastParent_ = root_.get(parentPath, true);
            lastParentPath_ = parentPath;
        }
        return lastParent_->get(path.substr(lastSlash + 1), true);
    }

    void setKey(std::string_view key, std::string_view storedValue) {
        if (auto value = stringutils::unescapeForValue(storedValue)) {
            const auto node = group_->get(key, true);
            node->setValue(std::move(*value));
            node->setLineNumber(lineNumber_);
        }
    }

    RawConfig &root_;
    RawConfig *group_;
    std::shared_ptr<RawConfig> lastParent_;
    std::string lastParentPath_;
    unsigned int lineNumber_ = 0;
};

bool isOneLine(std::string_view text) { return text.find('\n') == std::string_view::npos; }

bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

void appendKeyLine(std::string &block, const RawConfig &node) {
    if (!node.comment().empty() && isOneLine(node.comment())) {
        block.append("# ").append(node.comment()).append("\n");
    }
    block.append(node.name())
        .append("=")
        .append(stringutils::escapeForValue(node.value()))
        .append("\n");
}

bool write(std::FILE *stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

/// Writes the keys directly below `group`, if it has any.
bool writeBlock(std::FILE *stream, const RawConfig &group, const std::string &path) {
    std::string block;
    const bool readable = group.visitSubItems([&](const RawConfig &node, const std::string &name) {
        if (!node.hasSubItems() || !node.value().empty()) {
            appendKeyLine(block, node);
        }
        // The rest of such a name would be read back as entries of its own, and the reader ends a
        // line at its first NUL.
        return isOneLine(name) && !hasNul(node.value());
    });
    if (!readable || block.empty()) {
        return readable;
    }
    block += '\n';
    return (path.empty() || write(stream, stringutils::concat("[", path, "]\n"))) &&
           write(stream, block);
}

} // namespace

void readFromIni(RawConfig &config, std::FILE *stream) {
    IniReader reader(config);
    UniqueCPtr<char> line;
    std::size_t capacity = 0;
    if (getline(line, &capacity, stream) != -1) {
        reader.readLine(ini::withoutByteOrderMark(line.get()));
    }
    while (getline(line, &capacity, stream) != -1) {
        reader.readLine(line.get());
    }
}

void readFromIni(RawConfig &config, int fd) {
    if (const auto stream = openDuplicate(fd, "rb")) {
        readFromIni(config, stream.get());
    }
}

bool writeAsIni(const RawConfig &config, std::FILE *stream) {
    const auto writeGroup = [stream](const RawConfig &node, const std::string &path) {
        return !node.hasSubItems() || writeBlock(stream, node, path);
    };
    // A full disk usually shows only when the buffer is flushed.
    return writeGroup(config, "") && config.visitSubItems(writeGroup, "", true) &&
           std::fflush(stream) == 0 && !std::ferror(stream);
}

bool writeAsIni(const RawConfig &config, int fd) {
    auto stream = openDuplicate(fd, "wb");
    return stream && writeAsIni(config, stream.get()) && std::fclose(stream.release()) == 0;
}

void readAsIni(RawConfig &config, StandardPath::Type type, const std::string &path) {
    readFromIni(config, StandardPath::global().open(type, path, O_RDONLY).fd());
}

void readAsIni(Configuration &config, StandardPath::Type type, const std::string &path) {
    RawConfig tree;
    const auto file = StandardPath::global().open(type, path, O_RDONLY);
    readFromIni(tree, file.fd());
    const ConfigFileScope scope(file.isValid() ? file.path() : path);
    config.load(tree);
}

bool safeSaveAsIni(const RawConfig &config, StandardPath::Type type, const std::string &path) {
    return StandardPath::global().safeSave(type, path,
                                           [&](int fd) { return writeAsIni(config, fd); });
}

bool safeSaveAsIni(const Configuration &config, StandardPath::Type type, const std::string &path) {
    RawConfig tree;
    config.save(tree);
    return safeSaveAsIni(tree, type, path);
}

void readAsIni(RawConfig &config, const std::string &path) { readAsIni(config, defaultType, path); }

void readAsIni(Configuration &config, const std::string &path) {
    readAsIni(config, defaultType, path);
}

bool safeSaveAsIni(const RawConfig &config, const std::string &path) {
    return safeSaveAsIni(config, defaultType, path);
}

bool safeSaveAsIni(const Configuration &config, const std::string &path) {
    return safeSaveAsIni(config, defaultType, path);
}

} // namespace kemro
