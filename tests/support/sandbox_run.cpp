/*
 * Sets up and runs sandboxed test cases. SandboxCase wipes and remakes a per-test tree under the
 * scratch directory, and Write and MakeDir fill its setup folder before a run. RunShell starts the
 * sandbox script with that setup and a fresh result folder, reading standard output through a pipe
 * and standard error from a file. It then takes the exit status and log from what the sandbox left
 * in the result folder. The free functions build shell commands and quote words for those runs.
 */
#include "sandbox_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string SmallDiskAt(const std::string& directory) {
    const std::string dir = ShellQuote(directory);
    // The 4 KB size is what lets FillDiskAt's 1 MB write run out of space.
    return "mkdir -p " + dir + " && mount -t tmpfs -o size=4k full " + dir;
}

std::string FillDiskAt(const std::string& directory) {
    const std::string filler = ShellQuote(directory + "/filler");
    // head fails once the disk is full, so the group's status comes from test -s: it succeeds only
    // if the filler got some bytes before space ran out.
    return "{ head -c 1M /dev/zero > " + filler + "; test -s " + filler + "; } 2>/dev/null";
}

std::string FullLogDisk() {
    return SmallDiskAt("/var/orbil") + " && touch /var/orbil/Component.log && " + FillDiskAt("/var/orbil");
}

std::string ShellQuote(const std::string& word) {
    std::string q = "'";
    for (char c : word) {
        // Each quote closes the quoted word, adds an escaped quote and reopens it, so it's becomes
        // 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failing ASSERT only returns from this helper, so the caller carries on after recording the
// failure.
static void RunOrFail(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

static std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "no-test";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // A slash in a parameterized test's name would otherwise nest the case's folder one level
    // deeper.
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

SandboxCase::SandboxCase(const std::string& tag)
    : root_(std::string(FCHBA_TEST_SCRATCH) + "/" + CurrentTestName() + (tag.empty() ? "" : "." + tag)) {
    // Wiping first keeps files from an earlier run of the same test out of this one, and
    // setup/work exists even when nothing is written there.
    RunOrFail("rm -rf " + ShellQuote(root_) + " && mkdir -p " + ShellQuote(root_ + "/setup/work"));
}

std::string SandboxCase::SetupPath(const std::string& path) const { return root_ + "/setup/" + path; }

void SandboxCase::MakeDir(const std::string& path) { RunOrFail("mkdir -p " + ShellQuote(SetupPath(path))); }

void SandboxCase::Write(const std::string& path, const std::string& content, int mode) {
    const std::string full = SetupPath(path);
    RunOrFail("mkdir -p \"$(dirname " + ShellQuote(full) + ")\"");
    std::ofstream(full, std::ios::binary) << content;
    chmod(full.c_str(), static_cast<mode_t>(mode));
}

SandboxResult SandboxCase::RunShell(const std::string& command) const {
    SandboxResult r;
    r.resultDir = root_ + "/result";
    const std::string errFile = root_ + "/stderr";
    // Without this, a status file from an earlier run could set ran for a run that never started.
    RunOrFail("rm -rf " + ShellQuote(r.resultDir));
    const std::string line = ShellQuote(FCHBA_SANDBOX) + (withoutLogDirectory_ ? " --no-orbil" : "") + " --setup " +
                             ShellQuote(root_ + "/setup") + " --result " + ShellQuote(r.resultDir) + " -- bash -c " +
                             ShellQuote(command) + " 2>" + ShellQuote(errFile);
    FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    pclose(p);
    r.err = ReadFile(errFile);
    struct stat st;
    // The status file, not pclose's result, decides whether the command ran.
    r.ran = stat((r.resultDir + "/status").c_str(), &st) == 0;
    if (r.ran) r.status = std::atoi(ReadFile(r.resultDir + "/status").c_str());
    r.log = ReadFile(r.resultDir + "/var-orbil/Component.log");
    return r;
}

SandboxResult SandboxCase::RunComponent(const std::vector<std::string>& args) const {
    std::string command = ShellQuote(FCHBA_COMPONENT_EXE);
    for (const auto& a : args) command += " " + ShellQuote(a);
    return RunShell(command);
}

std::string SandboxResult::WorkFile(const std::string& name) const { return ReadFile(resultDir + "/work/" + name); }

bool SandboxResult::HasWorkFile(const std::string& name) const {
    struct stat st;
    return stat((resultDir + "/work/" + name).c_str(), &st) == 0;
}
