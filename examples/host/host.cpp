// A minimal host: it embeds the instance with a front end of its own, which has one input context
// whose client draws the input panel itself. It reads a script from standard input, one line
// each: a key as `kemro::Key` parses it ("a", "space", "Down") is pressed and released, "switch
// NAME" chooses an input method (and says on standard error why when it cannot), blank lines and
// lines beginning with "#" are skipped. It prints what the client receives:
//
//     im NAME                 the context's input method, at start ("im" alone when there is
//                             none) and after every change
//     commit TEXT             committed text
//     preedit TEXT            the text shown as being typed; "preedit" alone when it was cleared
//     forward KEY             a key press that no input method used
//     panel LABEL TEXT ...    the candidates of the page, the highlighted one in brackets, and
//                             the page ("page 1/2"); "panel" alone when there is none
//
// The log goes to standard error; "--verbose=*=5" shows all of it.
//
// The host has no keyboard layout engine. Without a profile the instance builds a group of the
// keyboard layout keyboard-us alone, which this host cannot use; the host then puts the input
// methods of the engines that loaded into that group, or says in a warning that there are none.

#include <kemro/config/iniparser.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/addonloader.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/candidatelist.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodentry.h>
#include <kemro/core/inputmethodgroup.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/utils/eventloop.h>
#include <kemro/utils/key.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/trackableobject.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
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
        offerInputMethods();
        auto *context = context_.get();
        context->focusIn();
        reportInputMethod();
        for (const auto &line : script_) {
            if (line.empty() || line.starts_with('#')) {
                continue;
            }
            if (line.starts_with("switch ")) {
                switchTo(*context, line.substr(7));
            } else {
                type(*context, kemro::Key(line));
            }
            // Draw now rather than on the next loop iteration, so that lines stay in order.
            instance_.flushUI();
            reportInputMethod();
        }
        instance_.exit();
    }

    /// A current group with no input method, as the one the instance builds of keyboard layouts
    /// that this host cannot load, gets every input method that an engine offers.
    void offerInputMethods() {
        auto &inputMethods = instance_.inputMethodManager();
        kemro::InputMethodGroup group = inputMethods.currentGroup();
        if (!group.inputMethodList().empty()) {
            return;
        }
        inputMethods.foreachEntries([&group](const kemro::InputMethodEntry &entry) {
            group.inputMethodList().emplace_back(entry.uniqueName());
            return true;
        });
        if (group.inputMethodList().empty()) {
            KEMRO_LOG(Warn) << "example-host: the group " << group.name()
                            << " holds no input method and no engine offers one, so every key "
                               "goes to the client: install an engine where KEMRO_ADDON_DIRS "
                               "and KEMRO_DATA_DIRS point";
            return;
        }
        std::string names;
        for (const auto &item : group.inputMethodList()) {
            names += (names.empty() ? "" : ", ") + item.name();
        }
        KEMRO_LOG(Info) << "example-host: the group " << group.name()
                        << " held no input method that this host can load; it now holds those "
                           "of the engines: "
                        << names;
        inputMethods.setGroup(std::move(group));
    }

    void switchTo(kemro::InputContext &context, const std::string &name) {
        instance_.setCurrentInputMethod(&context, name, true);
        if (instance_.inputMethod(&context) != name) {
            std::cerr << "example-host: cannot switch to " << name << ": " << whySwitchFailed(name)
                      << '\n';
        }
    }

    /// What kept the input method from being chosen.
    std::string whySwitchFailed(const std::string &name) const {
        auto &inputMethods = instance_.inputMethodManager();
        if (!inputMethods.entry(name)) {
            // The description may name an engine that failed, which leaves its input method out.
            kemro::RawConfig description;
            if (name.find('/') == std::string::npos) {
                kemro::readAsIni(description, kemro::StandardPath::Type::PkgData,
                                 "inputmethod/" + name + ".conf");
            }
            if (const auto addon = description.get("InputMethod/Addon");
                addon && !addon->value().empty() &&
                !instance_.addonManager().addonInfo(addon->value())) {
                return "its engine " + addon->value() + " did not load";
            }
            return "no input method of that name";
        }
        const auto &group = inputMethods.currentGroup();
        if (std::ranges::none_of(group.inputMethodList(),
                                 [&name](const auto &item) { return item.name() == name; })) {
            return "not in the current group " + group.name();
        }
        return "the instance kept " + instance_.inputMethod(context_.get());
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
            std::cout << "im" << (name.empty() ? "" : " " + name) << '\n';
            reported_ = std::move(name);
        }
    }

    kemro::Instance &instance_;
    std::vector<std::string> script_;
    kemro::FocusGroup group_;
    kemro::TrackableObjectReference<kemro::InputContext> context_;
    std::optional<std::string> reported_;
    std::unique_ptr<kemro::EventSource> start_;
};

class FrontendFactory final : public kemro::AddonFactory {
public:
    explicit FrontendFactory(std::vector<std::string> script) : script_(std::move(script)) {}

    kemro::AddonInstance *create(kemro::AddonManager *manager) override {
        made_ = true;
        return new Frontend(*manager->instance(), script_);
    }

    bool made() const { return made_; }

private:
    std::vector<std::string> script_;
    bool made_ = false;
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
    // The addons load before the loop runs. Without its description the front end is not among
    // them, and nothing would type the script or end the loop.
    auto check = instance->eventLoop().addDeferEvent([&](kemro::EventSource *) {
        if (!frontend.made()) {
            std::cerr << "example-host: the front end did not load: no data directory holds "
                         "addon/examplefrontend.conf\n";
            instance->exit(1);
        }
        return false;
    });
    const int status = instance->exec();
    // An event source goes before its loop.
    check.reset();
    // Deletes the contexts, then unloads the addons, the front end last as it loaded first.
    instance.reset();
    return status;
}
