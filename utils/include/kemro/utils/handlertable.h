#pragma once

#include <algorithm>
#include <array>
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

    // Links the nodes that wait for the views to end; retiring a node never allocates.
    NodeBase *nextRetired = nullptr;
    // False once the entry is gone: views skip the node from then on.
    bool listed = true;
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
            core->freeRetired();
        }
        unpin(core);
    }

    void add(NodeBase *node) {
        entries_.push_back(node);
        publishSize();
    }
    void remove(NodeBase *node) noexcept {
        std::erase(entries_, node);
        publishSize();
    }
    /// The node's handler is gone; a view taken before may still point at the node.
    void retire(NodeBase *node) noexcept {
        if (views_ == 0) {
            delete node;
        } else {
            node->nextRetired = std::exchange(retired_, node);
        }
    }
    /// The table is going: its entries stay until their owners let go of them.
    void forgetTable() noexcept {
        entries_.clear();
        tableSize_ = nullptr;
    }

    /// The buffer that a large view copies the entries into, with the room of earlier views; empty
    /// while another view holds it, so that every view has a snapshot of its own.
    std::vector<NodeBase *> takeBuffer() noexcept { return std::move(buffer_); }
    void giveBackBuffer(std::vector<NodeBase *> buffer) noexcept {
        if (buffer.capacity() > buffer_.capacity()) {
            buffer_ = std::move(buffer);
        }
    }

    /// In the order of their registration; contiguous, so that a view copies them at once.
    std::span<NodeBase *const> entries() const noexcept { return entries_; }

private:
    ~Core() = default;

    void publishSize() noexcept {
        if (tableSize_) {
            *tableSize_ = entries_.size();
        }
    }

    void freeRetired() noexcept {
        while (retired_) {
            delete std::exchange(retired_, retired_->nextRetired);
        }
    }

    std::vector<NodeBase *> entries_;
    std::vector<NodeBase *> buffer_;
    // Taken out of the table during a view, freed when the last view ends.
    NodeBase *retired_ = nullptr;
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
        node_->listed = false;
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

/// A snapshot of a table that can be walked while entries, or the table, come and go: handlers
/// added since are not in it, and handlers removed since are skipped.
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
        T &operator*() const noexcept { return *static_cast<Node *>(*position_)->handler; }
        T *operator->() const noexcept { return &**this; }
        iterator &operator++() noexcept { return *this = iterator(position_ + 1, end_); }
        iterator operator++(int) noexcept { return std::exchange(*this, {position_ + 1, end_}); }
        friend bool operator==(const iterator &, const iterator &) noexcept = default;

    private:
        friend class HandlerTableView;
        using Position = handlertable::NodeBase *const *;

        iterator(Position from, Position end) noexcept : position_(from), end_(end) {
            while (position_ != end_ && !(*position_)->listed) {
                ++position_;
            }
        }

        Position position_ = nullptr;
        Position end_ = nullptr;
    };

    // Leaves the inline storage unwritten, which an empty view never reads.
    HandlerTableView() noexcept {} // NOLINT(modernize-use-equals-default)
    ~HandlerTableView() {
        if (core_) {
            core_->giveBackBuffer(std::move(heap_));
            handlertable::Core::endView(core_);
        }
    }

    HandlerTableView(const HandlerTableView &) = delete;
    HandlerTableView &operator=(const HandlerTableView &) = delete;

    iterator begin() const noexcept { return {nodes_.data(), nodes_.data() + nodes_.size()}; }
    iterator end() const noexcept {
        return {nodes_.data() + nodes_.size(), nodes_.data() + nodes_.size()};
    }

    /// Calls `call` with the handler at `position` in place, with no copy of it. Should the
    /// handler destroy its own entry meanwhile, it lives on until its last call under way returns.
    template <typename Call>
    decltype(auto) invoke(const iterator &position, Call &&call) const {
        const Running running(static_cast<Node *>(*position.position_));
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

    // Enough for the handlers of nearly every signal, which then need no allocation.
    static constexpr std::size_t inlineSize = 32;

    explicit HandlerTableView(handlertable::Core *core) {
        const auto entries = core->entries();
        handlertable::NodeBase **storage = inline_.data();
        if (entries.size() > inlineSize) {
            heap_ = core->takeBuffer();
            heap_.resize(entries.size());
            storage = heap_.data();
        }
        std::ranges::copy(entries, storage);
        nodes_ = {storage, entries.size()};
        core->beginView();
        core_ = core;
    }

    handlertable::Core *core_ = nullptr;
    std::span<handlertable::NodeBase *const> nodes_;
    std::vector<handlertable::NodeBase *> heap_;
    std::array<handlertable::NodeBase *, inlineSize> inline_;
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
        auto node = std::make_unique<handlertable::Node<T>>(std::move(handler));
        std::unique_ptr<HandlerTableEntry<T>> entry(new HandlerTableEntry<T>(core_, node.get()));
        // From here the entry owns the node, even if registering it fails.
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
