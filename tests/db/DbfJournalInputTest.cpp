// A batch's journal is a file in the data folder, which a careless program,
// a hostile user or a program on another machine may have put there or may
// still be writing: it is read as outside input. It acts only on the
// tables of its own folder, bounded by the tables as the batch found them;
// it is never taken for a killed writer's while its writer may still write
// (a writer on another machine, or in its own namespace of process numbers,
// on a share whose server serves no locks); two openings over it take
// turns; and whatever it leaves half written, or cannot act on, is told.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "DbTestSupport.h"
#include "platform/db/DbfInternal.h"
#include "platform/db/DbfPutBack.h"
#include "platform/db/DbfTableState.h"
#include "tests/db/CraftedJournal.h"
#include "tests/db/JournalFixture.h"

namespace JournalFixture {

namespace {

// The first record of the table in Dbf, put back by a crafted journal as
// Put (the batch "wrote" it as it is now).
TCraftedTable PutsBackFirstRecord(const std::string& Dbf, const std::string& Name, const std::string& Put) {
    return CraftedPutBack(Dbf, Name, {{1, Put}});
}

// A crafted journal of Tables put in Dir, named as a journal of the table
// First; gives its name.
std::string PutJournal(const TTempFolder& Dir, const std::string& First,
                       const std::vector<TCraftedTable>& Tables) {
    const std::string name = CraftedJournalName(First);
    WriteBytes(Dir / name, CraftedJournal(Tables));
    return name;
}

// An opening of the table alum of Dir, its 30 rows read: "ok", or what it
// raised.
std::string OpensAlum(const TTempFolder& Dir) {
    return Outcome([&] { EXPECT_EQ(Snapshot(*TDbfTable::Open(Dir / "alum")).size(), 30u); });
}

// What the opening of the folder Dir tells, joined.
std::string Told(const std::string& Dir) {
    std::string all;
    for (const AnsiString& t : TDbfTable::TakeHalfBatchNotices(Dir)) all += t + "\n";
    return all;
}

// The journal Name in Dir acts on nothing: alum opens and keeps its bytes
// (Alum), the journal stays, and the folder's opening tells Notice (among
// what it tells; nothing at all where Notice is empty). The journal goes
// afterwards.
void ActsOnNothing(const TTempFolder& Dir, const std::string& Name, const std::string& Alum,
                   const std::string& Notice) {
    EXPECT_EQ(OpensAlum(Dir), "ok");
    EXPECT_TRUE(ReadBytes(Dir / "alum.dbf") == Alum);
    EXPECT_TRUE(FileExists(Dir / Name)) << "the journal stays";
    const std::string told = Told(Dir.Path());
    if (Notice.empty()) EXPECT_EQ(told, "");
    else EXPECT_NE(told.find(Notice), std::string::npos) << told;
    std::filesystem::remove(Dir / Name);
}

// The table alum of 30 students made in Dir: its file, its bytes, its
// header's length and its records'.
struct TAlumFile {
    std::string Dbf, Written;
    size_t Header = 0, Length = 0;
};
TAlumFile MakeAlum(const TTempFolder& Dir) {
    MakeStudents(Dir / "alum", 30);
    TAlumFile f{Dir / "alum.dbf", "", 0, 0};
    f.Written = ReadBytes(f.Dbf);
    f.Header = TableHeaderLength(f.Written);
    f.Length = TableRecordLength(f.Written);
    return f;
}

// The table alum of Dir whose first record a batch of the older version
// wrote: the table's file, its bytes as the batch found them (Before) and
// left them (Written, the file as it is now), and what the batch's journal
// keeps of it.
struct TOlderBatchOnAlum {
    std::string Dbf, Before, Written;
    TCraftedTable Table;
};
TOlderBatchOnAlum OlderBatchOnAlum(const TTempFolder& Dir) {
    const TAlumFile f = MakeAlum(Dir);
    TOlderBatchOnAlum b{f.Dbf, f.Written, f.Written, {}};
    b.Written.replace(f.Header + 1, 6, "999999");
    WriteBytes(b.Dbf, b.Written);
    b.Table = CraftedPutBack(b.Dbf, "alum.dbf", {{1, b.Before.substr(f.Header, f.Length)}}, true);
    return b;
}

// What a batch's journal keeps of the table alum in the file Dbf when the
// batch wrote its count: its header's layout, and the count as it was
// (Before) and as the batch left it (Batch).
TCraftedTable CountPutBack(const std::string& Dbf, const std::string& Before, const std::string& Batch) {
    TCraftedTable t = CraftedPutBack(Dbf, "alum.dbf", {});
    t.DbfUndo.Regions.insert(t.DbfUndo.Regions.begin(), {4, 0, Before, {TDbfSum::Of(Batch)}, {}});
    return t;
}

// The table alum of Dir, whose file another program wrote since the batch
// of T (it held Written, and that program changed its byte At): the
// opening over T's journal leaves what runs to its end as that program
// left it (the file stays so), the journal goes, and the user is told that
// the rows added at the end stay.
void RowsAddedAtTheEndStay(const TTempFolder& Dir, const TCraftedTable& T, const std::string& Written,
                           size_t At) {
    const std::string dbf = Dir / "alum.dbf";
    std::string theirs = Written;
    theirs[At] = 'Z';
    WriteBytes(dbf, theirs);
    const std::string name = PutJournal(Dir, "alum", {T});
    EXPECT_EQ(OpensAlum(Dir), "ok");
    EXPECT_TRUE(ReadBytes(dbf) == theirs);
    EXPECT_FALSE(FileExists(Dir / name));
    EXPECT_NE(Told(Dir.Path())
                  .find("en la tabla alum, las filas a\xF1"
                        "adidas al final."),
              std::string::npos);
}

}  // namespace

// A journal that names a file outside its folder (by a whole path, by "..",
// by a path taken from the process's working folder), or a file of its
// folder that is no table's, acts on nothing, read-only opening or not: no
// file outside the folder is written, cut or removed, the journal stays,
// and the opening names it to the user with what to do.
TEST(DbfJournalInput, AJournalActsOnlyOnTheTablesOfItsOwnFolder) {
    TTempFolder dir, outside;
    MakeStudents(dir / "alum", 30);
    MakeStudents(outside / "victima", 30);
    const std::string victim = outside / "victima.dbf";
    const std::string victimBytes = ReadBytes(victim);
    const std::string relative = "../" + DbfNameOf(outside.Path()) + "/victima.dbf";
    struct TCase {
        const char* What;
        std::string Dbf, Memo;
        bool Older;
    };
    const TCase cases[] = {
        {"a whole path", victim, "", false},
        {"a path up out of the folder", relative, "", false},
        {"a path from the working folder", "sub/victima.dbf", "", false},
        {"a path with a backslash, as a share takes it", "sub\\victima.dbf", "", false},
        {"a name of no table", "victima", "", false},
        {"an empty name", "", "", false},
        {"an extension alone", ".dbf", "", false},
        {"the folder above", "..", "", false},
        {"a memo file by a whole path", "alum.dbf", outside / "victima.dbt", false},
        {"an older version's journal naming a whole path", victim, "", true},
    };
    std::filesystem::create_directories(dir / "sub");
    WriteBytes(dir / "sub/victima.dbf", victimBytes);
    WriteBytes(outside / "victima.dbt", "notas que no son de la carpeta");
    for (const TCase& c : cases) {
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.What) + (readOnly ? ", read-only" : ", read and write"));
            TCraftedTable t = PutsBackFirstRecord(victim, c.Dbf, "ESCRITO POR UN DIARIO AJENO");
            if (!c.Memo.empty()) {
                t.Memo = c.Memo;
                t.MemoUndo.Size = 0;
                t.MemoUndo.Regions.push_back({0, 1, "", {TDbfSum::Of(ReadBytes(c.Memo))}, {}});
            }
            const std::string name = CraftedJournalName("alum", c.Older);
            WriteBytes(dir / name, CraftedJournal({t}, c.Older));
            const std::string alum = ReadBytes(dir / "alum.dbf");
            const std::string outcome = Outcome([&] {
                auto opened = TDbfTable::Open(dir / "alum", readOnly ? dbfReadOnly : dbfReadWrite);
                EXPECT_EQ(Snapshot(*opened).size(), 30u);
            });
            EXPECT_EQ(outcome, "ok");
            EXPECT_TRUE(ReadBytes(victim) == victimBytes) << "a file outside the folder written";
            EXPECT_TRUE(ReadBytes(dir / "sub/victima.dbf") == victimBytes);
            EXPECT_EQ(ReadBytes(outside / "victima.dbt"), "notas que no son de la carpeta");
            EXPECT_TRUE(ReadBytes(dir / "alum.dbf") == alum);
            EXPECT_TRUE(FileExists(dir / name)) << "the journal stays";
            EXPECT_NE(Told(dir.Path())
                          .find("hay un fichero " + name +
                                ", que guarda c\xF3mo deshacer un proceso de este programa si se "
                                "interrumpe, pero nombra un fichero que no es de una tabla de su "
                                "carpeta: no se ha hecho nada con \xE9l."),
                      std::string::npos);
            std::filesystem::remove(dir / name);
        }
    }
}

// A journal whose sizes or places do not fit the table it names as the
// batch found it, or that keeps what no batch of ours keeps (a size of a
// terabyte, a region at 2^50, a region past the size it keeps, a run that is
// no whole records, a run of part of a record, a record's sum of another
// length, a run to the end with more than the one sum of its rows a batch
// keeps, a run to the end that begins in the header, or whose rows' sum is
// of part of a record, or that stops short of the size, a step of the batch
// longer than any table, a region of the header running into the records,
// a header shorter than a table's, a size short of the header, a table it
// says the batch made, a memo file's region past its size) acts on nothing:
// the table keeps its size and bytes, the journal stays, and the user is
// told; no later opening of the table fails for it.
TEST(DbfJournalInput, AJournalWhoseSizesDoNotFitItsTableActsOnNothing) {
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    const std::string dbf = dir / "alum.dbf";
    const std::string alum = ReadBytes(dbf);
    const auto sized = [&](const std::function<void(TCraftedTable&)>& Change) {
        TCraftedTable t = PutsBackFirstRecord(dbf, "alum.dbf", "OTRO");
        Change(t);
        return t;
    };
    const std::pair<const char*, TCraftedTable> cases[] = {
        {"a terabyte", sized([](TCraftedTable& T) {
             T.DbfUndo.Regions.push_back({T.DbfUndo.Size, 1, "", {}, {}});
             T.DbfUndo.Size = uint64_t(1) << 40;
         })},
        {"a region at 2^50", sized([](TCraftedTable& T) {
             T.DbfUndo.Regions.push_back({uint64_t(1) << 50, 0, "x", {TDbfSum::Of("y")}, {}});
         })},
        {"a region past the size it keeps",
         sized([](TCraftedTable& T) { T.DbfUndo.Size = T.DbfUndo.Regions.back().At + 1; })},
        {"a run that is no whole records", sized([](TCraftedTable& T) { T.DbfUndo.Regions.back().At += 1; })},
        {"a run of part of a record", sized([&](TCraftedTable& T) {
             const size_t header = TableHeaderLength(alum);
             const size_t length = TableRecordLength(alum);
             TCraftedRegion& r = T.DbfUndo.Regions.back();
             r.Before.resize(length - 1);
             r.Batch = {TDbfSum::Of(alum.substr(header, length - 1))};
             r.Records.clear();
         })},
        {"a record's sum of another length", sized([&](TCraftedTable& T) {
             const size_t header = TableHeaderLength(alum);
             const size_t length = TableRecordLength(alum);
             T.DbfUndo.Regions.back().Records = {TDbfSum::Of(alum.substr(header, length - 1))};
         })},
        {"a run to the end that begins in the header", sized([&](TCraftedTable& T) {
             const size_t header = TableHeaderLength(alum);
             T.DbfUndo.Regions.push_back({header - 2, 1, alum.substr(header - 2), {}, {}});
         })},
        {"a run to the end whose rows' sum is of part of a record", sized([&](TCraftedTable& T) {
             const size_t header = TableHeaderLength(alum);
             const size_t length = TableRecordLength(alum);
             T.DbfUndo.Regions.push_back(
                 {header, 1, alum.substr(header), {}, {TDbfSum::Of(alum.substr(header, length + 1))}});
         })},
        {"a run to the end that stops short of the size", sized([](TCraftedTable& T) {
             T.DbfUndo.Regions.push_back({T.DbfUndo.Size - 1, 1, "", {}, {}});
         })},
        {"a step of the batch longer than any table", sized([](TCraftedTable& T) {
             T.DbfUndo.Regions.back().Batch.push_back({uint64_t(1) << 40, 0, 0});
         })},
        {"a region of the header running into the records", sized([&](TCraftedTable& T) {
             const size_t header = TableHeaderLength(alum);
             const std::string now = alum.substr(header - 2, 4);
             T.DbfUndo.Regions.push_back({header - 2, 0, now, {TDbfSum::Of(now)}, {}});
         })},
        // These two keep only the header's lengths: no record of the table
        // would be put back if they were taken.
        {"a header shorter than a table's", sized([&](TCraftedTable& T) {
             T.DbfUndo.Regions.resize(1);
             T.DbfUndo.Regions[0].Before[0] = 32;
             T.DbfUndo.Regions[0].Before[1] = 0;
             T.DbfUndo.Regions[0].Batch = {TDbfSum::Of(alum.substr(8, 24))};
         })},
        {"a size short of the header", sized([&](TCraftedTable& T) {
             T.DbfUndo.Regions.resize(1);
             T.DbfUndo.Size = TableHeaderLength(alum) - 1;
         })},
        {"a table it says the batch made", sized([](TCraftedTable& T) { T.DbfUndo.Absent = true; })},
        {"a run to the end with a sum for each of two records", sized([&](TCraftedTable& T) {
             const size_t header = TableHeaderLength(alum);
             const size_t length = TableRecordLength(alum);
             T.DbfUndo.Regions.push_back({header,
                                          1,
                                          alum.substr(header),
                                          {},
                                          {TDbfSum::Of(alum.substr(header, length)),
                                           TDbfSum::Of(alum.substr(header + length, length))}});
         })},
        {"a memo file's region past its size", sized([](TCraftedTable& T) {
             T.Memo = "alum.dbt";
             T.MemoUndo.Size = 512;
             T.MemoUndo.Regions.push_back({uint64_t(1) << 40, 0, "z", {}, {}});
         })},
    };
    for (const auto& [what, table] : cases) {
        SCOPED_TRACE(what);
        const std::string name = PutJournal(dir, "alum", {table});
        EXPECT_EQ(OpensAlum(dir), "ok");
        EXPECT_EQ(std::filesystem::file_size(dbf), alum.size());
        EXPECT_FALSE(FileExists(dir / "alum.dbt"));
        ActsOnNothing(dir, name, alum, "pero guarda tama\xF1os o lugares que no caben en sus tablas");
        EXPECT_FALSE(FileExists(dir / "alum.dbt"));
    }
}

// A journal that names one file twice, in one case or in two (a share
// takes both for one file), acts on nothing: the table keeps its bytes, the
// journal stays, and the user is told.
TEST(DbfJournalInput, AJournalNamingAFileTwiceActsOnNothing) {
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    const std::string dbf = dir / "alum.dbf";
    const std::string alum = ReadBytes(dbf);
    for (const char* again : {"alum.dbf", "ALUM.DBF"}) {
        SCOPED_TRACE(again);
        const std::string name = PutJournal(
            dir, "alum",
            {PutsBackFirstRecord(dbf, "alum.dbf", "OTRO"), PutsBackFirstRecord(dbf, again, "OTRO")});
        ActsOnNothing(dir, name, alum,
                      "pero nombra dos veces un mismo fichero: no se ha hecho nada con \xE9l.");
    }
}

// A journal whose sums and length hold but whose body is none a batch of
// ours writes (bytes past its last table, a memo file named with nothing
// kept of it) is damaged: it acts on nothing, stays, and the user is told.
// A file whose name is only like a journal's ("<table>.dbf.<process>_<8 hex
// digits>.jrn" is ours) is some other program's: whatever it holds, the
// opening leaves it and the table alone, and tells nothing.
TEST(DbfJournalInput, AJournalNotOursInBodyOrNameActsOnNothing) {
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    const std::string dbf = dir / "alum.dbf";
    const std::string alum = ReadBytes(dbf);
    const std::string journal = CraftedJournal({PutsBackFirstRecord(dbf, "alum.dbf", "OTRO")});
    TCraftedTable memoNamed = PutsBackFirstRecord(dbf, "alum.dbf", "OTRO");
    memoNamed.Memo = "alum.dbt";
    memoNamed.MemoUndo.Kept = false;
    const std::string ours = CraftedJournalName("alum");
    const std::string damaged = "hay un fichero " + ours +
                                ", que guarda c\xF3mo deshacer un proceso de este programa si se interrumpe, "
                                "pero est\xE1 da\xF1"
                                "ado: no se ha hecho nada con \xE9l";
    const std::string pid = std::to_string(::getpid());
    struct TCase {
        const char* What;
        std::string Name, Bytes, Told;
    };
    const TCase cases[] = {
        {"bytes past its last table", ours,
         CraftedJournal({PutsBackFirstRecord(dbf, "alum.dbf", "OTRO")}, false, 0, "x"), damaged},
        {"a memo file named with nothing kept of it", ours, CraftedJournal({memoNamed}), damaged},
        {"nine hex digits", "alum.dbf." + pid + "_0badcafe1.jrn", journal, ""},
        {"seven hex digits", "alum.dbf." + pid + "_0badcaf.jrn", journal, ""},
        {"a letter past f", "alum.dbf." + pid + "_0badcafg.jrn", journal, ""},
        {"a process with a letter", "alum.dbf.12a_0badcafe.jrn", journal, ""},
        {"no process", "alum.dbf._0badcafe.jrn", journal, ""},
        {"a process of ten digits", "alum.dbf.1234567890_0badcafe.jrn", journal, ""},
        {"a dash for the underscore", "alum.dbf." + pid + "-0badcafe.jrn", journal, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        WriteBytes(dir / c.Name, c.Bytes);
        ActsOnNothing(dir, c.Name, alum, c.Told);
    }
}

// An older version's journal whose writer it could not tell (its sum 0)
// and whose process number lives (1, or this test's), is put back once
// its lock is free where a lock service serves the folder: the lock says
// its writer is gone. Its record is put back, and nothing else is written.
TEST(DbfJournalInput, AnOlderJournalOfALivingNumberIsPutBackWhenItsLockIsFree) {
    TTempFolder dir;
    const auto [dbf, before, written, t] = OlderBatchOnAlum(dir);
    for (const char* pid : {"1", "0"}) {
        SCOPED_TRACE(std::string("process ") + pid);
        const std::string name = std::string("alum.dbf.") +
                                 (pid == std::string("0") ? std::to_string(::getpid()) : pid) +
                                 "_0badcafe.jnl";
        WriteBytes(dbf, written);
        WriteBytes(dir / name, CraftedJournal({t}, true, 0));
        auto opened = TDbfTable::Open(dir / "alum", dbfReadOnly);
        EXPECT_TRUE(ReadBytes(dbf) == before) << "put back";
        EXPECT_FALSE(FileExists(dir / name));
        EXPECT_EQ(Told(dir.Path()), "");
    }
}

namespace {

// A share without a lock service whose waits take no time.
class TNoLocksNoWaitsFs : public TNoLocksFs {
public:
    void Pause(uint32_t) override {}
};

}  // namespace

// On a share without a lock service, a journal never finished (under its
// passing name) whose writer cannot be told (its header not yet written,
// or an older version's that kept no identity of its process) is left
// alone: its writer, alive on another machine under that number, may still
// be writing it. This process's own such journal goes.
TEST(DbfJournalInput, ANeverFinishedJournalWhoseWriterCannotBeToldStaysWithoutLocks) {
    TTempFolder dir;
    const std::string alum = MakeAlum(dir).Written;
    TLivingProcess other;
    const struct {
        const char* Name;
        std::string Bytes;
    } contents[] = {{"no header yet", ""}, {"older, no identity", CraftedJournal({}, true, 0)}};
    for (const auto& c : contents)
        for (const bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (own ? ", this process's" : ", another process's"));
            const std::string name = CraftedJournalName("alum", false, own ? 0 : other.Pid()) + ".new";
            WriteBytes(dir / name, c.Bytes);
            TNoLocksNoWaitsFs fs;
            EXPECT_EQ(Outcome([&] { TDbfTable::Open(dir / "alum", dbfReadOnly, &fs); }), "ok");
            EXPECT_EQ(FileExists(dir / name), !own);
            EXPECT_TRUE(ReadBytes(dir / "alum.dbf") == alum);
            EXPECT_EQ(Told(dir.Path()), "");
            std::filesystem::remove(dir / name);
        }
}

// On a share without a lock service, an older version's whole journal of a
// half batch on the table opened is judged by its writer's process: one
// that lives under the journal's number with the identity the journal keeps
// is writing it (the opening waits for it, and then says the table is being
// written); one whose number another process took since, or that kept no
// identity, cannot be told, and the batch is left as it is and told. The
// table is never put back, and the journal stays.
TEST(DbfJournalInput, AnOlderJournalWithoutLocksIsJudgedByItsWritersIdentity) {
    TTempFolder dir;
    const auto [dbf, before, written, t] = OlderBatchOnAlum(dir);
    TLivingProcess other;
    const uint64_t identity = DbfParts::ProcessIdentity(other.Pid());
    if (identity == 0) GTEST_SKIP() << "the system tells no identity of a process";
    const struct {
        const char* Case;
        uint64_t Identity;
        bool Busy;
    } cases[] = {
        {"its writer", identity, true}, {"another process", identity ^ 1, false}, {"no identity", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string name = CraftedJournalName("alum", true, other.Pid());
        WriteBytes(dir / name, CraftedJournal({t}, true, c.Identity));
        TNoLocksNoWaitsFs fs;
        const std::string outcome = Outcome([&] { TDbfTable::Open(dir / "alum", dbfReadOnly, &fs); });
        const std::string told = Told(dir.Path());
        if (c.Busy) {
            EXPECT_EQ(outcome,
                      std::to_string(dbeBusy) +
                          " Otro programa est\xE1 guardando un proceso en la tabla alum en este momento. "
                          "Vuelva a intentarlo dentro de un momento.");
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(outcome, "ok");
            EXPECT_NE(told.find("hay un fichero " + name), std::string::npos) << told;
            EXPECT_NE(told.find("y ese proceso ha quedado a medias en la tabla alum. La carpeta no atiende "
                                "bloqueos"),
                      std::string::npos)
                << told;
        }
        EXPECT_TRUE(ReadBytes(dbf) == written) << "put back";
        EXPECT_TRUE(FileExists(dir / name));
        std::filesystem::remove(dir / name);
    }
}

// The folder's names are looked at as they are at each opening: a journal
// made in the tick of an earlier look (a FAT stick keeps one time for the
// folder for two seconds; a share's client keeps what it was told) is seen
// and put back, and the opening never reads the half batch.
TEST(DbfJournalInput, AJournalMadeInTheTickOfTheLastLookIsSeen) {
    // Names listed as the machine lists them, without a look at each.
    class TListingFs : public TNativeFsLayer {
    public:
        std::vector<std::string> Names(const std::string& Folder) override { return Native().Names(Folder); }
    } fs;
    TTempFolder crashed;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(crashed.Path());
    TTempFolder dir;
    PutFolder(BatchStates().Before, dir.Path());
    // A look at the folder before the journal is there.
    EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "tipos", dbfReadOnly, &fs)).size(), 60u);
    PutFolder(half, dir.Path());
    ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
    EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "tipos", dbfReadOnly, &fs)).size(), 60u);
    EXPECT_TRUE(JournalsIn(dir.Path()).empty());
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A table the batch emptied and filled anew, killed once it had emptied it,
// to which another dBase program then added a row: its rows come back,
// before that program's row, which stays, and the user is told.
TEST(DbfJournalInput, AnEmptiedTableGetsItsRowsBackBeforeARowAddedSince) {
    const TBatchStates& states = BatchStates();
    // Killed at the first write of its memo file, which comes right after
    // its .dbf was emptied (its count, its cut and its end mark).
    const int emptied =
        int(std::find(states.Log.begin(), states.Log.end(), "conex.dbt") - states.Log.begin()) + 1;
    ASSERT_LT(emptied, states.JournalGone);
    for (const char* writer : OtherWriters) {
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        SCOPED_TRACE(writer);
        TTempFolder dir;
        TStoppingFs fs;
        CrashBatch(dir.Path(), fs, emptied);
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        ASSERT_EQ(ReadBytes(dir / "conex.dbf")[4], 0) << "conex emptied";
        OtherWriterWritesNow(writer, dir / "conex.dbf", {"append:A=suyo"});
        const std::string rows = RowsOfTheBatch(dir.Path());
        EXPECT_NE(rows.find("conex:\n1:c1|enlace 1\n2:c2|enlace 2\n3:c3|enlace 3\n4:c4|enlace 4\n5:c5|enlace "
                            "5\n6:suyo|\n"),
                  std::string::npos)
            << rows;
        EXPECT_NE(Told(dir.Path())
                      .find("en la tabla conex, las filas que ten\xED"
                            "a antes de vaciarla, que vuelven a estar delante de la que otro "
                            "programa a\xF1"
                            "adi\xF3 despu\xE9s."),
                  std::string::npos);
        for (const char* table : {"tipos.dbf", "tipgrup.dbf", "tipgrup.dbt"})
            EXPECT_EQ(ReadBytes(dir / table), states.BeforeFiles.at(table)) << table;
    }
}

// A table the batch emptied and filled anew, with notes of its own written
// over the old rows' memo blocks, killed at its end, to which another dBase
// program then added a row with a note: the old rows cannot come back,
// since their notes' blocks now hold the batch's texts, and they would show
// another row's note. The table stays as that program left it, every row
// with its own note, and the user is told.
TEST(DbfJournalInput, AnEmptiedTableWhoseMemoFileGotAnotherProgramsNoteKeepsItsRows) {
    const TBatchStates& states = BatchStates();
    for (const char* writer : OtherWriters) {
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        SCOPED_TRACE(writer);
        TTempFolder dir;
        TStoppingFs fs;
        CrashBatch(dir.Path(), fs, states.JournalGone);
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        OtherWriterWritesNow(writer, dir / "conex.dbf", {"append:A=suyo,NOTA=suya"});
        std::string rows;
        EXPECT_EQ(Outcome([&] { rows = RowsOfTheBatch(dir.Path()); }), "ok");
        EXPECT_NE(rows.find("conex:\n1:x1|de nuevo x1\n2:x2|de nuevo x2\n3:x3|de nuevo x3\n4:suyo|suya\n"),
                  std::string::npos)
            << rows;
        EXPECT_NE(Told(dir.Path())
                      .find("en la tabla conex, las filas a\xF1"
                            "adidas al final y los memos a\xF1"
                            "adidos al final."),
                  std::string::npos)
            << Told(dir.Path());
    }
}

// A memo file the batch made, which another program has written since
// (its bytes are not the batch's, though no longer), stays with that
// program's notes and the user is told; one holding only the batch's notes
// goes.
TEST(DbfJournalInput, AMemoFileTheBatchMadeGoesOnlyWhileItHoldsTheBatchsNotesAlone) {
    const std::string batchs = std::string(512, '\0') + "nota del proceso" + std::string(496, ' ');
    std::string theirs = batchs;
    theirs.replace(512, 16, "nota de otro pro");
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "another program wrote it" : "the batch's alone");
        TTempFolder dir;
        const auto [dbf, alum, header, length] = MakeAlum(dir);
        TCraftedTable t = CountPutBack(dbf, alum.substr(4, 4), alum.substr(4, 4));
        t.Memo = "alum.dbt";
        t.MemoUndo.Absent = true;
        t.MemoUndo.Size = 0;
        t.MemoUndo.Regions.push_back({0, 1, "", {TDbfSum::Of(batchs)}, {}});
        WriteBytes(dir / "alum.dbt", written ? theirs : batchs);
        const std::string name = PutJournal(dir, "alum", {t});
        EXPECT_EQ(OpensAlum(dir), "ok");
        EXPECT_FALSE(FileExists(dir / name));
        EXPECT_TRUE(ReadBytes(dbf) == alum);
        EXPECT_EQ(FileExists(dir / "alum.dbt"), written);
        if (written) {
            EXPECT_TRUE(ReadBytes(dir / "alum.dbt") == theirs);
            EXPECT_NE(Told(dir.Path())
                          .find("los memos a\xF1"
                                "adidos al final"),
                      std::string::npos)
                << Told(dir.Path());
        }
    }
}

// A journal whose emptying of a table begins past its header (no batch of
// ours empties a table but from its first record) puts back no rows
// before another program's: what that program wrote there since stays,
// the header counting every row, and the user is told.
TEST(DbfJournalInput, AnEmptyingThatBeginsPastTheHeaderPutsNoRowsBack) {
    TTempFolder dir;
    const auto [dbf, written, header, length] = MakeAlum(dir);
    const size_t from = header + 20 * length;
    TCraftedTable t = CountPutBack(dbf, written.substr(4, 4), written.substr(4, 4));
    // Emptied (kind 4) from the 21st record to the end, the batch leaving an end mark there.
    t.DbfUndo.Regions.push_back({from, 1 | 4, written.substr(from), {TDbfSum::Of("\x1A")}, {}});
    RowsAddedAtTheEndStay(dir, t, written, from + 4 * length + 1);
}

// A table the batch emptied, to which another program then added a row,
// its file holding whole records past that row that its count does not
// take (no rows: that program removed them by lowering the count): its
// rows come back before that program's row alone, and the records past it
// go.
TEST(DbfJournalInput, AnEmptiedTableGetsItsRowsBackBeforeTheRowsCountedSince) {
    TTempFolder dir;
    const auto [dbf, written, header, length] = MakeAlum(dir);
    TCraftedTable t = CountPutBack(dbf, written.substr(4, 4), std::string(4, '\0'));
    // The batch's count, once it had filled the table anew with 31 rows: the
    // count put back (its own and that program's) is never taken for it.
    t.DbfUndo.Regions.front().Batch.push_back(TDbfSum::Of(std::string("\x1F\0\0\0", 4)));
    // Emptied (kind 4): the batch left the end mark alone there.
    t.DbfUndo.Regions.push_back({header, 1 | 4, written.substr(header), {TDbfSum::Of("\x1A")}, {}});
    std::string row = written.substr(header, length);
    row[1] = 'Z';
    std::string theirs = written.substr(0, header) + row + written.substr(header + length, 2 * length);
    theirs.replace(4, 4, std::string("\x01\0\0\0", 4));
    WriteBytes(dbf, theirs);
    const std::string name = PutJournal(dir, "alum", {t});
    EXPECT_EQ(Outcome([&] { EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")).size(), 31u); }), "ok");
    std::string expected = written.substr(0, header + 30 * length) + row + "\x1A";
    expected.replace(4, 4, std::string("\x1F\0\0\0", 4));
    EXPECT_TRUE(ReadBytes(dbf) == expected);
    EXPECT_FALSE(FileExists(dir / name));
    EXPECT_NE(Told(dir.Path())
                  .find("que vuelven a estar delante de la que otro programa a\xF1"
                        "adi\xF3 despu\xE9s."),
              std::string::npos);
}

// A table the batch emptied, to which another program then added one row
// or several, each counted: its rows come back before all of theirs, and
// the user is told how many of that program's rows now follow them.
TEST(DbfJournalInput, AnEmptiedTableToldHowManyRowsAnotherProgramAddedSince) {
    const struct {
        uint32_t Added;
        const char* Told;
    } cases[] = {
        {1, "delante de la que otro programa a\xF1"
            "adi\xF3 despu\xE9s."},
        {2, "delante de las 2 que otro programa a\xF1"
            "adi\xF3 despu\xE9s."},
        {3, "delante de las 3 que otro programa a\xF1"
            "adi\xF3 despu\xE9s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Added);
        TTempFolder dir;
        const auto [dbf, written, header, length] = MakeAlum(dir);
        TCraftedTable t = CountPutBack(dbf, written.substr(4, 4), std::string(4, '\0'));
        // Emptied (kind 4): the batch left the end mark alone there.
        t.DbfUndo.Regions.push_back({header, 1 | 4, written.substr(header), {TDbfSum::Of("\x1A")}, {}});
        std::string added;
        for (uint32_t i = 0; i < c.Added; ++i) {
            std::string row = written.substr(header + i * length, length);
            row[1] = 'Z';
            added += row;
        }
        std::string theirs = written.substr(0, header) + added + "\x1A";
        const uint8_t count[4] = {uint8_t(c.Added), 0, 0, 0};
        theirs.replace(4, 4, reinterpret_cast<const char*>(count), 4);
        WriteBytes(dbf, theirs);
        const std::string name = PutJournal(dir, "alum", {t});
        EXPECT_EQ(Outcome([&] { EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")).size(), 30u + c.Added); }),
                  "ok");
        std::string expected = written.substr(0, header + 30 * length) + added + "\x1A";
        const uint8_t total[4] = {uint8_t(30 + c.Added), 0, 0, 0};
        expected.replace(4, 4, reinterpret_cast<const char*>(total), 4);
        EXPECT_TRUE(ReadBytes(dbf) == expected);
        EXPECT_FALSE(FileExists(dir / name));
        const std::string told = Told(dir.Path());
        EXPECT_NE(told.find(std::string("en la tabla alum, las filas que ten\xED"
                                        "a antes de vaciarla, que vuelven a estar ") +
                            c.Told),
                  std::string::npos)
            << told;
    }
}

// A table the batch emptied whose file holds, past its count of no rows,
// records that count does not take and that are not what the batch left
// (its own rows cut short, or rows another program removed by lowering the
// count): no program added rows there, so none come back before them, the
// file stays as it is, and the user is told that the rows added at the end
// stay, never that another program added any.
TEST(DbfJournalInput, AnEmptiedTableWhoseUncountedRecordsAreNobodysRowsIsLeftAsItIs) {
    TTempFolder dir;
    const auto [dbf, written, header, length] = MakeAlum(dir);
    TCraftedTable t = CountPutBack(dbf, written.substr(4, 4), std::string(4, '\0'));
    // Emptied (kind 4): the batch left the end mark alone there.
    t.DbfUndo.Regions.push_back({header, 1 | 4, written.substr(header), {TDbfSum::Of("\x1A")}, {}});
    std::string row = written.substr(header, length);
    row[1] = 'Z';
    std::string theirs = written.substr(0, header) + row;
    theirs.replace(4, 4, std::string(4, '\0'));
    WriteBytes(dbf, theirs);
    const std::string name = PutJournal(dir, "alum", {t});
    EXPECT_EQ(Outcome([&] { EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")).size(), 0u); }), "ok");
    EXPECT_TRUE(ReadBytes(dbf) == theirs);
    EXPECT_FALSE(FileExists(dir / name));
    const std::string told = Told(dir.Path());
    EXPECT_NE(told.find("en la tabla alum, las filas a\xF1"
                        "adidas al final."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("otro programa a\xF1"
                        "adi\xF3"),
              std::string::npos)
        << told;
}

// A run of two records the batch wrote, the first of them back as it was
// before the batch (an earlier put back, stopped after it): the second goes
// back, and the first, which holds nothing of the batch's, is not told as
// a row left half written.
TEST(DbfJournalInput, ARecordOfARunAlreadyPutBackIsNotToldAsLeft) {
    TTempFolder dir;
    const auto [dbf, written, header, length] = MakeAlum(dir);
    const std::string first = written.substr(header, length),
                      second = written.substr(header + length, length);
    std::string wroteFirst = first, wasSecond = second;
    wroteFirst[1] = 'Q';
    wasSecond[1] = 'Q';
    TCraftedTable t = CraftedPutBack(dbf, "alum.dbf", {});
    t.DbfUndo.Regions.push_back({header,
                                 0,
                                 first + wasSecond,
                                 {TDbfSum::Of(wroteFirst + second)},
                                 {TDbfSum::Of(wroteFirst), TDbfSum::Of(second)}});
    const std::string name = PutJournal(dir, "alum", {t});
    EXPECT_EQ(OpensAlum(dir), "ok");
    std::string expected = written;
    expected.replace(header + length, length, wasSecond);
    EXPECT_TRUE(ReadBytes(dbf) == expected);
    EXPECT_FALSE(FileExists(dir / name));
    EXPECT_EQ(Told(dir.Path()).find("la fila"), std::string::npos);
}

// A row the batch wrote over a blank one, which another program changed
// since or took away with all the rows (emptying the table), stays as that
// program left it; having no field to name it by, the user is told its
// number, in a notice about one table.
TEST(DbfJournalInput, ARowLeftHalfWrittenWithNoFieldToNameItIsToldByItsNumber) {
    struct TCase {
        const char* What;
        uint32_t Row;
        std::function<std::string(const std::string& Written, size_t Header, size_t Length)> Theirs;
        size_t Rows;  // the table's rows then
    };
    const TCase cases[] = {
        {"a row changed since", 3,
         [](const std::string& Written, size_t Header, size_t Length) {
             std::string theirs = Written;
             theirs[Header + 2 * Length + 1] = 'Z';
             return theirs;
         },
         30},
        {"the table emptied since", 1,
         [](const std::string& Written, size_t Header, size_t) {
             std::string theirs = Written.substr(0, Header) + "\x1A";
             theirs.replace(4, 4, std::string(4, '\0'));
             return theirs;
         },
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir;
        MakeStudents(dir / "alum", 30);
        const std::string dbf = dir / "alum.dbf";
        const std::string written = ReadBytes(dbf);
        const size_t header = TableHeaderLength(written);
        const size_t length = TableRecordLength(written);
        // The batch wrote the row, blank before it.
        const TCraftedTable t = CraftedPutBack(dbf, "alum.dbf", {{c.Row, std::string(length, ' ')}});
        const std::string theirs = c.Theirs(written, header, length);
        WriteBytes(dbf, theirs);
        const std::string name = PutJournal(dir, "alum", {t});
        EXPECT_EQ(Outcome([&] { EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "alum")).size(), c.Rows); }), "ok");
        EXPECT_TRUE(ReadBytes(dbf).substr(0, theirs.size()) == theirs) << "the other program's rows kept";
        EXPECT_FALSE(FileExists(dir / name));
        EXPECT_EQ(Told(dir.Path()),
                  "Un programa se interrumpi\xF3 con un proceso a medias en la tabla alum. Se ha deshecho, "
                  "salvo lo que otro programa escribi\xF3 despu\xE9s encima, que queda como lo dej\xF3 ese "
                  "programa: en la tabla alum, la fila " +
                      std::to_string(c.Row) + ". Compru\xE9" + "bela antes de seguir.\n");
    }
}

// A row the batch appended, which another program changed in place since:
// the row stays, counted, as that program left it (the count the batch
// wrote is not put back under it), and the user is told.
TEST(DbfJournalInput, ARowTheBatchAppendedThatAnotherProgramChangedStaysCounted) {
    TTempFolder dir;
    const auto [dbf, written, header, length] = MakeAlum(dir);
    // The table had 29 rows; the batch added the 30th (its count, its row).
    const size_t end = header + 29 * length;
    TCraftedTable t = CountPutBack(dbf, std::string("\x1D\0\0\0", 4), written.substr(4, 4));
    t.DbfUndo.Size = end + 1;
    t.DbfUndo.Regions.push_back({end, 1, "\x1A", {TDbfSum::Of(written.substr(end))}, {}});
    RowsAddedAtTheEndStay(dir, t, written, end + 1);
}

// A journal that keeps no region to the end of its table, and a size past
// the table's, puts its record back and makes the file no longer: no zeros
// after the end mark, however large the size it says.
TEST(DbfJournalInput, APutBackNeverLengthensTheTable) {
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    const std::string dbf = dir / "alum.dbf";
    const std::string alum = ReadBytes(dbf);
    TCraftedTable t = PutsBackFirstRecord(dbf, "alum.dbf", "OTRO");
    t.DbfUndo.Size = alum.size() + (uint64_t(1) << 20);
    const std::string name = PutJournal(dir, "alum", {t});
    EXPECT_EQ(OpensAlum(dir), "ok");
    EXPECT_EQ(std::filesystem::file_size(dbf), alum.size());
    const size_t header = TableHeaderLength(alum);
    EXPECT_EQ(ReadBytes(dbf).substr(header, 4), "OTRO") << "the record is put back";
    EXPECT_FALSE(FileExists(dir / name));
}

// A hot journal whose tables are all gone from its folder (removed since)
// waits for no opening of theirs: the opening of another table of the
// folder removes it, writes nothing and tells nothing.
TEST(DbfJournalInput, AJournalWhoseTablesAreGoneGoesAtAnyOpeningOfItsFolder) {
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    const std::string dbf = dir / "alum.dbf";
    const std::string alum = ReadBytes(dbf);
    const std::string name = PutJournal(dir, "otra", {PutsBackFirstRecord(dbf, "otra.dbf", "OTRO")});
    EXPECT_EQ(OpensAlum(dir), "ok");
    EXPECT_FALSE(FileExists(dir / name));
    EXPECT_FALSE(FileExists(dir / "otra.dbf"));
    EXPECT_TRUE(ReadBytes(dbf) == alum);
    EXPECT_EQ(Told(dir.Path()), "");
}

// A hot journal of another table of the folder waits for that table's own
// opening: the opening of alum leaves the journal, and the other table's
// half batch, as they are, and tells nothing; the other table's opening
// puts its batch back. So too when another table of its batch is gone:
// one of its tables still there is enough to wait for.
TEST(DbfJournalInput, AJournalOfAnotherTableWaitsForThatTablesOpening) {
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "with a table gone" : "its only table");
        TTempFolder dir;
        MakeStudents(dir / "alum", 30);
        MakeStudents(dir / "otra", 30);
        const std::string otra = dir / "otra.dbf";
        const std::string half = ReadBytes(otra);
        std::vector<TCraftedTable> tables{PutsBackFirstRecord(otra, "otra.dbf", "OTRO")};
        if (gone) tables.push_back(PutsBackFirstRecord(otra, "ida.dbf", "OTRO"));
        const std::string name = PutJournal(dir, "otra", tables);
        EXPECT_EQ(OpensAlum(dir), "ok");
        EXPECT_TRUE(FileExists(dir / name)) << "the journal stays";
        EXPECT_TRUE(ReadBytes(otra) == half);
        EXPECT_EQ(Told(dir.Path()), "");
        TDbfTable::Open(dir / "otra", dbfReadOnly);
        EXPECT_FALSE(FileExists(dir / name));
        const size_t header = TableHeaderLength(half);
        EXPECT_EQ(ReadBytes(otra).substr(header, 4), "OTRO") << "the record is put back";
    }
}

// A table a half batch's journal names is renamed or deleted only once the
// batch is put back, as an opening would: the journal names its tables by
// name, so a renamed one would keep the batch's half for good, and its
// other tables would be put back without it.
TEST(DbfJournalInput, ATableIsRenamedOrDeletedOnlyOnceItsHalfBatchIsPutBack) {
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "rename" : "delete");
        TTempFolder dir;
        CrashAtTheJournalsRemoval(dir.Path());
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        if (rename) TDbfTable::Rename(dir / "tipos", dir / "tipos_viejos");
        else TDbfTable::Delete(dir / "tipos");
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
        std::map<std::string, std::string> expected = BatchStates().BeforeFiles,
                                           files = BatchTableFiles(dir.Path());
        const std::string dbf = "tipos.dbf", dbt = "tipos.dbt";
        ASSERT_TRUE(expected.count(dbf));
        if (rename) {
            // The renamed table is the one from before the batch.
            expected["tipos_viejos.dbf"] = expected[dbf];
            if (expected.count(dbt)) expected["tipos_viejos.dbt"] = expected[dbt];
        }
        expected.erase(dbf);
        expected.erase(dbt);
        EXPECT_EQ(files.size(), expected.size());
        for (const auto& [name, bytes] : expected) EXPECT_TRUE(files[name] == bytes) << name;
    }
}

// A put back whose write fails (a full disk) stops the opening, naming the
// journal; the journal stays, and the next opening puts the batch back.
TEST(DbfJournalInput, APutBackThatCannotBeWrittenStopsTheOpeningNamingTheJournal) {
    class TFullFs : public TNativeFsLayer {
    public:
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            class TFull : public TForwardingFile {
            public:
                using TForwardingFile::TForwardingFile;
                void Write(uint64_t, const void*, size_t) override {
                    throw EDBEngineError(dbeIO, "no queda espacio en el disco");
                }
            };
            return std::make_unique<TFull>(Native().Open(Path, Writable));
        }
    } full;
    TTempFolder dir;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(dir.Path());
    const std::string name = JournalsIn(dir.Path()).front();
    const std::string outcome = Outcome([&] { TDbfTable::Open(dir / "tipos", dbfReadOnly, &full); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeIO)) << outcome;
    EXPECT_NE(outcome.find("(lo guarda el fichero " + name + "): no queda espacio en el disco"),
              std::string::npos)
        << outcome;
    EXPECT_EQ(JournalsIn(dir.Path()), std::vector<std::string>{name});
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A folder that cannot be written: a hot journal's batch is not put back,
// and the opening shows the tables as the batch left them and says so.
TEST(DbfJournalInput, AHalfBatchInAFolderThatCannotBeWrittenIsTold) {
    TReadOnlyFs readOnly;
    TTempFolder dir;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(dir.Path());
    EXPECT_EQ(Snapshot(*TDbfTable::Open(dir / "tipos", dbfReadOnly, &readOnly)).size(), 61u);
    EXPECT_EQ(FolderBytes(dir.Path()), half);
    EXPECT_NE(Told(dir.Path())
                  .find("y la tabla tipos tiene a medias ese proceso, que no se puede deshacer porque "
                        "no se puede escribir en la carpeta: se muestra tal como qued\xF3."),
              std::string::npos);
}

// Two openings of ours at once over a hot journal take turns: the second
// waits while the first puts the batch back (from before the first claims
// its tables: a journal whose lock the first holds is no living writer's),
// then finds the journal gone and reads the tables put back; neither is
// refused, neither reads half.
TEST(DbfJournalInput, TwoOpeningsOverAHotJournalTakeTurns) {
    TTempFolder dir;
    CrashAtTheJournalsRemoval(dir.Path());
    TTempFolder probe;
    PutFolder(BatchStates().Before, probe.Path());
    const std::string before = RowsOfTheBatch(probe.Path());
    TPeer first([&](TPeer& P) {
        ::alarm(30);  // never waits for good for a turn that does not come
        // Stops as it takes the first table of the journal for its put back.
        class TClaimFs : public TNativeFsLayer {
        public:
            std::function<void()> OnClaim;
            std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
                if (Writable && DbfNameOf(Path) == "tipos.dbf" && OnClaim) std::exchange(OnClaim, nullptr)();
                return Native().Open(Path, Writable);
            }
        } fs;
        fs.OnClaim = [&] {
            P.Say("claiming");
            P.Hear();
        };
        const size_t rows = Snapshot(*TDbfTable::Open(dir / "tipos", dbfReadOnly, &fs)).size();
        P.Say(std::to_string(rows));
    });
    ASSERT_EQ(first.Hear(), "claiming");
    // The second's waits let the first go on.
    class TTurnFs : public TNativeFsLayer {
    public:
        explicit TTurnFs(TPeer& Other) : FOther(Other) {}
        std::string FirstSaw;
        void Pause(uint32_t) override {
            if (!FirstSaw.empty()) return;
            FOther.Say("go on");
            FirstSaw = FOther.Hear();
        }

    private:
        TPeer& FOther;
    } turns(first);
    std::string second;
    const std::string outcome = Outcome([&] {
        second = std::to_string(Snapshot(*TDbfTable::Open(dir / "tipos", dbfReadOnly, &turns)).size());
    });
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(second, "60") << "read half the batch";
    if (turns.FirstSaw.empty()) {
        first.Say("go on");
        turns.FirstSaw = first.Hear();
    }
    EXPECT_EQ(turns.FirstSaw, "60") << "the first put the batch back";
    EXPECT_EQ(first.Finish(), 0);
    EXPECT_TRUE(JournalsIn(dir.Path()).empty());
    EXPECT_EQ(RowsOfTheBatch(dir.Path()), before);
}

// A batch over tables of two folders is refused before any of them is
// written, saying why: a journal acts only on the tables of its own folder.
TEST(DbfJournalInput, ABatchOverTablesOfTwoFoldersIsRefused) {
    TTempFolder one, two;
    MakeStudents(one / "alum", 3);
    MakeStudents(two / "alum", 3);
    const std::string before[] = {TableRowBytes(one / "alum.dbf"), TableRowBytes(two / "alum.dbf")};
    auto a = TDbfTable::Open(one / "alum"), b = TDbfTable::Open(two / "alum");
    for (TDbfTable* t : {a.get(), b.get()}) {
        t->BeginHold(true);
        const std::vector<char> row = RecordOf(*t, 1);
        t->Update(1, WithText(*t, row, "GRUPO", "B").data(), row.data());
    }
    EXPECT_EQ(Outcome([&] {
                  TDbfTable::EndHolds({a.get(), b.get()});
              }),
              std::to_string(dbeInterrupted) +
                  " No se ha guardado ning\xFAn cambio de este proceso (tablas alum, alum): no se ha podido "
                  "escribir la copia de lo que iba a cambiar, que permite deshacerlo si el programa se "
                  "interrumpe (sus tablas est\xE1n en carpetas distintas). Vuelva a hacerlo.");
    a.reset();
    b.reset();
    EXPECT_TRUE(TableRowBytes(one / "alum.dbf") == before[0]);
    EXPECT_TRUE(TableRowBytes(two / "alum.dbf") == before[1]);
    EXPECT_TRUE(JournalsIn(one.Path()).empty() && JournalsIn(two.Path()).empty());
}

namespace {

// Runs Body in a process of its own namespace of process numbers (its
// number there 1, naming another process, or none, here), as a program on
// another machine is to a share; false where the system refuses it one.
bool InOwnNamespace(TPeer& P, const std::function<void()>& Body) {
    if (::unshare(CLONE_NEWPID) != 0) {
        P.Say("no namespace");
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        Body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The beat of the journal at Path (its header's bytes 104..111).
std::string BeatOf(const std::string& Path) {
    const std::string bytes = ReadBytes(Path);
    return bytes.size() >= 112 ? bytes.substr(104, 8) : std::string();
}

}  // namespace

// A writer in a namespace of process numbers of its own (as a program of
// another machine is), on a share whose server serves no locks, in the
// middle of its batch's end: an opening here cannot tell it by its number
// or its lock, and tells it by its beat. Left alone while it writes (the
// opening of its table is refused as being written), its batch ends whole;
// killed, its batch is put back.
TEST(DbfJournalInput, AWriterOnAShareWithoutLocksIsToldByItsBeat) {
    const TBatchStates& states = BatchStates();
    const int pause =
        int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed half way" : "still writing");
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TPeer writer([&](TPeer& P) {
            const bool ran = InOwnNamespace(P, [&] {
                TStoppingFs fs;
                fs.NoLocks = true;
                fs.Cut = pause;
                fs.OnStop = [&] {
                    // The first process of a namespace takes no signal from
                    // itself: it goes at once, as a killed one.
                    if (killed) ::_exit(137);
                    P.Say("paused");
                    P.Hear();
                };
                if (killed) P.Say("paused");
                RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); });
                P.Say("written");
            });
            if (!ran && !killed) P.Say("failed");
        });
        const std::string said = writer.Hear();
        if (said == "no namespace") GTEST_SKIP() << "the system gives this test no namespace of its own";
        ASSERT_EQ(said, "paused");
        if (killed) writer.Finish();
        // Waits, as the opening does, long enough for a living writer's beat to move.
        class TBeatFs : public TNoLocksFs {
        public:
            std::string Journal;
            bool Waits = false;
            void Pause(uint32_t Milliseconds) override {
                if (!Waits || Milliseconds < 1000) return;
                const std::string beat = BeatOf(Journal);
                for (int i = 0; i < 400 && BeatOf(Journal) == beat; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        } fs;
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u) << [&] {
            std::string l;
            for (const auto& [f, b] : FolderBytes(dir.Path())) l += f + " ";
            return l;
        }();
        fs.Journal = dir / JournalsIn(dir.Path()).front();
        fs.Waits = !killed;
        if (!killed) {
            // Its process number means nothing here: the writer is not gone for it.
            const std::map<std::string, std::string> half = FolderBytes(dir.Path());
            const std::string outcome = Outcome([&] { TDbfTable::Open(dir / "tipos", dbfReadOnly, &fs); });
            EXPECT_EQ(Code(outcome), std::to_string(dbeBusy)) << outcome;
            EXPECT_NE(outcome.find("Otro programa est\xE1 guardando un proceso en la tabla tipos"),
                      std::string::npos)
                << outcome;
            for (const auto& [file, content] : half)
                if (!IsJournal(file)) {
                    EXPECT_EQ(ReadBytes(dir / file), content) << file;
                }
            writer.Say("go on");
            EXPECT_EQ(writer.Hear(), "written");
            EXPECT_EQ(writer.Finish(), 0);
            EXPECT_EQ(BatchOutcome(dir.Path()), "after");
        } else {
            TDbfTable::Open(dir / "tipos", dbfReadOnly, &fs);
            EXPECT_TRUE(JournalsIn(dir.Path()).empty());
            EXPECT_EQ(BatchOutcome(dir.Path()), "before");
        }
    }
}

}  // namespace JournalFixture

namespace JournalFixture {

namespace {

// What a writer on a share without locks does in its own process: its
// batch, paused at its Cut-th change (it says "paused" and goes on when
// told), and then the batch's outcome said.
std::function<void(TPeer&)> PausedWriter(int Cut, std::function<void(TStoppingFs&)> Batch) {
    return [Cut, Batch = std::move(Batch)](TPeer& P) {
        TStoppingFs fs;
        fs.NoLocks = true;
        fs.Cut = Cut;
        fs.OnStop = [&] {
            P.Say("paused");
            P.Hear();
        };
        P.Say(Outcome([&] { Batch(fs); }));
    };
}

}  // namespace

// A writer on a share without locks whose journal another machine took
// away while it wrote (it judged the batch killed and put its tables back)
// writes no more tables and says so, never "done".
TEST(DbfJournalInput, AWriterWhoseJournalWasTakenStopsAndSaysSo) {
    const TBatchStates& states = BatchStates();
    const int pause =
        int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    TTempFolder dir;
    PutFolder(states.Before, dir.Path());
    TPeer writer(
        PausedWriter(pause, [&](TStoppingFs& Fs) { RunBatch(dir.Path(), Fs, [&] { Fs.Arm(dir.Path()); }); }));
    ASSERT_EQ(writer.Hear(), "paused");
    // Another machine's opening: the tables put back, the journal gone.
    for (const auto& [file, bytes] : states.BeforeFiles) WriteBytes(dir / file, bytes);
    for (const std::string& journal : JournalsIn(dir.Path())) std::filesystem::remove(dir / journal);
    writer.Say("go on");
    // It wrote tipgrup meanwhile, which it puts back as it stops.
    const std::string said = writer.Hear();
    EXPECT_EQ(
        said.rfind(std::to_string(dbeInterrupted) +
                       " Este proceso no se ha guardado entero (tablas tipos, tipgrup, conex): no se ha "
                       "podido escribir la tabla conex (Este proceso no se ha guardado entero (tablas tipos, "
                       "tipgrup, conex): otro programa lo ha tomado por uno interrumpido mientras se "
                       "guardaba y ha deshecho lo que ya hab\xED"
                       "a escrito; no se ha escrito nada m\xE1s.",
                   0),
        0u)
        << said;
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
}

// The same where the other machine takes the journal as the writer makes
// its last write: every table written, the writer still says that the
// batch was not kept whole, never "done". That machine removed the
// journal, or left other bytes in its header under its name.
TEST(DbfJournalInput, AWriterWhoseJournalWasTakenAsItWroteItsLastTableSaysSo) {
    const TBatchStates& states = BatchStates();
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "the journal removed" : "its header written over");
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TPeer writer(PausedWriter(states.JournalGone - 1, [&](TStoppingFs& Fs) {
            RunBatch(dir.Path(), Fs, [&] { Fs.Arm(dir.Path()); });
        }));
        ASSERT_EQ(writer.Hear(), "paused");
        ASSERT_FALSE(IsJournal(states.Log[size_t(states.JournalGone - 2)]))
            << "paused at a table's last write";
        for (const auto& [file, bytes] : states.BeforeFiles) WriteBytes(dir / file, bytes);
        for (const std::string& journal : JournalsIn(dir.Path())) {
            if (removed) {
                std::filesystem::remove(dir / journal);
            } else {
                std::string bytes = ReadBytes(dir / journal);
                std::fill(bytes.begin() + 16, bytes.begin() + 32, '\0');
                WriteBytes(dir / journal, bytes);
            }
        }
        writer.Say("go on");
        EXPECT_EQ(writer.Hear(),
                  std::to_string(dbeInterrupted) +
                      " Este proceso no se ha guardado entero (tablas tipos, tipgrup, conex): otro "
                      "programa lo ha tomado por uno interrumpido mientras se guardaba y puede haber "
                      "deshecho parte de lo escrito. Compruebe las tablas y vuelva a hacerlo.");
        EXPECT_EQ(writer.Finish(), 0);
    }
}

// The same for a batch of one table: the message names it as one table.
TEST(DbfJournalInput, AOneTableWriterWhoseJournalWasTakenNamesItsTable) {
    TTempFolder dir;
    MakeBatchTables(dir.Path());
    const auto before = FolderBytes(dir.Path());
    const auto batch = [&](TStoppingFs& Fs) {
        auto tipos = TDbfTable::Open(dir / "tipos", dbfReadWrite, &Fs);
        tipos->BeginHold(true);
        const std::vector<char> row = RecordOf(*tipos, 3);
        tipos->Update(3, WithText(*tipos, row, "NALUM", "90").data(), row.data());
        Fs.Arm(dir.Path());
        tipos->EndHold();
    };
    const int journalGone = [&] {
        TStoppingFs dry;
        batch(dry);
        return JournalRemoval(dry.Log);
    }();
    ASSERT_GT(journalGone, 1);
    PutFolder(before, dir.Path());
    TPeer writer(PausedWriter(journalGone - 1, batch));
    ASSERT_EQ(writer.Hear(), "paused");
    for (const std::string& journal : JournalsIn(dir.Path())) std::filesystem::remove(dir / journal);
    writer.Say("go on");
    EXPECT_EQ(writer.Hear(),
              std::to_string(dbeInterrupted) +
                  " Este proceso no se ha guardado entero (tabla tipos): otro programa lo ha tomado por uno "
                  "interrumpido mientras se guardaba y puede haber deshecho parte de lo escrito. Compruebe "
                  "las tablas y vuelva a hacerlo.");
    EXPECT_EQ(writer.Finish(), 0);
}

// Its own journal, which the writer looks at before each table, is only
// read there: where others may not write it (a mask that makes files read
// only), the batch is still its own, and it ends.
TEST(DbfJournalInput, AWriterWhoseJournalOthersMayNotWriteEnds) {
    class TReadOnlyJournalsFs : public TNoLocksFs {
    public:
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            if (Writable && IsJournal(DbfNameOf(Path))) throw EDBEngineError(dbeIO, "Permiso denegado");
            return TNoLocksFs::Open(Path, Writable);
        }
        std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
            auto file = Native().CreateNew(Path);
            return file ? std::make_unique<TNoLocksFile>(std::move(file)) : nullptr;
        }
    } fs;
    TTempFolder dir;
    PutFolder(BatchStates().Before, dir.Path());
    EXPECT_EQ(Outcome([&] { RunBatch(dir.Path(), fs, [] {}); }), "ok");
    EXPECT_EQ(BatchOutcome(dir.Path()), "after");
}

}  // namespace JournalFixture

namespace JournalFixture {

// A journal whose header gives a body of gigabytes (a file as long, of
// holes) is not read whole: it is damaged, acts on nothing, and is told.
TEST(DbfJournalInput, AJournalOfGigabytesIsNotReadWhole) {
    TTempFolder dir;
    MakeStudents(dir / "alum", 3);
    std::string journal = CraftedJournal({});
    const uint64_t body = uint64_t(6) << 30;
    for (int i = 0; i < 8; ++i) journal[16 + i] = char(body >> (8 * i));
    DbfPut32(reinterpret_cast<uint8_t*>(journal.data()) + 96, DbfChecksum(journal.data(), 96));
    const std::string name = CraftedJournalName("alum");
    WriteBytes(dir / name, journal.substr(0, 128));
    std::filesystem::resize_file(dir / name, 128 + body);
    EXPECT_EQ(Outcome([&] { TDbfTable::Open(dir / "alum", dbfReadOnly); }), "ok");
    EXPECT_NE(Told(dir.Path()).find("hay un fichero " + name), std::string::npos);
    EXPECT_TRUE(FileExists(dir / name));
}

}  // namespace JournalFixture
