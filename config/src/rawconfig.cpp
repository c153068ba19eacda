// The configuration tree: children by name in insertion order, paths, copies and visits.

#include <kemro/config/rawconfig.h>

#include "rawconfigchildren.h"

#include <kemro/utils/log.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>

namespace kemro {

class RawConfigPrivate {
public:
    using NodePtr = std::shared_ptr<RawConfig>;

    explicit RawConfigPrivate(std::string name, bool besideNode = false)
        : name(std::move(name)), besideNode(besideNode) {}

    /// One made beside its node goes with the node's allocation.
    void operator delete(RawConfigPrivate *d, std::destroying_delete_t) {
        const bool ownAllocation = !d->besideNode;
        d->~RawConfigPrivate();
        if (ownAllocation) {
            ::operator delete(d);
        }
    }

    static const NodePtr *child(const RawConfig &parent, std::string_view childName) {
        return parent.d_->children.find(childName);
    }

    static const NodePtr *child(RawConfig &parent, std::string_view childName, bool create) {
        const auto *found = parent.d_->children.find(childName);
        if (found || !create) {
            return found;
        }
        return &parent.d_->children.append(parent.createSub(std::string(childName)));
    }

    /// Follows `path` from `node`, telling `reached` each node and the length of the path up to
    /// it. Gives the last node's entry, which is only valid if `reached` left the tree as it was.
    template <typename Node, typename Callback>
    static const NodePtr *walk(Node &node, std::string_view path, bool create, Callback reached) {
        Node *parent = &node;
        for (std::size_t start = 0;;) {
            const auto end = std::min(path.find('/', start), path.size());
            const auto segment = path.substr(start, end - start);
            const NodePtr *next = nullptr;
            if constexpr (std::is_const_v<Node>) {
                next = child(*parent, segment);
            } else {
                next = child(*parent, segment, create);
            }
            if (!next) {
                return nullptr;
            }
            // Taken before `reached` may change the tree; the caller keeps the node alive.
            parent = next->get();
            reached(*next, end);
            if (end == path.size()) {
                return next;
            }
            start = end + 1;
        }
    }

    template <typename Node>
    static NodePtr find(Node &node, std::string_view path, bool create) {
        const auto *found = walk(node, path, create, [](const NodePtr &, std::size_t) {});
        return found ? *found : nullptr;
    }

    template <typename Node, typename Visitor>
    static void visitPath(Node &node, const Visitor &visit, std::string_view path, bool create) {
        std::string pathSoFar;
        NodePtr current; // The visitor may take the node out of the tree.
        walk(node, path, create, [&](const NodePtr &reachedNode, std::size_t length) {
            current = reachedNode;
            pathSoFar += path.substr(pathSoFar.size(), length - pathSoFar.size());
            visit(*current, pathSoFar);
        });
    }

    template <typename Node, typename Visitor>
    static bool visitBelow(Node &self, const Visitor &visit, std::string_view start,
                           bool recursive, std::string path) {
        // Holding the nodes that are still to come lets the visitor change the tree.
        std::vector<std::pair<NodePtr, std::size_t>> pending;
        const auto enter = [&](const RawConfig &node) {
            node.d_->children.forEachReversed(
                [&](const NodePtr &item) { pending.emplace_back(item, path.size()); });
        };
        if (start.empty()) {
            enter(self);
        } else if (const auto node = find(self, start, false)) {
            enter(*node);
        }
        while (!pending.empty()) {
            const auto [node, parentPathLength] = std::move(pending.back());
            pending.pop_back();
            path.resize(parentPathLength);
            path.append(path.empty() ? "" : "/").append(node->name());
            if (!visit(*node, path)) {
                return false;
            }
            if (recursive) {
                enter(*node);
            }
        }
        return true;
    }

    /// Fills `target`, which has no children yet, with a copy of `original`.
    static void copy(RawConfig &target, const RawConfig &original) {
        std::vector<std::pair<const RawConfig *, RawConfig *>> pending{{&original, &target}};
        while (!pending.empty()) {
            const auto [source, to] = pending.back();
            pending.pop_back();
            to->d_->copyContent(*source->d_);
            source->d_->children.forEach([&, to = to](const NodePtr &node) {
                auto &added = to->d_->children.append(to->createSub(node->name()));
                pending.emplace_back(node.get(), added.get());
            });
        }
    }

    void replaceBy(RawConfig &self, RawConfigPrivate &&other) noexcept {
        releaseChildren();
        value = std::move(other.value);
        lineNumber = other.lineNumber;
        children = std::move(other.children);
        children.forEach([&](const NodePtr &node) { node->d_->parent = &self; });
    }

    /// Empties each node before it dies, so that destructors do not nest as deep as the tree.
    void releaseChildren() noexcept {
        for (auto pending = orphanChildren(); !pending.empty();) {
            const auto node = std::move(pending.back());
            pending.pop_back();
            if (node.use_count() == 1) {
                auto below = node->d_->orphanChildren();
                std::move(below.begin(), below.end(), std::back_inserter(pending));
            }
        }
    }

    RawConfig *parent = nullptr;
    const std::string name;
    std::string value;
    unsigned int lineNumber = 0;
    const bool besideNode;
    // And the comment.
    RawConfigChildren children;

private:
    void copyContent(const RawConfigPrivate &original) {
        value = original.value;
        children.setComment(original.children.comment());
        lineNumber = original.lineNumber;
    }

    std::vector<NodePtr> orphanChildren() noexcept {
        children.forEach([](const NodePtr &node) { node->d_->parent = nullptr; });
        return children.takeAll();
    }
};

/// A child node with its private part, so that a child and its shared-pointer control block
/// take one allocation.
class RawSubConfig {
public:
    RawSubConfig(RawConfig *parent, std::string name)
        : node(new (privateStorage) RawConfigPrivate(std::move(name), true)) {
        node.d_->parent = parent;
    }

private:
    // Before the node, whose destructor ends the private part's life.
    alignas(RawConfigPrivate) std::byte privateStorage[sizeof(RawConfigPrivate)];

public:
    RawConfig node;
};

RawConfig::RawConfig() : RawConfig(std::string()) {}

RawConfig::RawConfig(RawConfigPrivate *d) : d_(d) {}

RawConfig::RawConfig(std::string name) : d_(std::make_unique<RawConfigPrivate>(std::move(name))) {}

RawConfig::~RawConfig() { d_->releaseChildren(); }

RawConfig::RawConfig(const RawConfig &other) : RawConfig() { RawConfigPrivate::copy(*this, other); }

RawConfig &RawConfig::operator=(const RawConfig &other) {
    if (this != &other) {
        // Copied first, because either node may be a descendant of the other.
        RawConfig copy(other);
        d_->replaceBy(*this, std::move(*copy.d_));
    }
    return *this;
}

const std::string &RawConfig::name() const { return d_->name; }

const std::string &RawConfig::value() const { return d_->value; }

const std::string &RawConfig::comment() const { return d_->children.comment(); }

unsigned int RawConfig::lineNumber() const { return d_->lineNumber; }

RawConfig *RawConfig::parent() const { return d_->parent; }

void RawConfig::setValue(std::string value) { d_->value = std::move(value); }

void RawConfig::setComment(std::string comment) { d_->children.setComment(std::move(comment)); }

void RawConfig::setLineNumber(unsigned int lineNumber) { d_->lineNumber = lineNumber; }

bool RawConfig::hasSubItems() const { return subItemsSize() != 0; }

std::size_t RawConfig::subItemsSize() const { return d_->children.size(); }

std::vector<std::string> RawConfig::subItems() const {
    std::vector<std::string> names;
    names.reserve(subItemsSize());
    d_->children.forEach([&](const auto &node) { names.push_back(node->name()); });
    return names;
}

std::shared_ptr<RawConfig> RawConfig::get(std::string_view path, bool create) {
    return RawConfigPrivate::find(*this, path, create);
}

std::shared_ptr<const RawConfig> RawConfig::get(std::string_view path) const {
    return RawConfigPrivate::find(*this, path, false);
}

std::shared_ptr<RawConfig> RawConfig::createSub(std::string name) {
    auto block = std::make_shared<RawSubConfig>(this, std::move(name));
    auto *node = &block->node;
    return {std::move(block), node};
}

bool RawConfig::remove(std::string_view path) {
    if (path.empty() || path.ends_with('/') || path.rfind('/') == 0) {
        return false;
    }
    const auto node = get(path);
    return node && node->detach();
}

void RawConfig::removeAll() { d_->releaseChildren(); }

std::shared_ptr<RawConfig> RawConfig::detach() {
    auto *parent = std::exchange(d_->parent, nullptr);
    const auto *entry = parent ? parent->d_->children.find(name()) : nullptr;
    // A node from createSub is not the parent's child of that name.
    if (!entry || entry->get() != this) {
        return nullptr;
    }
    auto self = *entry;
    parent->d_->children.erase(entry);
    return self;
}

bool RawConfig::visitSubItems(const Visitor<RawConfig> &visit, std::string_view path,
                              bool recursive, std::string_view pathPrefix) {
    return RawConfigPrivate::visitBelow(*this, visit, path, recursive, std::string(pathPrefix));
}

bool RawConfig::visitSubItems(const Visitor<const RawConfig> &visit, std::string_view path,
                              bool recursive, std::string_view pathPrefix) const {
    return RawConfigPrivate::visitBelow(*this, visit, path, recursive, std::string(pathPrefix));
}

void RawConfig::visitItemsOnPath(const PathVisitor<RawConfig> &visit, std::string_view path) {
    RawConfigPrivate::visitPath(*this, visit, path, true);
}

void RawConfig::visitItemsOnPath(const PathVisitor<const RawConfig> &visit,
                                 std::string_view path) const {
    RawConfigPrivate::visitPath(*this, visit, path, false);
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const RawConfig &config) {
    const auto print = [&](const RawConfig &node, const std::string &path) {
        log << ", " << path << "=" << node.value();
        return true;
    };
    log << "RawConfig(=" << config.value();
    config.visitSubItems(print, "", true);
    return log << ")";
}

} // namespace kemro
