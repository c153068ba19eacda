// The log: line format, time stamps, rules, levels, lazy operands, Fatal and containers.

#include <kemro/utils/log.h>

#include <kemro/testing/logcapture.h>

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

namespace kemro {
namespace {

using enum LogLevel;
using test::LogCapture;
using testing::ExitedWithCode;
using testing::KilledBySignal;

// Checks which lines the logger writes, how they look and how rules change the levels. Rules and
// the time stamp switch belong to the whole process, not to one LogCapture. Tests that drop the
// stamp for good or end in an abort therefore run in a child process and match its error output,
// while the others read the captured text or ask a category for its level.
TEST(Log, LineHasLetterTimeStampAndSourceLocation) {
    const LogCapture log;
    const int line = __LINE__ + 1;
    KEMRO_LOG(Warn) << "answer " << 42;
    EXPECT_THAT(log.text(), testing::MatchesRegex("W[0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                  "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{6} "
                                                  "log_test\\.cpp:" +
                                                  std::to_string(line) + "] answer 42\n"));
}

TEST(Log, TimeStampIsInLocalTime) {
    // In POSIX notation the sign is reversed: "EAST-5" lies five hours ahead of UTC. tzset makes
    // the C library take up the new value.
    setenv("TZ", "EAST-5", 1);
    tzset();
    const LogCapture log;
    KEMRO_LOG(Info) << "now";

    std::tm stamp{};
    ASSERT_TRUE(strptime(log.text().c_str(), "I%Y-%m-%d %H:%M:%S", &stamp));
    // timegm reads the local stamp as if it were UTC, so it comes out 5 * 3600 = 18000 seconds
    // ahead of the present, give or take a minute.
    EXPECT_NEAR(std::difftime(timegm(&stamp), std::time(nullptr)), 5 * 3600, 60);
}

// In a child process, because the time stamp cannot be switched on again.
TEST(LogDeathTest, NoTimeDateDropsTheStampForGood) {
    const auto logEveryLevel = [] {
        Log::setLogRule("notimedate");
        // A later rule without "notimedate" does not bring the stamp back.
        Log::setLogRule("*=5");
        // Going through the builder avoids both the level check and the abort that
        // KEMRO_LOG(Fatal) brings, so level 1 is just printed. Levels 0 and 6 have no letter.
        for (int level = 0; level <= 6; ++level) {
            LogMessageBuilder(Log::logStream(), static_cast<LogLevel>(level), "a.cpp", 12) << level;
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(logEveryLevel(), ExitedWithCode(0),
                testing::Eq("a.cpp:12] 0\nFa.cpp:12] 1\nEa.cpp:12] 2\nWa.cpp:12] 3\n"
                            "Ia.cpp:12] 4\nDa.cpp:12] 5\na.cpp:12] 6\n"));
}

TEST(Log, RulesSetTheLevelsOfPresentAndFutureCategories) {
    // Each rule starts again from the categories' own defaults, and within it the last matching
    // item wins: "*=5,alpha=2" gives 2, the reverse order gives 5. A number may have leading
    // blanks, a plus sign or trailing letters, but one out of range is ignored. Names must match
    // exactly, including case and blanks.
    const struct {
        const char *rule;
        LogLevel alpha;
        LogLevel beta;
    } cases[] = {
        {"alpha=5", Debug, Warn},
        {"", Info, Warn},
        {"*=5,alpha=2", Error, Debug},
        {"alpha=2,*=5", Debug, Debug},
        {"alpha=1,alpha=0", NoLog, Warn},
        {",,alpha==2,", Error, Warn},
        {"alpha= +2,beta=5x", Error, Debug},
        {"alpha=9,alpha=-1,alpha=x,alpha=+-0,alpha=99999999999,beta=1", Info, Fatal},
        {"alpha,alpha=,=2,alpha=2=2", Info, Warn},
        {" alpha=2,Beta=2,alph=2", Info, Warn},
    };
    const LogCategory alpha("alpha", Info);
    const LogCategory beta("beta", Warn);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        Log::setLogRule(c.rule);
        // Created after the rule was set, and must end up at the same level as alpha, which
        // existed before.
        const LogCategory lateAlpha("alpha", Info);
        EXPECT_EQ(alpha.logLevel(), c.alpha);
        EXPECT_EQ(lateAlpha.logLevel(), c.alpha);
        EXPECT_EQ(beta.logLevel(), c.beta);
    }
}

TEST(Log, LevelSetByHandIsCheckedAndLastsUntilTheRulesChange) {
    LogCategory category("manual", Info);
    category.setLogLevel(2);
    // 7 and -1 are out of range and leave the level at 2, which is Error.
    category.setLogLevel(7);
    category.setLogLevel(-1);
    EXPECT_TRUE(category.checkLogLevel(Error));
    EXPECT_FALSE(category.checkLogLevel(Warn));
    // NoLog is the lowest value but not a level to write at, so the check refuses it.
    EXPECT_FALSE(category.checkLogLevel(NoLog));

    // Even an empty rule recomputes the levels, which discards the one set by hand.
    Log::setLogRule("");
    EXPECT_EQ(category.logLevel(), Info);
}

TEST(Log, OperandsAreEvaluatedOnlyForLinesThatAreWritten) {
    const LogCapture log("libuv=5");
    int evaluated = 0;
    // The default category stays below Debug, so this operand is skipped. The false Fatal line
    // neither counts nor aborts, which leaves 1 for the libuv line and 2 for the last.
    KEMRO_LOG(Debug) << ++evaluated;
    KEMRO_LOG_IF(Fatal, false) << ++evaluated;
    KEMRO_LOGC(libuv_logcategory, Debug) << ++evaluated;
    KEMRO_LOG_IF(Info, true) << ++evaluated;
    EXPECT_EQ(log.messages(), "1\n2");
}

TEST(LogDeathTest, FatalAbortsWithOrWithoutItsLine) {
    const auto die = [](const char *rule) {
        Log::setLogRule(rule);
        KEMRO_LOG(Fatal) << "the end";
    };
    EXPECT_EXIT(die(""), KilledBySignal(SIGABRT), "^F.*] the end\n$");
    // Level 0 silences even the Fatal line, but the process still aborts.
    EXPECT_EXIT(die("default=0"), KilledBySignal(SIGABRT), testing::Eq(""));
}

struct Custom {};
// Stands in the namespace of Custom so that argument-dependent lookup finds it from the container
// templates, also when the value is nested in a pair or a vector.
LogMessageBuilder &operator<<(LogMessageBuilder &log, const Custom &) { return log << "custom"; }

TEST(Log, PrintsNestedContainers) {
    const LogCapture log;
    KEMRO_LOG(Info) << std::vector<int>{} << std::tuple{} << std::vector{1, 2};
    KEMRO_LOG(Info) << Custom{} << std::vector{std::pair{std::string("a"), std::vector{Custom{}}}};
    KEMRO_LOG(Info) << std::tuple{1.5, "b", std::pair{'c', 2U}};
    EXPECT_EQ(log.messages(), "[]()[1, 2]\ncustom[(a, [custom])]\n(1.5, b, (c, 2))");
}

} // namespace
} // namespace kemro
