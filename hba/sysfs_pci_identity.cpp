/*
 * Finds a device's PCI vendor and device id in sysfs from its PCI address and subsystem ids, using
 * shell pipelines to search and read files. Candidate directories come from a find over /sys
 * filtered by the address. Each one must hold the identity files and match both subsystem ids, and
 * the first that passes gives the id. "N/A" is returned when none passes or the id files cannot be
 * read.
 */
#include "sysfs_pci_identity.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell_pipeline.h"

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
    // Anything past 127 characters is cut off.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Directories holding a subsystem_vendor file whose path names the PCI
// address, in find's order; a bridge at that address brings its children too.
std::vector<std::string> CandidateDirectories(uint8_t domain, uint8_t bus, uint8_t function) {
    std::vector<std::string> directories;
    // For example, domain 0, bus 0x3b and function 1 build the pattern 0000:3b:\(\w\)*\.1, which
    // matches any device slot on that bus. The domain is a uint8_t, so only domains up to 0xff can
    // be asked for.
    const std::string command =
        Format("find /sys -name subsystem_vendor | grep -i -e '%.4x:%.2x:\\(\\w\\)*\\.%x'", domain, bus, function);
    for (const std::string& line : RunPipeline(command)) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos) directories.push_back(line.substr(0, slash));
    }
    return directories;
}

bool HoldsIdentityFiles(const std::string& directory) {
    return PathExists(directory + "/subsystem_device") && PathExists(directory + "/vendor") &&
           PathExists(directory + "/device");
}

// Both subsystem files name one of the two identities.
bool MatchesSubsystem(const std::string& directory, uint16_t subsystemVendor, uint16_t subsystemDevice) {
    const std::string command = "cat " + QuoteShellWord(directory + "/subsystem_vendor") + " " +
                                QuoteShellWord(directory + "/subsystem_device") +
                                Format(" | grep -i -E '%.4x|%.4x' | wc -l", subsystemVendor, subsystemDevice);
    const std::vector<std::string> lines = RunPipeline(command);
    // wc -l prints how many lines matched either id, and 2 means both one-line files matched.
    return !lines.empty() && std::atoi(lines[0].c_str()) == 2;
}

std::string ReadPciId(const std::string& directory) {
    const std::vector<std::string> lines =
        RunPipeline("cat " + QuoteShellWord(directory + "/vendor") + " " + QuoteShellWord(directory + "/device"));
    if (lines.size() < 2) return "N/A";
    const long vendor = std::strtol(lines[0].c_str(), nullptr, 16);
    const long device = std::strtol(lines[1].c_str(), nullptr, 16);
    // Vendor 0x1234 and device 0xabcd print as "1234abcd".
    return Format("%.4lx%.4lx", static_cast<unsigned long>(vendor), static_cast<unsigned long>(device));
}

}  // namespace

std::string FindPciIdInSysfs(uint8_t domain, uint8_t bus, uint8_t function, uint16_t subsystemVendor,
                             uint16_t subsystemDevice) {
    for (const std::string& directory : CandidateDirectories(domain, bus, function))
        if (HoldsIdentityFiles(directory) && MatchesSubsystem(directory, subsystemVendor, subsystemDevice))
            return ReadPciId(directory);
    return "N/A";
}
