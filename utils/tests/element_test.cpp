// Elements: both directions of a link in order, removal, and unlinking before destruction.

#include <kemro/utils/element.h>

#include <gmock/gmock.h>

#include <optional>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Links elements into small graphs and checks that each link shows at both ends: the parent lists
// the child and the child lists the parent, each in its own order. Inserting places an element in
// front of a given neighbour, or last if that neighbour is not in the list.
TEST(Element, KeepsBothDirectionsOfALinkInOrder) {
    Element root, other, a, b, c;
    root.addChild(&a);
    root.insertChild(&a, &b);
    // `other` is not a child of the root, so 'c' is put at the end.
    root.insertChild(&other, &c);
    a.insertParent(&root, &other);
    // Links that exist do not move.
    root.addChild(&b);
    // The link from the root to 'a' exists, so the two neighbours given here move it in neither
    // list.
    Element::addEdge(&root, &a, &b, &other);

    EXPECT_THAT(root.childs(), ElementsAre(&b, &a, &c));
    EXPECT_THAT(a.parents(), ElementsAre(&other, &root));
    EXPECT_TRUE(other.isChild(&a) && a.isParent(&other));
    EXPECT_FALSE(a.isChild(&other) || other.isParent(&a));
}

TEST(Element, RemovalUnlinksBothEnds) {
    Element root, a, b;
    a.addParent(&root);
    b.addParent(&root);
    // The root is a parent of 'a' and not its child, so this has nothing to remove.
    a.removeChild(&root);
    EXPECT_THAT(root.childs(), ElementsAre(&a, &b));

    a.removeParent(&root);
    EXPECT_THAT(root.childs(), ElementsAre(&b));
    root.removeAllChild();
    EXPECT_THAT(b.parents(), IsEmpty());
}

TEST(Element, IsUnlinkedFromEverythingBeforeItsDestructionIsAnnounced) {
    Element parent, before, after, child;
    std::optional<Element> dying(std::in_place);
    for (auto *element : {&before, &*dying, &after}) {
        parent.addChild(element);
    }
    // Makes the element its parent's parent and its own child too, so unlinking has to cope with
    // cycles while it empties the lists.
    for (auto *element : {&child, &parent, &*dying}) {
        dying->addChild(element);
    }

    testing::MockFunction<void(void *)> destroyed;
    EXPECT_CALL(destroyed, Call).WillOnce([&](void *) {
        EXPECT_THAT(parent.childs(), ElementsAre(&before, &after));
        EXPECT_THAT(parent.parents(), IsEmpty());
        EXPECT_THAT(child.parents(), IsEmpty());
    });
    dying->connect<Element::Destroyed>(destroyed.AsStdFunction());
    dying.reset();
}

} // namespace
} // namespace kemro
