// Element, a node of a graph with ordered parents and children.
#pragma once

#include <kemro/utils/connectableobject.h>
#include <kemro/utils/export.h>

#include <list>
#include <memory>

namespace kemro {

class ElementPrivate;

/// A node of a graph with ordered parents and children. Links own nothing, and an element that is
/// destroyed removes its own.
///
/// Adding a link that exists leaves it in its place. A `before` that is not linked, or is null,
/// means the end.
class KEMRO_EXPORT Element : public ConnectableObject {
public:
    Element();
    ~Element() override;

    const std::list<Element *> &parents() const;
    const std::list<Element *> &childs() const;
    /// Whether `element` is a parent of this one.
    bool isParent(const Element *element) const;
    /// Whether `element` is a child of this one.
    bool isChild(const Element *element) const;

    void addChild(Element *child) { insertChild(nullptr, child); }
    void addParent(Element *parent) { insertParent(nullptr, parent); }
    void insertChild(Element *before, Element *child) { addEdge(this, child, before, nullptr); }
    void insertParent(Element *before, Element *parent) { addEdge(parent, this, nullptr, before); }
    void removeChild(Element *child) { removeEdge(this, child); }
    void removeParent(Element *parent) { removeEdge(parent, this); }
    void removeAllChild();
    void removeAllParent();

    static void addEdge(Element *parent, Element *child, Element *beforeChild,
                        Element *beforeParent);
    static void removeEdge(Element *parent, Element *child);

private:
    std::unique_ptr<ElementPrivate> d_;
};

} // namespace kemro
