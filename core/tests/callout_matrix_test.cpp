// Every call out of the core, each with a callback that deletes, moves or refocuses what the core
// holds, reached from every public entry point. The call outs are generated: each event type that
// the core posts about a context or a focus group, in each public phase, and each hook of a front
// end, a user interface and an engine, each filter signal and the focus group's walk. A row passes
// when the run reads nothing that went (AddressSanitizer tells) and goes on with what is left:
// every group focuses only a member, and no other member has focus, every context is in at most
// the one group it names, and each one left still commits.

#include "instance/eventclasses.h"
#include "instance/eventsubjects.h"

#include <kemro/core/addonfactory.h>
#include <kemro/core/event.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/core/text.h>
#include <kemro/core/userinterface.h>
#include <kemro/testing/groupprofile.h>
#include <kemro/testing/hostinstance.h>
#include <kemro/testing/logcapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kemro {
namespace {

/// The call outs that are no event: the front end's hooks, the user interface's and the
/// engine's methods, the instance's signals and the focus group's walk. Each override below
/// reaches one, and each class overrides every hook it has.
enum class Hook {
    // The order is that of `hookNames`, which is indexed by these values. A new hook needs its
    // name at the same position there.
    Commit,
    CommitWithCursor,
    DeleteSurroundingText,
    Forward,
    Preedit,
    ClientSideUserInterface,
    UserInterfaceUpdate,
    VirtualKeyboardShow,
    VirtualKeyboardHide,
    EngineKey,
    EngineActivate,
    EngineDeactivate,
    EngineReset,
    EngineFilterKey,
    EngineSubMode,
    EngineSubModeLabel,
    EngineInvokeAction,
    EngineVirtualKeyboard,
    CommitFilter,
    OutputFilter,
    KeyEventResult,
    FocusGroupWalk,
};
// Counts from the last enumerator, whose value is 21, which gives 22. FocusGroupWalk must
// therefore stay last, or the hooks after it get no rows.
constexpr int hookCount = static_cast<int>(Hook::FocusGroupWalk) + 1;

constexpr const char *hookNames[] = {
    "Commit",
    "CommitWithCursor",
    "DeleteSurroundingText",
    "Forward",
    "Preedit",
    "ClientSideUI",
    "UserInterfaceUpdate",
    "VirtualKeyboardShow",
    "VirtualKeyboardHide",
    "EngineKey",
    "EngineActivate",
    "EngineDeactivate",
    "EngineReset",
    "EngineFilterKey",
    "EngineSubMode",
    "EngineSubModeLabel",
    "EngineInvokeAction",
    "EngineVirtualKeyboard",
    "CommitFilter",
    "OutputFilter",
    "KeyEventResult",
    "FocusGroupWalk",
};
// Catches a name that is missing or left over, but not two that are swapped.
static_assert(std::size(hookNames) == hookCount);

/// The events that name what their watchers may delete: all of them, from the core's sorting.
constexpr auto contextEvents = eventTypesAbout<EventSubject::InputContext>;
constexpr auto groupEvents = eventTypesAbout<EventSubject::FocusGroup>;
// The core's output to the client and the input it takes name a context too; a new event type
// must be sorted by the core before it builds, and then has rows here.
static_assert(contextEvents.size() == 21 && groupEvents.size() == 1);

constexpr EventWatcherPhase publicPhases[] = {EventWatcherPhase::PreInputMethod,
                                              EventWatcherPhase::InputMethod,
                                              EventWatcherPhase::PostInputMethod};

// The comparison is needed so that two Site values can be compared: a variant is equal to another
// when both hold the same alternative and the values in it are equal.
struct EventSite {
    EventType type;
    EventWatcherPhase phase;
    bool operator==(const EventSite &) const = default;
};
using Site = std::variant<EventSite, Hook>;

/// What the callback does, relative to the context it is called for.
enum class Action {
    // These values also index `actionNames`, so the names have to keep the same order.
    DeleteContext,
    DeleteItsGroup,
    /// The group that the entry points move contexts to.
    DeleteTheOtherGroup,
    /// To a third group.
    MoveContext,
    /// Another member of its group.
    DeleteNeighbour,
    // To the third group, like MoveContext.
    MoveNeighbour,
    /// Gives the focus of its group to another member.
    FocusNeighbour,
    /// Another focused context, which the walks over the focused contexts visit.
    DeleteNextVisited,
};
constexpr Action actions[] = {Action::DeleteContext,       Action::DeleteItsGroup,
                              Action::DeleteTheOtherGroup, Action::MoveContext,
                              Action::DeleteNeighbour,     Action::MoveNeighbour,
                              Action::FocusNeighbour,      Action::DeleteNextVisited};
constexpr const char *actionNames[] = {"DeleteContext",  "DeleteItsGroup",   "DeleteTheOtherGroup",
                                       "MoveContext",    "DeleteNeighbour",  "MoveNeighbour",
                                       "FocusNeighbour", "DeleteNextVisited"};
static_assert(std::size(actions) == std::size(actionNames));

// Declared ahead because the front end below refers to it; the bodies that call it follow after
// the class is complete.
class Matrix;

/// A front end whose hooks are call outs of the matrix.
class Frontend final : public InputContextV2 {
public:
    Frontend(Matrix &matrix, InputContextManager &manager, const std::string &program)
        : InputContextV2(manager, program), matrix_(matrix) {}
    // The clean-up has to be called from here, while the object is still a Frontend. Once this
    // body has ended, virtual calls go to the base class and the hooks of the matrix would no
    // longer be reached.
    ~Frontend() override { destroy(); }

    const char *frontend() const override { return "matrix"; }

    // Compared by check() before and after a commit, to tell that a surviving context still
    // reaches its client.
    int commits = 0;

protected:
    void commitStringImpl(const std::string &) override;
    void commitStringWithCursorImpl(const std::string &, std::size_t) override;
    void deleteSurroundingTextImpl(int, unsigned int) override;
    void forwardKeyImpl(const ForwardKeyEvent &) override;
    void updatePreeditImpl() override;
    void updateClientSideUIImpl() override;

private:
    Matrix &matrix_;
};

/// The objects of `references` that are still alive.
template <typename References>
auto live(const References &references) {
    // A snapshot of plain pointers, which does not notice later deletions. A loop over it that
    // deletes one object must not go on to others that may have gone along with it.
    std::vector<decltype(references.begin()->get())> objects;
    for (const auto &reference : references) {
        if (auto *object = reference.get()) {
            objects.push_back(object);
        }
    }
    return objects;
}

/// The groups of a world: the entry points move contexts to the other one, the callbacks to the
/// third.
enum class GroupOf { First, Other, Third };

/// One world per entry point: the groups and contexts that the callbacks may delete or move.
/// `first` has the focus of the first group, which `neighbour` shares; `outside` has focus in no
/// group.
struct World {
    /// Null once deleted.
    FocusGroup *group(GroupOf which) const { return groups[static_cast<int>(which)].get(); }

    // Indexed by GroupOf, so its size has to match that enumeration.
    std::array<TrackableObjectReference<FocusGroup>, 3> groups;
    // The references do not own the contexts: they turn null when a callback or an entry point
    // deletes one, and tearDown() deletes what is left.
    std::vector<TrackableObjectReference<InputContext>> contexts;
    TrackableObjectReference<InputContext> first;
    TrackableObjectReference<InputContext> neighbour;
    TrackableObjectReference<InputContext> outside;
    /// The context being deleted by the entry point itself: deleting it again from inside its
    /// own destruction is its front end's duty.
    InputContext *dying = nullptr;

    // Compares addresses without reading through `ic`, and gives false for null. Contexts that do
    // not belong to the current world are kept out of the callbacks this way.
    bool owns(const InputContext *ic) const {
        return ic && std::ranges::any_of(contexts, [ic](const auto &c) { return c.get() == ic; });
    }
    bool owns(const FocusGroup *g) const {
        return g && std::ranges::any_of(groups, [g](const auto &r) { return r.get() == g; });
    }
    std::vector<InputContext *> liveContexts() const { return live(contexts); }
    std::vector<FocusGroup *> liveGroups() const { return live(groups); }
};

struct EntryPoint {
    const char *name;
    /// Made before the world and undone after it, outside the callbacks.
    InputMethodMode mode;
    // A callback may delete any context or group during a call, so a run fetches its object from
    // the world again before the next step and skips the step when it is gone.
    void (*run)(Matrix &m, World &w);
};

// One test per call out, its parameter. The test starts the host instance and then runs all
// actions; for each action, runAll() goes through the entry points, and reach() performs the
// action when the call out under test happens. All worlds of one test share the same instance.
class Matrix : public testing::TestWithParam<Site>, public test::HostInstance {
public:
    Matrix();

    Instance &instance() { return *instance_; }

    /// Where a call out of the matrix's site happens: the callback acts, once, on `subject`, a
    /// context of the world, when it is the site under test.
    void reach(const Site &site, InputContext *subject, FocusGroup *group = nullptr) {
        // Lets nothing through while a world is being set up, checked or torn down, nor for other
        // sites. A null subject, such as the most recent context when there is none, is stopped by
        // owns().
        if (!armed_ || !(site == GetParam()) || !world_ || !world_->owns(subject)) {
            return;
        }
        // Before acting, because the action itself calls out again: deleting a focused context,
        // for example, may come back to this same site, and must not start a second action.
        armed_ = false;
        // The entry point is already deleting this context, so a second delete from in here would
        // be wrong. The row is noted under a different name, so it shows that the action came this
        // far without passing for the plain entry point in the check of the known rows.
        if (subject == world_->dying && action_ == Action::DeleteContext) {
            reached_.insert({action_, std::string(entry_) + ", the front end's duty"});
            return;
        }
        // Noted before the action runs, so it records that the site was reached. It says nothing
        // about whether the action found a neighbour or a group to work on.
        reached_.insert({action_, entry_});
        // An event about a focus group brings its own group, which is preferred as long as the
        // world still holds it; otherwise the group is the one that the subject names now.
        act(subject, group && world_->owns(group) ? group : subject->focusGroup());
    }
    void reach(Hook hook, InputContext *subject) { reach(Site(hook), subject); }

    /// Null when a callback deleted it on the way.
    InputContext *newContext(World &w, const std::string &program, FocusGroup *group) {
        // Setting up a context calls out too. That matters for the entry point "created", which
        // runs this while the callbacks are armed.
        auto *made = new Frontend(*this, instance_->inputContextManager(), program);
        const auto ic = made->watch();
        // Listed before the next steps, so that a callback during them already finds the context
        // to be part of the world.
        w.contexts.push_back(ic);
        made->setCapabilityFlags(CapabilityFlag::Preedit);
        // Changing the capabilities may have deleted the context, and `made` may then not be used
        // any more.
        if (ic.isValid()) {
            made->setFocusGroup(group);
        }
        return ic.get();
    }
    // Takes null and does nothing then, so the entry points can press several keys in a row even
    // if a callback deletes the context after the first.
    void press(InputContext *ic, const char *key, bool isRelease = false) {
        if (ic) {
            KeyEvent event(ic, Key(key), isRelease);
            ic->keyEvent(event);
        }
    }
    // The file must be written first, since the reload reads it.
    void reloadWith(const std::string &config) {
        home_.write("config", config);
        instance_->reloadConfig();
    }

    /// Runs every entry point with `action` on a world of its own.
    void runAll(Action action);

private:
    void act(InputContext *subject, FocusGroup *group);
    void check(const World &w);
    void tearDown(World &w);

    // Kept as members because a watcher or connection works as long as its handle lives. runAll()
    // clears both lists at its end.
    std::vector<EventWatcher> watchers_;
    std::vector<ScopedConnection> connections_;
    // Points to a local of runAll() and is null between two worlds.
    World *world_ = nullptr;
    bool armed_ = false;
    Action action_ = Action::DeleteContext;
    const char *entry_ = "";

protected:
    /// Which entry points reached the site, for each action.
    std::set<std::pair<Action, std::string>> reached_;
};

// The count comes first and the call out last: the callback may delete this front end, and after
// that no member may be touched.
void Frontend::commitStringImpl(const std::string &) {
    ++commits;
    matrix_.reach(Hook::Commit, this);
}
void Frontend::commitStringWithCursorImpl(const std::string &, std::size_t) {
    ++commits;
    matrix_.reach(Hook::CommitWithCursor, this);
}
void Frontend::deleteSurroundingTextImpl(int, unsigned int) {
    matrix_.reach(Hook::DeleteSurroundingText, this);
}
void Frontend::forwardKeyImpl(const ForwardKeyEvent &) { matrix_.reach(Hook::Forward, this); }
void Frontend::updatePreeditImpl() { matrix_.reach(Hook::Preedit, this); }
void Frontend::updateClientSideUIImpl() { matrix_.reach(Hook::ClientSideUserInterface, this); }

/// Draws the panel as a user interface does: through the output filters, which get the panel's
/// own preedit.
template <typename Base>
class Drawing : public Base {
public:
    // Takes a reference to the factory's pointer and not the pointer's value, so it reads whatever
    // the factory holds at the time of a call. The factory must outlive the addon for that.
    explicit Drawing(Matrix *&matrix) : matrix_(matrix) {}

    void update(UserInterfaceComponent, InputContext *ic) override {
        // The watch has to be taken before the call out, because afterwards the context may be
        // gone and could not be asked.
        const auto alive = ic->watch();
        matrix_->reach(Hook::UserInterfaceUpdate, ic);
        if (alive.isValid()) {
            // Raises the output filter signal, so a single update can reach two sites in turn: the
            // user interface's hook and then the filter.
            matrix_->instance().outputFilter(ic, ic->inputPanel().preedit());
        }
    }
    bool available() override { return true; }
    void suspend() override {}
    void resume() override {}

protected:
    Matrix *&matrix_;
};

class Keyboard final : public Drawing<VirtualKeyboardUserInterface> {
public:
    using Drawing::Drawing;

    bool isVirtualKeyboardVisible() const override { return visible_; }
    void showVirtualKeyboard() override {
        // Set before the call out, so that a callback that asks for the keyboard's state gets the
        // new one.
        visible_ = true;
        // This hook is given no context; the most recent one stands in for it, and reach() ignores
        // a null or a foreign one.
        matrix_->reach(Hook::VirtualKeyboardShow, matrix_->instance().mostRecentInputContext());
    }
    void hideVirtualKeyboard() override {
        visible_ = false;
        matrix_->reach(Hook::VirtualKeyboardHide, matrix_->instance().mostRecentInputContext());
    }

private:
    bool visible_ = false;
};

/// Types into the client preedit, commits it on Return, and reaches a call out in each method.
class Engine final : public InputMethodEngineV4 {
public:
    /// The action that the engine leaves to the default behaviour, which commits and filters it.
    static constexpr std::uint32_t commitAction = 1;

    explicit Engine(Matrix *&matrix) : matrix_(matrix) {}

    // A letter such as "a" goes into the preedit and is drawn, Return commits "typed", and any
    // other key, such as F1, is left unaccepted. Releases end after the call out.
    void keyEvent(const InputMethodEntry &, KeyEvent &event) override {
        auto *ic = event.inputContext();
        const auto alive = ic->watch();
        matrix_->reach(Hook::EngineKey, ic);
        // The order of the test matters little to the result, but nothing below may run without
        // it: the engine's hook above may have deleted the context.
        if (!alive.isValid() || event.isRelease()) {
            return;
        }
        if (event.key().isLAZ()) {
            ic->inputPanel().setClientPreedit(Text(event.key().toString()));
            // Two preedits are set on purpose: updatePreedit() sends the client's one, and Drawing
            // passes the panel's own one through the output filters.
            ic->inputPanel().setPreedit(Text(event.key().toString()));
            event.filterAndAccept();
            ic->updatePreedit();
            // Sending the preedit calls out as well, so the context needs a second look before the
            // panel is updated.
            if (alive.isValid()) {
                ic->updateUserInterface(UserInterfaceComponent::InputPanel);
            }
        } else if (event.key().check(Key("Return"))) {
            event.filterAndAccept();
            // Last in the method, so nothing reads the context after the callbacks that a commit
            // sets off.
            ic->commitString("typed");
        }
    }
    void activate(const InputMethodEntry &, InputContextEvent &event) override {
        matrix_->reach(Hook::EngineActivate, event.inputContext());
    }
    void deactivate(const InputMethodEntry &, InputContextEvent &event) override {
        matrix_->reach(Hook::EngineDeactivate, event.inputContext());
    }
    void reset(const InputMethodEntry &, InputContextEvent &event) override {
        matrix_->reach(Hook::EngineReset, event.inputContext());
    }
    void filterKey(const InputMethodEntry &, KeyEvent &event) override {
        matrix_->reach(Hook::EngineFilterKey, event.inputContext());
    }
    // Answers with a constant and does not look at `ic` after the call out, since the reference
    // may no longer refer to a living context.
    std::string subMode(const InputMethodEntry &, InputContext &ic) override {
        matrix_->reach(Hook::EngineSubMode, &ic);
        return "mode";
    }
    std::string subModeLabelImpl(const InputMethodEntry &, InputContext &ic) override {
        matrix_->reach(Hook::EngineSubModeLabel, &ic);
        return "M";
    }
    void invokeActionImpl(const InputMethodEntry &, InvokeActionEvent &event) override {
        auto *ic = event.inputContext();
        // The default behaviour below works on the context, so it may run just when the context
        // survived the hook. The event itself belongs to the caller and can still be read.
        const auto alive = ic->watch();
        matrix_->reach(Hook::EngineInvokeAction, ic);
        // Any other action goes on to the watchers of the later phases.
        if (alive.isValid() && event.action() == commitAction) {
            defaultInvokeActionBehavior(event);
        }
    }
    void virtualKeyboardEventImpl(const InputMethodEntry &, VirtualKeyboardEvent &event) override {
        matrix_->reach(Hook::EngineVirtualKeyboard, event.inputContext());
    }

private:
    Matrix *&matrix_;
};

template <typename Made>
struct Factory final : AddonFactory {
    // Passes its own member by reference, so the addon made here depends on this factory as long
    // as it lives. `matrix` has to be set before the instance starts and makes the addons.
    AddonInstance *create(AddonManager *) override { return new Made(matrix); }
    Matrix *matrix = nullptr;
};

// Prepares the addons, the input method and the profile that the host instance reads when the test
// calls start(); nothing is loaded yet. The base class takes over the files and the factories.
Matrix::Matrix() {
    auto &keyboard = addAddon<Factory<Keyboard>>(
        "matrixkeyboard", "[Addon]\nName=Keyboard\nCategory=UI\nType=StaticLibrary\n"
                          "Library=matrixkeyboard\nUIType=OnScreenKeyboard\n");
    keyboard.matrix = this;
    auto &engine = addAddon<Factory<Engine>>(
        "matrixim",
        "[Addon]\nName=Matrix\nCategory=InputMethod\nType=StaticLibrary\nLibrary=matrixim\n");
    engine.matrix = this;
    // In the test host's place, so that it draws in the physical keyboard's mode.
    auto drawing = std::make_unique<Factory<Drawing<UserInterface>>>();
    drawing->matrix = this;
    // Replaces the table's entry for the host's user interface. The plain pointer remains valid
    // after the move on the next line, because moving a unique_ptr does not move the object it
    // owns.
    table_[test::HostAddons::uiName] = drawing.get();
    factories_.push_back(std::move(drawing));
    // The Addon key has to name the engine registered above, and the file's name gives the input
    // method that the profile lists.
    data_.write("inputmethod/matrix-im.conf", "[InputMethod]\nName=Matrix\nAddon=matrixim\n");
    // First: a context types with it until it is activated.
    home_.write("profile", test::groupProfile({"A", "B"}, {"matrix-im", "keyboard-us", "test-im"}));
}

// Does the chosen action once. The targets are looked up at this moment, since the entry point may
// already have moved or deleted some of them; an action without a target does nothing.
void Matrix::act(InputContext *subject, FocusGroup *group) {
    auto &w = *world_;
    // The ownership test also covers null, and keeps the host's own group from being deleted.
    const auto deleteGroup = [&w](FocusGroup *g) {
        if (w.owns(g)) {
            delete g;
        }
    };
    // Another living member of the same group, leaving out a context that is already being
    // deleted. Without a group, or when the subject is alone in it, this gives null; deleting null
    // has no effect, and the other two callers test for it.
    const auto neighbour = [&]() -> InputContext * {
        for (auto *ic : w.liveContexts()) {
            if (ic != subject && ic != w.dying && group && ic->focusGroup() == group) {
                return ic;
            }
        }
        return nullptr;
    };
    switch (action_) {
    case Action::DeleteContext:
        delete subject;
        break;
    case Action::DeleteItsGroup:
        deleteGroup(group);
        break;
    case Action::DeleteTheOtherGroup:
        // Seen from the subject: for a context in the first group or in none this is the group
        // that the entry points move to, and for one that has already arrived there it is the
        // first group.
        deleteGroup(w.group(group == w.group(GroupOf::Other) ? GroupOf::First : GroupOf::Other));
        break;
    case Action::MoveContext:
        subject->setFocusGroup(w.group(GroupOf::Third));
        break;
    case Action::DeleteNeighbour:
        delete neighbour();
        break;
    case Action::MoveNeighbour:
        if (auto *ic = neighbour()) {
            ic->setFocusGroup(w.group(GroupOf::Third));
        }
        break;
    case Action::FocusNeighbour:
        if (auto *ic = neighbour()) {
            group->setFocusedInputContext(ic);
        }
        break;
    // The world starts with two focused contexts, `first` in its group and `outside` in none. With
    // `first` as the subject this deletes `outside`, and the other way round.
    case Action::DeleteNextVisited:
        for (auto *ic : w.liveContexts()) {
            if (ic != subject && ic != w.dying && ic->hasFocus()) {
                delete ic;
                // Needed after the delete, because the list is a snapshot and the callbacks of
                // that deletion may have changed what the rest of it refers to.
                break;
            }
        }
        break;
    }
}

const std::string preeditOff = "[Behavior]\nPreeditEnabledByDefault=False\n";
constexpr auto physical = InputMethodMode::PhysicalKeyboard;

// Called anew before each step instead of keeping the pointer: it gives null once the context is
// gone.
InputContext *firstOf(World &w) { return w.first.get(); }

// The lambdas capture nothing, so they convert to the plain function pointer in EntryPoint. The
// names are compared as text with those in knownRows(), so renaming one means changing it there
// too.
const EntryPoint entryPoints[] = {
    {"keyEvent", physical,
     [](Matrix &m, World &w) {
         // One letter pressed and released, then Return, takes the engine through preedit, release
         // and commit. F1 goes to the context without a group and is a key that the engine does
         // not take.
         m.press(firstOf(w), "a");
         m.press(firstOf(w), "a", true);
         m.press(firstOf(w), "Return");
         m.press(w.outside.get(), "F1");
     }},
    {"commitString", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->commitString("x");
         }
     }},
    {"commitStringWithCursor", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->commitStringWithCursor("xy", 1);
         }
     }},
    {"forwardKey", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->forwardKey(Key("b"));
         }
     }},
    {"heldBackOutput", physical,
     [](Matrix &, World &w) {
         // Each step as long as the context lives: the commit filters run at once.
         const auto step = [&w](auto what) {
             // The lambda looks the context up for each step, so the sequence stops by itself as
             // soon as a callback deletes it.
             if (auto *ic = firstOf(w)) {
                 what(ic);
             }
         };
         // From here on the output is held back, and the last step lets it go. The mix of commits,
         // a key and a preedit in between puts several kinds of output in the queue when a
         // callback strikes.
         step([](InputContext *ic) { ic->setBlockEventToClient(true); });
         step([](InputContext *ic) { ic->commitString("x"); });
         step([](InputContext *ic) { ic->forwardKey(Key("b")); });
         step([](InputContext *ic) { ic->commitStringWithCursor("xy", 1); });
         step([](InputContext *ic) {
             ic->inputPanel().setClientPreedit(Text("p"));
             ic->updatePreedit();
         });
         step([](InputContext *ic) { ic->commitString("y"); });
         step([](InputContext *ic) { ic->setBlockEventToClient(false); });
     }},
    {"updatePreedit", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->inputPanel().setClientPreedit(Text("p"));
             ic->updatePreedit();
         }
     }},
    {"updateUserInterface", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->inputPanel().setPreedit(Text("p"));
             ic->updateUserInterface(UserInterfaceComponent::InputPanel, true);
         }
     }},
    {"updateUserInterfaceOfAClientThatDrawsItself", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             // The change of capabilities is itself a call out, which is why the context is
             // fetched again before the update below.
             ic->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) |
                                    CapabilityFlag::ClientSideInputPanel);
         }
         if (auto *ic = firstOf(w)) {
             ic->updateUserInterface(UserInterfaceComponent::InputPanel, true);
         }
     }},
    {"flushUI", physical,
     [](Matrix &m, World &w) {
         if (auto *ic = firstOf(w)) {
             // Without the `true` that the entry points above pass, so that the updates of both
             // contexts are still waiting when flushUI() walks over them.
             ic->updateUserInterface(UserInterfaceComponent::InputPanel);
         }
         if (auto *ic = w.outside.get()) {
             ic->updateUserInterface(UserInterfaceComponent::StatusArea);
         }
         m.instance().flushUI();
     }},
    {"focusInWithinTheGroup", physical,
     [](Matrix &, World &w) {
         if (auto *ic = w.neighbour.get()) {
             ic->focusIn();
         }
     }},
    {"focusOut", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->focusOut();
         }
         if (auto *ic = w.outside.get()) {
             ic->focusOut();
         }
     }},
    {"focusInOnTheOnScreenKeyboard", InputMethodMode::OnScreenKeyboard,
     [](Matrix &, World &w) {
         // The neighbour takes the focus from `first`, so a single call leads to a focus out, a
         // focus in and a change of the group's focus.
         if (auto *ic = w.neighbour.get()) {
             ic->focusIn();
         }
     }},
    {"focusOutOnTheOnScreenKeyboard", InputMethodMode::OnScreenKeyboard,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->focusOut();
         }
     }},
    {"setFocusedInputContext", physical,
     [](Matrix &, World &w) {
         if (auto *g = w.group(GroupOf::First)) {
             g->setFocusedInputContext(w.neighbour.get());
         }
     }},
    {"setFocusGroup", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             // The focused context leaves its group for another one, while `outside` joins from no
             // group at all; the two start from different states.
             ic->setFocusGroup(w.group(GroupOf::Other));
         }
         if (auto *ic = w.outside.get()) {
             ic->setFocusGroup(w.group(GroupOf::Other));
         }
     }},
    {"setFocusGroupToNone", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->setFocusGroup(nullptr);
         }
     }},
    {"reset", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->reset();
         }
     }},
    {"setCapabilityFlags", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) |
                                    CapabilityFlag::Password);
         }
     }},
    {"setCursorRectAndSurroundingText", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             ic->setCursorRect(Rect{1, 2, 3, 4});
         }
         if (auto *ic = firstOf(w)) {
             ic->updateSurroundingText();
         }
         if (auto *ic = firstOf(w)) {
             ic->deleteSurroundingText(-1, 1);
         }
     }},
    {"invokeAction", physical,
     [](Matrix &, World &w) {
         // The engine leaves action 0 to the watchers of the later phases and passes action 1,
         // `commitAction`, to the default behaviour, so the two events cover both ways. The
         // preedit gives the second one something to commit.
         if (auto *ic = firstOf(w)) {
             ic->inputPanel().setClientPreedit(Text("p"));
             InvokeActionEvent event(0, 0, ic);
             ic->invokeAction(event);
         }
         if (auto *ic = firstOf(w)) {
             InvokeActionEvent event(Engine::commitAction, 0, ic);
             ic->invokeAction(event);
         }
     }},
    {"virtualKeyboardEvent", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             VirtualKeyboardEvent event(ic, false, 0);
             ic->virtualKeyboardEvent(event);
         }
     }},
    {"toggleAndActivate", physical,
     [](Matrix &m, World &w) {
         if (auto *ic = firstOf(w)) {
             m.instance().toggle(ic, InputMethodSwitchedReason::Trigger);
         }
         if (auto *ic = firstOf(w)) {
             m.instance().activate(ic);
         }
         m.instance().deactivate();
     }},
    {"enumerate", physical,
     [](Matrix &m, World &w) {
         if (auto *ic = firstOf(w)) {
             m.instance().enumerate(ic, true);
         }
         m.instance().enumerate(false);
     }},
    {"setCurrentInputMethod", physical,
     [](Matrix &m, World &w) {
         if (auto *ic = firstOf(w)) {
             m.instance().setCurrentInputMethod(ic, "test-im", true);
         }
         if (auto *ic = firstOf(w)) {
             m.instance().setCurrentInputMethod(ic, "keyboard-us", false);
         }
     }},
    {"triggerHotkey", physical,
     [](Matrix &m, World &w) {
         // The modifiers go down one after the other, and the release carries the state of both,
         // as it does when a real keyboard lets go of one of them.
         m.press(firstOf(w), "Control_L");
         m.press(firstOf(w), "Control+Shift_L");
         m.press(firstOf(w), "Control+Shift+Shift_L", true);
     }},
    {"groupHotkey", physical,
     [](Matrix &m, World &w) {
         m.press(firstOf(w), "Super+space");
         m.press(firstOf(w), "Super+space", true);
         m.press(firstOf(w), "Super+Super_L", true);
     }},
    {"togglePreeditHotkey", physical,
     [](Matrix &m, World &w) {
         // Twice, so that the setting is switched over and back again and the next entry point
         // finds the instance as before.
         m.press(firstOf(w), "Control+Alt+P");
         m.press(firstOf(w), "Control+Alt+P");
     }},
    {"enumerateGroup", physical,
     [](Matrix &m, World &) {
         // One step forward and one back between the groups A and B, because the instance goes on
         // to serve the entry points that follow.
         m.instance().enumerateGroup(true);
         m.instance().enumerateGroup(false);
     }},
    {"showInputMethodInformation", physical,
     [](Matrix &m, World &w) {
         if (auto *ic = firstOf(w)) {
             m.instance().showInputMethodInformation(ic);
         }
         if (auto *ic = firstOf(w)) {
             m.instance().showCustomInputMethodInformation(ic, "information");
         }
     }},
    {"reloadConfig", physical,
     [](Matrix &m, World &) {
         // Turns the preedit off by the configuration and then returns to the defaults with an
         // empty file, so the later worlds do not inherit the change.
         m.reloadWith(preeditOff);
         m.reloadWith("");
     }},
    {"created", physical,
     [](Matrix &m, World &w) {
         // The new context is made while the callbacks are armed, so call outs during its set-up
         // count for this entry point, and it may come back null.
         if (auto *ic = m.newContext(w, "late", w.group(GroupOf::First))) {
             ic->created();
         }
     }},
    {"destroy", physical,
     [](Matrix &, World &w) {
         if (auto *ic = firstOf(w)) {
             // Marks the context for the time of its destruction, so that reach() does not delete
             // it a second time and act() does not pick it as a neighbour or as the next one
             // visited.
             w.dying = ic;
             delete ic;
             // The address is invalid after the delete and must not be compared with contexts any
             // more.
             w.dying = nullptr;
         }
     }},
    {"deleteTheGroup", physical, [](Matrix &, World &w) { delete w.group(GroupOf::First); }},
    {"focusGroupWalk", physical,
     [](Matrix &m, World &w) {
         if (auto *g = w.group(GroupOf::First)) {
             // The callback may delete the very group that is being walked over, and nothing here
             // touches `g` after the walk. Returning true asks for the next member.
             g->foreach ([&m](InputContext *ic) {
                 m.reach(Hook::FocusGroupWalk, ic);
                 return true;
             });
         }
     }},
};

// Registers the callback for the site under test, then gives each entry point a fresh world: set
// up unarmed, run armed, checked and torn down unarmed. Sites that are overridden methods need no
// registration, since the classes above call reach() themselves.
void Matrix::runAll(Action action) {
    action_ = action;
    const auto &site = GetParam();
    if (const auto *event = std::get_if<EventSite>(&site)) {
        watchers_.push_back(instance_->watchEvent(event->type, event->phase, [this](Event &e) {
            // This event is about a group and is not an InputContextEvent, so it needs a cast of
            // its own.
            if (e.type() == EventType::FocusGroupFocusChanged) {
                auto &changed = static_cast<FocusGroupFocusChangedEvent &>(e);
                // The subject is the context that gains the focus. When the group just loses its
                // focus there is none, and the one that had it takes its place.
                reach(GetParam(), changed.newFocus() ? changed.newFocus() : changed.oldFocus(),
                      changed.group());
            } else {
                reach(GetParam(), static_cast<InputContextEvent &>(e).inputContext());
            }
        }));
    } else if (std::get<Hook>(site) == Hook::CommitFilter) {
        connections_.emplace_back(instance_->connect<Instance::CommitFilter>(
            [this](InputContext *ic, std::string &) { reach(Hook::CommitFilter, ic); }));
    } else if (std::get<Hook>(site) == Hook::OutputFilter) {
        connections_.emplace_back(instance_->connect<Instance::OutputFilter>(
            [this](InputContext *ic, Text &) { reach(Hook::OutputFilter, ic); }));
    } else if (std::get<Hook>(site) == Hook::KeyEventResult) {
        connections_.emplace_back(instance_->connect<Instance::KeyEventResult>(
            [this](const KeyEvent &event) { reach(Hook::KeyEventResult, event.inputContext()); }));
    }
    for (const auto &entry : entryPoints) {
        SCOPED_TRACE(std::string(actionNames[static_cast<int>(action)]) + " from " + entry.name);
        // Before the world exists, so that the call outs of a mode change find no context to act
        // on.
        instance_->setInputMethodMode(entry.mode);
        World w;
        world_ = &w;
        for (auto &group : w.groups) {
            // Nothing but the reference in the world remembers the new group. tearDown() deletes
            // it unless a callback or the entry point has done so.
            group = (new FocusGroup("matrix:", instance_->inputContextManager()))->watch();
        }
        // The callbacks are not armed yet, so the context cannot have been deleted and the results
        // here may be used without a test for null.
        auto *first = newContext(w, "editor", w.group(GroupOf::First));
        w.first = first->watch();
        w.neighbour = newContext(w, "viewer", w.group(GroupOf::First))->watch();
        auto *outside = newContext(w, "player", nullptr);
        w.outside = outside->watch();
        // Both get focus before the callbacks are armed. `outside` belongs to no group and so does
        // not take the focus from `first`, which leaves two focused contexts for the walks.
        first->focusIn();
        outside->focusIn();
        entry_ = entry.name;
        armed_ = true;
        entry.run(*this, w);
        // The check commits into the contexts and the tear-down deletes them. Both reach sites
        // again and must not start the action if the entry point did not.
        armed_ = false;
        check(w);
        tearDown(w);
        // `w` ends with this round of the loop, and the change of mode below can still call out.
        world_ = nullptr;
        instance_->setInputMethodMode(physical);
    }
    // The next action registers the same site again; without this there would be two callbacks for
    // it.
    watchers_.clear();
    connections_.clear();
}

// Runs after each entry point, whatever the action did. It looks at the world from both sides,
// from the groups to their members and from the contexts to the group they name, and then uses the
// surviving contexts once more.
void Matrix::check(const World &w) {
    const auto groups = w.liveGroups();
    for (auto *g : groups) {
        // Collected first and examined afterwards, so that the checks do not run inside the walk.
        std::vector<InputContext *> members;
        g->foreach ([&members](InputContext *ic) {
            members.push_back(ic);
            return true;
        });
        EXPECT_EQ(members.size(), g->size());
        if (auto *focus = g->focusedInputContext()) {
            EXPECT_TRUE(std::ranges::find(members, focus) != members.end())
                << "a group focuses a context that is not its member";
        }
        for (auto *ic : members) {
            EXPECT_EQ(ic->focusGroup(), g) << "a member names another group";
            // Compares in both directions: if the group focuses `first`, then `first` must have
            // focus and `neighbour` must not. In a group without a focused context, no member may
            // have it.
            EXPECT_EQ(ic->hasFocus(), ic == g->focusedInputContext())
                << "a member has focus that its group does not give it, or lacks the one it gives";
        }
    }
    for (auto *ic : w.liveContexts()) {
        // A context may be in no group, or in the host's own, which is not part of the world. Any
        // other group must be one that still lives.
        if (auto *g = ic->focusGroup(); g && g != group_.get()) {
            EXPECT_TRUE(w.owns(g)) << "a context names a group that is gone";
        }
        // Holds because the contexts of a world come from newContext(), which makes a Frontend.
        auto *frontend = static_cast<Frontend *>(ic);
        const int before = frontend->commits;
        ic->commitString("z");
        // Exactly one more: a lost commit fails here, and so does one that is delivered twice.
        EXPECT_EQ(frontend->commits, before + 1) << "a context that is left commits no more";
    }
}

// Deletes what the entry point and the callbacks left over. The list of contexts is taken after
// the groups are gone, so it reflects whatever their deletion changed.
void Matrix::tearDown(World &w) {
    for (auto *g : w.liveGroups()) {
        delete g;
    }
    for (auto *ic : w.liveContexts()) {
        delete ic;
    }
}

// Becomes part of the test's name, so it has to be unique and made of letters and digits. A type
// with the value 0x1010 in the last phase reads "Event1010Post", and a hook is given by its own
// name.
std::string siteName(const Site &site) {
    if (const auto *event = std::get_if<EventSite>(&site)) {
        // Indexed by the phase's value, so the three public phases have to count from zero in this
        // order.
        static constexpr const char *phases[] = {"Pre", "InputMethod", "Post"};
        char code[8];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(event->type));
        return std::string("Event") + code + phases[static_cast<int>(event->phase)];
    }
    return hookNames[static_cast<int>(std::get<Hook>(site))];
}

// 21 types about contexts and one about groups, in three phases, make 66 sites; the 22 hooks bring
// the matrix to 88 tests. The events come from the core's own lists, so a new type gets its rows
// without a change here.
std::vector<Site> allSites() {
    std::vector<Site> sites;
    for (const auto &types : {std::vector(contextEvents.begin(), contextEvents.end()),
                              std::vector(groupEvents.begin(), groupEvents.end())}) {
        for (const auto type : types) {
            for (const auto phase : publicPhases) {
                sites.emplace_back(EventSite{type, phase});
            }
        }
    }
    for (int hook = 0; hook < hookCount; ++hook) {
        sites.emplace_back(static_cast<Hook>(hook));
    }
    return sites;
}

/// The places where the core once read what a callback had deleted, as rows of the matrix: the
/// site, the action and the entry point that reach them.
struct KnownRow {
    // The test looks at a row just in the run whose parameter equals this site.
    Site site;
    Action action;
    const char *entry;
};

std::vector<KnownRow> knownRows() {
    std::vector<KnownRow> rows;
    // One line below stands for three rows, one per public phase, since the same deletion can
    // happen in any of them.
    const auto inEveryPhase = [&rows](EventType type, Action action, const char *entry) {
        for (const auto phase : publicPhases) {
            rows.push_back({EventSite{type, phase}, action, entry});
        }
    };
    inEveryPhase(EventType::CommitString, Action::DeleteContext, "commitString");
    inEveryPhase(EventType::ForwardKey, Action::DeleteContext, "forwardKey");
    inEveryPhase(EventType::UpdatePreedit, Action::DeleteContext, "updatePreedit");
    for (const auto *entry : {"commitString", "commitStringWithCursor", "keyEvent"}) {
        rows.push_back({Hook::CommitFilter, Action::DeleteContext, entry});
    }
    for (const auto *entry :
         {"setCurrentInputMethod", "triggerHotkey", "showInputMethodInformation"}) {
        inEveryPhase(EventType::InputContextUpdateUI, Action::DeleteContext, entry);
    }
    rows.push_back(
        {Hook::VirtualKeyboardShow, Action::DeleteContext, "focusInOnTheOnScreenKeyboard"});
    rows.push_back({Hook::OutputFilter, Action::DeleteContext, "updateUserInterface"});
    // Three different ways for the focused context to lose its focus: another member takes it, it
    // leaves the group, or it is destroyed.
    for (const auto *entry : {"focusInWithinTheGroup", "setFocusGroupToNone", "destroy"}) {
        inEveryPhase(EventType::FocusOut, Action::DeleteItsGroup, entry);
    }
    inEveryPhase(EventType::FocusIn, Action::DeleteItsGroup, "focusInWithinTheGroup");
    inEveryPhase(EventType::FocusOut, Action::DeleteTheOtherGroup, "setFocusGroup");
    rows.push_back({Hook::FocusGroupWalk, Action::DeleteItsGroup, "focusGroupWalk"});
    inEveryPhase(EventType::FocusOut, Action::MoveNeighbour, "focusInWithinTheGroup");
    inEveryPhase(EventType::FocusOut, Action::MoveContext, "setFocusGroup");
    rows.push_back({Hook::EngineSubMode, Action::DeleteContext, "showInputMethodInformation"});
    return rows;
}

TEST_P(Matrix, NothingIsReadAfterItWentAndTheRestGoesOn) {
    // Here and not in the constructor, because the addons, the profile and the input method have
    // to be in place before the instance reads them.
    start();
    for (const auto action : actions) {
        runAll(action);
    }
    // A site that no entry point leads to would pass without having tested anything. Each action
    // must therefore have come through at least once.
    for (const auto action : actions) {
        EXPECT_TRUE(std::ranges::any_of(reached_,
                                        [action](const auto &row) { return row.first == action; }))
            << "no entry point reaches the call out with " << actionNames[static_cast<int>(action)];
    }
    // The check above is satisfied by any entry point. This one insists on particular pairs, so a
    // change that makes one of these paths unreachable is noticed even when others still lead to
    // the site.
    for (const auto &row : knownRows()) {
        if (row.site == GetParam()) {
            EXPECT_TRUE(reached_.contains({row.action, row.entry}))
                << actionNames[static_cast<int>(row.action)] << " from " << row.entry
                << " is not reached";
        }
    }
}

// An addon's own event may take a code of the context families; it is an `Event` and no more, and
// the dispatch must not take it for an event about a context.
TEST(AddonEvents, InTheFamiliesOfTheContextEventsReachTheirWatchersAsThemselves) {
    // Derives from the host to get at its protected members, such as the instance.
    class AddonEvents : public test::HostInstance {
    public:
        void run() {
            start();
            // The codes lie among those of the core's event families, but the core has no type of
            // its own for them, which the assertion below makes sure of before anything is posted.
            for (const auto code : {0x1010U, 0x10FFU, 0x2003U, 0x2FFFU}) {
                const auto type = static_cast<EventType>(code);
                ASSERT_FALSE(subjectOf(type).has_value());
                int seen = 0;
                auto watcher = instance_->watchEvent(type, EventWatcherPhase::PostInputMethod,
                                                     [&seen](Event &event) {
                                                         ++seen;
                                                         // The watcher accepts the event, and postEvent() is
                                                         // expected to report that, so the result also shows
                                                         // that the same object was delivered.
                                                         event.accept();
                                                     });
                Event event(type);
                EXPECT_TRUE(instance_->postEvent(event));
                EXPECT_EQ(seen, 1);
            }
        }
    };
    AddonEvents().run();
}

/// Every type of the core's events, from the core's sorting.
std::vector<EventType> coreEventTypes() {
    std::vector<EventType> types;
    // Tries all codes from the first up to, but not including, the end code and keeps those that
    // the core assigns to a subject; the gaps between the families fall out.
    for (auto code = eventsubjects::firstCode; code < eventsubjects::endCode; ++code) {
        if (subjectOf(static_cast<EventType>(code))) {
            types.push_back(static_cast<EventType>(code));
        }
    }
    return types;
}

std::string hexCode(EventType type) {
    char code[16];
    // Writes lower-case digits with a leading "0x", as in "0x1010", which is the form that the
    // expected warnings use.
    std::snprintf(code, sizeof code, "%#x", static_cast<unsigned>(type));
    return code;
}

/// Of the core's types and yet not of their classes: what the public classes whose type is the
/// poster's choice make of every type. The dispatch and the core's watchers would read them as
/// their type's class.
TEST(AddonEvents, OfACoreTypeButNotItsClassAreRefusedWithAWarning) {
    class Impostors : public test::HostInstance {
    public:
        void run() {
            start();
            const auto types = coreEventTypes();
            // Guards the loop: if the scan came up short, the checks would pass over the missing
            // types without a word.
            ASSERT_EQ(types.size(), 29U);
            for (const auto type : types) {
                SCOPED_TRACE(hexCode(type));
                // Four objects that carry the type but are of the wrong class, from the bare Event
                // to classes with a context and further data. None of them may pass for the real
                // one, whichever type it claims.
                Event plain(type);
                InputContextEvent aboutAContext(ic_, type);
                CapabilityEvent capabilities(ic_, type, {}, {});
                InputMethodNotificationEvent notification(type, "keyboard-us", ic_);
                // Counts over all four impostors of a type, and must still be zero at the end. The
                // watcher sits in the earliest public phase, so a delivery could not be stopped
                // before it.
                int seen = 0;
                auto watcher = instance_->watchEvent(type, EventWatcherPhase::PreInputMethod,
                                                     [&seen](Event &) { ++seen; });
                for (Event *impostor :
                     {static_cast<Event *>(&plain), static_cast<Event *>(&aboutAContext),
                      static_cast<Event *>(&capabilities), static_cast<Event *>(&notification)}) {
                    // A capture of its own for each post, so that the log holds just the one
                    // warning it is compared with.
                    test::LogCapture log("default=3");
                    EXPECT_FALSE(instance_->postEvent(*impostor));
                    EXPECT_EQ(log.messages(), "Event of type " + hexCode(type) +
                                                  " is not delivered: it must be a " +
                                                  eventClassName(type));
                }
                EXPECT_EQ(seen, 0);
            }
            // Pins the wording for two types, since the comparison in the loop takes the name from
            // this same function and would not notice a wrong one.
            EXPECT_STREQ(eventClassName(EventType::Key), "kemro::KeyEvent");
            EXPECT_STREQ(eventClassName(EventType::FocusGroupFocusChanged),
                         "kemro::FocusGroupFocusChangedEvent");
            // What the context still does after all of them.
            ic_->commitString("after");
            EXPECT_EQ(ic_->trace().back(), "commit after");
        }
    };
    Impostors().run();
}

// A class of an addon's own may derive from the class of a core type, and is that class.
TEST(AddonEvents, OfAClassDerivedFromTheirTypesClassReachTheCoreAndTheWatchers) {
    class Derived : public test::HostInstance {
    public:
        void run() {
            start();
            struct TaggedKey : KeyEvent {
                using KeyEvent::KeyEvent;
            };
            struct TaggedFocusChange : FocusGroupFocusChangedEvent {
                using FocusGroupFocusChangedEvent::FocusGroupFocusChangedEvent;
            };
            // Gives the context an engine that takes the key; the check after the loop depends on
            // it.
            instance_->setCurrentInputMethod(ic_, "test-im", true);
            TaggedKey key(ic_, Key("a"));
            // The old and the new focus are the same context, which is enough here, as just the
            // delivery is tested.
            TaggedFocusChange focusChange(group_.get(), ic_, ic_);
            for (Event *event : {static_cast<Event *>(&key), static_cast<Event *>(&focusChange)}) {
                int seen = 0;
                auto watcher = instance_->watchEvent(
                    event->type(), EventWatcherPhase::PreInputMethod, [&seen](Event &) { ++seen; });
                test::LogCapture log("default=3");
                instance_->postEvent(*event);
                EXPECT_EQ(seen, 1);
                // No warning may appear: the class test has to accept a derived class and not just
                // the exact one.
                EXPECT_EQ(log.messages(), "");
            }
            // The engine took the key as any other.
            EXPECT_TRUE(key.isAccepted());
        }
    };
    Derived().run();
}

// The instance's public hand-over of an engine reads a switch's old input method only from a
// switch.
TEST(AddonEvents, OfTheSwitchesTypeButNotItsClassLeaveTheCurrentEngine) {
    class Handover : public test::HostInstance {
    public:
        void run() {
            start();
            // Collects the names of the input methods that were left, in the order of the events.
            std::vector<std::string> left;
            auto watcher = instance_->watchEvent(
                EventType::InputMethodDeactivated, EventWatcherPhase::PostInputMethod,
                [&left](Event &event) {
                    left.push_back(static_cast<InputMethodDeactivatedEvent &>(event).name());
                });
            // Carries the type of a switch without being one, so it has no old input method to
            // give. It is handed over directly and not posted, and so does not pass through the
            // refusal in postEvent().
            InputContextEvent impostor(ic_, EventType::InputContextSwitchInputMethod);
            instance_->deactivateInputMethod(impostor);
            // The name must be that of the context's present input method, and there must be
            // exactly one such event.
            EXPECT_EQ(left, std::vector{instance_->inputMethod(ic_)});
        }
    };
    Handover().run();
}

// Calls siteName() for the readable part of each test's name, so a failing call out can be told
// from the test list and run alone with a filter.
INSTANTIATE_TEST_SUITE_P(CallOuts, Matrix, testing::ValuesIn(allSites()),
                         [](const auto &info) { return siteName(info.param); });

} // namespace
} // namespace kemro
