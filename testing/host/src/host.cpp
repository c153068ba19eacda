// The test host's front end, its printing user interface and the script lines it runs.

#include <kemro/testing/host.h>

#include <kemro/config/iniparser.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/candidatelist.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodgroup.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/core/text.h>
#include <kemro/core/userinterface.h>
#include <kemro/utils/eventloop.h>
#include <kemro/utils/key.h>
#include <kemro/utils/standardpath.h>

#include <testim.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <deque>
#include <ostream>
#include <string_view>

namespace kemro::test {

namespace {

// Carries script lines to one input context and prints what its client and user would see.
// `runScriptLine` and `endScript` find the loaded front end and queue a line in it. The queue is
// held back until the loop has focused the context, and again during a "wait"; otherwise each line
// runs at once, followed by a report of a changed input method and a flush of the user interface.
// The context and the user interface write to the same stream and flush each line, which keeps
// their output in order. The addon table points into `HostAddons`, so that object must outlive the
// instance that uses it.
constexpr const char *programName = "kemro5-host";
// A display of its own, so that the host's group never scores as a real display connection.
constexpr const char *display = "kemro5-host:";
// Queued like a line to mark the end. A reader that splits its input at newlines cannot produce
// it, so no script line is mistaken for it.
constexpr std::string_view endOfScript = "\n";
// Also a marker: `switchTo` compares the reason with it to decide whether to list the directories
// searched.
constexpr const char *noSuchInputMethod = ": no input method of that name";

// Shared by keys that an engine forwards and keys that nobody handled, so both look alike to the
// client: "forward press a", "forward release a".
std::string keyLine(const Key &key, bool isRelease) {
    return std::string("forward ") + (isRelease ? "release " : "press ") + key.toString();
}

/// The client's text field: what reaches it becomes a line of output.
class HostInputContext final : public InputContext {
public:
    HostInputContext(InputContextManager &manager, std::ostream &out)
        : InputContext(manager, programName), out_(out) {
        created();
    }
    ~HostInputContext() override { destroy(); }

    const char *frontend() const override { return "kemro5-host"; }

    void line(const std::string &text) { out_ << text << '\n' << std::flush; }

protected:
    void commitStringImpl(const std::string &text) override { line("commit " + text); }
    // Prints nothing: a request to delete text leaves no trace in the output.
    void deleteSurroundingTextImpl(int, unsigned int) override {}
    void forwardKeyImpl(const ForwardKeyEvent &key) override {
        line(keyLine(key.key(), key.isRelease()));
    }
    void updatePreeditImpl() override {
        const auto &preedit = inputPanel().clientPreedit();
        if (preedit.empty()) {
            line("preedit 0");
        } else {
            line("preedit " + std::to_string(preedit.cursor()) + " " + preedit.toString());
        }
    }

private:
    std::ostream &out_;
};

/// Runs the script on the one context, which it focuses once the loop runs.
class HostFrontend final : public AddonInstance {
public:
    HostFrontend(Instance &instance, std::ostream &out, std::ostream &err)
        : instance_(instance), err_(err), group_(display, instance.inputContextManager()) {
        auto *ic = new HostInputContext(instance.inputContextManager(), out);
        ic_ = ic->watch();
        ic->setFocusGroup(&group_);
        ic->setCapabilityFlags(CapabilityFlag::Preedit);
        // Input methods load after the front ends; the context is focused once they are there.
        start_ = instance.eventLoop().addDeferEvent([this](EventSource *) {
            // The context is held by a weak reference and may be gone before the loop gets here.
            if (auto *ic = context()) {
                ic->focusIn();
            }
            // Before any script line runs, so that the starting input method is printed ahead of
            // the script's own output.
            reportInputMethod();
            // Must precede `run`, which does nothing while this is false.
            started_ = true;
            run();
            return false;
        });
    }
    // The manager deletes the context when the instance finalizes it, before unloading us.
    ~HostFrontend() override { delete ic_.get(); }

    // Runs the line at once if nothing holds the queue back; otherwise it stays there until the
    // start or the end of a wait calls `run`.
    void add(std::string line) {
        lines_.push_back(std::move(line));
        run();
    }

private:
    // Runs lines until the queue is empty or one of them starts a wait. With "a", "wait 50", "b"
    // queued, "a" and the wait run, `waiting_` ends the loop, and "b" stays queued until `endWait`
    // has `run` called again. The end marker takes its turn in the same queue, so a wait before it
    // also delays the exit.
    void run() {
        while (started_ && !waiting_ && !lines_.empty()) {
            auto line = std::move(lines_.front());
            lines_.pop_front();
            if (line == endOfScript) {
                finish();
                return;
            }
            execute(line);
            // Ahead of the flush, so a switch prints its "im" line before the panel redrawn by
            // that flush.
            reportInputMethod();
            // The panel that the line changed prints with it, as after a key, also when no key
            // came (a reset, a focus change, a switch).
            instance_.flushUI();
        }
    }

    void finish() {
        // One more iteration, for the user interface's deferred redraw.
        stop_ = instance_.eventLoop().addDeferEvent([this](EventSource *) {
            instance_.exit();
            return false;
        });
    }

    void execute(const std::string &line) {
        auto *ic = context();
        if (line.empty() || line.starts_with('#') || !ic) {
            return;
        }
        const auto space = line.find(' ');
        // Without a space this is the whole line, since `substr` takes `npos` as "to the end".
        const std::string_view command = std::string_view(line).substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        // Commands without an argument are matched against the whole line, so "reset now" is no
        // reset: it matches no branch and gets a complaint.
        if (line == "focus-in") {
            ic->focusIn();
        } else if (line == "focus-out") {
            ic->focusOut();
        } else if (line == "reset") {
            ic->reset();
        } else if (command == "switch" && !argument.empty()) {
            switchTo(*ic, argument);
        } else if (command == "wait" && !argument.empty()) {
            wait(line, argument);
        } else if ((command == "press" || command == "release") && !argument.empty()) {
            sendKey(line, *ic, argument, command == "release");
        } else if (space == std::string::npos) {
            // The release follows only if the text parsed, so a bad key name gets one complaint,
            // not two.
            if (sendKey(line, *ic, line, false)) {
                sendKey(line, *ic, line, true);
            }
        } else {
            complain(line);
        }
    }

    // Returns whether `text` named a key, not whether anything handled it.
    bool sendKey(const std::string &line, HostInputContext &ic, const std::string &text,
                 bool isRelease) {
        const Key key(text);
        if (!key.isValid()) {
            complain(line);
            return false;
        }
        // Handling the key may delete the context, so it is checked again before a line is written
        // through it.
        const auto alive = ic.watch();
        KeyEvent event(&ic, key, isRelease);
        if (!ic.keyEvent(event) && alive.isValid()) {
            ic.line(keyLine(key, isRelease));
        }
        return true;
    }

    void switchTo(HostInputContext &ic, const std::string &name) {
        // The outcome is read back from the instance below; on success nothing is printed here,
        // and `run` reports the new name.
        instance_.setCurrentInputMethod(&ic, name, true);
        if (instance_.inputMethod(&ic) != name) {
            const auto why = whySwitchFailed(name);
            err_ << "kemro5-host: cannot switch to " << name << why << '\n';
            if (why == noSuchInputMethod) {
                err_ << "kemro5-host: looked for " << name << " in the lists of the engines and in "
                     << "inputmethod/" << name
                     << ".conf of the data directories: " << dataDirectories() << '\n';
            }
            err_ << std::flush;
        }
    }

    /// In search order, as the descriptions are looked for.
    static std::string dataDirectories() {
        std::string directories;
        StandardPath::global().scanDirectories(
            StandardPath::Type::PkgData, [&directories](const std::string &directory, bool) {
                // The separator goes before every entry but the first: "/a" and "/b" give "/a,
                // /b".
                directories.append(directories.empty() ? "" : ", ").append(directory);
                return true;
            });
        return directories;
    }

    /// What kept the input method from being chosen.
    std::string whySwitchFailed(const std::string &name) const {
        // From the most basic cause to the last: the name is unknown, it is known but not in the
        // current group, or it is in the group and the instance still stayed with another.
        auto &inputMethods = instance_.inputMethodManager();
        if (!inputMethods.entry(name)) {
            return whyNotOffered(name);
        }
        const auto &group = inputMethods.currentGroup();
        if (std::ranges::none_of(group.inputMethodList(),
                                 [&name](const auto &item) { return item.name() == name; })) {
            return ": not in the current group " + group.name();
        }
        return ": the instance kept " + instance_.inputMethod(context());
    }

    /// A name that no input method has may still be that of a description whose engine failed:
    /// its input method is then left out.
    std::string whyNotOffered(const std::string &name) const {
        RawConfig description;
        // A name with a slash would form a path below or outside "inputmethod/". It is not looked
        // up, the description stays empty, and the name counts as unknown.
        if (name.find('/') == std::string::npos) {
            readAsIni(description, StandardPath::Type::PkgData, "inputmethod/" + name + ".conf");
        }
        // The engine is blamed only if a description names one and the addon manager has no info
        // on it.
        if (const auto addon = description.get("InputMethod/Addon");
            addon && !addon->value().empty() &&
            !instance_.addonManager().addonInfo(addon->value())) {
            return ": its engine " + addon->value() + " did not load";
        }
        return noSuchInputMethod;
    }

    void wait(const std::string &line, const std::string &argument) {
        unsigned milliseconds = 0;
        const auto *end = argument.data() + argument.size();
        // The whole argument must be a number that fits: "5x" leaves a rest, "-1" is no unsigned
        // number, and a value too large gives an error. Each gets a complaint, and the script goes
        // on without waiting.
        if (const auto [rest, error] = std::from_chars(argument.data(), end, milliseconds);
            error != std::errc() || rest != end) {
            complain(line);
            return;
        }
        waiting_ = true;
        // The loop's time is in microseconds, so "wait 250" fires 250000 after now. The value is
        // widened before it is multiplied, because 5000000 ms times 1000 no longer fits 32 bits.
        timer_ = instance_.eventLoop().addTimeEvent(
            CLOCK_MONOTONIC, now(CLOCK_MONOTONIC) + std::uint64_t{milliseconds} * 1000, 0,
            [this](EventSourceTime *, std::uint64_t) {
                endWait();
                return false;
            });
    }

    // A loop that woke late fires the timers that came due during the wait together with this
    // one; the next line waits one iteration more, for the redraw those timers deferred.
    void endWait() {
        resume_ = instance_.eventLoop().addDeferEvent([this](EventSource *) {
            // Still true until here, so lines that arrive between the timer and this iteration are
            // only queued.
            waiting_ = false;
            run();
            return false;
        });
    }

    void complain(const std::string &line) {
        err_ << "kemro5-host: cannot parse: " << line << '\n' << std::flush;
    }

    void reportInputMethod() {
        auto *ic = context();
        if (!ic) {
            return;
        }
        // Prints changes only: switching to the input method already in use adds no line.
        if (auto name = instance_.inputMethod(ic); name != reported_) {
            reported_ = name;
            ic->line("im " + name);
        }
    }

    // The cast holds because `ic_` is set once, in the constructor, to a `HostInputContext`. Null
    // once the context is gone.
    HostInputContext *context() const { return static_cast<HostInputContext *>(ic_.get()); }

    Instance &instance_;
    std::ostream &err_;
    // Outlives the context, which the destructor's body deletes before the members go.
    FocusGroup group_;
    TrackableObjectReference<InputContext> ic_;
    std::deque<std::string> lines_;
    std::string reported_;
    bool started_ = false;
    bool waiting_ = false;
    // The event sources are owned here because their callbacks capture `this`.
    std::unique_ptr<EventSource> start_;
    std::unique_ptr<EventSource> stop_;
    std::unique_ptr<EventSourceTime> timer_;
    std::unique_ptr<EventSource> resume_;
};

// Each part brings its own leading space, so an empty one leaves no gap. Candidates a and b with
// the cursor at 1 on the first of two pages give "ui panel [candidates: 1.a 2.b] [highlighted:
// 2.b] [page: 1/2]".
std::string panelLine(const InputPanel &panel) {
    std::string text = "ui panel";
    const auto part = [&text](const char *name, const Text &value) {
        if (!value.empty()) {
            text.append(" [").append(name).append(": ").append(value.toString()).append("]");
        }
    };
    part("aux-up", panel.auxUp());
    part("preedit", panel.preedit());
    part("aux-down", panel.auxDown());
    if (const auto list = panel.candidateList(); list && !list->empty()) {
        const auto candidate = [&list](int index) {
            // Numbered from 1 by position in the list; a label that the list itself may carry is
            // not shown.
            return std::to_string(index + 1) + "." + list->candidate(index).text().toString();
        };
        text += " [candidates:";
        for (int i = 0; i < list->size(); ++i) {
            text.append(" ").append(candidate(i));
        }
        text += "]";
        // What a key that picks "the highlighted candidate" picks, and where the pages are.
        if (const int cursor = list->cursorIndex(); cursor >= 0 && cursor < list->size()) {
            text.append(" [highlighted: ").append(candidate(cursor)).append("]");
        }
        // Null for a list without pages. Pages count from 0, so page 0 of 2 prints as "1/2".
        if (const auto *pages = list->toPageable()) {
            text.append(" [page: ")
                .append(std::to_string(pages->currentPage() + 1))
                .append("/")
                .append(std::to_string(pages->totalPages()))
                .append("]");
        }
    }
    return text;
}

/// Prints the input panel as it would draw it.
class HostUserInterface final : public UserInterface {
public:
    explicit HostUserInterface(std::ostream &out) : out_(out) {}

    void update(UserInterfaceComponent component, InputContext *ic) override {
        // Changes to other components, such as a status area, print nothing.
        if (component == UserInterfaceComponent::InputPanel) {
            out_ << panelLine(ic->inputPanel()) << '\n' << std::flush;
        }
    }
    bool available() override { return true; }
    void suspend() override {}
    void resume() override {}

private:
    std::ostream &out_;
};

// Null when no addon of that name is found or it is of another type; both callers check for it.
HostFrontend *frontendOf(Instance &instance) {
    return dynamic_cast<HostFrontend *>(
        instance.addonManager().lookupAddon(HostAddons::frontendName));
}

} // namespace

struct HostAddons::Factories {
    struct Frontend final : AddonFactory {
        Frontend(std::ostream &out, std::ostream &err) : out(out), err(err) {}
        AddonInstance *create(AddonManager *manager) override {
            // The manager must belong to an instance, which the front end keeps by reference. The
            // caller takes over the new addon.
            return new HostFrontend(*manager->instance(), out, err);
        }
        std::ostream &out;
        std::ostream &err;
    };
    struct Ui final : AddonFactory {
        explicit Ui(std::ostream &out) : out(out) {}
        AddonInstance *create(AddonManager *) override { return new HostUserInterface(out); }
        std::ostream &out;
    };

    Factories(std::ostream &out, std::ostream &err) : frontend(out, err), ui(out) {}

    Frontend frontend;
    Ui ui;
};

// `factories_` is declared before `table_` and so is built first; the table stores the addresses
// of its members.
HostAddons::HostAddons(std::ostream &out, std::ostream &err)
    : factories_(std::make_unique<Factories>(out, err)), table_{
                                                             {frontendName, &factories_->frontend},
                                                             {uiName, &factories_->ui},
                                                             {"testim", &testImFactory()}} {}

// Defined here, where `Factories` is complete, as the `unique_ptr` needs in order to delete it.
HostAddons::~HostAddons() = default;

StaticAddonTable &HostAddons::table() { return table_; }

// Without the front end the line is dropped silently.
void runScriptLine(Instance &instance, const std::string &line) {
    if (auto *frontend = frontendOf(instance)) {
        frontend->add(line);
    }
}

void endScript(Instance &instance) {
    if (auto *frontend = frontendOf(instance)) {
        frontend->add(std::string(endOfScript));
    } else {
        // With no front end there is no queue to finish, and nothing else here would end the loop.
        instance.exit();
    }
}

} // namespace kemro::test
