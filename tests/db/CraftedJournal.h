#pragma once
// Batches' journals as another program could put them in a data folder
// (a careless one, a hostile user's, or a program of ours killed half way
// through its batch's end): this version's layout, and the one before it,
// written from their description, byte by byte, as an outside writer
// would, not by the engine's own code.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbfPutBack.h"

// A file as a crafted journal keeps it: its size and its regions (At; the
// kind, 1 running to the end, 2 the header's date; the bytes as they
// were; the sums the batch leaves there; of a run, the sum of each record).
struct TCraftedRegion {
    uint64_t At = 0;
    uint8_t Kind = 0;
    std::string Before;
    std::vector<TDbfSum> Batch, Records;
};
struct TCraftedFile {
    bool Kept = true;     // false: named, and nothing of it kept
    bool Absent = false;  // the batch made the file
    uint64_t Size = 0;
    std::vector<TCraftedRegion> Regions;
};
struct TCraftedTable {
    std::string Dbf;  // as the journal names it
    TCraftedFile DbfUndo;
    std::string Memo;  // none when empty
    TCraftedFile MemoUndo;
};

// A journal of this version (or, Older, of the version before it, whose
// header is 32 bytes and whose regions keep no record's sum) holding
// Tables, whole; its writer Identity (older versions' sum of its process,
// 0 where they could not tell), and no process of its own. After: bytes
// its body holds past its last table, its sums and length counting them.
std::string CraftedJournal(const std::vector<TCraftedTable>& Tables, bool Older = false,
                           uint64_t Identity = 0, const std::string& After = "");
// A journal's name whose writer's process number is this process's, or
// Pid's (the writer is judged by its lock, which nobody holds).
std::string CraftedJournalName(const std::string& Table, bool Older = false, long Pid = 0);
// What a batch's journal keeps of the table in the file Dbf (named Name in
// the journal) to put records back: its header's layout as it is now, and
// each record given (its number, and its bytes as they were before the
// batch) as the batch "wrote" it, as the file holds it now, so that the
// table holds only the batch's writes.
// Older: the sums an older version's journal keeps.
TCraftedTable CraftedPutBack(const std::string& Dbf, const std::string& Name,
                             const std::vector<std::pair<uint32_t, std::string>>& Records,
                             bool Older = false);
