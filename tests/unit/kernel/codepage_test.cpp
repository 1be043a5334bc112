/*
 * Pins down the text conversions between UTF-8, UTF-16 and Windows-1252 by comparing results with
 * literal bytes and UTF-16 units. The cases stress input that is not well formed: stray bytes must
 * survive a round trip through UTF-16, unpaired surrogates must become U+FFFD, and text for
 * display falls back to Windows-1252. Failures are read from the return value first and
 * GetLastError straight after it, before another call can change the code.
 */
#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/errors.h"

namespace {

// Converts in two calls: a null buffer of size 0 asks for the length, then a buffer of exactly
// that length is filled. A failure comes back as a marker text, so the caller's comparison fails
// visibly. With length -1 even an empty text has size 1, which keeps the pop_back below valid.
std::u16string Wide(const char* text, win::DWORD flags = 0) {
    const int size = win::MultiByteToWideChar(win::CP_ACP, flags, text, -1, nullptr, 0);
    if (size == 0) {
        return u"<failed>";
    }
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    EXPECT_EQ(win::MultiByteToWideChar(win::CP_ACP, flags, text, -1, out.data(), size), size);
    out.pop_back();  // the terminator, which length -1 includes
    return out;
}

TEST(MultiByteToWideChar, ConvertsUtf8WithTheTerminator) {
    EXPECT_EQ(Wide("C:\\Desktop\\Book Files.Lnk"), u"C:\\Desktop\\Book Files.Lnk");
    // The literal is split because a hex escape takes every hex digit that follows; the "c" of
    // "cher" would otherwise become part of it.
    EXPECT_EQ(Wide("B\xC3\xBC"
                   "cher"),
              u"B\u00FCcher");
    EXPECT_EQ(Wide("\xF0\x9F\x93\x96"), u"\U0001F4D6");  // a pair of surrogates
    win::WCHAR buffer[8];
    EXPECT_EQ(win::MultiByteToWideChar(win::CP_UTF8, 0, "abc", 3, buffer, 8), 3);  // no terminator
    EXPECT_EQ(buffer[2], u'c');
}

TEST(MultiByteToWideChar, RefusesWhatItCannotDo) {
    win::WCHAR buffer[4];
    // Four characters and the terminator need five units, one more than the buffer holds.
    EXPECT_EQ(win::MultiByteToWideChar(win::CP_ACP, 0, "abcd", -1, buffer, 4), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    // The buffer is large enough here, so the code page alone causes the refusal.
    EXPECT_EQ(win::MultiByteToWideChar(1252, 0, "abc", -1, buffer, 4), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
    // Without the flag the same byte converts, as the next test shows; the flag turns it into an
    // error.
    EXPECT_EQ(
        win::MultiByteToWideChar(win::CP_ACP, win::MB_ERR_INVALID_CHARS, "\xFC", -1, buffer, 4), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_NO_UNICODE_TRANSLATION);
}

TEST(MultiByteToWideChar, BytesThatAreNotUtf8ComeBackUnchanged) {
    // In turn: a lone Latin-1 byte, a sequence cut after its lead byte, an encoded surrogate, an
    // overlong slash, and a byte that UTF-8 never uses.
    for (const char* bytes : {"B\xFC"
                              "cher",
                              "\xC3", "\xED\xA0\x80", "\xC0\xAF", "ok\xFF"}) {
        SCOPED_TRACE(bytes);
        const std::u16string wide = Wide(bytes);
        EXPECT_EQ(win::WideToUtf8(wide.c_str()), bytes);
    }
    // A stray byte is carried as the low surrogate 0xDC00 plus its value, so 0xFC becomes U+DCFC
    // and can be turned back.
    EXPECT_EQ(Wide("B\xFC"
                   "cher"),
              u"B\xDCFC"
              u"cher");
    // A high surrogate without its partner stands for no stray byte, so it becomes U+FFFD, EF BF
    // BD in UTF-8.
    const std::u16string lone =
        u"a\xD800"
        u"b";
    EXPECT_EQ(win::WideToUtf8(lone.c_str()),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(win::WideToUtf8(u"\U0001F4D6"), "\xF0\x9F\x93\x96");
}

// The last case holds 0x81, to which Windows-1252 assigns no character: it is shown as U+0081, C2
// 81 in UTF-8, and not dropped.
TEST(DisplayText, Utf8IsKeptAndAnythingElseIsWindows1252) {
    struct {
        const char* bytes;
        const char* shown;
    } const cases[] = {
        {"plain", "plain"},
        {"B\xC3\xBC"
         "cher",
         "B\xC3\xBC"
         "cher"},
        {"B\xFC"
         "cher",
         "B\xC3\xBC"
         "cher"},
        {"\x80 5", "\xE2\x82\xAC 5"},
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"caf\xE9 \x81", "caf\xC3\xA9 \xC2\x81"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::DisplayText(c.bytes), c.shown) << c.bytes;
    }
}

// What an editor's "Unicode" writes, in both byte orders, as the UTF-8 text it holds.
TEST(Utf16ToUtf8, GivesTheTextInEitherByteOrder) {
    using namespace std::string_literals;
    struct {
        const char* name;
        std::string little;  // the units little-endian; the case swaps each pair for big-endian
        std::string text;
    } const cases[] = {
        {"Ascii", "A\0b\0\r\0\n\0"s, "Ab\r\n"},
        {"Latin", "D\0\xE9\0"s, "D\xC3\xA9"},
        {"ThreeBytes", "\xAC\x20"s, "\xE2\x82\xAC"},
        {"SurrogatePair", "\x3D\xD8\xD6\xDC"s, "\xF0\x9F\x93\x96"},
        {"LoneHighSurrogate", "\x3D\xD8x\0"s, "\xEF\xBF\xBDx"},
        {"LoneLowSurrogate", "\xD6\xDC"s, "\xEF\xBF\xBD"},
        {"HighSurrogateLast", "a\0\x3D\xD8"s, "a\xEF\xBF\xBD"},
        {"OddLastByteDropped", "a\0b"s, "a"},
        {"NulKept", "a\0\0\0b\0"s, "a\0b"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::Utf16ToUtf8(c.little, false), c.text);
        std::string big = c.little;
        // An odd last byte has no partner and stays in place, so it must be dropped in this order
        // too.
        for (std::size_t i = 0; i + 1 < big.size(); i += 2) {
            std::swap(big[i], big[i + 1]);
        }
        EXPECT_EQ(win::Utf16ToUtf8(big, true), c.text);
    }
}

// The pairs include ÿ, whose capital U+0178 lies outside Latin-1, so subtracting 0x20 from a
// letter would not be enough.
TEST(CharUpper, UpperCasesAsciiAndLatinLettersOfUtf8) {
    struct {
        const char* text;
        const char* upper;
    } const cases[] = {
        {"null", "NULL"},
        {"Desktop", "DESKTOP"},
        {"compressed 12", "COMPRESSED 12"},
        {"b\xC3\xBC"
         "cher \xC3\xBF",
         "B\xC3\x9C"
         "CHER \xC5\xB8"},  // bücher ÿ
        {"stra\xC3\x9F"
         "e",
         "STRA\xC3\x9F"
         "E"},  // ß has no single capital
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         "\xC5\x81\xC3\x93"
         "D\xC5\xB9"},  // łódź
        {"\xFC"
         "ber",
         "\xFC"
         "BER"},  // a stray byte is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::CharUpper(c.text), c.upper) << c.text;
    }
}

}  // namespace
