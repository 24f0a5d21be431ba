// The library's string tables and exceptions: the tables as built into the
// program, the lookup at both ends and in the gaps of the index, the cut
// copies, damaged tables, and the message of every exception class.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/classes/Resources.h"
#include "platform/rtl/Regional.h"
#include "reportview/OvcClock.h"
#include "reportview/OvcCmbx.h"
#include "reportview/OvcData.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcInit.h"
#include "reportview/OvcIntl.h"
#include "reportview/OvcSplit.h"
#include "reportview/OvcSrMgr.h"
#include "resources/ResourceTable.h"
#include "tests/support/OutsideTools.h"

namespace {

// A file that cannot be opened reads as an empty vector. Binary mode matters because the result is
// compared byte for byte, and a text mode may change line ends.
std::vector<uint8_t> ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OvcStringTables, TheProgramCarriesBothTablesAtTheirExactSizes) {
    struct Case {
        const char* Name;
        size_t Size;
        uint32_t Count;
    } cases[] = {{"RVLIB3_STRINGS_ENGLISH", 24204, 356}, {"OVCSRMGR_STRINGS", 324, 5}};
    for (const Case& c : cases) {
        TResource r = LoadResource(rkStrings, c.Name);
        // The size covers header, index and texts together. With 12 index bytes for each text, 356
        // texts leave 24204 - 8 - 4272 = 19924 bytes for the texts themselves, so one character
        // more or less shows here.
        EXPECT_EQ(r.Bytes.size(), c.Size) << c.Name << ": a text was mistyped";
        // The next two checks index bytes 0 to 7, so a shorter table has to end the test before
        // them.
        ASSERT_GE(r.Bytes.size(), 8u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Bytes.data()), 4), "STR0");
        // The count is stored low byte first: 356 is 64 01 00 00 in hex, read back as 0x64 | 0x01
        // << 8.
        EXPECT_EQ(r.Bytes[4] | r.Bytes[5] << 8 | r.Bytes[6] << 16 | r.Bytes[7] << 24, int(c.Count));
    }
}

TEST(OvcStringTables, TheTablesAreWhatTheirTextTablesMake) {
    const std::string tool = ZELMOR_BINARY_DIR "/resources/zelmor_str0";
    for (const char* name : {"RVLIB3_STRINGS_ENGLISH", "OVCSRMGR_STRINGS"}) {
        std::string out = (std::filesystem::temp_directory_path() / (std::string(name) + ".str0")).string();
        // Neighbouring literals are joined before any + is applied, so the directory macro has to
        // be a string literal. The tool gets the text table first and the output path second.
        std::string command = tool + " " ZELMOR_SOURCE_DIR "/resources/tables/" + name + ".txt " + out;
        // A failed run ends the test here, as the comparison would otherwise read an output that
        // is absent or left from an earlier run.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(ReadFile(out),
                  ReadFile(std::string(ZELMOR_SOURCE_DIR "/resources/strings/") + name + ".str0"))
            << name << ": run the tool again after changing its text table";
        std::filesystem::remove(out);
    }
}

TEST(OvcStringTables, LookupAtTheEndsAndInTheGaps) {
    struct Case {
        uint16_t Id;
        const char* Text;
    } cases[] = {
        {30168, "Unknown Error condition"},
        {30172, "No Controller assigned"},
        {30219, "Index is out of bounds for sparse array"},
        {30220, "Unknown"},  // the gap up to 30224
        {30224, "Requested field type is not supported"},
        {30285, " - Desc"},
        {30284, "Unknown"},
        {30400, "No menu item assigned"},
        {33768, "ccNone"},
        {33768 + 75, "ccWordRight"},
        {34083, "Time"},
        {34511, "Unknown"},
        {34541, "HH:MM:SS            Time mask ( 3:25:40)\r\nAllows entry of 0 through 9 plus space\r\n"
                "Padded with spaces (24 hour clock)"},
        {30000, "Unknown"},
        {40000, "Unknown"},
    };
    // Neighbouring idents are tried on purpose: 30219 and 30224 exist while 30220 between them
    // does not, and 30285 exists while 30284 does not. 30000 lies below the idents tried here that
    // have a text, and 40000 above them. GetRvLibStr answers "Unknown" for an absent ident, where
    // the table's own GetString gives an empty text.
    for (const Case& c : cases) EXPECT_EQ(GetRvLibStr(c.Id), c.Text) << c.Id;
    EXPECT_EQ(GetRvLibStr(34493),
              "$##,###.##          Allows entry of 0 through 9, space, minus, and period\r\n"
              "Uses floating currency symbol");
    EXPECT_EQ(GetRvLibStr(34536),
              "hh:mm               Time mask (03:25)\r\nAllows entry of 0 through 9 plus space\r\n"
              "Hours and minutes are padded with zeros (24 hour clock)");
}

TEST(OvcStringTables, CopiesAreCutToTheirBuffers) {
    TOvcStringResource& table = *RvLibStr();
    // Four bytes more than the span handed over below. They keep their '#' only if the copy
    // respects the span's length and not the array's.
    char ten[10 + 4];
    std::memset(ten, '#', sizeof ten);
    // Ten bytes hold nine characters and the closing zero, so the text is cut after "No Contro".
    EXPECT_STREQ(table.GetAsciiZ(30172, std::span<char>(ten, 10)), "No Contro");
    EXPECT_EQ(ten[10], '#');
    char one[1];
    // The only byte goes to the closing zero, which leaves no room for text.
    EXPECT_STREQ(table.GetAsciiZ(30172, one), "");
    char big[64];
    EXPECT_STREQ(table.GetAsciiZ(30220, big), "") << "an absent id gives an empty text";

    const std::u16string text = u"No Controller assigned";
    // The text has 22 characters, so 23 places take it whole with its zero. The vector of 22
    // places below keeps 21 characters, because the zero takes precedence over the last one.
    std::vector<char16_t> exact(text.size() + 1, u'#');
    EXPECT_EQ(std::u16string(table.GetWideChar(30172, exact)), text);
    std::vector<char16_t> shorter(text.size(), u'#');
    EXPECT_EQ(std::u16string(table.GetWideChar(30172, shorter)), text.substr(0, text.size() - 1));
    // Ident 1 is absent. The buffer starts full of '#' without a zero, so the comparison ends
    // properly only because the copy writes a zero at the front.
    std::vector<char16_t> none(4, u'#');
    EXPECT_EQ(std::u16string(table.GetWideChar(1, none)), u"");
}

TEST(OvcStringTables, AnEmptyBufferIsLeftUntouched) {
    TOvcStringResource& table = *RvLibStr();
    char narrow[4] = "##";
    // With a length of zero not even the closing zero may be written. The buffer's address is
    // still returned, so a caller can use the result in an expression.
    EXPECT_EQ(table.GetAsciiZ(30172, std::span<char>(narrow, 0)), narrow);
    EXPECT_STREQ(narrow, "##");
    char16_t wide[4] = u"##";
    EXPECT_EQ(table.GetWideChar(30172, std::span<char16_t>(wide, 0)), wide);
    EXPECT_EQ(std::u16string(wide), u"##");
}

TEST(OvcStringTables, AMissingIdRaisesOnlyWhenAsked) {
    // A table of the test's own, so that setting ReportError does not change how the shared table
    // behind GetRvLibStr behaves for other tests.
    TOvcStringResource table("RVLIB3_STRINGS_ENGLISH");
    EXPECT_EQ(table.GetString(30220), "");
    table.ReportError = true;
    try {
        table.GetString(30220);
        // Reached only if nothing was thrown. It records the failure and returns from the test.
        FAIL();
    } catch (const ETpsStringResourceError& e) {
        EXPECT_EQ(e.Message(), "String not found: 30220");
    }
    // A lookup that raised leaves the table usable, and an ident that is present is not affected
    // by ReportError.
    EXPECT_EQ(table.GetString(30172), "No Controller assigned");
}

// A resource table of one string table, for damaged and missing ones.
class OvcDamagedTables : public ::testing::Test {
protected:
    // The table is Bytes but its last Beyond ones, which stay in memory after
    // it as the next resource of the program would: a reader that passes the
    // table's end finds bytes there, not a crash.
    void Use(std::vector<uint8_t> Bytes, size_t Beyond = 0) {
        // The bytes are moved into the member before their address is taken, since the table entry
        // keeps only a pointer to them.
        FBytes = std::move(Bytes);
        // Only the stated size shrinks by Beyond, the memory does not. With 20 bytes and Beyond 1
        // the entry says 19, and the twentieth byte can still be read.
        FTable[0] = {"strings/BROKEN.str0", FBytes.data(), FBytes.size() - Beyond};
        // The table is handed over without a count, so an entry without a name closes it.
        FTable[1] = {nullptr, nullptr, 0};
        // The table used so far is remembered for putting back. Before a second call a test has to
        // restore FPrevious itself, or this line would remember FTable as the earlier table and
        // the program's own would be lost.
        FPrevious = UseResourceTable(FTable);
    }
    // Puts the program's table back even when a test ends early. Otherwise later lookups would go
    // through FTable after this object is gone. FPrevious is null as long as Use has not run.
    ~OvcDamagedTables() override {
        if (FPrevious) UseResourceTable(FPrevious);
    }
    // Makes the 8 bytes every table starts with: the signature and the number of texts, low byte
    // first. 1000 becomes E8 03 00 00 in hex.
    static std::vector<uint8_t> Header(uint32_t Count) {
        std::vector<uint8_t> b = {'S', 'T', 'R', '0'};
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(Count >> (8 * i)));
        return b;
    }
    // Appends one 32-bit number low byte first, the form of the three index numbers. 20 becomes 14
    // 00 00 00 in hex.
    static void Put(std::vector<uint8_t>& B, uint32_t V) {
        for (int i = 0; i < 4; ++i) B.push_back(uint8_t(V >> (8 * i)));
    }
    // Owns the memory FTable[0] points into, so it must not change while that table is in use,
    // except through Use.
    std::vector<uint8_t> FBytes;
    ZelmorResourceEntry FTable[2];
    const ZelmorResourceEntry* FPrevious = nullptr;
};

TEST_F(OvcDamagedTables, ADamagedTableIsRefusedNotReadPastItsEnd) {
    // A count of zero leaves nothing else to object to, so the refusal can come only from the
    // changed signature.
    std::vector<uint8_t> wrongSignature = Header(0);
    wrongSignature[3] = '1';
    // A thousand texts need 12000 bytes of index, but the table ends after its 8 header bytes.
    std::vector<uint8_t> tooMany = Header(1000);
    // The text's offset of 20 is right, just behind 8 header and 12 index bytes. Its length of 100
    // characters is what runs out of the table, as no text bytes follow.
    std::vector<uint8_t> textOutside = Header(1);
    Put(textOutside, 7);
    Put(textOutside, 20);
    Put(textOutside, 100);
    // Ident 9 stands before 3, and the index has to ascend. Both texts are empty and start at 32,
    // the table's end after 8 + 2 * 12 bytes, so the order is the only fault.
    std::vector<uint8_t> unsorted = Header(2);
    for (uint32_t v : {9u, 32u, 0u, 3u, 32u, 0u}) Put(unsorted, v);
    for (auto* bytes : {&wrongSignature, &tooMany, &textOutside, &unsorted}) {
        Use(*bytes);
        try {
            TOvcStringResource table("BROKEN");
            // Unlike FAIL this does not leave the test, so the table is restored below and the
            // remaining cases still run.
            ADD_FAILURE();
        } catch (const ETpsStringResourceError& e) {
            EXPECT_EQ(e.Message(), "Invalid TPString resource");
        }
        // Has to come before the next Use, which takes the table in force as the one to return to.
        UseResourceTable(FPrevious);
    }
    // Tables that miss their end by one byte, and one that names an ident twice.
    struct Case {
        const char* What;
        std::vector<uint32_t> Words;  // the count, then ident, offset and length of each text
        size_t Text;                  // bytes of text after the index
        size_t Beyond;                // of them (or of the index) past the table's end
    } cases[] = {
        {"the index's last byte outside", {1, 7, 0, 0}, 0, 1},
        {"the text's last byte outside", {1, 7, 20, 2}, 4, 1},
        {"one ident twice", {2, 7, 32, 0, 7, 32, 0}, 0, 0},
    };
    // In the first case 8 + 12 = 20 bytes are built and 19 stated. In the second the text needs
    // bytes 20 to 23, while the stated size of 23 ends before the last. In the third the size fits
    // exactly and ident 7 comes twice.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Header(c.Words[0]);
        // Starts at 1 because the first word, the count, is already in the header.
        for (size_t i = 1; i < c.Words.size(); ++i) Put(bytes, c.Words[i]);
        // Alternates 'x' and zero, which makes 16-bit characters with the low byte first: 4 bytes
        // are the text "xx".
        for (size_t i = 0; i < c.Text; ++i) bytes.push_back(i % 2 ? 0 : 'x');
        Use(bytes, c.Beyond);
        try {
            TOvcStringResource table("BROKEN");
            ADD_FAILURE() << c.What;
        } catch (const ETpsStringResourceError& e) {
            EXPECT_EQ(e.Message(), "Invalid TPString resource") << c.What;
        }
        UseResourceTable(FPrevious);
    }
    std::vector<uint8_t> good = Header(1);
    Put(good, 7);
    Put(good, 20);
    Put(good, 2);
    // Two characters in four bytes, matching the length of 2 above: lengths count characters,
    // offsets count bytes.
    for (uint8_t b : {uint8_t('o'), uint8_t(0), uint8_t('k'), uint8_t(0)}) good.push_back(b);
    Use(good);
    // The entry is called BROKEN, so finding it under this name shows that case does not matter.
    TOvcStringResource table("broken");
    EXPECT_EQ(table.GetString(7), "ok");
}

TEST_F(OvcDamagedTables, AMissingTableStopsTheStart) {
    Use(Header(0));
    // The library is already running here, so it has to end before a start can look for its tables
    // again. The table in use holds only BROKEN.
    OvcFinalize();
    try {
        OvcInitialize();
        ADD_FAILURE();
    } catch (const ETpsStringResourceError& e) {
        EXPECT_EQ(e.Message(), "String resource not found: OVCSRMGR_STRINGS");
    }
    // The program's table comes back first, then the failed start is ended and a full one made.
    // Later tests need the library running again.
    UseResourceTable(FPrevious);
    OvcFinalize();
    OvcInitialize();
    EXPECT_EQ(GetRvLibStr(30172), "No Controller assigned");
}

TEST(OvcStringTables, AlphaCharactersOfTheMasks) {
    const TCharSet& alpha = AlphaCharSet();
    // Where char is signed, the bytes above 127 arrive as negative values, 0xF1 as -15, and the
    // set still has to find them. Not all high bytes belong: the next line has three that do not.
    for (char c : std::string(" ,-.azAZ\xF1\xD1\xE1\xAA")) EXPECT_TRUE(alpha.Contains(c)) << c;
    for (char c : std::string("09_/\xF7\xA0\x80")) EXPECT_FALSE(alpha.Contains(c)) << c;
}

// Catches through a reference to the common base, as a general handler would, so the message has
// to survive being thrown and seen as an EOvcException. A class outside that tree would not be
// caught here.
template <class E>
std::string MessageOfThrown() {
    try {
        throw E();
    } catch (const EOvcException& e) {
        return e.Message();
    }
}

TEST(OvcExceptions, EveryClassCarriesItsMessage) {
    struct Case {
        std::string Message;
        const char* Expected;
    } cases[] = {
        {MessageOfThrown<ENoTimersAvailable>(), "No Window's timers are available"},
        {MessageOfThrown<ENoControllerAssigned>(), "No Controller assigned"},
        {MessageOfThrown<EDuplicateCommand>(),
         "Duplicate command found while adding a new command to the table"},
        {MessageOfThrown<ETableNotFound>(), "Command table not found or command table index out of range"},
        {MessageOfThrown<EInvalidDataType>(), "Invalid data type for this field"},
        {MessageOfThrown<EInvalidDateForMask>(),
         "Invalid date value for picture mask. (Year is outside the Epoch range)"},
        {MessageOfThrown<EInvalidLineOrCol>(), "Invalid line or column"},
        {MessageOfThrown<EInvalidLineOrPara>(), "Invalid line or paragraph index"},
        {MessageOfThrown<ERegionTooLarge>(), "Region is too large (> 64K)"},
        {MessageOfThrown<EInvalidPageIndex>(), "Invalid page index value"},
        {MessageOfThrown<EInvalidTabFont>(),
         "Invalid font. Non toTop oriented tabs require a True-Type font"},
        {MessageOfThrown<EInvalidLabelFont>(), "Invalid font. Rotated text requires a True-Type font"},
        {MessageOfThrown<EInvalidTriggerHandle>(), "Invalid trigger handle"},
        {MessageOfThrown<EOnSelectNotAssigned>(), "OnSelect event is not assigned"},
        {MessageOfThrown<EOnIsSelectedNotAssigned>(), "OnIsSelected event is not assigned"},
        {MessageOfThrown<EInvalidFixedFont>(), "Invalid font assignment. Font must be a fixed font"},
        {MessageOfThrown<EInvalidFontParam>(),
         "Invalid font assignemnt. Font must be a TFont or TOvcFixedFont"},
        {EInvalidPictureMask("99/XX").Message(), "Invalid picture mask: 99/XX"},
        {EEditorError("Too long", 7).Message(), "Too long"},
        {EUnknownView(30392, {"Tipos"}).Message(), "Unknown view: Tipos"},
        {ENoActiveView(30388).Message(), "No active view"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Message, c.Expected);
    // The code handed to the constructor is kept beside the text. The two classes below, made
    // without a code, carry 0.
    EXPECT_EQ(EEditorError("x", 7).ErrorValue, 7);
    EXPECT_EQ(EInvalidLineOrCol().ErrorValue, 0);
    EXPECT_EQ(EInvalidLineOrPara().ErrorValue, 0);
    // The tree, as handlers catch it.
    EXPECT_THROW(throw ENoControllerAssigned(), EControllerError);
    // EXPECT_THROW also accepts classes derived from the named one, so each of these lines proves
    // that a handler for the broader class catches the narrower.
    EXPECT_THROW(throw ETableNotFound(), ECmdProcessorError);
    EXPECT_THROW(throw EInvalidTriggerHandle(), ETimerPoolError);
    EXPECT_THROW(throw EItemNotFound(30380, {nullptr}), EReportViewError);
    EXPECT_THROW(throw EInvalidLineOrPara(), EEditorError);
    EXPECT_THROW(throw EInvalidRangeValue(4), EEntryFieldError);
    EXPECT_STREQ(ENoControllerAssigned().ClassName(), "ENoControllerAssigned");
}

TEST(OvcExceptions, RangeMessagesByDataType) {
    struct Case {
        int Code;
        const char* Message;
    } cases[] = {
        {4, "Invalid range. Enter a value between (-2147483648) and (2147483647)"},
        {5, "Invalid range. Enter a value between (0) and (65535)"},
        {6, "Invalid range. Enter a value between (-32768) and (32767)"},
        {7, "Invalid range. Enter a value between (0) and (255)"},
        {8, "Invalid range. Enter a value between (-128) and (127)"},
        {9, "Invalid range. Enter a value between (-1.7e+38) and (+1.7e+38)"},
        {10, "Invalid range. Enter a value between (-1.1e+4932) and (+1.1e+4932)"},
        {11, "Invalid range. Enter a value between (-1.7e+308) and (+1.7e+308)"},
        {12, "Invalid range. Enter a value between (-3.4e+38) and (+3.4e+38)"},
        {13, "Invalid range. Enter a value between (-9.2e+18) and (+9.2e+18)"},
        {14, "Invalid date range. Enter a value using 'dd/mm/yyyy' as the format"},
        // The library started with the entry fields' own pictures: the time without a leading zero.
        {15, "Invalid time range. Enter a value using 'Hh:mm' as the format"},
        {0, "Invalid range value"},
        {16, "Invalid range value"},
    };
    // The date picture expected for code 14 depends on the platform's format settings, which an
    // earlier test may have changed.
    ResetFormatSettings();
    for (const Case& c : cases) EXPECT_EQ(EInvalidRangeValue(c.Code).Message(), c.Message) << c.Code;
    // The first function gives the date picture, the second the time picture. The capital DD
    // differs from the platform's dd, so the message shows which source was used.
    SetRangeMessagePictures([] { return AnsiString("DD/mm/yyyy"); }, [] { return AnsiString("Hh:mm"); });
    EXPECT_EQ(EInvalidRangeValue(14).Message(),
              "Invalid date range. Enter a value using 'DD/mm/yyyy' as the format");
    EXPECT_EQ(EInvalidRangeValue(15).Message(),
              "Invalid time range. Enter a value using 'Hh:mm' as the format");
    // Each picture not given is the platform's.
    SetRangeMessagePictures([] { return AnsiString("DD/mm/yyyy"); }, nullptr);
    EXPECT_EQ(EInvalidRangeValue(15).Message(),
              "Invalid time range. Enter a value using 'hh:mm' as the format");
    EXPECT_EQ(EInvalidRangeValue(14).Message(),
              "Invalid date range. Enter a value using 'DD/mm/yyyy' as the format");
    SetRangeMessagePictures(nullptr, nullptr);
    EXPECT_EQ(EInvalidRangeValue(15).Message(),
              "Invalid time range. Enter a value using 'hh:mm' as the format")
        << "the platform's, without the fields'";
    // The platform's short date shows its year with four digits.
    struct Platform {
        const char* ShortDate;
        const char* Message;
    } platform[] = {
        {"d/m/yy", "Invalid date range. Enter a value using 'd/m/yyyy' as the format"},
        {"yy-mm-dd", "Invalid date range. Enter a value using 'yyyy-mm-dd' as the format"},
        {"dd.mm.y", "Invalid date range. Enter a value using 'dd.mm.yyyy' as the format"},
    };
    for (const Platform& p : platform) {
        // Works on a copy with only the short date changed, then sets it whole. No picture
        // functions are set at this point, so code 14 falls back on this format. One or two y
        // become four, while day, month and separators stay: d/m/yy gives d/m/yyyy.
        TFormatSettings s = FormatSettings();
        s.ShortDateFormat = p.ShortDate;
        SetFormatSettings(s);
        EXPECT_EQ(EInvalidRangeValue(14).Message(), p.Message) << p.ShortDate;
    }
    ResetFormatSettings();
    // Gives later tests the library's own pictures again. OvcIntlSup is read at each call and not
    // captured, so the functions follow the pointer if it changes after they are set.
    SetRangeMessagePictures([] { return OvcIntlSup->InternationalDate(true); },
                            [] { return OvcIntlSup->InternationalTime(false); });
}

}  // namespace

namespace {

TEST(OvcLibrary, TheStartRegistersFreeClassNamesAndTheEndTakesThemBack) {
    EXPECT_EQ(GetClass("TOvcSplitter"), &TOvcSplitter::StaticClassInfo());
    // Written in lower case, the name still finds its class.
    EXPECT_EQ(GetClass("tovcclock"), &TOvcClock::StaticClassInfo());
    OvcFinalize();
    EXPECT_EQ(GetClass("TOvcSplitter"), nullptr);
    // Without the library a range message has no text of its own, and it no
    // longer asks the ended library's settings for its picture.
    EXPECT_EQ(EInvalidRangeValue(15).Message(), "Unknown");
    // A name another library took stays with it, before and after.
    static const TClassInfo other{"TOvcClock", &TComponent::StaticClassInfo(), nullptr, nullptr};
    // Registered while the library is ended and the name is free. The start that follows must
    // neither replace it nor stop at it, which the combo box found below shows.
    RegisterClass(other);
    OvcInitialize();
    EXPECT_EQ(GetClass("TOvcClock"), &other);
    EXPECT_EQ(GetClass("TOvcComboBox"), &TOvcComboBox::StaticClassInfo());
    OvcFinalize();
    EXPECT_EQ(GetClass("TOvcClock"), &other);
    // Frees the name again, so that the next start can register the library's own clock under it.
    UnRegisterClass(other);
    OvcInitialize();
    EXPECT_EQ(GetClass("TOvcClock"), &TOvcClock::StaticClassInfo());

    // A class the program registered itself before the start stays after the end.
    OvcFinalize();
    // This is the very class the library would register. Finding it after the end shows that the
    // library takes back what it registered itself, not whatever carries its classes.
    RegisterClass(TOvcSplitter::StaticClassInfo());
    OvcInitialize();
    OvcFinalize();
    EXPECT_EQ(GetClass("TOvcSplitter"), &TOvcSplitter::StaticClassInfo());
    // Removes the test's own registration before the last start, so that later tests find the
    // library as the environment started it.
    UnRegisterClass(TOvcSplitter::StaticClassInfo());
    OvcInitialize();
}

// Form files name the library's classes; after the start each is found.
TEST(OvcLibrary, FormFilesFindEveryClassOfTheLibraryByName) {
    // A name that is not found is reported and the loop goes on, so one run lists all that are
    // missing.
    for (const char* name : {"TOvcAttachedLabel",
                             "TOvcController",
                             "TOvcTimerPool",
                             "TOvcSection",
                             "TOvcSplitter",
                             "TOvcClock",
                             "TOvcComboBox",
                             "TOvcVirtualListBox",
                             "TOvcButtonHeader",
                             "TOvcButtonHeaderSection",
                             "TOvcReportView",
                             "TOvcRvField",
                             "TOvcRVView",
                             "TOvcRvViewField",
                             "TOvcDbReportView",
                             "TOvcDbRvField",
                             "TOvcDataReportView",
                             "TOvcDataRvField",
                             "TOvcViewComboBox",
                             "TOvcSlider",
                             "TOvcListBox",
                             "TOvcEdit",
                             "TOvcCalculator",
                             "TOvcNumberEdit",
                             "TOvcBorderedEdit",
                             "TOvcBorderedNumberEdit",
                             "TOvcDirectoryComboBox",
                             "TOvcFileComboBox"})
        EXPECT_NE(GetClass(name), nullptr) << name;
}

}  // namespace
