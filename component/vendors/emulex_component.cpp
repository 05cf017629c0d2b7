/*
 * The Emulex variant unpacks the elxflash kit, runs its script in query mode and parses one
 * adapter per output line. Each device identity is built from VID, PCI ID, SVID and SSID, each
 * zero-padded to four characters. A matched adapter gets a firmware item and a boot BIOS item from
 * its catalogue entry. Flash runs the same script to update or force, mapping engine codes 0, 1
 * and 2 to 6 to exit statuses and passing any other code on.
 */
#include "emulex_component.h"

#include <memory>
#include <sstream>
#include <vector>

#include "device_list.h"
#include "exit_status.h"
#include "flash_engine.h"
#include "matcher.h"
#include "pattern.h"
#include "shell_command.h"
#include "text_conversion.h"

namespace EmulexComp {

namespace {

// The wildcard is not expanded here; the shell that runs the command expands it.
const char kScript[] = "./elxflashStandalone*/lx/elxflash.sh";

// One adapter per line: groups HBA, PCI ID, VID, SSID, SVID, Firmware, Boot Code.
const char kAdapterLine[] =
    "HBA=(.+),.*PCI ID=(\\w{1,4}),.*VID=(\\w{1,4}),.*SSID=(\\w{1,4}),.*SVID=(\\w{1,4}),"
    ".*Firmware=(\\w+),.*Boot Code=(\\w+).*";
// Indexes the groups in the order kAdapterLine captures them; GroupCount, seven, is how many a
// line must yield.
enum Group { Hba, PciId, Vid, Ssid, Svid, Firmware, BootCode, GroupCount };

// The version behind the tool's two-character prefix.
std::string AfterPrefix(const std::string& text) { return text.size() > 2 ? text.substr(2) : std::string(); }

// For example, engine code 0 becomes kExitFlashed (1), 4 becomes kExitFailed (7), and 12 passes
// through as 12.
int MapEngineCode(int code) {
    if (code == 0) return kExitFlashed;
    if (code == 1) return kExitNothingDone;
    if (code >= 2 && code <= 6) return kExitFailed;
    return code;
}

}  // namespace

CComponent::CComponent() = default;
CComponent::~CComponent() = default;

// Keeps the text up to the first blank. Without a blank, find gives npos and substr keeps the
// whole text.
std::wstring CComponent::NormalizeVersion(std::wstring version) { return version.substr(0, version.find(L' ')); }

std::string CComponent::ZeroPad4(std::string text) {
    // For example, "f0" becomes "00f0" and "10df" stays as it is. Longer texts are not cut.
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

int CComponent::PrepareKit() {
    log << "Preparing the Emulex Kit...";
    // -n: a kit unpacked by an earlier run is kept, and unzip never stops to
    // ask about it on a terminal.
    ExecuteCommand("unzip -n elxflashStandalone*.zip");
    log << "done\n";
    MakeEngineExecutable(kScript);
    return 0;
}

bool CComponent::Discover() {
    if (PrepareKit() != 0) return false;
    // The exit status is not examined. If the script cannot be started, the single line "ERROR"
    // results, which the adapter pattern does not match.
    std::istringstream output(ExecuteCommand(std::string(kScript) + " /q"));
    const std::unique_ptr<Pattern> pattern(Pattern::compile(kAdapterLine, Pattern::DOT_ALL));
    // If the pattern fails to compile, the loop ends at once and discovery still succeeds with no
    // devices.
    for (std::string line; pattern && std::getline(output, line);) {
        const std::unique_ptr<Matcher> matcher(pattern->createMatcher(line));
        if (!matcher->matches()) continue;
        const std::vector<std::string> g = matcher->getGroups(false);
        // Guards the indexing below when the matcher yields fewer groups than the pattern defines.
        if (g.size() < GroupCount) continue;
        // For example, VID=10df, PCI ID=f100, SVID=10df and SSID=f100 give "10df.f100.10df.f100".
        const std::wstring identity = ToWide(
            (ZeroPad4(g[Vid]) + "." + ZeroPad4(g[PciId]) + "." + ZeroPad4(g[Svid]) + "." + ZeroPad4(g[Ssid])).c_str());
        const int k = FindReferenceDevice(identity);
        if (k == -1) continue;
        const CRefDevice& entry = reference.devices[static_cast<size_t>(k)];
        const bool oneConnect = g[Hba].find("OCe") != std::string::npos;  // no boot code version of its own
        CDevice device;
        device.device_id = identity;
        device.product_id = entry.model;
        device.fw_items.push_back(
            MakeFwItem(L"Firmware", entry.firmware, ToWide(AfterPrefix(g[Firmware]).c_str()), entry.duration, L"no"));
        // A OneConnect adapter's boot item gets an empty installed version instead of the Boot
        // Code field.
        device.fw_items.push_back(MakeFwItem(L"Boot BIOS ROM", entry.bios,
                                             oneConnect ? std::wstring() : ToWide(AfterPrefix(g[BootCode]).c_str()),
                                             entry.duration, L""));
        discovery.devices.push_back(device);
    }
    return true;
}

int CComponent::Flash() {
    // With force, /f takes the place of /update; the log redirection is already part of the
    // command that gets logged.
    const std::string command = std::string(kScript) + " " + (force ? " /f" : " /update") + kEngineOutputToLog;
    log << "Executing flash engine: " << command << "\n";
    const int code = RunFlashEngine(command);
    log << "Flash Engine exit code: " << code << "\n";
    return MapEngineCode(code);
}

}  // namespace EmulexComp
