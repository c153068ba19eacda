// IntrusiveList, a list of elements that carry their own links.
#pragma once

#include <kemro/utils/export.h>

#include <cassert>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace kemro {

class IntrusiveListBase;

/// The link that an element carries for one list. Destroying it takes the element out of the list.
class KEMRO_EXPORT IntrusiveListNode {
public:
    IntrusiveListNode() = default;
    virtual ~IntrusiveListNode() { unlink(); }

    IntrusiveListNode(const IntrusiveListNode &) = delete;
    IntrusiveListNode &operator=(const IntrusiveListNode &) = delete;

    bool isInList() const noexcept { return list_ != nullptr; }
    /// Leaves the list, if it is in one.
    void unlink() noexcept;

private:
    friend class IntrusiveListBase;
    template <typename T>
    friend class IntrusiveListIterator;

    IntrusiveListBase *list_ = nullptr;
    IntrusiveListNode *prev_ = nullptr;
    IntrusiveListNode *next_ = nullptr;
    // Kept here because no portable arithmetic leads from a member back to its object.
    void *element_ = nullptr;
};

/// The part of `IntrusiveList` that does not depend on the element type.
class KEMRO_EXPORT IntrusiveListBase {
public:
    virtual ~IntrusiveListBase() {
        while (!empty()) {
            root_.prev_->unlink();
        }
    }

    IntrusiveListBase(const IntrusiveListBase &) = delete;
    IntrusiveListBase &operator=(const IntrusiveListBase &) = delete;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

protected:
    IntrusiveListBase() noexcept { root_.prev_ = root_.next_ = &root_; }

    /// The node that closes the circle: before the first element and after the last.
    const IntrusiveListNode *root() const noexcept { return &root_; }
    bool holds(const IntrusiveListNode &node) const noexcept { return node.list_ == this; }

    void append(IntrusiveListNode &node, void *element) noexcept {
        assert(!node.isInList());
        node.list_ = this;
        node.element_ = element;
        node.prev_ = root_.prev_;
        node.next_ = &root_;
        root_.prev_->next_ = &node;
        root_.prev_ = &node;
        ++size_;
    }

private:
    friend class IntrusiveListNode;

    IntrusiveListNode root_;
    std::size_t size_ = 0;
};

inline void IntrusiveListNode::unlink() noexcept {
    if (!list_) {
        return;
    }
    prev_->next_ = next_;
    next_->prev_ = prev_;
    --list_->size_;
    list_ = nullptr;
    prev_ = next_ = nullptr;
}

/// Stays valid until the element it points at leaves the list. `T` is const for a const iterator.
template <typename T>
class IntrusiveListIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_const_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T *;
    using reference = T &;

    IntrusiveListIterator() = default;
    explicit IntrusiveListIterator(const IntrusiveListNode *node) noexcept : node_(node) {}

    T *operator->() const noexcept { return static_cast<T *>(node_->element_); }
    T &operator*() const noexcept { return *operator->(); }

    IntrusiveListIterator &operator++() noexcept {
        node_ = node_->next_;
        return *this;
    }
    IntrusiveListIterator &operator--() noexcept {
        node_ = node_->prev_;
        return *this;
    }
    IntrusiveListIterator operator++(int) noexcept {
        return IntrusiveListIterator((++*this).node_->prev_);
    }
    IntrusiveListIterator operator--(int) noexcept {
        return IntrusiveListIterator((--*this).node_->next_);
    }

    friend bool operator==(IntrusiveListIterator, IntrusiveListIterator) noexcept = default;

private:
    const IntrusiveListNode *node_ = nullptr;
};

/// For elements that derive from `IntrusiveListNode`.
template <typename T>
struct IntrusiveListTrivialNodeGetter {
    static IntrusiveListNode &toNode(T &element) noexcept { return element; }
};

/// For elements that hold their node as a member, one for each list they can be in.
template <typename T, IntrusiveListNode T::*member>
struct IntrusiveListMemberNodeGetter {
    static IntrusiveListNode &toNode(T &element) noexcept { return element.*member; }
};

/// A doubly linked list of elements that it does not own. Either side may be destroyed first.
///
/// `NodeGetter::toNode(T &)` names the node that an element uses for this list.
template <typename T, typename NodeGetter = IntrusiveListTrivialNodeGetter<T>>
class IntrusiveList : public IntrusiveListBase {
public:
    using value_type = T;
    using iterator = IntrusiveListIterator<T>;
    using const_iterator = IntrusiveListIterator<const T>;

    iterator begin() noexcept { return ++end(); }
    iterator end() noexcept { return iterator(root()); }
    const_iterator begin() const noexcept { return ++end(); }
    const_iterator end() const noexcept { return const_iterator(root()); }

    /// The list must not be empty.
    T &front() noexcept {
        assert(!empty());
        return *begin();
    }

    /// The element must not be in a list through the same node.
    void push_back(T &element) noexcept { append(NodeGetter::toNode(element), &element); }

    /// Does nothing when the element is not in this list.
    void erase(T &element) noexcept {
        if (auto &node = NodeGetter::toNode(element); holds(node)) {
            node.unlink();
        }
    }

    /// Returns the position after the erased element.
    iterator erase(iterator position) noexcept {
        erase(*position++);
        return position;
    }
};

} // namespace kemro
