// The test engine, driven through a test front end without an instance.

#include "testim.h"

#include <kemro/core/addonmanager.h>
#include <kemro/core/candidatelist.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputpanel.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/testfrontend.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>

namespace kemro {
namespace {

// Feeds key events straight to the test engine and compares three results: which keys it handled,
// what it sent to the client, and what its input panel shows. Each has a helper that turns it into
// a short string, so a test is mostly a list of keys and the strings expected. Reading the trace
// also empties it, so a test sees only what happened since the last reading. The fixture's
// context, engine and manager are shared by the steps of a test, and what one step leaves in the
// buffer is there for the next.
class TestEngine : public testing::Test {
protected:
    TestEngine() {
        for (auto &entry : engine->listInputMethods()) {
            entries.push_back(std::move(entry));
        }
        // Neither call leaves a line in the trace: the first case of Keys reads it without
        // clearing it and expects only preedit lines.
        context.setCapabilityFlags(CapabilityFlag::Preedit);
        context.focusIn();
    }

    // Relies on the order in which the engine lists its input methods; at() throws if it lists
    // fewer.
    const InputMethodEntry &testIm() const { return entries.at(1); }
    const InputMethodEntry &keyboard() const { return entries.at(0); }

    /// Sends each key, "-" before its name for a release, and notes "y" for each that the engine
    /// handled and "n" for the others.
    std::string type(const std::string &keys, const InputMethodEntry *entry = nullptr) {
        std::string handled;
        for (const auto &name : stringutils::split(keys, " ")) {
            const bool release = name.starts_with("-");
            KeyEvent event(&context, Key(release ? name.substr(1) : name), release);
            engine->keyEvent(entry ? *entry : testIm(), event);
            // This engine must filter exactly the keys it accepts, so the one letter noted below
            // speaks for both.
            EXPECT_EQ(event.filtered(), event.isAccepted());
            handled += event.filtered() ? "y" : "n";
        }
        return handled;
    }

    std::string takeTrace() {
        // The context gives out its trace as const; the cast lets the helper empty the context's
        // own record.
        auto &trace = const_cast<test::HookTrace &>(context.trace());
        auto text = stringutils::join(trace.begin(), trace.end(), "; ");
        trace.clear();
        return text;
    }

    /// "preedit|cursor|candidate label=text ...", or "" for an empty panel.
    std::string panel() const {
        const auto &inputPanel = context.inputPanel();
        if (inputPanel.empty()) {
            return "";
        }
        const auto &preedit = inputPanel.clientPreedit();
        // Typing "a b" gives "ab|2| 1. =ab 2. =AB". The label itself ends in a space, hence the
        // gap before each equals sign.
        std::string text = preedit.toString() + "|" + std::to_string(preedit.cursor()) + "|";
        const auto list = inputPanel.candidateList();
        // The list may be null when the panel has no candidates, so it is tested before its size
        // is read.
        for (int i = 0; list && i < list->size(); ++i) {
            text.append(" ").append(list->label(i).toString());
            text.append("=").append(list->candidate(i).text().toString());
        }
        return text;
    }

    // Declared first, so it is built before the engine and the context that use it and destroyed
    // after them.
    InputContextManager manager;
    std::unique_ptr<InputMethodEngine> engine = test::newTestIm(manager);
    std::vector<InputMethodEntry> entries;
    test::TestFrontend context{manager};
};

TEST_F(TestEngine, ListsItsTwoInputMethods) {
    // Stops the test here, because the two accessors below need both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(keyboard().uniqueName(), "keyboard-us");
    EXPECT_EQ(testIm().uniqueName(), "test-im");
    for (const auto &entry : entries) {
        EXPECT_EQ(entry.addon(), "testim");
        EXPECT_FALSE(entry.name().empty());
    }
}

// A commit is followed by one more preedit line, the buffer being cleared. In "a BackSpace
// BackSpace" the first erase empties the buffer, so the second is not handled and leaves no line.
// For the same reason space goes to the client after Escape.
TEST_F(TestEngine, Keys) {
    const struct {
        const char *name;
        const char *keys;
        const char *handled;
        const char *trace;
        const char *panel;
    } cases[] = {
        {"letters compose", "a b", "yy", "preedit; preedit", "ab|2| 1. =ab 2. =AB"},
        {"1 commits the first", "a b 1", "yyy", "preedit; preedit; commit ab; preedit", ""},
        {"2 commits the upper case", "a b 2", "yyy", "preedit; preedit; commit AB; preedit", ""},
        {"space commits the first", "x space", "yy", "preedit; commit x; preedit", ""},
        {"Return commits as typed", "x y Return", "yyy", "preedit; preedit; commit xy; preedit",
         ""},
        {"BackSpace erases the last", "a b BackSpace", "yyy", "preedit; preedit; preedit",
         "a|1| 1. =a 2. =A"},
        {"BackSpace down to nothing", "a BackSpace BackSpace", "yyn", "preedit; preedit", ""},
        {"Escape clears", "a b Escape space", "yyyn", "preedit; preedit; preedit", ""},
        {"nothing to do with an empty buffer", "1 2 space Return BackSpace Escape", "nnnnnn", "",
         ""},
        {"releases go to the client", "-a a -a -space -1", "nynnn", "preedit", "a|1| 1. =a 2. =A"},
        {"modifiers and capitals go to the client", "Control+a A Shift+B a Control+1 Alt+space",
         "nnnynn", "preedit", "a|1| 1. =a 2. =A"},
        {"other keys go to the client", "a 3 Left Tab", "ynnn", "preedit", "a|1| 1. =a 2. =A"},
    };
    for (const auto &[name, keys, handled, trace, panelText] : cases) {
        EXPECT_EQ(type(keys), handled) << name;
        EXPECT_EQ(takeTrace(), trace) << name;
        EXPECT_EQ(panel(), panelText) << name;
        // The cases share one context. The reset drops what a case left composed, and the trace it
        // causes is thrown away, so the next case starts empty.
        InputContextEvent reset(&context, EventType::Reset);
        engine->reset(testIm(), reset);
        takeTrace();
    }
}

// The same engine gets keys it would handle for test-im; only the entry passed with them differs.
TEST_F(TestEngine, KeyboardUsHandlesNothing) {
    EXPECT_EQ(type("a b space 1 Return", &keyboard()), "nnnnn");
    EXPECT_EQ(takeTrace(), "");
}

TEST_F(TestEngine, AResetOrAFocusOutClearsTheBuffer) {
    for (const auto type_ : {EventType::Reset, EventType::FocusOut}) {
        type("a b");
        takeTrace();
        InputContextEvent event(&context, type_);
        if (type_ == EventType::Reset) {
            engine->reset(testIm(), event);
        } else {
            engine->deactivate(testIm(), event);
        }
        EXPECT_EQ(takeTrace(), "preedit");
        EXPECT_EQ(panel(), "");
        EXPECT_EQ(type("space"), "n");
        // Clearing a buffer that is already empty must not send the client another preedit.
        engine->reset(testIm(), event);
        EXPECT_EQ(takeTrace(), "");
    }
}

TEST_F(TestEngine, ChoosingACandidateCommitsIt) {
    type("a b");
    takeTrace();
    // Index 1 is the second candidate, the upper case one. It commits by itself, without a key
    // event reaching the engine.
    context.inputPanel().candidateList()->candidate(1).select(&context);
    EXPECT_EQ(takeTrace(), "commit AB; preedit");
    EXPECT_EQ(panel(), "");
}

TEST_F(TestEngine, EachContextHasItsOwnBuffer) {
    test::TestFrontend other(manager);
    other.setCapabilityFlags(CapabilityFlag::Preedit);
    type("a b");
    // Both contexts use the same engine object and input method, so "c" would be added to "ab" if
    // the buffer belonged to the engine.
    KeyEvent key(&other, Key("c"));
    engine->keyEvent(testIm(), key);
    KeyEvent commit(&other, Key("Return"));
    engine->keyEvent(testIm(), commit);
    EXPECT_THAT(other.trace(), testing::ElementsAre("preedit", "commit c", "preedit"));
    EXPECT_EQ(panel(), "ab|2| 1. =ab 2. =AB");
}

// Its state lives in a context property, which needs the instance's context manager.
TEST_F(TestEngine, NeedsAnInstanceAndOneManagerForItself) {
    EXPECT_THAT([] { test::testImFactory().create(nullptr); },
                test::Throws<std::runtime_error>("The test engine needs an instance"));
    // The fixture's engine has registered its property with this manager already, so a second
    // engine on it fails by the property's name.
    EXPECT_THAT(
        [this] { test::newTestIm(manager); },
        test::Throws<std::runtime_error>("The property testim-typing is registered already"));
}

} // namespace
} // namespace kemro
