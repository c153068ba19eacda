// HandlerTable, the signals' handlers, which survive removal while a view invokes them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <kemro/utils/export.h>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kemro {

template <typename T>
class HandlerTable;
template <typename T>
class HandlerTableView;

namespace handlertable {

/// Where a handler lives. It stays allocated while a view that may hold it is alive.
struct NodeBase {
    NodeBase() = default;
    virtual ~NodeBase() = default;
    NodeBase(const NodeBase &) = delete;
    NodeBase &operator=(const NodeBase &) = delete;

    // False once the entry is gone: views skip the node from then on.
    bool listed = true;
    // The entry is done with the node, which waits among the entries to be swept out.
    bool retired = false;
    // Calls of the handler under way through `HandlerTableView::invoke`; while there are any, the
    // handler outlives its entry.
    std::size_t running = 0;
};

template <typename T>
struct Node final : NodeBase {
    explicit Node(T handler) : handler(std::in_place, std::move(handler)) {}

    std::optional<T> handler;
};

/// What a table, its entries and its views share; it lives as long as any of them. Nothing here
/// needs atomics: a table is used by one thread at a time.
class Core {
public:
    /// `tableSize` is kept equal to the number of entries for as long as the table lives.
    explicit Core(std::size_t *tableSize) noexcept : tableSize_(tableSize) {}

    void pin() noexcept { ++users_; }
    static void unpin(Core *core) noexcept {
        if (--core->users_ == 0) {
            delete core;
        }
    }

    void beginView() noexcept {
        ++views_;
        pin();
    }
    static void endView(Core *core) noexcept {
        if (--core->views_ == 0) {
            core->sweepIfWorthIt();
        }
        unpin(core);
    }

    /// Makes room for one more entry, so that `add` cannot fail.
    void reserveOne() {
        if (entries_.size() == entries_.capacity()) {
            entries_.reserve(std::max<std::size_t>(4, 2 * entries_.capacity()));
        }
    }
    void add(NodeBase *node) noexcept {
        entries_.push_back(node);
        ++listed_;
        publishSize();
    }
    /// The node keeps its place, so that a view's positions stay, until a sweep takes it out.
    void remove(NodeBase *node) noexcept {
        node->listed = false;
        --listed_;
        publishSize();
    }
    /// The node's handler is gone; a view taken before may still point at the node. Outside views,
    /// nodes are swept out once they outnumber the entries: a removal costs constant time on
    /// average, and the table holds at most as many retired nodes as entries.
    void retire(NodeBase *node) noexcept {
        node->retired = true;
        ++retired_;
        if (views_ == 0) {
            sweepIfWorthIt();
        }
    }
    /// The table is going: its entries stay until their owners let go of them, and a view taken
    /// before still reaches those that stay.
    void forgetTable() noexcept { tableSize_ = nullptr; }

    /// In the order of their registration. While a view lasts, entries are only added at the end,
    /// and removed ones stay in place, unlisted.
    std::span<NodeBase *const> entries() const noexcept { return entries_; }

private:
    // No entry and no view is left, so every node is retired.
    ~Core() {
        for (const NodeBase *node : entries_) {
            delete node;
        }
    }

    void publishSize() noexcept {
        if (tableSize_) {
            *tableSize_ = listed_;
        }
    }

    void sweepIfWorthIt() noexcept {
        if (retired_ > listed_) {
            sweep();
        }
    }

    /// A node that is unlisted but not yet retired has its handler's destruction under way, which
    /// may have reached here: it stays for the next sweep.
    void sweep() noexcept {
        std::erase_if(entries_, [](const NodeBase *node) {
            const bool retired = node->retired;
            if (retired) {
                delete node;
            }
            return retired;
        });
        retired_ = 0;
    }

    std::vector<NodeBase *> entries_;
    // The entries still registered.
    std::size_t listed_ = 0;
    // Nodes among `entries_` that wait for a sweep to free them.
    std::size_t retired_ = 0;
    std::size_t *tableSize_;
    std::size_t views_ = 0;
    std::size_t users_ = 0;
};

} // namespace handlertable

/// Lets an owner hold the entries of tables of any handler type.
class KEMRO_EXPORT HandlerTableEntryBase {
public:
    HandlerTableEntryBase() = default;
    virtual ~HandlerTableEntryBase() = default;

    HandlerTableEntryBase(const HandlerTableEntryBase &) = delete;
    HandlerTableEntryBase &operator=(const HandlerTableEntryBase &) = delete;
};

/// Owns one registered handler. Destroying the entry unregisters and destroys the handler.
template <typename T>
class HandlerTableEntry final : public HandlerTableEntryBase {
public:
    ~HandlerTableEntry() override {
        core_->remove(node_);
        // A handler that destroys its own entry is destroyed when its last call returns.
        if (node_->running == 0) {
            // Its destruction may run any code, so the node waits until it is over.
            node_->handler.reset();
        }
        core_->retire(node_);
        handlertable::Core::unpin(core_);
    }

private:
    friend class HandlerTable<T>;

    HandlerTableEntry(handlertable::Core *core, handlertable::Node<T> *node) noexcept
        : core_(core), node_(node) {
        core_->pin();
    }

    handlertable::Core *core_;
    handlertable::Node<T> *node_;
};

/// A walk over a table that may run while entries, or the table, come and go: handlers added
/// since it began are not in it, and handlers removed since are skipped. It copies nothing: the
/// table keeps the places of its entries until the last walk ends.
///
/// It yields each handler in place. Call it through `invoke`, or call a copy, if the handler may
/// destroy its own entry.
template <typename T>
class HandlerTableView {
    using Node = handlertable::Node<T>;

public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T *;
        using reference = T &;

        iterator() = default;

        // Every entry of a table of `T` is a `Node<T>`.
        T &operator*() const noexcept { return *node()->handler; }
        T *operator->() const noexcept { return &**this; }
        iterator &operator++() noexcept { return *this = iterator(core_, index_ + 1, end_); }
        iterator operator++(int) noexcept {
            return std::exchange(*this, {core_, index_ + 1, end_});
        }
        friend bool operator==(const iterator &, const iterator &) noexcept = default;

    private:
        friend class HandlerTableView;

        // Entries added during the walk may move the others in memory: each step reads afresh.
        iterator(const handlertable::Core *core, std::size_t from, std::size_t end) noexcept
            : core_(core), index_(from), end_(end) {
            while (index_ != end_ && !core_->entries()[index_]->listed) {
                ++index_;
            }
        }

        Node *node() const noexcept { return static_cast<Node *>(core_->entries()[index_]); }

        const handlertable::Core *core_ = nullptr;
        std::size_t index_ = 0;
        std::size_t end_ = 0;
    };

    HandlerTableView() noexcept = default;
    ~HandlerTableView() {
        if (core_) {
            handlertable::Core::endView(core_);
        }
    }

    HandlerTableView(const HandlerTableView &) = delete;
    HandlerTableView &operator=(const HandlerTableView &) = delete;

    iterator begin() const noexcept { return {core_, 0, size_}; }
    iterator end() const noexcept { return {core_, size_, size_}; }

    /// Calls `call` with the handler at `position` in place, with no copy of it. Should the
    /// handler destroy its own entry meanwhile, it lives on until its last call under way returns.
    template <typename Call>
    decltype(auto) invoke(const iterator &position, Call &&call) const {
        const Running running(position.node());
        return std::forward<Call>(call)(*running.node->handler);
    }

private:
    friend class HandlerTable<T>;

    /// One call of a handler; the view keeps the node allocated for as long as it lasts.
    struct Running {
        explicit Running(Node *node) noexcept : node(node) { ++node->running; }
        ~Running() {
            if (--node->running == 0 && !node->listed) {
                node->handler.reset();
            }
        }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

        Node *node;
    };

    explicit HandlerTableView(handlertable::Core *core) noexcept
        : core_(core), size_(core->entries().size()) {
        core->beginView();
    }

    handlertable::Core *core_ = nullptr;
    // The entries at the start; later ones are not in this walk.
    std::size_t size_ = 0;
};

/// Handlers in the order of their registration, each owned by whoever registered it.
template <typename T>
class HandlerTable {
public:
    HandlerTable() = default;
    ~HandlerTable() {
        if (core_) {
            core_->forgetTable();
            handlertable::Core::unpin(core_);
        }
    }

    HandlerTable(const HandlerTable &) = delete;
    HandlerTable &operator=(const HandlerTable &) = delete;

    [[nodiscard]] std::unique_ptr<HandlerTableEntry<T>> add(T handler) {
        if (!core_) {
            core_ = new handlertable::Core(&size_);
            core_->pin();
        }
        core_->reserveOne();
        auto node = std::make_unique<handlertable::Node<T>>(std::move(handler));
        std::unique_ptr<HandlerTableEntry<T>> entry(new HandlerTableEntry<T>(core_, node.get()));
        core_->add(node.release());
        return entry;
    }

    HandlerTableView<T> view() const {
        if (empty()) {
            return {};
        }
        return HandlerTableView<T>(core_);
    }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

private:
    handlertable::Core *core_ = nullptr;
    // The core's count, kept here so that asking about an empty table reads nothing else.
    std::size_t size_ = 0;
};

} // namespace kemro
