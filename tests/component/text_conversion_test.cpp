/*
 * Checks the text helpers. ToWide converts through the C locale and stops at the first byte it
 * cannot convert. WidenBytes and NarrowLowBytes carry each byte across and back. CBaseCmp::ToUpper
 * returns an uppercased copy, changing ASCII letters only.
 */
#include <gtest/gtest.h>

#include <string>

#include "base_cmp.h"
#include "text_conversion.h"

namespace {

TEST(TextConversion, ToWide) {
    EXPECT_EQ(ToWide(""), L"");
    EXPECT_EQ(ToWide("QLE2562 v.2.10 build"), L"QLE2562 v.2.10 build");
    // The C locale converts no byte above 0x7F: what came before it is kept.
    EXPECT_EQ(ToWide("QLE\xE9x"), L"QLE");
    // Both bytes lie above 0x7F, so nothing converts and the result is empty.
    EXPECT_EQ(ToWide("\xC3\xA9"), L"");
}

TEST(TextConversion, ByteWideningRoundTrips) {
    const char bytes[] = "a\x80\xC3\xA9\xFFz";
    const std::wstring wide = WidenBytes(bytes);
    // Bytes widen as signed char, so 0x80 becomes -128 and 0xFF becomes -1; narrowing takes the
    // low byte back.
    EXPECT_EQ(wide, (std::wstring{L'a', wchar_t(-128), wchar_t(-61), wchar_t(-87), wchar_t(-1), L'z'}));
    EXPECT_EQ(NarrowLowBytes(wide), bytes);
}

TEST(TextConversion, ToUpperChangesOnlyAsciiLetters) {
    const std::wstring text = L"10df.fe00-abz";
    EXPECT_EQ(CBaseCmp::ToUpper(text), L"10DF.FE00-ABZ");
    // The argument is unchanged; ToUpper works on a copy.
    EXPECT_EQ(text, L"10df.fe00-abz");
    EXPECT_EQ(CBaseCmp::ToUpper(L"1077.2532"), L"1077.2532");
    EXPECT_EQ(CBaseCmp::ToUpper(std::wstring(1, wchar_t(0xE9))), std::wstring(1, wchar_t(0xE9)));
}

}  // namespace
