#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "SysFixture.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "tests/support/Peer.h"

using FilesTest = SysFixture;
namespace fs = std::filesystem;

namespace {
// One hit of a search, kept so that a test can compare the whole result at once.
struct Found {
    AnsiString Name;
    int Attr;
};
// Runs a search to its end and keeps the order of the hits. A search that finds nothing gives an
// empty list, and FindClose is called in that case too.
std::vector<Found> Search(std::string_view Pattern, int Attr) {
    std::vector<Found> out;
    TSearchRec f;
    for (int r = FindFirst(Pattern, Attr, f); r == 0; r = FindNext(f)) out.push_back({f.Name, f.Attr});
    FindClose(f);
    return out;
}
}  // namespace

TEST_F(FilesTest, ExistsAndDeleteIgnoreCase) {
    Touch(DriveC / "datos" / "nomasg.dbf", "x");
    EXPECT_TRUE(FileExists("C:\\DATOS\\NOMASG.DBF"));
    EXPECT_FALSE(FileExists("C:\\DATOS"));  // a folder is not a file
    EXPECT_TRUE(DirectoryExists("c:\\Datos"));
    EXPECT_FALSE(DirectoryExists("C:\\DATOS\\nomasg.dbf"));
    EXPECT_TRUE(DeleteFile("C:\\DATOS\\NOMASG.DBF"));
    // The exact small-letter name is looked up on the disk, so this proves that the call in
    // capitals reached that very file.
    EXPECT_FALSE(fs::exists(DriveC / "datos" / "nomasg.dbf"));
    EXPECT_FALSE(DeleteFile("C:\\DATOS\\NOMASG.DBF"));  // gone: false, nothing else
    EXPECT_FALSE(DeleteFile("C:\\DATOS"));              // never a folder
}

TEST_F(FilesTest, RenameRefusesATakenNameButChangesCase) {
    Touch(DriveC / "tipos.dbf", "t");
    Touch(DriveC / "otro.dbf", "o");
    // The target is taken although its case differs from the file's; the next check shows that the
    // file there was not overwritten.
    EXPECT_FALSE(RenameFile("C:\\TIPOS.DBF", "C:\\OTRO.dbf"));
    EXPECT_EQ(Contents(DriveC / "otro.dbf"), "o");
    // Here the taken name is the source itself, so it is no conflict. The two checks after it use
    // exact spellings, as a lookup that ignores case could not tell whether anything changed.
    EXPECT_TRUE(RenameFile("C:\\tipos.dbf", "C:\\TIPOS.DBF"));
    EXPECT_TRUE(fs::exists(DriveC / "TIPOS.DBF"));
    EXPECT_FALSE(fs::exists(DriveC / "tipos.dbf"));
    EXPECT_TRUE(RenameFile("C:\\TIPOS.DBF", "C:\\tipos2.dbf"));
    EXPECT_EQ(Contents(DriveC / "tipos2.dbf"), "t");
    // A source that does not exist is a plain false.
    EXPECT_FALSE(RenameFile("C:\\no.dbf", "C:\\si.dbf"));
}

TEST_F(FilesTest, CopyIsExactAndReportsFailure) {
    std::string bytes;
    // As 7 shares no factor with 256, the bytes run through all 256 values, zero and line ends
    // included, so a copy that treated text specially would show. The length is above 65536, so a
    // copy in blocks of 64 KiB needs a second one.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
    Touch(Program / "Datos" / "TIPGRUP.DBF", bytes);
    fs::create_directories(DriveC / "QTEMP");
    // The target exists in small letters while the copy names it in capitals; the count at the end
    // relies on this.
    Touch(DriveC / "QTEMP" / "tipgrup.dbf", "old and longer than nothing");
    ASSERT_TRUE(CopyFile("datos\\TIPGRUP.DBF", "C:\\QTEMP\\TIPGRUP.DBF", false));
    EXPECT_EQ(Contents(DriveC / "QTEMP" / "tipgrup.dbf"), bytes);  // replaced, same length and bytes
    // The copy carries the source's time over as well.
    EXPECT_EQ(FileAge("C:\\QTEMP\\TIPGRUP.DBF"), FileAge("datos\\TIPGRUP.DBF"));
    // The last argument forbids replacing a file that exists.
    EXPECT_FALSE(CopyFile("datos\\TIPGRUP.DBF", "C:\\QTEMP\\TIPGRUP.DBF", true));
    // No source, or no target folder: false, and nothing is left behind.
    EXPECT_FALSE(CopyFile("datos\\CONEX.DBF", "C:\\QTEMP\\CONEX.DBF", false));
    EXPECT_FALSE(fs::exists(DriveC / "QTEMP" / "CONEX.DBF"));
    EXPECT_FALSE(CopyFile("datos\\TIPGRUP.DBF", "C:\\NOHAY\\TIPGRUP.DBF", false));
    EXPECT_FALSE(fs::exists(DriveC / "NOHAY"));
    // One entry in all: the copy in capitals went into the file already there instead of making a
    // twin, and the refused copies left nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(DriveC / "QTEMP"), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, ForceDirectoriesReusesFoldersInAnyCase) {
    fs::create_directories(DriveC / "Datos");
    // The first folder exists in another case, the other two do not, and the name ends in a
    // backslash.
    ASSERT_TRUE(ForceDirectories("C:\\DATOS\\Curso\\Sub\\"));
    EXPECT_TRUE(fs::is_directory(DriveC / "Datos" / "Curso" / "Sub"));
    // A second folder beside Datos, differing only in case, would split the program's data in two.
    EXPECT_FALSE(fs::exists(DriveC / "DATOS"));
    // A name without a drive starts from the program's folder.
    EXPECT_TRUE(ForceDirectories("nuevo\\uno"));
    EXPECT_TRUE(fs::is_directory(Program / "nuevo" / "uno"));
    ::setenv("ZELMOR_DRIVE_E", (Root / "e" / "deep").c_str(), 1);
    EXPECT_TRUE(ForceDirectories("E:\\x"));  // a drive's folder is made on first use
    EXPECT_TRUE(fs::is_directory(Root / "e" / "deep" / "x"));
    ::unsetenv("ZELMOR_DRIVE_E");
    EXPECT_TRUE(CreateDir("C:\\Otra"));
    // The folder made just above is found in another case, so there is nothing to create.
    EXPECT_FALSE(CreateDir("C:\\otra"));
    EXPECT_TRUE(RemoveDir("C:\\OTRA"));
    EXPECT_FALSE(RemoveDir("C:\\Datos"));  // not empty
}

TEST_F(FilesTest, SearchWithAttributeMasks) {
    // The names cover what the masks tell apart: a leading dot makes an entry hidden, and missing
    // write permission, set below for solo.dbf, makes it read-only.
    fs::create_directories(Program / "Curso1");
    fs::create_directories(Program / "curso2");
    fs::create_directories(Program / ".oculta");
    Touch(Program / "a.dbf");
    Touch(Program / "B.DBF");
    Touch(Program / "notas.txt");
    Touch(Program / "sinext");
    Touch(Program / "solo.dbf");
    fs::permissions(Program / "solo.dbf", fs::perms::owner_read | fs::perms::group_read);

    // The folder list of the data-folder dialog: "exactly a directory", no "." or "..".
    std::vector<AnsiString> folders;
    // faDirectory adds folders to the plain files instead of asking for folders alone, so the
    // caller has to filter. The comparison is for equality; .oculta is missing from the result
    // because the mask lacks faHidden.
    for (const Found& f : Search("*.*", faDirectory))
        if (f.Attr == faDirectory && f.Name != "." && f.Name != "..") folders.push_back(f.Name);
    EXPECT_EQ(folders, (std::vector<AnsiString>{"Curso1", "curso2"}));

    std::vector<Found> all = Search("*.*", faDirectory);
    // The size is asserted first, as the next lines index the list.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].Name, ".");
    EXPECT_EQ(all[1].Name, "..");

    // The sets leave the order open. With mask 0 the read-only solo.dbf is still found, but no
    // folder is. "?" stands for exactly one character, so "?.DBF" passes over solo.dbf. "sinext.*"
    // and "*.*" also match a name that has no dot at all.
    struct {
        const char* Pattern;
        int Attr;
        std::set<AnsiString> Names;
    } cases[] = {
        {"*.dbf", 0, {"a.dbf", "B.DBF", "solo.dbf"}},
        {"?.DBF", 0, {"a.dbf", "B.DBF"}},
        {"*", 0, {"a.dbf", "B.DBF", "notas.txt", "sinext", "solo.dbf"}},
        {"sinext.*", 0, {"sinext"}},
        {"*.*",
         faHidden | faDirectory,
         {".", "..", ".oculta", "Curso1", "curso2", "a.dbf", "B.DBF", "notas.txt", "sinext", "solo.dbf"}},
        {"CURSO*", faDirectory, {"Curso1", "curso2"}},
    };
    for (const auto& c : cases) {
        std::set<AnsiString> got;
        for (const Found& f : Search(c.Pattern, c.Attr)) got.insert(f.Name);
        EXPECT_EQ(got, c.Names) << c.Pattern;
    }
    std::map<AnsiString, int> attrs;
    // faAnyFile brings every kind of entry, so one search gives all the attributes checked below.
    // An ordinary file carries faArchive, and the read-only and hidden bits come on top of an
    // entry's kind.
    for (const Found& f : Search("*.*", faAnyFile)) attrs[f.Name] = f.Attr;
    EXPECT_EQ(attrs["solo.dbf"], faReadOnly | faArchive);
    EXPECT_EQ(attrs["a.dbf"], faArchive);
    EXPECT_EQ(attrs[".oculta"], faDirectory | faHidden);
    EXPECT_EQ(attrs["Curso1"], faDirectory);
    TSearchRec f;
    // The two codes tell a folder without a match from a folder that does not exist.
    EXPECT_EQ(FindFirst("*.xyz", faAnyFile, f), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirst("nohay\\*.*", faAnyFile, f), ERROR_PATH_NOT_FOUND);
    // A pattern without wildcards finds the one file in any case and reports the spelling on the
    // disk, and the next step ends the search.
    ASSERT_EQ(FindFirst("notas.TXT", 0, f), 0);
    EXPECT_EQ(f.Name, "notas.txt");
    EXPECT_EQ(FindNext(f), ERROR_NO_MORE_FILES);
    FindClose(f);
}

TEST_F(FilesTest, FileTimesAndSizes) {
    Touch(DriveC / "x.dat", "12345");
    TDateTime when = EncodeDate(2024, 9, 2) + EncodeTime(8, 30, 14, 0);
    // One moment goes in here and must come back by two ways: through FileAge and through the Time
    // of a search record.
    ASSERT_TRUE(FileSetDate("C:\\X.DAT", DateTimeToFileDate(when)));
    EXPECT_DOUBLE_EQ(FileDateToDateTime(FileAge("c:\\x.dat")), when);
    TSearchRec f;
    ASSERT_EQ(FindFirst("C:\\X.DAT", 0, f), 0);
    EXPECT_EQ(f.Time, DateTimeToFileDate(when));
    EXPECT_EQ(f.Size, 5);
    EXPECT_EQ(FileSizeOf("C:\\x.dat"), 5);
    // For a missing file both FileAge and FileGetAttr answer -1, which callers must test before
    // they use the value. The root of a drive counts as a plain folder.
    EXPECT_EQ(FileAge("C:\\nada.dat"), -1);
    EXPECT_EQ(FileGetAttr("C:\\"), faDirectory);
    EXPECT_EQ(FileGetAttr("C:\\nada"), -1);
}

TEST_F(FilesTest, TempFilesAreMadeWithThePrefix) {
    fs::create_directories(DriveC / "TEMP");
    AnsiString a, b;
    // The first prefix has four characters and only three are used, as the comparison below shows:
    // "C:\TEMP\" is 8 characters long and "_WW" makes it 11. The second folder ends in a
    // backslash, which must not be doubled.
    ASSERT_NE(GetTempFileName("C:\\TEMP", "_WWX", 0, a), 0u);
    ASSERT_NE(GetTempFileName("C:\\TEMP\\", "_WW", 0, b), 0u);
    // The number 0 asks for a free one and makes the file, so the second call cannot get the name
    // of the first.
    EXPECT_NE(a, b);
    for (const AnsiString& n : {a, b}) {
        EXPECT_EQ(n.substr(0, 11), "C:\\TEMP\\_WW");
        EXPECT_EQ(ExtractFileExt(n), ".TMP");
        EXPECT_TRUE(FileExists(n));
    }
    AnsiString named;
    // The number given comes back and stands in the name as capital hexadecimal digits, 0x1F as
    // 1F.
    EXPECT_EQ(GetTempFileName("C:\\TEMP", "abc", 0x1F, named), 0x1Fu);
    EXPECT_EQ(named, "C:\\TEMP\\abc1F.TMP");
    EXPECT_FALSE(FileExists(named));  // a given number only names the file
    // A missing folder gives 0, the same answer as when no number is free.
    EXPECT_EQ(GetTempFileName("C:\\NOHAY", "_WW", 0, named), 0u);
    EXPECT_EQ(GetTempPath().back(), '\\');
}

// With every number of a prefix taken, nothing is made: the call says so,
// and no file is left behind under a number that means "none".
TEST_F(FilesTest, ATempFileWhoseEveryNumberIsTakenIsNotMade) {
    const fs::path Folder = DriveC / "LLENO";
    fs::create_directories(Folder);
    char Name[16];
    // The names run from _WW1.TMP to _WWFFFF.TMP with no leading zeros, and the longest fits the
    // buffer with room to spare.
    for (unsigned N = 1; N <= 0xFFFF; ++N) {
        std::snprintf(Name, sizeof Name, "_WW%X.TMP", N);
        // The stream is a temporary: it creates an empty file and closes it at once, so the loop
        // does not run out of open files.
        std::ofstream(Folder / Name);
    }
    AnsiString Named = "antes";
    EXPECT_EQ(GetTempFileName("C:\\LLENO", "_WW", 0, Named), 0u);
    size_t Files = 0;
    for (const auto& E : fs::directory_iterator(Folder)) Files += E.is_regular_file();
    // There are 65535 files, as many as were planted; one made under the number 0 would be one
    // more.
    EXPECT_EQ(Files, 0xFFFFu);
}

TEST_F(FilesTest, FileStreamsOpenByWindowsNames) {
    {
        // The inner block frees the stream, so the file is closed before its contents are
        // compared.
        TFileStream f("C:\\Nuevo.DAT", fmCreate);
        f.WriteString("datos");
    }
    EXPECT_EQ(Contents(DriveC / "Nuevo.DAT"), "datos");
    {
        TFileStream f("c:\\NUEVO.dat", fmOpenReadWrite | fmShareDenyNone);
        // An opened file starts at its beginning, where the "+" would overwrite the "d" of
        // "datos".
        f.Seek(0, soEnd);
        f.WriteString("+");
    }
    EXPECT_EQ(Contents(DriveC / "Nuevo.DAT"), "datos+");
    try {
        TFileStream f("C:\\NOHAY\\x.dat", fmOpenRead);
        // Reached only when the constructor did not raise. The message must show the name as the
        // caller gave it, not the path on the disk behind it.
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "No se puede abrir el archivo C:\\NOHAY\\x.dat");
    }
    try {
        TFileStream f("C:\\NOHAY\\x.dat", fmCreate);
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "No se puede crear el archivo C:\\NOHAY\\x.dat");
    }
    // On Linux a folder can be opened for reading, so the stream has to refuse it by itself.
    EXPECT_THROW(TFileStream("C:\\", fmOpenRead), EFOpenError);

    TStringList lines;
    lines.SetText("uno\ndos");
    // Lines are written with CR LF, and the last one gets a line end although the text had none.
    // Reading the file back gives the same lines.
    SaveStringsToFile(lines, "C:\\lineas.txt");
    EXPECT_EQ(Contents(DriveC / "lineas.txt"), "uno\r\ndos\r\n");
    TStringList back;
    LoadStringsFromFile(back, "C:\\LINEAS.TXT");
    EXPECT_EQ(back.Text(), lines.Text());

    // The same name lookup for code that works with C streams; the caller closes what it gets, and
    // a file that cannot be opened gives null.
    std::FILE* f = OpenStdFile("C:\\LINEAS.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'u');
    std::fclose(f);
    EXPECT_EQ(OpenStdFile("C:\\nohay\\x", "rb"), nullptr);
}

// A replacing file is written under a name of its own beside its target and
// takes the target's place (its spelling kept) only when committed; freed
// uncommitted or refused at the commit, it leaves the old file and nothing
// of itself. Where no file can be made the constructor raises as fmCreate.
TEST_F(FilesTest, AReplacingFileTakesItsNameOnlyWhenCommitted) {
    // Lists the exact names on drive C, so a side file left behind, or a target whose spelling
    // changed, shows as a difference from Before.
    auto Entries = [&] {
        std::set<std::string> Names;
        for (const auto& E : fs::directory_iterator(DriveC)) Names.insert(E.path().filename().string());
        return Names;
    };
    Touch(DriveC / "Informe.TXT", "viejo");
    const std::set<std::string> Before = Entries();
    {
        TReplacingFileStream f("C:\\informe.txt");
        f.WriteString("nuevo");
        // Until the commit a reader still finds the old contents whole.
        EXPECT_EQ(Contents(DriveC / "Informe.TXT"), "viejo");
        // Two writers of one name at once: each has its own new file, the last commit stays.
        TReplacingFileStream g("C:\\INFORME.TXT");
        g.WriteString("otro");
        g.Commit();
        EXPECT_EQ(Contents(DriveC / "Informe.TXT"), "otro");
        // The first writer commits last, so its text replaces the other's.
        f.Commit();
    }
    EXPECT_EQ(Contents(DriveC / "Informe.TXT"), "nuevo");
    EXPECT_EQ(Entries(), Before);
    {
        // Never committed, so the end of the block throws the new text away.
        TReplacingFileStream f("C:\\Informe.TXT");
        f.WriteString("a medias");
    }
    EXPECT_EQ(Contents(DriveC / "Informe.TXT"), "nuevo");
    EXPECT_EQ(Entries(), Before);
    {
        // A commit works without an old file and without a single write, and gives an empty file
        // under the spelling asked for.
        TReplacingFileStream f("C:\\Nuevo.txt");
        f.Commit();
    }
    EXPECT_EQ(Contents(DriveC / "Nuevo.txt"), "");
    // Removed so that the later comparisons with Before hold again.
    fs::remove(DriveC / "Nuevo.txt");

    {
        TReplacingFileStream f("C:\\Tarde.txt");
        f.WriteString("x");
        // A folder took the name meanwhile: the commit is refused and its file goes.
        Touch(DriveC / "Tarde.txt" / "dentro", "");
        EXPECT_THROW(f.Commit(), EFCreateError);
    }
    fs::remove_all(DriveC / "Tarde.txt");
    EXPECT_EQ(Entries(), Before);

    fs::create_directories(DriveC / "Carpeta");
    // Two ways to fail at the start, a missing folder and a name that is itself a folder. Both
    // must raise before anything is written, and the last check shows that neither left a side
    // file.
    for (const char* Name : {"C:\\NOHAY\\x.txt", "C:\\Carpeta"}) {
        try {
            TReplacingFileStream f(Name);
            ADD_FAILURE() << Name;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), std::string("No se puede crear el archivo ") + Name);
        }
    }
    fs::remove(DriveC / "Carpeta");
    EXPECT_EQ(Entries(), Before);
}

// A run killed while it wrote its replacing files (a SYLK export holds two)
// leaves them beside the target, and so did earlier versions, under names of
// their own. The next replacing file of that name, in any letter case,
// removes every one whose run has ended; never the new file of a run that
// is writing now (another program here, or on another machine over a shared
// folder), nor another file's.
TEST_F(FilesTest, TheNewFilesOfAKilledRunGoAtTheNextReplacingFile) {
    Touch(DriveC / "Informe.TXT", "viejo");
    auto Entries = [&] {
        std::set<std::string> Names;
        for (const auto& E : fs::directory_iterator(DriveC)) Names.insert(E.path().filename().string());
        return Names;
    };
    // Joins two sets of names; the first is taken by value, so the caller's set is not changed.
    auto Plus = [](std::set<std::string> Names, const std::set<std::string>& More) {
        Names.insert(More.begin(), More.end());
        return Names;
    };
    const std::set<std::string> Before = Entries();

    // The first rival writer, a process of its own. It stops in Hear with its new file still open,
    // which keeps that file in use through all that follows.
    TPeer Alive([](TPeer& P) {
        TReplacingFileStream f("C:\\Informe.TXT");
        f.WriteString("vivo");
        P.Say("escribiendo");
        P.Hear();
        f.Commit();
        P.Say("hecho");
    });
    // Waiting for this word makes sure that the rival's new file exists before the folder is
    // listed.
    ASSERT_EQ(Alive.Hear(), "escribiendo");
    std::set<std::string> Writing = Entries();
    // What was there before is taken away, so what stays is the one side file of the living run,
    // whatever its name is.
    for (const std::string& N : Before) Writing.erase(N);
    ASSERT_EQ(Writing.size(), 1u);

    // The second rival holds two new files when it kills itself. No destructor runs after SIGKILL,
    // so both stay on the disk.
    TPeer Killed([](TPeer&) {
        TReplacingFileStream f("C:\\Informe.TXT");
        TReplacingFileStream g("C:\\INFORME.TXT");
        f.WriteString("a medias");
        g.WriteString("a medias");
        ::raise(SIGKILL);
    });
    // This also waits for the end of the run, without which its files would still count as in use.
    ASSERT_EQ(Killed.Finish(), 128 + SIGKILL);
    // Not side files: another file's, or a name whose count is missing.
    const std::set<std::string> Others = {"Informe.TXT.bak", "Informe.TXT.zelmor-newer",
                                          "Otro.TXT.1234_0000abcd_0.zelmor-new",
                                          "Informe.TXT.1234_0000abcd_.zelmor-new"};
    // Two leftovers with no mark of a run in their names, one of them in another letter case; both
    // are expected to go as well.
    for (const char* N : {"Informe.TXT.zelmor-new", "informe.txt.zelmor-new7"}) Touch(DriveC / N, "x");
    for (const std::string& N : Others) Touch(DriveC / N, "x");
    // Beyond Before there are 1 file of the living run, 2 of the killed one, these 2 leftovers and
    // 4 others, 9 in all.
    ASSERT_EQ(Entries().size(), Before.size() + Writing.size() + 2 + 2 + Others.size());

    {
        TReplacingFileStream f("C:\\informe.txt");
        f.WriteString("nuevo");
        f.Commit();
    }
    EXPECT_EQ(Contents(DriveC / "Informe.TXT"), "nuevo");
    // Just the 4 leftovers are gone: the living run's file and the four lookalikes are still
    // there.
    EXPECT_EQ(Entries(), Plus(Plus(Before, Writing), Others));

    // Only now may the living run go on. Its commit comes last and succeeds, which shows that the
    // cleaning did not take its file away, and "vivo" replaces "nuevo".
    Alive.Say("sigue");
    EXPECT_EQ(Alive.Hear(), "hecho");
    EXPECT_EQ(Alive.Finish(), 0);
    EXPECT_EQ(Contents(DriveC / "Informe.TXT"), "vivo");
    EXPECT_EQ(Entries(), Plus(Before, Others));
}
