// The context registry: orders, focus, properties and their sharing, and failing factories.

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputcontextproperty.h>

#include <kemro/testing/logcapture.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/testfrontend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kemro {
namespace {

using test::TestFrontend;
using test::Throws;
using testing::ElementsAre;
using testing::ElementsAreArray;

/// A number that contexts share when `shared`.
class Counter : public InputContextProperty {
public:
    Counter(int value, bool shared) : value(value), shared(shared) {}

    // The cast relies on a copy being made only between properties of the same factory. Only the
    // value is copied; whether a counter is shared stays as its factory set it.
    void copyTo(InputContextProperty *other) override {
        static_cast<Counter *>(other)->value = value;
    }
    // False keeps a counter out of both kinds of copying: the seeding of a new context and the
    // spreading by updateProperty.
    bool needCopy() const override { return shared; }

    int value;
    bool shared;
};

/// Makes counters starting at `initial`, or runs `onCreate` first.
class CounterFactory : public InputContextPropertyFactory {
public:
    explicit CounterFactory(int initial = 0, bool shared = true)
        : initial(initial), shared(shared) {}

    int initial;
    bool shared;
    // Runs before the count goes up and before anything is allocated, so a callback that throws
    // leaves `created` unchanged and no counter to free.
    std::function<void(InputContext &)> onCreate;
    // Counts the counters made, which lets a test tell how many contexts a factory was asked for.
    int created = 0;

protected:
    InputContextProperty *create(InputContext &context) override {
        if (onCreate) {
            onCreate(context);
        }
        ++created;
        return new Counter(initial, shared);
    }
};

// Null when the factory is not registered, since casting a null pointer gives null. The factory
// must be one that makes counters, as the cast is not checked.
Counter *counter(InputContext &context, const InputContextPropertyFactory &factory) {
    return static_cast<Counter *>(context.property(&factory));
}

// Collects the contexts in the order of the walk, the dummy included. The callback returns true
// because false would end the walk early.
std::vector<InputContext *> registered(kemro::InputContextManager &manager) {
    std::vector<InputContext *> contexts;
    manager.foreach ([&](InputContext *context) {
        contexts.push_back(context);
        return true;
    });
    return contexts;
}

// Like `registered`, but for contexts with focus, the most recently focused first.
std::vector<InputContext *> focused(kemro::InputContextManager &manager) {
    std::vector<InputContext *> contexts;
    manager.foreachFocused([&](InputContext *context) {
        contexts.push_back(context);
        return true;
    });
    return contexts;
}

// The fixture hides the manager's class name in this namespace, so the real type is written
// kemro::InputContextManager here.
class InputContextManager : public testing::Test {
protected:
    kemro::InputContextManager manager;
};

TEST_F(InputContextManager, AFreshManagerHoldsTheDummyContext) {
    InputContext *dummy = manager.dummyInputContext();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->frontendName(), "dummy");
    EXPECT_EQ(dummy->program(), "");
    EXPECT_THAT(registered(manager), ElementsAre(dummy));
    EXPECT_EQ(manager.propertyPropagatePolicy(), PropertyPropagatePolicy::No);
    EXPECT_EQ(manager.mostRecentInputContext(), nullptr);
    // With no context ever focused, the most recent one depends on the policy: null under No, the
    // dummy under All.
    manager.setPropertyPropagatePolicy(PropertyPropagatePolicy::All);
    EXPECT_EQ(manager.mostRecentInputContext(), dummy);
    // A walk returns false when its callback stopped it.
    EXPECT_FALSE(manager.foreach ([](InputContext *) { return false; }));
}

TEST_F(InputContextManager, ContextsComeInRegistrationOrder) {
    TestFrontend a(manager);
    TestFrontend b(manager);
    EXPECT_THAT(registered(manager), ElementsAre(manager.dummyInputContext(), &a, &b));
    // Destroying takes the context out of the registry although the object itself lives to the end
    // of the test.
    a.destroy();
    EXPECT_THAT(registered(manager), ElementsAre(manager.dummyInputContext(), &b));
}

// Gaining focus puts a context first, while focusing one that already has it changes nothing. When
// none is focused, the most recent context is the one that lost focus last.
TEST_F(InputContextManager, FocusOrderPutsTheMostRecentFirst) {
    auto a = std::make_unique<TestFrontend>(manager);
    TestFrontend b(manager);
    a->focusIn();
    b.focusIn();
    EXPECT_THAT(focused(manager), ElementsAre(&b, a.get()));
    a->focusIn();
    a->setHasFocus(true);
    EXPECT_THAT(focused(manager), ElementsAre(&b, a.get())) << "already focused";
    b.focusOut();
    EXPECT_EQ(manager.lastFocusedInputContext(), a.get());
    a->focusOut();
    EXPECT_EQ(manager.lastFocusedInputContext(), nullptr);
    EXPECT_EQ(manager.mostRecentInputContext(), a.get());
    b.focusIn();
    EXPECT_EQ(manager.mostRecentInputContext(), &b);
    b.focusOut();
    EXPECT_EQ(manager.mostRecentInputContext(), &b);
    b.focusIn();
    b.focusOut();
    // Deleting a context other than the remembered one must leave the memory of b alone.
    a.reset();
    EXPECT_EQ(manager.mostRecentInputContext(), &b);
}

// The manager remembers a context after it loses focus, so deletion has to clear that memory or a
// dangling pointer would be returned.
TEST_F(InputContextManager, TheLastFocusedContextIsForgottenWhenDeleted) {
    auto a = std::make_unique<TestFrontend>(manager);
    a->focusIn();
    a->focusOut();
    EXPECT_EQ(manager.mostRecentInputContext(), a.get());
    a.reset();
    EXPECT_EQ(manager.mostRecentInputContext(), nullptr);
}

// After destroy the focus flag of the object still changes, but the change no longer enters it in
// the manager's list of focused contexts.
TEST_F(InputContextManager, ADestroyedContextDoesNotComeBackThroughItsFocus) {
    TestFrontend a(manager);
    a.focusIn();
    a.destroy();
    EXPECT_THAT(focused(manager), ElementsAre());
    a.setHasFocus(false);
    a.setHasFocus(true);
    EXPECT_THAT(focused(manager), ElementsAre());
    EXPECT_TRUE(a.hasFocus());
}

TEST_F(InputContextManager, PropertiesReachExistingAndNewContexts) {
    TestFrontend before(manager);
    CounterFactory factory(7, false);
    // Registering makes the property at once for the contexts that exist; ones made later get
    // theirs during construction.
    ASSERT_TRUE(manager.registerProperty("counter", &factory));
    EXPECT_TRUE(factory.registered());
    EXPECT_EQ(manager.factoryForName("counter"), &factory);
    EXPECT_EQ(factory.created, 2) << "the dummy and the context";
    TestFrontend after(manager);
    for (InputContext *context : {manager.dummyInputContext(), static_cast<InputContext *>(&before),
                                  static_cast<InputContext *>(&after)}) {
        ASSERT_NE(counter(*context, factory), nullptr);
        EXPECT_EQ(counter(*context, factory)->value, 7);
        EXPECT_EQ(context->property("counter"), counter(*context, factory));
    }

    CounterFactory other;
    // A taken name refuses the second factory before it is asked for any property, so `created`
    // stays 0 and the first factory keeps its place.
    EXPECT_FALSE(manager.registerProperty("counter", &other));
    EXPECT_EQ(other.created, 0);
    EXPECT_FALSE(other.registered());
    EXPECT_EQ(before.property(&other), nullptr);
    EXPECT_EQ(before.property("missing"), nullptr);
    EXPECT_FALSE(manager.registerProperty("again", &factory)) << "one name per factory";
}

// Removing "first" from slots first, second, third leaves third, second. The factories must follow
// their slots: if one kept its old position, a lookup would give another factory's property.
TEST_F(InputContextManager, UnregisteringMovesTheLastSlotIntoTheGap) {
    TestFrontend context(manager);
    CounterFactory first(1), second(2), third(3);
    manager.registerProperty("first", &first);
    manager.registerProperty("second", &second);
    manager.registerProperty("third", &third);
    // Kept to show by its address that the counter was moved. A newly made one would hold the same
    // value 3 and go unnoticed.
    Counter *thirdCounter = counter(context, third);
    manager.unregisterProperty("first");
    EXPECT_FALSE(first.registered());
    EXPECT_EQ(context.property("first"), nullptr);
    EXPECT_EQ(counter(context, third), thirdCounter) << "moved, not made again";
    EXPECT_EQ(counter(context, second)->value, 2);
    // Unregistering an unknown name does nothing.
    manager.unregisterProperty("first");
    // Removes "third" from the slot it was moved to, after which "second" must still be found, on
    // this context and on new ones.
    third.unregister();
    EXPECT_EQ(counter(context, second)->value, 2);
    TestFrontend later(manager);
    EXPECT_EQ(counter(later, second)->value, 2);
    EXPECT_EQ(counter(later, third), nullptr);
}

TEST_F(InputContextManager, DestroyingAFactoryDestroysItsProperties) {
    TestFrontend context(manager);
    auto factory = std::make_unique<CounterFactory>();
    manager.registerProperty("counter", factory.get());
    // The destructor of the factory unregisters it, so neither the context nor the manager keeps
    // anything under its name.
    factory.reset();
    EXPECT_EQ(context.property("counter"), nullptr);
    EXPECT_EQ(manager.factoryForName("counter"), nullptr);
}

TEST_F(InputContextManager, SharedPropertiesFollowThePropagationPolicy) {
    // Contexts: the dummy, a of program "p", b of "r", c of "q", e without a program. The dummy
    // holds 5, a holds 1 before n is made for program "p"; then a changes to 9.
    const struct {
        PropertyPropagatePolicy policy;
        std::vector<int> seeded; // dummy, a, b, c, e, n
        std::vector<int> propagated;
    } cases[] = {
        {PropertyPropagatePolicy::All, {5, 1, 0, 0, 0, 5}, {9, 9, 9, 9, 9, 9}},
        {PropertyPropagatePolicy::Program, {5, 1, 0, 0, 0, 1}, {5, 9, 0, 0, 0, 9}},
        {PropertyPropagatePolicy::No, {5, 1, 0, 0, 0, 0}, {5, 9, 0, 0, 0, 0}},
    };
    // Each policy gets its own manager, as the values left by one case would upset the next.
    for (const auto &c : cases) {
        kemro::InputContextManager m;
        m.setPropertyPropagatePolicy(c.policy);
        TestFrontend a(m, "p"), b(m, "r"), cq(m, "q"), e(m, "");
        CounterFactory factory;
        m.registerProperty("counter", &factory);
        // Writing the field directly shares nothing; only making a context and updateProperty copy
        // values. That is why a and the dummy can differ at first.
        counter(*m.dummyInputContext(), factory)->value = 5;
        counter(a, factory)->value = 1;
        // The new context starts with a copy: of the dummy's 5 under All, of the 1 held by a under
        // Program, where both are of "p". Under No it keeps the 0 from its factory.
        TestFrontend n(m, "p");
        // The order must match the columns of the expected values above.
        std::vector<InputContext *> all = {m.dummyInputContext(), &a, &b, &cq, &e, &n};
        const auto values = [&] {
            std::vector<int> v;
            for (auto *context : all) {
                v.push_back(counter(*context, factory)->value);
            }
            return v;
        };
        EXPECT_THAT(values(), ElementsAreArray(c.seeded)) << static_cast<int>(c.policy);
        counter(a, factory)->value = 9;
        // The 9 goes to all six contexts under All, to n alone under Program, and nowhere under
        // No.
        a.updateProperty("counter");
        EXPECT_THAT(values(), ElementsAreArray(c.propagated)) << static_cast<int>(c.policy);
    }
}

// An empty program name does not make a program. Here a, b and the dummy all have one, yet b is
// not seeded with the 4 and the update spreads it to neither of the others.
TEST_F(InputContextManager, WithoutAProgramNothingIsSharedByProgram) {
    manager.setPropertyPropagatePolicy(PropertyPropagatePolicy::Program);
    TestFrontend a(manager, "");
    CounterFactory factory(0);
    manager.registerProperty("counter", &factory);
    counter(a, factory)->value = 4;
    TestFrontend b(manager, "");
    EXPECT_EQ(counter(b, factory)->value, 0);
    a.updateProperty(&factory);
    EXPECT_EQ(counter(b, factory)->value, 0);
    EXPECT_EQ(counter(*manager.dummyInputContext(), factory)->value, 0);
}

// The policy All would share with everyone, but needCopy returns false, so the dummy's 3 is not
// copied into a and the 0 in a does not overwrite it.
TEST_F(InputContextManager, PropertiesThatAreNotSharedAreNeitherSeededNorPropagated) {
    manager.setPropertyPropagatePolicy(PropertyPropagatePolicy::All);
    CounterFactory factory(0, false);
    manager.registerProperty("counter", &factory);
    counter(*manager.dummyInputContext(), factory)->value = 3;
    TestFrontend a(manager);
    EXPECT_EQ(counter(a, factory)->value, 0);
    a.updateProperty("counter");
    EXPECT_EQ(counter(*manager.dummyInputContext(), factory)->value, 3);
}

TEST_F(InputContextManager, APropagationStopsWhenACopyDestroysTheFactory) {
    manager.setPropertyPropagatePolicy(PropertyPropagatePolicy::All);
    TestFrontend a(manager), b(manager), c(manager);
    auto factory = std::make_unique<CounterFactory>();
    manager.registerProperty("counter", factory.get());

    class SelfDestroying : public Counter {
    public:
        SelfDestroying(std::unique_ptr<CounterFactory> &factory) : Counter(0, true), f(factory) {}
        // Copies nothing and destroys the "counter" factory instead, in the middle of the sharing.
        // Further calls reset a pointer that is already empty, which does nothing.
        void copyTo(InputContextProperty *) override { f.reset(); }
        std::unique_ptr<CounterFactory> &f;
    };
    // Put the property that destroys the factory on b.
    auto *slot = b.property(factory.get());
    ASSERT_NE(slot, nullptr);
    LambdaInputContextPropertyFactory<SelfDestroying> killer(
        [&](InputContext &) { return new SelfDestroying(factory); });
    manager.registerProperty("killer", &killer);
    // Sharing from b runs copyTo, which unregisters "counter" while the contexts are being walked.
    // Afterwards that property is gone from a, and "killer", whose factory still exists, remains.
    b.updateProperty(&killer);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(a.property("counter"), nullptr);
    EXPECT_NE(a.property("killer"), nullptr);
}

TEST_F(InputContextManager, AFactoryThatThrowsLeavesNothingHalfMade) {
    TestFrontend existing(manager, "p");
    // Made without a function, so asking it for a property calls an empty std::function, which
    // throws std::bad_function_call.
    LambdaInputContextPropertyFactory<Counter> empty;
    EXPECT_THROW(manager.registerProperty("empty", &empty), std::bad_function_call);
    EXPECT_FALSE(empty.registered());
    EXPECT_EQ(manager.factoryForName("empty"), nullptr);

    CounterFactory good(1), throwing(2);
    manager.registerProperty("good", &good);
    // The check on the program name lets registration succeed for the contexts already there and
    // fails only when "bad" is constructed.
    throwing.onCreate = [](InputContext &context) {
        if (context.program() == "bad") {
            throw std::runtime_error("no property for bad");
        }
    };
    manager.registerProperty("throwing", &throwing);
    std::unique_ptr<TestFrontend> bad;
    // The exception leaves the constructor, so `bad` stays empty. The registry must have dropped
    // the half-made context, or it would point to freed memory.
    EXPECT_THAT([&] { bad = std::make_unique<TestFrontend>(manager, "bad"); },
                Throws<std::runtime_error>("no property for bad"));
    EXPECT_THAT(registered(manager), ElementsAre(manager.dummyInputContext(), &existing));
    // Three are the dummy, the existing context and the failed one, for which "good" had made its
    // counter before "throwing" threw.
    EXPECT_EQ(good.created, 3) << "its property for the failed context was freed";

    // A factory that fails on a later context takes back what it made for earlier ones.
    TestFrontend late(manager, "late");
    CounterFactory picky;
    picky.onCreate = [](InputContext &context) {
        if (context.program() == "late") {
            throw std::runtime_error("late");
        }
    };
    EXPECT_THROW(manager.registerProperty("picky", &picky), std::runtime_error);
    EXPECT_FALSE(picky.registered());
    // The failed registration must remove the new properties from the contexts that got one and
    // leave those of other factories in place.
    for (auto *context : registered(manager)) {
        EXPECT_EQ(context->property(&picky), nullptr);
        EXPECT_NE(context->property(&good), nullptr);
    }
    TestFrontend afterwards(manager, "q");
    EXPECT_NE(afterwards.property("throwing"), nullptr);
}

// A factory that returns null is refused with an exception and stays unregistered, so a null from
// `property` keeps its meaning of no such property.
TEST_F(InputContextManager, AFactoryMustMakeAProperty) {
    LambdaInputContextPropertyFactory<Counter> null([](InputContext &) { return nullptr; });
    EXPECT_THAT([&] { manager.registerProperty("null", &null); },
                Throws<std::logic_error>("Input context property factory created no property"));
    EXPECT_FALSE(null.registered());
}

// While x is being built, "first" unregisters itself and still returns a counter afterwards. That
// counter must not be kept under the name, and "second" must reach x even though the slots change
// during the construction.
TEST_F(InputContextManager, AFactoryMayUnregisterItselfWhileCreating) {
    CounterFactory first(1), second(2);
    manager.registerProperty("first", &first);
    manager.registerProperty("second", &second);
    // Set after both registrations, so it runs for x and not for the dummy.
    first.onCreate = [&](InputContext &context) {
        if (context.program() == "x") {
            first.unregister();
        }
    };
    TestFrontend x(manager, "x");
    EXPECT_EQ(x.property("first"), nullptr);
    ASSERT_NE(x.property("second"), nullptr);
    EXPECT_EQ(counter(x, second)->value, 2);
}

/// A front end that forgets to call `destroy`.
class Forgetful : public InputContext {
public:
    using InputContext::InputContext;
    const char *frontend() const override { return "forgetful"; }

protected:
    void commitStringImpl(const std::string &) override {}
    void deleteSurroundingTextImpl(int, unsigned int) override {}
    void forwardKeyImpl(const ForwardKeyEvent &) override {}
    void updatePreeditImpl() override {}
};

// With no call to destroy, cleaning up is left to the base class destructor. It has to take the
// context out of the registry, the focus list and the focus group.
TEST_F(InputContextManager, AContextDeletedWithoutDestroyLeavesNoTrace) {
    FocusGroup group("display", manager);
    auto context = std::make_unique<Forgetful>(manager, "p");
    // A copy, because the lookup happens after the context is freed.
    const auto uuid = context->uuid();
    context->setFocusGroup(&group);
    context->focusIn();
    context.reset();
    EXPECT_EQ(manager.findByUUID(uuid), nullptr);
    EXPECT_THAT(registered(manager), ElementsAre(manager.dummyInputContext()));
    EXPECT_THAT(focused(manager), ElementsAre());
    EXPECT_EQ(group.size(), 0u);
    EXPECT_EQ(group.focusedInputContext(), nullptr);
    manager.setPropertyPropagatePolicy(PropertyPropagatePolicy::Program);
    TestFrontend sameProgram(manager, "p");
    CounterFactory factory;
    manager.registerProperty("counter", &factory);
    // There is nothing to compare here. The update walks the contexts of program "p" and would
    // touch freed memory if the deleted one were still listed under it.
    sameProgram.updateProperty("counter");
}

// Finalize deletes the contexts still registered, including the dummy and ones whose front end
// never calls destroy, and detaches them from their focus group.
TEST(InputContextManagerFinalize, DeletesEveryContextAndRefusesNewOnes) {
    kemro::InputContextManager manager;
    auto trace = std::make_shared<test::HookTrace>();
    // Raw pointers, since finalize does the deleting; an owner here would free the contexts a
    // second time.
    TestFrontend *a = new TestFrontend(manager, "", trace);
    new Forgetful(manager, "");
    // The handle can be asked after the deletion whether the context still exists, which the raw
    // pointer cannot.
    auto alive = a->watch();
    FocusGroup group("display", manager);
    a->setFocusGroup(&group);
    a->focusIn();
    manager.finalize();
    EXPECT_FALSE(alive.isValid());
    EXPECT_EQ(manager.dummyInputContext(), nullptr);
    EXPECT_THAT(registered(manager), ElementsAre());
    EXPECT_EQ(group.size(), 0u);
    EXPECT_EQ(manager.mostRecentInputContext(), nullptr);
    EXPECT_THAT([&] { TestFrontend late(manager); },
                Throws<std::runtime_error>("Should not register input context after finalize"));
}

TEST_F(InputContextManager, GroupsAreListedAndLogged) {
    // Made before the groups, because the messages are logged while their constructors run.
    test::LogCapture log("default=5");
    auto first = std::make_unique<FocusGroup>("one", manager);
    FocusGroup second("two", manager);
    std::vector<std::string> displays;
    manager.foreachGroup([&](FocusGroup *group) {
        displays.push_back(group->display());
        return true;
    });
    EXPECT_THAT(displays, ElementsAre("one", "two"));
    first.reset();
    // The walk returns false because the callback stops at "two", which also shows that the
    // remaining group is still reached after the first was deleted.
    EXPECT_FALSE(manager.foreachGroup([](FocusGroup *group) { return group->display() != "two"; }));
    EXPECT_EQ(log.messages(), "Register focus group for display: one\n"
                              "Register focus group for display: two");
}

// The callback at "one" deletes that group and "two", which is next. The walk must go on with
// "three" and "four" without touching either deleted group.
TEST_F(InputContextManager, AGroupWalkGoesOnWhenItsCallbackDeletesGroups) {
    std::vector<std::unique_ptr<FocusGroup>> groups;
    for (const char *display : {"one", "two", "three", "four"}) {
        groups.push_back(std::make_unique<FocusGroup>(display, manager));
    }
    std::vector<std::string> displays;
    manager.foreachGroup([&](FocusGroup *group) {
        // Read first, as the group may be gone a few statements later.
        displays.push_back(group->display());
        if (group == groups[0].get()) {
            // The group it is given and the one it would visit next.
            groups[0].reset();
            groups[1].reset();
        }
        return true;
    });
    EXPECT_THAT(displays, ElementsAre("one", "three", "four"));
}

/// A shared property that calls `visit` with each context it is copied into, as a copy that
/// switches a focused context reaches the watchers of the switch.
class Visiting : public InputContextProperty {
public:
    Visiting(InputContext &context, const std::function<void(InputContext *)> &visit)
        : context_(context), visit_(visit) {}

    void copyTo(InputContextProperty *other) override {
        // Reports the context that receives the copy, not the one it comes from.
        visit_(&static_cast<Visiting *>(other)->context_);
    }
    bool needCopy() const override { return true; }

private:
    InputContext &context_;
    // A reference, so a test can assign a new function and change what existing properties do. The
    // function must outlive them.
    const std::function<void(InputContext *)> &visit_;
};

using Visit = std::function<void(InputContext *)>;

// One way of walking over contexts, in a form that lets a single test body run them all. `walk` is
// a plain function pointer, so the lambdas in the table capture nothing and take what they need as
// arguments.
struct ContextWalk {
    const char *name;
    PropertyPropagatePolicy policy;
    /// Whether the contexts walked are members of a focus group, which focuses only one.
    bool grouped;
    /// Walks from `source`, calling `visit` with each context visited.
    void (*walk)(kemro::InputContextManager &manager, FocusGroup &group, InputContext &source,
                 const Visit &visit);
};

const ContextWalk contextWalks[] = {
    {"every context", PropertyPropagatePolicy::No, false,
     [](kemro::InputContextManager &manager, FocusGroup &, InputContext &, const Visit &visit) {
         // The comma calls `visit`, drops its result and yields true, so the walk goes on.
         manager.foreach ([&](InputContext *ic) { return visit(ic), true; });
     }},
    {"the focused contexts", PropertyPropagatePolicy::No, false,
     [](kemro::InputContextManager &manager, FocusGroup &, InputContext &, const Visit &visit) {
         manager.foreachFocused([&](InputContext *ic) { return visit(ic), true; });
     }},
    {"a focus group", PropertyPropagatePolicy::No, true,
     [](kemro::InputContextManager &, FocusGroup &group, InputContext &, const Visit &visit) {
         group.foreach ([&](InputContext *ic) { return visit(ic), true; });
     }},
    {"sharing with the program", PropertyPropagatePolicy::Program, false,
     [](kemro::InputContextManager &, FocusGroup &, InputContext &source, const Visit &) {
         // The `visit` argument is unused: the visits come from Visiting::copyTo, which runs for
         // each context the property is shared with.
         source.updateProperty("visiting");
     }},
    {"sharing with all", PropertyPropagatePolicy::All, false,
     [](kemro::InputContextManager &, FocusGroup &, InputContext &source, const Visit &) {
         source.updateProperty("visiting");
     }},
    {"making a property", PropertyPropagatePolicy::No, false,
     [](kemro::InputContextManager &manager, FocusGroup &, InputContext &, const Visit &visit) {
         // Here the walk is the registration, which asks the factory for a property in context
         // after context. The factory is destroyed when the lambda returns, so the name "made" is
         // free again for the second run.
         LambdaInputContextPropertyFactory<Counter> made([&](InputContext &ic) {
             visit(&ic);
             return new Counter(0, false);
         });
         manager.registerProperty("made", &made);
     }},
};

/// What the callback deletes at the first of the program's contexts that the walk visits.
enum class Deletes { TheOneGiven, TheNextOne, TheWholeProgram };

// Each walk runs twice over the same contexts. The first run deletes nothing and records the
// order; the second deletes at its first watched context, and its visits are checked against that
// order.
TEST_F(InputContextManager, AWalkGoesOnWhateverContextItsCallbackDeletes) {
    for (const auto &c : contextWalks) {
        for (const auto deletes :
             {Deletes::TheOneGiven, Deletes::TheNextOne, Deletes::TheWholeProgram}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << ", deleting " << static_cast<int>(deletes));
            kemro::InputContextManager m;
            m.setPropertyPropagatePolicy(c.policy);
            FocusGroup group("display", m);
            // New contexts are seeded by a copy too.
            Visit visit = [](InputContext *) {};
            // Captures `visit` by reference, so the properties made now follow the functions
            // assigned to it later.
            LambdaInputContextPropertyFactory<Visiting> visiting(
                [&visit](InputContext &ic) { return new Visiting(ic, visit); });
            m.registerProperty("visiting", &visiting);
            // The source of the sharing, then the three the walks are watched at; all of "p".
            std::vector<InputContext *> program;
            for (int i = 0; i < 4; ++i) {
                auto *ic = new TestFrontend(m, "p");
                ic->setFocusGroup(c.grouped ? &group : nullptr);
                // Focus is needed for the walk over focused contexts.
                ic->focusIn();
                program.push_back(ic);
            }
            // Leaves out the source, which does not copy to itself and so would not be visited by
            // the sharing walks.
            const std::vector<InputContext *> watched(program.begin() + 1, program.end());
            std::vector<InputContext *> visited;
            visit = [&](InputContext *ic) {
                // The dummy and the source are visited by some walks and not by others; skipping
                // them gives the same three contexts throughout.
                if (std::ranges::find(watched, ic) != watched.end()) {
                    visited.push_back(ic);
                }
            };
            c.walk(m, group, *program[0], visit);
            // An ASSERT, because the second run indexes the recorded order up to its third
            // element.
            ASSERT_EQ(visited.size(), 3u);
            // Takes the order and empties the list for the second run.
            const auto order = std::exchange(visited, {});

            visit = [&](InputContext *ic) {
                if (std::ranges::find(watched, ic) == watched.end()) {
                    return;
                }
                visited.push_back(ic);
                // Deletes at the first visit and merely records the later ones.
                if (visited.size() > 1) {
                    return;
                }
                // A copy of the list, since `program` itself is changed in the loop below.
                // Deleting the whole program includes the source whose update is still running.
                const auto gone = deletes == Deletes::TheOneGiven  ? std::vector{ic}
                                  : deletes == Deletes::TheNextOne ? std::vector{order[1]}
                                                                   : program;
                for (auto *context : gone) {
                    // Taken out before the delete, so that the clean-up at the end does not free
                    // it again.
                    std::erase(program, context);
                    delete context;
                }
            };
            c.walk(m, group, *program[0], visit);
            // With a recorded order of x, y, z: deleting x while it is visited still gives all
            // three, deleting y gives x and z, and deleting the whole program leaves x alone.
            const auto expected = deletes == Deletes::TheOneGiven  ? order
                                  : deletes == Deletes::TheNextOne ? std::vector{order[0], order[2]}
                                                                   : std::vector{order[0]};
            EXPECT_EQ(visited, expected);
            // The contexts were made with plain new, so whatever the second run left is freed
            // here, while the manager and the group still exist.
            for (auto *context : program) {
                delete context;
            }
        }
    }
}

// The manager goes first, so it must release the factory, which then reports that it is not
// registered. The group's destructor runs afterwards and must not reach back to the manager.
TEST(InputContextManagerLifetime, ContextsAndFactoriesMayOutliveTheManager) {
    auto manager = std::make_unique<kemro::InputContextManager>();
    CounterFactory factory;
    manager->registerProperty("counter", &factory);
    auto group = std::make_unique<FocusGroup>("display", *manager);
    manager.reset();
    EXPECT_FALSE(factory.registered());
    group.reset();
}

} // namespace
} // namespace kemro
