#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "sandbox_run.h"
#include "test_component.h"
#include "xml_allocation_failure.h"

namespace {

TEST(DiscoveryReport, EmptyRecordHasHeaderAndEmptyDevices) {
    TestCmp cmp;
    cmp.discoveryXmlPath = "report.xml";
    ASSERT_TRUE(cmp.WriteDiscoveryXml());
    EXPECT_EQ(ReadFile("report.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<zorv_rom_discovery version=\"2.0.0.0\">\n"
              "  <type value=\"\"/>\n"
              "  <alt_name value=\"\"/>\n"
              "  <version value=\"\"/>\n"
              "  <takes_effect value=\"\"/>\n"
              "  <devices/>\n"
              "</zorv_rom_discovery>\n");
}

CFwItem Item(const wchar_t* type, const wchar_t* version, const wchar_t* active, const wchar_t* action,
             const wchar_t* shared) {
    CFwItem item;
    item.type = type;
    item.version = version;
    item.active_version = active;
    item.action = action;
    item.duration = L"120";
    item.shared = shared;
    return item;
}

// Two devices, the second with two items, and catalogue bytes to escape.
CDiscovery TwoDevices() {
    CDiscovery discovery;
    // The UTF-8 bytes of "é" as the catalogue reader widens them.
    discovery.type = std::wstring{L'H', L'B', L'A', wchar_t(-61), wchar_t(-87)};
    discovery.osName = L"rhel5";  // never written
    CDevice first;
    first.device_id = L"1077.2532.1077.015d";
    first.product_id = L"QLE2562 \"dual\" & <co>";
    first.fw_items.push_back(Item(L"Boot BIOS ROM", L"3.00", L"2.10", L"upgrade", L"no"));
    CDevice second;
    second.device_id = L"10df.fe00.10df.fe00";
    second.product_id = L"LPe12002";
    second.fw_items.push_back(Item(L"Firmware", L"2.01", L"2.01", L"rewrite", L"no"));
    second.fw_items.push_back(Item(L"Boot BIOS ROM", L"5.1", L"6.0", L"downgrade", L""));
    discovery.devices = {first, second};
    return discovery;
}

TEST(DiscoveryReport, TwoDevicesInOrderWithCatalogueBytes) {
    TestCmp cmp;
    cmp.discoveryXmlPath = "report.xml";
    cmp.discovery = TwoDevices();

    ASSERT_TRUE(cmp.WriteDiscoveryXml());
    const std::string item1 =
        "        <type value=\"Boot BIOS ROM\"/>\n"
        "        <firmware_id value=\"\"/>\n"
        "        <version value=\"3.00\"/>\n"
        "        <active_version value=\"2.10\"/>\n"
        "        <action value=\"upgrade\"/>\n"
        "        <duration value=\"120\"/>\n"
        "        <message value=\"\"/>\n"
        "        <shared value=\"no\"/>\n";
    EXPECT_EQ(ReadFile("report.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<zorv_rom_discovery version=\"2.0.0.0\">\n"
              "  <type value=\"HBA&#xE9;\"/>\n"  // no encoding declared: a character reference
              "  <alt_name value=\"\"/>\n"
              "  <version value=\"\"/>\n"
              "  <takes_effect value=\"\"/>\n"
              "  <devices>\n"
              "    <device>\n"
              "      <device_id value=\"1077.2532.1077.015d\"/>\n"
              "      <product_id value=\"QLE2562 &quot;dual&quot; &amp; &lt;co&gt;\"/>\n"
              "      <busnumber value=\"\"/>\n"
              "      <funcnumber value=\"\"/>\n"
              "      <fw_item>\n" +
                  item1 +
                  "      </fw_item>\n"
                  "    </device>\n"
                  "    <device>\n"
                  "      <device_id value=\"10df.fe00.10df.fe00\"/>\n"
                  "      <product_id value=\"LPe12002\"/>\n"
                  "      <busnumber value=\"\"/>\n"
                  "      <funcnumber value=\"\"/>\n"
                  "      <fw_item>\n"
                  "        <type value=\"Firmware\"/>\n"
                  "        <firmware_id value=\"\"/>\n"
                  "        <version value=\"2.01\"/>\n"
                  "        <active_version value=\"2.01\"/>\n"
                  "        <action value=\"rewrite\"/>\n"
                  "        <duration value=\"120\"/>\n"
                  "        <message value=\"\"/>\n"
                  "        <shared value=\"no\"/>\n"
                  "      </fw_item>\n"
                  "      <fw_item>\n"
                  "        <type value=\"Boot BIOS ROM\"/>\n"
                  "        <firmware_id value=\"\"/>\n"
                  "        <version value=\"5.1\"/>\n"
                  "        <active_version value=\"6.0\"/>\n"
                  "        <action value=\"downgrade\"/>\n"
                  "        <duration value=\"120\"/>\n"
                  "        <message value=\"\"/>\n"
                  "        <shared value=\"\"/>\n"
                  "      </fw_item>\n"
                  "    </device>\n"
                  "  </devices>\n"
                  "</zorv_rom_discovery>\n");
}

TEST(DiscoveryReport, ReplacesAnExistingFile) {
    std::ofstream("report.xml") << "stale stale stale stale stale stale stale stale stale stale stale";
    TestCmp cmp;
    cmp.discoveryXmlPath = "report.xml";
    ASSERT_TRUE(cmp.WriteDiscoveryXml());
    EXPECT_EQ(ReadFile("report.xml").rfind("<?xml", 0), 0u);
    EXPECT_EQ(ReadFile("report.xml").find("stale"), std::string::npos);
}

TEST(DiscoveryReport, UnwritablePathIsAFailure) {
    TestCmp cmp;
    cmp.discoveryXmlPath = "missing/dir/report.xml";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cmp.WriteDiscoveryXml());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "missing/dir/report.xml: No such file or directory\n");
}

// A value longer than the buffer libxml2 formats into, which it must grow
// (and write out before the end).
const std::wstring kLongValue(9000, L'&');

// A full disk, whether libxml2 meets it while it formats or at the end, is a
// report that could not be saved, not memory running out.
TEST(DiscoveryReport, ShortWriteIsAFailure) {
    for (const std::wstring& message : {std::wstring(), kLongValue}) {
        TestCmp cmp;
        cmp.discovery = TwoDevices();
        cmp.discovery.devices[0].fw_items[0].message = message;
        cmp.discoveryXmlPath = "/dev/full";  // opens, then every write fails
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(cmp.WriteDiscoveryXml()) << message.size();
        EXPECT_NE(::testing::internal::GetCapturedStderr(), "");  // libxml2's own report
    }
}

struct FullDiskCase {
    const char* name;
    std::string make;     // shell command run once a 4 KB disk is mounted on ./disk
    const char* path;     // the report's path
    mode_t stays;         // the kind of file still at the path afterwards; 0: none
    const char* emptied;  // a file that the report reached, empty afterwards; null: none
    bool longReport;      // longer than the disk holds; else short enough for one buffer
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

const std::string kFillDisk = FillDiskAt("disk");

const FullDiskCase kFullDisks[] = {
    {"full_from_the_start", kFillDisk, "disk/report.xml", 0, nullptr, true},
    {"full_at_the_last_write", kFillDisk, "disk/report.xml", 0, nullptr, false},
    {"filled_part_way", "true", "disk/report.xml", 0, nullptr, true},
    {"through_a_link", "echo old > disk/target.xml && ln -s disk/target.xml report.at", "report.at", S_IFLNK,
     "disk/target.xml", true},
};

class FullDiskReportTest : public ::testing::TestWithParam<FullDiskCase> {
protected:
    void SetUp() override { ASSERT_EQ(std::system(("rm -rf disk report.at && " + SmallDiskAt("disk")).c_str()), 0); }
    void TearDown() override { EXPECT_EQ(std::system("umount disk"), 0); }
};

// A report that a full disk cut short, whether nothing of it or a part
// reached the file, and whether the disk was full while libxml2 wrote or
// only for its last write, is no report: it fails, and what is left at the
// path is what a report cut short by memory leaves.
TEST_P(FullDiskReportTest, LeavesNoPartOfTheReport) {
    const FullDiskCase& c = GetParam();
    ASSERT_EQ(std::system(c.make.c_str()), 0);
    TestCmp cmp;
    cmp.discovery = TwoDevices();
    if (c.longReport) cmp.discovery.devices[1].fw_items[1].message = kLongValue;
    cmp.discoveryXmlPath = c.path;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cmp.WriteDiscoveryXml());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("No space left on device"), std::string::npos);
    struct stat st;
    if (c.stays) {
        ASSERT_EQ(lstat(c.path, &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.stays);
    } else {
        EXPECT_NE(lstat(c.path, &st), 0) << ReadFile(c.path).size() << " bytes left";
    }
    if (c.emptied) {
        EXPECT_EQ(ReadFile(c.emptied), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Places, FullDiskReportTest, ::testing::ValuesIn(kFullDisks),
                         [](const auto& info) { return std::string(info.param.name); });

size_t OpenDescriptors() {
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return static_cast<size_t>(std::distance(std::filesystem::begin(fds), std::filesystem::end(fds)));
}

// The report's file is closed again, whether the report was written or not.
TEST(DiscoveryReport, LeavesNoDescriptorOpen) {
    for (const char* path : {"report.xml", "/dev/full"}) {
        TestCmp cmp;
        cmp.discoveryXmlPath = path;
        const size_t before = OpenDescriptors();
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) cmp.WriteDiscoveryXml();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(OpenDescriptors(), before) << path;
    }
}

class ReportPathTest : public ::testing::TestWithParam<const char*> {};

// The path names a file relative to the working directory, as it is: no
// percent escape is decoded and "-" is no standard output.
TEST_P(ReportPathTest, WritesExactlyTheNamedFile) {
    ASSERT_EQ(std::system("mkdir -p b"), 0);  // where "b%2Fc.xml" decoded would lead
    TestCmp cmp;
    cmp.discoveryXmlPath = GetParam();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(cmp.WriteDiscoveryXml());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(GetParam()).rfind("<?xml version=\"1.0\"?>\n<zorv_rom_discovery", 0), 0u);
    EXPECT_EQ(std::system("test -z \"$(ls -A b)\""), 0) << "a decoded name was written";
}

INSTANTIATE_TEST_SUITE_P(Names, ReportPathTest, ::testing::Values("a%41.xml", "b%2Fc.xml", "-"));

// A vendor library may hand over control bytes; XML cannot carry them, so the
// report shows each as its control picture and stays well-formed.
TEST(DiscoveryReport, ControlBytesBecomeVisibleStandIns) {
    TestCmp cmp;
    cmp.discoveryXmlPath = "report.xml";
    CDevice device;
    device.product_id = L"\x01";
    device.busnumber = std::wstring(L"a\tb\nc\rd\x7f") + wchar_t(0x11f);  // allowed bytes, and a low byte of 0x1f
    CFwItem item;
    item.active_version =
        L"1\x1b"
        L"2\x1f";
    device.fw_items.push_back(item);
    cmp.discovery.devices.push_back(device);
    ASSERT_TRUE(cmp.WriteDiscoveryXml());

    const std::string report = ReadFile("report.xml");
    EXPECT_NE(report.find("<product_id value=\"&#x2401;\"/>"), std::string::npos) << report;
    EXPECT_NE(report.find("<busnumber value=\"a&#9;b&#10;c&#13;d\x7f&#x241F;\"/>"), std::string::npos) << report;
    EXPECT_NE(report.find("<active_version value=\"1&#x241B;2&#x241F;\"/>"), std::string::npos) << report;
    xmlDoc* parsed =
        xmlReadMemory(report.data(), static_cast<int>(report.size()), "report.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(parsed, nullptr) << "the report is not well-formed";
    xmlFreeDoc(parsed);
}

class ReportMemoryTest : public ::testing::TestWithParam<SweepMode> {};

bool Exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// Memory running out at any of libxml2's allocations while the report is
// built or saved: the report is written whole, or the write ends as memory
// running out does and leaves no file. Only a document that cannot even be
// created is a report that could not be made, as before.
TEST_P(ReportMemoryTest, ReportIsWholeOrRunsOutOfMemory) {
    const XmlAllocationFailure::Mode mode = GetParam().mode;
    TestCmp cmp;
    cmp.discovery = TwoDevices();
    cmp.discovery.devices[1].fw_items[1].message = kLongValue;
    cmp.discoveryXmlPath = "report.xml";
    std::remove("report.xml");
    ASSERT_TRUE(cmp.WriteDiscoveryXml());
    const std::string whole = ReadFile("report.xml");
    long documentCalls = 0, calls = 0;
    {
        const XmlAllocationFailure counting(0, mode);
        xmlFreeDoc(xmlNewDoc(nullptr));
        documentCalls = counting.Calls();
        ASSERT_TRUE(cmp.WriteDiscoveryXml());
        calls = counting.Calls() - documentCalls;
    }
    int ranOut = 0;
    for (long n = 1; n <= calls; ++n) {
        std::remove("report.xml");
        bool written = false, failed = false;
        ::testing::internal::CaptureStderr();  // libxml2's own reports
        try {
            const XmlAllocationFailure failure(n, mode);
            written = cmp.WriteDiscoveryXml();
            failed = !written;
        } catch (const std::bad_alloc&) {
            ++ranOut;
        }
        ::testing::internal::GetCapturedStderr();
        if (written) {
            EXPECT_EQ(ReadFile("report.xml"), whole) << "allocation " << n;
        } else {
            EXPECT_FALSE(Exists("report.xml")) << "allocation " << n;
        }
        EXPECT_FALSE(failed && n > documentCalls) << "allocation " << n << " made no report";
    }
    EXPECT_GT(ranOut, 0);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, ReportMemoryTest, ::testing::ValuesIn(kSweepModes),
                         [](const auto& info) { return std::string(info.param.name); });

// libxml2 keeps its last error until something clears it: one left from
// running out of memory earlier says nothing of a report built whole.
TEST(DiscoveryReport, EarlierMemoryErrorDoesNotRefuseTheReport) {
    ::testing::internal::CaptureStderr();
    {
        const XmlAllocationFailure failure(1, XmlAllocationFailure::OnlyThe);
        EXPECT_EQ(xmlNewDoc(nullptr), nullptr);
    }
    ::testing::internal::GetCapturedStderr();
    TestCmp cmp;
    cmp.discoveryXmlPath = "report.xml";
    EXPECT_TRUE(cmp.WriteDiscoveryXml());
}

struct CutShortCase {
    const char* name;
    const char* make;     // shell command that puts something at ./report.at
    mode_t stays;         // the kind of file still at ./report.at afterwards
    const char* emptied;  // a file that the format reached, empty afterwards; null: none
};

void PrintTo(const CutShortCase& c, std::ostream* os) { *os << c.name; }

const CutShortCase kCutShort[] = {
    {"fifo", "mkfifo report.at", S_IFIFO, nullptr},
    {"link_to_a_file", "echo old > target.xml && ln -s target.xml report.at", S_IFLNK, "target.xml"},
};

class CutShortReportTest : public ::testing::TestWithParam<CutShortCase> {};

// Memory running out at any of libxml2's allocations while it formats
// (many devices before a long value make it write part of the report first):
// what the path names is not the report's own file, and stays; a file
// reached through a link is left with no part of a report.
TEST_P(CutShortReportTest, LeavesWhatThePathNamesWithNoPartOfAReport) {
    const CutShortCase& c = GetParam();
    TestCmp cmp;
    cmp.discovery = TwoDevices();
    const std::vector<CDevice> two = cmp.discovery.devices;
    for (int i = 0; i < 3; ++i) cmp.discovery.devices.insert(cmp.discovery.devices.end(), two.begin(), two.end());
    cmp.discovery.devices.back().fw_items.back().message = kLongValue;
    long built = 0, saved = 0;  // libxml2's allocations before it formats, and after
    {
        const XmlAllocationFailure counting(0, XmlAllocationFailure::OnlyThe);
        cmp.discoveryXmlPath = "missing/report.xml";
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(cmp.WriteDiscoveryXml());
        ::testing::internal::GetCapturedStderr();
        built = counting.Calls();
        cmp.discoveryXmlPath = "report.xml";
        ASSERT_TRUE(cmp.WriteDiscoveryXml());
        saved = counting.Calls() - built;
    }
    cmp.discoveryXmlPath = "report.at";
    int ranOut = 0;
    for (long n = built + 1; n <= saved; ++n) {
        ASSERT_EQ(std::system("rm -rf report.at target.xml"), 0);
        ASSERT_EQ(std::system(c.make), 0);
        const int reader = open("report.at", O_RDONLY | O_NONBLOCK);  // a FIFO writer's open does not wait
        ASSERT_GE(reader, 0);
        if (c.stays == S_IFIFO) {  // room for the whole report: nobody reads it
            ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 256 * 1024), 0);
        }
        ::testing::internal::CaptureStderr();
        try {
            const XmlAllocationFailure failure(n, XmlAllocationFailure::OnlyThe);
            cmp.WriteDiscoveryXml();
        } catch (const std::bad_alloc&) {
            ++ranOut;
            struct stat st;
            ASSERT_EQ(lstat("report.at", &st), 0) << "allocation " << n;
            EXPECT_EQ(st.st_mode & S_IFMT, c.stays) << "allocation " << n;
            if (c.emptied) {
                EXPECT_EQ(ReadFile(c.emptied), "") << "allocation " << n;
            }
        }
        ::testing::internal::GetCapturedStderr();
        close(reader);
    }
    EXPECT_GT(ranOut, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, CutShortReportTest, ::testing::ValuesIn(kCutShort),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
