// A batch's end stopped at any of its writes (the program killed, or the
// machine stopped) leaves its tables whole at their next opening: each one
// byte for byte as before the batch, or every one as after it
// (tests/db/JournalFixture.h stops it).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include <unistd.h>

#include "DbTestSupport.h"
#include "platform/sys/Files.h"
#include "tests/db/JournalFixture.h"
#include "tests/support/OutsideTools.h"

namespace JournalFixture {

// A batch's end stopped at each of its writes in turn, the program crashed
// there (every later write and sync refused, as a program that is gone
// writes nothing more), the disk holding of each file all it was written
// (the program was killed), or the journal only what was synced (the tables
// all they were written: the machine stopped), or one table only what was
// synced (the rest all): when the tables are opened again, every table is as
// before the batch, or every table as after it. The journal is on the disk,
// whole, before a table is written, and the tables are on the disk before
// the journal goes; killed while the tables were being written, the journal
// puts them back.
TEST(DbfJournal, ABatchStoppedAtAnyWriteOfItsEndIsWholeOrNoneAtTheNextOpening) {
    const TBatchStates& states = BatchStates();
    ASSERT_GT(states.JournalGone, 10) << "the tables are written between the journal and its removal";
    const std::pair<const char*, std::function<bool(const std::string&)>> disks[] = {
        {"killed", [](const std::string&) { return false; }},
        {"the journal as synced", [](const std::string& N) { return IsJournal(N); }},
        {"tipos as synced", [](const std::string& N) { return N == "tipos.dbf"; }},
        {"tipgrup as synced", [](const std::string& N) { return N == "tipgrup.dbf" || N == "tipgrup.dbt"; }},
        {"conex as synced", [](const std::string& N) { return N == "conex.dbf" || N == "conex.dbt"; }},
    };
    int putBack = 0;
    std::string previous = "before";
    for (int cut = 1; cut <= states.Mutations; ++cut) {
        TTempFolder dir;
        TStoppingFs fs;
        CrashBatch(dir.Path(), fs, cut);
        for (const auto& [disk, lost] : disks) {
            SCOPED_TRACE("stopped at write " + std::to_string(cut) + " of " +
                         std::to_string(states.Mutations) + " (" + states.Log[size_t(cut - 1)] + "), " +
                         disk);
            TTempFolder after;
            PutFolder(fs.Stopped(lost), after.Path());
            const bool touched = BatchTableFiles(after.Path()) != states.BeforeFiles;
            const std::string outcome = BatchOutcome(after.Path());
            EXPECT_TRUE(outcome == "before" || outcome == "after") << outcome;
            if (disk != disks[0].first) continue;
            EXPECT_TRUE(outcome == previous || previous == "before") << "after, and then before again";
            if (touched && outcome == "before") ++putBack;
            previous = outcome;
        }
    }
    EXPECT_EQ(previous, "after");
    EXPECT_GT(putBack, 10) << "tables the program had begun to write, put back";
}

// A batch's end makes sure on the disk of what a crash needs, and of nothing
// more: the journal and its name before a table is written, each file the
// batch wrote before the journal goes, and its going. A table held for
// writing but left as it was, a memo file no note of the batch went to, and
// the indexes written after the journal went (made again from the rows when
// they do not fit) are not synced; a batch that wrote nothing syncs nothing.
TEST(DbfJournal, ABatchsEndSyncsTheJournalTheFilesItWroteAndTheFolderAndNothingElse) {
    const auto count = [](TDbfTable& T, uint32_t R) {
        const std::vector<char> row = RecordOf(T, R);
        T.Update(R, WithText(T, row, "NALUM", "90").data(), row.data());
    };
    const struct {
        const char* Batch;
        std::function<void(TDbfTable& Tipos, TDbfTable& TipGrup)> Change;
        std::vector<std::string> Tables;  // synced between the journal and its going
    } cases[] = {
        {"counts in tipos and in tipgrup, conex and the notes left alone",
         [&](TDbfTable& Tipos, TDbfTable& TipGrup) {
             count(Tipos, 3);
             count(Tipos, 52);
             count(TipGrup, 2);
         },
         {"tipos.dbf", "tipgrup.dbf"}},
        {"a count in tipgrup only",
         [&](TDbfTable&, TDbfTable& TipGrup) { count(TipGrup, 5); },
         {"tipgrup.dbf"}},
        {"nothing", [](TDbfTable&, TDbfTable&) {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Batch);
        TTempFolder dir;
        MakeBatchTables(dir.Path());
        TStoppingFs fs;
        std::vector<std::shared_ptr<TDbfTable>> t;
        for (const char* name : BatchTables)
            t.push_back(TDbfTable::Open(dir.Path() + "/" + name, dbfReadWrite, &fs));
        for (auto& table : t) table->BeginHold(true);
        c.Change(*t[0], *t[1]);
        fs.Arm(dir.Path());
        TDbfTable::EndHolds({t[0].get(), t[1].get(), t[2].get()});
        t.clear();
        if (c.Tables.empty()) {
            EXPECT_TRUE(fs.Syncs.empty()) << ::testing::PrintToString(fs.Syncs);
            EXPECT_TRUE(fs.Log.empty()) << ::testing::PrintToString(fs.Log);
            continue;
        }
        ASSERT_GE(fs.Syncs.size(), 3u) << ::testing::PrintToString(fs.Syncs);
        EXPECT_TRUE(IsJournal(fs.Syncs[0])) << fs.Syncs[0];
        std::vector<std::string> expected{fs.Syncs[0], "folder"};
        expected.insert(expected.end(), c.Tables.begin(), c.Tables.end());
        expected.push_back("folder");
        EXPECT_EQ(fs.Syncs, expected);
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
    }
}

// The same, a forked program killed at a write of each step of the batch's
// end: in its journal, in each table, at the journal's removal and after
// it; its number then names no process, and the system let go of its locks.
TEST(DbfJournal, ABatchKilledHalfWayIsWholeOrNoneForTheNextProgram) {
    const TBatchStates& states = BatchStates();
    const auto first = [&](const std::string& File) {
        return int(std::find(states.Log.begin(), states.Log.end(), File) - states.Log.begin()) + 1;
    };
    const std::pair<int, const char*> cuts[] = {
        {2, "before"},
        {first("tipos.dbf") + 1, "before"},
        {first("tipgrup.dbt") + 1, "before"},
        {first("conex.dbf") + 2, "before"},
        {states.JournalGone, "before"},
        {states.JournalGone + 1, "after"},
        {0, "after"},
    };
    for (const auto& c : cuts) {
        const int cut = c.first;
        const char* expected = c.second;
        SCOPED_TRACE("killed at write " + std::to_string(cut) + " of " + std::to_string(states.Mutations) +
                     (cut > 0 ? " (" + states.Log[size_t(cut - 1)] + ")" : std::string()));
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TPeer program([&](TPeer&) {
            TStoppingFs fs;
            fs.Cut = cut;
            fs.OnStop = [] { ::raise(SIGKILL); };
            RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); });
        });
        EXPECT_EQ(program.Finish(), cut > 0 ? 128 + SIGKILL : 0);
        EXPECT_EQ(BatchOutcome(dir.Path()), expected);
    }
}

// A batch whose write fails at any write of a table (a full disk, for that
// write only: rows appended, a count, a table emptied and filled anew, a
// memo) puts every table back as it was before the batch, the table whose
// write failed too, byte for byte.
TEST(DbfJournal, ABatchWhoseWriteFailsAtAnyTableWriteIsPutBackWhole) {
    const TBatchStates& states = BatchStates();
    for (int cut = 1; cut < states.JournalGone; ++cut) {
        const std::string& file = states.Log[size_t(cut - 1)];
        if (IsJournal(file)) continue;
        SCOPED_TRACE("refused at write " + std::to_string(cut) + " (" + file + ")");
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TStoppingFs fs;
        fs.Cut = cut;
        fs.OnStop = [] { throw EDBEngineError(dbeIO, "No queda espacio en el disco"); };
        EXPECT_NE(Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); }), "ok");
        EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
    }
}

// A batch whose write fails at a table (a full disk, for that write only)
// puts back every table it wrote and makes sure of them on the disk before
// its journal goes: a machine that stops right after finds every table as
// before the batch, with no journal left to put them back.
TEST(DbfJournal, ABatchPutBackReachesTheDiskBeforeItsJournalGoes) {
    const TBatchStates& states = BatchStates();
    TTempFolder dir;
    PutFolder(states.Before, dir.Path());
    TStoppingFs fs;
    fs.Cut = int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    fs.OnStop = [] { throw EDBEngineError(dbeIO, "No queda espacio en el disco"); };
    const std::string outcome = Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); });
    EXPECT_NE(outcome, "ok");
    EXPECT_TRUE(JournalsIn(dir.Path()).empty());
    TTempFolder stopped;
    PutFolder(fs.Stopped([](const std::string&) { return true; }), stopped.Path());
    EXPECT_EQ(BatchOutcome(stopped.Path()), "before");
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A batch whose tables are written whole but whose journal the share will
// not remove marks the journal ended: once the program is gone, the next
// opening puts nothing back (the batch stays, as the program told its user)
// and removes it.
TEST(DbfJournal, AJournalTheShareWillNotRemoveIsMarkedEndedAndPutsNothingBack) {
    TTempFolder dir;
    PutFolder(BatchStates().Before, dir.Path());
    TPeer program([&](TPeer&) {
        TStoppingFs fs;
        fs.RemoveRefused = [](const std::string& N) { return IsJournal(N); };
        RunBatch(dir.Path(), fs, [] {});
    });
    ASSERT_EQ(program.Finish(), 0);
    ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u) << "the journal the share kept";
    EXPECT_EQ(BatchOutcome(dir.Path()), "after");
    EXPECT_TRUE(JournalsIn(dir.Path()).empty());
}

// A batch whose journal cannot be written (at its making, its body or its
// header: a full disk) writes nothing in any table, and says so; what was
// made of the journal goes at the next opening.
TEST(DbfJournal, ABatchWhoseJournalCannotBeWrittenWritesNoTable) {
    const TBatchStates& states = BatchStates();
    for (int cut = 1; cut <= 3; ++cut) {
        SCOPED_TRACE("refused at write " + std::to_string(cut) + " (" + states.Log[size_t(cut - 1)] + ")");
        ASSERT_TRUE(IsJournal(states.Log[size_t(cut - 1)]));
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TStoppingFs fs;
        fs.CrashAt(cut);
        fs.Refused = [](const std::string& N) { return IsJournal(N); };
        const std::string outcome = Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); });
        EXPECT_EQ(outcome,
                  std::to_string(dbeInterrupted) +
                      " No se ha guardado ning\xFAn cambio de este proceso (tablas tipos, tipgrup, "
                      "conex): no se ha podido escribir la copia de lo que iba a cambiar, que permite "
                      "deshacerlo si el programa se interrumpe (El programa se ha parado). Vuelva a "
                      "hacerlo.");
        EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
        EXPECT_EQ(BatchOutcome(dir.Path()), "before");
    }
}

// The same where the journal's making fails once and the program goes on
// (a share that refuses one write): no table is written, and nothing of the
// journal is left in the folder, under its name or the passing one.
TEST(DbfJournal, AJournalThatFailsOnceInALiveProgramLeavesNoFileBehind) {
    const TBatchStates& states = BatchStates();
    for (int cut = 1; cut <= 3; ++cut) {
        SCOPED_TRACE("refused at write " + std::to_string(cut) + " (" + states.Log[size_t(cut - 1)] + ")");
        TTempFolder dir;
        PutFolder(states.Before, dir.Path());
        TStoppingFs fs;
        fs.Cut = cut;
        fs.OnStop = [] { throw EDBEngineError(dbeIO, "No se puede escribir en la carpeta"); };
        const std::string outcome = Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
        EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
        EXPECT_TRUE(JournalsIn(dir.Path()).empty()) << JournalsIn(dir.Path()).front();
    }
}

// A batch whose write fails on a table, when a table it wrote before cannot
// be put back either (the share refuses its writes), says so, and keeps its
// journal: once the program has let go of the tables and they can be
// written again, their next opening puts every one back.
TEST(DbfJournal, ATableABatchCouldNotPutBackIsPutBackAtItsNextOpening) {
    const TBatchStates& states = BatchStates();
    TTempFolder dir;
    PutFolder(states.Before, dir.Path());
    TStoppingFs fs;
    fs.CrashAt(int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1);
    fs.Refused = [](const std::string& N) {
        return N == "tipos.dbf" || N == "tipgrup.dbf" || N == "tipgrup.dbt";
    };
    const std::string outcome = Outcome([&] { RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); }); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
    EXPECT_NE(outcome.find("no se ha podido deshacer lo ya escrito en la tabla tipos,"), std::string::npos)
        << outcome;
    EXPECT_EQ(JournalsIn(dir.Path()).size(), 1u);
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A journal its writer never finished (killed while it was made, before its
// name said it was whole: no table was touched yet) goes at the next
// opening, and no table is written. Where the share will not remove it,
// the opening goes on all the same and leaves it for a later one.
TEST(DbfJournal, AJournalNeverFinishedGoesWithoutATableWritten) {
    const TBatchStates& states = BatchStates();
    ASSERT_TRUE(states.Log[0].ends_with(".jrn.new")) << states.Log[0];
    ASSERT_TRUE(states.Log[2].ends_with(".jrn")) << states.Log[2];
    for (const int cut : {2, 3})  // its body, and its name
        for (const bool kept : {false, true}) {
            SCOPED_TRACE("killed at write " + std::to_string(cut) + " (" + states.Log[size_t(cut - 1)] + ")" +
                         (kept ? ", its removal refused" : ""));
            TTempFolder dir;
            TStoppingFs fs;
            CrashBatch(dir.Path(), fs, cut);
            ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
            ASSERT_TRUE(JournalsIn(dir.Path()).front().ends_with(".jrn.new"));
            TStoppingFs opening;
            opening.Arm(dir.Path());
            if (kept) opening.RemoveRefused = [](const std::string& N) { return IsJournal(N); };
            TDbfTable::Open(dir / "tipgrup", dbfReadOnly, &opening);
            // One write: the journal removed (or tried).
            ASSERT_EQ(opening.Log.size(), 1u);
            EXPECT_TRUE(IsJournal(opening.Log[0])) << opening.Log[0];
            EXPECT_EQ(JournalsIn(dir.Path()).size(), kept ? 1u : 0u);
            EXPECT_EQ(BatchTableFiles(dir.Path()), states.BeforeFiles);
            EXPECT_TRUE(TDbfTable::TakeHalfBatchNotices(dir.Path()).empty());
        }
}

// A journal under its name was whole when it was named: one whose bytes are
// other now (a byte flipped, its end cut) was damaged since, and says
// nothing sure of what its batch wrote. It acts on nothing, stays where it
// is, and the opening tells the user, naming it.
TEST(DbfJournal, AJournalDamagedSinceActsOnNothingAndIsTold) {
    const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
        {"a byte of its body flipped", [](std::string& B) { B[B.size() - 40] ^= 0x40; }},
        {"a byte of its header flipped", [](std::string& B) { B[40] ^= 0x01; }},
        {"its end cut", [](std::string& B) { B.resize(B.size() - 7); }},
    };
    for (const auto& [damage, make] : damages) {
        SCOPED_TRACE(damage);
        TTempFolder dir;
        const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(dir.Path());
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        const std::string name = JournalsIn(dir.Path()).front();
        std::string bytes = ReadBytes(dir / name);
        make(bytes);
        WriteBytes(dir / name, bytes);
        TStoppingFs opening;
        opening.Arm(dir.Path());
        TDbfTable::Open(dir / "tipgrup", dbfReadOnly, &opening);
        EXPECT_TRUE(opening.Log.empty()) << opening.Log.front();
        EXPECT_EQ(JournalsIn(dir.Path()), std::vector<std::string>{name});
        for (const auto& [file, content] : half)
            if (!IsJournal(file)) {
                EXPECT_EQ(ReadBytes(dir / file), content) << file;
            }
        const std::vector<AnsiString> told = TDbfTable::TakeHalfBatchNotices(dir.Path());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("hay un fichero " + name), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("est\xE1 da\xF1"
                               "ado: no se ha hecho nada con \xE9l"),
                  std::string::npos)
            << told[0];
        EXPECT_TRUE(TDbfTable::TakeHalfBatchNotices(dir.Path()).empty()) << "told once";
    }
}

// A rollback stopped at any of its writes, by a kill or by a machine that
// stops (the tables holding only what was synced), is done at the next
// opening: every table as before the batch.
TEST(DbfJournal, ARollBackStoppedHalfWayIsDoneAtTheNextOpening) {
    const TBatchStates& states = BatchStates();
    TTempFolder crashed;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(crashed.Path());
    ASSERT_NE(BatchTableFiles(crashed.Path()), states.BeforeFiles);
    int writes = 0;
    {
        TTempFolder probe;
        PutFolder(half, probe.Path());
        TStoppingFs fs;
        fs.Arm(probe.Path());
        TDbfTable::Open(probe / "tipgrup", dbfReadOnly, &fs);
        writes = fs.Mutations;
        EXPECT_EQ(BatchTableFiles(probe.Path()), states.BeforeFiles);
    }
    ASSERT_GT(writes, 5);
    const std::pair<const char*, std::function<bool(const std::string&)>> disks[] = {
        {"killed", [](const std::string&) { return false; }},
        {"the tables as synced",
         [](const std::string& N) { return N.ends_with(".dbf") || N.ends_with(".dbt"); }},
    };
    // Stopped at each write, and right after the last (the journal gone).
    for (int cut = 1; cut <= writes + 1; ++cut) {
        TTempFolder dir;
        PutFolder(half, dir.Path());
        TStoppingFs fs;
        fs.Arm(dir.Path());
        fs.CrashAt(cut);
        Outcome([&] { TDbfTable::Open(dir / "tipgrup", dbfReadOnly, &fs); });
        for (const auto& [disk, lost] : disks) {
            SCOPED_TRACE("stopped at write " + std::to_string(cut) + " of " + std::to_string(writes) + ", " +
                         disk);
            TTempFolder after;
            PutFolder(fs.Stopped(lost), after.Path());
            EXPECT_EQ(BatchOutcome(after.Path()), "before");
        }
    }
}

// The journal of a program that is still writing its batch is left alone
// by another program's opening, even on a share without a lock service
// (the program's number tells that it lives): there, where no lock keeps
// the opening out of the tables being written, the opening of one of them
// is refused as being written; the batch then ends whole.
TEST(DbfJournal, AJournalOfAProgramStillWritingIsLeftAlone) {
    const TBatchStates& states = BatchStates();
    const int pause =
        int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    ASSERT_LT(pause, states.JournalGone);
    TTempFolder dir;
    PutFolder(states.Before, dir.Path());
    TPeer program([&](TPeer& P) {
        TStoppingFs fs;
        fs.Cut = pause;
        fs.OnStop = [&] {
            P.Say("paused");
            P.Hear();
        };
        RunBatch(dir.Path(), fs, [&] { fs.Arm(dir.Path()); });
        P.Say("written");
    });
    ASSERT_EQ(program.Hear(), "paused");
    ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
    const std::map<std::string, std::string> half = FolderBytes(dir.Path());
    ASSERT_NE(BatchTableFiles(dir.Path()), states.BeforeFiles);
    TNoLocksFs noLocks;
    EXPECT_EQ(Code(Outcome([&] { TDbfTable::Open(dir / "tipos", dbfReadOnly, &noLocks); })),
              std::to_string(dbeBusy));
    EXPECT_EQ(FolderBytes(dir.Path()), half);
    program.Say("go on");
    EXPECT_EQ(program.Hear(), "written");
    EXPECT_EQ(program.Finish(), 0);
    EXPECT_EQ(BatchOutcome(dir.Path()), "after");
}

// A journal whose writer holds its lock (a program of another machine,
// whose number tells nothing here) is left alone; once the lock is free,
// the next opening puts the tables back.
TEST(DbfJournal, AJournalWhoseWriterHoldsItsLockIsLeftAlone) {
    TTempFolder dir;
    CrashAtTheJournalsRemoval(dir.Path());
    ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
    // No process has that number here.
    const std::string elsewhere = dir / "tipos.dbf.999999999_0badcafe.jnl";
    std::filesystem::rename(dir / JournalsIn(dir.Path()).front(), elsewhere);
    const std::map<std::string, std::string> half = FolderBytes(dir.Path());
    {
        auto writer = TDbfFileSystem::Native().Open(elsewhere, true);
        ASSERT_TRUE(writer->Lock(1, dbfLockExclusive));  // the write slot, as a table's writer holds it
        TDbfTable::Open(dir / "tipos", dbfReadOnly);
        EXPECT_EQ(FolderBytes(dir.Path()), half);
    }
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A journal whose number another process of this machine took after its
// writer was killed (a number the system gives again) is put back at the
// next opening, on a share with locks and on one without; the journal of
// a living writer is left alone (above).
TEST(DbfJournal, AJournalWhoseNumberAnotherProcessTookIsPutBack) {
    TLivingProcess other;
    const std::string pid = std::to_string(other.Pid());
    TNoLocksFs noLocks;
    for (TDbfFileSystem* fs : {&TDbfFileSystem::Native(), static_cast<TDbfFileSystem*>(&noLocks)}) {
        SCOPED_TRACE(fs == &noLocks ? "a share without locks" : "a share with locks");
        TTempFolder dir;
        CrashAtTheJournalsRemoval(dir.Path());
        ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
        std::filesystem::rename(dir / JournalsIn(dir.Path()).front(),
                                dir / ("tipos.dbf." + pid + "_0badcafe.jnl"));
        TDbfTable::Open(dir / "tipos", dbfReadOnly, fs);
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
        EXPECT_EQ(BatchTableFiles(dir.Path()), BatchStates().BeforeFiles);
    }
    EXPECT_EQ(other.Finish(), 0);
}

// A journal one of whose tables another program of ours is writing is left
// for later, and the opening is refused as busy, naming that table, with
// nothing written; once that program has let go, the opening puts every
// table back.
TEST(DbfJournal, AnOpeningWhoseJournalsTableAnotherProgramWritesIsBusy) {
    TTempFolder dir;
    const std::map<std::string, std::string> half = CrashAtTheJournalsRemoval(dir.Path());
    TPeer writer([&](TPeer& P) {
        // Held without an opening, which would put the journal back first.
        const auto claim = TDbfTable::Claim(dir / "tipgrup");
        P.Say("writing");
        P.Hear();
    });
    ASSERT_EQ(writer.Hear(), "writing");
    const std::string outcome = Outcome([&] { TDbfTable::Open(dir / "tipos", dbfReadOnly); });
    EXPECT_EQ(Code(outcome), std::to_string(dbeBusy)) << outcome;
    EXPECT_NE(outcome.find("otro programa escribe la tabla tipgrup"), std::string::npos) << outcome;
    EXPECT_EQ(FolderBytes(dir.Path()), half);
    writer.Say("done");
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(BatchOutcome(dir.Path()), "before");
}

// A table of a hot journal that is no longer the file the batch wrote is not
// put back, the others are: one another program of ours wrote since (its
// row kept), another copy of the table put in its place (its own table id
// in the header), one made anew with other fields.
TEST(DbfJournal, ATableChangedSinceIsNotPutBack) {
    const TBatchStates& states = BatchStates();
    const std::pair<const char*, std::function<void(const std::string&)>> changes[] = {
        {"written by another program of ours",
         [](const std::string& Dir) {
             TPeer other([&](TPeer& P) {
                 auto t = TDbfTable::Open(Dir + "/tipos");  // the journal's program lives
                 AppendRow(*t, {{"N", "70"}, {"NOMBRE", "suyo"}});
                 P.Say("written");
             });
             EXPECT_EQ(other.Hear(), "written");
             EXPECT_EQ(other.Finish(), 0);
         }},
        {"another copy put in its place",
         [](const std::string& Dir) {
             std::string bytes = ReadBytes(Dir + "/tipos.dbf");
             bytes[16] = char(bytes[16] ^ 1);
             WriteBytes(Dir + "/tipos.dbf", bytes);
         }},
        {"made anew with other fields",
         [](const std::string& Dir) {
             TDbfTable::Create(Dir + "/tipos", {{"N", 'N', 4, 0}}, {});
         }},
    };
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        TTempFolder dir;
        CrashAtTheJournalsRemoval(dir.Path());
        make(dir.Path());
        const std::string tipos = ReadBytes(dir / "tipos.dbf");
        RowsOfTheBatch(dir.Path());
        EXPECT_TRUE(JournalsIn(dir.Path()).empty());
        EXPECT_EQ(ReadBytes(dir / "tipos.dbf"), tipos);
        for (const char* file : {"tipgrup.dbf", "tipgrup.dbt", "conex.dbf", "conex.dbt"})
            EXPECT_EQ(ReadBytes(dir / file), states.BeforeFiles.at(file)) << file;
    }
}

// Another dBase program, which knows nothing of our journal, writes a table
// the killed batch left half done, before our next opening: what it wrote
// survives the rollback, and the rest of the batch is put back around it a
// record at a time. A record of the batch's it wrote over, and rows or
// memos it added after the batch's, are left as it left them, and the
// opening names them to the user; a row beside the batch's writes needs
// nothing; the other tables are put back whole.
TEST(DbfJournal, AnotherProgramsChangeAfterTheKillSurvivesTheRollBack) {
    const TBatchStates& states = BatchStates();
    const int tipgrupWritten =
        int(std::find(states.Log.begin(), states.Log.end(), "tipgrup.dbf") - states.Log.begin()) + 1;
    const std::pair<const char*, int> kills[] = {{"killed before tipgrup was written", tipgrupWritten},
                                                 {"killed at the journal's removal", states.JournalGone}};
    struct TCase {
        const char* Table;
        std::vector<std::string> Steps;
        const char* Row;    // as the tables, opened anew, show it
        bool AppendedKept;  // the batch's rows appended to tipos stay
        const char* Told;   // what the opening names as left ("": nothing)
    };
    const TCase cases[] = {
        {"tipos",
         {"update:3:NALUM=77"},
         "3:3|tipo 3|77",
         false,
         "en la tabla tipos, la fila (N 3, NOMBRE tipo 3, NALUM 30)."},
        {"tipos", {"update:30:NOMBRE=suyo"}, "30:30|suyo|30", false, ""},
        {"tipos",
         {"append:N=70,NOMBRE=suyo"},
         ":70|suyo|",
         true,
         "en la tabla tipos, las filas a\xF1"
         "adidas al final."},
        {"tipgrup",
         {"update:5:NOTA=suya"},
         "5:5|A|45|suya",
         false,
         "en la tabla tipgrup, los memos a\xF1"
         "adidos al final."},
        {"tipgrup",
         {"update:2:GRUPO=Z"},
         "2:2|Z|90|contados de nuevo",
         false,
         "en la tabla tipgrup, la fila (N 2, GRUPO A, NALUM 45) y los memos a\xF1"
         "adidos al final."},
        {"tipgrup",
         {"update:2:GRUPO=Z,NOTA=suya"},
         "2:2|Z|90|suya",
         false,
         "en la tabla tipgrup, la fila (N 2, GRUPO A, NALUM 45) y los memos a\xF1"
         "adidos al final."},
    };
    for (const char* writer : OtherWriters) {
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        for (const auto& [kill, cut] : kills)
            for (const TCase& c : cases) {
                // tipgrup is not written yet: the batch's memos are not there.
                if (std::string(c.Table) == "tipgrup" && cut == tipgrupWritten) continue;
                SCOPED_TRACE(std::string(writer) + ", " + kill + ", " + c.Steps.front() + " in " + c.Table);
                TTempFolder dir;
                TStoppingFs fs;
                CrashBatch(dir.Path(), fs, cut);
                ASSERT_EQ(JournalsIn(dir.Path()).size(), 1u);
                OtherWriterWritesNow(writer, dir / (std::string(c.Table) + ".dbf"), c.Steps);
                const std::string rows = RowsOfTheBatch(dir.Path());
                EXPECT_TRUE(JournalsIn(dir.Path()).empty());
                EXPECT_NE(rows.find(c.Row), std::string::npos) << rows;
                EXPECT_EQ(rows.find("order:"), std::string::npos) << rows;
                for (const char* table : BatchTables) {
                    if (table == std::string(c.Table)) continue;
                    const std::string name = std::string(table) + ".dbf";
                    EXPECT_EQ(ReadBytes(dir / name), states.BeforeFiles.at(name)) << name;
                }
                // The batch's changes of tipos are undone around that row.
                EXPECT_NE(rows.find("52:52|tipo 52|30"), std::string::npos) << rows;
                EXPECT_NE(rows.find("7:7|tipo 7|30"), std::string::npos) << rows;
                EXPECT_EQ(rows.find("62|nuevo|90") != std::string::npos, c.AppendedKept) << rows;
                // tipgrup's count and note as before, but for that program's note
                // (or its row 2, where it wrote over the batch's).
                if (std::string(c.Table) == "tipgrup") {
                    if (std::string(c.Row).rfind("2:", 0) != 0) {
                        EXPECT_NE(rows.find("2:2|A|45|nota 2"), std::string::npos) << rows;
                    }
                    EXPECT_EQ(rows.find("|B|90|"), std::string::npos) << rows;
                }
                const std::vector<AnsiString> told = TDbfTable::TakeHalfBatchNotices(dir.Path());
                if (*c.Told == 0) {
                    EXPECT_TRUE(told.empty()) << told.front();
                } else {
                    ASSERT_EQ(told.size(), 1u);
                    EXPECT_NE(
                        told[0].find("Se ha deshecho, salvo lo que otro programa escribi\xF3 despu\xE9s "
                                     "encima, que queda como lo dej\xF3 ese programa: " +
                                     std::string(c.Told)),
                        std::string::npos)
                        << told[0];
                }
            }
    }
}

// What a batch's end makes or cuts goes, or comes back, when it is put back:
// the memo file of a table that had none yet (it had no rows), the records
// past the count a table's file held (no rows: another program dropped them
// by lowering the count) where the file is cut after the rows the batch
// appends, and the flags of the indexed fields of a table another program
// made anew beside its index (none flagged, nor the production index), which
// the batch's session writes. Put back by the next opening (the program
// stopped once every table was written) or by the batch itself (the write of
// its rows refused).
TEST(DbfJournal, WhatABatchMadeOrCutIsPutBack) {
    TTempFolder made;
    TDbfTable::Create(made / "t", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}}, {});
    std::filesystem::remove(made / "t.dbt");
    TTempFolder cut;
    TDbfTable::Create(cut / "t", {{"N", 'N', 4, 0}}, {});
    {
        auto t = TDbfTable::Open(cut / "t");
        for (int n = 1; n <= 5; ++n) AppendRow(*t, {{"N", std::to_string(n)}});
    }
    std::string counted = ReadBytes(cut / "t.dbf");
    counted[4] = 3;
    WriteBytes(cut / "t.dbf", counted);
    TTempFolder anew;
    TDbfTable::Create(anew / "t", {{"N", 'N', 4, 0}, {"NOMBRE", 'C', 10, 0}}, {{"NOMBRE", "NOMBRE"}});
    {
        // None of our marks in the header, no field flagged.
        std::string bytes = ReadBytes(anew / "t.dbf");
        std::fill(bytes.begin() + 12, bytes.begin() + 29, '\0');
        for (size_t at = 32; bytes[at] != '\x0D'; at += 32) bytes[at + 30] = bytes[at + 31] = '\0';
        WriteBytes(anew / "t.dbf", bytes);
    }
    const struct {
        const char* What;
        const TTempFolder* Before;
        int HeaderWrites;  // the session's, on the .dbf before its rows
    } cases[] = {
        {"its memo file made", &made, 1},
        {"records past the count cut", &cut, 1},
        {"its indexed fields flagged", &anew, 2},  // the fields' descriptors, then the header
    };
    for (const auto& [what, before, headerWrites] : cases) {
        const bool memo = before == &made;
        const std::map<std::string, std::string> files = FolderBytes(before->Path());
        const auto run = [&](const TTempFolder& At, TStoppingFs& Fs) {
            PutFolder(files, At.Path());
            Outcome([&] {
                auto t = TDbfTable::Open(At / "t", dbfReadWrite, &Fs);
                t->BeginHold(true);
                std::vector<char> row = Row(*t, {{"N", "9"}});
                const TDbfMemoTexts note{{1, "la primera"}};
                t->Append(row.data(), memo ? &note : nullptr);
                Fs.Arm(At.Path());
                t->EndHold();
            });
        };
        TStoppingFs written;
        {
            TTempFolder probe;
            run(probe, written);
        }
        int removal = 0, rows = 0;
        for (size_t w = 0, dbf = 0; w < written.Log.size(); ++w) {
            if (IsJournal(written.Log[w])) removal = int(w) + 1;
            if (written.Log[w] == "t.dbf" && ++dbf == size_t(headerWrites) + 1) rows = int(w) + 1;
        }
        for (const bool stopped : {true, false}) {
            SCOPED_TRACE(std::string(what) +
                         (stopped ? ", stopped at the journal's removal" : ", the rows' write refused"));
            TTempFolder at;
            TStoppingFs fs;
            if (stopped) {
                fs.CrashAt(removal);
            } else {
                fs.CrashAt(rows);
                fs.Refused = [](const std::string&) { return false; };
            }
            run(at, fs);
            EXPECT_EQ(JournalsIn(at.Path()).size(), stopped ? 1u : 0u);
            if (memo) {
                EXPECT_EQ(FileExists(at / "t.dbt"), stopped) << "made before the journal goes";
            }
            auto t = TDbfTable::Open(at / "t", dbfReadOnly);
            EXPECT_EQ(ReadBytes(at / "t.dbf"), files.at("t.dbf"));
            EXPECT_FALSE(FileExists(at / "t.dbt"));
        }
    }
}

// A batch that changes a few rows of a large table journals those rows'
// runs, not the table.
TEST(DbfJournal, ABatchOfAFewRowsOfALargeTableJournalsTheirRuns) {
    TTempFolder dir;
    TDbfTable::Create(dir / "alum", {{"N", 'N', 6, 0}, {"NOMBRE", 'C', 40, 0}, {"GRUPO", 'C', 2, 0}},
                      {{"N", "N"}});
    {
        auto t = TDbfTable::Open(dir / "alum");
        t->BeginHold(true);
        for (int n = 1; n <= 3000; ++n) {
            std::vector<char> row =
                Row(*t, {{"N", std::to_string(n)}, {"NOMBRE", "alumno " + std::to_string(n)}});
            t->Append(row.data());
        }
        t->EndHold();
    }
    TStoppingFs fs;
    uintmax_t journal = 0;
    fs.OnStop = [&] { journal = std::filesystem::file_size(dir / JournalsIn(dir.Path()).front()); };
    fs.Cut = 4;  // the first write of the table: the journal is whole
    auto t = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
    t->BeginHold(true);
    for (uint32_t r : {10u, 2900u}) {
        const std::vector<char> row = RecordOf(*t, r);
        t->Update(r, WithText(*t, row, "GRUPO", "B").data(), row.data());
    }
    std::vector<char> added = Row(*t, {{"N", "3001"}});
    t->Append(added.data());
    fs.Arm(dir.Path());
    t->EndHold();
    EXPECT_EQ(fs.Log[size_t(fs.Cut - 1)], "alum.dbf");
    EXPECT_GT(std::filesystem::file_size(dir / "alum.dbf"), 100000u);
    EXPECT_GT(journal, 0u);
    EXPECT_LT(journal, 1024u);
}

}  // namespace JournalFixture

namespace JournalFixture {

// What a batch's end sums in pieces (the rows it appends with what lay past
// them, zeros before the memos it adds) is what a put back sums of the file
// in one piece: one sum of the same bytes however they are cut, and another
// for bytes that differ in one of them or in their length.
TEST(DbfJournal, ASumOfBytesInPiecesIsTheSumOfThemWhole) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes.push_back(char(i * 37 + 11));
    const TDbfSum whole = TDbfSum::Of(bytes);
    for (const size_t cut : {0, 1, 7, 8, 9, 63, 64, 150, 299, 300})
        for (const size_t second : {size_t(0), size_t(3), size_t(16)}) {
            const size_t other = std::min(bytes.size(), cut + second);
            const std::string_view v(bytes);
            EXPECT_EQ(TDbfSum::Of({v.substr(0, cut), v.substr(cut, other - cut), v.substr(other)}), whole)
                << cut << " " << second;
        }
    for (size_t at = 0; at < bytes.size(); at += 13) {
        std::string changed = bytes;
        changed[at] ^= 0x20;
        EXPECT_NE(TDbfSum::Of(changed), whole) << at;
    }
    EXPECT_NE(TDbfSum::Of(bytes + std::string(1, '\0')), whole);
    EXPECT_NE(TDbfSum::Of(std::string(8, '\0')), TDbfSum::Of(std::string(16, '\0')));
}

}  // namespace JournalFixture

namespace JournalFixture {

// A batch's end killed at each of its writes in turn, then another dBase
// program changes a row the batch never touched, and adds one: at the next
// opening that program's writes are all there, every other table is as
// before the batch or every table as after it, each order follows the rows,
// and whatever of the batch stays under that program's writes is told.
TEST(DbfJournal, AKillAtAnyWriteThenAnotherProgramsWritesKeepThemAndTheRestWholeOrNone) {
    const TBatchStates& states = BatchStates();
    for (const char* writer : OtherWriters) {
        ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
        for (int cut = 1; cut <= states.Mutations; ++cut) {
            SCOPED_TRACE(std::string(writer) + ", killed at write " + std::to_string(cut) + " of " +
                         std::to_string(states.Mutations) + " (" + states.Log[size_t(cut - 1)] + ")");
            TTempFolder dir;
            TStoppingFs fs;
            CrashBatch(dir.Path(), fs, cut);
            OtherWriterWritesNow(writer, dir / "tipos.dbf",
                                 {"update:30:NOMBRE=suyo", "append:N=70,NOMBRE=suya"});
            const std::string rows = RowsOfTheBatch(dir.Path());
            EXPECT_TRUE(JournalsIn(dir.Path()).empty());
            EXPECT_NE(rows.find("30:30|suyo|30"), std::string::npos) << rows;
            EXPECT_NE(rows.find(":70|suya|"), std::string::npos) << rows;
            EXPECT_EQ(rows.find("order:"), std::string::npos) << rows;
            // The others: all before, or (the journal gone) all after.
            bool before = true;
            for (const char* file : {"tipgrup.dbf", "tipgrup.dbt", "conex.dbf", "conex.dbt"})
                before = before && ReadBytes(dir / file) == states.BeforeFiles.at(file);
            const bool after = rows.find("9:9|B|90|") != std::string::npos &&
                               rows.find("x3|de nuevo x3") != std::string::npos;
            EXPECT_TRUE(before != after) << rows;
            // tipos as before but for that program's row and its own, or as after.
            const bool tiposBefore = rows.find("52:52|tipo 52|30") != std::string::npos;
            EXPECT_EQ(tiposBefore, before) << rows;
            const std::vector<AnsiString> told = TDbfTable::TakeHalfBatchNotices(dir.Path());
            // What the batch appended to tipos stays under that program's row, told.
            if (before && rows.find("61|nuevo|90") != std::string::npos) {
                ASSERT_EQ(told.size(), 1u) << rows;
                EXPECT_NE(told[0].find("en la tabla tipos, las filas a\xF1"
                                       "adidas al final"),
                          std::string::npos)
                    << told[0];
            }
        }
    }
}

}  // namespace JournalFixture
