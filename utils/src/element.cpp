// Elements: linking parents and children in order, and unlinking on destruction.

#include <kemro/utils/element.h>

#include <kemro/utils/orderedset.h>

namespace kemro {

class ElementPrivate {
public:
    OrderedSet<Element *> parents;
    OrderedSet<Element *> childs;
};

Element::Element() : d_(std::make_unique<ElementPrivate>()) {}

Element::~Element() {
    removeAllParent();
    removeAllChild();
}

const std::list<Element *> &Element::parents() const { return d_->parents.order(); }

const std::list<Element *> &Element::childs() const { return d_->childs.order(); }

bool Element::isParent(const Element *element) const {
    return d_->parents.contains(const_cast<Element *>(element));
}

bool Element::isChild(const Element *element) const {
    return d_->childs.contains(const_cast<Element *>(element));
}

void Element::removeAllChild() {
    while (!childs().empty()) {
        removeChild(childs().front());
    }
}

void Element::removeAllParent() {
    while (!parents().empty()) {
        removeParent(parents().front());
    }
}

void Element::addEdge(Element *parent, Element *child, Element *beforeChild,
                      Element *beforeParent) {
    parent->d_->childs.insert(beforeChild, child);
    child->d_->parents.insert(beforeParent, parent);
}

void Element::removeEdge(Element *parent, Element *child) {
    parent->d_->childs.remove(child);
    child->d_->parents.remove(parent);
}

} // namespace kemro
