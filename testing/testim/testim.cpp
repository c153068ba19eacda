// The test engine. In "test-im" the letters a to z without modifiers go into a buffer, shown as
// the client preedit with the cursor at its end, while the input panel offers the buffer as typed
// and in upper case, labelled 1 and 2. With a non-empty buffer: 1 or 2 commits that candidate,
// space the first, Return the buffer as typed; BackSpace erases the last character and Escape the
// buffer. A commit clears the buffer, the preedit and the panel. Only presses are handled; every
// other key, and these keys with an empty buffer, go to the client. A reset clears the buffer.
//
// Each input context keeps its buffer in a property of its own, which the context manager makes
// for every context and deletes with it; the engine therefore needs the instance's manager.

#include "testim.h"

#include <kemro/core/addonmanager.h>
#include <kemro/core/commoncandidatelist.h>
#include <kemro/core/export.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputcontextproperty.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/utils/inputbuffer.h>
#include <kemro/utils/key.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace kemro::test {

namespace {

class TestIm;

/// What one context has typed.
class TypingState : public InputContextProperty {
public:
    InputBuffer buffer;
};

class Candidate : public CandidateWord {
public:
    Candidate(TestIm &engine, std::string text) : CandidateWord(Text(text)), engine_(engine) {}

    void select(InputContext *inputContext) const override;

private:
    TestIm &engine_;
};

class TestIm : public InputMethodEngine {
public:
    explicit TestIm(InputContextManager &contexts) {
        if (!contexts.registerProperty(propertyName, &typing_)) {
            throw std::runtime_error(std::string("The property ") + propertyName +
                                     " is registered already");
        }
    }

    std::vector<InputMethodEntry> listInputMethods() override {
        std::vector<InputMethodEntry> entries;
        entries.emplace_back("keyboard-us", "English (US)", "en", "testim").setLabel("us");
        entries.emplace_back("test-im", "Test Input Method", "*", "testim").setLabel("T");
        return entries;
    }

    void keyEvent(const InputMethodEntry &entry, KeyEvent &event) override {
        if (entry.uniqueName() != "test-im" || event.isRelease()) {
            return;
        }
        auto &context = *event.inputContext();
        if (handleKey(context, event.key())) {
            event.filterAndAccept();
        }
    }

    void reset(const InputMethodEntry & /*entry*/, InputContextEvent &event) override {
        auto &context = *event.inputContext();
        if (auto &input = buffer(context); input.size() != 0) {
            clear(input);
            show(context);
        }
    }

    void commit(InputContext &context, const std::string &text) {
        const auto alive = context.watch();
        context.commitString(text);
        // The client may have deleted its context on receiving the text.
        if (!alive.isValid()) {
            return;
        }
        clear(buffer(context));
        show(context);
    }

private:
    static constexpr const char *propertyName = "testim-typing";

    bool handleKey(InputContext &context, const Key &key) {
        auto &input = buffer(context);
        if (key.isLAZ()) {
            input.type(Key::keySymToUnicode(key.sym()));
            show(context);
            return true;
        }
        if (input.size() == 0 || key.states()) {
            return false;
        }
        switch (key.sym()) {
        case KemroKey_1:
        case KemroKey_2:
        case KemroKey_space: {
            const int index = key.sym() == KemroKey_2 ? 1 : 0;
            commit(context, candidates(input.userInput())[index]);
            return true;
        }
        case KemroKey_Return:
            commit(context, input.userInput());
            return true;
        case KemroKey_BackSpace:
            input.erase(input.size() - 1, input.size());
            show(context);
            return true;
        case KemroKey_Escape:
            clear(input);
            show(context);
            return true;
        default:
            return false;
        }
    }

    static void clear(InputBuffer &input) { input.erase(0, input.size()); }

    static std::vector<std::string> candidates(const std::string &typed) {
        std::string upper = typed;
        std::ranges::transform(upper, upper.begin(),
                               [](unsigned char c) { return std::toupper(c); });
        return {typed, upper};
    }

    /// Shows the buffer of the context as its preedit and candidates, or clears both.
    void show(InputContext &context) {
        const auto &typed = buffer(context).userInput();
        auto &panel = context.inputPanel();
        panel.reset();
        if (!typed.empty()) {
            Text preedit(typed);
            preedit.setCursor(static_cast<int>(typed.size()));
            panel.setClientPreedit(preedit);
            auto list = std::make_unique<CommonCandidateList>();
            list->setSelectionKey({Key(KemroKey_1), Key(KemroKey_2)});
            for (auto &word : candidates(typed)) {
                list->insert(list->totalSize(),
                             std::make_unique<Candidate>(*this, std::move(word)));
            }
            list->setGlobalCursorIndex(0);
            panel.setCandidateList(std::move(list));
        }
        const auto alive = context.watch();
        context.updatePreedit();
        // As after a commit: the client may have deleted its context.
        if (alive.isValid()) {
            context.updateUserInterface(UserInterfaceComponent::InputPanel);
        }
    }

    InputBuffer &buffer(InputContext &context) {
        return static_cast<TypingState *>(context.property(&typing_))->buffer;
    }

    // Unregistered when the engine goes, which deletes every context's state.
    LambdaInputContextPropertyFactory<TypingState> typing_{
        [](InputContext &) { return new TypingState; }};
};

void Candidate::select(InputContext *inputContext) const {
    engine_.commit(*inputContext, text().toString());
}

class Factory : public AddonFactory {
public:
    AddonInstance *create(AddonManager *manager) override {
        // Addons loaded without an instance get none.
        auto *instance = manager ? manager->instance() : nullptr;
        if (!instance) {
            throw std::runtime_error("The test engine needs an instance");
        }
        return new TestIm(instance->inputContextManager());
    }
};

} // namespace

AddonFactory &testImFactory() {
    static Factory factory;
    return factory;
}

std::unique_ptr<InputMethodEngine> newTestIm(InputContextManager &contexts) {
    return std::make_unique<TestIm>(contexts);
}

} // namespace kemro::test

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    return &kemro::test::testImFactory();
}
