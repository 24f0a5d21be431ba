// Two programs on one table, as two staff at two machines on a shared
// folder: one writer at a time, the other refused with nothing changed,
// readers taking in the writer's rows; and an index that another program's
// rewrite of a row in place leaves behind is rebuilt, not trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DbTestSupport.h"
#include "platform/db/DbfTableState.h"
#include "platform/db/DbfWorkLock.h"
#include "platform/rtl/Clock.h"

namespace {

const std::vector<TDbfFieldSpec> SharedFields{{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"NOTE", 'M', 10, 0}};
const std::vector<TDbfIndexSpec> SharedTags{{"N", "N"}, {"NAME", "NAME"}};
const std::string InUse = std::to_string(dbeInUse) + " La tabla t est\xE1 siendo usada por otro usuario";

void AppendNamed(TDbfTable& Table, int N, const std::string& Name) {
    AppendRow(Table, {{"N", std::to_string(N)}, {"NAME", Name}, {"NOTE", "note of " + Name}});
}

// The table t with carmen, blas and alba (in that record order), flushed.
void CreateWithThreeRows(const TTempFolder& Dir) {
    TDbfTable::Create(Dir / "t", SharedFields, SharedTags);
    auto t = TDbfTable::Open(Dir / "t");
    for (const char* name : {"carmen", "blas", "alba"}) AppendNamed(*t, 1, name);
}

// Every row as "N|NAME|NOTE", sorted: what must be there whatever the record numbers.
std::vector<std::string> SortedRows(TDbfTable& Table) {
    std::vector<std::string> rows;
    for (const std::string& row : Snapshot(Table)) rows.push_back(row.substr(row.find(':') + 1));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The names along the tag NAME, taking in what another program wrote.
std::string Names(TDbfCursor& Cursor) {
    std::string out;
    for (uint32_t r : Walk(Cursor)) {
        std::vector<char> buf(size_t(Cursor.Table().RecordLength()));
        Cursor.Table().Read(r, buf.data());
        out += (out.empty() ? "" : ",") + Cursor.Table().GetText(buf.data(), 1);
    }
    return out;
}

bool Finds(TDbfCursor& Cursor, const std::string& Name) {
    TDbfTable& t = Cursor.Table();
    return Cursor.Seek(t.MakeKey(t.FindTag("NAME"), {TDbfValue::FromText(Name)}), dbfSeekExact);
}

// Every file of the folder and its bytes, read through the engine's file
// layer: a descriptor closed by any other reader would take this program's
// locks with it.
std::map<std::string, std::string> FilesOf(const TTempFolder& Dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : TDbfFileSystem::Native().List(Dir.Path())) {
        auto file = TDbfFileSystem::Native().Open(Dir / name, false);
        std::string bytes(size_t(file->Size()), '\0');
        bytes.resize(file->Read(0, bytes.data(), bytes.size()));
        files[name] = bytes;
    }
    return files;
}

// Another program that, each time it is asked, tries to take the file at
// Path for itself through each of Slots and lets go again: it answers each
// slot's word where it got it and "-" where not, one after the other.
void TriesTheLocks(TPeer& P, const std::string& Path, const std::vector<std::pair<int, std::string>>& Slots) {
    auto f = TDbfFileSystem::Native().Open(Path, true);
    while (!P.Hear().empty()) {
        std::string answer;
        for (const auto& [slot, word] : Slots)
            answer += (answer.empty() ? "" : " ") + (f->Lock(slot, dbfLockExclusive) ? word : "-");
        for (const auto& [slot, word] : Slots) f->Lock(slot, dbfUnlock);
        P.Say(answer);
    }
}

}  // namespace

// The system's locks belong to the process and go with any descriptor of
// the file it closes; the file layer keeps them to the object that took them.
TEST(DbfFileLocks, ALockOutlivesOtherDescriptorsOfTheFileAndBindsTheObjectsOfOneProgram) {
    TTempFolder dir;
    WriteBytes(dir / "f", "table");
    TDbfFileSystem& fs = TDbfFileSystem::Native();
    TPeer other([&](TPeer& P) { TriesTheLocks(P, dir / "f", {{1, "write"}, {0, "read"}}); });
    auto holder = fs.Open(dir / "f", true);
    ASSERT_TRUE(holder->Lock(1, dbfLockExclusive));
    {
        auto second = fs.Open(dir / "f", true);
        EXPECT_FALSE(second->Lock(1, dbfLockExclusive));  // as another program would be
        EXPECT_FALSE(second->Lock(1, dbfLockShared));
        EXPECT_TRUE(second->Lock(0, dbfLockShared));
        auto reader = fs.Open(dir / "f", false);
        EXPECT_TRUE(reader->Lock(0, dbfLockShared));
    }  // both close: their shared locks go, the holder's stays
    other.Say("try");
    EXPECT_EQ(other.Hear(), "- read");
    holder.reset();
    other.Say("again");
    EXPECT_EQ(other.Hear(), "write read");
    EXPECT_EQ(other.Finish(), 0);
}

// A lock the program holds through one object stays while another object of
// the program takes the same lock and lets it go: other programs are kept out
// until the last of them lets go.
TEST(DbfFileLocks, ALockSharedByTwoObjectsStaysUntilBothLetItGo) {
    TTempFolder dir;
    WriteBytes(dir / "f", "table");
    TDbfFileSystem& fs = TDbfFileSystem::Native();
    TPeer other([&](TPeer& P) { TriesTheLocks(P, dir / "f", {{0, "got"}}); });
    auto a = fs.Open(dir / "f", true), b = fs.Open(dir / "f", true);
    ASSERT_TRUE(a->Lock(0, dbfLockShared));
    ASSERT_TRUE(b->Lock(0, dbfLockShared));
    ASSERT_TRUE(b->Lock(0, dbfUnlock));
    other.Say("try");
    EXPECT_EQ(other.Hear(), "-");  // a still holds it
    ASSERT_TRUE(a->Lock(0, dbfUnlock));
    other.Say("again");
    EXPECT_EQ(other.Hear(), "got");
    EXPECT_EQ(other.Finish(), 0);
}

// The descriptors of a file that another object holds a lock on stay open
// while it holds it, and close with its last lock: a program that opens a
// table again and again while it holds a lock on it keeps none of them.
TEST(DbfFileLocks, DescriptorsKeptForALockCloseWithItsLastLock) {
    TTempFolder dir;
    WriteBytes(dir / "f", "table");
    TDbfFileSystem& fs = TDbfFileSystem::Native();
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = openDescriptors();
    auto holder = fs.Open(dir / "f", true);
    ASSERT_TRUE(holder->Lock(1, dbfLockExclusive));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs.Open(dir / "f", false)->Lock(0, dbfLockShared));
    EXPECT_EQ(openDescriptors(), before + 4);
    holder.reset();
    EXPECT_EQ(openDescriptors(), before);
}

// A claim is one program's at a time, writing or not, and goes with the
// program, however it ends; it tells when the table was made anew under it
// by a program that takes no claim.
TEST(DbfTwoPrograms, AClaimIsOneProgramsAtATimeAndGoesWithItsProgram) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TPeer other([&](TPeer& P) {
        std::unique_ptr<TDbfWorkLock> claim;
        for (std::string order = P.Hear(); !order.empty(); order = P.Hear()) {
            if (order == "claim") claim = TDbfWorkLock::TryTake(dir / "t.dbf");
            if (order == "die") ::_exit(0);
            P.Say(claim ? "held" : "-");
        }
    });
    other.Say("claim");
    ASSERT_EQ(other.Hear(), "held");
    EXPECT_EQ(TDbfWorkLock::TryTake(dir / "t.dbf"), nullptr);
    // Writing is another matter: the claim keeps nobody from it.
    AppendNamed(*TDbfTable::Open(dir / "t"), 4, "dora");
    other.Say("die");
    EXPECT_EQ(other.Finish(), 0);

    auto mine = TDbfWorkLock::TryTake(dir / "t.dbf");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(TDbfWorkLock::TryTake(dir / "t.dbf"), nullptr);  // nor twice in one program
    EXPECT_TRUE(mine->Intact());
    TPeer remaker([&](TPeer& P) {
        P.Hear();
        TDbfTable::Create(dir / "t", SharedFields, SharedTags);
        P.Say("made");
    });
    remaker.Say("remake");
    EXPECT_EQ(remaker.Hear(), "made");
    EXPECT_EQ(remaker.Finish(), 0);
    EXPECT_FALSE(mine->Intact());
    mine.reset();
    EXPECT_NE(TDbfWorkLock::TryTake(dir / "t.dbf"), nullptr);
}

// A claim tells when its table was deleted by a program that takes no
// claim, and its table being made again later does not make it whole.
TEST(DbfTwoPrograms, AClaimTellsWhenItsTableWasDeleted) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    auto claim = TDbfWorkLock::TryTake(dir / "t.dbf");
    ASSERT_NE(claim, nullptr);
    std::filesystem::remove(dir / "t.dbf");
    EXPECT_FALSE(claim->Intact());
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    EXPECT_FALSE(claim->Intact());
}

// A table made anew by a program that takes no claim, right between the
// claim's open of the .dbf and its lock: the claim is of the new table, the
// one the path names, not of the file that went.
TEST(DbfTwoPrograms, AClaimTakenAsTheTableIsMadeAnewIsOfTheNewTable) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    class TRemakeOnOpenFs : public TNativeFsLayer {
    public:
        std::function<void()> AfterOpen;
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            auto file = Native().Open(Path, Writable);
            if (auto remake = std::exchange(AfterOpen, nullptr)) remake();
            return file;
        }
    } fs;
    TPeer remaker([&](TPeer& P) {
        P.Hear();
        TDbfTable::Create(dir / "t", SharedFields, SharedTags);
        P.Say("made");
    });
    fs.AfterOpen = [&] {
        remaker.Say("remake");
        EXPECT_EQ(remaker.Hear(), "made");
    };
    auto claim = TDbfWorkLock::TryTake(dir / "t.dbf", &fs);
    EXPECT_EQ(remaker.Finish(), 0);
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(claim->Intact());
    EXPECT_EQ(TDbfWorkLock::TryTake(dir / "t.dbf"), nullptr);
}

// Within one program, lock objects of one file bind each other as two
// programs would: shared locks go together, an exclusive one goes alone,
// and nothing is waited for.
TEST(DbfFileLocks, ObjectsOfOneProgramShareOrExcludeAsTwoProgramsWould) {
    TTempFolder dir;
    WriteBytes(dir / "f", "table");
    TDbfFileSystem& fs = TDbfFileSystem::Native();
    auto a = fs.Open(dir / "f", true), b = fs.Open(dir / "f", true), c = fs.Open(dir / "f", true);
    struct TStep {
        TDbfFile* File;
        TDbfLockKind Kind;
        bool Granted;
    } steps[] = {
        {a.get(), dbfLockShared, true},     {b.get(), dbfLockShared, true},
        {c.get(), dbfLockExclusive, false}, {a.get(), dbfUnlock, true},
        {c.get(), dbfLockExclusive, false}, {b.get(), dbfUnlock, true},
        {c.get(), dbfLockExclusive, true},  {a.get(), dbfLockShared, false},
        {b.get(), dbfLockExclusive, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(steps[i].File->Lock(0, steps[i].Kind), steps[i].Granted) << "step " << i;
}

TEST(DbfTwoPrograms, TheSecondWriterIsRefusedUntilTheFirstFlushesAndThenAppendsAfterItsRows) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    TPeer other([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "t");
        P.Say("open");
        P.Hear();
        P.Say(Outcome([&] { AppendNamed(*t, 100, "B100"); }));
        P.Hear();
        for (int i = 101; i <= 110; ++i) AppendNamed(*t, i, "B" + std::to_string(i));
        t.reset();
        P.Say("done");
    });
    ASSERT_EQ(other.Hear(), "open");  // both have the table open for writing
    auto t = TDbfTable::Open(dir / "t");
    AppendNamed(*t, 1, "A1");
    other.Say("try");
    EXPECT_EQ(other.Hear(), InUse);
    for (int i = 2; i <= 50; ++i) AppendNamed(*t, i, "A" + std::to_string(i));
    t->Flush();  // the end of the session: the other may write from here on
    other.Say("again");
    EXPECT_EQ(other.Hear(), "done");
    EXPECT_EQ(other.Finish(), 0);
    // The other program wrote after these rows, not over them.
    EXPECT_EQ(t->PhysicalCount(), 50u);  // this program has not looked again yet
    std::vector<std::string> expected;
    for (int i = 1; i <= 50; ++i)
        expected.push_back(std::to_string(i) + "|A" + std::to_string(i) + "|note of A" + std::to_string(i));
    for (int i = 101; i <= 110; ++i)
        expected.push_back(std::to_string(i) + "|B" + std::to_string(i) + "|note of B" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    {
        TDbfCursor c(t);
        c.SetOrder(t->FindTag("NAME"));
        EXPECT_TRUE(c.First());
        EXPECT_EQ(t->PhysicalCount(), 60u);
        EXPECT_EQ(SortedRows(*t), expected);
        EXPECT_TRUE(Finds(c, "B105"));
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    }
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    // And this program's next write starts from the other's rows too.
    AppendNamed(*t, 51, "A51");
    t.reset();
    auto again = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_EQ(again->PhysicalCount(), 61u);
    EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
}

TEST(DbfTwoPrograms, TwoAppendersAtOnceLoseNoRow) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    constexpr int Each = 1500;  // a school's worth of rows
    auto appender = [&](std::string Who) {
        return [&dir, Who](TPeer& P) {
            auto t = TDbfTable::Open(dir / "t");
            P.Say("ready");
            P.Hear();
            int done = 0;
            std::string refused = Outcome([&] {
                for (; done < Each; ++done) AppendNamed(*t, done, Who + std::to_string(done));
            });
            t.reset();
            P.Say(std::to_string(done) + " " + refused);
        };
    };
    TPeer a(appender("A")), b(appender("B"));
    ASSERT_EQ(a.Hear(), "ready");
    ASSERT_EQ(b.Hear(), "ready");
    a.Say("go");
    b.Say("go");
    std::string resultA = a.Hear(), resultB = b.Hear();
    EXPECT_EQ(a.Finish(), 0);
    EXPECT_EQ(b.Finish(), 0);
    // Whoever writes first keeps the table to its close; the other is refused
    // at its first row, unless it came after that close and wrote all of its own.
    const std::string all = std::to_string(Each) + " ok", none = "0 " + InUse;
    EXPECT_TRUE(resultA == all || resultA == none) << resultA;
    EXPECT_TRUE(resultB == all || resultB == none) << resultB;
    EXPECT_TRUE(resultA == all || resultB == all) << resultA << " / " << resultB;
    std::vector<std::string> expected;
    for (const auto& [who, result] : {std::pair{"A", resultA}, std::pair{"B", resultB}})
        if (result == all)
            for (int i = 0; i < Each; ++i) {
                std::string name = who + std::to_string(i);
                expected.push_back(std::to_string(i) + "|" + name + "|note of " + name);
            }
    std::sort(expected.begin(), expected.end());
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_EQ(SortedRows(*t), expected);
    EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

TEST(DbfTwoPrograms, AReaderTakesInTheWritersRowsAndItsChangedKeys) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TPeer reader([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
        TDbfCursor c(t);
        c.SetOrder(t->FindTag("NAME"));
        P.Say(Names(c));
        P.Hear();
        std::string names = Names(c);
        P.Say(names + " " + (Finds(c, "zoe") ? "zoe" : "-") + (Finds(c, "dora") ? "dora" : "-") +
              (Finds(c, "blas") ? "blas" : "-"));
        P.Say(std::to_string(CheckOrdersAgainstSort(*t).size()));
    });
    EXPECT_EQ(reader.Hear(), "alba,blas,carmen");
    auto t = TDbfTable::Open(dir / "t");
    AppendNamed(*t, 4, "zoe");
    t->Update(2, Row(*t, {{"N", "2"}, {"NAME", "dora"}}).data());  // a key changed in place
    t->Flush();
    reader.Say("look");
    EXPECT_EQ(reader.Hear(), "alba,carmen,dora,zoe zoedora-");
    EXPECT_EQ(reader.Hear(), "0");
    EXPECT_EQ(reader.Finish(), 0);
}

// A hold keeps the table's read lock (slot 0) for its whole length:
// exclusive when it writes, so that another program reads the batch only
// whole; shared when it only reads, so that the view it took in stays and
// another program's write waits for it (not refused) and lands after. A
// write of this program in a read hold takes the table for writing, and
// the index is written once, when the hold ends.
TEST(DbfTwoPrograms, AHoldKeepsTheReadLockAndAnotherProgramsWriteWaitsForIt) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TPeer other([&](TPeer& P) {
        // Whether the read lock could be had now, without waiting.
        auto free = [&](TDbfLockKind Kind) {
            auto f = TDbfFileSystem::Native().Open(dir / "t.dbf", true);
            const bool got = f->Lock(0, Kind);
            if (got) f->Lock(0, dbfUnlock);
            return std::string(got ? "free" : "held");
        };
        for (int i = 0; i < 3; ++i) {
            P.Hear();
            P.Say(free(dbfLockShared) + " " + free(dbfLockExclusive));
        }
        auto t = TDbfTable::Open(dir / "t");
        P.Hear();
        // Waits for the read hold on the machine's clock: on the tests' own,
        // which stands still, its pauses would be over at once.
        TSystemClock machine;
        TClockScope waits(machine);
        AppendNamed(*t, 4, "dora");
        t.reset();
        P.Say("written");
    });
    auto t = TDbfTable::Open(dir / "t");
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("NAME"));
    t->BeginHold(true);
    other.Say("probe");
    EXPECT_EQ(other.Hear(), "held held");
    t->EndHold();
    t->BeginHold(false);
    other.Say("probe");
    EXPECT_EQ(other.Hear(), "free held");
    t->EndHold();
    other.Say("probe");
    EXPECT_EQ(other.Hear(), "free free");

    t->BeginHold(false);
    other.Say("write");
    // The hold lasts a while of real time, so that the other program's write
    // comes while it is held, and must wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Names(c), "alba,blas,carmen");
    t->EndHold();
    EXPECT_EQ(other.Hear(), "written");
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(Names(c), "alba,blas,carmen,dora");

    t->BeginHold(false);
    AppendNamed(*t, 5, "eva");
    // The write takes the hold's read lock exclusive: no reader comes in
    // before the hold ends.
    EXPECT_FALSE(TDbfFileSystem::Native().Open(dir / "t.dbf", true)->Lock(0, dbfLockShared));
    t->Flush();  // left to the end of the hold
    EXPECT_NE(t->CheckTags(), std::vector<AnsiString>{});
    t->EndHold();
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    EXPECT_EQ(Names(c), "alba,blas,carmen,dora,eva");
}

// Rows appended in a hold have their count, and their memos the memo file's
// pointer to its next free block, written once, when the hold ends: other
// readers (other dBase programs read only the count) find them all then.
// Nothing of a batch reaches the files before its end, so a program killed
// in the middle (with rows appended, memos written and a row rewritten in
// the batch) leaves the table's files as they were, and the next program's
// rows and memos go where they would have gone. With tags (whose session
// marks the index stale in the header) and without.
TEST(DbfTwoPrograms, RowsAppendedInAHoldAreCountedInTheHeaderWhenItEnds) {
    for (const bool etiquetas : {true, false}) {
        SCOPED_TRACE(etiquetas ? "with tags" : "without tags");
        TTempFolder dir;
        TDbfTable::Create(dir / "t", SharedFields, etiquetas ? SharedTags : std::vector<TDbfIndexSpec>{});
        {
            auto t = TDbfTable::Open(dir / "t");
            for (const char* name : {"carmen", "blas", "alba"}) AppendNamed(*t, 1, name);
        }
        auto counted = [&] {
            const std::string dbf = FilesOf(dir).at("t.dbf");
            return DbfGet32(reinterpret_cast<const uint8_t*>(dbf.data()) + 4);
        };
        // The memo file's blocks, and those its header says are taken.
        auto memoBlocks = [&] {
            const std::string dbt = FilesOf(dir).at("t.dbt");
            return std::make_pair(dbt.size() / 512,
                                  size_t(DbfGet32(reinterpret_cast<const uint8_t*>(dbt.data()))));
        };
        {
            auto t = TDbfTable::Open(dir / "t");
            t->BeginHold(true);
            AppendNamed(*t, 4, "dora");
            AppendNamed(*t, 5, "eva");
            t->EndHold();
            EXPECT_EQ(counted(), 5u);
            EXPECT_EQ(memoBlocks(), std::make_pair(size_t(6), size_t(6)));
            EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        }
        const auto whole = FilesOf(dir);
        // Killed with a row appended, and with one appended and another
        // rewritten: every file is as it was.
        for (const bool rewritten : {false, true}) {
            TPeer killed([&](TPeer&) {
                auto t = TDbfTable::Open(dir / "t");
                t->BeginHold(true);
                AppendNamed(*t, 6, "fede");
                if (rewritten) {
                    std::vector<char> first(size_t(t->RecordLength()));
                    t->Read(1, first.data());
                    t->SetText(first.data(), t->FieldIndex("NAME"), "albina");
                    t->Update(1, first.data());
                }
                ::_exit(0);
            });
            ASSERT_EQ(killed.Finish(), 0);
            EXPECT_EQ(FilesOf(dir).at("t.dbf"), whole.at("t.dbf")) << rewritten;
            EXPECT_EQ(FilesOf(dir).at("t.dbt"), whole.at("t.dbt")) << rewritten;
        }
        auto t = TDbfTable::Open(dir / "t");
        AppendNamed(*t, 7, "gema");
        EXPECT_EQ(memoBlocks(), std::make_pair(size_t(7), size_t(7)));
        EXPECT_EQ(SortedRows(*t), (std::vector<std::string>{"1|alba|note of alba", "1|blas|note of blas",
                                                            "1|carmen|note of carmen", "4|dora|note of dora",
                                                            "5|eva|note of eva", "7|gema|note of gema"}));
    }
}

TEST(DbfTwoPrograms, ARefusedWriterLeavesEveryFileAsItWas) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TPeer other([&](TPeer& P) {
        P.Hear();
        auto t = TDbfTable::Open(dir / "t");
        std::vector<char> row(size_t(t->RecordLength()));
        t->BlankRecord(row.data());
        P.Say(Outcome([&] { AppendNamed(*t, 9, "eva"); }));
        P.Say(Outcome([&] { t->Update(2, row.data()); }));
        P.Say(Outcome([&] { t->Delete(3); }));
        P.Say(Outcome([&] { t->Empty(); }));
        P.Say(Outcome([&] { t->Reserve(); }));
        P.Say(Outcome([&] { t->Flush(); }));  // nothing of its own to write
        t.reset();
        P.Say(Outcome([&] { TDbfTable::Create(dir / "t", SharedFields, {}); }));
        P.Say(Outcome([&] { TDbfTable::Rename(dir / "t", dir / "u"); }));
        P.Say(Outcome([&] { TDbfTable::Delete(dir / "t"); }));
    });
    auto t = TDbfTable::Open(dir / "t");
    t->Update(1, Row(*t, {{"N", "7"}, {"NAME", "carmen"}, {"NOTE", "changed"}}).data());
    const auto before = FilesOf(dir);
    other.Say("try");
    for (const char* action : {"append", "update", "delete", "empty", "reserve"})
        EXPECT_EQ(other.Hear(), InUse) << action;
    EXPECT_EQ(other.Hear(), "ok") << "flush";
    for (const char* action : {"create", "rename", "delete"}) EXPECT_EQ(other.Hear(), InUse) << action;
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_TRUE(FilesOf(dir) == before);  // byte for byte, and no file more or less
    t.reset();
    auto again = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_EQ(SortedRows(*again),
              (std::vector<std::string>{"1|alba|note of alba", "1|blas|note of blas", "7|carmen|changed"}));
    EXPECT_EQ(again->CheckTags(), std::vector<AnsiString>{});
}

TEST(DbfTwoPrograms, HoldersInOneProgramShareTheWriteSession) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    auto first = TDbfTable::Open(dir / "t");
    auto second = TDbfTable::Open(dir / "T.DBF");
    AppendNamed(*first, 1, "uno");
    AppendNamed(*second, 2, "dos");  // the same program: no refusal
    TDbfCursor c(first);
    c.SetOrder(first->FindTag("NAME"));
    EXPECT_EQ(Names(c), "dos,uno");
}

namespace {

// Another program that knows nothing of our stamp rewrites the name of
// record 2 of the table t (blas) in place, as zoe: same size, same count,
// header untouched; in the very tick of our last write (the file's time as
// we left it, as a FAT stick's two-second clock keeps it), or a tick later.
void RenameSecondRowInPlace(const TTempFolder& Dir, bool InOurTick) {
    const std::string path = Dir / "t.dbf";
    const std::string dbf = ReadBytes(path);
    const size_t headerLength = TableHeaderLength(dbf);
    const size_t recordLength = TableRecordLength(dbf);
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string name = "zoe         ";  // record 2, field NAME (after the flag and N)
    ASSERT_EQ(::pwrite(fd, name.data(), name.size(), off_t(headerLength + recordLength + 7)),
              ssize_t(name.size()));
    const timespec when[2] = {
        {0, UTIME_OMIT}, InOurTick ? old.st_mtim : timespec{old.st_mtim.tv_sec + 2, old.st_mtim.tv_nsec}};
    ASSERT_EQ(::futimens(fd, when), 0);
    ::close(fd);
    ASSERT_EQ(ReadBytes(path).size(), dbf.size());
}

// The table takes the row as rewritten: along the tag NAME record 2 is zoe.
void ExpectSecondRowRenamed(const std::shared_ptr<TDbfTable>& Table) {
    TDbfCursor c(Table);
    c.SetOrder(Table->FindTag("NAME"));
    EXPECT_TRUE(Finds(c, "zoe"));
    EXPECT_EQ(c.RecNo(), 2u);
    EXPECT_FALSE(Finds(c, "blas"));
    EXPECT_EQ(Names(c), "alba,carmen,zoe");
}

}  // namespace

// The stamp keeps the .dbf's modification time: a rewrite in a later tick
// makes the index untrusted when the table opens, and the table rebuilds it.
// One in the very tick of our flush leaves the time the stamp keeps: the
// first look of a reader once that tick is over reads the rows, and the
// index is not trusted either.
TEST(DbfIndexStamp, ARowRewrittenInPlaceByAnotherProgramGetsItsIndexRebuilt) {
    for (const bool inOurTick : {false, true}) {
        SCOPED_TRACE(inOurTick ? "in the tick of our flush" : "a tick later");
        TTempFolder dir;
        CreateWithThreeRows(dir);
        {
            auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
            EXPECT_TRUE(t->State().MdxTrusted);  // our own flush leaves an index that is trusted
        }
        RenameSecondRowInPlace(dir, inOurTick);

        auto t = TDbfTable::Open(dir / "t");
        if (inOurTick) {
            OurTickEnds();
            TDbfCursor(t).First();
        }
        EXPECT_FALSE(t->State().MdxTrusted);
        ExpectSecondRowRenamed(t);
        t->Flush();  // a table opened for writing repairs its index
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        t.reset();
        EXPECT_TRUE(TDbfTable::Open(dir / "t", dbfReadOnly)->State().MdxTrusted);
    }
}

// An older copy of our index put back after a later write session of ours
// that left the table's count, size and time as the copy has them (a row
// rewritten in place, in one tick of a file system that keeps the time to
// two seconds): the copy was written in the session before, and it is not
// trusted. The tag checker calls it stale, and the orders are the rows'.
TEST(DbfIndexStamp, AnOlderCopyOfTheIndexPutBackAfterALaterSessionInItsTickIsNotTrusted) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    const std::string older = ReadBytes(dir / "t.mdx");
    InOurTick(dir / "t.dbf", [&] {
        auto t = TDbfTable::Open(dir / "t");
        t->Update(2, Row(*t, {{"N", "1"}, {"NAME", "zoe"}}).data());
        t->Flush();
    });
    WriteBytes(dir / "t.mdx", older);
    OurTickEnds();
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_FALSE(t->State().MdxTrusted);
    EXPECT_EQ(t->CheckTags(),
              (std::vector<AnsiString>{"the index file is stale",
                                       "tag NAME: record 2 has a key that differs from its fields",
                                       "tag NAME: records 2 and 1 are out of order"}));
    ExpectSecondRowRenamed(t);
}

// The orders of a table whose index fitted it when it opened are read, when
// first wanted, from that index as it was then: an older copy put back over
// it meanwhile (the .dbf untouched, so nothing tells the reader to look
// again) lacks the last row, and is not read in its place.
TEST(DbfIndexStamp, OrdersComeFromTheIndexThatFittedNotFromACopyPutBackSince) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    const std::string older = ReadBytes(dir / "t.mdx");
    AppendNamed(*TDbfTable::Open(dir / "t"), 4, "dora");
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    ASSERT_TRUE(t->State().MdxTrusted);
    WriteBytes(dir / "t.mdx", older);
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("NAME"));
    EXPECT_EQ(Names(c), "alba,blas,carmen,dora");
}

// Another writer's table that a write of another program of ours made its
// own (an id, a write session counted, its index stamped with both): a
// reader that had it open takes in the header's id and session with the
// rows, and its tag checker finds the index that write left fitting.
TEST(DbfIndexStamp, AReaderTakesInTheStampOfAnotherWritersTableThatAWriteOfOursMadeOurs) {
    TTempFolder dir;
    TDbfTable::Create(dir / "x", {{"N", 'N', 6, 0}}, {{"N", "N", true}});
    for (int i = 1; i <= 3; ++i) AppendRow(*TDbfTable::Open(dir / "x"), {{"N", std::to_string(i)}});
    std::string dbf = ReadBytes(dir / "x.dbf");
    const std::string mark = dbf.substr(24, 2);
    dbf[24] = dbf[25] = 0;  // without our mark the files are another writer's
    WriteBytes(dir / "x.dbf", dbf);
    TPeer reader([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "x", dbfReadOnly);
        TDbfCursor c(t);
        c.SetOrder(0);
        P.Say(std::to_string(Walk(c).size()));
        P.Hear();
        std::string said = std::to_string(Walk(c).size()) + " rows";
        for (const AnsiString& problem : t->CheckTags()) said += ", " + problem;
        P.Say(said);
    });
    EXPECT_EQ(reader.Hear(), "3");
    AppendRow(*TDbfTable::Open(dir / "x"), {{"N", "9"}});
    ASSERT_EQ(ReadBytes(dir / "x.dbf").substr(24, 2), mark);  // the write made it ours
    reader.Say("look");
    EXPECT_EQ(reader.Hear(), "4 rows");
    EXPECT_EQ(reader.Finish(), 0);
}

// An older engine kept its write session's index in memory while another
// program rewrote a row in place, and its flush stamped that index as
// fitting the file: the key of the row stayed stale for good. Such an index
// (stamped with the older mark) is rebuilt at the next write-opening, and
// trusted again once written anew.
TEST(DbfIndexStamp, AnIndexAnOlderEngineLeftStaleIsRebuiltAtTheNextWriteOpening) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    RenameSecondRowInPlace(dir, true);
    // The older engine's flush: its mark, and the time of the file as the rewrite left it.
    struct stat now {};
    ASSERT_EQ(::stat((dir / "t.dbf").c_str(), &now), 0);
    const uint64_t modified = uint64_t(now.st_mtim.tv_sec) * 1000000000u + uint64_t(now.st_mtim.tv_nsec);
    std::string mdx = ReadBytes(dir / "t.mdx");
    ASSERT_EQ(mdx.substr(264, 3), "MTI");
    mdx.replace(264, 4, "MTIM");
    for (int i = 0; i < 8; ++i) mdx[size_t(268 + i)] = char(uint8_t(modified >> (8 * i)));
    WriteBytes(dir / "t.mdx", mdx);
    EXPECT_NE(TDbfTable::Open(dir / "t", dbfReadOnly)->CheckTags(), std::vector<AnsiString>{});

    ExpectSecondRowRenamed(TDbfTable::Open(dir / "t"));  // let go: the index is written anew
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_TRUE(t->State().MdxTrusted);
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

// An index the version before wrote (its tags summed a byte at a time,
// tests/fixtures/older-index), for its table as it is: its tags are read
// from it, not made again from the rows, and the next write session's
// index is this version's.
TEST(DbfIndexStamp, AnIndexTheVersionBeforeWroteIsReadFromItsTags) {
    TTempFolder dir;
    const std::filesystem::path from =
        std::filesystem::path(ZELMOR_SOURCE_DIR) / "tests" / "fixtures" / "older-index";
    WriteBytes(dir / "ord.dbf", ReadBytes(from / "ord.dbf"));
    // Its stamp names the time of the table's file as it was written then.
    struct stat now {};
    ASSERT_EQ(::stat((dir / "ord.dbf").c_str(), &now), 0);
    const uint64_t modified = uint64_t(now.st_mtim.tv_sec) * 1000000000u + uint64_t(now.st_mtim.tv_nsec);
    std::string mdx = ReadBytes(from / "ord.mdx");
    ASSERT_EQ(mdx.substr(264, 4), "MTI2");
    for (int i = 0; i < 8; ++i) mdx[size_t(268 + i)] = char(uint8_t(modified >> (8 * i)));
    WriteBytes(dir / "ord.mdx", mdx);
    {
        auto t = TDbfTable::Open(dir / "ord", dbfReadOnly);
        ASSERT_TRUE(t->State().MdxTrusted);
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
        EXPECT_TRUE(t->State().MdxTrusted) << "a tag's sum did not hold";
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
    }
    {
        auto t = TDbfTable::Open(dir / "ord");
        t->Update(1, Row(*t, {{"N", "5"}, {"NAME", "Bea"}, {"COUNT", "2"}}).data());
    }
    EXPECT_EQ(ReadBytes(dir / "ord.mdx").substr(264, 4), "MTI3");
    auto t = TDbfTable::Open(dir / "ord", dbfReadOnly);
    ASSERT_TRUE(t->State().MdxTrusted);
    EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    EXPECT_TRUE(t->State().MdxTrusted) << "a tag's sum did not hold";
}

// Another program that raises the header's count before its row reaches
// the file (a writer that takes no locks, caught between its two writes): a
// reader that looks meanwhile keeps the rows it has, and takes the new one
// in once it is there.
TEST(DbfTwoPrograms, AReaderKeepsItsRowsWhileAnotherProgramsCountRunsAheadOfItsRows) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    const std::string path = dir / "t.dbf";
    TPeer other([&](TPeer& P) {
        std::string dbf = ReadBytes(path);
        const size_t headerLength = TableHeaderLength(dbf);
        const size_t recordLength = TableRecordLength(dbf);
        const uint32_t count = DbfGet32(reinterpret_cast<const uint8_t*>(dbf.data()) + 4);
        // Record 1 with another name and no note: the fourth row.
        std::string row = dbf.substr(headerLength, recordLength);
        row.replace(7, 12, "dora        ");
        row.replace(19, 10, std::string(10, ' '));
        row += '\x1A';
        int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) throw std::runtime_error("open");
        P.Hear();
        uint8_t raised[4];
        DbfPut32(raised, count + 1);
        if (::pwrite(fd, raised, 4, 4) != 4) throw std::runtime_error("count");
        P.Say("counted");
        P.Hear();
        if (::pwrite(fd, row.data(), row.size(), off_t(headerLength + count * recordLength)) !=
            ssize_t(row.size()))
            throw std::runtime_error("row");
        ::close(fd);
        P.Say("written");
    });
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("NAME"));
    EXPECT_EQ(Names(c), "alba,blas,carmen");
    other.Say("count");
    ASSERT_EQ(other.Hear(), "counted");
    EXPECT_EQ(Names(c), "alba,blas,carmen");
    EXPECT_EQ(t->PhysicalCount(), 3u);
    other.Say("row");
    ASSERT_EQ(other.Hear(), "written");
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(Names(c), "alba,blas,carmen,dora");
    EXPECT_EQ(c.RecordCount(), 4u);
}

// An index written before the stamp kept the modification time is rebuilt
// once, then trusted again.
TEST(DbfIndexStamp, AnIndexWithoutTheModificationTimeIsRebuiltOnce) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    std::string mdx = ReadBytes(dir / "t.mdx");
    std::fill(mdx.begin() + 264, mdx.begin() + 276, '\0');
    WriteBytes(dir / "t.mdx", mdx);
    {
        auto t = TDbfTable::Open(dir / "t");
        EXPECT_FALSE(t->State().MdxTrusted);
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    }
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_TRUE(t->State().MdxTrusted);
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

// A reader that holds every row in its record cache, and counts under a
// filter from its position map, sees another program's rewrite of rows in
// place (same count, same size) once that program has flushed.
TEST(DbfTwoPrograms, AReadersCachedRowsAndCountsFollowAnotherProgramsRewrite) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    {
        auto t = TDbfTable::Open(dir / "t");
        for (int i = 1; i <= 2000; ++i) AppendNamed(*t, i, "n" + std::to_string(i));
    }
    TPeer reader([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
        const int name = t->FieldIndex("NAME");
        TDbfCursor c(t);
        c.SetOrder(t->FindTag("NAME"));
        c.AddFilter([&](const char* Record) { return t->GetText(Record, name).starts_with("x"); });
        auto report = [&] {
            TDbfCursor all(t);
            size_t letters = 0;
            for (uint32_t r : Walk(all)) {
                std::vector<char> buf(size_t(t->RecordLength()));
                t->Read(r, buf.data());
                letters += t->GetText(buf.data(), name).size();
            }
            c.Last();
            P.Say(std::to_string(c.RecordCount()) + " " + std::to_string(c.SequenceNumber()) + " " +
                  std::to_string(letters));
        };
        report();
        P.Hear();
        report();
    });
    // The letters of every name, before and after every fourth row is named x.
    auto letters = [](bool Rewritten) {
        size_t n = 0;
        for (int i = 1; i <= 2000; ++i) n += Rewritten && i % 4 == 1 ? 1 : ("n" + std::to_string(i)).size();
        return std::to_string(n);
    };
    EXPECT_EQ(reader.Hear(), "0 0 " + letters(false));
    auto t = TDbfTable::Open(dir / "t");
    for (uint32_t r = 1; r <= 2000; r += 4) t->Update(r, Row(*t, {{"N", "1"}, {"NAME", "x"}}).data());
    t->Flush();
    reader.Say("look");
    EXPECT_EQ(reader.Hear(), "500 500 " + letters(true));
    EXPECT_EQ(reader.Finish(), 0);
}

// A walk along a tag after another program rewrote a row in place (a field
// the tag does not hold) hands out the new row, not the one the walks before
// had read.
TEST(DbfTwoPrograms, AWalkAlongATagTakesInARowAnotherProgramRewroteInPlace) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TPeer other([&](TPeer& P) {
        P.Hear();
        auto t = TDbfTable::Open(dir / "t");
        t->Update(2, Row(*t, {{"N", "77"}, {"NAME", "blas"}}).data());
        t.reset();
        P.Say("done");
    });
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("NAME"));
    auto numbers = [&] {
        std::string out;
        for (bool on = c.First(); on; on = c.Next())
            out += std::to_string(int(t->GetNumber(c.Record(), 0))) + " ";
        return out;
    };
    EXPECT_EQ(numbers(), "1 1 1 ");
    EXPECT_EQ(numbers(), "1 1 1 ");  // the second walk reads what the first kept
    other.Say("go");
    EXPECT_EQ(other.Hear(), "done");
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(numbers(), "1 77 1 ");
}

// A table whose files another program sets aside (an import putting a new
// set in their place): that program holds the table first, and what this
// one writes afterwards is refused instead of going into the file set aside.
TEST(DbfReplacedTable, AWriteIntoAFileMovedAwayIsRefusedAndTheTableInItsPlaceStaysAsItWas) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    {
        auto t = TDbfTable::Open(dir / "t");
        AppendNamed(*t, 1, "old");
    }
    // Open and read only: no write session when the other program comes.
    TPeer other([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "t");
        P.Say(std::to_string(t->PhysicalCount()));
        P.Hear();
        P.Say(Outcome([&] { AppendNamed(*t, 2, "late"); }));
        P.Say(Outcome([&] { t->Flush(); }));
        t.reset();
        P.Say("closed");
    });
    ASSERT_EQ(other.Hear(), "1");
    {
        auto claim = TDbfTable::Claim(dir / "t");
        ASSERT_NE(claim, nullptr);
        std::filesystem::create_directory(dir / "aside");
        for (const char* f : {"t.dbf", "t.dbt", "t.mdx"})
            std::filesystem::rename(dir / f, dir / ("aside/" + std::string(f)));
        TDbfTable::Create(dir / "t", SharedFields, SharedTags);
        auto fresh = TDbfTable::Open(dir / "t");
        AppendNamed(*fresh, 1, "new");
    }
    std::map<std::string, std::string> before;
    for (const char* f : {"t.dbf", "t.dbt", "t.mdx"}) before[f] = ReadBytes(dir / f);
    other.Say("write");
    EXPECT_EQ(other.Hear(),
              std::to_string(dbeReplaced) +
                  " La tabla t ha sido sustituida por otro programa mientras estaba abierta: el "
                  "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla.");
    EXPECT_EQ(other.Hear(), "ok");
    EXPECT_EQ(other.Hear(), "closed");
    EXPECT_EQ(other.Finish(), 0);
    for (const char* f : {"t.dbf", "t.dbt", "t.mdx"}) EXPECT_EQ(ReadBytes(dir / f), before[f]) << f;
    auto aside = TDbfTable::Open(dir / "aside/t", dbfReadOnly);
    EXPECT_EQ(aside->PhysicalCount(), 1u);
}

// A table whose files another program deletes while this one holds it: the
// rows are still read from the file this program opened, and a write is
// refused as one into a replaced table, never an error of a file it cannot
// read.
TEST(DbfReplacedTable, ATableDeletedWhileHeldIsStillReadAndRefusesWrites) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    auto t = TDbfTable::Open(dir / "t");
    TDbfCursor cursor(t);
    cursor.SetOrder(t->FindTag("NAME"));
    ASSERT_EQ(Names(cursor), "alba,blas,carmen");
    for (const char* f : {"t.dbf", "t.dbt", "t.mdx"}) std::filesystem::remove(dir / f);
    std::string names;
    EXPECT_EQ(Outcome([&] { names = Names(cursor); }), "ok");
    EXPECT_EQ(names, "alba,blas,carmen");
    EXPECT_EQ(Outcome([&] { AppendNamed(*t, 2, "late"); }),
              std::to_string(dbeReplaced) +
                  " La tabla t ha sido sustituida por otro programa mientras estaba abierta: el "
                  "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla.");
    EXPECT_FALSE(std::filesystem::exists(dir / "t.dbf"));
}

TEST(DbfReplacedTable, AClaimIsRefusedWhileAProgramWritesAndKeepsOthersFromBeginning) {
    TTempFolder dir;
    TDbfTable::Create(dir / "t", SharedFields, SharedTags);
    TPeer other([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "t");
        AppendNamed(*t, 1, "one");  // its write session stays open
        P.Say("writing");
        P.Hear();
        t->Flush();
        P.Say("free");
        P.Hear();
        P.Say(Outcome([&] { AppendNamed(*t, 2, "two"); }));
    });
    ASSERT_EQ(other.Hear(), "writing");
    EXPECT_EQ(Outcome([&] { TDbfTable::Claim(dir / "t"); }), InUse);
    other.Say("end");
    ASSERT_EQ(other.Hear(), "free");
    auto claim = TDbfTable::Claim(dir / "t");
    ASSERT_NE(claim, nullptr);
    other.Say("write");
    EXPECT_EQ(other.Hear(), InUse);
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(TDbfTable::Claim(dir / "nobody"), nullptr);
}

namespace {

// The native files, but the rename that puts a flushed index in place ends
// the process (as a kill during the flush would) or fails.
class TFlushEndsFs : public TNativeFsLayer {
public:
    enum TEnd { Killed, Failed } End;
    explicit TFlushEndsFs(TEnd E) : End(E) {}
    void Rename(const std::string& From, const std::string& To) override {
        if (From.ends_with(".new") && To.ends_with(".mdx")) {
            if (End == Killed) ::_exit(0);
            throw EDBEngineError(dbeIO, "refused");
        }
        Native().Rename(From, To);
    }
};

std::vector<std::string> SideFiles(const TTempFolder& Dir) {
    std::vector<std::string> names;
    for (const std::string& name : TDbfFileSystem::Native().List(Dir.Path()))
        if (name.ends_with(".new")) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Every kill during a flush, and every failed flush, left the new index's
// side file behind, and they piled up. The side files of processes that are
// gone go when a program opens the table for writing while nobody writes
// it; those of a living process, of another table, or of a table another
// program is writing stay.
TEST(DbfSideFiles, SideFilesOfFlushesThatNeverEndedGoWhenTheTableIsOpened) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    {
        TPeer killed([&](TPeer&) {
            TFlushEndsFs fs(TFlushEndsFs::Killed);
            auto t = TDbfTable::Open(dir / "t", dbfReadWrite, &fs);
            AppendNamed(*t, 4, "dora");
            t->Flush();
        });
        ASSERT_EQ(killed.Finish(), 0);
    }
    std::vector<std::string> left = SideFiles(dir);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with("t.mdx.")) << left[0];
    TLivingProcess living;
    const std::string livingSide = "t.mdx." + std::to_string(living.Pid()) + "_0000abcd.new";
    for (const std::string& name : {livingSide, std::string("t.mdx.new"), std::string("t.dbt.4194305_1.new"),
                                    std::string("u.mdx.4194305_1.new")})
        WriteBytes(dir / name, "side");
    ASSERT_EQ(SideFiles(dir).size(), 5u);
    const std::vector<std::string> kept{livingSide, "u.mdx.4194305_1.new"};

    // Another program that opens the table for writing sweeps them; while it
    // writes, nothing goes, nor when the table is opened read-only.
    TPeer writer([&](TPeer& P) {
        auto t = TDbfTable::Open(dir / "t");
        t->Reserve();
        P.Say("writing");
        P.Hear();
    });
    ASSERT_EQ(writer.Hear(), "writing");
    EXPECT_EQ(SideFiles(dir), kept);
    WriteBytes(dir / "t.mdx.4194305_2.new", "side");
    TDbfTable::Open(dir / "t");
    TDbfTable::Open(dir / "t", dbfReadOnly);
    EXPECT_EQ(SideFiles(dir).size(), 3u);
    writer.Say("done");
    EXPECT_EQ(writer.Finish(), 0);
    auto t = TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), kept);
    EXPECT_EQ(SortedRows(*t), (std::vector<std::string>{"1|alba|note of alba", "1|blas|note of blas",
                                                        "1|carmen|note of carmen", "4|dora|note of dora"}));
    t.reset();
    EXPECT_EQ(living.Finish(), 0);

    // Once that process is gone, so is its side file; and a flush that
    // fails in this program takes its own side file away.
    TFlushEndsFs failing(TFlushEndsFs::Failed);
    auto f = TDbfTable::Open(dir / "t", dbfReadWrite, &failing);
    EXPECT_EQ(SideFiles(dir), std::vector<std::string>{"u.mdx.4194305_1.new"});
    AppendNamed(*f, 5, "eva");
    EXPECT_THROW(f->Flush(), EDBEngineError);
    EXPECT_EQ(SideFiles(dir), std::vector<std::string>{"u.mdx.4194305_1.new"});
}

// A side file names the process that wrote it by its number and by who it
// is (the machine's boot and the moment the process started), so a number
// the system gave again to another process after the writer was killed
// keeps nothing, as with a batch's journal: its side file goes when the
// table is opened for writing. The side file of a living writer of ours
// stays, and so does one named by its number alone, as older versions
// named them, while a process of that number lives.
TEST(DbfSideFiles, ASideFileWhoseNumberAnotherProcessTookGoes) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TPeer living([&](TPeer& P) {
        P.Say(std::filesystem::path(DbfParts::SidePath(dir / "t.mdx")).filename().string());
        P.Hear();
    });
    const std::string own = living.Hear();  // "t.mdx.<pid>_<random>_<who>.new"
    const size_t number = own.find('.', 2) + 1, mark = own.find('_'), who = own.rfind('_') + 1;
    ASSERT_TRUE(own.starts_with("t.mdx.") && mark != std::string::npos && who > mark + 1 &&
                own.size() == who + 16 + 4)
        << own;
    const std::string pid = own.substr(number, mark - number);
    std::string other = own;
    other[who] = other[who] == '0' ? '1' : '0';  // another process of that number
    const std::pair<std::string, bool> sides[] = {
        {own, true},    {"t.dbt." + own.substr(number), true},    {"t.mdx." + pid + "_0000abcd.new", true},
        {other, false}, {"t.dbf." + other.substr(number), false},
    };
    std::vector<std::string> kept;
    for (const auto& [name, stays] : sides) {
        WriteBytes(dir / name, "side");
        if (stays) kept.push_back(name);
    }
    std::sort(kept.begin(), kept.end());
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), kept);
    living.Say("end");
    EXPECT_EQ(living.Finish(), 0);
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), std::vector<std::string>{});
}

// A file named like a side file whose middle part is not "<pid>_<random>"
// (a number alone, or other letters) was written by no program of ours, so
// nothing tells whose it is: the sweep leaves it, whatever process that
// number would name.
TEST(DbfSideFiles, AFileWhoseNameNamesNoProcessOfOursStays) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    const std::vector<std::string> foreign{"t.dbt.copia.new", "t.mdx.4194305.new"};
    for (const std::string& name : foreign) WriteBytes(dir / name, "side");
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), foreign);
}

// The sweep reads the folder's names again only when the folder changed:
// a side file that appears after an opening, or whose process ends after
// it, still goes at the next opening in this same program.
TEST(DbfSideFiles, EveryOpeningSweepsWhatChangedSinceTheLastOne) {
    TTempFolder dir;
    CreateWithThreeRows(dir);
    TDbfTable::Open(dir / "t");
    WriteBytes(dir / "t.mdx.4194305_3.new", "side");
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), std::vector<std::string>{});
    // One of this program (a flush that failed and could not take it away):
    // no flush of its is under way at its own opening.
    WriteBytes(dir / std::filesystem::path(DbfParts::SidePath(dir / "t.mdx")).filename().string(), "side");
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), std::vector<std::string>{});

    TLivingProcess living;
    WriteBytes(dir / ("t.mdx." + std::to_string(living.Pid()) + "_0000abcd.new"), "side");
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir).size(), 1u);
    EXPECT_EQ(living.Finish(), 0);
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), std::vector<std::string>{});
}

// A table whose files are named in capitals, as other programs name them,
// has side files named so too ("T.MDX.<pid>_<random>.new"): those of
// flushes that never ended go as well, and another table's stay.
TEST(DbfSideFiles, SideFilesOfATableNamedInCapitalsGo) {
    TTempFolder dir;
    TDbfTable::Create(dir / "T.DBF", SharedFields, SharedTags);
    const std::vector<std::string> kept{"U.MDX.4194305_1.new"};
    for (const std::string& name : {std::string("T.MDX.4194305_1.new"), std::string("T.DBT.4194305_2.new"),
                                    std::string("T.DBF.4194305_3.new"), std::string("T.MDX.new"), kept[0]})
        WriteBytes(dir / name, "side");
    TDbfTable::Open(dir / "t");
    EXPECT_EQ(SideFiles(dir), kept);
}

// The name this program gives its own side file tells the sweep of another
// program who wrote it: this process's number and its identity, so the file
// stays while this process runs and goes once the number is another's.
TEST(DbfSideFiles, TheNameOfOurOwnSideFileTellsThisProcessAndItsIdentity) {
    const std::string name = std::filesystem::path(DbfParts::SidePath("t.mdx")).filename().string();
    ASSERT_TRUE(name.starts_with("t.mdx.") && name.ends_with(".new")) << name;
    long pid = 0;
    uint64_t writer = 0;
    DbfParts::SideFileWriter(name.substr(6, name.size() - 6 - 4), pid, writer);
    EXPECT_EQ(pid, long(::getpid())) << name;
    EXPECT_EQ(writer, DbfParts::OwnProcessIdentity()) << name;
    EXPECT_NE(writer, 0u) << name;
}
