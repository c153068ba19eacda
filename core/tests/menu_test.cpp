// Menus: the order of actions, update requests, and destruction in any order.

#include <kemro/core/menu.h>
#include <kemro/core/simpleaction.h>
#include <kemro/core/statusarea.h>

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>

namespace kemro {
namespace {

using testing::ElementsAre;

TEST(Menu, ListsActionsInOrderAndAnnouncesEveryRequest) {
    Menu menu;
    SimpleAction a, b, c, unlisted;
    int updates = 0;
    menu.connect<Menu::Update>([&] { ++updates; });

    menu.addAction(&a);
    menu.addAction(&c);
    menu.insertAction(&c, &b);
    menu.insertAction(&c, &a);
    EXPECT_THAT(menu.actions(), ElementsAre(&a, &b, &c));
    menu.insertAction(&unlisted, &unlisted);
    menu.removeAction(&unlisted);
    menu.removeAction(&unlisted);
    menu.removeAction(&a);
    EXPECT_THAT(menu.actions(), ElementsAre(&b, &c));
    EXPECT_EQ(updates, 8);
    EXPECT_THAT(a.parents(), testing::IsEmpty());
}

/// An action that opens a menu of two entries, a second action that opens it too, and a status
/// area that shows the first action and the first entry. Each object is named by a letter.
struct Graph {
    using Step = std::function<void(Graph &)>;

    explicit Graph(Step onMenuUpdate) : onMenuUpdate(std::move(onMenuUpdate)) {
        for (const char name : {'o', 'p', 'e', 'f'}) {
            actions[name] = std::make_unique<SimpleAction>();
        }
        actions['o']->setMenu(menu.get());
        actions['p']->setMenu(menu.get());
        menu->addAction(actions['e'].get());
        menu->addAction(actions['f'].get());
        area->addAction(StatusGroup::BeforeInputMethod, actions['o'].get());
        area->addAction(StatusGroup::AfterInputMethod, actions['e'].get());
        menu->connect<Menu::Update>([this] {
            trace += 'U';
            if (this->onMenuUpdate) {
                std::exchange(this->onMenuUpdate, nullptr)(*this);
            }
        });
    }

    void destroy(char name) {
        trace += name;
        if (name == 'm') {
            menu.reset();
        } else if (name == 'a') {
            area.reset();
        } else {
            actions[name].reset();
        }
    }

    std::vector<Element *> alive() const {
        std::vector<Element *> alive;
        for (const auto &[name, action] : actions) {
            if (action) {
                alive.push_back(action.get());
            }
        }
        for (Element *element :
             {static_cast<Element *>(menu.get()), static_cast<Element *>(area.get())}) {
            if (element) {
                alive.push_back(element);
            }
        }
        return alive;
    }

    /// The area's own markers left out.
    std::vector<Element *> links(Element *element) const {
        std::vector<Element *> links(element->parents().begin(), element->parents().end());
        if (element == area.get()) {
            const auto listed = area->allActions();
            links.insert(links.end(), listed.begin(), listed.end());
        } else {
            links.insert(links.end(), element->childs().begin(), element->childs().end());
        }
        return links;
    }

    Step onMenuUpdate;
    std::map<char, std::unique_ptr<SimpleAction>> actions;
    std::unique_ptr<Menu> menu = std::make_unique<Menu>();
    std::unique_ptr<StatusArea> area = std::make_unique<StatusArea>(nullptr);
    std::string trace;
};

TEST(Menu, LinkedActionsMenusAndAreasMayBeDestroyedInAnyOrder) {
    const auto destroying = [](char name) { return [name](Graph &g) { g.destroy(name); }; };
    const struct {
        const char *what;
        Graph::Step onMenuUpdate;
        const char *destructions;
        const char *trace;
    } cases[] = {
        {"entries, then the menu", nullptr, "efmopa", "eUfUmopa"},
        {"the menu first", nullptr, "mefopa", "mefopa"},
        {"the openers first", nullptr, "opmefa", "opmefa"},
        {"the area first", nullptr, "aeofpm", "aeUofUpm"},
        {"an update destroys its menu", destroying('m'), "efop", "eUmfop"},
        {"an update destroys another entry", destroying('f'), "eopma", "eUfUopma"},
        {"an update destroys the area", destroying('a'), "eofpm", "eUaofUpm"},
    };
    for (const auto &c : cases) {
        Graph graph(c.onMenuUpdate);
        for (const char *name = c.destructions; *name; ++name) {
            graph.destroy(*name);
            // Every link left joins two living objects; the sanitizer sees any other.
            const auto alive = graph.alive();
            for (auto *element : alive) {
                for (auto *linked : graph.links(element)) {
                    EXPECT_THAT(alive, testing::Contains(linked)) << c.what;
                }
            }
        }
        EXPECT_EQ(graph.trace, c.trace) << c.what;
    }
}

} // namespace
} // namespace kemro
