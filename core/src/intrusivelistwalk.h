// Walks over intrusive lists whose callbacks may take any element out of its list, even delete
// it: a walk holds the element it visits next, and whatever takes that element out first moves
// the walk past it. Nothing is allocated; a walk lives on its walker's stack.
#pragma once

#include <kemro/utils/intrusivelist.h>

namespace kemro {

template <typename T>
class ListWalks;

/// One walk under way over one list of `T` elements linked through the node member `node`.
template <typename T>
class ListWalk {
public:
    using Node = IntrusiveListNode T::*;

    // Not inlined, so that the compiler does not take the walk for a local that outlives its
    // scope: the destructor takes it out again.
    template <typename List>
    [[gnu::noinline]] ListWalk(ListWalks<T> &walks, List &list, Node node, bool backwards) noexcept
        : walks_(walks), node_(node), end_(list.end()), backwards_(backwards),
          outer_(walks.innermost_) {
        if (!list.empty()) {
            next_ = backwards ? &*--list.end() : &*list.begin();
        }
        walks.innermost_ = this;
    }
    // Walks end in the reverse order of their start: they nest in the walkers' calls.
    ~ListWalk() { walks_.innermost_ = outer_; }

    ListWalk(const ListWalk &) = delete;
    ListWalk &operator=(const ListWalk &) = delete;

    /// The element to visit now, null at the end. The step past it is taken at once, before the
    /// caller calls back with it.
    T *take() noexcept {
        T *current = next_;
        if (current) {
            next_ = after(*current);
        }
        return current;
    }

private:
    friend class ListWalks<T>;

    /// The element that follows one still in the list, or null.
    T *after(T &element) const noexcept {
        IntrusiveListIterator<T> position(&(element.*node_));
        backwards_ ? --position : ++position;
        // Only compared: the end of a list that was freed since is never reached through it.
        return position == end_ ? nullptr : &*position;
    }

    ListWalks<T> &walks_;
    Node node_;
    IntrusiveListIterator<T> end_;
    bool backwards_;
    T *next_ = nullptr;
    ListWalk *outer_;
};

/// The walks under way over the lists of one owner, which tells them of every element that is
/// about to leave one of its lists.
template <typename T>
class ListWalks {
public:
    using Node = IntrusiveListNode T::*;

    /// Calls `visit` with each element of `list`, linked through `node`, until it returns false;
    /// the step past each element is taken before, so that `visit` may take any element out of
    /// its list, even the last one of a list that then goes.
    template <typename List, typename Visit>
    bool walk(List &list, Node node, bool backwards, Visit &&visit) {
        ListWalk<T> walk(*this, list, node, backwards);
        while (auto *element = walk.take()) {
            if (!visit(*element)) {
                return false;
            }
        }
        return true;
    }

    /// Takes `element` out of `list`, where it is in one, moving the walks over it past it first.
    template <typename List>
    void unlink(List &list, T &element, Node node) {
        if ((element.*node).isInList()) {
            leaving(element, node);
            list.erase(element);
        }
    }

    /// Before `element` leaves the list that `node` links it into, while it is still there.
    void leaving(T &element, Node node) noexcept {
        for (auto *walk = innermost_; walk; walk = walk->outer_) {
            if (walk->next_ == &element && walk->node_ == node) {
                walk->next_ = walk->after(element);
            }
        }
    }

private:
    friend class ListWalk<T>;

    ListWalk<T> *innermost_ = nullptr;
};

} // namespace kemro
