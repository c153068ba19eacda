#include <kemro/core/inputpanel.h>

#include <kemro/core/candidatelist.h>

#include <gtest/gtest.h>

namespace kemro {
namespace {

Text textWithCursor(std::initializer_list<const char *> segments, int cursor) {
    Text text;
    for (const auto *segment : segments) {
        text.append(segment);
    }
    text.setCursor(cursor);
    return text;
}

std::unique_ptr<DisplayOnlyCandidateList> listOf(std::vector<std::string> words) {
    auto list = std::make_unique<DisplayOnlyCandidateList>();
    list->setContent(std::move(words));
    return list;
}

void expectCleared(const InputPanel &panel) {
    EXPECT_TRUE(panel.empty());
    for (const Text *text : {&panel.preedit(), &panel.auxUp(), &panel.auxDown()}) {
        EXPECT_EQ(text->size(), 0u);
        EXPECT_EQ(text->cursor(), -1);
    }
    EXPECT_EQ(panel.clientPreedit().size(), 0u);
    EXPECT_EQ(panel.candidateList(), nullptr);
    EXPECT_FALSE(panel.customInputPanelCallback());
    EXPECT_FALSE(panel.customVirtualKeyboardCallback());
    EXPECT_FALSE(panel.transient());
}

TEST(InputPanel, NewPanelIsEmpty) {
    const InputPanel panel(nullptr);
    expectCleared(panel);
    EXPECT_EQ(panel.clientPreedit().cursor(), -1);
}

TEST(InputPanel, TextsAreStoredAsGivenAndTheClientPreeditNormalised) {
    InputPanel panel(nullptr);
    panel.setPreedit(textWithCursor({"a", "", "b"}, 2));
    EXPECT_EQ(panel.preedit().size(), 3u);
    EXPECT_EQ(panel.preedit().cursor(), 2);
    panel.setAuxUp(textWithCursor({"up"}, -1));
    panel.setAuxDown(textWithCursor({""}, 0));
    EXPECT_EQ(panel.auxUp().toString(), "up");
    EXPECT_EQ(panel.auxDown().size(), 1u);

    panel.setClientPreedit(textWithCursor({"a", "b"}, 2));
    EXPECT_EQ(panel.clientPreedit().size(), 1u);
    EXPECT_EQ(panel.clientPreedit().stringAt(0), "ab");
    EXPECT_EQ(panel.clientPreedit().cursor(), 2);

    panel.setClientPreedit(textWithCursor({"", ""}, -1));
    EXPECT_EQ(panel.clientPreedit().size(), 0u);
    EXPECT_EQ(panel.clientPreedit().cursor(), 0);
}

TEST(InputPanel, ResetClearsEverything) {
    InputPanel panel(nullptr);
    panel.setPreedit(textWithCursor({"p"}, 1));
    panel.setClientPreedit(textWithCursor({"c"}, 1));
    panel.setAuxUp(textWithCursor({"u"}, 1));
    panel.setAuxDown(textWithCursor({"d"}, 1));
    panel.setCandidateList(listOf({"w"}));
    panel.setCustomInputPanelCallback([](InputContext *) {});
    panel.setCustomVirtualKeyboardCallback([](InputContext *) {});
    panel.setTransient(true);
    EXPECT_FALSE(panel.empty());

    panel.reset();
    expectCleared(panel);
    EXPECT_EQ(panel.clientPreedit().cursor(), 0);
}

TEST(InputPanel, Emptiness) {
    struct Case {
        const char *name;
        std::function<void(InputPanel &)> fill;
        bool empty;
    };
    const Case cases[] = {
        {"empty candidate list", [](auto &p) { p.setCandidateList(listOf({})); }, true},
        {"one candidate", [](auto &p) { p.setCandidateList(listOf({"w"})); }, false},
        {"transient mark", [](auto &p) { p.setTransient(true); }, true},
        {"panel callback", [](auto &p) { p.setCustomInputPanelCallback([](auto) {}); }, true},
        {"keyboard callback", [](auto &p) { p.setCustomVirtualKeyboardCallback([](auto) {}); },
         true},
        {"empty segment", [](auto &p) { p.setAuxDown(Text("")); }, false},
        {"preedit", [](auto &p) { p.setPreedit(Text("p")); }, false},
        {"client preedit", [](auto &p) { p.setClientPreedit(Text("c")); }, false},
        {"aux up", [](auto &p) { p.setAuxUp(Text("u")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputPanel panel(nullptr);
        c.fill(panel);
        EXPECT_EQ(panel.empty(), c.empty);
    }
}

TEST(InputPanel, CallbacksAreStoredAndCleared) {
    InputPanel panel(nullptr);
    std::vector<std::string> calls;
    panel.setCustomInputPanelCallback([&](InputContext *) { calls.push_back("panel"); });
    panel.setCustomVirtualKeyboardCallback([&](InputContext *) { calls.push_back("keyboard"); });
    panel.customVirtualKeyboardCallback()(nullptr);
    panel.customInputPanelCallback()(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"keyboard", "panel"}));

    panel.setCustomInputPanelCallback(nullptr);
    EXPECT_FALSE(panel.customInputPanelCallback());
    EXPECT_TRUE(panel.customVirtualKeyboardCallback());
}

TEST(InputPanel, HeldCandidateListOutlivesItsReplacement) {
    InputPanel panel(nullptr);
    panel.setCandidateList(listOf({"old"}));
    const auto held = panel.candidateList();
    panel.setCandidateList(listOf({"new"}));
    EXPECT_EQ(panel.candidateList()->candidate(0).text().toString(), "new");
    panel.setCandidateList(nullptr);
    EXPECT_EQ(panel.candidateList(), nullptr);
    EXPECT_EQ(held->candidate(0).text().toString(), "old");
    EXPECT_EQ(held.use_count(), 1);
}

} // namespace
} // namespace kemro
