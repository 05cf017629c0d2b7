// Whole runs of the executable on the demo machine (a QLE2562 listed in the
// catalogue and an LPe12002 that is not, behind two HBA API libraries), with
// a fake QLogic flash engine in the working directory: one table over the
// outcomes of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_hba_world.h"
#include "sandbox_run.h"

namespace {

const std::string kStart =
    "---------------------------------------------------\n"
    "Loading references...done.\n"
    "Performing discovery...\n";

// The catalogue entry for the QLE2562, whose installed boot BIOS is 2.02.
std::string Catalogue(const char* deviceId, const char* bios) {
    return std::string("<?xml version=\"1.0\"?>\n<taverin_fchba_reference><devices>") +
           "<device><type value=\"Fibre Channel HBA\"/><device_id value=\"" + deviceId +
           "\"/><model value=\"QLE2562\"/><bios value=\"" + bios +
           "\"/><duration value=\"120\"/></device></devices></taverin_fchba_reference>\n";
}

std::string FlashTail(const char* command, int code, int status) {
    return "Performing flash -- DO NOT INTERRUPT!\nExecuting flash engine: " + std::string(command) +
           "\nFlash Engine exit code: " + std::to_string(code) + "\nFlash complete [" + std::to_string(status) + "]\n";
}

// The demo machine with a catalogue of one entry (none without deviceId)
// and the fake engine, which ends as engineEnds says.
void LayFlashScene(SandboxCase& sandbox, const char* deviceId, const char* bios, const char* engineEnds) {
    LayDemoMachine(sandbox);
    std::remove(sandbox.SetupPath("work/reference.xml").c_str());
    if (deviceId) sandbox.Write("work/reference.xml", Catalogue(deviceId, bios));
    sandbox.Write("work/zorvqlafwupdate", ReadFile(std::string(FCHBA_FIXTURES) + "/engines/fake-engine"), 0644);
    sandbox.Write("work/engine-status", std::string(engineEnds) + "\n");
}

struct RunCase {
    const char* name;
    const char* deviceId;  // of the one catalogue entry; null: no reference.xml
    const char* bios;
    bool adapters;  // false: no HBA API library listed
    std::vector<std::string> words;
    const char* engineEnds;
    int status;
    const char* engine;  // the engine command as logged; null: the engine must not run
    int code;            // the engine code logged
    const char* tail;    // console after the start lines, when the engine does not run
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const char kQLE[] = "1077.2532.1077.015d";
const char kEngine[] = "./zorvqlafwupdate";

const RunCase kRuns[] = {
    {"catalogue_missing", nullptr, "", true, {"/f"}, "exit 0", 7, nullptr, 0, ""},
    {"no_adapter", kQLE, "3.00", false, {"/f"}, "exit 0", 7, nullptr, 0, "WARNING! : No supported adapters found.\n"},
    {"report",
     kQLE,
     "3.00",
     true,
     {"/d", "report.xml", "/f"},
     "exit 0",
     3,
     nullptr,
     0,
     "Generating self-discovery XML...done.\n"},
    {"nothing_to_upgrade", kQLE, "2.02", true, {}, "exit 0", 3, nullptr, 0, "NOTICE : No operation was done.\n"},
    {"downgrade_not_forced", kQLE, "2.01", true, {}, "exit 0", 3, nullptr, 0, "NOTICE : No operation was done.\n"},
    {"no_match_forced",
     "1077.2532.1077.0999",
     "3.00",
     true,
     {"/f"},
     "exit 0",
     3,
     nullptr,
     0,
     "ERROR! : No supported hardware was found.\n"},
    {"contained_id_matches", "QLE2562 family: 1077.2532.1077.015D", "3.00", true, {}, "exit 0", 1, kEngine, 0, ""},
    {"upgrade", kQLE, "3.00", true, {}, "exit 0", 1, kEngine, 0, ""},
    {"rewrite_forced", kQLE, "2.02", true, {"-f"}, "exit 1", 3, "./zorvqlafwupdate /f", 1, ""},
    {"engine_failed", kQLE, "3.00", true, {}, "exit 2", 7, kEngine, 2, ""},
    {"engine_code_passed_on", kQLE, "3.00", true, {}, "exit 11", 11, kEngine, 11, ""},
    {"engine_code_14", kQLE, "3.00", true, {}, "exit 14", 7, kEngine, 14, ""},
    {"engine_code_18", kQLE, "3.00", true, {}, "exit 18", 18, kEngine, 18, ""},
    {"engine_killed", kQLE, "3.00", true, {}, "kill KILL", 137, kEngine, 137, ""},
    {"silent_forced", kQLE, "3.00", true, {"/f", "/s"}, "exit 0", 1, "./zorvqlafwupdate /s /f", 0, ""},
};

class RunE2e : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunE2e, ConsoleLogAndStatus) {
    const RunCase& c = GetParam();
    SandboxCase sandbox;
    LayFlashScene(sandbox, c.deviceId, c.bios, c.engineEnds);
    if (!c.adapters) sandbox.Write("etc/hba.conf", "# no adapter installed\n");

    const SandboxResult r = sandbox.RunComponent(c.words);
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, c.status) << r.out;
    const std::string run = !c.deviceId ? "---------------------------------------------------\n"
                                          "Loading references...FAILED!\n"
                            : c.engine  ? kStart + FlashTail(c.engine, c.code, c.status)
                                        : kStart + c.tail;
    const bool silent = c.words.size() > 1 && c.words[1] == "/s";
    EXPECT_EQ(r.out, silent ? "" : run);
    if (!c.engine) {
        EXPECT_FALSE(r.HasWorkFile("engine-calls"));
        EXPECT_EQ(r.log, run);
        return;
    }
    EXPECT_EQ(r.WorkFile("engine-calls"), std::string(c.engine) + "\n");
    // Nothing logged is lost: the engine's three streams land, in order,
    // between "Executing" and its exit code (a shell may add its own word
    // on a killed engine).
    const size_t split = run.find("Flash Engine exit code");
    const std::string before = run.substr(0, split) + "engine stdout\nengine stderr\nengine fd3\n";
    EXPECT_EQ(r.log.substr(0, before.size()), before);
    ASSERT_GE(r.log.size(), before.size() + run.size() - split);
    EXPECT_EQ(r.log.substr(r.log.size() - (run.size() - split)), run.substr(split));
    struct stat st;
    ASSERT_EQ(stat((r.resultDir + "/work/zorvqlafwupdate").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RunE2e, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

struct LostConsoleCase {
    const char* name;
    std::vector<std::string> words;
    int status;
    std::string log;
};

void PrintTo(const LostConsoleCase& c, std::ostream* os) { *os << c.name; }

const LostConsoleCase kLostConsoles[] = {
    {"usage", {"/h"}, 3, ""},
    {"report", {"/d", "report.xml"}, 3, kStart + "Generating self-discovery XML...done.\n"},
    {"flash", {}, 1, "engine stdout\nengine stderr\nengine fd3\nFlash Engine exit code: 0\nFlash complete [1]\n"},
};

// Whether a SigIgn mask, as /proc shows it, has SIGPIPE ignored.
bool IgnoresSigpipe(const std::string& mask) { return (std::stoull(mask, nullptr, 16) >> (SIGPIPE - 1)) & 1; }

class LostConsoleE2e : public ::testing::TestWithParam<LostConsoleCase> {};

// Standard output is a pipe whose reader has gone before the run starts:
// what is lost is the console, never the status or the log, and the flash
// engine still starts with SIGPIPE at its default.
TEST_P(LostConsoleE2e, RunEndsWithItsOwnStatus) {
    const LostConsoleCase& c = GetParam();
    std::signal(SIGPIPE, SIG_DFL);  // what the run inherits, so that the console's loss could kill it
    SandboxCase sandbox;
    LayFlashScene(sandbox, kQLE, "3.00", "exit 0");
    // Descriptor 3 writes to a pipe whose reader has ended; the shell notes
    // the signals it was started with ignored.
    std::string command =
        "exec 3> >(exit 0); wait $!; sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > shell-ignored; " +
        ShellQuote(FCHBA_COMPONENT_EXE);
    for (const std::string& word : c.words) command += " " + ShellQuote(word);
    const SandboxResult r = sandbox.RunShell(command + " >&3");
    ASSERT_TRUE(r.ran) << r.err;
    ASSERT_FALSE(IgnoresSigpipe(r.WorkFile("shell-ignored")));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    const std::string& log = r.log;
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.log.size())), c.log);
    const bool flashed = r.HasWorkFile("engine-calls");
    EXPECT_EQ(flashed, c.status == 1);
    if (flashed) {
        EXPECT_FALSE(IgnoresSigpipe(r.WorkFile("engine-ignored")));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LostConsoleE2e, ::testing::ValuesIn(kLostConsoles),
                         [](const auto& info) { return std::string(info.param.name); });

// A flash on a full disk: every message the log loses is said on the
// console, and the status is the engine's.
TEST(RunE2eLog, FlashOnAFullDiskSaysWhatTheLogLost) {
    SandboxCase sandbox;
    LayFlashScene(sandbox, kQLE, "3.00", "exit 0");
    const SandboxResult r = sandbox.RunShell(FullLogDisk() + " && " + ShellQuote(FCHBA_COMPONENT_EXE));
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, 1);
    const std::string kError = "ERROR : Unable to write to log file\n";
    EXPECT_EQ(WithoutEvery(r.out, kError), kStart + FlashTail(kEngine, 0, 1));
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), kError.size() + 2)), "]\n" + kError);
    EXPECT_EQ(r.log, "");
}

// A report on a full disk: the run fails, as libxml2 says why, and leaves no
// file at the path.
TEST(RunE2eReport, FullDiskLeavesNoReport) {
    SandboxCase sandbox;
    LayDemoMachine(sandbox);
    sandbox.Write("work/reference.xml", Catalogue(kQLE, "3.00"));
    const SandboxResult r =
        sandbox.RunShell(SmallDiskAt("disk") + " && " + FillDiskAt("disk") + " && " + ShellQuote(FCHBA_COMPONENT_EXE) +
                         " /d disk/report.xml; status=$?; ls -A disk > left; exit $status");
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.out, kStart + "Generating self-discovery XML...FAILED!\ndone.\n");
    EXPECT_NE(r.err.find("I/O error : No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(r.WorkFile("left"), "filler\n");
}

struct ReportFaultCase {
    const char* name;
    const char* faults;  // settings of the preloaded faults, besides the report's path
    bool cutShort;       // under a file-size limit of 1 KB, which the report passes
    const char* before;  // shell command that lays out out/ first
    const char* err;     // standard error holds this
    const char* left;    // out/ afterwards: each name, with a link's target or a file's text
};

void PrintTo(const ReportFaultCase& c, std::ostream* os) { *os << c.name; }

// The errno numbers are Linux's on every architecture: 5 EIO, 28 ENOSPC.
const char kCloseFailed[] = "out/report.xml: Input/output error\n";
const char kTooLarge[] = "File too large";
const char kMoved[] = "moved.xml: \nreport.xml: not the run's\n";

// Lists out/ into ./left: each name, with a link's target or a file's text.
const char kListOut[] = R"sh(cd out && shopt -s nullglob && for f in *; do
    if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f: $(cat "$f")"; fi
done > ../left)sh";

// Faults that a report's file meets from outside the run, brought by a
// library preloaded into the executable: a close that fails after every
// write went through, another process that moves the file away right after
// the open and puts one of its own at the path, and a file that cannot be
// emptied.
const ReportFaultCase kReportFaults[] = {
    {"close_fails", "FCHBA_CLOSE_ERRNO=5", false, "true", kCloseFailed, ""},
    {"close_fails_through_a_link", "FCHBA_CLOSE_ERRNO=28", false, "echo old > out/t.xml && ln -s t.xml out/report.xml",
     "out/report.xml: No space left on device\n", "report.xml -> t.xml\nt.xml: \n"},
    {"close_fails_once_moved", "FCHBA_CLOSE_ERRNO=5 FCHBA_REPORT_MOVED_TO=out/moved.xml", false, "true", kCloseFailed,
     kMoved},
    {"cut_short_once_moved", "FCHBA_REPORT_MOVED_TO=out/moved.xml", true, "true", kTooLarge, kMoved},
    {"cut_short_and_not_emptied", "FCHBA_TRUNCATE_ERRNO=5", true, "true", kTooLarge, ""},
    {"close_fails_and_not_emptied", "FCHBA_CLOSE_ERRNO=5 FCHBA_TRUNCATE_ERRNO=5", false, "true", kCloseFailed, ""},
};

class ReportFaultE2e : public ::testing::TestWithParam<ReportFaultCase> {};

// A report that could not be saved whole, whether its close failed or a
// file-size limit cut it short, fails the run and is taken back from the
// run's own file alone: emptied, and removed where the path still names it,
// even when it could not be emptied. A link at the path stays, and a file
// that another process put there is not the run's to remove.
TEST_P(ReportFaultE2e, TakesBackOnlyTheRunsOwnFile) {
    const ReportFaultCase& c = GetParam();
    SandboxCase sandbox;
    LayDemoMachine(sandbox);
    std::string catalogue = Catalogue(kQLE, "3.00");  // its report passes 1 KB by a long duration
    catalogue.replace(catalogue.find("\"120\""), 5, "\"" + std::string(2000, '9') + "\"");
    sandbox.Write("work/reference.xml", catalogue);
    sandbox.Write("work/report_faults.so", ReadFile(FCHBA_REPORT_FAULTS), 0755);
    // The library is preloaded from the working directory: LD_PRELOAD cannot
    // name a path with blanks. Under AddressSanitizer it comes before the
    // sanitizer's runtime, which it does not need.
    const std::string run = std::string(c.cutShort ? "ulimit -f 1 && trap '' XFSZ && " : "") +
                            "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 " +
                            "LD_PRELOAD=$PWD/report_faults.so FCHBA_REPORT_PATH=out/report.xml " + c.faults + " " +
                            ShellQuote(FCHBA_COMPONENT_EXE) + " /d out/report.xml";
    const SandboxResult r = sandbox.RunShell("mkdir out && " + std::string(c.before) + " && (" + run +
                                             "); status=$?; " + kListOut + "; exit $status");
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.out, kStart + "Generating self-discovery XML...FAILED!\ndone.\n");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.WorkFile("left"), c.left);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReportFaultE2e, ::testing::ValuesIn(kReportFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunE2eReport, ListsTheMatchedAdapterFieldByField) {
    SandboxCase sandbox;
    LayDemoMachine(sandbox);
    sandbox.Write("work/reference.xml", Catalogue(kQLE, "3.00"));
    const SandboxResult r = sandbox.RunComponent({"/d", "out/report.xml"});
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, 7) << "the report's directory does not exist";
    EXPECT_EQ(r.out, kStart + "Generating self-discovery XML...FAILED!\ndone.\n");

    const SandboxResult written =
        sandbox.RunShell("mkdir out && " + ShellQuote(FCHBA_COMPONENT_EXE) + " /d out/report.xml");
    EXPECT_EQ(written.status, 3);
    EXPECT_EQ(written.WorkFile("out/report.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<zorv_rom_discovery version=\"2.0.0.0\">\n"
              "  <type value=\"Fibre Channel HBA\"/>\n"
              "  <alt_name value=\"\"/>\n"
              "  <version value=\"\"/>\n"
              "  <takes_effect value=\"\"/>\n"
              "  <devices>\n"
              "    <device>\n"
              "      <device_id value=\"1077.2532.1077.015d\"/>\n"
              "      <product_id value=\"QLE2562\"/>\n"
              "      <busnumber value=\"\"/>\n"
              "      <funcnumber value=\"\"/>\n"
              "      <fw_item>\n"
              "        <type value=\"Boot BIOS ROM\"/>\n"
              "        <firmware_id value=\"\"/>\n"
              "        <version value=\"3.00\"/>\n"
              "        <active_version value=\"2.02\"/>\n"
              "        <action value=\"upgrade\"/>\n"
              "        <duration value=\"120\"/>\n"
              "        <message value=\"\"/>\n"
              "        <shared value=\"no\"/>\n"
              "      </fw_item>\n"
              "    </device>\n"
              "  </devices>\n"
              "</zorv_rom_discovery>\n");
}

// A library that reports more ports than any adapter has: the adapter is
// taken as one whose attributes could not be read, and the log says so.
TEST(RunE2eDiscovery, PortCountPastTheBoundIsNotBelieved) {
    SandboxCase sandbox;
    LayDemoMachine(sandbox);
    sandbox.Write("work/reference.xml", Catalogue(kQLE, "3.00"));
    const std::string fixture = "usr/lib/libqlsdm.so.fixture";
    sandbox.Write(fixture, ReadFile(sandbox.SetupPath(fixture)) + "ports 4294967295\n");

    const SandboxResult r = sandbox.RunComponent({});
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, 3);
    const std::string warning =
        "WARNING! : Adapter qlogic-QLE2562-0 reports 4294967295 ports, more than 256: its attributes are not used.\n";
    EXPECT_EQ(r.out, kStart + "MRA get returned failed status!\n" + warning + "NOTICE : No operation was done.\n");
    EXPECT_EQ(r.log, kStart + warning + "NOTICE : No operation was done.\n");
}

// A vendor library that reports control bytes: the report shows them as
// control pictures instead of holding bytes that no XML parser reads.
TEST(RunE2eReport, ControlBytesFromTheVendorLibraryAreShownVisibly) {
    SandboxCase sandbox;
    LayDemoMachine(sandbox);
    sandbox.Write("work/reference.xml", Catalogue(kQLE, "3.00"));
    const std::string fixture = "usr/lib/libqlsdm.so.fixture";
    std::string adapter = ReadFile(sandbox.SetupPath(fixture));
    adapter.replace(adapter.find("attr Model QLE2562"), 18, "attr Model QLE\x01");
    adapter.replace(adapter.find("attr OptionROMVersion 2.02"), 26,
                    "attr OptionROMVersion 1\x1b"
                    "2");
    sandbox.Write(fixture, adapter);

    const SandboxResult r = sandbox.RunComponent({"/s", "/d", "report.xml"});
    ASSERT_TRUE(r.ran) << r.err;
    EXPECT_EQ(r.status, 3);
    const std::string report = r.WorkFile("report.xml");
    EXPECT_NE(report.find("<product_id value=\"QLE&#x2401;\"/>"), std::string::npos) << report;
    EXPECT_NE(report.find("<active_version value=\"1&#x241B;2\"/>"), std::string::npos) << report;
}

}  // namespace
