/*
 * Checks that ExecuteCommand returns a command's standard output verbatim: line ends are kept, a
 * 1000-byte line arrives whole, and nothing is added when the output has no final newline.
 * Standard error and the exit status are left out.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell_command.h"

namespace {

TEST(ExecuteCommand, ReturnsOutputWithLineEnds) {
    EXPECT_EQ(ExecuteCommand("printf 'one\\ntwo\\n'"), "one\ntwo\n");
    EXPECT_EQ(ExecuteCommand("true"), "");
    EXPECT_EQ(ExecuteCommand("printf 'no end'"), "no end");
}

TEST(ExecuteCommand, LongLinesArriveWhole) {
    const std::string line(1000, 'x');
    EXPECT_EQ(ExecuteCommand("printf '%s\\n' " + line), line + "\n");
}

TEST(ExecuteCommand, StandardErrorAndStatusAreNotCaptured) {
    ::testing::internal::CaptureStderr();
    // Exit status 3 does not change the returned text; the stderr line reaches the test process's
    // own standard error.
    EXPECT_EQ(ExecuteCommand("echo out; echo err >&2; exit 3"), "out\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "err\n");
}

TEST(ExecuteCommand, ReadsAFileLikeCat) {
    // Writes the file "release" into the working directory through the shell, for the cat command
    // to read back.
    ASSERT_EQ(system("printf 'Red Hat Enterprise Linux Server release 5.4 (Tikanga)\\n' > release"), 0);
    EXPECT_EQ(ExecuteCommand("cat release"), "Red Hat Enterprise Linux Server release 5.4 (Tikanga)\n");
}

}  // namespace
