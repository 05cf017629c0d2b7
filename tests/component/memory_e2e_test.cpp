// Whole runs of the executable on the demo machine in which memory runs out:
// an allocator preloaded into the executable refuses the n-th allocation,
// for every n of the run, either that one alone or every allocation from it
// on, whoever makes it. Counting libxml2's allocations only, whatever n is,
// the run does its work whole or ends as memory running out does, with 7
// and the reason on standard error and in the log; it never goes on with a
// catalogue or a report in part, and never leaves a report behind that it
// did not finish. Counting every allocation, a run whose work was done ends
// with the status of that work.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "fake_hba_world.h"
#include "sandbox_run.h"

namespace {

const char kReason[] = "ERROR! : Memory ran out; the run could not be made.\n";
const char kLoading[] = "---------------------------------------------------\nLoading references...";
const char kGenerating[] = "Generating self-discovery XML...";

// Runs the executable once with no refusal (n 0), counting the allocations
// (libxml2's alone where FCHBA_FAIL_CALLER says so), then once for each of
// them, keeping each run's streams, log, status and report under sweep/.
// The allocator is preloaded from the sandbox's working directory:
// LD_PRELOAD cannot name a path with blanks.
const char kSweep[] = R"sh(set -u
exe=$1; shift
cp "$1" failing_allocator.so && shift || exit
export FCHBA_FAIL_PROGRAM=$(basename "$exe")
mkdir sweep
run() {
    rm -f report.xml && : > /var/orbil/Component.log
    FCHBA_FAIL_AT=$1 LD_PRELOAD=$PWD/failing_allocator.so "$exe" "${words[@]}" > sweep/$1.out 2> sweep/$1.err
    echo $? > sweep/$1.status
    cp /var/orbil/Component.log sweep/$1.log
    if [ -e report.xml ]; then mv report.xml sweep/$1.report; fi
}
words=("$@")
FCHBA_FAIL_COUNT=$PWD/sweep/calls run 0
for n in $(seq 1 "$(cat sweep/calls)"); do run "$n"; done
)sh";

struct RunResult {
    int status = 0;
    std::string out, err, log, report;
    bool reported = false;
};

RunResult RunOf(const SandboxResult& r, long n) {
    const std::string name = "sweep/" + std::to_string(n);
    return {std::atoi(r.WorkFile(name + ".status").c_str()),
            r.WorkFile(name + ".out"),
            r.WorkFile(name + ".err"),
            r.WorkFile(name + ".log"),
            r.WorkFile(name + ".report"),
            r.HasWorkFile(name + ".report")};
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

enum class Outcome {
    Whole,             // as the run with no refusal
    RanOut,            // 7 and the reason, nothing left half done
    CatalogueRefused,  // 7 and "FAILED!": libxml2 gave up on the catalogue with an error of another kind
    NoDocument,        // the report's document itself could not be created: "FAILED!", "done." and 7
    Unexpected,
};

// What the run did, judged against the run with no refusal. The log holds
// what the console held: it needs no memory to write it.
Outcome Judge(const RunResult& run, const RunResult& normal) {
    if (run.status == normal.status && run.out == normal.out && run.log == normal.log &&
        run.reported == normal.reported && run.report == normal.report)
        return Outcome::Whole;
    if (run.reported || run.status != 7) return Outcome::Unexpected;
    if (EndsWith(run.err, kReason) && StartsWith(normal.out, run.out) && EndsWith(run.log, kReason)) {
        // The reason stands on a line of its own after what was logged.
        const std::string before = run.log.substr(0, run.log.size() - std::strlen(kReason));
        const bool ownLine = before.empty() || before.back() == '\n';
        const bool prefix =
            StartsWith(normal.log, before) || StartsWith(normal.log, before.substr(0, before.size() - 1));
        return ownLine && prefix ? Outcome::RanOut : Outcome::Unexpected;
    }
    const std::string refused = std::string(kLoading) + "FAILED!\n";
    if (run.out == refused && run.log == refused) return Outcome::CatalogueRefused;
    const size_t generating = normal.out.find(kGenerating);
    if (generating != std::string::npos) {
        const std::string failed = normal.out.substr(0, generating) + kGenerating + "FAILED!\ndone.\n";
        if (run.out == failed && run.log == failed) return Outcome::NoDocument;
    }
    return Outcome::Unexpected;
}

struct SweepCase {
    const char* name;
    std::vector<std::string> words;
    bool onward;         // every allocation fails from the n-th on
    const char* caller;  // only the allocations made from here count; null: every one
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

const char kNoPreload[] =
    "AddressSanitizer's runtime must come first among the executable's libraries, so no allocator can be "
    "preloaded before it; the plain build runs this";

// Before each test, sweeps its case in a sandbox, r, with one run for each
// counted allocation, and checks the sweep itself: the run with no refusal,
// normal, did its work, and calls allocations were counted.
class SweepTest : public ::testing::TestWithParam<SweepCase> {
protected:
    void SetUp() override;

    SandboxResult r;
    RunResult normal;
    long calls = 0;
};

void SweepTest::SetUp() {
    if (kAddressSanitizerBuild) GTEST_SKIP() << kNoPreload;
    const SweepCase& c = GetParam();
    SandboxCase box;
    LayDemoMachine(box);
    box.Write("work/sweep.sh", kSweep);
    std::string command = "FCHBA_FAIL_ONWARD=" + std::string(c.onward ? "1" : "0") + " ";
    if (c.caller) command += "FCHBA_FAIL_CALLER=" + ShellQuote(c.caller) + " ";
    command += "bash sweep.sh " + ShellQuote(FCHBA_COMPONENT_EXE) + " " + ShellQuote(FCHBA_FAILING_ALLOCATOR);
    for (const std::string& word : c.words) command += " " + ShellQuote(word);
    r = box.RunShell(command);
    ASSERT_TRUE(r.ran) << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    normal = RunOf(r, 0);
    ASSERT_EQ(normal.status, c.words.empty() ? 1 : 3) << normal.out << normal.err;
    calls = std::atol(r.WorkFile("sweep/calls").c_str());
    ASSERT_GT(calls, 0) << "no allocation was counted";
}

// A report and a flash, each with one refusal and with memory gone for good,
// counting the allocations made from caller (null: every one).
std::vector<SweepCase> SweepsCounting(const char* caller) {
    return {
        {"report_one_refusal", {"/d", "report.xml"}, false, caller},
        {"report_memory_gone", {"/d", "report.xml"}, true, caller},
        {"flash_one_refusal", {}, false, caller},
        {"flash_memory_gone", {}, true, caller},
    };
}

class MemoryE2e : public SweepTest {};

TEST_P(MemoryE2e, RunIsWholeOrEndsAsMemoryRunningOut) {
    const SweepCase& c = GetParam();
    int ranOutReading = 0, ranOutReporting = 0;
    for (long n = 1; n <= calls; ++n) {
        const RunResult run = RunOf(r, n);
        const Outcome outcome = Judge(run, normal);
        EXPECT_NE(outcome, Outcome::Unexpected) << "allocation " << n << ": status " << run.status << "\n--- stdout\n"
                                                << run.out << "--- stderr\n"
                                                << run.err << "--- log\n"
                                                << run.log << "--- report\n"
                                                << run.report;
        EXPECT_FALSE(c.onward && outcome == Outcome::CatalogueRefused)
            << "allocation " << n << ": memory gone for good is not a catalogue refused";
        if (outcome != Outcome::RanOut) continue;
        ranOutReading += EndsWith(run.out, kLoading);
        ranOutReporting += EndsWith(run.out, kGenerating);
    }
    EXPECT_GT(ranOutReading, 0);
    if (!c.words.empty()) {
        EXPECT_GT(ranOutReporting, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, MemoryE2e, ::testing::ValuesIn(SweepsCounting("libxml2")),
                         [](const auto& info) { return std::string(info.param.name); });

// What the demo's engine writes into the log, through the shell, when it has
// run; it always ends with 0.
const char kEngineRan[] = "zorvqlafwupdate (simulated)";

class WorkDoneE2e : public SweepTest {};

// Memory that runs out once the work is done, while the run says so, does not
// undo it: an update manager would retry a flash that succeeded, or take a
// whole report for none.
TEST_P(WorkDoneE2e, EndsWithTheStatusOfTheWorkDone) {
    const SweepCase& c = GetParam();
    const bool flash = c.words.empty();
    ASSERT_EQ(flash, normal.log.find(kEngineRan) != std::string::npos) << normal.log;
    int done = 0;
    for (long n = 1; n <= calls; ++n) {
        const RunResult run = RunOf(r, n);
        const bool workDone =
            flash ? run.log.find(kEngineRan) != std::string::npos : run.reported && run.report == normal.report;
        if (!workDone) continue;
        ++done;
        EXPECT_EQ(run.status, normal.status) << "allocation " << n << "\n--- stdout\n"
                                             << run.out << "--- stderr\n"
                                             << run.err << "--- log\n"
                                             << run.log;
    }
    if (!c.onward) {
        EXPECT_GT(done, 0) << "no refusal left the work done";
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, WorkDoneE2e, ::testing::ValuesIn(SweepsCounting(nullptr)),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
