/*
 * Writes the fake machine's files under root_. Every write goes through WriteFile, which first
 * creates parent folders with a shell mkdir. InstallLibrary puts one of three built fake libraries
 * in place and writes its description next to it as path.fixture. Trace reads the matching
 * path.trace file. The file also holds substring helpers and LayDemoMachine, which copies the demo
 * fixtures into a sandbox's setup tree.
 */
#include "fake_hba_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "sandbox_run.h"

// ASSERT in a helper returns only from the helper; the failure is still recorded for the test.
static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Full is the default branch, so any value other than the two partial builds gets the complete
// library.
static const char* BuildOf(FakeLibrary build) {
    switch (build) {
    case FakeLibrary::ApiOnly: return FCHBA_FAKE_HBA_API_ONLY;
    case FakeLibrary::ExtensionOnly: return FCHBA_FAKE_ORBILFC_ONLY;
    default: return FCHBA_FAKE_HBA;
    }
}

void FakeHbaWorld::WriteFile(const std::string& path, const std::string& content) const {
    const std::string full = root_ + path;
    Run("mkdir -p \"$(dirname " + ShellQuote(full) + ")\"");
    std::ofstream(full, std::ios::binary) << content;
}

void FakeHbaWorld::WriteHbaConf(const std::string& lines) const { WriteFile("/etc/hba.conf", lines); }

void FakeHbaWorld::Describe(const std::string& path, const std::string& description) const {
    WriteFile(path + ".fixture", description);
}

void FakeHbaWorld::InstallLibrary(const std::string& path, const std::string& description, FakeLibrary build) const {
    const std::string full = root_ + path;
    // The copy lands under ".new" and is moved over the target, giving a new file rather than
    // rewriting one a process has loaded. The old trace is removed so Trace shows only later
    // calls.
    Run("mkdir -p \"$(dirname " + ShellQuote(full) + ")\" && cp " + ShellQuote(BuildOf(build)) + " " +
        ShellQuote(full + ".new") + " && mv -f " + ShellQuote(full + ".new") + " " + ShellQuote(full) + " && rm -f " +
        ShellQuote(full + ".trace"));
    Describe(path, description);
}

void FakeHbaWorld::AddPciDevice(const std::string& folder, unsigned vendor, unsigned device, unsigned subsystemVendor,
                                unsigned subsystemDevice) const {
    const struct {
        const char* file;
        unsigned value;
    } files[] = {{"vendor", vendor},
                 {"device", device},
                 {"subsystem_vendor", subsystemVendor},
                 {"subsystem_device", subsystemDevice}};
    for (const auto& f : files) {
        char text[16];
        // Writes e.g. 0x1077 as "0x1077\n". Sixteen bytes hold any 32-bit value in this form.
        std::snprintf(text, sizeof text, "0x%04x\n", f.value);
        WriteFile("/sys/" + folder + "/" + f.file, text);
    }
}

std::string FakeHbaWorld::Trace(const std::string& path) const { return ReadFile(root_ + path + ".trace"); }

int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    // The search resumes after each match, so overlaps are not counted: "aa" in "aaa" counts 1.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

std::string WithoutEvery(std::string text, const std::string& needle) {
    // Each pass restarts from the beginning, so occurrences formed by a removal also go: removing
    // "ab" from "aabb" gives "ab", then "".
    for (size_t at; (at = text.find(needle)) != std::string::npos;) text.erase(at, needle.size());
    return text;
}

void LayDemoMachine(const SandboxCase& sandbox) {
    const std::string setup = sandbox.SetupPath("");
    // Copying "/." brings the folder's contents, hidden files included, into setup.
    Run("cp -a " + ShellQuote(std::string(FCHBA_FIXTURES) + "/demo/.") + " " + ShellQuote(setup));
    Run("bash " + ShellQuote(std::string(FCHBA_FIXTURES) + "/hba/place-fake-libraries") + " " + ShellQuote(setup) +
        " " + ShellQuote(FCHBA_FAKE_HBA));
}
