// Signals, connections and named signals, with handlers that change everything as they run.

#include <kemro/utils/connectableobject.h>
#include <kemro/utils/signals.h>

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kemro {
namespace {

// Emits signals whose handlers connect, disconnect, throw or destroy the owner as they run, and
// checks what connections and named signals do afterwards. A combiner such as Sum receives the
// handlers and a function that runs one of them, and what it returns becomes the result of the
// emission. Owner registers its signals through adaptor members, and Emission notes the order of
// the runs in a trace that the tests compare.
struct Sum {
    int operator()(const auto &handlers, auto run) const {
        int sum = 0;
        for (const auto &handler : handlers) {
            sum += run(handler);
        }
        return sum;
    }
};

// Makes destroy and registerSignal public so that the tests can call them from outside.
class Owner : public ConnectableObject {
public:
    KEMRO_DECLARE_SIGNAL(Owner, Changed, void());
    KEMRO_DECLARE_SIGNAL(Owner, Count, int());
    using ConnectableObject::destroy;
    using ConnectableObject::registerSignal;

    // Optional so that a test can unregister the signal early with reset(), while the object lives
    // on.
    std::optional<SignalAdaptor<Changed>> changed{std::in_place, this};
    SignalAdaptor<Count, Sum> count{this};
};

/// Handlers named by a letter, which note their runs. B does something more, once.
struct Emission {
    using Action = std::function<void(Emission &)>;

    explicit Emission(Action action) : action(std::move(action)) {
        connect('A');
        connect('B');
        connect('C');
    }

    void connect(char name) {
        // The capture lives on the heap, where the sanitizer sees a use after its destruction.
        connections[name] = owner->connect<Owner::Changed>([this, text = std::string(99, name)] {
            if (text[0] == 'B' && action) {
                // The action is taken out before it runs, so a nested emission that reaches B
                // again does not repeat it.
                std::exchange(action, nullptr)(*this);
            }
            // Reads the capture after the action, which may have disconnected this handler or
            // destroyed the owner. The handler therefore has to stay alive until it returns.
            trace += text[0];
        });
    }

    void emit() {
        // The owner may be gone after the first emission; the dot is still added, which gives the
        // "AB.." results.
        if (owner) {
            owner->emit<Owner::Changed>();
        }
        trace += '.';
    }

    Action action;
    std::unique_ptr<Owner> owner = std::make_unique<Owner>();
    std::map<char, Connection> connections;
    std::string trace;
};

TEST(Signal, HandlersMayChangeAnythingDuringAnEmission) {
    // Each trace covers two emissions, each closed by a dot. For "emit", the outer A runs, B
    // starts a full inner "ABC.", then B and C finish the outer one: "AABC.BC.", and the second
    // emission adds "ABC.". A handler disconnected ahead of its turn is skipped at once, while one
    // connected during an emission first runs in the next.
    const struct {
        const char *what;
        Emission::Action action;
        const char *twoEmissions;
    } cases[] = {
        {"nothing", [](Emission &) {}, "ABC.ABC."},
        {"disconnect earlier", [](Emission &e) { e.connections['A'].disconnect(); }, "ABC.BC."},
        {"disconnect itself", [](Emission &e) { e.connections['B'].disconnect(); }, "ABC.AC."},
        {"disconnect later", [](Emission &e) { e.connections['C'].disconnect(); }, "AB.AB."},
        {"disconnect all", [](Emission &e) { e.owner->disconnectAll<Owner::Changed>(); }, "AB.."},
        {"connect", [](Emission &e) { e.connect('D'); }, "ABC.ABCD."},
        {"emit", [](Emission &e) { e.emit(); }, "AABC.BC.ABC."},
        {"unregister", [](Emission &e) { e.owner->changed.reset(); }, "AB.."},
        {"destroy the owner", [](Emission &e) { e.owner.reset(); }, "AB.."},
    };
    for (const auto &c : cases) {
        Emission emission(c.action);
        emission.emit();
        emission.emit();
        EXPECT_EQ(emission.trace, c.twoEmissions) << c.what;
    }
}

TEST(Signal, AnExceptionEndsOnlyThatEmission) {
    Emission emission([](Emission &) { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(emission.emit(), std::runtime_error);
    emission.emit();
    // B throws before it notes itself and before the dot, which leaves "A". The action is used up
    // by then, so the second emission adds a complete "ABC.".
    EXPECT_EQ(emission.trace, "AABC.");
}

TEST(Signal, EveryHandlerGetsTheSameArguments) {
    Signal<void(std::string &, std::string)> signal;
    // Takes the suffix by value and moves from it. If the signal gave its own argument away to the
    // first handler, the second would append nothing and the text would be "ab".
    const auto append = [](std::string &text, std::string suffix) { text += std::move(suffix); };
    signal.connect(append);
    signal.connect(append);
    std::string text = "a";
    signal(text, std::string("b"));
    EXPECT_EQ(text, "abb");
}

TEST(Signal, CombinersMakeTheResult) {
    Signal<int()> last;
    Owner owner;
    // Without handlers the default combiner returns a zero value; with handlers it returns the
    // result of the last one.
    EXPECT_EQ(last(), 0);
    for (const int result : {3, 4}) {
        last.connect([result] { return result; });
        owner.connect<Owner::Count>([result] { return result; });
    }
    EXPECT_EQ(last(), 4);
    // Sum adds the results instead: 3 + 4 = 7.
    EXPECT_EQ(owner.emit<Owner::Count>(), 7);
}

struct LastOrMinusOne {
    int operator()(const auto &handlers, auto run) const {
        // A start value other than zero tells a combiner that ran over no handlers from an
        // emission that skipped it and returned a plain zero.
        int last = -1;
        for (const auto &handler : handlers) {
            last = run(handler);
        }
        return last;
    }
};

class Counter : public ConnectableObject {
public:
    KEMRO_DECLARE_SIGNAL(Counter, Count, int());
    SignalAdaptor<Count, LastOrMinusOne> count{this};
};

TEST(Signal, ACombinerAnswersForNoHandlersToo) {
    Counter counter;
    Signal<int(), LastOrMinusOne> direct;
    EXPECT_EQ(direct(), -1);
    EXPECT_EQ(counter.emit<Counter::Count>(), -1);
    // After a handler has come and gone the combiner still has to see an empty list.
    direct.connect([] { return 2; }).disconnect();
    counter.connect<Counter::Count>([] { return 2; }).disconnect();
    EXPECT_EQ(direct(), -1);
    EXPECT_EQ(counter.emit<Counter::Count>(), -1);
}

TEST(Connection, CopiesShareOneConnectionAndMayOutliveTheSignal) {
    // Declared outside the block so that it outlives the signal, and must then report itself as
    // disconnected.
    ScopedConnection survivor;
    {
        Signal<void()> signal;
        auto first = signal.connect([] {});
        auto second = first;
        first.disconnect();
        EXPECT_FALSE(second.connected());
        // The shared connection is already cut, so this second call has to do nothing.
        second.disconnect();
        survivor = signal.connect([] {});
        EXPECT_TRUE(survivor.connected());
    }
    EXPECT_FALSE(survivor.connected());
}

TEST(ScopedConnection, DisconnectsOnAssignmentAndDestructionButNotOnMove) {
    Signal<int()> signal;
    {
        ScopedConnection kept = signal.connect([] { return 1; });
        ScopedConnection target = signal.connect([] { return 2; });
        // The assignment cuts the handler that target held, the one returning 2, and takes over
        // the other without cutting it.
        target = ScopedConnection(std::move(kept));
        auto &alias = target;
        // Moving an object onto itself must keep its connection; the alias refers to target.
        target = std::move(alias);
        EXPECT_EQ(signal(), 1);
    }
    // target cut its handler at the end of the block, so no handler is left and the result is
    // zero.
    EXPECT_EQ(signal(), 0);
}

TEST(ScopedConnection, MayBeOwnedByItsOwnHandler) {
    Signal<void()> signal;
    auto scoped = std::make_shared<ScopedConnection>();
    auto connection = signal.connect([scoped] {});
    *scoped = Connection(connection);
    // From here on the handler's capture is the only owner of the scoped connection, which in turn
    // refers to that handler.
    scoped.reset();
    // Destroying the handler destroys the scoped connection, which disconnects again while this
    // call is still running.
    connection.disconnect();
    EXPECT_FALSE(connection.connected());
}

// Yields the same name, "Owner::Changed", as the signal of Owner, but with another signature.
struct Impostor {
    KEMRO_DECLARE_SIGNAL(Owner, Changed, int(int));
};

TEST(ConnectableObject, UnknownAndMistypedSignalsAreInert) {
    Owner owner;
    owner.connect<Owner::Changed>([] { FAIL(); });
    ConnectableObject plain;
    // The first object does not know the name at all; the second knows it with the signature
    // void(). Both must give an unconnected connection and a zero result.
    for (auto *object : {&plain, static_cast<ConnectableObject *>(&owner)}) {
        EXPECT_FALSE(object->connect<Impostor::Changed>([](int n) { return n; }).connected());
        EXPECT_EQ(object->emit<Impostor::Changed>(1), 0);
    }
    EXPECT_NE(owner.findSignal("Owner::Changed"), nullptr);
}

TEST(ConnectableObject, ANameRegisteredAgainWithAnotherSignatureIsFoundAsThatOne) {
    Owner owner;
    int runs = 0;
    owner.connect<Owner::Changed>([&] { ++runs; });
    // Emitting once before the change matters: a lookup that held on to this signal would go wrong
    // below.
    owner.emit<Owner::Changed>();
    owner.changed.reset();
    owner.registerSignal<Impostor::Changed>();
    owner.emit<Owner::Changed>();
    // The name now belongs to int(int), so the old signature is refused, and the emission before
    // this line ran nothing: runs stays at 1.
    EXPECT_FALSE(owner.connect<Owner::Changed>([&] { ++runs; }).connected());
    EXPECT_TRUE(owner.connect<Impostor::Changed>([](int n) { return n + 1; }).connected());
    EXPECT_EQ(owner.emit<Impostor::Changed>(1), 2);
    EXPECT_EQ(runs, 1);
}

TEST(ConnectableObject, ASignalRegisteredAfterAnEmitIsFound) {
    Owner owner;
    owner.changed.reset();
    int runs = 0;
    // Both this connect and the emit below miss, and neither miss may hide the signal that is
    // registered afterwards.
    EXPECT_FALSE(owner.connect<Owner::Changed>([&] { ++runs; }).connected());
    owner.emit<Owner::Changed>();
    owner.registerSignal<Owner::Changed>();
    EXPECT_TRUE(owner.connect<Owner::Changed>([&] { ++runs; }).connected());
    owner.emit<Owner::Changed>();
    EXPECT_EQ(runs, 1);
}

TEST(ConnectableObject, FindsEachSignalByNameWhileOthersComeAndGo) {
    class Many : public ConnectableObject {
    public:
        using ConnectableObject::_registerSignal;
        using ConnectableObject::_unregisterSignal;
    } many;
    std::map<std::string, SignalBase *> registered;
    const auto add = [&](int i) {
        auto signal = std::make_unique<Signal<void()>>();
        // The raw pointer is noted before ownership moves to the object; it is used only for
        // comparing identity.
        registered[std::to_string(i)] = signal.get();
        many._registerSignal(std::to_string(i), std::move(signal));
    };
    const auto expectFound = [&] {
        for (int i = 0; i < 100; ++i) {
            const auto found = registered.find(std::to_string(i));
            // Checks all hundred names each time, so a removal that makes a neighbour unreachable
            // is noticed as well.
            EXPECT_EQ(many.findSignal(std::to_string(i)),
                      found == registered.end() ? nullptr : found->second)
                << i;
        }
    };
    for (int i = 0; i < 100; ++i) {
        add(i);
    }
    expectFound();
    // Removes every third name, 34 in all, and later registers new signals under the same names
    // among those that stayed.
    for (int i = 0; i < 100; i += 3) {
        many._unregisterSignal(std::to_string(i));
        registered.erase(std::to_string(i));
    }
    expectFound();
    for (int i = 0; i < 100; i += 3) {
        add(i);
    }
    expectFound();
    EXPECT_NE(many.findSignal("ConnectableObject::Destroyed"), nullptr);
}

TEST(ConnectableObject, RegisteringANameAgainKeepsItsConnections) {
    Owner owner;
    const auto connection = owner.connect<Owner::Changed>([] {});
    // The name and signature are already registered, so the existing signal stays and its handlers
    // with it.
    owner.registerSignal<Owner::Changed>();
    EXPECT_TRUE(connection.connected());
}

TEST(ConnectableObject, AnnouncesItsDestructionOnce) {
    for (const int earlyCalls : {0, 1, 2}) {
        std::optional<Owner> owner(std::in_place);
        // Handlers receive the address of the base object, and it has to be taken while the owner
        // still exists.
        void *const address = static_cast<ConnectableObject *>(&*owner);
        std::vector<void *> announced;
        owner->connect<Owner::Destroyed>([&](void *object) { announced.push_back(object); });
        // Calling destroy announces the end and removes the signal; a second call and the
        // destructor then add nothing. With no early call the destructor makes the one
        // announcement.
        for (int i = 0; i < earlyCalls; ++i) {
            owner->destroy();
            EXPECT_EQ(announced.size(), 1U);
            EXPECT_EQ(owner->findSignal("ConnectableObject::Destroyed"), nullptr);
        }
        owner.reset();
        EXPECT_THAT(announced, testing::ElementsAre(address));
    }
}

} // namespace
} // namespace kemro
