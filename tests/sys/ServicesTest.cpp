/*
 * Checks the Windows-style services the program calls: clipboard and global memory, beeps, help
 * requests, shell opening, version and module queries, and the tick counter. Much of what it
 * exercises outlives a single test: the installed clipboard store, the allocation limit, the shell
 * opener and the table of module procedures. Tests that change these put them back, so that later
 * tests start from the same state. Output that would reach the user is caught by recorders, a
 * scripted dialog object, a lambda or a replacement store, and the expectations then read what was
 * caught.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Regional.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Help.h"
#include "platform/sys/OsInfo.h"
#include "platform/sys/Shell.h"
#include "platform/sys/Sound.h"

namespace {

// Each clipboard test starts from an empty clipboard and no allocation limit.
class ClipboardTest : public ::testing::Test {
protected:
    // The limit is lifted before the clipboard is touched, so one set by an earlier test cannot
    // affect this one. The assertion ends the setup if another opener still holds the clipboard.
    void SetUp() override {
        SetGlobalAllocLimit(SIZE_MAX);
        ASSERT_TRUE(OpenClipboard(1));
        EmptyClipboard();
        CloseClipboard();
    }
    // Runs even when an assertion ends the test early, so a small limit does not reach the tests
    // that follow.
    void TearDown() override { SetGlobalAllocLimit(SIZE_MAX); }
};

// Copies the characters without their terminator; GMEM_ZEROINIT supplies it in the extra byte, so
// "x" makes a block of 2 bytes. The lock result is used unchecked, so call this only while the
// allocation limit leaves room. The caller owns the block until SetClipboardData accepts it.
HGLOBAL TextBlock(const char* Text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(Text) + 1);
    std::memcpy(GlobalLock(h), Text, std::strlen(Text));
    GlobalUnlock(h);
    return h;
}

}  // namespace

TEST_F(ClipboardTest, TextRoundTripsAndRegisteredFormatsKeepTheirNumber) {
    EXPECT_TRUE(ClipboardSetText("l\xEDnea\t1"));
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_EQ(ClipboardGetText(), "l\xEDnea\t1");

    unsigned html = RegisterClipboardFormat("HTML Format");
    // Windows gives registered formats numbers from 0xC000 up, which keeps them apart from
    // standard ones such as CF_TEXT.
    EXPECT_GE(html, 0xC000u);
    // Lookup ignores case, yet the name read back below keeps the spelling of the first
    // registration.
    EXPECT_EQ(RegisterClipboardFormat("html format"), html);
    unsigned otro = RegisterClipboardFormat("Otro");
    EXPECT_NE(otro, html);
    EXPECT_EQ(GetClipboardFormatName(html), "HTML Format");
    EXPECT_EQ(GetClipboardFormatName(otro), "Otro");
    // The numbers nobody registered, and the standard ones, have no name.
    EXPECT_EQ(GetClipboardFormatName(otro + 1), "");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT), "");

    ASSERT_TRUE(OpenClipboard(7));
    EXPECT_FALSE(OpenClipboard(8));  // one opener at a time
    EXPECT_TRUE(OpenClipboard(7));   // the opener may open it again, as a nested helper does
    EmptyClipboard();
    HGLOBAL t = TextBlock("<b>x</b>");
    EXPECT_NE(SetClipboardData(CF_TEXT, TextBlock("x")), nullptr);
    EXPECT_NE(SetClipboardData(html, t), nullptr);
    CloseClipboard();
    EXPECT_EQ(CountClipboardFormats(), 2);
    HGLOBAL got = GetClipboardData(html);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "<b>x</b>");
    GlobalUnlock(got);
    // Eight characters and the terminating zero.
    EXPECT_EQ(GlobalSize(got), 9u);
    EXPECT_EQ(ClipboardGetText(), "x");
}

TEST_F(ClipboardTest, FailedAllocationCopiesNothing) {
    ASSERT_TRUE(ClipboardSetText("anterior"));
    // Both requests below exceed 4 bytes: the text needs 15 characters and a zero. The old text
    // can survive only if the new block is allocated before the clipboard is emptied.
    SetGlobalAllocLimit(4);
    EXPECT_EQ(GlobalAlloc(GHND, 100), nullptr);
    EXPECT_FALSE(ClipboardSetText("demasiado largo"));
    EXPECT_EQ(ClipboardGetText(), "anterior");
}

TEST_F(ClipboardTest, SetDataNeedsAnOpenClipboardAndTakesTheBlock) {
    HGLOBAL h = TextBlock("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);  // not open: the block stays the caller's
    EXPECT_EQ(GlobalSize(h), 2u);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
}

TEST_F(ClipboardTest, AnotherStoreCanBeInstalled) {
    struct Recording : TClipboardStore {
        std::vector<std::pair<unsigned, std::vector<uint8_t>>> Items;
        void Clear() override { Items.clear(); }
        void Put(unsigned F, std::vector<uint8_t> D) override { Items.emplace_back(F, std::move(D)); }
        bool Get(unsigned F, std::vector<uint8_t>& D) const override {
            // The first item with the format wins, and D is left untouched when none matches.
            for (auto& i : Items)
                if (i.first == F) return D = i.second, true;
            return false;
        }
        std::vector<unsigned> Formats() const override {
            std::vector<unsigned> f;
            for (auto& i : Items) f.push_back(i.first);
            return f;
        }
    } desktop;
    // The store is installed by pointer, so the previous one has to be back before desktop is
    // destroyed.
    TClipboardStore* previous = SetClipboardStore(&desktop);
    EXPECT_TRUE(ClipboardSetText("hacia fuera"));
    ASSERT_EQ(desktop.Items.size(), 1u);
    EXPECT_EQ(desktop.Items[0].first, CF_TEXT);
    EXPECT_EQ(desktop.Items[0].second.size(), 12u);  // with its terminating zero
    SetClipboardStore(previous);
    // The text went to desktop alone; the restored store is still as SetUp emptied it.
    EXPECT_FALSE(ClipboardHasText());
}

TEST(Services, BeepsAndHelpRequestsAreRecorded) {
    EXPECT_TRUE(MessageBeep(0));  // no recorder: nothing happens
    {
        TBeepRecorder beeps;
        MessageBeep(0);
        MessageBeep(MB_ICONHAND);
        MessageBeep(MB_ICONEXCLAMATION);
        // The beep made before the recorder existed is not in the list. MB_ICONHAND is 16.
        EXPECT_EQ(beeps.Beeps(), (std::vector<unsigned>{0, 16, 0x30}));
    }
    THelpRecorder help;
    EXPECT_TRUE(WinHelp(0, "REZUDURAR3.HLP", HELP_CONTEXT, 2003));
    ASSERT_EQ(help.Requests().size(), 1u);
    EXPECT_EQ(help.Requests()[0].HelpFile, "REZUDURAR3.HLP");
    EXPECT_EQ(help.Requests()[0].Command, HELP_CONTEXT);
    EXPECT_EQ(help.Requests()[0].Data, 2003u);
}

// Without a help viewer a request for help tells the user so, and closing
// the viewer (as the program does when it ends) asks nothing of the user.
TEST(Services, WithoutAViewerHelpSaysItIsNotAvailable) {
    TScriptedDialogs dialogs;
    const std::vector<AnsiString> notice{"La ayuda no est\xE1 disponible en este sistema."};
    EXPECT_FALSE(WinHelp(0, "REZUDURAR3.HLP", HELP_CONTEXT, 2003));
    EXPECT_EQ(dialogs.Texts(), notice);
    EXPECT_FALSE(WinHelp(0, "REZUDURAR3.HLP", HELP_QUIT, 0));
    // Still the single notice from the first call, so HELP_QUIT added no second message.
    EXPECT_EQ(dialogs.Texts(), notice);
}

TEST(Services, ShellOpensOnlyWebAndMailAddresses) {
    std::vector<AnsiString> opened;
    // The lambda holds a reference to the local list, so the previous opener must be restored
    // before the test returns.
    TShellOpener previous = SetShellOpener([&](const AnsiString& a) {
        opened.push_back(a);
        return true;
    });
    struct {
        const char* Verb;
        const char* File;
        bool Accepted;
    } cases[] = {
        {"OPEN", "http://escuela.example/horarios", true},
        {"open", " HTTPS://x.example ", true},
        {"", "mailto:secretaria@escuela.example", true},
        {"OPEN", "C:\\WINDOWS\\notepad.exe", false},
        {"OPEN", "file:///etc/passwd", false},
        {"OPEN", "javascript:alert(1)", false},
        {"OPEN", "http://x\n--y", false},
        {"PRINT", "http://x.example", false},
    };
    for (const auto& c : cases) {
        size_t before = opened.size();
        uintptr_t r = ShellExecute(0, c.Verb, c.File, "", "", SW_SHOWNORMAL);
        // ShellExecute reports success with a value above 32; lower values are error codes.
        EXPECT_EQ(r > 32, c.Accepted) << c.File;
        EXPECT_EQ(opened.size() - before, c.Accepted ? 1u : 0u) << c.File;
    }
    // The second accepted case: the surrounding blanks are trimmed, but the scheme keeps its
    // capitals.
    EXPECT_EQ(opened[1], "HTTPS://x.example");
    SetShellOpener(previous);
}

TEST(Services, FixedSystemAnswers) {
    TFormatSettingsScope spanish{TFormatSettings()};
    EXPECT_TRUE(IsWindowsNT());
    TOSVersionInfo v;
    ASSERT_TRUE(GetVersionEx(v));
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(v.dwMajorVersion, 5u);

    // The month calendar's test: a comctl32 of 4.71 or later with a minor part above 70.
    uint32_t handle = 0;
    uint32_t size = GetFileVersionInfoSize("comctl32.dll", handle);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfo("comctl32.dll", handle, size, block.data()));
    void* p = nullptr;
    uint32_t len = 0;
    // The path "\\" asks for the root block, the fixed version information. The pointer returned
    // is used while block is still alive.
    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &p, &len));
    auto* info = static_cast<VS_FIXEDFILEINFO*>(p);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    // The major number is in the high 16 bits and the minor in the low 16, so 4.71 is packed as
    // 0x00040047.
    EXPECT_GE(info->dwFileVersionMS >> 16, 4u);
    EXPECT_GT(info->dwFileVersionMS & 0xFFFF, 70u);
    EXPECT_EQ(GetFileVersionInfoSize("nada.dll", handle), 0u);

    // Module names match in either case and with or without the extension.
    EXPECT_NE(LoadLibrary("RICHED20.DLL"), 0u);
    EXPECT_NE(LoadLibrary("msftedit"), 0u);
    for (const char* absent : {"SDE32", "SDE3032.DLL", "SDE2532", "OLEDLG.DLL", "OLE32.DLL"})
        EXPECT_EQ(LoadLibrary(absent), 0u) << absent;
    HMODULE user = LoadLibrary("user32.dll");
    EXPECT_EQ(GetProcAddress(user, "AnimateWindow"), nullptr);
    static int marker;
    // Registered as "USER32" but found through the handle loaded as "user32.dll". Only the address
    // of marker matters.
    RegisterModuleProc("USER32", "AnimateWindow", &marker);
    EXPECT_EQ(GetProcAddress(user, "AnimateWindow"), &marker);
    EXPECT_EQ(GetProcAddress(12345, "AnimateWindow"), nullptr);
    // The process's table is left as the test found it, for the tests after it.
    RegisterModuleProc("USER32", "AnimateWindow", nullptr);
    EXPECT_EQ(GetProcAddress(user, "AnimateWindow"), nullptr);
}

TEST(Services, TickCountWrapsAsAnUnsigned32BitCount) {
    TManualClock clock(0, 0xFFFFFFF0u);
    TClockScope scope(clock);
    uint32_t start = GetTickCount();
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10. The unsigned subtraction below
    // wraps back in the same way and gives 0x20.
    clock.Advance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(GetTickCount() - start, 0x20u);  // elapsed time survives the wrap
}
