/*
 * Looks up an adapter's subsystem id and PCI bus, function and domain by its node WWN through a
 * vendor library's ORBILFC extension functions, in one of two ways. FindVendorExtension checks
 * that the adapter's library path belongs to the adapter's vendor and stores that library's
 * GetAdapterAttributes2 function, which ReadVendorAttributes2 then calls with a layer handle, so
 * the two must run in that order. ScanVendorLibrary instead opens the vendor library itself,
 * initialises it, opens each adapter in turn until one has a matching node WWN, and unloads the
 * library again. Every outcome is also written as text into the caller's message buffer.
 */
#include "vendor_extension.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dynamic_library.h"
#include "fixed_text.h"

namespace {

struct Vendor {
    const char* libraryWord;
    const char* paths[3];
    const char* loadFailure;
};

const Vendor kQLogic = {"libqlsdm",
                        {"/usr/lib/libqlsdm.so", "/usr/lib64/libqlsdm-x86_64.so", "/lib/cim/libqlsdm.so"},
                        "unable to load qlsdm"};
const Vendor kEmulex = {
    "libemsdm", {"/usr/lib/libemsdm.so", "/usr/lib64/libemsdm.so", "/lib/cim/libemsdm.so"}, "unable to load emsdm"};
const Vendor kBrocade = {"bfahbaapi",
                         {"/usr/lib/bfahbaapi.so", "/usr/lib64/bfahbaapi.so", "/lib/cim/bfahbaapi.so"},
                         "unable to load bfahbaapi"};

// These are case-sensitive substring tests; a name containing neither of the first two words gets
// the third record.
const Vendor& VendorOf(const char* adapterName) {
    if (std::strstr(adapterName, "qlogic")) return kQLogic;
    if (std::strstr(adapterName, "Emulex")) return kEmulex;
    return kBrocade;
}

// The extension function of the adapter's own library, as last looked up.
ORBILFC_GetAdapterAttributes2Func ownLibraryAttributes2;

// Formats into message, cut at its end. Every format is a literal, checked
// against its arguments where it is written.
__attribute__((format(printf, 2, 3))) void SetMessage(char (&message)[kVendorMessageSize], const char* format, ...) {
    // vsnprintf cuts the text at kVendorMessageSize - 1 characters and always terminates it.
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
}

// Writes the record's PCI identity when it describes the adapter with nodeWWN.
bool TakeIdentityOnMatch(const AdapterAttributes2& record, const uint8_t (&nodeWWN)[8], uint32_t* idWord,
                         uint8_t* pciBus, uint8_t* pciFunction, uint8_t* pciDomain) {
    // The outputs change only when all 8 bytes match.
    if (std::memcmp(record.attributes.NodeWWN.wwn, nodeWWN, sizeof nodeWWN) != 0) return false;
    *idWord = record.subsystemId;
    *pciBus = record.pciBus;
    *pciFunction = record.pciFunction;
    *pciDomain = record.pciDomain;
    return true;
}

// Seven entry points, bound by name from one vendor library.
struct VendorLibrary {
    ORBILFC_LoadLibraryFunc LoadLibrary;
    ORBILFC_GetNumberOfAdaptersFunc GetNumberOfAdapters;
    ORBILFC_GetAdapterNameFunc GetAdapterName;
    ORBILFC_OpenAdapterFunc OpenAdapter;
    ORBILFC_GetAdapterAttributes2Func GetAdapterAttributes2;
    ORBILFC_CloseAdapterFunc CloseAdapter;
    ORBILFC_FreeLibraryFunc FreeLibrary;
};

// Looks the seven functions up in order; the name of the first missing one, or null.
const char* BindVendorLibrary(void* library, VendorLibrary& v) {
// Each binding assigns first and then tests, so on failure the earlier fields are set and the
// failing one is null.
#define FCHBA_BIND(field, symbol) \
    if (!(v.field = FindFunction<decltype(v.field)>(library, symbol))) return symbol
    FCHBA_BIND(LoadLibrary, "ORBILFC_LoadLibrary");
    FCHBA_BIND(GetNumberOfAdapters, "ORBILFC_GetNumberOfAdapters");
    FCHBA_BIND(GetAdapterName, "ORBILFC_GetAdapterName");
    FCHBA_BIND(OpenAdapter, "ORBILFC_OpenAdapter");
    FCHBA_BIND(GetAdapterAttributes2, "ORBILFC_GetAdapterAttributes2");
    FCHBA_BIND(CloseAdapter, "ORBILFC_CloseAdapter");
    FCHBA_BIND(FreeLibrary, "ORBILFC_FreeLibrary");
#undef FCHBA_BIND
    return nullptr;
}

void* OpenVendorLibrary(const Vendor& vendor) {
    // The first of the three paths that opens is used, and later paths are not tried.
    for (const char* path : vendor.paths)
        if (void* library = OpenLibrary(path)) return library;
    return nullptr;
}

// Walks the initialised library's adapters; the scan's result code.
int SearchVendorAdapters(const VendorLibrary& v, const uint8_t (&nodeWWN)[8],
                         char (&adapterName)[kAdapterNameBufferSize], uint32_t* idWord, uint8_t* pciBus,
                         uint8_t* pciFunction, uint8_t* pciDomain, char (&message)[kVendorMessageSize]) {
    // A count of 0 or below skips the loop and ends at -6.
    const int32_t count = v.GetNumberOfAdapters();
    for (int32_t i = 0; i < count; ++i) {
        // Stop codes are -5 for the name, -4 for the open, -3 for the attributes, -6 for no match
        // and 0 for a match. adapterName holds the last name read, which is the matching one on 0.
        if (v.GetAdapterName(static_cast<uint32_t>(i), adapterName) != 0) {
            SetMessage(message, "fail to get adapter number");
            return -5;
        }
        TerminateField(adapterName);
        const uint32_t handle = v.OpenAdapter(adapterName);
        if (handle == 0) {
            SetMessage(message, "fail to open adapter");
            return -4;
        }
        AdapterAttributes2 record = {};
        const int32_t result = v.GetAdapterAttributes2(handle, &record);
        if (result != 0) {
            // The adapter is closed before reporting, as on every path after a successful open.
            v.CloseAdapter(handle);
            SetMessage(message, "fail to read adapter attribs, adapterHandle 0x%x, retStatus 0x%x", handle,
                       static_cast<unsigned>(result));
            return -3;
        }
        const bool match = TakeIdentityOnMatch(record, nodeWWN, idWord, pciBus, pciFunction, pciDomain);
        v.CloseAdapter(handle);
        if (match) return 0;
    }
    SetMessage(message, "could not find WWNN match");
    return -6;
}

}  // namespace

int FindVendorExtension(const char* adapterName, const char* libraryPath, void* libraryHandle,
                        char (&message)[kVendorMessageSize], int* status) {
    // Returns 0, touching neither status, message nor the stored function, when libraryPath lacks
    // the library word of the vendor picked from adapterName.
    if (!std::strstr(libraryPath, VendorOf(adapterName).libraryWord)) return 0;
    if (!libraryHandle) {
        *status = 1;
        SetMessage(message, "libHandle is NULL; cannot dlsym");
        return 1;
    }
    // Overwritten on each call that gets this far, null included. ReadVendorAttributes2 calls
    // whatever is stored, so it depends on a preceding call that gave status 0.
    ownLibraryAttributes2 =
        FindFunction<ORBILFC_GetAdapterAttributes2Func>(libraryHandle, "ORBILFC_GetAdapterAttributes2");
    *status = ownLibraryAttributes2 ? 0 : 1;
    SetMessage(message, ownLibraryAttributes2 ? "dlsym for ORBILFC_GetAdapterAttributes2 success!"
                                              : "unable to dlsym for ORBILFC_GetAdapterAttributes2");
    return 1;
}

int ReadVendorAttributes2(const uint8_t (&nodeWWN)[8], uint32_t* idWord, uint8_t* pciBus, uint8_t* pciFunction,
                          uint8_t* pciDomain, char (&message)[kVendorMessageSize], HBA_HANDLE handle) {
    // Only the low 16 bits are used, matching how the library layer packs its handles: 0x00032345
    // becomes 0x2345.
    const uint32_t vendorHandle = handle & 0xFFFF;
    AdapterAttributes2 record = {};
    const int32_t result = ownLibraryAttributes2(vendorHandle, &record);
    if (result != 0) {
        SetMessage(message, "fail to read adapter attribs: handle used is 0x%x: retStatus is 0x%x", vendorHandle,
                   static_cast<unsigned>(result));
        return -3;
    }
    // A mismatched WWN still returns 0, with the outputs and message left as they were.
    if (TakeIdentityOnMatch(record, nodeWWN, idWord, pciBus, pciFunction, pciDomain))
        SetMessage(message, "read adapter attribs Success! handle used is 0x%x", vendorHandle);
    return 0;
}

int ScanVendorLibrary(const uint8_t (&nodeWWN)[8], char (&adapterName)[kAdapterNameBufferSize], uint32_t* idWord,
                      uint8_t* pciBus, uint8_t* pciFunction, uint8_t* pciDomain, char (&message)[kVendorMessageSize]) {
    // "pass" survives only on a match, since every other path overwrites it.
    SetMessage(message, "pass");
    // The vendor is picked from the name the caller passes in, before the scan overwrites
    // adapterName.
    const Vendor& vendor = VendorOf(adapterName);
    void* library = OpenVendorLibrary(vendor);
    if (!library) {
        SetMessage(message, "%s", vendor.loadFailure);
        return -1;
    }
    VendorLibrary v;
    if (const char* missing = BindVendorLibrary(library, v)) {
        SetMessage(message, "unable to dlsym for %s", missing);
        CloseLibrary(library);
        return -2;
    }
    // This path closes the library without FreeLibrary, since the library's LoadLibrary did not
    // succeed.
    if (v.LoadLibrary() != 0) {
        CloseLibrary(library);
        SetMessage(message, "fail to load library");
        return -7;
    }
    const int result = SearchVendorAdapters(v, nodeWWN, adapterName, idWord, pciBus, pciFunction, pciDomain, message);
    // The library's own teardown runs before its code is unloaded.
    v.FreeLibrary();
    CloseLibrary(library);
    return result;
}
