// The input panel: its texts, emptiness, reset, callbacks and held candidate lists.

#include <kemro/core/inputpanel.h>

#include <kemro/core/candidatelist.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

// A reference taken from a getter of a new panel, before the change.
template <typename Value>
struct HeldReference {
    const char *name;
    const Value &(InputPanel::*get)() const;
    std::function<void(InputPanel &)> change;
    std::function<bool(const Value &)> showsChange;
};

template <typename Value>
void expectHeldReferencesFollow(const std::vector<HeldReference<Value>> &cases) {
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputPanel panel(nullptr);
        const InputPanel other(nullptr);
        const Value &held = (panel.*c.get)();
        EXPECT_NE(&held, &(other.*c.get)());
        c.change(panel);
        EXPECT_EQ(&held, &(panel.*c.get)());
        EXPECT_TRUE(c.showsChange(held));
    }
}

TEST(InputPanel, AReferenceTakenBeforeAChangeReadsTheNewValue) {
    const auto reads = [](const char *string, int cursor) {
        return
            [=](const Text &text) { return text.toString() == string && text.cursor() == cursor; };
    };
    expectHeldReferencesFollow<Text>({
        {"aux down", &InputPanel::auxDown, [](auto &p) { p.setAuxDown(textWithCursor({"d"}, 1)); },
         reads("d", 1)},
        {"aux up", &InputPanel::auxUp, [](auto &p) { p.setAuxUp(textWithCursor({"u"}, 1)); },
         reads("u", 1)},
        {"preedit", &InputPanel::preedit, [](auto &p) { p.setPreedit(textWithCursor({"p"}, 1)); },
         reads("p", 1)},
        {"client preedit", &InputPanel::clientPreedit,
         [](auto &p) {
             p.setClientPreedit(textWithCursor({"c", "d"}, 2));
         },
         reads("cd", 2)},
        {"reset", &InputPanel::clientPreedit, [](auto &p) { p.reset(); }, reads("", 0)},
    });

    const auto isSet = [](const InputPanel::Callback &callback) { return bool(callback); };
    expectHeldReferencesFollow<InputPanel::Callback>({
        {"panel callback", &InputPanel::customInputPanelCallback,
         [](auto &p) { p.setCustomInputPanelCallback([](InputContext *) {}); }, isSet},
        {"keyboard callback", &InputPanel::customVirtualKeyboardCallback,
         [](auto &p) { p.setCustomVirtualKeyboardCallback([](InputContext *) {}); }, isSet},
    });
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
