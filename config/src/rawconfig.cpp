// The configuration tree: children by name in insertion order, paths, copies and visits.

#include <kemro/config/rawconfig.h>

#include <kemro/internal/orderedmap.h>

#include <kemro/utils/log.h>

#include <algorithm>
#include <cstddef>
#include <new>

namespace kemro {

class RawConfigPrivate {
public:
    using NodePtr = std::shared_ptr<RawConfig>;
    using Children = OrderedMap<NodePtr>;

    RawConfigPrivate(RawConfig *self, std::string name, bool besideNode = false)
        : self(self), name(std::move(name)), besideNode(besideNode) {}

    /// One made beside its node goes with the node's allocation.
    void operator delete(RawConfigPrivate *d, std::destroying_delete_t) {
        const bool ownAllocation = !d->besideNode;
        d->~RawConfigPrivate();
        if (ownAllocation) {
            ::operator delete(d);
        }
    }

    const NodePtr *child(std::string_view childName, bool create) {
        if (!create) {
            return subItems.find(childName);
        }
        return &subItems
                    .findOrEmplace(childName,
                                   [&] { return self->createSub(std::string(childName)); })
                    .first;
    }

    const NodePtr &appendChild(std::string_view childName) {
        return subItems.emplace(childName, self->createSub(std::string(childName))).first;
    }

    /// Follows `path`, telling `reached` each node and the length of the path up to it. Gives the
    /// last node's entry, which is only valid if `reached` left the tree as it was.
    template <typename Callback>
    const NodePtr *walk(std::string_view path, bool create, Callback reached) {
        RawConfigPrivate *parent = this;
        for (std::size_t start = 0;;) {
            const auto end = std::min(path.find('/', start), path.size());
            const auto *next = parent->child(path.substr(start, end - start), create);
            if (!next) {
                return nullptr;
            }
            // Taken before `reached` may change the tree; the caller keeps the node alive.
            parent = (*next)->d_.get();
            reached(*next, end);
            if (end == path.size()) {
                return next;
            }
            start = end + 1;
        }
    }

    NodePtr find(std::string_view path, bool create) {
        const auto *found = walk(path, create, [](const NodePtr &, std::size_t) {});
        return found ? *found : nullptr;
    }

    template <typename Visitor>
    void visitPath(const Visitor &visit, std::string_view path, bool create) {
        std::string pathSoFar;
        NodePtr current; // The visitor may take the node out of the tree.
        walk(path, create, [&](const NodePtr &node, std::size_t length) {
            current = node;
            pathSoFar += path.substr(pathSoFar.size(), length - pathSoFar.size());
            visit(*current, pathSoFar);
        });
    }

    template <typename Visitor>
    bool visitBelow(const Visitor &visit, std::string_view start, bool recursive,
                    std::string path) {
        // Holding the nodes that are still to come lets the visitor change the tree.
        std::vector<std::pair<NodePtr, std::size_t>> pending;
        const auto enter = [&](const RawConfig &node) {
            std::for_each(
                node.d_->subItems.rbegin(), node.d_->subItems.rend(),
                [&](const auto &item) { pending.emplace_back(item.second, path.size()); });
        };
        if (start.empty()) {
            enter(*self);
        } else if (const auto node = find(start, false)) {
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

    /// Fills a node that has no children yet.
    void copyFrom(const RawConfigPrivate &original) {
        std::vector<std::pair<const RawConfigPrivate *, RawConfigPrivate *>> pending{
            {&original, this}};
        while (!pending.empty()) {
            const auto [source, target] = pending.back();
            pending.pop_back();
            target->content = source->content;
            for (const auto &[childName, node] : source->subItems) {
                pending.emplace_back(node->d_.get(), target->appendChild(childName)->d_.get());
            }
        }
    }

    void replaceBy(RawConfigPrivate &&other) noexcept {
        releaseChildren();
        content = std::move(other.content);
        subItems = std::exchange(other.subItems, {});
        for (const auto &[childName, node] : subItems) {
            node->d_->parent = self;
        }
    }

    /// Empties each node before it dies, so that destructors do not nest as deep as the tree.
    void releaseChildren() noexcept {
        for (auto pending = orphanChildren(); !pending.empty(); pending.pop_front()) {
            if (const auto &node = pending.front().second; node.use_count() == 1) {
                pending.splice(pending.end(), node->d_->orphanChildren());
            }
        }
    }

    /// What copying and assignment carry over, besides the children.
    struct Content {
        std::string value;
        std::string comment;
        unsigned int lineNumber = 0;
    };

    RawConfig *const self;
    RawConfig *parent = nullptr;
    const std::string name;
    Content content;
    Children subItems;
    const bool besideNode;

private:
    Children::Items orphanChildren() noexcept {
        for (const auto &[childName, node] : subItems) {
            node->d_->parent = nullptr;
        }
        return subItems.takeAll();
    }
};

/// A child node with its private part, so that a child and its shared-pointer control block
/// take one allocation.
class RawSubConfig {
public:
    RawSubConfig(RawConfig *parent, std::string name)
        : node(new (privateStorage) RawConfigPrivate(&node, std::move(name), true)) {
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

RawConfig::RawConfig(std::string name)
    : d_(std::make_unique<RawConfigPrivate>(this, std::move(name))) {}

RawConfig::~RawConfig() { d_->releaseChildren(); }

RawConfig::RawConfig(const RawConfig &other) : RawConfig() { d_->copyFrom(*other.d_); }

RawConfig &RawConfig::operator=(const RawConfig &other) {
    if (this != &other) {
        // Copied first, because either node may be a descendant of the other.
        RawConfig copy(other);
        d_->replaceBy(std::move(*copy.d_));
    }
    return *this;
}

const std::string &RawConfig::name() const { return d_->name; }

const std::string &RawConfig::value() const { return d_->content.value; }

const std::string &RawConfig::comment() const { return d_->content.comment; }

unsigned int RawConfig::lineNumber() const { return d_->content.lineNumber; }

RawConfig *RawConfig::parent() const { return d_->parent; }

void RawConfig::setValue(std::string value) { d_->content.value = std::move(value); }

void RawConfig::setComment(std::string comment) { d_->content.comment = std::move(comment); }

void RawConfig::setLineNumber(unsigned int lineNumber) { d_->content.lineNumber = lineNumber; }

bool RawConfig::hasSubItems() const { return subItemsSize() != 0; }

std::size_t RawConfig::subItemsSize() const { return d_->subItems.size(); }

std::vector<std::string> RawConfig::subItems() const {
    std::vector<std::string> names;
    names.reserve(subItemsSize());
    for (const auto &[name, node] : d_->subItems) {
        names.push_back(name);
    }
    return names;
}

std::shared_ptr<RawConfig> RawConfig::get(std::string_view path, bool create) {
    return d_->find(path, create);
}

std::shared_ptr<const RawConfig> RawConfig::get(std::string_view path) const {
    return d_->find(path, false);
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
    const auto *entry = parent ? parent->d_->subItems.find(name()) : nullptr;
    // A node from createSub is not the parent's child of that name.
    if (!entry || entry->get() != this) {
        return nullptr;
    }
    auto self = *entry;
    parent->d_->subItems.erase(name());
    return self;
}

bool RawConfig::visitSubItems(const Visitor<RawConfig> &visit, std::string_view path,
                              bool recursive, std::string_view pathPrefix) {
    return d_->visitBelow(visit, path, recursive, std::string(pathPrefix));
}

bool RawConfig::visitSubItems(const Visitor<const RawConfig> &visit, std::string_view path,
                              bool recursive, std::string_view pathPrefix) const {
    return d_->visitBelow(visit, path, recursive, std::string(pathPrefix));
}

void RawConfig::visitItemsOnPath(const PathVisitor<RawConfig> &visit, std::string_view path) {
    d_->visitPath(visit, path, true);
}

void RawConfig::visitItemsOnPath(const PathVisitor<const RawConfig> &visit,
                                 std::string_view path) const {
    d_->visitPath(visit, path, false);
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
