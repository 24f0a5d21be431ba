#include <cstring>

#include <gtest/gtest.h>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/PChar.h"

TEST(PChar, BoundedCopiesAlwaysEndInAZero) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_STREQ(StrLCopy(buf, "abcdefghij", 5), "abcde");
    EXPECT_STREQ(StrPLCopy(buf, "0123456789", 7), "0123456");
    EXPECT_EQ(buf[7], '\0');
    StrLCopy(buf, "ab", 7);
    EXPECT_STREQ(StrLCat(buf, "cdefghij", 5), "abcde");
    EXPECT_STREQ(StrLCat(buf, "zz", 5), "abcde");  // already full
    EXPECT_STREQ(StrLCopy(buf, nullptr, 3), "");
    EXPECT_EQ(StrLen(nullptr), 0u);
    EXPECT_EQ(StrPas(nullptr), "");
}

// A bounded copy of a text shorter than its bound ends right after the
// text: what the buffer held before stays out of the result, as it does
// when the bound cuts the text.
TEST(PChar, ABoundedCopyEndsAtTheTextItCopied) {
    struct TCase {
        const char* Source;
        size_t MaxLen;
        const char* Expected;
    };
    for (const TCase& C : {TCase{"ab", 7, "ab"}, TCase{"", 7, ""}, TCase{"abcdefghij", 3, "abc"}}) {
        char buf[8];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(StrPLCopy(buf, C.Source, C.MaxLen), C.Expected) << "StrPLCopy of " << C.Source;
        std::memset(buf, 'x', sizeof buf);
        EXPECT_STREQ(StrLCopy(buf, C.Source, C.MaxLen), C.Expected) << "StrLCopy of " << C.Source;
    }
}

TEST(PChar, SearchesAndComparisons) {
    const char* s = "C:\\QTEMP\\x.dbf";
    EXPECT_EQ(StrScan(s, '\\'), s + 2);
    EXPECT_EQ(StrRScan(s, '\\'), s + 8);
    EXPECT_EQ(StrScan(s, '\0'), s + 14);
    EXPECT_EQ(StrScan(s, '#'), nullptr);
    EXPECT_EQ(StrPos(s, "TEMP"), s + 4);
    EXPECT_EQ(StrPos(s, ""), nullptr);
    EXPECT_LT(StrComp("abc", "abd"), 0);
    EXPECT_EQ(StrIComp("\xE1rbol", "\xC1RBOL"), 0);
    EXPECT_EQ(StrLComp("abcX", "abcY", 3), 0);
    EXPECT_NE(StrLIComp("abcX", "ABCY", 4), 0);
    EXPECT_EQ(StrLIComp("abcX", "ABCY", 3), 0);
    char up[] = "a\xF1o";
    EXPECT_STREQ(StrUpper(up), "A\xD1O");
    EXPECT_STREQ(StrLower(up), "a\xF1o");
    EXPECT_EQ(MAX_PATH, 260u);
}

TEST(CodePages, Utf16RoundTripsEveryWindows1252Byte) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
    EXPECT_EQ(AnsiToWide("\x80")[0], u'\u20AC');
    EXPECT_EQ(WideToAnsi(u"\u20AC \u4E2D \U0001F600"), "\x80 ? ?");
}

// A name as a DOS program of Spain stores it, in both DOS code pages, and
// the program's text of it; the signs of Spanish spelling included.
TEST(CodePages, SpanishTextOfTheDosCodePagesIsTheProgramsOwn) {
    const std::string ansi =
        "G\xF3mez S\xE1"
        "ez, \xC1ngel \xD1u\xF1o \xBF\xA1 \xFC\xDC \xE9\xED\xFA\xC9\xCD\xD3\xDA 1\xBA 2\xAA";
    struct {
        int Pagina;
        std::string Dos;
    } casos[] = {
        {850, "G\xA2mez S\xA0"
              "ez, \xB5ngel \xA5u\xA4o \xA8\xAD \x81\x9A \x82\xA1\xA3\x90\xD6\xE0\xE9 1\xA7 2\xA6"},
        // 437 has no capital vowel with an accent but \xC9.
        {437, "G\xA2mez S\xA0"
              "ez, ?ngel \xA5u\xA4o \xA8\xAD \x81\x9A \x82\xA1\xA3\x90??? 1\xA7 2\xA6"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Pagina);
        size_t perdido = 0;
        const std::string dos = AnsiToCodePage(ansi, c.Pagina, &perdido);
        EXPECT_EQ(dos, c.Dos);
        EXPECT_EQ(perdido, c.Pagina == 850 ? std::string::npos : 12u);
        if (c.Pagina == 850) {
            EXPECT_EQ(CodePageToAnsi(c.Dos, c.Pagina, &perdido), ansi);
            EXPECT_EQ(perdido, std::string::npos);
        }
    }
    // Windows-1252 and a code page that is not converted stay as they are.
    for (int pagina : {1252, 866}) {
        size_t perdido = 0;
        EXPECT_EQ(CodePageToAnsi(ansi, pagina, &perdido), ansi);
        EXPECT_EQ(perdido, std::string::npos);
        EXPECT_EQ(AnsiToCodePage(ansi, pagina), ansi);
    }
    EXPECT_TRUE(IsConvertibleCodePage(850));
    EXPECT_TRUE(IsConvertibleCodePage(437));
    EXPECT_TRUE(IsConvertibleCodePage(1252));
    EXPECT_FALSE(IsConvertibleCodePage(866));
    EXPECT_FALSE(IsConvertibleCodePage(0));
}

// Every byte of a DOS code page whose character Windows-1252 has goes there
// and back; the others (box drawing, Greek letters, signs) are lost, told by
// their first position. Of 128, 850 shares 97 characters with Windows-1252
// and 437 shares 54.
TEST(CodePages, EveryDosByteWithAWindowsCharacterGoesThereAndBack) {
    for (const auto& [pagina, comunes] : {std::pair{850, 97}, std::pair{437, 54}}) {
        SCOPED_TRACE(pagina);
        int vuelven = 0;
        for (int b = 0; b < 256; ++b) {
            const std::string dos(1, static_cast<char>(b));
            size_t perdido = 0;
            const std::string ansi = CodePageToAnsi("ab" + dos, pagina, &perdido);
            if (perdido != std::string::npos) {
                EXPECT_GE(b, 0x80);
                EXPECT_EQ(perdido, 2u);
                EXPECT_EQ(ansi, "ab?");
                continue;
            }
            if (b < 0x80) EXPECT_EQ(ansi, "ab" + dos);
            else ++vuelven;
            EXPECT_EQ(AnsiToCodePage(ansi, pagina, &perdido), "ab" + dos) << b;
            EXPECT_EQ(perdido, std::string::npos);
        }
        EXPECT_EQ(vuelven, comunes);
    }
    // The five bytes Windows-1252 leaves without a character, and the signs
    // no DOS page has.
    size_t perdido = 0;
    EXPECT_EQ(AnsiToCodePage("O\x92Neill \x80", 850, &perdido), "O?Neill ?");
    EXPECT_EQ(perdido, 1u);
    EXPECT_EQ(AnsiToCodePage("\x81", 850, &perdido), "?");
    EXPECT_EQ(perdido, 0u);
    // Of several bytes lost on the way in, the first one is told: a frame
    // drawn with box characters beside a name.
    EXPECT_EQ(CodePageToAnsi("\xC9\xCD G\xA2mez \xCD\xBB", 437, &perdido), "?? G\xF3mez ??");
    EXPECT_EQ(perdido, 0u);
}
