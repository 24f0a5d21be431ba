#include <gtest/gtest.h>

#include <cstdlib>

#include "SysFixture.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

using PathsTest = SysFixture;
namespace fs = std::filesystem;

TEST_F(PathsTest, DriveLettersMapToTheirFolders) {
    EXPECT_EQ(MapPath("C:\\QTEMP\\CURSOSt.DBF"), (DriveC / "QTEMP" / "CURSOSt.DBF").string());
    EXPECT_EQ(MapPath("c:/qtemp/x"), (DriveC / "qtemp" / "x").string());
    EXPECT_EQ(MapPath("C:\\"), DriveC.string());
    EXPECT_EQ(MapPath("C:\\..\\..\\x"), (DriveC / "x").string());  // never above the drive
    EXPECT_EQ(MapPath("Z:\\tmp"), "/tmp");
    EXPECT_EQ(MapPath("\\\\servidor\\datos\\x"), "");
    EXPECT_EQ(MapPath(""), "");
    ::setenv("ZELMOR_DRIVE_D", (Root / "d").c_str(), 1);
    EXPECT_EQ(MapPath("D:\\uno"), (Root / "d" / "uno").string());
    ::unsetenv("ZELMOR_DRIVE_D");
}

TEST_F(PathsTest, ExistingNamesAreFoundWithoutRegardToCase) {
    Touch(DriveC / "qtemp" / "TIPOS.DBF");
    Touch(DriveC / "A\xC3\xB1o" / "Alum.dbf");  // "Año" on the disk
    struct {
        const char* Windows;
        fs::path Machine;
    } cases[] = {
        {"C:\\QTEMP\\tipos.dbf", DriveC / "qtemp" / "TIPOS.DBF"},
        {"C:\\QTemp\\TIPOS.DBF", DriveC / "qtemp" / "TIPOS.DBF"},
        {"C:\\A\xD1O\\ALUM.DBF", DriveC / "A\xC3\xB1o" / "Alum.dbf"},  // Ñ finds ñ
        {"C:\\QTEMP\\Nuevo.DBF", DriveC / "qtemp" / "Nuevo.DBF"},      // new names keep their case
        {"C:\\QTEMP\\Nueva\\Sub.DBF", DriveC / "qtemp" / "Nueva" / "Sub.DBF"},
        {"C:\\QTEMP\\.\\x\\..\\tipos.dbf", DriveC / "qtemp" / "TIPOS.DBF"},
    };
    for (const auto& c : cases) EXPECT_EQ(MapPath(c.Windows), c.Machine.string()) << c.Windows;
}

TEST_F(PathsTest, AnExactSpellingWinsOverAnotherCase) {
    Touch(DriveC / "a.txt", "lower");
    Touch(DriveC / "A.TXT", "upper");
    EXPECT_EQ(MapPath("C:\\a.txt"), (DriveC / "a.txt").string());
    EXPECT_EQ(MapPath("C:\\A.TXT"), (DriveC / "A.TXT").string());
    EXPECT_EQ(MapPath("C:\\A.txt"), (DriveC / "A.TXT").string());  // else the first in byte order
}

TEST_F(PathsTest, RelativePathsStartAtTheCurrentFolder) {
    Touch(Program / "Datos" / "alum.DBF");
    EXPECT_EQ(MapPath("datos\\ALUM.dbf"), (Program / "Datos" / "alum.DBF").string());
    EXPECT_TRUE(FileExists("DATOS\\alum.dbf"));
    AnsiString cur = GetCurrentDir();
    EXPECT_EQ(cur.substr(0, 3), "Z:\\");
    EXPECT_EQ(MapPath(cur), fs::current_path().string());
    EXPECT_EQ(MapPath(cur + "\\datos"), (Program / "Datos").string());

    fs::create_directories(DriveC / "Zelmor");
    ASSERT_TRUE(SetCurrentDir("C:\\ZELMOR"));
    EXPECT_EQ(GetCurrentDir(), "C:\\Zelmor");                    // the spelling on the disk
    EXPECT_EQ(MapPath("\\QTEMP"), (DriveC / "QTEMP").string());  // the root of the current drive
    ASSERT_TRUE(SetCurrentDir("C:\\"));
    EXPECT_EQ(GetCurrentDir(), "C:\\");
    EXPECT_FALSE(SetCurrentDir("C:\\no existe"));
}

TEST_F(PathsTest, CurrentFolderNamesInWindows1252) {
    fs::create_directories(DriveC / "Programaci\xC3\xB3n");
    ASSERT_TRUE(SetCurrentDir("C:\\Programaci\xF3n"));
    EXPECT_EQ(GetCurrentDir(), "C:\\Programaci\xF3n");
    EXPECT_EQ(ExpandFileName("datos\\..\\x.ini"), "C:\\Programaci\xF3n\\x.ini");
    EXPECT_EQ(ExpandFileName("\\QTEMP\\a.dbf"), "C:\\QTEMP\\a.dbf");
    EXPECT_EQ(ExpandFileName("c:\\a\\.\\b\\..\\c"), "C:\\a\\c");
    // A folder keeps the backslash that ends it; the root has one only.
    EXPECT_EQ(ExpandFileName("c:\\datos\\"), "C:\\datos\\");
    EXPECT_EQ(ExpandFileName("C:\\"), "C:\\");
    EXPECT_EQ(ExpandFileName("c:\\datos\\..\\"), "C:\\");
    EXPECT_EQ(ExpandFileName("\\"), "C:\\");
}

// Paths as messages show them: those of the machine's own tree (drive Z:)
// as this system writes them, in Windows-1252; those of a drive that is a
// folder of its own as the user knows them, spelled as given.
TEST_F(PathsTest, MessagesShowThePathsOfTheMachinesTreeAsItWritesThem) {
    ::setenv("ZELMOR_DRIVE_D", (Root / "d").c_str(), 1);
    // The first and the last letter a drive of its own may take.
    ::setenv("ZELMOR_DRIVE_A", (Root / "a").c_str(), 1);
    ::setenv("ZELMOR_DRIVE_Y", (Root / "y").c_str(), 1);
    const struct {
        const char* Path;
        AnsiString Shown;
    } windows[] = {
        {"Z:\\home\\ana\\Listado de alumnos.pdf", "/home/ana/Listado de alumnos.pdf"},
        {"z:\\tmp\\", "/tmp/"},
        {"Z:\\", "/"},
        {"Z:", "/"},
        {"Z:\\A\xF1o 2026\\notas.rtf", "/A\xF1o 2026/notas.rtf"},
        {"\\tmp\\x.ini", "/tmp/x.ini"},         // the root of the current folder's drive, Z:
        {"datos\\alum.dbf", "datos/alum.dbf"},  // relative to the current folder, in Z:
        {"C:\\QTEMP", "C:\\QTEMP"},
        {"c:\\qtemp\\alumnost.dbf", "c:\\qtemp\\alumnost.dbf"},
        {"D:\\uno\\", "D:\\uno\\"},
        {"\\\\servidor\\datos\\x", "\\\\servidor\\datos\\x"},
        {"", ""},
    };
    for (const auto& c : windows) EXPECT_EQ(ShownPath(c.Path), c.Shown) << c.Path;
    const struct {
        std::string Path;
        AnsiString Shown;
    } machine[] = {
        {(DriveC / "QTEMP" / "alumnost.dbf").string(), "C:\\QTEMP\\alumnost.dbf"},
        {DriveC.string(), "C:\\"},
        {(Root / "d" / "uno").string(), "D:\\uno"},
        {(Root / "a" / "uno").string(), "A:\\uno"},
        {(Root / "y" / "uno").string(), "Y:\\uno"},
        // A folder whose name only begins with a drive's is not inside it.
        {(Root / "d2" / "uno").string(), FromUtf8((Root / "d2" / "uno").string())},
        {(User / "A\xC3\xB1o 2026.pdf").string(), FromUtf8(User.string()) + "/A\xF1o 2026.pdf"},
        {"/", "/"},
        {"datos/alum.dbf", FromUtf8(Program.string()) + "/datos/alum.dbf"},
        {"", ""},
    };
    for (const auto& c : machine) EXPECT_EQ(ShownMachinePath(c.Path), c.Shown) << c.Path;

    // A folder of drive C: made current: paths without a drive are C:'s.
    EXPECT_TRUE(SetCurrentDir("C:\\"));
    EXPECT_EQ(ShownPath("\\QTEMP\\a.dbf"), "\\QTEMP\\a.dbf");
    EXPECT_EQ(ShownPath("datos\\alum.dbf"), "datos\\alum.dbf");
    EXPECT_EQ(ShownMachinePath("QTEMP/a.dbf"), "C:\\QTEMP\\a.dbf");
    // A Z: named in the environment is a drive of its own like any other.
    ::setenv("ZELMOR_DRIVE_Z", (Root / "z").c_str(), 1);
    EXPECT_EQ(ShownPath("Z:\\uno"), "Z:\\uno");
    EXPECT_EQ(ShownMachinePath((Root / "z" / "uno").string()), "Z:\\uno");
    EXPECT_EQ(ShownMachinePath("/srv/fuera"), "/srv/fuera")
        << "outside every drive: as the machine writes it";
    ::unsetenv("ZELMOR_DRIVE_Z");
    ::unsetenv("ZELMOR_DRIVE_Y");
    ::unsetenv("ZELMOR_DRIVE_A");
    ::unsetenv("ZELMOR_DRIVE_D");
}

TEST(PathNames, PiecesOfANameComeFromTheTextAlone) {
    struct {
        const char* Name;
        const char* Path;
        const char* Dir;
        const char* File;
        const char* Ext;
    } cases[] = {
        {"C:\\QTEMP\\CURSOSt.DBF", "C:\\QTEMP\\", "C:\\QTEMP", "CURSOSt.DBF", ".DBF"},
        {"C:\\x.dbf", "C:\\", "C:\\", "x.dbf", ".dbf"},
        {"datos\\alum", "datos\\", "datos", "alum", ""},
        {"C:fichero.txt", "C:", "C:", "fichero.txt", ".txt"},
        {"a.b\\c", "a.b\\", "a.b", "c", ""},
        {"nombre", "", "", "nombre", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.Name), c.Path) << c.Name;
        EXPECT_EQ(ExtractFileDir(c.Name), c.Dir) << c.Name;
        EXPECT_EQ(ExtractFileName(c.Name), c.File) << c.Name;
        EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << c.Name;
    }
    EXPECT_EQ(ChangeFileExt("datos\\alum.DBF", ".MDX"), "datos\\alum.MDX");
    EXPECT_EQ(ChangeFileExt("a.b\\c", ".ini"), "a.b\\c.ini");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\QTEMP"), "C:\\QTEMP\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\QTEMP\\"), "C:\\QTEMP");
}

TEST(PathNames, PlainFolderNamesForWhatTheUserTypes) {
    for (const char* good : {"Curso 2024", "datos", "A\xF1o-2025", "v1.2"})
        EXPECT_TRUE(IsPlainFolderName(good)) << good;
    for (const char* bad : {"", ".", "..", "a\\b", "a/b", "C:x", "a:b", "x*", "que?", "a|b", "<a>", "\"q\"",
                            "tab\there", "punto.", "blanco ", "CON", "nul.txt", "COM1", "lpt9"})
        EXPECT_FALSE(IsPlainFolderName(bad)) << bad;
    AnsiString parent = "C:\\" + AnsiString(251, 'p');
    EXPECT_TRUE(IsPlainFolderName("abcd", parent));    // 254 characters, a backslash and 4 make 259
    EXPECT_FALSE(IsPlainFolderName("abcde", parent));  // 260
}

// The first rule a name breaks, and the character Windows refuses in it.
TEST(PathNames, EachRefusedFolderNameTellsTheRuleItBreaks) {
    using F = TFolderNameFault;
    const std::pair<std::string, F> cases[] = {
        {"", F::Empty},
        {"..", F::NotOneName},
        {"a\\b", F::NotOneName},
        {"C:x", F::NotOneName},
        {"que?", F::BadCharacter},
        {"tab\there", F::BadCharacter},
        {"punto.", F::TrailingDot},
        {"blanco ", F::TrailingBlank},
        {"CON", F::DeviceName},
        {"nul.txt", F::DeviceName},
        {"LPT1", F::DeviceName},
        {"lpt0", F::None},
        // A device before blanks, with or without an extension, is the device.
        {"CON .txt", F::DeviceName},
        {"aux  .dat", F::DeviceName},
        {"nul . x", F::DeviceName},
        {"conin$", F::DeviceName},
        {"CONOUT$", F::DeviceName},
        {"Conout$.log", F::DeviceName},
        {"com\xB9", F::DeviceName},
        {"LPT\xB3.txt", F::DeviceName},
        {"com\xB2 .x", F::DeviceName},
        {"com\xBD", F::None},
        {" CON", F::None},
        {"CON x", F::None},
        {"CONIN", F::None},
        {"CONIN$$", F::None},
        {"conout", F::None},
        {std::string(260, 'x'), F::TooLong},
        {"datos", F::None},
    };
    for (const auto& [name, fault] : cases) EXPECT_EQ(FolderNameFault(name), fault) << name;
    EXPECT_EQ(FolderNameFault("abcde", "C:\\" + AnsiString(251, 'p')), F::TooLong);
    // The device named as the user's message names it.
    const std::pair<std::string, std::string> devices[] = {
        {"con .txt", "CON"},    {"conin$", "CONIN$"}, {"CONOUT$ .a.b", "CONOUT$"},
        {"lpt\xB9", "LPT\xB9"}, {"Com7.x", "COM7"},   {"consola", ""},
        {"datos", ""},
    };
    for (const auto& [name, device] : devices) EXPECT_EQ(FolderNameDevice(name), device) << name;
    EXPECT_EQ(FolderNameBadChar("a<b>"), '<');
    EXPECT_EQ(FolderNameBadChar("tab\there"), '\t');
    EXPECT_EQ(FolderNameBadChar("bien"), '\0');
}
