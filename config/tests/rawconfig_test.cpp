// The configuration tree: order, empty segments, removal, held nodes, copies and visits.

#include <kemro/config/rawconfig.h>

#include <kemro/testing/logcapture.h>
#include <kemro/testing/outline.h>
#include <kemro/utils/log.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kemro {
namespace {

using test::outline;

class RawConfig : public testing::Test {
protected:
    RawConfig() {
        root.setValueByPath("z/b/c", "1");
        root.setValueByPath("a", "2");
        root.setValueByPath("z/a", "3");
    }

    /// A visitor that notes each path, and stops at `last`.
    auto note(const std::string &last = "") {
        return [this, last](const kemro::RawConfig &, const std::string &path) {
            visited += path + " ";
            return path != last;
        };
    }

    kemro::RawConfig root;
    std::string visited;
};

TEST_F(RawConfig, KeepsInsertionOrderAndCreatesNothingOnLookup) {
    EXPECT_EQ(root.get("z/x/y"), nullptr);
    EXPECT_EQ(std::as_const(root).get("z/b/c")->parent(), root.get("z/b").get());
    EXPECT_THAT(root.subItems(), testing::ElementsAre("z", "a"));

    const test::LogCapture log;
    root.setValue("0");
    KEMRO_LOG(Info) << root;
    EXPECT_EQ(log.messages(), "RawConfig(=0, z=, z/b=, z/b/c=1, z/a=3, a=2)");
}

TEST_F(RawConfig, EmptySegmentsAreNamesToo) {
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"", {""}}, {"/a", {"", "a"}}, {"a/", {"a", ""}}, {" a//b", {" a", "", "b"}}};
    for (const auto &[path, names] : cases) {
        kemro::RawConfig root;
        std::vector<std::string> found;
        for (auto *node = root.get(path, true).get(); node != &root; node = node->parent()) {
            found.insert(found.begin(), node->name());
        }
        EXPECT_EQ(found, names) << path;
    }
}

TEST_F(RawConfig, Removes) {
    for (const char *path : {"/a/b", "a/"}) {
        root.get(path, true);
    }
    const std::pair<const char *, bool> cases[] = {
        {"", false},    {"/a", false}, {"a/", false},  {"x/y", false},
        {"/a/b", true}, {"z/b", true}, {"z/b", false}, {"a", true},
    };
    for (const auto &[path, removed] : cases) {
        EXPECT_EQ(root.remove(path), removed) << path;
    }
    EXPECT_EQ(outline(root), "z=;z/a=3;=;a=;");
}

TEST_F(RawConfig, AHeldNodeBecomesARootHoweverItLeaves) {
    using Owner = std::unique_ptr<kemro::RawConfig>;
    const std::function<void(Owner &)> ways[] = {
        [](Owner &tree) { tree->remove("z/b"); },
        [](Owner &tree) { tree->remove("z"); },
        [](Owner &tree) { tree->get("z")->removeAll(); },
        [](Owner &tree) { EXPECT_NE(tree->get("z/b")->detach(), nullptr); },
        [](Owner &tree) { *tree->get("z") = kemro::RawConfig(); },
        [](Owner &tree) { tree = std::make_unique<kemro::RawConfig>(); },
    };
    for (const auto &leave : ways) {
        SCOPED_TRACE(&leave - ways);
        auto tree = std::make_unique<kemro::RawConfig>(root);
        const auto held = tree->get("z/b");
        leave(tree);
        EXPECT_EQ(tree->get("z/b"), nullptr);
        EXPECT_EQ(held->parent(), nullptr);
        EXPECT_EQ(held->detach(), nullptr);
        EXPECT_EQ(held->get("c")->parent(), held.get());
    }
}

// Against a plain list of names: many children come and go, through every size at which a node
// finds them by name in another way, and leave what is left in its order.
TEST_F(RawConfig, ManyChildrenComeAndGoInOrder) {
    kemro::RawConfig node;
    node.setComment("kept");
    std::vector<std::string> model;
    std::minstd_rand random(40);
    const auto check = [&](const std::string &step) {
        ASSERT_EQ(node.subItems(), model) << step;
        for (const auto &name : model) {
            ASSERT_EQ(node.get(name)->name(), name) << step;
        }
    };
    int next = 0;
    const auto add = [&] {
        const auto name = std::to_string(next++ % 500);
        if (std::ranges::find(model, name) == model.end()) {
            model.push_back(name);
        }
        node.get(name, true);
    };
    const auto removeAt = [&](std::size_t position) {
        EXPECT_TRUE(node.remove(model[position]));
        EXPECT_EQ(node.get(model[position]), nullptr);
        model.erase(model.begin() + std::ptrdiff_t(position));
    };
    for (int i = 0; i < 300; ++i) {
        add();
        check("adding " + std::to_string(i));
    }
    for (int i = 0; i < 2000; ++i) {
        if (random() % 3 == 0 || model.empty()) {
            add();
        } else {
            removeAt(random() % model.size());
        }
        if (i % 50 == 0) {
            check("mixed " + std::to_string(i));
        }
    }
    while (!model.empty()) {
        removeAt(0);
        check("oldest first");
    }
    EXPECT_EQ(node.subItemsSize(), 0U);
    EXPECT_EQ(node.comment(), "kept");
}

TEST_F(RawConfig, ANodeFromCreateSubIsNotMistakenForTheChildOfItsName) {
    const auto loose = root.createSub("a");
    EXPECT_EQ(loose->parent(), &root);
    EXPECT_EQ(loose->detach(), nullptr);
    EXPECT_EQ(root.get("a")->value(), "2");
}

TEST_F(RawConfig, CopiesAreDeepAndLeaveNameAndParentAlone) {
    const auto source = root.get("z");
    source->setComment("note");
    source->get("a")->setLineNumber(7);
    const kemro::RawConfig copy(*source);
    const auto target = root.get("a");
    *target = *source;
    source->setValueByPath("b/c", "changed");

    EXPECT_EQ(copy.name(), "");
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(target->name(), "a");
    EXPECT_EQ(target->parent(), &root);
    for (const kemro::RawConfig *node : {&copy, &std::as_const(*target)}) {
        EXPECT_EQ(outline(*node), "b=;b/c=1;a=3;");
        EXPECT_EQ(node->comment(), "note");
        EXPECT_EQ(node->get("a")->lineNumber(), 7U);
        EXPECT_EQ(node->get("a")->parent(), node);
    }
}

TEST_F(RawConfig, AssignsWithinItself) {
    const kemro::RawConfig &z = *root.get("z");
    root = *z.parent();
    EXPECT_EQ(root.get("z").get(), &z);

    root = z;
    EXPECT_EQ(outline(root), "b=;b/c=1;a=3;");
    *root.get("b") = root;
    EXPECT_EQ(outline(root), "b=;b/b=;b/b/c=1;b/a=3;a=3;");
}

TEST_F(RawConfig, VisitsSubItems) {
    const struct {
        const char *start;
        bool recursive;
        const char *prefix, *stopAt, *visited;
    } cases[] = {
        {"", false, "", "", "z a "},
        {"z", true, "", "", "b b/c a "},
        {"z", true, "p", "", "p/b p/b/c p/a "},
        {"", true, "", "z/b/c", "z z/b z/b/c "},
        {"missing", true, "", "", ""},
    };
    for (const auto &c : cases) {
        visited.clear();
        EXPECT_EQ(root.visitSubItems(note(c.stopAt), c.start, c.recursive, c.prefix), !*c.stopAt);
        EXPECT_EQ(visited, c.visited);
    }
}

TEST_F(RawConfig, AVisitorMayRemoveTheNodeItVisits) {
    const auto remove = [](kemro::RawConfig &node, const std::string &) {
        node.detach();
        return true;
    };
    EXPECT_TRUE(root.visitSubItems(remove, "", true));
    EXPECT_FALSE(root.hasSubItems());
}

TEST_F(RawConfig, VisitingAPathCreatesItUnlessTheTreeIsConst) {
    std::as_const(root).visitItemsOnPath(note(), "z/x/y");
    EXPECT_EQ(visited, "z ");
    root.visitItemsOnPath(note(), "z/x/y");
    EXPECT_EQ(visited, "z z z/x z/x/y ");
}

} // namespace
} // namespace kemro
