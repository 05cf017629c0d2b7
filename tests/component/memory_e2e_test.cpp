// Whole runs of the executable on the demo machine in which memory runs out
// inside libxml2: an allocator preloaded into the executable refuses the
// n-th of libxml2's allocations, for every n of the run, either that one
// alone or every allocation from it on, whoever makes it. Whatever n is, the
// run does its work whole or ends as memory running out does, with 7 and the
// reason on standard error and in the log; it never goes on with a catalogue
// or a report in part, and never leaves a report behind that it did not
// finish.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address_sanitizer.h"
#include "fake_hba_world.h"
#include "sandbox_run.h"

namespace {

const char kReason[] = "ERROR! : Memory ran out; the run could not be made.\n";
// The log's own word for a message it could not write, on standard output:
// with memory gone for good, the log cannot open its file either.
const char kLogComplaint[] = "ERROR : Unable to write to log file\n";
const char kLoading[] = "---------------------------------------------------\nLoading references...";
const char kGenerating[] = "Generating self-discovery XML...";

// Runs the executable once with no refusal (n 0), counting libxml2's
// allocations, then once for each of them, keeping each run's streams, log,
// status and report under sweep/. The allocator is preloaded from the
// sandbox's working directory: LD_PRELOAD cannot name a path with blanks.
const char kSweep[] = R"sh(set -u
exe=$1; shift
cp "$1" failing_allocator.so && shift || exit
export FCHBA_FAIL_PROGRAM=$(basename "$exe") FCHBA_FAIL_CALLER=libxml2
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
    int status;
    std::string out, err, log, report;
    bool reported;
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

std::string WithoutLogComplaints(const std::string& out) { return WithoutEvery(out, kLogComplaint); }

enum class Outcome {
    Whole,             // as the run with no refusal
    RanOut,            // 7 and the reason, nothing left half done
    CatalogueRefused,  // 7 and "FAILED!": libxml2 gave up on the catalogue with an error of another kind
    NoDocument,        // the report's document itself could not be created: "FAILED!", "done." and 7
    Unexpected,
};

// What the run did, judged against the run with no refusal. The log holds
// the console's messages, or, where the log said it could not write, the
// first of them.
Outcome Judge(const RunResult& run, const RunResult& normal) {
    const std::string out = WithoutLogComplaints(run.out);
    const bool logged = out == run.out;
    const auto logIs = [&](const std::string& console) {
        return logged ? run.log == console : StartsWith(console, run.log);
    };
    if (run.status == normal.status && out == normal.out && logIs(normal.log) && run.reported == normal.reported &&
        run.report == normal.report)
        return Outcome::Whole;
    if (run.reported || run.status != 7) return Outcome::Unexpected;
    if (EndsWith(run.err, kReason) && StartsWith(normal.out, out) && EndsWith(run.log, kReason)) {
        // The reason stands on a line of its own after what was logged.
        const std::string before = run.log.substr(0, run.log.size() - std::strlen(kReason));
        const bool ownLine = before.empty() || before.back() == '\n';
        const bool prefix =
            StartsWith(normal.log, before) || StartsWith(normal.log, before.substr(0, before.size() - 1));
        return ownLine && prefix ? Outcome::RanOut : Outcome::Unexpected;
    }
    if (out == std::string(kLoading) + "FAILED!\n" && logIs(out)) return Outcome::CatalogueRefused;
    const size_t generating = normal.out.find(kGenerating);
    if (generating != std::string::npos) {
        const std::string failed = normal.out.substr(0, generating) + kGenerating + "FAILED!\ndone.\n";
        if (out == failed && logIs(failed)) return Outcome::NoDocument;
    }
    return Outcome::Unexpected;
}

struct SweepCase {
    const char* name;
    std::vector<std::string> words;
    bool onward;  // every allocation fails from the n-th of libxml2's on
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

const SweepCase kSweeps[] = {
    {"report_one_refusal", {"/d", "report.xml"}, false},
    {"report_memory_gone", {"/d", "report.xml"}, true},
    {"flash_one_refusal", {}, false},
    {"flash_memory_gone", {}, true},
};

class MemoryE2e : public ::testing::TestWithParam<SweepCase> {};

TEST_P(MemoryE2e, RunIsWholeOrEndsAsMemoryRunningOut) {
    if (kAddressSanitizerBuild)
        GTEST_SKIP() << "AddressSanitizer's runtime must come first among the executable's libraries, so no "
                        "allocator can be preloaded before it; the plain build runs this";
    const SweepCase& c = GetParam();
    SandboxCase box;
    LayDemoMachine(box);
    box.Write("work/sweep.sh", kSweep);
    std::string command = "FCHBA_FAIL_ONWARD=" + std::string(c.onward ? "1" : "0") + " bash sweep.sh " +
                          ShellQuote(FCHBA_COMPONENT_EXE) + " " + ShellQuote(FCHBA_FAILING_ALLOCATOR);
    for (const std::string& word : c.words) command += " " + ShellQuote(word);
    const SandboxResult r = box.RunShell(command);
    ASSERT_TRUE(r.ran) << r.err;
    ASSERT_EQ(r.status, 0) << r.err;

    const RunResult normal = RunOf(r, 0);
    ASSERT_EQ(normal.status, c.words.empty() ? 1 : 3) << normal.out << normal.err;
    const long calls = std::atol(r.WorkFile("sweep/calls").c_str());
    ASSERT_GT(calls, 0) << "no allocation of libxml2's was seen";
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
        const std::string out = WithoutLogComplaints(run.out);
        ranOutReading += EndsWith(out, kLoading);
        ranOutReporting += EndsWith(out, kGenerating);
    }
    EXPECT_GT(ranOutReading, 0);
    if (!c.words.empty()) {
        EXPECT_GT(ranOutReporting, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, MemoryE2e, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
