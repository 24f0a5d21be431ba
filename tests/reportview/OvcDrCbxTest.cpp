// The directory and file combo boxes over a folder tree made here: the chain
// of parent folders with the current one selected, its sorted sub-folders,
// choosing one that passes on to the linked file list, and file lists that
// never hold folders and follow their mask and attributes.
#include <gtest/gtest.h>

#include <fstream>

#include "OvcTestSupport.h"
#include "platform/classes/Properties.h"
#include "platform/gfx/Bitmap.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcDrCbx.h"
#include "reportview/OvcMisc.h"
#include "tests/support/TempMachine.h"
#include "tests/support/ui/FormCheck.h"

namespace {

class OvcFolderCombos : public OvcFormTest {
protected:
    OvcFolderCombos() : Machine("ovccbx") {
        namespace fs = std::filesystem;
        fs::path root = Machine.DriveC() / "ovc" / "uno";
        for (const char* sub : {"b", "a", "a/hondo"}) fs::create_directories(root / sub);
        for (const char* file : {"y.dat", "x.txt", ".oculto.txt"}) std::ofstream(root / file) << "x";
        F = NewPlainForm("F", 400, 300);
        NewComponent<TOvcController>(F);
        Files = NewComponent<TOvcFileComboBox>(F);
        Files->SetParent(F);
        Dirs = NewComponent<TOvcDirectoryComboBox>(F);
        Dirs->SetParent(F);
        Dirs->SetFileComboBox(Files);
        F->Show();
        Ui.RunUntilIdle();
    }
    std::vector<AnsiString> ItemsOf(TOvcBaseComboBox* C) {
        std::vector<AnsiString> out;
        for (int i = 0; i < C->Items()->Count(); ++i) out.push_back(C->Items()->Get(i));
        return out;
    }
    TTempMachine Machine;
    TForm* F;
    TOvcFileComboBox* Files;
    TOvcDirectoryComboBox* Dirs;
};

TEST_F(OvcFolderCombos, TheChainOfFoldersThenTheSubFolders) {
    Dirs->SetDirectory("C:\\ovc\\uno");
    EXPECT_EQ(ItemsOf(Dirs), (std::vector<AnsiString>{"C:\\", "C:\\ovc", "C:\\ovc\\uno", "C:\\ovc\\uno\\a",
                                                      "C:\\ovc\\uno\\b"}));
    EXPECT_EQ(Dirs->Depth(), 3);
    EXPECT_EQ(Dirs->ItemIndex(), 2) << "the current folder is selected";
    Dirs->SetItemIndex(3);
    Dirs->SelectionChanged();
    EXPECT_EQ(Dirs->Directory(), "C:\\ovc\\uno\\a");
    EXPECT_EQ(ItemsOf(Dirs), (std::vector<AnsiString>{"C:\\", "C:\\ovc", "C:\\ovc\\uno", "C:\\ovc\\uno\\a",
                                                      "C:\\ovc\\uno\\a\\hondo"}));
    EXPECT_EQ(Dirs->ItemIndex(), 3);
    EXPECT_EQ(Files->Directory(), "C:\\ovc\\uno\\a") << "the linked file list follows";
    // The edit field shows the current folder's name after its open folder.
    Dirs->SetOcbStyle(ocsDropDownList);
    Dirs->SetColor(clWhite);
    Dirs->SetBounds(10, 10, 200, 24);
    Ui.RunUntilIdle();
    TRect box = Dirs->ClientRect();
    int h = 16, half = h / 2;
    bool yellow = false;
    for (int x = half; x < half + h; ++x)
        for (int y = 0; y < box.Height(); ++y)
            if (PixelAt(F, 10 + 2 + x, 10 + 2 + y) == 0xFFFF00u) yellow = true;
    EXPECT_TRUE(yellow) << "the folder picture";
    // A folder that cannot be searched leaves the list as it was.
    Dirs->SetDirectory("C:\\no\\existe");
    EXPECT_EQ(Dirs->Items()->Count(), 5);
    Dirs->SetDirectory("D:\\x");
    Dirs->SetDrive('C');
    EXPECT_EQ(Dirs->Directory(), "C:\\");
    EXPECT_EQ(Dirs->Items()->Get(0), "C:\\");
    EXPECT_EQ(Dirs->Items()->Get(1), "C:\\ovc");
    // Drive is published and stored with the folder; set by name it moves
    // to that drive's root.
    EXPECT_TRUE(IsStoredProp(Dirs, "Drive"));
    EXPECT_EQ(GetOrdProp(Dirs, "Drive"), 'C');
    Dirs->SetDirectory("D:\\x");
    SetOrdProp(Dirs, "Drive", 'C');
    EXPECT_EQ(Dirs->Directory(), "C:\\");
    Files->Free();
    EXPECT_EQ(Dirs->FileComboBox(), nullptr);
}

// A form file keeps the folder: the combo read back from what was written
// shows the same one, also where the folder's first character, stored as
// its drive, is no drive letter.
TEST_F(OvcFolderCombos, AFormFileReadBackShowsTheSameFolder) {
    const AnsiString Before = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir("C:\\ovc"));
    struct TCase {
        const char* Directory;  // set on the combo
        AnsiString Shown;       // after the form is read back
    } const Cases[] = {
        {".", "C:\\ovc"}, {"C:\\ovc\\uno", "C:\\ovc\\uno"}, {"\\\\srv\\datos", "\\\\srv\\datos"}};
    for (const TCase& Case : Cases) {
        TForm* Holder = TForm::CreateNew(Application);
        NewComponent<TOvcController>(Holder)->SetName("Controller");
        auto* Combo = NewComponent<TOvcDirectoryComboBox>(Holder);
        Combo->SetName("Dirs");
        Combo->SetParent(Holder);
        if (AnsiString(Case.Directory) != ".") Combo->SetDirectory(Case.Directory);
        AnsiString Text;
        TForm* Again = ThroughFormFile(Holder, Text);
        auto* Read = static_cast<TOvcDirectoryComboBox*>(Again->FindComponent("Dirs"));
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->Directory(), Case.Shown) << Case.Directory << "\n" << Text;
        Again->Free();
        Holder->Free();
    }
    SetCurrentDir(Before);
    // Set by hand, a character that is no drive letter changes nothing.
    Dirs->SetDirectory("C:\\ovc\\uno");
    for (char NoLetter : {'.', '\\', ':', '1'}) {
        Dirs->SetDrive(NoLetter);
        EXPECT_EQ(Dirs->Directory(), "C:\\ovc\\uno") << NoLetter;
    }
}

// In the dropped list the chain steps in by half a row at each level, from
// one pixel in, and the sub-folders stand half a row in from the current one.
TEST_F(OvcFolderCombos, TheDroppedListStepsInByHalfARowAtEachLevel) {
    Dirs->SetColor(clWhite);
    Dirs->SetDirectory("C:\\ovc\\uno");
    ASSERT_EQ(Dirs->Items()->Count(), 5);
    const int h = 16, half = h / 2, width = 300;
    // The first column of a picture that is not white, its transparent colour.
    auto firstInk = [&](TCanvas* C, int Width, int Height) {
        for (int x = 0; x < Width; ++x)
            for (int y = 0; y < Height; ++y)
                if (C->Pixels(x, y) != clWhite) return x;
        return -1;
    };
    std::unique_ptr<TBitmap> open = LoadBaseBitmap("ORFOLDEROPEN"), closed = LoadBaseBitmap("ORFOLDERCLOSED");
    const int openInk = firstInk(open->Canvas(), open->Width(), open->Height());
    const int closedInk = firstInk(closed->Canvas(), closed->Width(), closed->Height());
    ASSERT_GE(openInk, 0);
    ASSERT_GE(closedInk, 0);
    struct Case {
        int Index;
        int Ink;
    } cases[] = {
        {0, 1 + openInk},               // the drive
        {1, 1 + half + openInk},        // C:\ovc
        {2, 1 + 2 * half + openInk},    // C:\ovc\uno
        {3, 1 + 3 * half + closedInk},  // C:\ovc\uno\a
        {4, 1 + 3 * half + closedInk},  // C:\ovc\uno\b
    };
    for (const Case& c : cases) {
        TBitmap row;
        row.SetSize(width, h);
        TDrawItemStruct item;
        item.CtlType = ODT_COMBOBOX;
        item.itemID = UINT(c.Index);
        item.hDC = row.Canvas()->Handle();
        item.rcItem = TRect(0, 0, width, h);
        Dirs->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(firstInk(row.Canvas(), h * 2 + 3 * half, h), c.Ink) << Dirs->Items()->Get(c.Index);
    }
}

// No folder, "." and "\" are the current folder, and the drive the folder
// is on already leaves it where it is, as a form that stores both reads it.
TEST_F(OvcFolderCombos, TheCurrentFolderAndTheDriveItIsOn) {
    const AnsiString before = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir("C:\\ovc\\uno"));
    for (const char* none : {"", ".", "\\"}) {
        Dirs->SetDirectory("C:\\");
        Dirs->SetDirectory(none);
        EXPECT_EQ(Dirs->Directory(), "C:\\ovc\\uno") << none;
        EXPECT_EQ(Dirs->ItemIndex(), 2) << none;
    }
    SetCurrentDir(before);
    Dirs->SetDirectory("C:\\ovc\\uno\\a");
    SetOrdProp(Dirs, "Drive", 'C');
    EXPECT_EQ(Dirs->Directory(), "C:\\ovc\\uno\\a");
    EXPECT_EQ(Dirs->ItemIndex(), 3);
}

// The folder list's mask chooses the sub-folders it shows; the chain of
// parents stays whole.
TEST_F(OvcFolderCombos, TheMaskChoosesTheSubFolders) {
    Dirs->SetDirectory("C:\\ovc\\uno");
    Dirs->SetMask("b*");
    EXPECT_EQ(ItemsOf(Dirs), (std::vector<AnsiString>{"C:\\", "C:\\ovc", "C:\\ovc\\uno", "C:\\ovc\\uno\\b"}));
    Dirs->SetMask("*.*");
    EXPECT_EQ(Dirs->Items()->Count(), 5) << "both sub-folders again";
}

TEST_F(OvcFolderCombos, FileListsHoldFilesOnly) {
    Files->SetDirectory("C:\\ovc\\uno");
    EXPECT_EQ(ItemsOf(Files), (std::vector<AnsiString>{".oculto.txt", "x.txt", "y.dat"})) << "no folders";
    Files->SetFileMask("*.txt");
    EXPECT_EQ(ItemsOf(Files), (std::vector<AnsiString>{".oculto.txt", "x.txt"}));
    Files->SetAttributes({cbxArchive});
    EXPECT_EQ(ItemsOf(Files), (std::vector<AnsiString>{"x.txt"})) << "hidden files only when asked";
    Files->SetAttributes({cbxHidden});
    EXPECT_EQ(ItemsOf(Files), (std::vector<AnsiString>{".oculto.txt", "x.txt"}));
}

// A file's name stands right of its picture, in the middle of its row.
TEST_F(OvcFolderCombos, AFileNameStandsInTheMiddleOfItsRow) {
    Files->SetColor(clWhite);
    Files->SetDirectory("C:\\ovc\\uno");
    ASSERT_EQ(Files->Items()->Count(), 3);
    const int h = 30, width = 200;
    TBitmap row;
    row.SetSize(width, h);
    TDrawItemStruct item;
    item.CtlType = ODT_COMBOBOX;
    item.itemID = 1;
    item.hDC = row.Canvas()->Handle();
    item.rcItem = TRect(0, 0, width, h);
    Files->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = h; x < width; ++x)
            if (row.Canvas()->Pixels(x, y) != clWhite) {
                if (top < 0) top = y;
                bottom = y;
            }
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Files->Font());
    const int text = measure.Canvas()->TextHeight("x.txt"), from = (h - text) / 2;
    ASSERT_GE(top, 0) << "the name is drawn";
    EXPECT_GE(top, from);
    EXPECT_LT(bottom, from + text);
}

// The search path puts one "\\" between folder and mask, and none after a
// root or after a drive alone.
TEST(OvcSearchPath, OneBackslashBetweenFolderAndMask) {
    struct Case {
        const char* Directory;
        const char* Mask;
        const char* Path;
    } cases[] = {
        {"C:\\ovc\\uno", "*.txt", "C:\\ovc\\uno\\*.txt"},
        {"C:\\", "*.*", "C:\\*.*"},
        {"C:", "*.*", "C:*.*"},
        {"\\", "*.dat", "\\*.dat"},
        {"datos", "x?.dbf", "datos\\x?.dbf"},
    };
    for (const Case& c : cases) EXPECT_EQ(OvcSearchPath(c.Directory, c.Mask), c.Path) << c.Directory;
}

}  // namespace
