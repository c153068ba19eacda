// Owned descriptors: close-on-exec duplicates, replacing and moving.

#include <kemro/utils/unixfd.h>

#include <kemro/testing/descriptors.h>
#include <kemro/testing/matchers.h>

#include <fcntl.h>

namespace kemro {
namespace {

using test::isOpen;

// Checks that UnixFD owns a private duplicate: it closes that copy at the end of its scope or on
// replacement and leaves the caller's descriptor open. The tests go on to release, give and moves,
// which hand a number over unchanged.
TEST(UnixFD, HoldsACloseOnExecDuplicate) {
    const auto pipe = test::makePipe();
    int number = -1;
    {
        const UnixFD duplicate(pipe.reader.fd(), 100);
        number = duplicate.fd();
        EXPECT_GE(number, 100);
        EXPECT_EQ(fcntl(number, F_GETFD), FD_CLOEXEC);
    }
    EXPECT_FALSE(isOpen(number));
    EXPECT_TRUE(isOpen(pipe.reader.fd()));
}

TEST(UnixFD, SetClosesTheOldDescriptorOnlyOnSuccess) {
    auto fd = test::makePipe().reader;
    const int original = fd.fd();
    // A failed duplication must throw before the held descriptor is touched.
    EXPECT_THAT([&] { fd.set(-2); },
                test::Throws<std::runtime_error>("Failed to dup file descriptor"));
    EXPECT_EQ(fd.fd(), original);

    // Works only if the duplicate is made before the old descriptor is closed.
    fd.set(original);
    const int duplicate = fd.fd();
    EXPECT_TRUE(isOpen(duplicate));
    EXPECT_FALSE(isOpen(original));

    fd.set(-1);
    EXPECT_FALSE(fd.isValid() || isOpen(duplicate));
}

TEST(UnixFD, OwnershipMovesWithoutClosingTheMovedDescriptor) {
    auto [first, second] = test::makePipe();
    const int kept = first.release();
    EXPECT_EQ(first.release(), -1);
    first.give(kept);
    // Giving the number already held must not close it.
    first.give(kept);
    auto &alias = first;
    // A self-move through the alias must keep the descriptor.
    first = std::move(alias);

    const int replaced = second.fd();
    second = std::move(first);
    EXPECT_FALSE(first.isValid());
    EXPECT_EQ(second.fd(), kept);
    EXPECT_TRUE(isOpen(kept));
    EXPECT_FALSE(isOpen(replaced));
}

} // namespace
} // namespace kemro
