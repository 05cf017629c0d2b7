/*
 * Exercises the HBA library layer over fake vendor libraries that FakeHbaWorld installs from short
 * text descriptions. HBA_LoadLibrary reads /etc/hba.conf, gives each library line an index, loads
 * and registers each listed library, and merges their adapters into one numbered table. Handles
 * from HBA_OpenAdapter carry the library index in their high 16 bits and the library's own handle
 * in the low 16. HbaDecodeHandle splits them, so each call is dispatched to that library's entry
 * points. The fakes record their calls in traces read with world.Trace, and TearDown frees the
 * table so each test loads from scratch.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "fake_hba_world.h"
#include "hba_api.h"

namespace {

const std::string kLibA = "/usr/lib/fakehba/liba.so";
const std::string kLibB = "/usr/lib/fakehba/libb.so";

// Builds a handle for the given library index with vendor handle 1. It decodes to HBA_STATUS_OK
// only while a library is loaded at that index, as DecodesHandles shows.
bool Loaded(int libraryIndex) {
    int index;
    HBA_HANDLE vendor;
    return HbaDecodeHandle(static_cast<HBA_HANDLE>(libraryIndex) << 16 | 1, &index, &vendor) == HBA_STATUS_OK;
}

std::string NameAt(HBA_UINT32 i) {
    char name[64] = {};
    return HBA_GetAdapterName(i, name) == HBA_STATUS_OK ? name : "<none>";
}

class HbaLibraryLayer : public ::testing::Test {
protected:
    void TearDown() override { HBA_FreeLibrary(); }

    // Two libraries: a0, a1 in the first, b0 in the second.
    void LoadTwoLibraries(const std::string& extraB = "") {
        world.InstallLibrary(kLibA, "adapter a0\nadapter a1\n");
        world.InstallLibrary(kLibB, "adapter b0\n" + extraB);
        world.WriteHbaConf("a\t" + kLibA + "\nb\t" + kLibB + "\n");
        ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
        // a0 and a1 take indexes 0 and 1, and b0 takes 2.
        ASSERT_EQ(HBA_GetNumberOfAdapters(), 3u);
    }

    FakeHbaWorld world;
};

// Without the list there is nothing to load: the call reports an error and the table stays empty.
TEST_F(HbaLibraryLayer, MissingConfReportsError) {
    std::remove("/etc/hba.conf");
    EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_ERROR);
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
}

// One hba.conf line per way a library can fare, each at its own path.
struct LibraryLine {
    const char* label;
    const char* description;  // none: no file at the path
    FakeLibrary build;
    // Whether Loaded should find the library in its slot after HBA_LoadLibrary.
    bool loads;
};

// Line i of the generated hba.conf names lib<i>.so, so library index i is checked against entry i.
// A failing register, version or load call, a missing entry point or a missing file each leave the
// slot unloaded, and only Good and AlsoGood contribute adapters.
const LibraryLine kLibraryLines[] = {
    {"Good", "adapter good0\n", FakeLibrary::Full, true},
    {"RegisterFails", "fail register\nadapter r\n", FakeLibrary::Full, false},
    {"VersionFails", "fail version\nadapter v\n", FakeLibrary::Full, false},
    {"LoadFails", "fail load\nadapter l\n", FakeLibrary::Full, false},
    {"NoGetVersion", "omit GetVersion\nadapter g\n", FakeLibrary::Full, false},
    {"NoLoadLibrary", "omit LoadLibrary\nadapter o\n", FakeLibrary::Full, false},
    {"NoRegistration", "adapter e\n", FakeLibrary::ExtensionOnly, false},
    {"NoFile", nullptr, FakeLibrary::Full, false},
    {"AlsoGood", "adapter good8\n", FakeLibrary::Full, true},
};

std::string LibraryLinePath(size_t i) { return "/usr/lib/fakehba/lib" + std::to_string(i) + ".so"; }

// How many references the process holds on the library at path. Each probe
// takes one and gives it back with a second one, so the count ends at 0:
// call it only where no table entry should still hold the library. A
// library that never unloads stops the count at a bound far above what the
// cycles could leak, so it fails the test instead of hanging it.
int ReleaseReferences(const std::string& path) {
    constexpr int kMostReferences = 1000;
    int references = 0;
    while (references < kMostReferences) {
        void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        // RTLD_NOLOAD gives a handle only while the library is already loaded, so null here means
        // no reference is left.
        if (!library) break;
        dlclose(library);
        dlclose(library);
        ++references;
    }
    return references;
}

TEST_F(HbaLibraryLayer, EachLineTakesAnIndexAndOnlyWorkingLibrariesLoad) {
    // The comment line and the blank line take no index, so the first library line is index 0 and
    // Loaded(i) lines up with kLibraryLines[i].
    std::string conf = "# vendor libraries\n\n";
    for (size_t i = 0; i < std::size(kLibraryLines); ++i) {
        const LibraryLine& line = kLibraryLines[i];
        if (line.description) world.InstallLibrary(LibraryLinePath(i), line.description, line.build);
        // Name and path are separated by a space here and by a tab elsewhere; both are read.
        conf += "lib" + std::to_string(i) + " " + LibraryLinePath(i) + "\n";
    }
    world.WriteHbaConf(conf);
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    for (size_t i = 0; i < std::size(kLibraryLines); ++i)
        EXPECT_EQ(Loaded(static_cast<int>(i)), kLibraryLines[i].loads) << kLibraryLines[i].label;
    // The failed libraries list no adapters, so good8 follows good0 directly.
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 2u);
    EXPECT_EQ(NameAt(0), "good0");
    EXPECT_EQ(NameAt(1), "good8");
}

// As on the direct route, where every adapter reloads the table once.
TEST_F(HbaLibraryLayer, LoadFreeCyclesLeaveNoReferenceBehind) {
    std::string conf;
    for (size_t i = 0; i < std::size(kLibraryLines); ++i) {
        const LibraryLine& line = kLibraryLines[i];
        if (line.description) world.InstallLibrary(LibraryLinePath(i), line.description, line.build);
        conf += "lib" + std::to_string(i) + "\t" + LibraryLinePath(i) + "\n";
    }
    world.WriteHbaConf(conf);
    // Any reference a cycle kept would leave a nonzero count below.
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Return values are ignored; only what remains loaded afterwards counts.
        HBA_LoadLibrary();
        HBA_FreeLibrary();
    }
    for (size_t i = 0; i < std::size(kLibraryLines); ++i)
        EXPECT_EQ(ReleaseReferences(LibraryLinePath(i)), 0) << kLibraryLines[i].label;
}

TEST_F(HbaLibraryLayer, LibraryWithoutVersionEntryPointKeepsItsState) {
    world.InstallLibrary(kLibA, "adapter a0\n");
    world.WriteHbaConf("a\t" + kLibA + "\n");
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    ASSERT_TRUE(Loaded(0));

    // Describe rewrites the fake's behaviour at the same path, while the library stays loaded from
    // the first call.
    world.Describe(kLibA, "omit GetVersion\nadapter a0\n");
    // Loading again without a free leaves an already loaded library as it is, so its missing
    // GetVersion goes unnoticed.
    HBA_LoadLibrary();
    EXPECT_TRUE(Loaded(0)) << "still loaded: nothing changed its state";
    HBA_FreeLibrary();
    // After the free the library must pass its checks again, and without GetVersion it stays
    // unloaded.
    HBA_LoadLibrary();
    EXPECT_FALSE(Loaded(0)) << "still unloaded after the free";

    world.Describe(kLibA, "adapter a0\n");
    // A load after a failed one needs no free in between.
    HBA_LoadLibrary();
    EXPECT_TRUE(Loaded(0));
}

TEST_F(HbaLibraryLayer, AdaptersListedLibraryByLibraryInTheirOwnOrder) {
    LoadTwoLibraries();
    EXPECT_EQ(NameAt(0), "a0");
    EXPECT_EQ(NameAt(1), "a1");
    EXPECT_EQ(NameAt(2), "b0");
    char name[64] = "untouched";
    // Index 3 is one past the last adapter: the call fails with ILLEGAL_INDEX and leaves the
    // buffer as it was.
    EXPECT_EQ(HBA_GetAdapterName(3, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_STREQ(name, "untouched");
}

TEST_F(HbaLibraryLayer, HandleCarriesLibraryIndexAndVendorHandle) {
    LoadTwoLibraries();
    // The fake hands out 0x5A0000 | (position + 1); only the low half is kept.
    EXPECT_EQ(HBA_OpenAdapter("a1"), 0x00000002u);
    // b0 is position 0 in library 1. The fake's 0x5A0001 keeps its low half 1, with index 1 above
    // it, giving 0x00010001.
    EXPECT_EQ(HBA_OpenAdapter("b0"), 0x00010001u);
    // An unknown name opens nothing and gives 0.
    EXPECT_EQ(HBA_OpenAdapter("nobody"), 0u);
}

TEST_F(HbaLibraryLayer, DecodesHandles) {
    world.InstallLibrary(kLibA, "adapter a0\n");
    // The same path on three lines loads as libraries 0, 1 and 2, so index 3 is in range but holds
    // nothing.
    world.WriteHbaConf("a\t" + kLibA + "\nb\t" + kLibA + "\nc\t" + kLibA + "\n");
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    const struct {
        HBA_HANDLE handle;
        HBA_STATUS status;
        int library;
        HBA_HANDLE vendor;
    } cases[] = {
        {0x00020005, HBA_STATUS_OK, 2, 5},
        {0x0000FFFF, HBA_STATUS_OK, 0, 0xFFFF},
        {0x00030001, HBA_STATUS_ERROR, -1, 0},                 // index in range, nothing loaded there
        {0x00200001, HBA_STATUS_ERROR_INVALID_HANDLE, -1, 0},  // index 32
        {0xFFFF0001, HBA_STATUS_ERROR_INVALID_HANDLE, -1, 0},
    };
    // Every failing case expects the outputs still at these start values, -1 and 0.
    for (const auto& c : cases) {
        int library = -1;
        HBA_HANDLE vendor = 0;
        EXPECT_EQ(HbaDecodeHandle(c.handle, &library, &vendor), c.status) << std::hex << c.handle;
        EXPECT_EQ(library, c.library) << std::hex << c.handle;
        EXPECT_EQ(vendor, c.vendor) << std::hex << c.handle;
    }
}

TEST_F(HbaLibraryLayer, OpenTakesTheFirstAdapterOfThatName) {
    world.InstallLibrary(kLibA, "adapter x\nadapter dup\n");
    world.InstallLibrary(kLibB, "adapter dup\nadapter shut\nfail open\n");
    world.WriteHbaConf("a\t" + kLibA + "\nb\t" + kLibB + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 4u);
    // dup is in both libraries. The first in table order, position 1 of library 0, wins and gives
    // 0x00000002.
    EXPECT_EQ(HBA_OpenAdapter("dup"), 0x00000002u);
    EXPECT_EQ(HBA_OpenAdapter("shut"), 0u) << "its library's OpenAdapter gave 0";
}

// The layer keeps a library's handle in 16 bits, where 0 would read as no
// handle at all: such an adapter is closed again and does not open.
TEST_F(HbaLibraryLayer, VendorHandleWithoutLowBitsIsClosedAgain) {
    // handle 10000 sets a0's vendor handle to 0x10000, and 7f0000 sets b0's. Both have zero low 16
    // bits, so each is closed right after opening; the trace shows the values in decimal, 65536
    // and 8323072.
    world.InstallLibrary(kLibA, "adapter a0\nhandle 10000\nadapter a1\n");
    world.InstallLibrary(kLibB, "adapter b0\nhandle 7f0000\n");
    world.WriteHbaConf("a\t" + kLibA + "\nb\t" + kLibB + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 3u);
    EXPECT_EQ(HBA_OpenAdapter("a0"), 0u) << "library 0";
    EXPECT_EQ(HBA_OpenAdapter("b0"), 0u) << "library 1";
    // a1 keeps the fake's ordinary handle, so it opens as library 0, handle 2.
    EXPECT_EQ(HBA_OpenAdapter("a1"), 0x00000002u);
    const std::string traceA = world.Trace(kLibA);
    EXPECT_NE(traceA.find("OpenAdapter a0\nCloseAdapter 65536\n"), std::string::npos) << traceA;
    EXPECT_EQ(CountOf(traceA, "CloseAdapter"), 1) << "an ordinary handle stays open";
    EXPECT_NE(world.Trace(kLibB).find("OpenAdapter b0\nCloseAdapter 8323072\n"), std::string::npos);
}

// Only a handle whose whole low 16 bits are 0 names no adapter: one whose
// low byte is 0 but not the byte above it is kept and handed back intact.
TEST_F(HbaLibraryLayer, VendorHandleWithZeroLowByteIsKept) {
    // b0's vendor handle becomes 0x10100, whose low 16 bits are 0x100.
    LoadTwoLibraries("handle 10100\n");
    const HBA_HANDLE handle = HBA_OpenAdapter("b0");
    EXPECT_EQ(handle, 0x00010100u) << "library 1, vendor handle 0x100";
    HBA_CloseAdapter(handle);
    const std::string trace = world.Trace(kLibB);
    // Closing passes back only the low 16 bits, 256, and this call is the only close.
    EXPECT_NE(trace.find("OpenAdapter b0\nCloseAdapter 256\n"), std::string::npos) << trace;
    EXPECT_EQ(CountOf(trace, "CloseAdapter"), 1) << trace;
}

// A library without CloseAdapter whose handle cannot be carried: the adapter
// does not open, and no close is attempted through the empty slot.
TEST_F(HbaLibraryLayer, UnrepresentableHandleOfALibraryWithoutCloseIsLeft) {
    // CloseAdapter is not exported, and a0's handle 0x20000 has zero low 16 bits.
    world.InstallLibrary(kLibA, "omit CloseAdapter\nadapter a0\nhandle 20000\n");
    world.WriteHbaConf("a\t" + kLibA + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
    EXPECT_EQ(HBA_OpenAdapter("a0"), 0u);
    const std::string trace = world.Trace(kLibA);
    EXPECT_EQ(CountOf(trace, "OpenAdapter a0\n"), 1) << trace;
    EXPECT_EQ(CountOf(trace, "CloseAdapter"), 0) << trace;
}

TEST_F(HbaLibraryLayer, DispatchGoesToTheAdaptersLibrary) {
    // The extra lines give b0 its node and port WWNs.
    LoadTwoLibraries("node 20:00:00:e0:8b:1c:2d:3e\nport 21:00:00:e0:8b:1c:2d:3e\n");
    const HBA_HANDLE handle = HBA_OpenAdapter("b0");
    HBA_ADAPTERATTRIBUTES attributes = {};
    ASSERT_EQ(HBA_GetAdapterAttributes(handle, &attributes), HBA_STATUS_OK);
    EXPECT_STREQ(attributes.Model, "FAKE-b0");
    EXPECT_EQ(attributes.NodeWWN.wwn[7], 0x3e);
    HBA_PORTATTRIBUTES port = {};
    ASSERT_EQ(HBA_GetAdapterPortAttributes(handle, 0, &port), HBA_STATUS_OK);
    EXPECT_EQ(port.PortWWN.wwn[0], 0x21);
    // The fake has no port 1, and the library's status comes back unchanged.
    EXPECT_EQ(HBA_GetAdapterPortAttributes(handle, 1, &port), HBA_STATUS_ERROR) << "the library's own status";
    HBA_PORTSTATISTICS statistics = {};
    ASSERT_EQ(HBA_GetPortStatistics(handle, 0, &statistics), HBA_STATUS_OK);
    EXPECT_EQ(statistics.RxFrames, 7);
    HBA_CloseAdapter(handle);
    // The close reaches b0's library with the kept low half 1, not the fake's full handle; library
    // A sees no close.
    EXPECT_NE(world.Trace(kLibB).find("CloseAdapter 1\n"), std::string::npos);
    EXPECT_EQ(world.Trace(kLibA).find("CloseAdapter"), std::string::npos);
}

TEST_F(HbaLibraryLayer, MissingEntryPointGivesZeroWithoutCall) {
    LoadTwoLibraries("omit GetAdapterAttributes\nomit CloseAdapter\n");
    const HBA_HANDLE handle = HBA_OpenAdapter("b0");
    HBA_ADAPTERATTRIBUTES attributes;
    // Filled with 0x55 so an untouched record can be told from a written one.
    std::memset(&attributes, 0x55, sizeof attributes);
    EXPECT_EQ(HBA_GetAdapterAttributes(handle, &attributes), HBA_STATUS_OK);
    EXPECT_EQ(attributes.Model[0], 0x55) << "the record is not filled";
    HBA_CloseAdapter(handle);
    // The closed handle still decodes, since decoding checks only the library slot, and the call
    // returns OK with null buffers.
    EXPECT_EQ(HBA_SendCTPassThru(handle, nullptr, 0, nullptr, 0), HBA_STATUS_OK);
    EXPECT_EQ(HBA_GetRNIDMgmtInfo(0x00070001, nullptr), HBA_STATUS_ERROR) << "library 7 is not loaded";
    // Index 0x100 is past the 32 library slots, so the handle itself is invalid.
    EXPECT_EQ(HBA_GetEventBuffer(0x01000001, nullptr, nullptr), HBA_STATUS_ERROR_INVALID_HANDLE);
}

TEST_F(HbaLibraryLayer, LibraryWithoutAdapterNamesListsNoAdapter) {
    // Without GetAdapterName the first library contributes no adapter, so b0 is numbered 0.
    world.InstallLibrary(kLibA, "omit GetAdapterName\nadapter a0\nadapter a1\n");
    world.InstallLibrary(kLibB, "adapter b0\n");
    world.WriteHbaConf("a\t" + kLibA + "\nb\t" + kLibB + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
    EXPECT_EQ(NameAt(0), "b0");
}

// A name the library did not write is empty, never what the buffer held before.
TEST_F(HbaLibraryLayer, FailedAdapterNameGivesAnEmptyName) {
    // The fail line makes naming nameless fail. It still takes index 1 and reads as empty, and
    // third keeps index 2.
    world.InstallLibrary(kLibA, "adapter first-adapter\nadapter nameless\nfail name\nadapter third\n");
    world.WriteHbaConf("a\t" + kLibA + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 3u);
    EXPECT_EQ(NameAt(0), "first-adapter");
    EXPECT_EQ(NameAt(1), "");
    EXPECT_EQ(NameAt(2), "third");
}

TEST_F(HbaLibraryLayer, FreeCallsOnlyLibrariesStillLoaded) {
    world.InstallLibrary(kLibA, "adapter a0\n");
    world.InstallLibrary(kLibB, "fail load\nadapter b0\n");
    // B fails its own load, and the third line's path has no file.
    world.WriteHbaConf("a\t" + kLibA + "\nb\t" + kLibB + "\nnone\t/usr/lib/fakehba/none.so\n");
    HBA_LoadLibrary();
    HBA_FreeLibrary();
    // The second free finds nothing loaded and calls no library.
    HBA_FreeLibrary();
    EXPECT_EQ(CountOf(world.Trace(kLibA), "FreeLibrary"), 1) << "freed once, not again";
    EXPECT_EQ(CountOf(world.Trace(kLibB), "FreeLibrary"), 0) << "it never loaded";
}

// Registration starts from an empty table each time, so a slot the library
// now leaves unwritten holds nothing of the library closed before.
TEST_F(HbaLibraryLayer, ReloadedLibraryLeavingASlotEmptyTakesNoCallThere) {
    LoadTwoLibraries();
    HBA_FreeLibrary();
    // After the reload the library no longer exports GetAdapterAttributes.
    world.Describe(kLibB, "omit GetAdapterAttributes\nadapter b0\n");
    HBA_LoadLibrary();
    const HBA_HANDLE handle = HBA_OpenAdapter("b0");
    ASSERT_NE(handle, 0u);
    HBA_ADAPTERATTRIBUTES attributes;
    std::memset(&attributes, 0x55, sizeof attributes);
    // The empty slot gives OK with no call made.
    EXPECT_EQ(HBA_GetAdapterAttributes(handle, &attributes), HBA_STATUS_OK);
    EXPECT_EQ(attributes.Model[0], 0x55) << "the record is not filled";
}

TEST_F(HbaLibraryLayer, LibraryFailingOnReloadKeepsItsAdaptersButTakesNoCalls) {
    LoadTwoLibraries();
    const HBA_HANDLE b0 = HBA_OpenAdapter("b0");
    ASSERT_NE(b0, 0u);
    HBA_FreeLibrary();
    // B's load now fails, while its adapter entries stay in the table.
    world.Describe(kLibB, "fail load\nadapter b0\n");
    HBA_LoadLibrary();

    EXPECT_EQ(NameAt(2), "b0") << "the adapter table is not rebuilt";
    // The name is still listed but its library is not loaded, so opening gives 0 and the old
    // handle's call reports HBA_STATUS_ERROR.
    EXPECT_EQ(HBA_OpenAdapter("b0"), 0u);
    HBA_ADAPTERATTRIBUTES attributes = {};
    EXPECT_EQ(HBA_GetAdapterAttributes(b0, &attributes), HBA_STATUS_ERROR);
    EXPECT_EQ(HBA_OpenAdapter("a1"), 0x00000002u) << "the other library loaded again";
}

// Lines are read 511 bytes at a time; what a longer line holds past its
// first 511 bytes is never read as a line of its own.
TEST_F(HbaLibraryLayer, OverLongLineIsReadUpToItsFirst511Bytes) {
    world.InstallLibrary(kLibA, "adapter a0\n");
    world.InstallLibrary(kLibB, "adapter b0\n");
    const std::string a = "a\t" + kLibA, b = "b\t" + kLibB;
    // Each case lists the adapters the list should yield. '#' plus 510 characters fill a 511-byte
    // piece, so anything from byte 512 on belongs to that line and is dropped, tab or not. A line
    // keeps its start, so a0 still loads despite 600 trailing spaces. A newline as byte 512 just
    // ends the line, so the next line reads whole. A line of 510 bytes plus its newline is the
    // longest read in one piece.
    const struct {
        const char* label;
        std::string conf;
        std::vector<std::string> adapters;
    } cases[] = {
        {"CommentTailAtByte512", "#" + std::string(510, 'c') + a + "\n", {}},
        {"CommentTailWithTab", "#" + std::string(520, 'c') + "\t" + kLibA + "\n", {}},
        {"CommentOverThreePieces", "#" + std::string(1100, 'c') + "\t" + kLibA + "\n" + b + "\n", {"b0"}},
        {"LineTailIsNoLine", a + std::string(600, ' ') + b + "\n", {"a0"}},
        {"TailAfterPieceWithoutSeparator", a + "\n" + std::string(512, 'n') + "\t" + kLibB + "\n", {"a0"}},
        {"NewlineAlone512thByte", "#" + std::string(510, 'c') + "\n" + b + "\n", {"b0"}},
        {"LongestWholeLine", a + std::string(510 - a.size(), ' ') + "\n" + b + "\n", {"a0", "b0"}},
        {"LongLastLineWithoutNewline", b + "\n#" + std::string(600, 'c') + a, {"b0"}},
        {"NulInsideALongComment",
         std::string("#\0", 2) + std::string(600, 'c') + "\t" + kLibA + "\n" + b + "\n",
         {"b0"}},
        {"NulInsideAShortLine", std::string("x\0\n", 3) + b + "\n", {"b0"}},
    };
    // The NUL cases check that a NUL byte inside a line does not shift where the next line begins:
    // b0 still loads after both.
    for (const auto& c : cases) {
        world.WriteHbaConf(c.conf);
        // Freed before each load, since loading over a loaded table keeps what is already there.
        HBA_FreeLibrary();
        ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK) << c.label;
        std::vector<std::string> adapters;
        for (HBA_UINT32 i = 0; i < HBA_GetNumberOfAdapters(); ++i) adapters.push_back(NameAt(i));
        EXPECT_EQ(adapters, c.adapters) << c.label;
    }
}

TEST_F(HbaLibraryLayer, LinesPastTheThirtySecondAreIgnored) {
    world.InstallLibrary(kLibA, "adapter a0\n");
    world.InstallLibrary(kLibB, "adapter b0\n");
    std::string conf;
    // 31 lines of a missing file take indexes 0 to 30. The a line is the 32nd, at index 31, the
    // last slot, and the b line on the 33rd is never read.
    for (int i = 0; i < 31; ++i) conf += "missing\t/usr/lib/fakehba/none.so\n";
    world.WriteHbaConf(conf + "a\t" + kLibA + "\nb\t" + kLibB + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
    EXPECT_EQ(NameAt(0), "a0");
}

TEST_F(HbaLibraryLayer, AdaptersPastTheSixtyFourthAreDropped) {
    // generate 70 makes 70 adapters named fake-adapter-N. Only the first kHbaMaxAdapters are kept,
    // NameAt(63) being the last.
    world.InstallLibrary(kLibA, "generate 70\n");
    world.WriteHbaConf("a\t" + kLibA + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), kHbaMaxAdapters);
    EXPECT_EQ(NameAt(63), "fake-adapter-63");
    EXPECT_EQ(NameAt(64), "<none>");
}

TEST_F(HbaLibraryLayer, LongAdapterNameIsCutToItsField) {
    const std::string longName(100, 'q');
    world.InstallLibrary(kLibA, "adapter " + longName + "\n");
    world.WriteHbaConf("a\t" + kLibA + "\n");
    HBA_LoadLibrary();
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
    // 100 characters come back as 63, which with its NUL fits NameAt's 64-byte buffer.
    EXPECT_EQ(NameAt(0), std::string(63, 'q'));
}

TEST_F(HbaLibraryLayer, AdapterLibraryGivesPathAndHandleWhileLoaded) {
    LoadTwoLibraries();
    char path[kHbaLibraryPathSize];
    // Index 2 is b0, so the path and the dlopen handle are library B's, and the handle resolves
    // its registration symbol.
    void* library = HbaGetAdapterLibrary(2, path);
    EXPECT_STREQ(path, kLibB.c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(FindSymbol(library, "HBA_RegisterLibrary"), nullptr);
    // Index 3 is past the table: the result is null and the path is emptied.
    EXPECT_EQ(HbaGetAdapterLibrary(3, path), nullptr);
    EXPECT_STREQ(path, "");

    HBA_FreeLibrary();
    // After the free the path is still given, but the handle is not.
    EXPECT_EQ(HbaGetAdapterLibrary(2, path), nullptr) << "a closed handle is not handed out";
    EXPECT_STREQ(path, kLibB.c_str());
}

}  // namespace
