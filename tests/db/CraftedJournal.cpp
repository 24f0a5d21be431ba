/*
 * Builds a journal as raw bytes: TBytesOut serialises the crafted tables into a body, and
 * CraftedJournal puts before it a header with the body's checksum and length. CraftedPutBack makes
 * one such table from a real file; its Older must match the one given to CraftedJournal, since it
 * picks the sum used.
 */
#include "tests/db/CraftedJournal.h"

#include <unistd.h>

#include "platform/db/DbfInternal.h"
#include "tests/support/FileBytes.h"

namespace {

class TBytesOut {
public:
    std::string Bytes;
    void U8(uint8_t V) { Bytes.push_back(char(V)); }
    void U32(uint32_t V) {
        // Lowest byte first on any machine: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) U8(uint8_t(V >> (8 * i)));
    }
    void U64(uint64_t V) {
        U32(uint32_t(V));
        U32(uint32_t(V >> 32));
    }
    void Text(const std::string& V) {
        U64(V.size());
        Bytes += V;
    }
    void Sum(const TDbfSum& V) {
        U64(V.Length);
        U32(V.First);
        U32(V.Second);
    }
    void File(const TCraftedFile& F, bool Older) {
        // Kept is tested first, so a file not kept gives 0 even when Absent is set.
        U8(!F.Kept ? 0 : F.Absent ? 3 : 1);
        U64(F.Size);
        U64(F.Regions.size());
        for (const TCraftedRegion& r : F.Regions) {
            U64(r.At);
            U8(r.Kind);
            Text(r.Before);
            U64(r.Batch.size());
            for (const TDbfSum& b : r.Batch) Sum(b);
            if (Older) continue;
            U64(r.Records.size());
            for (const TDbfSum& b : r.Records) Sum(b);
        }
    }
};

}  // namespace

std::string CraftedJournal(const std::vector<TCraftedTable>& Tables, bool Older, uint64_t Identity,
                           const std::string& After) {
    TBytesOut body;
    body.U32(uint32_t(Tables.size()));
    for (const TCraftedTable& t : Tables) {
        body.Text(t.Dbf);
        body.File(t.DbfUndo, Older);
        body.U8(t.Memo.empty() ? 0 : 1);
        if (!t.Memo.empty()) {
            body.Text(t.Memo);
            body.File(t.MemoUndo, Older);
        }
    }
    body.Bytes += After;
    TBytesOut head;
    head.Bytes = "ZDBJOURN";
    head.U32(Older ? 2 : 3);
    head.U32(DbfChecksum(body.Bytes.data(), body.Bytes.size()));
    head.U64(body.Bytes.size());
    head.U64(Identity);
    if (!Older) {
        // The fields so far fill 8 + 4 + 4 + 8 + 8 = 32 bytes. Zeros extend them to 96, the
        // checksum of those 96 goes right after, outside what it sums, and zeros end the header at
        // 128.
        head.Bytes.resize(96, '\0');
        head.U32(DbfChecksum(head.Bytes.data(), 96));
        head.Bytes.resize(128, '\0');
    }
    return head.Bytes + body.Bytes;
}

std::string CraftedJournalName(const std::string& Table, bool Older, long Pid) {
    return Table + ".dbf." + std::to_string(Pid != 0 ? Pid : long(::getpid())) + "_0badcafe" +
           (Older ? ".jnl" : ".jrn");
}

TCraftedTable CraftedPutBack(const std::string& Dbf, const std::string& Name,
                             const std::vector<std::pair<uint32_t, std::string>>& Records, bool Older) {
    const auto sum = [&](std::string_view Bytes) {
        return Older ? TDbfSum::OfOlder(Bytes) : TDbfSum::Of(Bytes);
    };
    const std::string bytes = ReadBytes(Dbf);
    const uint64_t header = TableHeaderLength(bytes);
    const uint64_t length = TableRecordLength(bytes);
    TCraftedTable t;
    t.Dbf = Name;
    t.DbfUndo.Size = bytes.size();
    t.DbfUndo.Regions.push_back({8, 0, bytes.substr(8, 24), {}, {}});
    for (const auto& [recNo, before] : Records) {
        // Record numbers start at 1: with a 97-byte header and 20-byte records, record 3 begins at
        // 97 + 2 * 20 = 137.
        const uint64_t at = header + (recNo - 1) * length;
        const std::string now = bytes.substr(size_t(at), size_t(length));
        std::string was = before;
        // Shorter bytes are padded with spaces and longer ones cut, so the region covers exactly
        // one record.
        was.resize(size_t(length), ' ');
        t.DbfUndo.Regions.push_back({at, 0, was, {sum(now)}, {sum(now)}});
    }
    return t;
}
