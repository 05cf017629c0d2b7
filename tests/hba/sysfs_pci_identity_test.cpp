/*
 * Tests FindPciIdInSysfs, which takes a PCI domain, bus, function, subsystem vendor and subsystem
 * device and returns the matching folder's vendor and device as eight lower-case hex digits, or
 * "N/A" when no folder qualifies. SetUp clears /sys/devices before each test, and FakeHbaWorld
 * then builds only the folders and identity files that test needs. Where two folders could both
 * answer, the test asks find for its own listing order and expects the winner from that order. The
 * last test checks that shell characters in folder names do not run as commands.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fake_hba_world.h"
#include "shell_pipeline.h"
#include "sysfs_pci_identity.h"

namespace {

class SysfsPciIdentity : public ::testing::Test {
protected:
    // Removing /sys/devices through the shell, and failing on a nonzero exit, keeps folders left
    // by an earlier test from answering in this one.
    void SetUp() override { ASSERT_EQ(std::system("rm -rf /sys/devices"), 0); }
    FakeHbaWorld world;
};

TEST_F(SysfsPciIdentity, FindsTheDeviceAtTheAddress) {
    // AddPciDevice takes the folder below /sys, then vendor, device, subsystem vendor and
    // subsystem device. Both functions on bus 0b share one subsystem, so only the function number
    // tells them apart.
    world.AddPciDevice("devices/pci0000:00/0000:00:03.0", 0x8086, 0x3c08, 0x1028, 0x04f8);
    world.AddPciDevice("devices/pci0000:00/0000:00:03.0/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x015d);
    world.AddPciDevice("devices/pci0000:00/0000:00:03.0/0000:0b:00.1", 0x1077, 0x2533, 0x1077, 0x015d);
    // Bus 0x0b and function 0 select 0000:0b:00.0, whose vendor 1077 and device 2532 are joined
    // into "10772532".
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x015d), "10772532");
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 1, 0x1077, 0x015d), "10772533");
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x0001), "N/A") << "subsystem device differs";
    EXPECT_EQ(FindPciIdInSysfs(1, 0x0b, 0, 0x1077, 0x015d), "N/A") << "no such domain";
}

// The folder name, the 0x prefixes and the hex digits are all upper case, and each value ends in a
// newline; the answer must still be plain lower-case digits.
TEST_F(SysfsPciIdentity, UpperCaseIdentitiesComeOutInLowerCase) {
    world.WriteFile("/sys/devices/pci0000:00/0000:0B:00.0/vendor", "0x10DF\n");
    world.WriteFile("/sys/devices/pci0000:00/0000:0B:00.0/device", "0xF100\n");
    world.WriteFile("/sys/devices/pci0000:00/0000:0B:00.0/subsystem_vendor", "0x10DF\n");
    world.WriteFile("/sys/devices/pci0000:00/0000:0B:00.0/subsystem_device", "0xF100\n");
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x10df, 0xf100), "10dff100");
}

TEST_F(SysfsPciIdentity, ZeroAddressReachesDevicesBelowABridgeThere) {
    // The bridge itself sits at the zero address and has a subsystem pair of its own, 8086 and
    // 0000.
    world.AddPciDevice("devices/pci0000:00/0000:00:00.0", 0x8086, 0x0e00, 0x8086, 0x0000);
    world.AddPciDevice("devices/pci0000:00/0000:00:00.0/0000:05:00.3", 0x1657, 0x0013, 0x1657, 0x0014);
    // A device at 05:00.3 below the bridge answers the all-zero address by its subsystem pair. The
    // bridge answers the same address by its own pair.
    EXPECT_EQ(FindPciIdInSysfs(0, 0, 0, 0x1657, 0x0014), "16570013");
    EXPECT_EQ(FindPciIdInSysfs(0, 0, 0, 0x8086, 0x0000), "80860e00");
}

// Both devices are on bus 0b with function 0 and the same subsystem, under different bridges, so
// either folder passes.
TEST_F(SysfsPciIdentity, FirstOfTwoPassingDirectoriesInFindOrderWins) {
    world.AddPciDevice("devices/pci0000:00/0000:00:02.0/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x015d);
    world.AddPciDevice("devices/pci0000:00/0000:00:03.0/0000:0b:01.0", 0x1077, 0x2031, 0x1077, 0x015d);
    // The expectation follows find's listing of subsystem_vendor files and does not assume a fixed
    // order.
    const std::vector<std::string> order = RunPipeline("find /sys -name subsystem_vendor");
    ASSERT_EQ(order.size(), 2u);
    const bool firstIs2532 = order[0].find("00:02.0") != std::string::npos;
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x015d), firstIs2532 ? "10772532" : "10772031");
}

// Asking for subsystem vendor and device both 1077 must not pass a folder where only the
// subsystem_vendor file holds 1077.
TEST_F(SysfsPciIdentity, EqualSubsystemIdsMustBeInBothFiles) {
    world.AddPciDevice("devices/pci0000:00/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x0001);
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x1077), "N/A") << "one file matches";
    // The same folder is written again with subsystem device 1077, so both subsystem files now
    // hold the asked value.
    world.AddPciDevice("devices/pci0000:00/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x1077);
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x1077), "10772532");
}

TEST_F(SysfsPciIdentity, DirectoryLackingAnIdentityFileIsPassedOver) {
    world.AddPciDevice("devices/pci0000:00/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x015d);
    // With the device file gone, the only candidate lacks half of its identity.
    ASSERT_EQ(std::remove("/sys/devices/pci0000:00/0000:0b:00.0/device"), 0);
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x015d), "N/A");
}

// Of two candidates that both name the subsystem, the first in find's order
// lacks an identity file: it is passed over and the second wins.
TEST_F(SysfsPciIdentity, SecondCandidateWinsWhenTheFirstLacksAnIdentityFile) {
    for (const char* missing : {"vendor", "device"}) {
        // Each round starts from an empty tree, because the previous round deleted a file.
        ASSERT_EQ(std::system("rm -rf /sys/devices"), 0);
        world.AddPciDevice("devices/pci0000:00/0000:00:02.0/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x015d);
        world.AddPciDevice("devices/pci0000:00/0000:00:03.0/0000:0b:01.0", 0x1077, 0x2031, 0x1077, 0x015d);
        const std::vector<std::string> order = RunPipeline("find /sys -name subsystem_vendor");
        ASSERT_EQ(order.size(), 2u);
        // Cutting the path at its last slash leaves the folder of the first candidate in find's
        // order.
        const std::string first = order[0].substr(0, order[0].rfind('/'));
        ASSERT_EQ(std::remove((first + "/" + missing).c_str()), 0) << first;
        // The second entry in find's order is the expected winner, because the first now lacks one
        // file.
        const bool secondIs2532 = order[1].find("00:02.0") != std::string::npos;
        EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x015d), secondIs2532 ? "10772532" : "10772031")
            << "first lacks " << missing;
    }
}

TEST_F(SysfsPciIdentity, UnreadableIdentityGivesNA) {
    world.AddPciDevice("devices/pci0000:00/0000:0b:00.0", 0x1077, 0x2532, 0x1077, 0x015d);
    // The device file exists but is empty, which counts as unreadable rather than as a missing
    // folder.
    world.WriteFile("/sys/devices/pci0000:00/0000:0b:00.0/device", "");
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x015d), "N/A");
}

TEST_F(SysfsPciIdentity, ShellCharactersInFolderNamesAreNeverRun) {
    // The folder name holds a quote, $(...), backticks, a semicolon and a pipe. Each would run
    // "touch ran" if the name reached a shell as command text.
    const std::string folder = "devices/it's $(touch ran) `touch ran`; touch ran|/0000:0b:00.0";
    world.AddPciDevice(folder, 0x1077, 0x2532, 0x1077, 0x015d);
    EXPECT_EQ(FindPciIdInSysfs(0, 0x0b, 0, 0x1077, 0x015d), "10772532");
    // A file named ran in the working directory would mean one of those commands ran.
    EXPECT_FALSE(PathExists("ran")) << "a command hidden in a folder name ran";
}

}  // namespace
