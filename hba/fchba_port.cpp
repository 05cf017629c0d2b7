/*
 * Holds one Fibre Channel port's attributes and counters, filled either from the HBA API records
 * by SetAttributes and SetStatistics or with fixed sample values, and turns the WWNs and the
 * speed, state and type codes into display text. SetAttributes and SetStatistics update separate
 * members, so either may run without the other, and codes the string tables do not list come out
 * as "Unknown".
 */
#include "fchba_port.h"

#include <cstdio>
#include <cstring>

#include "fixed_text.h"

// Type and state start at 1, which neither string table lists, so a port never filled reads
// "Unknown" for both.
FcHbaPort::FcHbaPort()
    : PortWWN{},
      PortFcId(0),
      PortType(1),
      PortState(1),
      PortSymbolicName("Undefined"),
      OSDeviceName("Undefined"),
      PortSupportedSpeed(0),
      PortSpeed(0),
      PortMaxFrameSize(0),
      FabricName{},
      portIndex(0),
      PortActiveFc4Types{},
      PortSupportedFc4Types{},
      statistics{} {}

FcHbaPort::~FcHbaPort() = default;

// Copies only the port's own fields: NodeWWN, PortSupportedClassofService and
// NumberofDiscoveredPorts are not kept, and the counters are left as they were.
void FcHbaPort::SetAttributes(const HBA_PORTATTRIBUTES& attributes, uint32_t index) {
    std::memcpy(PortWWN, attributes.PortWWN.wwn, sizeof PortWWN);
    std::memcpy(FabricName, attributes.FabricName.wwn, sizeof FabricName);
    PortFcId = attributes.PortFcId;
    PortType = attributes.PortType;
    PortState = attributes.PortState;
    PortSymbolicName = TextOf(attributes.PortSymbolicName);
    OSDeviceName = TextOf(attributes.OSDeviceName);
    PortSupportedSpeed = attributes.PortSupportedSpeed;
    PortSpeed = attributes.PortSpeed;
    PortMaxFrameSize = attributes.PortMaxFrameSize;
    std::memcpy(PortActiveFc4Types, attributes.PortActiveFc4Types.bits, sizeof PortActiveFc4Types);
    std::memcpy(PortSupportedFc4Types, attributes.PortSupportedFc4Types.bits, sizeof PortSupportedFc4Types);
    portIndex = index;
}

void FcHbaPort::SetStatistics(const HBA_PORTSTATISTICS& s) {
    // The counters in the record's field order, so statistics[i] is the i-th field; for example,
    // statistics[5] is LIPCount.
    const int64_t given[kCounterCount] = {s.SecondsSinceLastReset,
                                          s.TxFrames,
                                          s.TxWords,
                                          s.RxFrames,
                                          s.RxWords,
                                          s.LIPCount,
                                          s.NOSCount,
                                          s.ErrorFrames,
                                          s.DumpedFrames,
                                          s.LinkFailureCount,
                                          s.LossOfSyncCount,
                                          s.LossOfSignalCount,
                                          s.PrimitiveSeqProtocolErrCount,
                                          s.InvalidTxWordCount,
                                          s.InvalidCRCCount};
    // A value of -1 leaves the stored counter alone. A record with LIPCount -1 keeps the previous
    // statistics[5] while the other counters update.
    for (int i = 0; i < kCounterCount; ++i)
        if (given[i] != -1) statistics[i] = given[i];
}

// The WWNs format as FA:FA:FA:FA:FA:FA:FA:FA and FB:FB:FB:FB:FB:FB:FB:FB. Type 5 reads "Fabric",
// state 2 "Online" and speed 4 "10 GB", and counter i holds i + 1. The FC-4 type bitmaps are not
// touched.
void FcHbaPort::SetSampleValues(uint32_t index) {
    std::memset(PortWWN, 0xFA, sizeof PortWWN);
    std::memset(FabricName, 0xFB, sizeof FabricName);
    PortFcId = 99;
    PortType = 5;
    PortState = 2;
    PortSymbolicName = "ACME FC Port";
    OSDeviceName = "ACME OS Device";
    PortSupportedSpeed = 4;
    PortSpeed = 4;
    PortMaxFrameSize = 1024;
    portIndex = index;
    for (int i = 0; i < kCounterCount; ++i) statistics[i] = i + 1;
}

std::string FormatWWN(const uint8_t (&wwn)[8]) {
    // Eight bytes at two upper-case hex digits each, plus seven colons, make 23 characters, and
    // the terminator makes 24.
    char text[24];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X", wwn[0], wwn[1], wwn[2], wwn[3], wwn[4],
                  wwn[5], wwn[6], wwn[7]);
    return text;
}

std::string FcHbaPort::GetPortWWNString() const { return FormatWWN(PortWWN); }

std::string FcHbaPort::GetFabricNameString() const { return FormatWWN(FabricName); }

std::string FcHbaPort::GetPortSpeedString(uint32_t speed) {
    static const struct {
        uint32_t bit;
        const char* text;
    } kSpeeds[] = {{0x8000, "Not Negotiated"},
                   {0x20, "16 GB"},
                   {0x4, "10 GB"},
                   {0x10, "8 GB"},
                   {0x8, "4 GB"},
                   {0x2, "2 GB"},
                   {0x1, "1 GB"}};
    // The first table entry whose bit is set wins, in table order rather than by bit value. 0x14
    // (bits 0x10 and 0x4) gives "10 GB", 0x8001 gives "Not Negotiated", and 0 or only unlisted
    // bits give "Unknown".
    for (const auto& s : kSpeeds)
        if (speed & s.bit) return s.text;
    return "Unknown";
}

// State codes outside 2 to 8, including the constructor's 1, give "Unknown".
std::string FcHbaPort::GetPortStateString() const {
    switch (PortState) {
    case 2: return "Online";
    case 3: return "Offline";
    case 4: return "Bypassed";
    case 5: return "Diagnostics Mode";
    case 6: return "Link Down";
    case 7: return "Error";
    case 8: return "Loopback";
    default: return "Unknown";
    }
}

// Codes 1 and 4, like any other unlisted code, give "Unknown".
std::string FcHbaPort::GetPortTypeString() const {
    switch (PortType) {
    case 2: return "Other";
    case 3: return "Not Present";
    case 5: return "Fabric";
    case 6: return "Public Loop";
    case 7: return "FL Port";
    case 8: return "Fabric Port";
    case 9: return "Fabric expansion port";
    case 10: return "Generic Fabric Port";
    case 20: return "Private Loop";
    case 21: return "Point to Point";
    default: return "Unknown";
    }
}
