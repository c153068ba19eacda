// Which client programs start with preedit off, by the patterns of KEMRO_NO_PREEDIT_APPS.
// The patterns are read once per process, so this test has a binary of its own.

#include "nopreeditprograms.h"

#include <kemro/core/inputcontextmanager.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/testfrontend.h>

#include <gtest/gtest.h>

namespace kemro {
namespace {

TEST(NoPreeditPrograms, MatchWholeNamesIgnoringCaseAndSkipBadPatterns) {
    // The lone bracket does not compile and is skipped; ",," is an empty piece.
    test::ScopedEnvironment environment{{"KEMRO_NO_PREEDIT_APPS", "Term.*,,(,x?"}};
    InputContextManager manager;
    const struct {
        const char *program;
        bool preedit;
    } cases[] = {{"terminal", false}, {"TERM", false}, {"xterm", true},
                 {"", false},         {"x", false},    {"gvim", true}};
    for (const auto &c : cases) {
        test::TestFrontend context(manager, c.program);
        EXPECT_EQ(context.isPreeditEnabled(), c.preedit) << c.program;
    }
    EXPECT_FALSE(manager.dummyInputContext()->isPreeditEnabled()) << "an empty name matches x?";
    test::ScopedEnvironment later{{"KEMRO_NO_PREEDIT_APPS", ""}};
    EXPECT_TRUE(isNoPreeditProgram("terminal")) << "read once";
}

} // namespace
} // namespace kemro
