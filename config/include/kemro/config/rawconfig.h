// RawConfig, a node of an untyped configuration tree.
#pragma once

#include <kemro/utils/export.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kemro {

class LogMessageBuilder;
class RawConfigPrivate;

/// A node of an untyped configuration tree: a name, a text value and children in insertion order.
///
/// A path is cut at every "/", and every segment names a child, even an empty one. A node that is
/// still held when it leaves its tree lives on as a root. No operation recurses, so a tree may be
/// as deep as a file makes it.
class KEMRO_EXPORT RawConfig {
public:
    template <typename Node>
    using Visitor = std::function<bool(Node &node, const std::string &path)>;
    template <typename Node>
    using PathVisitor = std::function<void(Node &node, const std::string &pathSoFar)>;

    RawConfig();
    explicit RawConfig(std::string name);
    virtual ~RawConfig();

    /// Copying is deep, but never takes the name or the parent of `other`.
    RawConfig(const RawConfig &other);
    RawConfig &operator=(const RawConfig &other);

    const std::string &name() const;
    const std::string &value() const;
    const std::string &comment() const;
    /// The line of the file that set the node, counted from 1; 0 when no file did.
    unsigned int lineNumber() const;
    RawConfig *parent() const;

    void setValue(std::string value);
    void setComment(std::string comment);
    void setLineNumber(unsigned int lineNumber);

    bool hasSubItems() const;
    std::size_t subItemsSize() const;
    /// The names of the direct children.
    std::vector<std::string> subItems() const;

    /// The node at `path`. Missing nodes are appended if `create` is set, and give null otherwise.
    std::shared_ptr<RawConfig> get(std::string_view path, bool create = false);
    std::shared_ptr<const RawConfig> get(std::string_view path) const;

    void setValueByPath(std::string_view path, std::string value) {
        get(path, true)->setValue(std::move(value));
    }

    /// A node that names this one as its parent without being among its children. It must be
    /// detached or dropped before this node goes.
    std::shared_ptr<RawConfig> createSub(std::string name);

    /// Whether there was a node to remove. A path with an empty last segment, or of the form
    /// "/name", removes nothing.
    bool remove(std::string_view path);
    void removeAll();
    /// Takes this node out of its parent and returns the reference that the parent held, if any.
    std::shared_ptr<RawConfig> detach();

    /// Visits the children of the node at `path`, or of this node if it is empty, and with
    /// `recursive` their descendants in pre-order. The paths given to `visit` are relative to that
    /// node, below `pathPrefix`. Gives false as soon as `visit` does.
    bool visitSubItems(const Visitor<RawConfig> &visit, std::string_view path = {},
                       bool recursive = false, std::string_view pathPrefix = {});
    bool visitSubItems(const Visitor<const RawConfig> &visit, std::string_view path = {},
                       bool recursive = false, std::string_view pathPrefix = {}) const;

    /// Visits the node of each segment of `path`, creating those that are missing.
    void visitItemsOnPath(const PathVisitor<RawConfig> &visit, std::string_view path);
    /// As above, but stops at the first node that is missing.
    void visitItemsOnPath(const PathVisitor<const RawConfig> &visit, std::string_view path) const;

private:
    friend class RawConfigPrivate;
    friend class RawSubConfig;

    /// Takes a private part made in place beside the node, in the node's own allocation.
    explicit RawConfig(RawConfigPrivate *d);

    std::unique_ptr<RawConfigPrivate> d_;
};

KEMRO_EXPORT LogMessageBuilder &operator<<(LogMessageBuilder &log, const RawConfig &config);

} // namespace kemro
