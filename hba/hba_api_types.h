// The records and entry points of the FC-HBA API, version 1, as every vendor
// library exchanges them. Layouts follow the published standard byte for
// byte; the static_asserts pin the sizes and the offsets this code relies on.
// Records that this system only passes through are left incomplete.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-width aliases keep each record's size and offsets the same on every build; the
// static_asserts below depend on them.
typedef uint8_t HBA_UINT8;
typedef uint32_t HBA_UINT32;
typedef uint64_t HBA_UINT64;
typedef int64_t HBA_INT64;

typedef HBA_UINT32 HBA_HANDLE;  // 0 = no handle
typedef HBA_UINT32 HBA_STATUS;

// Only these four codes are named here. Any other value a library returns is still an HBA_STATUS,
// and the dispatch layer forwards it as is.
enum : HBA_STATUS {
    HBA_STATUS_OK = 0,
    HBA_STATUS_ERROR = 1,
    HBA_STATUS_ERROR_INVALID_HANDLE = 3,
    HBA_STATUS_ERROR_ILLEGAL_INDEX = 6,
};

typedef HBA_UINT32 HBA_PORTTYPE;
typedef HBA_UINT32 HBA_PORTSTATE;
typedef HBA_UINT32 HBA_PORTSPEED;
typedef HBA_UINT32 HBA_COS;
typedef HBA_UINT32 HBA_WWNTYPE;

// Eight raw bytes with no terminator. They are compared with memcmp and printed byte by byte,
// never read as text.
struct HBA_WWN {
    HBA_UINT8 wwn[8];
};

// A 256-bit map held as 32 bytes and always copied whole.
struct HBA_FC4TYPES {
    HBA_UINT8 bits[32];
};

// Offsets traced: name fields of 64, 64, 256 and 256 bytes put NodeWWN at 640, and it ends at 648.
// Five 256-byte fields then end at 1928, where VendorSpecificID sits. NumberOfPorts takes 1932,
// and DriverName runs from 1936 to 2192. Every member is a char array or 4 bytes wide, so no
// padding enters.
struct HBA_ADAPTERATTRIBUTES {
    char Manufacturer[64];
    char SerialNumber[64];
    char Model[256];
    char ModelDescription[256];
    HBA_WWN NodeWWN;
    char NodeSymbolicName[256];
    char HardwareVersion[256];
    char DriverVersion[256];
    char OptionROMVersion[256];
    char FirmwareVersion[256];
    HBA_UINT32 VendorSpecificID;
    HBA_UINT32 NumberOfPorts;
    char DriverName[256];
};
static_assert(sizeof(HBA_ADAPTERATTRIBUTES) == 2192, "HBA_ADAPTERATTRIBUTES layout");
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, NodeWWN) == 640, "node WWN offset");
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, VendorSpecificID) == 1928, "vendor id offset");
static_assert(offsetof(HBA_ADAPTERATTRIBUTES, DriverName) == 1936, "driver name offset");

// Offsets traced: two 8-byte WWNs and four 4-byte words end at 32, and the two 32-byte FC-4 maps
// end at 96, where PortSymbolicName starts. The two 256-byte names end at 608, and the speed and
// frame-size words end at 620, where FabricName starts. The discovered-port count ends the record
// at 632.
struct HBA_PORTATTRIBUTES {
    HBA_WWN NodeWWN;
    HBA_WWN PortWWN;
    HBA_UINT32 PortFcId;
    HBA_PORTTYPE PortType;
    HBA_PORTSTATE PortState;
    HBA_COS PortSupportedClassofService;
    HBA_FC4TYPES PortSupportedFc4Types;
    HBA_FC4TYPES PortActiveFc4Types;
    char PortSymbolicName[256];
    char OSDeviceName[256];
    HBA_PORTSPEED PortSupportedSpeed;
    HBA_PORTSPEED PortSpeed;
    HBA_UINT32 PortMaxFrameSize;
    HBA_WWN FabricName;
    HBA_UINT32 NumberofDiscoveredPorts;
};
static_assert(sizeof(HBA_PORTATTRIBUTES) == 632, "HBA_PORTATTRIBUTES layout");
static_assert(offsetof(HBA_PORTATTRIBUTES, PortSymbolicName) == 96, "symbolic name offset");
static_assert(offsetof(HBA_PORTATTRIBUTES, FabricName) == 620, "fabric name offset");

// Fifteen signed 64-bit counters at 8 bytes each give 120. FcHbaPort::SetStatistics reads them in
// this order and treats -1 as "no value".
struct HBA_PORTSTATISTICS {
    HBA_INT64 SecondsSinceLastReset;
    HBA_INT64 TxFrames;
    HBA_INT64 TxWords;
    HBA_INT64 RxFrames;
    HBA_INT64 RxWords;
    HBA_INT64 LIPCount;
    HBA_INT64 NOSCount;
    HBA_INT64 ErrorFrames;
    HBA_INT64 DumpedFrames;
    HBA_INT64 LinkFailureCount;
    HBA_INT64 LossOfSyncCount;
    HBA_INT64 LossOfSignalCount;
    HBA_INT64 PrimitiveSeqProtocolErrCount;
    HBA_INT64 InvalidTxWordCount;
    HBA_INT64 InvalidCRCCount;
};
static_assert(sizeof(HBA_PORTSTATISTICS) == 120, "HBA_PORTSTATISTICS layout");

// Passed through to the libraries unread.
struct HBA_FCPTARGETMAPPING;
struct HBA_FCPBINDING;
struct HBA_EVENTINFO;
struct HBA_MGMTINFO;

// The version 1 entry point table a library fills in HBA_RegisterLibrary.
// Kept as laid out: the formatter would wrap a long slot into what reads as a call.
// clang-format off
struct HBA_ENTRYPOINTS {
    // Slot 0. Slots are matched by position, not by name: the library writes pointers into this
    // memory by its own layout, so inserting, removing or reordering a member shifts every later
    // slot.
    HBA_UINT32 (*GetVersionHandler)();
    // Called once right after registration; only HBA_STATUS_OK marks the library loaded.
    HBA_STATUS (*LoadLibraryHandler)();
    // Called by HBA_FreeLibrary before the library is closed.
    HBA_STATUS (*FreeLibraryHandler)();
    // The caller reads the returned count as a signed 32-bit value.
    HBA_UINT32 (*GetNumberOfAdaptersHandler)();
    // Writes into a 256-byte buffer that the caller zeroes first.
    HBA_STATUS (*GetAdapterNameHandler)(HBA_UINT32 adapterIndex, char* adapterName);
    // Takes a non-const name, so callers hand it a writable copy; a nonzero result is the
    // library's own handle.
    HBA_HANDLE (*OpenAdapterHandler)(char* adapterName);
    void (*CloseAdapterHandler)(HBA_HANDLE handle);
    HBA_STATUS (*GetAdapterAttributesHandler)(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES* attributes);
    HBA_STATUS (*GetAdapterPortAttributesHandler)(HBA_HANDLE handle, HBA_UINT32 portIndex,
                                                  HBA_PORTATTRIBUTES* attributes);
    // Slot 9. Like every slot, it receives the library's own handle, which is the low 16 bits of a
    // layer handle.
    HBA_STATUS (*GetPortStatisticsHandler)(HBA_HANDLE handle, HBA_UINT32 portIndex,
                                           HBA_PORTSTATISTICS* statistics);
    HBA_STATUS (*GetDiscoveredPortAttributesHandler)(HBA_HANDLE handle, HBA_UINT32 portIndex,
                                                     HBA_UINT32 discoveredPortIndex,
                                                     HBA_PORTATTRIBUTES* attributes);
    HBA_STATUS (*GetPortAttributesByWWNHandler)(HBA_HANDLE handle, HBA_WWN portWWN,
                                                HBA_PORTATTRIBUTES* attributes);
    HBA_STATUS (*SendCTPassThruHandler)(HBA_HANDLE handle, void* request, HBA_UINT32 requestSize,
                                        void* response, HBA_UINT32 responseSize);
    void (*RefreshInformationHandler)(HBA_HANDLE handle);
    void (*ResetStatisticsHandler)(HBA_HANDLE handle, HBA_UINT32 portIndex);
    HBA_STATUS (*GetFcpTargetMappingHandler)(HBA_HANDLE handle, HBA_FCPTARGETMAPPING* mapping);
    HBA_STATUS (*GetFcpPersistentBindingHandler)(HBA_HANDLE handle, HBA_FCPBINDING* binding);
    HBA_STATUS (*GetEventBufferHandler)(HBA_HANDLE handle, HBA_EVENTINFO* events, HBA_UINT32* eventCount);
    HBA_STATUS (*SetRNIDMgmtInfoHandler)(HBA_HANDLE handle, HBA_MGMTINFO* info);
    HBA_STATUS (*GetRNIDMgmtInfoHandler)(HBA_HANDLE handle, HBA_MGMTINFO* info);
    HBA_STATUS (*SendRNIDHandler)(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwnType, void* response,
                                  HBA_UINT32* responseSize);
    HBA_STATUS (*ScsiInquiryHandler)(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcpLun, HBA_UINT8 evpd,
                                     HBA_UINT32 pageCode, void* response, HBA_UINT32 responseSize,
                                     void* sense, HBA_UINT32 senseSize);
    HBA_STATUS (*ReportLUNsHandler)(HBA_HANDLE handle, HBA_WWN portWWN, void* response,
                                    HBA_UINT32 responseSize, void* sense, HBA_UINT32 senseSize);
    // Slot 23, the last of the 24.
    HBA_STATUS (*ReadCapacityHandler)(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcpLun, void* response,
                                      HBA_UINT32 responseSize, void* sense, HBA_UINT32 senseSize);
};
// clang-format on
static_assert(sizeof(HBA_ENTRYPOINTS) == 24 * sizeof(void (*)()), "version 1 has 24 slots");
// Pointer-sized slots with no padding put slot n at n times the pointer size; these three checks
// cover the start, middle and end.
static_assert(offsetof(HBA_ENTRYPOINTS, CloseAdapterHandler) == 6 * sizeof(void (*)()), "slot 6");
static_assert(offsetof(HBA_ENTRYPOINTS, GetPortStatisticsHandler) == 9 * sizeof(void (*)()), "slot 9");
static_assert(offsetof(HBA_ENTRYPOINTS, ReadCapacityHandler) == 23 * sizeof(void (*)()), "slot 23");

// What a library exports under "HBA_RegisterLibrary".
typedef HBA_STATUS (*HBA_RegisterLibraryFunc)(HBA_ENTRYPOINTS* entryPoints);
