// Loads the test engine, which was built on its own against the installed libraries, as a plug-in
// into an instance, and types with it: "ab", then 2 picks the candidate in upper case.

#include <kemro/core/addonmanager.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/utils/key.h>

#include <iostream>
#include <string>

namespace {

class Frontend : public kemro::InputContext {
public:
    explicit Frontend(kemro::InputContextManager &manager) : InputContext(manager, "client") {}
    ~Frontend() override { destroy(); }

    const char *frontend() const override { return "client"; }

    std::string committed;

protected:
    void commitStringImpl(const std::string &text) override { committed += text; }
    void deleteSurroundingTextImpl(int /*offset*/, unsigned int /*size*/) override {}
    void forwardKeyImpl(const kemro::ForwardKeyEvent & /*key*/) override {}
    void updatePreeditImpl() override {}
};

int fail(const char *what) {
    std::cerr << what << "\n";
    return 1;
}

} // namespace

// The descriptions lie in the data directories' addon/, the plug-in in the addon directories.
int main(int argc, char **argv) {
    kemro::Instance instance(argc, argv);
    instance.addonManager().registerDefaultLoader(nullptr);
    instance.initialize();
    const auto *entry = instance.inputMethodManager().entry("test-im");
    if (!entry || !instance.inputMethodManager().entry("keyboard-us")) {
        return fail("the engine listed no input methods");
    }
    auto *engine = instance.inputMethodEngine("test-im");
    if (!engine) {
        return fail("the engine did not load");
    }

    // Deleted by the instance, which deletes every context that is left.
    auto *context = new Frontend(instance.inputContextManager());
    context->focusIn();
    for (const char *name : {"a", "b", "2"}) {
        kemro::KeyEvent key(context, kemro::Key(name));
        engine->keyEvent(*entry, key);
        if (!key.filtered()) {
            return fail("a key was not handled");
        }
    }
    if (context->committed != "AB" || !context->inputPanel().empty()) {
        return fail("the engine committed something else");
    }
    return 0;
}
