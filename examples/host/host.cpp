// A minimal host: it embeds the instance with a front end of its own, which has one input context
// whose client draws the input panel itself. It reads a script from standard input, one line
// each: a key as `kemro::Key` parses it ("a", "space", "Down") is pressed and released, "switch
// NAME" chooses an input method, blank lines and lines beginning with "#" are skipped. It prints
// what the client receives:
//
//     im NAME                 the context's input method, at start and after every change
//     commit TEXT             committed text
//     preedit TEXT            the text shown as being typed; "preedit" alone when it was cleared
//     forward KEY             a key press that no input method used
//     panel LABEL TEXT ...    the candidates of the page, the highlighted one in brackets, and
//                             the page ("page 1/2"); "panel" alone when there is none
//
// The log goes to standard error; "--verbose=*=5" shows all of it.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/addonloader.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/candidatelist.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/utils/eventloop.h>
#include <kemro/utils/key.h>
#include <kemro/utils/trackableobject.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The client's text field.
class ClientContext final : public kemro::InputContext {
public:
    explicit ClientContext(kemro::InputContextManager &manager)
        : InputContext(manager, "example-host") {
        // Announced once the object is complete, so that the instance may call its hooks.
        created();
    }
    // Leaves the manager and the focus group while the hooks still work.
    ~ClientContext() override { destroy(); }

    const char *frontend() const override { return "examplefrontend"; }

protected:
    void commitStringImpl(const std::string &text) override {
        std::cout << "commit " << text << '\n';
    }
    void deleteSurroundingTextImpl(int /*offset*/, unsigned int /*size*/) override {}
    void forwardKeyImpl(const kemro::ForwardKeyEvent &key) override {
        if (!key.isRelease()) {
            std::cout << "forward " << key.key().toString() << '\n';
        }
    }
    void updatePreeditImpl() override {
        const auto text = inputPanel().clientPreedit().toString();
        std::cout << "preedit" << (text.empty() ? "" : " " + text) << '\n';
    }
    // With the capability ClientSideInputPanel the instance asks the client to draw the panel.
    void updateClientSideUIImpl() override { std::cout << panelLine() << '\n'; }

private:
    std::string panelLine() const {
        const auto list = inputPanel().candidateList();
        if (!list || list->empty()) {
            return "panel";
        }
        std::string line = "panel";
        for (int i = 0; i < list->size(); ++i) {
            const auto text = list->candidate(i).text().toString();
            line += " " + list->label(i).toString() +
                    (i == list->cursorIndex() ? "[" + text + "]" : text);
        }
        if (const auto *pages = list->toPageable()) {
            line += " page " + std::to_string(pages->currentPage() + 1) + "/" +
                    std::to_string(pages->totalPages());
        }
        return line;
    }
};

/// The front end addon: one context, focused once the input methods are loaded, which then types
/// the script.
class Frontend final : public kemro::AddonInstance {
public:
    Frontend(kemro::Instance &instance, std::vector<std::string> script)
        : instance_(instance), script_(std::move(script)),
          group_("example-host:", instance.inputContextManager()) {
        auto *context = new ClientContext(instance.inputContextManager());
        context_ = context->watch();
        context->setFocusGroup(&group_);
        context->setCapabilityFlags(
            {kemro::CapabilityFlag::Preedit, kemro::CapabilityFlag::ClientSideInputPanel});
        // Front ends load before the engines; the first loop iteration comes after both.
        start_ = instance.eventLoop().addDeferEvent([this](kemro::EventSource *) {
            run();
            return false;
        });
    }
    // The instance deletes the contexts that are left before it unloads the front end, so at
    // exit there is none; a context that the front end still owns it deletes itself.
    ~Frontend() override { delete context_.get(); }

private:
    void run() {
        auto *context = context_.get();
        context->focusIn();
        reportInputMethod();
        for (const auto &line : script_) {
            if (line.empty() || line.starts_with('#')) {
                continue;
            }
            if (line.starts_with("switch ")) {
                instance_.setCurrentInputMethod(context, line.substr(7), true);
            } else {
                type(*context, kemro::Key(line));
            }
            // Draw now rather than on the next loop iteration, so that lines stay in order.
            instance_.flushUI();
            reportInputMethod();
        }
        instance_.exit();
    }

    void type(kemro::InputContext &context, const kemro::Key &key) {
        if (!key.isValid()) {
            std::cerr << "example-host: not a key\n";
            return;
        }
        for (const bool isRelease : {false, true}) {
            kemro::KeyEvent event(&context, key, isRelease);
            if (!context.keyEvent(event) && !isRelease) {
                std::cout << "forward " << key.toString() << '\n';
            }
        }
    }

    void reportInputMethod() {
        if (auto name = instance_.inputMethod(context_.get()); name != reported_) {
            reported_ = name;
            std::cout << "im " << name << '\n';
        }
    }

    kemro::Instance &instance_;
    std::vector<std::string> script_;
    kemro::FocusGroup group_;
    kemro::TrackableObjectReference<kemro::InputContext> context_;
    std::string reported_;
    std::unique_ptr<kemro::EventSource> start_;
};

class FrontendFactory final : public kemro::AddonFactory {
public:
    explicit FrontendFactory(std::vector<std::string> script) : script_(std::move(script)) {}

    kemro::AddonInstance *create(kemro::AddonManager *manager) override {
        return new Frontend(*manager->instance(), script_);
    }

private:
    std::vector<std::string> script_;
};

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> script;
    for (std::string line; std::getline(std::cin, line);) {
        script.push_back(line);
    }
    // The table and its factories outlive the instance.
    FrontendFactory frontend(std::move(script));
    kemro::StaticAddonTable addons{{"examplefrontend", &frontend}};
    std::unique_ptr<kemro::Instance> instance;
    try {
        instance = std::make_unique<kemro::Instance>(argc, argv);
    } catch (const kemro::InstanceQuietQuit &) {
        return 0;
    }
    // Plug-ins through the shared-library loader, the front end through the static table.
    instance->addonManager().registerDefaultLoader(&addons);
    const int status = instance->exec();
    // Deletes the contexts, then unloads the addons, the front end last as it loaded first.
    instance.reset();
    return status;
}
