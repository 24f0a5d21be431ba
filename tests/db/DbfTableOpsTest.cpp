// Table files as a whole: names, creating, replacing, emptying, renaming,
// deleting, and the sharing of one open table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include "DbTestSupport.h"
#include "platform/db/DbfTableState.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

namespace {

std::vector<std::string> Files(const TTempFolder& Dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<TDbfFieldSpec> MemoFields{{"N", 'N', 6, 0}, {"TEXT", 'M', 10, 0}};
const std::vector<TDbfIndexSpec> MemoTags{{"N", "N"}};

// The operating system's files, with a folder's names listed sorted, or
// sorted the other way round: a file system lists them in an order of its
// own, which nothing may depend on.
class TListingOrderFs : public TNativeFsLayer {
public:
    explicit TListingOrderFs(bool Reversed) : FReversed(Reversed) {}
    std::vector<std::string> List(const std::string& Folder) override {
        std::vector<std::string> names = Native().List(Folder);
        std::sort(names.begin(), names.end());
        if (FReversed) std::reverse(names.begin(), names.end());
        return names;
    }

private:
    bool FReversed;
};

int ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EDBEngineError& e) {
        return e.ErrorCode();
    }
    return 0;
}

}  // namespace

TEST(DbfTableFiles, NamesAreFoundWithoutRegardToCaseOrExtension) {
    TTempFolder dir;
    TDbfTable::Create(dir / "TIPOS.DBF", MemoFields, MemoTags);
    TDbfTable::Create(dir / "tipos2", MemoFields, MemoTags);
    TDbfTable::Create(dir / "NomAsg.dbf", MemoFields, {});
    TDbfTable::Create(dir / "a\xC3\xB1o", MemoFields, {});  // file names are UTF-8 on the disk
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"NomAsg.dbf", "NomAsg.dbt", "TIPOS.DBF", "TIPOS.DBT",
                                                    "TIPOS.MDX", "a\xC3\xB1o.dbf", "a\xC3\xB1o.dbt",
                                                    "tipos2.dbf", "tipos2.dbt", "tipos2.mdx"}));
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {{"tipos", "TIPOS.DBF"},          {"Tipos.dbf", "TIPOS.DBF"}, {"TIPOS2", "tipos2.dbf"},
                 {"tipos2.DBF", "tipos2.dbf"},    {"nomasg", "NomAsg.dbf"},   {"NOMASG.DBF", "NomAsg.dbf"},
                 {"A\xC3\x91O", "a\xC3\xB1o.dbf"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TDbfTable::Find(dir / c.asked), dir / c.found) << c.asked;
        EXPECT_EQ(TDbfTable::Open(dir / c.asked, dbfReadOnly)->FileName(), dir / c.found) << c.asked;
    }
    EXPECT_EQ(TDbfTable::Find(dir / "tipos3"), "");
    try {
        TDbfTable::Open(dir / "tipos3");
        ADD_FAILURE();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), dbeNotFound);
        EXPECT_NE(e.Message().find("tipos3"), std::string::npos);
    }
}

// Two tables whose names differ only in letter case (another program made
// ALUM.DBF beside alum.dbf): an exact spelling finds its own table, and any
// other finds the first in byte order, with its own memo file and index,
// whatever order the file system lists the names in.
TEST(DbfTableFiles, NamesThatDifferOnlyInCaseAreFoundByTheirBytesNotByTheListing) {
    TTempFolder dir;
    TDbfTable::Create(dir / "ALUM.DBF", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "ALUM.DBF"), {{"N", "2"}, {"TEXT", "mayusculas"}});
    std::filesystem::create_directories(dir / "otra");
    TDbfTable::Create(dir / "otra/alum.dbf", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "otra/alum.dbf"), {{"N", "1"}, {"TEXT", "minusculas"}});
    for (const char* name : {"alum.dbf", "alum.dbt", "alum.mdx"})
        std::filesystem::rename(dir / ("otra/" + std::string(name)), dir / name);
    ASSERT_EQ(Files(dir), (std::vector<std::string>{"ALUM.DBF", "ALUM.DBT", "ALUM.MDX", "alum.dbf",
                                                    "alum.dbt", "alum.mdx", "otra"}));
    struct {
        const char* Asked;
        const char* Found;
        const char* Row;
    } cases[] = {
        {"alum.dbf", "alum.dbf", "1:1|minusculas"},
        {"ALUM.DBF", "ALUM.DBF", "1:2|mayusculas"},
        {"Alum", "ALUM.DBF", "1:2|mayusculas"},
        {"aLUM.dbf", "ALUM.DBF", "1:2|mayusculas"},
    };
    for (const bool reversed : {false, true}) {
        TListingOrderFs fs(reversed);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Asked) + (reversed ? ", listed Z to A" : ", listed A to Z"));
            EXPECT_EQ(TDbfTable::Find(dir / c.Asked, &fs), dir / c.Found);
            auto t = TDbfTable::Open(dir / c.Asked, dbfReadOnly, &fs);
            EXPECT_EQ(t->FileName(), dir / c.Found);
            EXPECT_EQ(Snapshot(*t), std::vector<std::string>{c.Row});
            EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        }
        EXPECT_EQ(DbfFindFile(fs, dir.Path(), "Alum.Mdx"), dir / "ALUM.MDX");
    }
}

// A folder whose name is the table's in another case (another program's, or
// a user's) is no table: the lookups that ignore case pass over it, whatever
// byte order puts it first.
TEST(DbfTableFiles, AFolderNamedAsTheTableInAnotherCaseIsPassedOver) {
    TTempFolder dir;
    TDbfTable::Create(dir / "Alum.dbf", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "Alum.dbf"), {{"N", "1"}, {"TEXT", "fila"}});
    std::filesystem::create_directories(dir / "ALUM.DBF");
    std::filesystem::create_directories(dir / "ALUM.MDX");
    ASSERT_EQ(Files(dir),
              (std::vector<std::string>{"ALUM.DBF", "ALUM.MDX", "Alum.dbf", "Alum.dbt", "Alum.mdx"}));
    EXPECT_EQ(TDbfTable::Find(dir / "alum"), dir / "Alum.dbf");
    EXPECT_EQ(DbfFindFile(TDbfFileSystem::Native(), dir.Path(), "alum.mdx"), dir / "Alum.mdx");
    EXPECT_EQ(DbfFindOtherCase(TDbfFileSystem::Native(), dir.Path(), "alum.dbf"), dir / "Alum.dbf");
    EXPECT_EQ(DbfFindOtherCase(TDbfFileSystem::Native(), dir.Path(), "Alum.dbf"), "");
    auto t = TDbfTable::Open(dir / "alum", dbfReadOnly);
    EXPECT_EQ(Snapshot(*t), std::vector<std::string>{"1:1|fila"});
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

// A rename of a table killed after its .dbf moved left its memo file and
// index under the old name: an opening for reading finds them by the table
// id they carry, and the first opening for writing puts them under the
// table's name, where other dBase programs look for them.
TEST(DbfTableFiles, CompanionsLeftUnderTheOldNameGoHomeAtAWritingOpening) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "t"), {{"N", "1"}, {"TEXT", "nota"}});
    for (const char* ext : {"dbt", "mdx"})
        std::filesystem::rename(dir / (std::string("t.") + ext), dir / (std::string("antes.") + ext));
    {
        auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
        EXPECT_EQ(Snapshot(*t), std::vector<std::string>{"1:1|nota"});
        EXPECT_EQ(Files(dir), (std::vector<std::string>{"antes.dbt", "antes.mdx", "t.dbf"}));
    }
    auto t = TDbfTable::Open(dir / "t");
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"t.dbf", "t.dbt", "t.mdx"}));
    EXPECT_EQ(Snapshot(*t), std::vector<std::string>{"1:1|nota"});
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    t.reset();
    // The same, with the table still open for reading when it is opened
    // for writing: the one table it is becomes writable and takes them home.
    for (const char* ext : {"dbt", "mdx"})
        std::filesystem::rename(dir / (std::string("t.") + ext), dir / (std::string("antes.") + ext));
    auto reader = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"antes.dbt", "antes.mdx", "t.dbf"}));
    auto writer = TDbfTable::Open(dir / "t");
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"t.dbf", "t.dbt", "t.mdx"}));
    EXPECT_EQ(Snapshot(*writer), std::vector<std::string>{"1:1|nota"});
    writer.reset();
    reader.reset();
    // The index alone under the old name, of a table without notes too.
    TTempFolder plain;
    TDbfTable::Create(plain / "p", {{"N", 'N', 6, 0}}, {{"N", "N"}});
    AppendRow(*TDbfTable::Open(plain / "p"), {{"N", "1"}});
    std::filesystem::rename(plain / "p.mdx", plain / "antes.mdx");
    auto alone = TDbfTable::Open(plain / "p");
    EXPECT_EQ(Files(plain), (std::vector<std::string>{"p.dbf", "p.mdx"}));
    EXPECT_EQ(alone->CheckTags(), std::vector<AnsiString>{});
}

// A copy of a table, its files copied under another name, carries the
// table's id. A table whose memo or index file is gone never takes the
// copy's for its own: without its memo file, the table, whose rows have
// notes, is refused as damaged; without its index, it makes its own; the
// copy keeps its notes and its index either way.
TEST(DbfTableFiles, ATableNeverTakesTheFilesOfItsCopy) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "t"), {{"N", "1"}, {"TEXT", "nota"}});
    for (const char* ext : {"dbf", "dbt", "mdx"})
        std::filesystem::copy_file(dir / (std::string("t.") + ext), dir / (std::string("copia.") + ext));
    const std::string dbt = ReadBytes(dir / "copia.dbt"), mdx = ReadBytes(dir / "copia.mdx");
    for (const char* ext : {"dbt", "mdx"}) std::filesystem::remove(dir / (std::string("t.") + ext));
    for (const TDbfOpenMode mode : {dbfReadOnly, dbfReadWrite}) {
        const std::string outcome = Outcome([&] { TDbfTable::Open(dir / "t", mode); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeDamaged)) << outcome;
        EXPECT_NE(outcome.find("falta su fichero de memos"), std::string::npos) << outcome;
    }
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"copia.dbf", "copia.dbt", "copia.mdx", "t.dbf"}));
    std::filesystem::copy_file(dir / "copia.dbt", dir / "t.dbt");
    {
        auto t = TDbfTable::Open(dir / "t");
        AppendRow(*t, {{"N", "2"}, {"TEXT", "otra"}});
        t->Flush();
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    }
    EXPECT_EQ(Files(dir),
              (std::vector<std::string>{"copia.dbf", "copia.dbt", "copia.mdx", "t.dbf", "t.dbt", "t.mdx"}));
    EXPECT_TRUE(ReadBytes(dir / "copia.dbt") == dbt);
    EXPECT_TRUE(ReadBytes(dir / "copia.mdx") == mdx);
    auto copy = TDbfTable::Open(dir / "copia", dbfReadOnly);
    EXPECT_EQ(Snapshot(*copy), std::vector<std::string>{"1:1|nota"});
    EXPECT_EQ(copy->CheckTags(), std::vector<AnsiString>{});
}

TEST(DbfTableFiles, CreateReplacesATableWhateverTheCaseOfItsFiles) {
    TTempFolder dir;
    TDbfTable::Create(dir / "ALUM.DBF", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "alum"), {{"N", "1"}, {"TEXT", "old"}});
    TDbfTable::Create(dir / "alum", {{"NAME", 'C', 5, 0}}, {});
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"ALUM.DBF"}));
    auto t = TDbfTable::Open(dir / "alum");
    EXPECT_EQ(t->PhysicalCount(), 0u);
    EXPECT_EQ(t->Field(0).Name, "NAME");
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Create(dir / "alum", MemoFields, MemoTags); }), dbeTableOpen);
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Delete(dir / "alum"); }), dbeTableOpen);
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Rename(dir / "alum", dir / "other"); }), dbeTableOpen);
}

namespace {

// The operating system's files, where Hook runs once right before the
// first file is made where none is, or moved into a name: another
// program's file lands there at that moment.
class TBeforeNameTakenFs : public TNativeFsLayer {
public:
    std::function<void()> Hook;
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        Run();
        return TNativeFsLayer::CreateNew(Path);
    }
    void Rename(const std::string& From, const std::string& To) override {
        Run();
        TNativeFsLayer::Rename(From, To);
    }
    bool RenameNew(const std::string& From, const std::string& To) override {
        Run();
        return TNativeFsLayer::RenameNew(From, To);
    }

private:
    void Run() {
        if (Hook) std::exchange(Hook, nullptr)();
    }
};

// Another program's table (its rows, memos and index) made in the folder
// Other, named Name: the file names it made, sorted.
std::vector<std::string> TheirTable(const TTempFolder& Other, const std::string& Name) {
    TDbfTable::Create(Other / Name, MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(Other / Name), {{"N", "7"}, {"TEXT", "theirs"}});
    return Files(Other);
}

// Copies every file of From into To, as cp does.
void CopyAll(const TTempFolder& From, const TTempFolder& To) {
    for (const std::string& f : Files(From)) std::filesystem::copy_file(From / f, To / f);
}

}  // namespace

// CreateNew makes a table where none is, as Create does; where a table is
// (in any letter case), found by its look or put there by another program
// between that look and the making of its .dbf, it refuses (dbeTableExists)
// and leaves every file as it was, writing nothing beside them. On a file
// system that tells letter cases apart, another program's ALUM.DBF copied
// in at that moment is no other name: the engine finds tables ignoring
// case, and an empty alum.dbf beside it would hide its rows (and take its
// memo file, ALUM.DBT, for its own).
TEST(DbfTableFiles, CreateNewLeavesATableThereAsItIs) {
    struct TCase {
        const char* What;
        const char* There;  // the table there before, "" for none
        bool AtTheMoment;   // put there right before the .dbf is made
    };
    const TCase cases[] = {
        {"none", "", false},
        {"one found by the look", "ALUM.DBF", false},
        {"one put there right before the .dbf is made", "alum", true},
        {"one in capitals put there right before the .dbf is made", "ALUM.DBF", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir, other;
        TBeforeNameTakenFs fs;
        std::vector<std::string> theirs;
        if (c.AtTheMoment) {
            theirs = TheirTable(other, c.There);
            fs.Hook = [&] { CopyAll(other, dir); };
        } else if (*c.There) {
            theirs = TheirTable(dir, c.There);
        }
        const int error = ErrorOf([&] {
            TDbfTable::CreateNew(dir / "alum", {{"NAME", 'C', 5, 0}}, {}, &fs);
        });
        if (theirs.empty()) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(Files(dir), (std::vector<std::string>{"alum.dbf"}));
            EXPECT_EQ(TDbfTable::Open(dir / "alum")->Field(0).Name, "NAME");
            continue;
        }
        EXPECT_EQ(error, dbeTableExists);
        EXPECT_EQ(Files(dir), theirs);
        auto t = TDbfTable::Open(dir / "alum");
        EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:7|theirs"}));
        EXPECT_TRUE(CheckOrdersAgainstSort(*t).empty());
    }
}

// Another program of ours may take the .dbf CreateNew has just made (its
// own Create replacing what it finds there) before the new file's write
// lock is ours: CreateNew then says the table is in use and writes nothing
// over the other program's bytes.
TEST(DbfTableFiles, CreateNewWritesNothingIntoAFileAnotherProgramLockedFirst) {
    class TTakenAtOnceFs : public TNativeFsLayer {
    public:
        std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
            class TLockedElsewhere : public TForwardingFile {
            public:
                using TForwardingFile::TForwardingFile;
                bool Lock(int Slot, TDbfLockKind Kind) override {
                    return Kind != dbfLockExclusive && TForwardingFile::Lock(Slot, Kind);
                }
            };
            auto made = TNativeFsLayer::CreateNew(Path);
            if (made) made->Write(0, "theirs", 6);
            return made ? std::make_unique<TLockedElsewhere>(std::move(made)) : nullptr;
        }
    } fs;
    TTempFolder dir;
    EXPECT_EQ(ErrorOf([&] { TDbfTable::CreateNew(dir / "alum", MemoFields, MemoTags, &fs); }), dbeInUse);
    EXPECT_EQ(ReadBytes(dir / "alum.dbf"), "theirs");
}

// A create that replaces a table another program is writing says the
// table is in use and leaves its files as they are, whatever the letter
// case of the name it was found under.
TEST(DbfTableFiles, CreateOverATableAnotherProgramWritesSaysItIsInUse) {
    for (const char* there : {"alum", "ALUM"}) {
        SCOPED_TRACE(there);
        TTempFolder dir;
        TDbfTable::Create(dir / there, MemoFields, MemoTags);
        const std::string dbf = dir / (std::string(there) + ".dbf");
        const std::string before = ReadBytes(dbf);
        auto writer = TDbfFileSystem::Native().Open(dbf, true);
        ASSERT_TRUE(writer->Lock(DbfParts::WriteSlot, dbfLockExclusive));
        EXPECT_EQ(ErrorOf([&] { TDbfTable::Create(dir / "alum", MemoFields, {}); }), dbeInUse);
        EXPECT_EQ(ReadBytes(dbf), before);
    }
}

// A create that replaces the table its look finds, where it finds none,
// and a rename, take the name of the new .dbf only where no file of that
// name is, in any letter case: a table another program copies into it
// right before (alum, or ALUM.DBF on a file system that tells cases apart)
// is left as it is and refuses them (dbeTableExists). Nothing of the new
// table stays beside it; the table renamed keeps its own name, rows and
// files.
TEST(DbfTableFiles, CreateAndRenameLeaveATablePutInTheNameRightBefore) {
    for (const bool rename : {false, true})
        for (const char* there : {"alum", "ALUM.DBF"}) {
            SCOPED_TRACE(std::string(rename ? "rename" : "create") + ", " + there);
            TTempFolder dir, other;
            std::vector<std::string> files = TheirTable(other, there);
            if (rename) {
                TDbfTable::Create(dir / "ours", MemoFields, MemoTags);
                AppendRow(*TDbfTable::Open(dir / "ours"), {{"N", "1"}, {"TEXT", "ours"}});
                for (const std::string& f : Files(dir)) files.push_back(f);
                std::sort(files.begin(), files.end());
            }
            TBeforeNameTakenFs fs;
            fs.Hook = [&] { CopyAll(other, dir); };

            const int error = ErrorOf([&] {
                if (rename) TDbfTable::Rename(dir / "ours", dir / "alum", &fs);
                else TDbfTable::Create(dir / "alum", {{"NAME", 'C', 5, 0}}, {}, &fs);
            });

            ASSERT_FALSE(fs.Hook) << "their table never landed";
            EXPECT_EQ(error, dbeTableExists);
            EXPECT_EQ(Files(dir), files);
            EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")), (std::vector<std::string>{"1:7|theirs"}));
            if (rename) {
                auto t = TDbfTable::Open(dir / "ours");
                EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:1|ours"}));
                EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
            }
        }
}

// CreateNew over a table that is there says so (dbeTableExists) whatever
// that table is doing: open in this program, or claimed (the hold of a
// program of ours that is writing it, here or on another machine). The
// opening of a folder takes that answer for "another program made the
// table since the look" and goes on with it; any other answer would reach
// the user as an error of a table nobody asked to make.
TEST(DbfTableFiles, CreateNewSaysATableIsThereWhileItIsOpenOrClaimed) {
    for (const char* held : {"open here", "claimed"}) {
        SCOPED_TRACE(held);
        TTempFolder dir;
        const std::vector<std::string> theirs = TheirTable(dir, "alum");
        std::shared_ptr<TDbfTable> open;
        std::unique_ptr<TDbfFile> claim;
        if (std::string(held) == "claimed") claim = TDbfTable::Claim(dir / "alum");
        else open = TDbfTable::Open(dir / "alum");

        EXPECT_EQ(ErrorOf([&] {
                      TDbfTable::CreateNew(dir / "alum", {{"NAME", 'C', 5, 0}}, {});
                  }),
                  dbeTableExists);
        open.reset();
        claim.reset();
        EXPECT_EQ(Files(dir), theirs);
        EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")), (std::vector<std::string>{"1:7|theirs"}));
    }
}

namespace {

// What the file system of a folder cannot do, as the system answers a
// program there: the rename that refuses a name already taken (EINVAL, as
// a FAT stick or many shares answer it), and beside it hard links (EPERM, a
// FAT stick), and beside those a look at a name that does not follow a
// link (EACCES, a share that shows the program no more of the folder).
enum class TLacks { NoReplaceRename, HardLinks, Looks };

sock_filter FilterStatement(uint16_t Code, uint32_t K) { return {Code, 0, 0, K}; }
sock_filter FilterJump(uint16_t Code, uint32_t K, uint8_t IfTrue, uint8_t IfFalse) {
    return {Code, IfTrue, IfFalse, K};
}

// Makes the system answer this process so from now on, for good (run in a
// child of the test); false where it gives a process no such filter.
bool FileSystemLacks(TLacks Lacks) {
#if defined(__x86_64__)
    const uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    std::vector<sock_filter> program{FilterStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                                     FilterJump(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
                                     FilterStatement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
                                     FilterStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    const auto refuse = [&](long Call, int Error) {
        program.push_back(FilterJump(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(Call), 0, 1));
        program.push_back(FilterStatement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | uint32_t(Error)));
    };
    refuse(SYS_renameat2, EINVAL);
    if (Lacks != TLacks::NoReplaceRename) {
#ifdef SYS_link
        refuse(SYS_link, EPERM);
#endif
        refuse(SYS_linkat, EPERM);
    }
    if (Lacks == TLacks::Looks) {
#ifdef SYS_lstat
        refuse(SYS_lstat, EACCES);
#endif
        // fstatat that does not follow a link (lstat's call); the looks that
        // follow one (stat), and those at an open file, are still answered.
        program.push_back(FilterJump(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(SYS_newfstatat), 0, 3));
        program.push_back(FilterStatement(BPF_LD | BPF_W | BPF_ABS,
                                          uint32_t(offsetof(seccomp_data, args) + 3 * sizeof(uint64_t))));
        program.push_back(FilterJump(BPF_JMP | BPF_JSET | BPF_K, AT_SYMLINK_NOFOLLOW, 0, 1));
        program.push_back(FilterStatement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES));
    }
    program.push_back(FilterStatement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{uint16_t(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The entries of Folder, sorted, one a line: "name: bytes" for a file,
// "name -> target" for a symbolic link.
std::string FolderAsItIs(const std::string& Folder) {
    std::vector<std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(Folder)) {
        const std::string name = e.path().filename().string();
        lines.push_back(e.is_symlink() ? name + " -> " + std::filesystem::read_symlink(e.path()).string()
                                       : name + ": " + ReadBytes(e.path()));
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace

// A new file moved into the name alum.dbf (DbfRenameNew), or made there
// (DbfCreateNew), on a file system without the rename that refuses a name
// already taken: with hard links, without them, and without a look at the
// name either. It takes the name only where nothing is there; another
// program's file, a link to a file that is not there, or a file of the name
// in capitals (the engine finds tables ignoring case) is left as it is, the
// new file under its own name. A name it cannot look at is not taken for a
// free one.
TEST(DbfTableFiles, WithoutTheNoReplaceRenameNothingThereIsReplaced) {
    struct TThere {
        const char* What;
        const char* Name;    // nullptr for nothing
        const char* LinkTo;  // Name is a symbolic link to it; nullptr: a file that holds "theirs"
    };
    const TThere there[] = {
        {"nothing", nullptr, nullptr},
        {"another program's file", "alum.dbf", nullptr},
        {"a link to a file that is not there", "alum.dbf", "gone.dbf"},
        {"another program's file in capitals", "ALUM.DBF", nullptr},
    };
    const std::pair<TLacks, const char*> systems[] = {
        {TLacks::NoReplaceRename, "no rename that refuses a taken name"},
        {TLacks::HardLinks, "neither that nor hard links"},
        {TLacks::Looks, "none of those, nor a look at the name"},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.second);
        const TLacks lacks = system.first;
        TTempFolder dir;
        std::vector<std::string> folders, before;
        for (size_t i = 0; i < std::size(there); ++i)
            for (const char* op : {"rename", "create"}) {
                const std::string folder = dir / (op + std::to_string(i));
                std::filesystem::create_directory(folder);
                if (there[i].LinkTo)
                    std::filesystem::create_symlink(there[i].LinkTo, folder + "/" + there[i].Name);
                else if (there[i].Name) WriteBytes(folder + "/" + there[i].Name, "theirs");
                if (*op == 'r') WriteBytes(folder + "/alum.dbf.new", "ours");
                folders.push_back(folder);
                before.push_back(FolderAsItIs(folder));
            }
        TPeer child([&](TPeer& P) {
            if (!FileSystemLacks(lacks)) return P.Say("no filter");
            P.Say("filtered");
            TDbfFileSystem& fs = TDbfFileSystem::Native();
            for (size_t i = 0; i < folders.size(); ++i) {
                std::string said;
                const std::string outcome = Outcome([&] {
                    if (i % 2 == 0)
                        said = DbfRenameNew(fs, folders[i] + "/alum.dbf.new", folders[i] + "/alum.dbf")
                                   ? "moved"
                                   : "refused";
                    else said = DbfCreateNew(fs, folders[i] + "/alum.dbf") ? "made" : "refused";
                });
                P.Say(outcome == "ok" ? said : outcome);
            }
        });
        const std::string filtered = child.Hear();
        if (filtered == "no filter")
            GTEST_SKIP() << "the system gives this test's process no filter of its calls";
        ASSERT_EQ(filtered, "filtered");
        for (size_t i = 0; i < folders.size(); ++i) {
            const TThere& c = there[i / 2];
            const bool rename = i % 2 == 0;
            SCOPED_TRACE(std::string(rename ? "rename, " : "create, ") + c.What);
            const bool free = !c.Name && !(rename && lacks == TLacks::Looks);
            EXPECT_EQ(child.Hear(), !free ? "refused" : rename ? "moved" : "made");
            EXPECT_EQ(FolderAsItIs(folders[i]), !free    ? before[i]
                                                : rename ? "alum.dbf: ours\n"
                                                         : "alum.dbf: \n");
        }
        EXPECT_EQ(child.Finish(), 0);
    }
}

TEST(DbfTableFiles, EmptyingKeepsTheStructureAndTags) {
    TTempFolder dir;
    TDbfTable::Create(dir / "e", MemoFields, MemoTags);
    auto t = TDbfTable::Open(dir / "e");
    for (int i = 0; i < 5; ++i)
        AppendRow(*t, {{"N", std::to_string(5 - i)}, {"TEXT", std::string(900, 'x')}});
    t->Empty();
    EXPECT_EQ(t->PhysicalCount(), 0u);
    // The header (32 bytes, two field descriptors, their end mark) and the
    // end mark of the records: the old rows' bytes are gone from the file.
    EXPECT_EQ(std::filesystem::file_size(dir / "e.dbf"), 32u + 2 * 32 + 1 + 1);
    AppendRow(*t, {{"N", "9"}, {"TEXT", "after"}});
    t->Flush();
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    t.reset();
    EXPECT_LE(std::filesystem::file_size(dir / "e.dbt"), 1024u);  // the old memos are gone
    auto again = TDbfTable::Open(dir / "e");
    EXPECT_EQ(Snapshot(*again), (std::vector<std::string>{"1:9|after"}));
    EXPECT_EQ(again->TagCount(), 1);
}

// A batch that empties the table (as the placing does with its groups)
// counts no row from there on: the rows it appends after are the table's
// only rows, in the batch and once it is written.
TEST(DbfTableFiles, ABatchThatEmptiesTheTableKeepsOnlyTheRowsItAppendsAfter) {
    TTempFolder dir;
    TDbfTable::Create(dir / "e", MemoFields, MemoTags);
    auto t = TDbfTable::Open(dir / "e");
    for (int i = 0; i < 3; ++i) AppendRow(*t, {{"N", std::to_string(i + 1)}, {"TEXT", "before"}});
    t->BeginHold(true);
    t->Empty();
    EXPECT_EQ(t->PhysicalCount(), 0u);
    EXPECT_EQ(Snapshot(*t), std::vector<std::string>{});
    AppendRow(*t, {{"N", "9"}, {"TEXT", "after"}});
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:9|after"}));
    t->EndHold();
    t.reset();
    EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "e")), (std::vector<std::string>{"1:9|after"}));
}

// A batch that changes every row of a large table (megabytes of rows, as a
// school's students) is written whole.
TEST(DbfTableFiles, ABatchThatChangesMegabytesOfRowsIsWrittenWhole) {
    TTempFolder dir;
    TDbfTable::Create(dir / "big", {{"N", 'N', 6, 0}, {"NOMBRE", 'C', 250, 0}}, {});
    const uint32_t rows = 6000;
    auto t = TDbfTable::Open(dir / "big");
    t->BeginHold(true);
    for (uint32_t r = 1; r <= rows; ++r) AppendRow(*t, {{"N", std::to_string(r)}, {"NOMBRE", "A"}});
    t->EndHold();
    t->BeginHold(true);
    for (uint32_t r = 1; r <= rows; ++r) {
        const std::vector<char> row = RecordOf(*t, r);
        t->Update(r, WithText(*t, row, "NOMBRE", "B").data(), row.data());
    }
    t->EndHold();
    t.reset();
    std::vector<std::string> expected;
    for (uint32_t r = 1; r <= rows; ++r)
        expected.push_back(std::to_string(r) + ":" + std::to_string(r) + "|B");
    EXPECT_TRUE(Snapshot(*TDbfTable::Open(dir / "big")) == expected);
}

TEST(DbfTableFiles, RenameAndDeleteTakeAllThreeFiles) {
    TTempFolder dir;
    TDbfTable::Create(dir / "cursosb", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "cursosb"), {{"N", "4"}, {"TEXT", "kept"}});
    TDbfTable::Create(dir / "taken", MemoFields, {});
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Rename(dir / "cursosb", dir / "TAKEN"); }), dbeTableExists);
    TDbfTable::Rename(dir / "cursosb", dir / "cursos");
    EXPECT_EQ(Files(dir),
              (std::vector<std::string>{"cursos.dbf", "cursos.dbt", "cursos.mdx", "taken.dbf", "taken.dbt"}));
    {
        auto t = TDbfTable::Open(dir / "cursos");
        EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:4|kept"}));
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});  // the renamed index is still taken as current
    }
    TDbfTable::Create(dir / "indexed", {{"N", 'N', 6, 0}}, MemoTags);  // an index and no memos
    TDbfTable::Delete(dir / "CURSOS");
    TDbfTable::Delete(dir / "taken.dbf");
    TDbfTable::Delete(dir / "indexed");
    EXPECT_EQ(Files(dir), std::vector<std::string>{});
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Delete(dir / "cursos"); }), dbeNotFound);
}

// A file gone since it was found (another program removed it) is told as not
// found, which callers take as "make it anew"; any other failure to open it
// is told as an error of the disk.
TEST(DbfTableFiles, OpeningAFileThatIsGoneTellsItIsNotThere) {
    TTempFolder dir;
    TDbfFileSystem& fs = TDbfFileSystem::Native();
    for (bool writable : {false, true}) {
        try {
            fs.Open(dir / "gone.dbf", writable);
            ADD_FAILURE() << writable;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeNotFound) << writable;
            EXPECT_NE(e.Message().find("gone.dbf"), std::string::npos) << e.Message();
        }
    }
    fs.Create(dir / "plain.dbf");
    EXPECT_EQ(ErrorOf([&] { fs.Open(dir / "plain.dbf/x.dbf", false); }), dbeIO);  // a file in the way
}

TEST(DbfTableFiles, EveryHolderSharesOneTable) {
    TTempFolder dir;
    TDbfTable::Create(dir / "s", MemoFields, MemoTags);
    auto reader = TDbfTable::Open(dir / "s", dbfReadOnly);
    EXPECT_EQ(ErrorOf([&] { AppendRow(*reader, {{"N", "1"}}); }), dbeReadOnly);
    auto writer = TDbfTable::Open(dir / "S.DBF");
    EXPECT_EQ(writer, reader);  // one table: the read-only holder now sees a writable one
    TDbfCursor c(reader);
    c.SetOrder(0);
    uint64_t before = reader->Version();
    AppendRow(*writer, {{"N", "2"}});
    AppendRow(*writer, {{"N", "1"}});
    EXPECT_GT(reader->Version(), before);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(c.RecordCount(), 2u);
}

// A table is one table under every spelling of its path: dots, doubled
// slashes, a folder gone in and out of, a path relative to the current
// folder. The engine's key for a path is the path without them.
TEST(DbfTableFiles, EverySpellingOfAPathOpensTheOneTable) {
    TTempFolder dir;
    TDbfTable::Create(dir / "s", MemoFields, MemoTags);
    std::filesystem::create_directory(dir / "sub");
    auto first = TDbfTable::Open(dir / "s");
    const std::string relative =
        std::filesystem::relative(dir / "s.dbf", std::filesystem::current_path()).string();
    for (const std::string& spelling : {dir / "./s.dbf", dir.Path() + "//s.dbf", dir / "sub/../s.dbf",
                                        dir / "sub/./../sub/.././s", relative})
        EXPECT_EQ(TDbfTable::Open(spelling), first) << spelling;

    struct TCase {
        const char* Path;
        const char* Key;
    };
    for (const TCase& c : {TCase{"/", "/"}, TCase{"/..", "/"}, TCase{"/a/../..", "/"},
                           TCase{"//a//b/", "/a/b"}, TCase{"/a/./b/.", "/a/b"}, TCase{"/a/b/../c", "/a/c"},
                           TCase{"/a/../../b/..c", "/b/..c"}, TCase{"/ab/cd/../../e", "/e"}})
        EXPECT_EQ(DbfParts::Normalize(c.Path), c.Key) << c.Path;
}

// An appended row is a live row whatever flag its buffer carries (a row
// copied from a deleted one), and a row deleted twice is one row fewer: the
// count of rows a cursor shows follows the deletions as they are made, in a
// batch and out of one.
TEST(DbfTableFiles, AnAppendedRowIsLiveAndARowDeletedTwiceCountsOnce) {
    TTempFolder dir;
    TDbfTable::Create(dir / "d", {{"N", 'N', 6, 0}}, {{"N", "N"}});
    auto t = TDbfTable::Open(dir / "d");
    TDbfCursor c(t);
    std::vector<char> copied = Row(*t, {{"N", "1"}});
    copied[0] = '*';
    EXPECT_EQ(t->Append(copied.data()), 1u);
    AppendRow(*t, {{"N", "2"}});
    AppendRow(*t, {{"N", "3"}});
    AppendRow(*t, {{"N", "4"}});
    t->Flush();
    // 32 header bytes, one field descriptor, its end mark; then the records.
    EXPECT_EQ(ReadBytes(dir / "d.dbf").substr(65, 4 * 7), "      1      2      3      4");
    EXPECT_EQ(c.RecordCount(), 4u);

    t->BeginHold(true);
    t->Delete(2);
    t->Delete(2);
    EXPECT_EQ(c.RecordCount(), 3u);
    t->EndHold();
    EXPECT_EQ(c.RecordCount(), 3u);
    t->Delete(3);
    t->Delete(3);
    EXPECT_EQ(c.RecordCount(), 2u);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 4}));
    t->Flush();
    EXPECT_EQ(ReadBytes(dir / "d.dbf").substr(65, 4 * 7), "      1*     2*     3      4");
}

// A record number the table does not hold (none is 0, none lies past the
// count) is a bad key, named in the message; the rows either side are read.
TEST(DbfTableFiles, ARecordNumberOutsideTheTableIsReadAsABadKey) {
    TTempFolder dir;
    TDbfTable::Create(dir / "d", {{"N", 'N', 6, 0}}, {});
    auto t = TDbfTable::Open(dir / "d");
    AppendRow(*t, {{"N", "1"}});
    AppendRow(*t, {{"N", "2"}});
    std::vector<char> row = Row(*t, {{"N", "9"}});
    for (uint32_t r : {0u, 3u}) {
        std::string message;
        int code = 0;
        try {
            t->Read(r, row.data());
        } catch (const EDBEngineError& e) {
            code = e.ErrorCode();
            message = e.Message().c_str();
        }
        EXPECT_EQ(code, dbeBadKey) << r;
        EXPECT_NE(message.find("registro " + std::to_string(r) + " "), std::string::npos) << message;
    }
    t->Read(1, row.data());
    EXPECT_EQ(std::string(row.data(), row.size()), " " + std::string(5, ' ') + "1");
    t->Read(2, row.data());
    EXPECT_EQ(std::string(row.data(), row.size()), " " + std::string(5, ' ') + "2");
}

// Other programs show a table's last change by the date in header bytes 1-3
// (years since 1900, month, day): every write of the count dates it today,
// by the program's clock (which these tests move on past the machine's, so
// that near midnight the two may name different days).
TEST(DbfTableFiles, AWriteOfTheCountDatesTheHeaderToday) {
    TTempFolder dir;
    TDbfTable::Create(dir / "dated", {{"N", 'N', 6, 0}}, {});
    std::string bytes = ReadBytes(dir / "dated.dbf");
    bytes.replace(1, 3, std::string("\x5F\x01\x02", 3));  // 2 January 1995
    WriteBytes(dir / "dated.dbf", bytes);
    auto today = [] {
        int y, m, d;
        DecodeDate(Date(), y, m, d);
        return std::string{char(y - 1900), char(m), char(d)};
    };
    const std::string before = today();
    {
        auto t = TDbfTable::Open(dir / "dated");
        AppendRow(*t, {{"N", "1"}});
    }
    const std::string after = today(), written = ReadBytes(dir / "dated.dbf").substr(1, 3);
    EXPECT_TRUE(written == before || written == after)
        << int(written[0]) << "-" << int(written[1]) << "-" << int(written[2]);
}

// A change refused (the row is no longer as read) writes nothing: neither
// the table nor its index, which stays the very file it was.
TEST(DbfTableFiles, ARefusedChangeLeavesTheIndexFileAlone) {
    TTempFolder dir;
    TDbfTable::Create(dir / "r", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "r"), {{"N", "1"}, {"TEXT", "one"}});
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(stat((dir / "r.mdx").c_str(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode();
    const std::string dbf = ReadBytes(dir / "r.dbf"), mdx = ReadBytes(dir / "r.mdx");
    {
        auto t = TDbfTable::Open(dir / "r");
        const std::vector<char> other = WithText(*t, RecordOf(*t, 1), "N", "7");
        EXPECT_EQ(ErrorOf([&] { t->Update(1, other.data(), other.data()); }), dbeRowChanged);
    }
    EXPECT_EQ(inode(), before) << "the index was written anew";
    EXPECT_EQ(ReadBytes(dir / "r.dbf"), dbf);
    EXPECT_EQ(ReadBytes(dir / "r.mdx"), mdx);
}

namespace {

// A table of three rows, its index on N alone, written and closed.
std::string ThreeRowsIndexedByN(const TTempFolder& Dir) {
    const std::string path = Dir / "r";
    TDbfTable::Create(path, {{"N", 'N', 6, 0}, {"GRUPO", 'C', 2, 0}}, {{"N", "N"}});
    auto t = TDbfTable::Open(path);
    for (const char* n : {"3", "1", "2"}) AppendRow(*t, {{"N", n}, {"GRUPO", "A"}});
    return path;
}

// Field Field of row 2 changed to Text, as a screen would.
void ChangeRowTwo(TDbfTable& Table, const char* Field, const char* Text) {
    const std::vector<char> row = RecordOf(Table, 2);
    Table.Update(2, WithText(Table, row, Field, Text).data(), row.data());
}

uint64_t InodeOf(const std::string& Path) {
    struct stat st {};
    EXPECT_EQ(stat(Path.c_str(), &st), 0);
    return uint64_t(st.st_ino);
}

}  // namespace

// A session that changed no key leaves the index as it was but for its
// stamp and dates, written in place: the .mdx stays the very file it was,
// every byte past them as before, and the next opening trusts it. A key
// changed writes it anew, whole, beside the old one.
TEST(DbfTableFiles, AFlushWritesTheIndexAnewOnlyWhereAKeyChanged) {
    TTempFolder dir;
    const std::string path = ThreeRowsIndexedByN(dir), mdxPath = path + ".mdx";
    const uint64_t inode = InodeOf(mdxPath);
    const std::string mdx = ReadBytes(mdxPath);
    ChangeRowTwo(*TDbfTable::Open(path), "GRUPO", "B");
    EXPECT_EQ(InodeOf(mdxPath), inode) << "the index was written anew";
    const std::string stamped = ReadBytes(mdxPath);
    ASSERT_EQ(stamped.size(), mdx.size());
    EXPECT_TRUE(stamped.substr(276) == mdx.substr(276));
    EXPECT_FALSE(stamped.substr(44, 232) == mdx.substr(44, 232)) << "the stamp is the last session's";
    {
        auto t = TDbfTable::Open(path);
        EXPECT_TRUE(t->State().MdxTrusted);
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        ChangeRowTwo(*t, "N", "7");
    }
    EXPECT_NE(InodeOf(mdxPath), inode) << "a key changed, and only the stamp was written";
    auto t = TDbfTable::Open(path, dbfReadOnly);
    EXPECT_TRUE(t->State().MdxTrusted);
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

// The index a table is created with is stamped for the .dbf made beside it:
// the first opening trusts it, and a session that writes nothing leaves it
// as it is.
TEST(DbfTableFiles, TheIndexOfANewTableFitsItUntilItIsWritten) {
    TTempFolder dir;
    const std::string path = dir / "r", mdxPath = path + ".mdx";
    TDbfTable::Create(path, {{"N", 'N', 6, 0}, {"GRUPO", 'C', 2, 0}}, {{"N", "N"}});
    const uint64_t inode = InodeOf(mdxPath);
    const std::string mdx = ReadBytes(mdxPath);
    EXPECT_TRUE(TDbfTable::Open(path, dbfReadOnly)->State().MdxTrusted);
    EXPECT_TRUE(TDbfTable::Open(path)->State().MdxTrusted);
    EXPECT_EQ(InodeOf(mdxPath), inode) << "the index was written anew";
    EXPECT_TRUE(ReadBytes(mdxPath) == mdx);
}

// An index written on an earlier day (here the last of the year) and kept by
// a session of the next day that changed no key is still the same index:
// its dates, in bytes 1..3 and 44..46, are no reason to write it anew. It
// stays the very file it was, dated that day, and trusted.
TEST(DbfTableFiles, AnIndexWrittenOnAnEarlierDayIsStillStampedInPlace) {
    TManualClock clock(EncodeDate(2025, 12, 31) + 0.5, GetTickCount());
    TClockScope scope(clock);
    TTempFolder dir;
    const std::string path = ThreeRowsIndexedByN(dir), mdxPath = path + ".mdx";
    const uint64_t inode = InodeOf(mdxPath);
    const std::string lastYear("\x7D\x0C\x1F", 3);  // years since 1900, month, day
    ASSERT_EQ(ReadBytes(mdxPath).substr(1, 3), lastYear);
    clock.SetNow(EncodeDate(2026, 1, 1) + 0.5);
    ChangeRowTwo(*TDbfTable::Open(path), "GRUPO", "B");
    EXPECT_EQ(InodeOf(mdxPath), inode) << "the index was written anew";
    const std::string stamped = ReadBytes(mdxPath), newYear("\x7E\x01\x01", 3);
    EXPECT_EQ(stamped.substr(1, 3), newYear);
    EXPECT_EQ(stamped.substr(44, 3), newYear);
    auto t = TDbfTable::Open(path, dbfReadOnly);
    EXPECT_TRUE(t->State().MdxTrusted);
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

// The index is stamped in place only where the file holds every byte of it
// but the stamp and dates: one another program changed since the session
// read it is written anew, whole.
TEST(DbfTableFiles, AnIndexChangedSinceTheSessionReadItIsWrittenWhole) {
    const struct {
        const char* What;
        std::function<void(std::string&)> Change;
    } cases[] = {
        {"a record number in a leaf", [](std::string& B) { B[3072 + 8] ^= 3; }},
        {"a tag's name", [](std::string& B) { B[512 + 32 + 4] = 'X'; }},
        {"the block size", [](std::string& B) { B[22] = 0; }},
        {"the version byte", [](std::string& B) { B[0] = 3; }},
        {"a block added past its end", [](std::string& B) { B.append(1024, '\0'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir;
        const std::string path = ThreeRowsIndexedByN(dir), mdxPath = path + ".mdx";
        {
            auto t = TDbfTable::Open(path);
            ChangeRowTwo(*t, "GRUPO", "B");
            std::string bytes = ReadBytes(mdxPath);
            c.Change(bytes);
            WriteBytes(mdxPath, bytes);
        }
        auto t = TDbfTable::Open(path, dbfReadOnly);
        EXPECT_TRUE(t->State().MdxTrusted);
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        EXPECT_EQ(ReadBytes(mdxPath).size(), 4096u);
    }
}

// An index the flush cannot read back to compare (a disk error) is written
// anew, whole: the flush does not fail for it.
TEST(DbfTableFiles, AnIndexThatCannotBeReadBackIsWrittenWhole) {
    class TUnreadableIndexFs : public TNativeFsLayer {
    public:
        bool Failing = false;
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            class TFile : public TForwardingFile {
            public:
                TFile(std::unique_ptr<TDbfFile> Inner, const bool& Failing)
                    : TForwardingFile(std::move(Inner)), FFailing(Failing) {}
                size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
                    if (FFailing && Path().ends_with(".mdx")) throw EDBEngineError(dbeIO, "error de lectura");
                    return TForwardingFile::Read(Offset, Buffer, Count);
                }

            private:
                const bool& FFailing;
            };
            return std::make_unique<TFile>(Native().Open(Path, Writable), Failing);
        }
    } fs;
    TTempFolder dir;
    const std::string path = ThreeRowsIndexedByN(dir), mdxPath = path + ".mdx";
    const uint64_t inode = InodeOf(mdxPath);
    auto t = TDbfTable::Open(path, dbfReadWrite, &fs);
    ChangeRowTwo(*t, "GRUPO", "B");
    fs.Failing = true;
    EXPECT_NO_THROW(t->Flush());
    t.reset();
    EXPECT_NE(InodeOf(mdxPath), inode);
    auto again = TDbfTable::Open(path, dbfReadOnly);
    EXPECT_TRUE(again->State().MdxTrusted);
    EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
}

// A table on a medium that cannot be written (a read-only share, a disc) has
// its index checked all the same: the check only reads the index file, so a
// sound index shows no problem there, and a stale one is told as stale, not
// as a file that cannot be opened.
TEST(DbfTableFiles, TheIndexOfATableThatCannotBeWrittenIsCheckedByReadingIt) {
    TReadOnlyFs readOnly;
    TTempFolder dir;
    const std::string path = ThreeRowsIndexedByN(dir);
    EXPECT_EQ(TDbfTable::Open(path, dbfReadOnly, &readOnly)->CheckTags(), std::vector<AnsiString>{});

    // Another program appends a row and leaves the index as it was.
    const std::string mdx = ReadBytes(path + ".mdx");
    AppendRow(*TDbfTable::Open(path), {{"N", "4"}, {"GRUPO", "A"}});
    WriteBytes(path + ".mdx", mdx);
    EXPECT_EQ(TDbfTable::Open(path, dbfReadOnly, &readOnly)->CheckTags(),
              (std::vector<AnsiString>{"the index file is stale", "tag N: 3 entries for 4 records"}));
}

namespace {

// A share that goes away at the Nth write, creation, rename or removal
// (counted from when Cut is set): that call and every later one, reads
// too, fail as on a share gone, until the test says it is back.
class TShareGoneAtACallFs : public TNativeFsLayer {
public:
    int Cut = 0, Calls = 0;
    bool Gone = false;
    void Writes() {
        Reads();
        if (Cut != 0 && ++Calls == Cut) {
            Gone = true;
            Reads();
        }
    }
    void Reads() const {
        if (Gone) throw EDBEngineError(dbeIO, "Error de entrada/salida");
    }
    void Back() { Cut = Calls = 0, Gone = false; }
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        Reads();
        return std::make_unique<TFile>(TNativeFsLayer::Open(Path, Writable), *this);
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        Writes();
        return std::make_unique<TFile>(TNativeFsLayer::Create(Path), *this);
    }
    void Remove(const std::string& Path) override {
        Writes();
        TNativeFsLayer::Remove(Path);
    }
    void Rename(const std::string& From, const std::string& To) override {
        Writes();
        TNativeFsLayer::Rename(From, To);
    }

private:
    class TFile : public TForwardingFile {
    public:
        TFile(std::unique_ptr<TDbfFile> Inner, TShareGoneAtACallFs& Fs)
            : TForwardingFile(std::move(Inner)), FFs(Fs) {}
        size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
            FFs.Reads();
            return TForwardingFile::Read(Offset, Buffer, Count);
        }
        void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
            FFs.Writes();
            TForwardingFile::Write(Offset, Buffer, Count);
        }
        void Truncate(uint64_t Size) override {
            FFs.Writes();
            TForwardingFile::Truncate(Size);
        }

    private:
        TShareGoneAtACallFs& FFs;
    };
};

}  // namespace

// A share that goes away at any write of a flush (the index written whole
// or stamped in place, the table's header clearing its stale mark, the
// index's last stamp) and comes back: the session goes on and changes
// another key, and its next flush leaves every row and an index that
// another dBase reader walks in the rows' order; our next opening finds
// every tag as the rows are.
TEST(DbfTableFiles, AShareGoneDuringAFlushLeavesTheIndexToTheNextFlush) {
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    const struct {
        const char* What;
        const char* Field;
        const char* Text;
        const char* Rows;  // N|GRUPO of rows 1..3 at the end
        const char* InTagOrder;
    } cases[] = {
        {"no key changed: the index stamped in place", "GRUPO", "B", "3|A\n1|B\n9|A\n", "1\n3\n9\n"},
        {"a key changed: the index written whole", "N", "7", "3|A\n7|A\n9|A\n", "3\n7\n9\n"},
    };
    for (const auto& c : cases) {
        for (int cut = 1;; ++cut) {
            SCOPED_TRACE(std::string(c.What) + ", the share gone at write " + std::to_string(cut));
            TTempFolder dir;
            const std::string path = ThreeRowsIndexedByN(dir);
            TShareGoneAtACallFs fs;
            bool failed = false;
            {
                auto t = TDbfTable::Open(path, dbfReadWrite, &fs);
                ChangeRowTwo(*t, c.Field, c.Text);
                fs.Cut = cut;
                try {
                    t->Flush();
                } catch (const EDatabaseError&) {
                    failed = true;
                }
                fs.Back();
                const std::vector<char> three = RecordOf(*t, 3);
                t->Update(3, WithText(*t, three, "N", "9").data(), three.data());
                t->Flush();
            }
            std::string rows, theirs;
            ASSERT_EQ(OtherWriterReads("perl-xbase", path + ".dbf", {"N", "GRUPO"}, rows), 0) << rows;
            EXPECT_EQ(rows, c.Rows);
            ASSERT_EQ(PerlReadTag(path + ".dbf", path + ".mdx", "N", "N", theirs), 0);
            EXPECT_EQ(theirs, c.InTagOrder);
            auto again = TDbfTable::Open(path, dbfReadOnly);
            EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
            if (!failed) break;  // past the flush's last write
        }
    }
}

// From a session's first write until its flush the .dbf header says the
// index may be stale (byte 14): an opening after a crash in between
// rebuilds the index rather than trust one that lacks the session's rows.
TEST(DbfTableFiles, ASessionMarksTheIndexStaleInTheHeaderUntilItsFlush) {
    TTempFolder dir;
    TDbfTable::Create(dir / "m", MemoFields, MemoTags);
    auto mark = [&] { return int(ReadBytes(dir / "m.dbf").at(14)); };
    EXPECT_EQ(mark(), 0);
    auto t = TDbfTable::Open(dir / "m");
    AppendRow(*t, {{"N", "1"}});
    EXPECT_EQ(mark(), 1);
    t->Flush();
    EXPECT_EQ(mark(), 0);
    const std::vector<char> asRead = RecordOf(*t, 1);
    t->Update(1, WithText(*t, asRead, "N", "2").data(), asRead.data());
    EXPECT_EQ(mark(), 1);
    t.reset();
    EXPECT_EQ(mark(), 0);
}

// A table renamed to its own name stays as it is, and one renamed to its
// name in other letters takes that spelling, every file of it.
TEST(DbfTableFiles, RenameToItsOwnNameOrToItInOtherLetters) {
    TTempFolder dir;
    TDbfTable::Create(dir / "cursos", MemoFields, MemoTags);
    AppendRow(*TDbfTable::Open(dir / "cursos"), {{"N", "4"}, {"TEXT", "kept"}});
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Rename(dir / "cursos", dir / "cursos"); }), 0);
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"cursos.dbf", "cursos.dbt", "cursos.mdx"}));
    EXPECT_EQ(ErrorOf([&] { TDbfTable::Rename(dir / "cursos", dir / "Cursos"); }), 0);
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"Cursos.dbf", "Cursos.dbt", "Cursos.mdx"}));
    auto t = TDbfTable::Open(dir / "Cursos");
    EXPECT_EQ(Snapshot(*t), (std::vector<std::string>{"1:4|kept"}));
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}
