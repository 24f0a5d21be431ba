// Command tables and the processor: translation (sequences, literal mode,
// scan priority), the tables as forms store them, and their text files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/classes/Filer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcCmd.h"
#include "reportview/OvcExcpt.h"

namespace {

// Checks the processor that turns a key and its shift state into a command number, and the tables
// it searches for it. The translation tests feed keys one after another to the same processor,
// because it remembers a half-typed sequence or a literal mode between calls, so the order of the
// keys is part of each case. The storage tests send tables through form text, where a built-in
// table is kept as its differences, and through text files, where a table is written out row by
// row. No test shares a processor with another; the keyboard state is global and is reset where it
// is used.
constexpr uint8_t Sh = ss_Shift, Ct = ss_Ctrl;

// A component that streams a processor, as the controller does.
class TCmdHolder : public TComponent {
    ZELMOR_CLASS(TCmdHolder, TComponent)
public:
    explicit TCmdHolder(TComponent* AOwner) : TComponent(AOwner) {}
    static void DescribeProperties(TPropertyTable& T) {
        // The getter returns the address of the member itself, so reading a form fills the
        // holder's own processor in place and no second one has to be freed.
        T.PropertyOf<TCmdHolder>("EntryCommands", [](TCmdHolder& H) { return &H.Commands; });
    }
    // Held by value: it starts with the built-in tables and dies with the holder, so references
    // into it must not outlive the holder.
    TOvcCommandProcessor Commands;
};
ZELMOR_IMPLEMENT_COMPONENT(TCmdHolder, TComponent)

uint16_t Key(TOvcCommandProcessor& P, WORD K, TShiftState S = {}) { return P.TranslateKey(K, S); }

TEST(OvcCommandProcessor, StartsWithTheThreeBuiltInTables) {
    TOvcCommandProcessor p;
    // ASSERT rather than EXPECT, because the loop below indexes three tables and GetTable throws
    // past the last one.
    ASSERT_EQ(p.Count(), 3);
    struct Case {
        const char* Name;
        bool Active;
        int Rows;
    } cases[] = {{"Default", true, 64}, {"WordStar", false, 40}, {"Grid", false, 38}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.GetTable(i)->TableName(), cases[i].Name);
        EXPECT_EQ(p.GetTable(i)->IsActive(), cases[i].Active);
        EXPECT_EQ(p.GetCommandCount(cases[i].Name), cases[i].Rows);
    }
    // A row reads as key, shift flags, second key, its shift flags, command; a zero second key
    // means a one-key command. Rows 37 and 39 below are the last of the 38 and 40 rows, so these
    // lines pin the ends of the tables as well.
    EXPECT_EQ(p.GetTable(0)->GetCmdRec(2), (TOvcCmdRec{VK_LEFT, Ct, 0, 0, ccWordLeft}));
    EXPECT_EQ(p.GetTable(2)->GetCmdRec(37), (TOvcCmdRec{VK_F2, 0, 0, 0, ccTableEdit}));
    EXPECT_EQ(p.GetTable(1)->GetCmdRec(39), (TOvcCmdRec{'K', Ct, '9', 0x80, ccSetMarker9}));
    EXPECT_EQ(GetRvLibStr(CommandNameBase + ccWordLeft), "ccWordLeft");
}

TEST(OvcCommandProcessor, ScanPriorityDecidesBetweenTables) {
    TOvcCommandProcessor p;
    EXPECT_EQ(Key(p, 'Z', {ssCtrl}), ccUndo);
    EXPECT_EQ(Key(p, 'A'), ccNotACommand);
    // Lookup by name ignores case: "grid" finds Grid. The table becomes active but stays third, so
    // Default still answers Ctrl+Z.
    p.GetCommandTable("grid")->SetIsActive(true);
    EXPECT_EQ(Key(p, 'Z', {ssCtrl}), ccUndo) << "Default still comes first";
    const AnsiString order[] = {"Grid", "Default"};
    // The named tables move to the front in the order given, and WordStar, not named, falls behind
    // them. Ctrl+Z now meets Grid's row first and changes from ccUndo to ccRestore.
    p.SetScanPriority(order);
    EXPECT_EQ(p.GetTable(0)->TableName(), "Grid");
    EXPECT_EQ(p.GetTable(1)->TableName(), "Default");
    EXPECT_EQ(Key(p, 'Z', {ssCtrl}), ccRestore);
    // Names past the count of tables are not looked at, even a table's.
    ASSERT_EQ(p.Count(), 3);
    // With three tables only the first three names count, and none of them is a table. Default is
    // the fourth name, so it is not moved ahead of Grid.
    const AnsiString tooMany[] = {"Nowhere", "Nada", "Ninguna", "Default"};
    EXPECT_NO_THROW(p.SetScanPriority(tooMany));
    EXPECT_EQ(p.GetTable(0)->TableName(), "Grid");
    EXPECT_EQ(p.GetTable(1)->TableName(), "Default");
    const AnsiString onlyDefault[] = {"Default"};
    // Only the tables named in the call are searched, so the answer is Default's ccUndo although
    // Grid is still first in the scan order.
    EXPECT_EQ(p.TranslateKeyUsing(onlyDefault, 'Z', {ssCtrl}), ccUndo);
    const AnsiString wordStar[] = {"WordStar", "Nowhere"};
    // An unknown name in the list is passed over without an exception, unlike AddCommand, which
    // throws for one.
    EXPECT_EQ(p.TranslateKeyUsing(wordStar, 'S', {ssCtrl}), ccLeft) << "named tables count even inactive";
}

// The grid table moves between cells and pages where the default table moves
// between words, and has no new line or tab of its own.
TEST(OvcCommandProcessor, TheGridTableMovesByCellsAndPages) {
    TOvcCommandProcessor p;
    // Naming the table in the call lets an inactive Grid answer without Default being asked first.
    const AnsiString grid[] = {"Grid"};
    struct Case {
        WORD Key;
        TShiftState Shift;
        uint16_t Command;
    } cases[] = {
        {VK_HOME, {}, ccHome},
        {VK_HOME, {ssCtrl}, ccFirstPage},
        {VK_HOME, {ssShift}, ccExtendHome},
        {VK_HOME, {ssCtrl, ssShift}, ccExtFirstPage},
        {VK_END, {}, ccEnd},
        {VK_END, {ssCtrl}, ccLastPage},
        {VK_LEFT, {ssCtrl}, ccPageLeft},
        {VK_RIGHT, {ssCtrl}, ccPageRight},
        {VK_UP, {ssCtrl}, ccTopLeftCell},
        {VK_DOWN, {ssCtrl}, ccBotRightCell},
        {'Z', {ssCtrl}, ccRestore},
        {VK_RETURN, {ssCtrl}, ccNotACommand},
        {VK_TAB, {}, ccNotACommand},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.TranslateKeyUsing(grid, c.Key, c.Shift), c.Command) << "key " << c.Key;
}

TEST(OvcCommandProcessor, WordStarSequences) {
    TOvcCommandProcessor p;
    p.GetCommandTable("WordStar")->SetIsActive(true);
    struct Step {
        WORD Key;
        TShiftState Shift;
        uint16_t Answer;
    };
    // All scripts run on one processor, so each must end with no sequence pending or the next
    // would start in the middle of one. The second key counts with or without Ctrl, but Shift+D
    // fails the sequence; the failure also drops it, so the D after that is looked up afresh and
    // is plain input. Pressing Shift alone leaves a sequence pending, since it may only lead up to
    // the second key.
    const std::vector<std::vector<Step>> scripts = {
        {{'Q', {ssCtrl}, ccSequencePending}, {'D', {}, ccEnd}},
        {{'Q', {ssCtrl}, ccSequencePending}, {'D', {ssCtrl}, ccEnd}},
        {{'Q', {ssCtrl}, ccSequencePending}, {'D', {ssShift}, ccSequenceFailed}, {'D', {}, ccNotACommand}},
        {{'Q', {ssCtrl}, ccSequencePending}, {VK_SHIFT, {ssShift}, ccSequencePending}, {'S', {}, ccHome}},
        {{'K', {ssCtrl}, ccSequencePending}, {'3', {}, ccSetMarker3}},
        {{VK_CONTROL, {ssCtrl}, ccNotACommand}, {'S', {ssCtrl}, ccLeft}},
    };
    for (size_t s = 0; s < scripts.size(); ++s)
        for (const Step& step : scripts[s])
            EXPECT_EQ(Key(p, step.Key, step.Shift), step.Answer) << "script " << s;
}

TEST(OvcCommandProcessor, LiteralModeTakesOneKeyAsItIs) {
    TOvcCommandProcessor p;
    p.GetCommandTable("WordStar")->SetIsActive(true);
    // Ctrl+P comes from the WordStar table, which is why that table has to be active here. It puts
    // the processor in literal mode for exactly one key: the first Left passes through as input
    // and the second is a command again.
    EXPECT_EQ(Key(p, 'P', {ssCtrl}), ccCtrlChar);
    EXPECT_EQ(Key(p, VK_LEFT), ccNotACommand) << "the key after Ctrl+P is input";
    EXPECT_EQ(Key(p, VK_LEFT), ccLeft);
    TOvcProcessorState state;
    uint8_t k = 1, s = 1;
    p.GetState(state, k, s);
    EXPECT_EQ(state, stNone);
    // The state can be set from outside as well as read. With Ctrl+Q given as the key already
    // pressed, a plain L ends the sequence although this processor never saw the Q.
    p.SetState(stPartial, 'Q', Ct);
    EXPECT_EQ(Key(p, 'L'), ccRestore) << "a sequence begun in another control";
}

TEST(OvcCommandProcessor, KeyMessagesTakeTheShiftKeysHeldNow) {
    // The keyboard state belongs to the window manager, not to the processor, so keys left down by
    // an earlier test would change the answer.
    ResetWindowManager();
    TOvcCommandProcessor p;
    uint8_t keys[256] = {};
    // The high bit of an entry means that the key is down. The message carries only the key Z, so
    // Ctrl and Shift can reach Translate only through this state.
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    TMessage m;
    m.Msg = WM_KEYDOWN;
    m.WParam = 'Z';
    EXPECT_EQ(p.Translate(m), ccRedo);
    ResetWindowManager();
    // The same message with no key held is a plain Z, which no active table binds.
    EXPECT_EQ(p.Translate(m), ccNotACommand);
}

TEST(OvcCommandProcessor, TablesAndTheirNames) {
    TOvcCommandProcessor p;
    // Taken names get a number: the two requests for Default become Default1 and Default2.
    // Default1 is then taken too, so its digit is cut off and the search from Default ends at
    // Default3.
    p.CreateCommandTable("Default", false);
    p.CreateCommandTable("Default", false);
    p.CreateCommandTable("Default1", false);
    EXPECT_EQ(p.GetTable(3)->TableName(), "Default1");
    EXPECT_EQ(p.GetTable(4)->TableName(), "Default2");
    EXPECT_EQ(p.GetTable(5)->TableName(), "Default3") << "its digits go before a number is sought";
    p.CreateCommandTable("7", false);
    p.CreateCommandTable("7", false);
    EXPECT_EQ(p.GetTable(7)->TableName(), "71") << "a one-character name keeps its digit";
    p.CreateCommandTable("Mine9", false);
    EXPECT_EQ(p.GetTable(8)->TableName(), "Mine9") << "a free name stays as it is";
    p.CreateCommandTable("Grid7", false);
    EXPECT_EQ(p.GetTable(9)->TableName(), "Grid7") << "free, though a table bears the name without digits";

    EXPECT_THROW(p.AddCommand("Nowhere", 'A', 0, 0, 0, 300), ETableNotFound);
    // A key may stand only once in a table. Left is already bound, so the row is refused whatever
    // its command, here 300.
    EXPECT_THROW(p.AddCommand("Default", VK_LEFT, 0, 0, 0, 300), EDuplicateCommand);
    EXPECT_EQ(p.AddCommand("Mine9", 'A', Ct, 0, 0, 300), 0);
    // Deleting a key that the table lacks does nothing and does not throw, whereas a missing table
    // does.
    p.DeleteCommand("Mine9", 'B', Ct, 0, 0);
    EXPECT_EQ(p.GetCommandCount("Mine9"), 1);
    p.DeleteCommand("mine9", 'A', Ct, 0, 0);
    EXPECT_EQ(p.GetCommandCount("Mine9"), 0);
    // Ten tables stand at 0 to 9 by now, so 10 is the first index past the end.
    EXPECT_THROW(p.GetTable(10), ETableNotFound);
    EXPECT_THROW(p.Delete(-1), ETableNotFound);
    EXPECT_THROW(p.DeleteCommandTable("Nowhere"), ETableNotFound);
    // Two tables are now called Default, so a table's name is not a unique key once renaming has
    // been used.
    p.ChangeTableName("71", "Default");
    EXPECT_EQ(p.GetTable(7)->TableName(), "Default") << "renaming does not look for a free name";
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(Key(p, VK_LEFT), ccNotACommand);
}

// --- the tables as forms store them ---

AnsiString FormOf(const char* TableList) {
    // The same text serves as input and as the expected output of WriteComponentToText, so its
    // indentation and line ends must match the writer's exactly.
    return AnsiString("object Holder: TCmdHolder\n  EntryCommands.TableList = ") + TableList + "\nend\n";
}

class OvcCommandLists : public ::testing::Test {
protected:
    OvcCommandLists() { RegisterClass(TCmdHolder::StaticClassInfo()); }
    TCmdHolder* Read(const AnsiString& Text) {
        // Each call replaces the holder and destroys the previous one with its processor. A test
        // that still needs the earlier tables must move Holder away first.
        Holder = std::make_unique<TCmdHolder>(nullptr);
        ReadComponentFromText(Holder.get(), Text);
        return Holder.get();
    }
    std::unique_ptr<TCmdHolder> Holder;
};

TEST_F(OvcCommandLists, TheProgramsControllersReadAndWriteBackUnchanged) {
    const char* list = "('Default' True () 'WordStar' False () 'Grid' False ())";
    TCmdHolder* h = Read(FormOf(list));
    ASSERT_EQ(h->Commands.Count(), 3);
    // An empty pair of brackets after a built-in name means no differences, not no rows: Default
    // comes back with all 64.
    EXPECT_EQ(h->Commands.GetCommandCount("Default"), 64);
    EXPECT_EQ(WriteComponentToText(h), FormOf(list));
}

TEST_F(OvcCommandLists, TablesReadBackUnderTheirStoredNames) {
    // Custom2 must keep its digit next to Custom, and the empty brackets of Default are written
    // back only if its rows still equal the built-in ones.
    const char* list = "('Custom' True () 'Custom2' False () 'Default' True ())";
    TCmdHolder* h = Read(FormOf(list));
    ASSERT_EQ(h->Commands.Count(), 3);
    EXPECT_EQ(h->Commands.GetTable(1)->TableName(), "Custom2");
    EXPECT_EQ(WriteComponentToText(h), FormOf(list));
}

TEST_F(OvcCommandLists, ReadingAppliesTheDifferences) {
    // Left becomes ccRight, Right goes, a new key with command 0 is a row.
    TCmdHolder* h = Read(FormOf("('Default' True (37 55 39 0 2113 0) 'Mine' False (1089 300))"));
    TOvcCommandTable* d = h->Commands.GetCommandTable("Default");
    ASSERT_NE(d, nullptr);
    // The list holds pairs of packed keys and commands: 37 is Left, 39 is Right, 2113 is 65 + 8 x
    // 256, an A with shift flag 8. One row goes and one is added, so the count stays 64 and the
    // new row is the last, at 63.
    EXPECT_EQ(d->Count(), 64);
    EXPECT_EQ(d->GetCmdRec(0), (TOvcCmdRec{VK_LEFT, 0, 0, 0, ccRight}));
    EXPECT_EQ(d->IndexOf(TOvcCmdRec{VK_RIGHT, 0, 0, 0, 0}), -1);
    EXPECT_EQ(d->GetCmdRec(63), (TOvcCmdRec{'A', 8, 0, 0, 0}));
    TOvcCommandTable* mine = h->Commands.GetCommandTable("Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->IsActive());
    // 1089 is 65 + 4 x 256, so A with Ctrl. Mine is not a built-in name, so its list is the whole
    // table.
    EXPECT_EQ(mine->GetCmdRec(0), (TOvcCmdRec{'A', 4, 0, 0, 300}));
    EXPECT_EQ(h->Commands.Count(), 2) << "the streamed tables replace the built-in ones";
}

TEST_F(OvcCommandLists, ACommandThatDoesNotFitSixteenBitsIsADamagedForm) {
    // 70000 would be stored as 4464, another command.
    try {
        Read(FormOf("('Mine' True (65 70000))"));
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find("Command 70000 out of range in Mine"), AnsiString::npos) << e.Message();
    }
}

TEST_F(OvcCommandLists, WritingStoresOnlyTheDifferences) {
    TCmdHolder* h = Read(FormOf("('Default' True () 'WordStar' False ())"));
    TOvcCommandProcessor& p = h->Commands;
    p.DeleteCommand("Default", VK_TAB, Ct, 0, 0);
    TOvcCommandTable* d = p.GetCommandTable("Default");
    // Changed in place after the deletion; Left is row 0, which removing a later row does not
    // move. The written list still names the deleted key first, then the changed one, then the new
    // one.
    d->PutCmdRec(0, TOvcCmdRec{VK_LEFT, 0, 0, 0, ccHome});
    p.AddCommand("Default", VK_F2, 0, 0, 0, 256);
    p.CreateCommandTable("Own", true);
    // The second key's flags, 0x80, fill the top byte of the packed key and set its sign bit. The
    // sum 2153251921 is therefore stored as a signed 32-bit number: less 4294967296 it is
    // -2141715375.
    p.AddCommand("Own", 'Q', Ct, 'X', 0x80, 257);
    const AnsiString text = WriteComponentToText(h);
    // Tab with Ctrl is 9 + 4 x 256; F2 is 113; Ctrl+Q, X is 81 + 4 x 256 + 88 x 65536 + 128 x 16777216.
    EXPECT_EQ(text, FormOf("('Default' True (1033 0 37 42 113 256) 'WordStar' False () 'Own' True\n"
                           "    (-2141715375 257))"));
    // Keeps the first holder alive, because p refers to its processor and Read is about to replace
    // Holder.
    std::unique_ptr<TCmdHolder> first = std::move(Holder);
    TCmdHolder* back = Read(text);
    for (const char* name : {"Default", "WordStar", "Own"}) {
        TOvcCommandTable* a = p.GetCommandTable(name);
        TOvcCommandTable* b = back->Commands.GetCommandTable(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_EQ(a->Count(), b->Count()) << name;
        // Compares row by row at the same index, so the order of the rows must survive the round
        // trip and not just the set of keys.
        for (int i = 0; i < a->Count(); ++i)
            EXPECT_EQ(a->GetCmdRec(i).Keys(), b->GetCmdRec(i).Keys()) << name;
    }
}

// --- text files ---

class OvcCommandFiles : public ::testing::Test {
protected:
    // A folder of this process's own: other runs of the tests share the temporary folder.
    OvcCommandFiles()
        : Dir(std::filesystem::temp_directory_path() / ("zelmor-ovccmd-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(Dir);
    }
    // Runs after each test of the fixture, so no file is left for the next one to find.
    ~OvcCommandFiles() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& Name, const std::string& Text) {
        std::string path = (Dir / Name).string();
        // Binary mode keeps the line ends as given. The stream is a temporary that closes at the
        // end of the statement, so the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << Text;
        return path;
    }
    std::filesystem::path Dir;
};

TEST_F(OvcCommandFiles, TheTextFormRoundTrips) {
    TOvcCommandProcessor p;
    std::string path = (Dir / "default.cmd").string();
    p.SaveCommandTable("Default", path);
    std::ifstream in(path, std::ios::binary);
    // The extra brackets keep this from being parsed as a function declaration. The iterators read
    // raw characters, so the carriage returns stay in the text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name and its line end take 9 characters. A row takes 24: four numbers 4 wide, the
    // command 6 wide, and the line end.
    EXPECT_EQ(text.substr(0, 9 + 2 * 24), "Default\r\n  37   0   0   0    46\r\n  39   0   0   0    55\r\n");
    EXPECT_NE(text.find("\r\n  37   4   0   0    74\r\n"), std::string::npos) << "Ctrl+Left = ccWordLeft";
    int at = p.LoadCommandTable(path);
    // The loaded table goes through the search for a free name, since Default is still there. The
    // file holds no active flag; a table loaded this way is active.
    EXPECT_EQ(p.GetTable(at)->TableName(), "Default1");
    EXPECT_TRUE(p.GetTable(at)->IsActive());
    EXPECT_EQ(p.GetCommandCount("Default1"), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p.GetTable(at)->GetCmdRec(i), p.GetTable(0)->GetCmdRec(i));
}

TEST_F(OvcCommandFiles, MissingNumbersAreZeroAndTheRestOfALineIsIgnored) {
    TOvcCommandTable t;
    // Switched off first to show that loading replaces the name and rows but leaves the flag
    // alone.
    t.SetIsActive(false);
    t.LoadFromFile(Write("short.cmd", "Mine\n65 4\n66 4 0 0 300 the key B\n"));
    EXPECT_EQ(t.TableName(), "Mine");
    EXPECT_FALSE(t.IsActive());
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.GetCmdRec(0), (TOvcCmdRec{'A', 4, 0, 0, 0}));
    EXPECT_EQ(t.GetCmdRec(1), (TOvcCmdRec{'B', 4, 0, 0, 300}));
}

TEST_F(OvcCommandFiles, ANumberThatDoesNotFitIsRefusedAndTheTableStays) {
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"Bad\n65 4 0 0 300\n300 0 0 0 46\n", "line 3: 300 does not fit a key or its shift flags (0 to 255)"},
        {"Bad\n65 4 0 256 46\n", "line 2: 256 does not fit a key or its shift flags (0 to 255)"},
        {"Bad\n65 4 0 0 65536\n", "line 2: 65536 does not fit a command (0 to 65535)"},
        {"Bad\n65 -4 0 0 1\n", "line 2: -4 does not fit a key or its shift flags (0 to 255)"},
        {"Bad\n65 x4 0 0 1\n", "line 2: x4 is not a number"},
    };
    TOvcCommandProcessor p;
    for (const Case& c : cases) {
        // Fetched again for each case from the one shared processor, so a failed load that changed
        // Default would also spoil the cases after it.
        TOvcCommandTable* d = p.GetCommandTable("Default");
        std::string path = Write("bad.cmd", c.Text);
        try {
            d->LoadFromFile(path);
            ADD_FAILURE() << c.Text;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), path + ", " + c.Message);
        }
        EXPECT_EQ(d->TableName(), "Default");
        EXPECT_EQ(d->Count(), 64);
        EXPECT_THROW(p.LoadCommandTable(path), EInOutError);
        EXPECT_EQ(p.Count(), 3) << "no half-read table joins the processor";
    }
    // A file that cannot be opened is reported as EFOpenError, with no line number to give.
    EXPECT_THROW(p.LoadCommandTable((Dir / "none.cmd").string()), EFOpenError);
}

}  // namespace
