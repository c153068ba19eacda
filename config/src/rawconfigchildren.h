// RawConfigChildren, the children of a configuration node in one block, with its rare comment.
#pragma once

#include <kemro/config/rawconfig.h>
#include <kemro/internal/pageallocator.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kemro {

/// A node's children in insertion order, found by name, and its comment, which few nodes have.
///
/// Most nodes of a file are keys, with neither: they pay one pointer. The children live in one
/// block after its header. A removed child leaves an empty place until the empty places outnumber
/// the children, so that removing costs constant time on average; only a node with many children
/// has an index by name, an open-addressing table of hashes and places that is half full at most.
class RawConfigChildren {
public:
    using NodePtr = std::shared_ptr<RawConfig>;

    RawConfigChildren() noexcept = default;
    RawConfigChildren(RawConfigChildren &&other) noexcept
        : block_(std::exchange(other.block_, nullptr)) {}
    RawConfigChildren &operator=(RawConfigChildren &&other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~RawConfigChildren() { Block::destroy(block_); }

    std::size_t size() const noexcept { return block_ ? block_->size - block_->holes : 0; }

    /// Null when no child has that name.
    const NodePtr *find(std::string_view name) const noexcept {
        if (!block_) {
            return nullptr;
        }
        if (const auto *index = block_->index()) {
            const auto slot = index->lookUp(*block_, name, hashOf(name));
            return slot.place ? &block_->items()[slot.place - 1] : nullptr;
        }
        for (auto *item = block_->items(), *end = item + block_->size; item != end; ++item) {
            if (*item && (*item)->name() == name) {
                return item;
            }
        }
        return nullptr;
    }

    /// Adds a child whose name no other child has. A failure leaves the children as they were.
    const NodePtr &append(NodePtr node) {
        makeRoom();
        auto &block = *block_;
        auto *item = new (&block.items()[block.size]) NodePtr(std::move(node));
        ++block.size;
        if (auto *index = block.index()) {
            index->insert(block, block.size);
        }
        return *item;
    }

    /// Takes out the child at `entry`, which `find` gave.
    void erase(const NodePtr *entry) noexcept {
        auto &block = *block_;
        // The index keeps the place, which lookups pass over while it is empty, until the next
        // compaction rebuilds it. The child goes last, as its destruction may reach anywhere.
        const auto child = std::move(*const_cast<NodePtr *>(entry));
        ++block.holes;
        if (block.holes > block.size - block.holes) {
            compact(block);
        }
    }

    /// Calls `visit` with each child, first to last, or last to first.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (std::size_t i = 0; block_ && i < block_->size; ++i) {
            if (const auto &item = block_->items()[i]) {
                visit(item);
            }
        }
    }
    template <typename Visit>
    void forEachReversed(Visit visit) const {
        for (std::size_t i = block_ ? block_->size : 0; i-- > 0;) {
            if (const auto &item = block_->items()[i]) {
                visit(item);
            }
        }
    }

    /// Empties the children, in their order, and keeps the comment.
    std::vector<NodePtr> takeAll() {
        std::vector<NodePtr> taken;
        if (!block_ || block_->size == 0) {
            return taken;
        }
        taken.reserve(size());
        auto &block = *block_;
        for (std::size_t i = 0; i < block.size; ++i) {
            if (auto &item = block.items()[i]) {
                taken.push_back(std::move(item));
            }
        }
        std::destroy_n(block.items(), block.size);
        block.size = 0;
        block.holes = 0;
        if (auto *index = block.index()) {
            index->rebuild(block);
        }
        return taken;
    }

    const std::string &comment() const noexcept {
        static const std::string none;
        return block_ && block_->rare ? block_->rare->comment : none;
    }
    void setComment(std::string comment) {
        if (!block_ && comment.empty()) {
            return;
        }
        if (!block_) {
            block_ = Block::make(0);
        }
        block_->rareParts().comment = std::move(comment);
    }

private:
    // Up to this many children are searched one by one.
    static constexpr std::size_t linearSearchMax = 8;

    struct Slot {
        std::uint32_t hash = 0;  // Never 0 for a taken slot.
        std::uint32_t place = 0; // 1 + the child's position; 0 for a free slot.
    };

    struct Block;

    /// Has room for as many children as its block, so adding to it never fails.
    class Index {
    public:
        explicit Index(std::size_t capacity) : slots_(slotsFor(capacity)) {}

        /// The slot of that name, or the free slot where it belongs.
        Slot lookUp(const Block &block, std::string_view name, std::uint32_t hash) const noexcept {
            for (auto position = hash & mask();; position = (position + 1) & mask()) {
                const auto &slot = slots_[position];
                if (slot.place == 0) {
                    return slot;
                }
                if (slot.hash == hash) {
                    // An empty place is a removed child.
                    const auto &item = block.items()[slot.place - 1];
                    if (item && item->name() == name) {
                        return slot;
                    }
                }
            }
        }

        void insert(const Block &block, std::size_t place) noexcept {
            const auto hash = hashOf(block.items()[place - 1]->name());
            auto position = hash & mask();
            while (slots_[position].place != 0) {
                position = (position + 1) & mask();
            }
            slots_[position] = {hash, static_cast<std::uint32_t>(place)};
        }

        /// Indexes the places of the block afresh.
        void rebuild(const Block &block) noexcept {
            std::fill(slots_.begin(), slots_.end(), Slot());
            for (std::size_t place = 1; place <= block.size; ++place) {
                insert(block, place);
            }
        }

    private:
        static std::size_t slotsFor(std::size_t capacity) {
            std::size_t slots = 1;
            while (slots < 2 * capacity) {
                slots *= 2;
            }
            return slots;
        }

        std::size_t mask() const noexcept { return slots_.size() - 1; }

        std::vector<Slot, PageAllocator<Slot>> slots_; // A power of two in size.
    };

    /// What few blocks have.
    struct Rare {
        std::string comment;
        std::unique_ptr<Index> index;
    };

    /// The header of the block; the children follow it. Its room is the next power of two of the
    /// places in use, or more after a compaction. Only a block made with room for more children
    /// than are searched one by one has an index.
    struct Block {
        std::unique_ptr<Rare> rare;
        // Places in use, and the empty ones among them.
        std::uint32_t size = 0;
        std::uint32_t holes = 0;

        /// Every step that may fail comes before the block exists.
        static Block *make(std::size_t capacity, bool withRare = false) {
            std::unique_ptr<Rare> rare;
            if (withRare || capacity > linearSearchMax) {
                rare = std::make_unique<Rare>();
            }
            if (capacity > linearSearchMax) {
                rare->index = std::make_unique<Index>(capacity);
            }
            void *memory = ::operator new(sizeof(Block) + capacity * sizeof(NodePtr));
            auto *block = new (memory) Block;
            block->rare = std::move(rare);
            return block;
        }
        static void destroy(Block *block) noexcept {
            if (block) {
                std::destroy_n(block->items(), block->size);
                block->~Block();
                ::operator delete(block);
            }
        }

        static std::size_t capacityFor(std::size_t children) noexcept {
            return children == 0 ? 0 : std::bit_ceil(children);
        }
        /// As much room as the block surely has.
        std::size_t capacity() const noexcept { return capacityFor(size); }

        Index *index() const noexcept { return rare ? rare->index.get() : nullptr; }
        Rare &rareParts() {
            if (!rare) {
                rare = std::make_unique<Rare>();
            }
            return *rare;
        }

        NodePtr *items() const noexcept {
            return std::launder(reinterpret_cast<NodePtr *>(const_cast<Block *>(this) + 1));
        }
    };
    static_assert(sizeof(Block) % alignof(NodePtr) == 0);

    static std::uint32_t hashOf(std::string_view name) noexcept {
        const auto hash = std::hash<std::string_view>()(name);
        return static_cast<std::uint32_t>(hash ^ (hash >> 32)) | 1;
    }

    /// Room for one more child at the end: a full block is replaced by one with room for the
    /// next power of two of its children.
    void makeRoom() {
        if (block_ && block_->size < block_->capacity()) {
            return;
        }
        const std::size_t children = size();
        auto *grown = Block::make(Block::capacityFor(children + 1), block_ && block_->rare);
        if (!block_) {
            block_ = grown;
            return;
        }
        auto &block = *block_;
        if (block.rare) {
            grown->rare->comment = std::move(block.rare->comment);
        }
        auto *to = grown->items();
        for (std::size_t i = 0; i < block.size; ++i) {
            if (auto &item = block.items()[i]) {
                new (to++) NodePtr(std::move(item));
            }
        }
        grown->size = static_cast<std::uint32_t>(children);
        if (auto *index = grown->index()) {
            index->rebuild(*grown);
        }
        Block::destroy(std::exchange(block_, grown));
    }

    /// Closes the empty places, in the room the block has.
    static void compact(Block &block) noexcept {
        auto *items = block.items();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < block.size; ++i) {
            if (items[i]) {
                if (kept != i) {
                    items[kept] = std::move(items[i]);
                }
                ++kept;
            }
        }
        std::destroy(items + kept, items + block.size);
        block.size = static_cast<std::uint32_t>(kept);
        block.holes = 0;
        if (auto *index = block.index()) {
            index->rebuild(block);
        }
    }

    Block *block_ = nullptr;
};

} // namespace kemro
