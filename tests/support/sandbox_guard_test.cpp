// The sandbox's inner stage given by hand, and the sandbox on a machine that
// holds files of its own at the fixed paths. Each case runs inside a mount
// namespace that the test itself made (through tests/private-mounts, so for
// an ordinary user inside a user namespace), so a sandbox that wrongly goes
// ahead mounts over that namespace's /etc, /var, /usr/lib and /sys, never the
// machine's, and the machine's files are laid in that namespace only.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "sandbox_run.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error
};

Outcome RunCommandLine(const std::string& line) {
    Outcome outcome;
    FILE* pipe = popen((line + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// script run by bash in a private mount namespace, made with unshare's
// further OPTIONS; $sandbox and $scratch are set for it.
Outcome RunUnshared(const std::string& options, const std::string& scratch, const std::string& script) {
    return RunCommandLine("bash " + ShellQuote(FCHBA_PRIVATE_MOUNTS) + " " + options +
                          " -- env sandbox=" + ShellQuote(FCHBA_SANDBOX) + " scratch=" + ShellQuote(scratch) +
                          " bash -c " + ShellQuote(script));
}

// The inner stage started from a shell of the namespace that is to stay
// untouched: by that shell itself, and entered into the namespace of PID 1
// from a shell of another one (a new PID namespace makes the test's shell
// PID 1). Were it to go ahead, it would run "touch ran" beside the scratch.
TEST(SandboxGuard, InnerStageGivenByHandRefusesToRun) {
    const std::string inner = "bash \"$sandbox\" --inside -- \"$scratch\" touch \"$scratch/../ran\"";
    const struct {
        const char* label;
        const char* options;
        std::string start;
    } routes[] = {
        {"FromAShellOfTheNamespace", "", inner},
        {"EnteredIntoPidOnesNamespace", "--pid --fork --mount-proc",
         "unshare --mount --propagation private bash -c 'nsenter --target 1 --mount " + inner + "; exit $?'"},
    };
    for (const auto& route : routes) {
        SandboxCase sandbox(route.label);
        sandbox.MakeDir("scratch");
        const Outcome o = RunUnshared(route.options, sandbox.SetupPath("scratch"),
                                      route.start +
                                          "; echo \"status $?\"; "
                                          "findmnt -n -M \"$scratch\" >/dev/null && echo mounted; true");
        EXPECT_NE(o.output.find("sandbox: refusing"), std::string::npos) << route.label << ": " << o.output;
        EXPECT_NE(o.output.find("status 99\n"), std::string::npos) << route.label << ": " << o.output;
        EXPECT_EQ(o.output.find("mounted"), std::string::npos) << route.label << ": it mounted";
        EXPECT_NE(access(sandbox.SetupPath("ran").c_str(), F_OK), 0) << route.label << ": the command ran";
    }
}

// A namespace of its own whose mounts are still shared with the one it came
// from: nothing the sandbox mounts may show there.
TEST(SandboxGuard, InnerStageMountsNothingIntoThePeerNamespace) {
    SandboxCase sandbox;
    sandbox.MakeDir("scratch");
    const Outcome o = RunUnshared("", sandbox.SetupPath("scratch"),
                                  "mount --make-rshared / && "
                                  "unshare --mount --propagation unchanged "
                                  "bash \"$sandbox\" --inside -- \"$scratch\" sh -c 'echo inside'; "
                                  "echo \"status $?\"; findmnt -n -M \"$scratch\" >/dev/null && echo leaked; "
                                  "findmnt -n -M /sys -t tmpfs >/dev/null && echo leaked; true");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("inside\nstatus 0\n"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("leaked"), std::string::npos) << o.output;
}

// script run in a namespace of the test's own, where "lay DIR" lays the
// files it put under $scratch/DIR over /DIR, as the machine's own. The
// layers are named relative to $scratch: a comma in the checkout's path would
// end an overlay option.
Outcome RunOnMachine(SandboxCase& sandbox, const std::string& script) {
    sandbox.MakeDir("scratch");
    return RunUnshared("", sandbox.SetupPath("scratch"),
                       "mount -t tmpfs machine \"$scratch\" && "
                       "lay() { mkdir -p \"$scratch/$1\" \"$scratch/$1.work\" && (cd \"$scratch\" && "
                       "mount -t overlay overlay -o \"lowerdir=/$1,upperdir=$1,workdir=$1.work\" \"/$1\"); } && " +
                           script);
}

// The machine's library list, vendor libraries and log are hidden from the
// command, the setup's files take their place, and the machine keeps its own.
TEST(SandboxLayers, HideTheMachinesOwnFilesAndLeaveThemAsTheyWere) {
    SandboxCase sandbox;
    sandbox.Write("etc/hba.conf", "setup\n");
    sandbox.Write("lib/cim/libemsdm.so", "setup\n");
    const std::string look =
        "for f in /etc/hba.conf /usr/lib/libqlsdm.so /lib/cim/libemsdm.so /var/orbil/Component.log; do "
        "[ -e \"$f\" ] && echo \"seen $f: $(cat \"$f\")\"; done; true";
    const Outcome o =
        RunOnMachine(sandbox,
                     "mkdir -p \"$scratch/etc\" \"$scratch/usr/lib/cim\" \"$scratch/var/orbil\" && "
                     "for f in etc/hba.conf usr/lib/libqlsdm.so usr/lib/cim/libemsdm.so var/orbil/Component.log; do "
                     "echo machine > \"$scratch/$f\"; done && lay etc && lay usr/lib && lay var || exit 1\n"
                     "echo '-- bare'; bash \"$sandbox\" -- sh -c " +
                         ShellQuote(look) +
                         "\n"
                         "echo '-- no log folder'; bash \"$sandbox\" --no-orbil -- "
                         "sh -c '[ -e /var/orbil ] && echo seen /var/orbil; mkdir /var/orbil && echo made'\n"
                         "echo '-- setup'; bash \"$sandbox\" --setup " +
                         ShellQuote(sandbox.SetupPath("")) + " -- sh -c " + ShellQuote(look) +
                         "\n"
                         "echo '-- machine'; " +
                         look);
    EXPECT_EQ(o.output,
              "-- bare\n"
              "-- no log folder\n"
              "made\n"
              "-- setup\n"
              "seen /etc/hba.conf: setup\n"
              "seen /lib/cim/libemsdm.so: setup\n"
              "-- machine\n"
              "seen /etc/hba.conf: machine\n"
              "seen /usr/lib/libqlsdm.so: machine\n"
              "seen /lib/cim/libemsdm.so: machine\n"
              "seen /var/orbil/Component.log: machine\n");
}

// A vendor library whose folder links outside every folder the sandbox lays
// a layer over cannot be hidden by one: the sandbox refuses to run.
TEST(SandboxLayers, RefusesWhereTheMachinesFileLiesOutsideItsLayers) {
    SandboxCase sandbox;
    const Outcome o = RunOnMachine(
        sandbox,
        "mkdir -p \"$scratch/usr/lib\" \"$scratch/elsewhere\" && echo machine > \"$scratch/elsewhere/libqlsdm.so\" && "
        "ln -s \"$scratch/elsewhere\" \"$scratch/usr/lib/cim\" && lay usr/lib || exit 1\n"
        "bash \"$sandbox\" -- echo ran; echo \"status $?\"; "
        "ls \"$scratch/elsewhere\"; cat \"$scratch/elsewhere/libqlsdm.so\"");
    EXPECT_EQ(o.output,
              "sandbox: refusing to hide /lib/cim/libqlsdm.so: it does not lie in a sandbox layer\n"
              "status 99\n"
              "libqlsdm.so\n"
              "machine\n");
}

// Neither a TMPDIR nor a result folder below /var, which gets an overlay,
// keeps the sandbox from its layers or the caller from the results.
TEST(SandboxLayers, ResultsReachAFolderBelowVarWhateverTmpdirSays) {
    SandboxCase sandbox;
    const Outcome o = RunOnMachine(sandbox,
                                   "mkdir -p \"$scratch/var/tmp-here\" \"$scratch/var/results\" && lay var || exit 1\n"
                                   "TMPDIR=/var/tmp-here bash \"$sandbox\" --result /var/results -- "
                                   "sh -c 'echo out > out'; echo \"status $?\"; "
                                   "cat /var/results/status /var/results/work/out");
    EXPECT_EQ(o.output, "status 0\n0\nout\n");
}

// The machine's devices can be written to in the sandbox, but no file can be
// added to or removed from /dev, nor from a file system mounted below it: a
// faulty build that took /dev/full, a report's path in the tests, for its
// own file would otherwise remove the machine's, and a file left in /dev/shm
// would outlive the sandbox. The machine here has a /dev/shm of its own with
// a file system mounted on "a b" in it. Each folder tried answers on a line
// of its own, "made PATH" where the probe could be made.
TEST(SandboxLayers, DevicesCanBeWrittenButNotAddedOrRemoved) {
    SandboxCase sandbox;
    const std::string probe =
        "echo x > /dev/null && echo wrote; "
        "findmnt -R -n -r -o TARGET /dev | sort -u | while IFS= read -r d; do "
        "printf -v d %b \"$d\"; [ -d \"$d\" ] || continue; p=$d/fchba-sandbox-probe; "
        "touch \"$p\" 2>&1 && echo \"made $p\"; done";
    const Outcome o = RunOnMachine(sandbox,
                                   "mount -t tmpfs shm /dev/shm && mkdir '/dev/shm/a b' && "
                                   "mount -t tmpfs shm '/dev/shm/a b' || exit 1\n"
                                   "bash \"$sandbox\" -- bash -c " +
                                       ShellQuote(probe));
    std::istringstream lines(o.output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "wrote") << o.output;
    while (std::getline(lines, line)) {
        if (line.rfind("made ", 0) == 0) std::remove(line.c_str() + 5);
        EXPECT_NE(line.find("Read-only file system"), std::string::npos) << line;
    }
    EXPECT_NE(o.output.find("'/dev/fchba-sandbox-probe': Read-only"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("'/dev/shm/a b/fchba-sandbox-probe': Read-only"), std::string::npos) << o.output;
}

// Where the mounts below /dev cannot be listed, none of them could be made
// read-only: the sandbox refuses to run rather than leave them writable. The
// machine's findmnt fails here, laid over the real one rather than put first
// on PATH, which a checkout path holding ":" would break.
TEST(SandboxLayers, RefusesWhereTheMountsBelowDevCannotBeListed) {
    SandboxCase sandbox;
    const Outcome o =
        RunOnMachine(sandbox,
                     "printf '#!/bin/sh\\nexit 1\\n' > \"$scratch/findmnt\" && chmod +x \"$scratch/findmnt\" && "
                     "mount --bind \"$scratch/findmnt\" \"$(command -v findmnt)\" || exit 1\n"
                     "bash \"$sandbox\" -- echo ran; echo \"status $?\"");
    EXPECT_EQ(o.output, "sandbox: cannot list the file systems mounted below /dev\nstatus 99\n");
}

// A test binary that needs the sandbox, started by an ordinary user (no
// capability, so no mount namespace of its own) and where no namespace of
// any kind can be made (none left to make): it lists its tests in both, and
// a test it runs passes where a user namespace can hold the sandbox, and
// fails with the reason where not. Each place is made in a user namespace of
// the test's own.
TEST(SandboxedTests, ListEverywhereAndRunWhereANamespaceCanBeMade) {
    const struct {
        const char* label;
        const char* place;  // unshare's options, and a first command there if any
        const char* reason;
        const char* ran;
    } places[] = {
        {"OrdinaryUser", "--map-user=1000 --map-group=1000", "", "ran 0\n"},
        {"NoNamespaceLeft",
         "--map-root-user bash -c 'echo 0 > /proc/sys/user/max_user_namespaces && "
         "exec setpriv --inh-caps=-all --bounding-set=-all \"$@\"' --",
         "cannot create a private mount namespace", "ran 99\n"},
    };
    const std::string run =
        "\"$0\" --gtest_list_tests | grep -qx CmpLog.; echo \"listed $?\"; "
        "\"$0\" --gtest_filter=CmpLog.ConstructionCreatesDirectoryAndFile; echo \"ran $?\"";
    // No library is preloaded: fakeroot's would answer unshare with ids that
    // cannot be mapped.
    for (const auto& place : places) {
        const std::string output =
            RunCommandLine("env -u FCHBA_IN_SANDBOX -u LD_PRELOAD unshare --user " + std::string(place.place) +
                           " bash -c " + ShellQuote(run) + " " + ShellQuote(FCHBA_SANDBOXED_TESTS))
                .output;
        ASSERT_NE(output.find("listed "), std::string::npos)
            << place.label << ": the place could not be made: " << output;
        EXPECT_NE(output.find("listed 0\n"), std::string::npos) << place.label << ": " << output;
        EXPECT_NE(output.find(place.reason), std::string::npos) << place.label << ": " << output;
        EXPECT_NE(output.find(place.ran), std::string::npos) << place.label << ": " << output;
    }
}

}  // namespace
