// The event dispatcher: order, detaching, reattaching, self-destruction, full pipes and threads.

#include <kemro/utils/eventdispatcher.h>

#include <kemro/testing/descriptors.h>
#include <kemro/testing/looptest.h>
#include <kemro/testing/matchers.h>

#include <gmock/gmock.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

namespace kemro {
namespace {

// Checks that functions scheduled on a dispatcher run on the loop it is attached to, in the order
// they were scheduled. The fixture attaches a dispatcher to its loop, and the tests record what
// ran in a trace. They then detach it, move it to another loop, destroy it from its own work or
// feed it from several threads.
class EventDispatcher : public test::LoopTest {
protected:
    EventDispatcher() { dispatcher->attach(&loop); }

    /// Runs `attached` until the work scheduled so far is done.
    void flush(EventLoop &attached) {
        // The exit is queued behind all earlier work, so that work runs first. Anything it
        // schedules in turn comes after the exit and waits for the next flush.
        dispatcher->schedule([&] { attached.exit(); });
        attached.exec();
    }

    // Held by pointer so that a test can destroy it while its work runs.
    std::unique_ptr<kemro::EventDispatcher> dispatcher = std::make_unique<kemro::EventDispatcher>();
};

TEST_F(EventDispatcher, RunsWorkInOrderAndWorkScheduledMeanwhileInTheNextBatch) {
    dispatcher->schedule([&] {
        trace += 'a';
        dispatcher->schedule(note('d'));
    });
    dispatcher->schedule(note('b'));
    dispatcher->schedule(note('c'));
    flush(loop);
    EXPECT_EQ(trace, "abc");
    flush(loop);
    EXPECT_EQ(trace, "abcd");
}

TEST_F(EventDispatcher, DropsOnlyTheWorkScheduledWhileDetached) {
    dispatcher->schedule(note('a'));
    dispatcher->detach();
    EXPECT_EQ(dispatcher->eventLoop(), nullptr);
    dispatcher->schedule(note('b'));
    // With the dispatcher detached nothing keeps the loop running, so this returns without an
    // exit.
    loop.exec();
    EXPECT_EQ(trace, "");

    dispatcher->attach(&loop);
    dispatcher->schedule(note('c'));
    flush(loop);
    // 'a' was queued before the detaching and survives it, while 'b' is gone for good.
    EXPECT_EQ(trace, "ac");
}

TEST_F(EventDispatcher, ReattachesToTheSameLoopOrToOneThatDiesFirst) {
    dispatcher->attach(&loop);
    dispatcher->schedule(note('a'));
    flush(loop);

    // Declared in the test, so it dies before the fixture's dispatcher, which is still attached to
    // it.
    EventLoop other;
    dispatcher->attach(&other);
    EXPECT_EQ(dispatcher->eventLoop(), &other);
    dispatcher->schedule(note('b'));
    loop.exec();
    EXPECT_EQ(trace, "a");
    flush(other);
    EXPECT_EQ(trace, "ab");
}

TEST_F(EventDispatcher, WorkMayDestroyTheDispatcher) {
    dispatcher->schedule([&] {
        dispatcher->schedule(note('x'));
        // The batch being run goes on to 'a' without its dispatcher, but 'x' belonged to the next
        // batch and is dropped.
        dispatcher.reset();
    });
    dispatcher->schedule(note('a'));
    loop.exec();
    EXPECT_EQ(trace, "a");
}

TEST_F(EventDispatcher, AnEmptyFunctionWakesTheLoop) {
    int iterations = 0;
    const auto post = loop.addPostEvent([&](EventSource *) {
        if (++iterations == 1) {
            // There is nothing to call, yet the loop must wake for a second iteration, as that is
            // where the post callback exits.
            dispatcher->schedule({});
        } else {
            loop.exit();
        }
        return true;
    });
    loop.exec();
    EXPECT_EQ(iterations, 2);
}

TEST_F(EventDispatcher, AFullPipeNeitherBlocksNorLosesWork) {
    // Nothing reads the pipe before the flush, so the wake-ups may exceed what it holds.
    // Scheduling must go on all the same.
    for (int i = 0; i < 100'000; ++i) {
        dispatcher->schedule({});
    }
    dispatcher->schedule(note('a'));
    flush(loop);
    EXPECT_EQ(trace, "a");
}

TEST_F(EventDispatcher, KeepsTheOrderOfEachOfSeveralThreads) {
    constexpr int perThread = 50'000;
    // Plain integers are enough, because the scheduled work runs on the loop's thread and not on
    // the producers'.
    std::array<int, 4> progress{};
    std::size_t finished = 0;
    const auto produce = [&](int *next) {
        EXPECT_EQ(dispatcher->eventLoop(), &loop);
        for (int i = 0; i < perThread; ++i) {
            // The n-th function of a thread must find that thread's counter at n, so lost, doubled
            // or swapped work fails here.
            dispatcher->schedule([next, i] { ASSERT_EQ((*next)++, i); });
        }
        // Follows all other work of its thread, so the fourth of these knows that nothing is
        // outstanding.
        dispatcher->schedule([&] {
            if (++finished == progress.size()) {
                loop.exit();
            }
        });
    };
    std::vector<std::thread> producers;
    for (auto &next : progress) {
        producers.emplace_back(produce, &next);
    }
    loop.exec();
    for (auto &producer : producers) {
        producer.join();
    }
    EXPECT_THAT(progress, testing::Each(perThread));
}

TEST(EventDispatcherWithoutDescriptors, SaysWhyItCannotBeMade) {
    // The sanitizers check the types of a dispatcher and of the error once, with a pipe of their
    // own.
    { const kemro::EventDispatcher first; }
    { const std::system_error first(EMFILE, std::generic_category()); }
    EXPECT_THAT(
        [] {
            // Declared first, so that the dispatcher on the next line already finds no descriptor
            // for its pipe.
            const test::NoNewDescriptors none;
            const kemro::EventDispatcher dispatcher;
        },
        test::Throws<std::system_error>("Failed to create pipe: Too many open files"));
}

} // namespace
} // namespace kemro
