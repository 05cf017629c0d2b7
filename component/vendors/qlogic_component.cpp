/*
 * The QLogic variant trims installed versions and lists one boot BIOS device per HBA record the
 * catalogue knows, named by the catalogue's id. It flashes all adapters with one zorvqlafwupdate
 * call, whose listed failure codes map to kExitFailed. Its FindReferenceDevice falls back from the
 * base lookup to a case-insensitive search for a catalogue id containing the identity.
 */
#include "qlogic_component.h"

#include <string>
#include <vector>

#include "exit_status.h"
#include "flash_engine.h"

namespace QLogicComp {

CComponent::CComponent() = default;
CComponent::~CComponent() = default;

std::wstring CComponent::NormalizeVersion(std::wstring version) {
    const size_t blank = version.find(L' ');
    // For example, "v.2.10 (build 5)" is cut to "v.2.10", then becomes "2.10".
    if (blank != std::wstring::npos) version.erase(blank);
    const size_t prefix = version.find(L"v.");
    // Only the first "v." is dropped, wherever it stands in what remains.
    if (prefix != std::wstring::npos) version.erase(prefix, 2);
    return version;
}

void CComponent::BuildDeviceList() {
    for (size_t i = 0; i < hbaDiscovery.records.size(); ++i) {
        const int k = FindReferenceDevice(GetAdapterId(static_cast<int>(i)));
        if (k < 0) continue;
        const CRefDevice& entry = reference.devices[static_cast<size_t>(k)];
        // The fallback lookup may match a longer catalogue id, so the device is named by
        // entry.device_id rather than the adapter's own identity.
        discovery.devices.push_back(BootBiosDevice(static_cast<int>(i), entry, entry.device_id));
    }
}

int CComponent::FindReferenceDevice(std::wstring identity) {
    const int exact = CBaseCmp::FindReferenceDevice(identity);
    if (exact != -1) return exact;
    // The fallback takes the first catalogue entry whose upper-cased id contains the upper-cased
    // identity. An empty identity matches the first entry.
    const std::wstring wanted = ToUpper(identity);
    for (size_t k = 0; k < reference.devices.size(); ++k)
        if (ToUpper(reference.devices[k].device_id).find(wanted) != std::wstring::npos) return static_cast<int>(k);
    return -1;
}

// Codes 2 to 10, 14, 16 and 17 map to failure; 11, 12, 13, 15 and anything above 17 pass through
// unchanged.
static int MapEngineCode(int code) {
    switch (code) {
    case 0: return kExitFlashed;
    case 1: return kExitNothingDone;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 16:
    case 17: return kExitFailed;
    default: return code;
    }
}

int CComponent::Flash() {
    std::string command = "./zorvqlafwupdate";
    // With silent and force the command is "./zorvqlafwupdate /s /f". The log redirection is
    // appended only after the command is logged.
    if (silent) command += " /s";
    if (force) command += " /f";
    log << "Executing flash engine: " << command << "\n";
    MakeEngineExecutable("./zorvqlafwupdate");
    const int code = RunFlashEngine(command + kEngineOutputToLog);
    log << "Flash Engine exit code: " << code << "\n";
    return MapEngineCode(code);
}

}  // namespace QLogicComp
