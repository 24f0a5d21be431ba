// Putting back what a batch wrote (see DbfPutBack.h).
#include "platform/db/DbfPutBack.h"

#include <algorithm>

#include "platform/db/DbfFile.h"
#include "platform/db/DbfInternal.h"

namespace {

// Bytes put back at Offset of File, where the file holds others now.
void PutBack(TDbfFile& File, uint64_t Offset, const std::string& Bytes) {
    if (DbfParts::ReadAt(File, Offset, Bytes.size()) != Bytes) File.Write(Offset, Bytes.data(), Bytes.size());
}

// What lies in File from a region running to the end; false when the file
// ends before the region begins or holds more than any of its steps.
bool ReadToEnd(TDbfFile& File, const TDbfRegion& Region, std::string& Now) {
    const uint64_t size = File.Size();
    uint64_t most = Region.Before.size();
    for (const TDbfSum& b : Region.Batch) most = std::max(most, b.Length);
    if (size < Region.At || size - Region.At > most) return false;
    Now = DbfParts::ReadAt(File, Region.At, size - Region.At);
    return true;
}

TDbfSum SumOf(const TDbfPutBack& P, std::string_view Bytes) {
    return P.Older ? TDbfSum::OfOlder(Bytes) : TDbfSum::Of(Bytes);
}

bool BatchLeft(const TDbfPutBack& P, const TDbfRegion& R, std::string_view Now) {
    return std::find(R.Batch.begin(), R.Batch.end(), SumOf(P, Now)) != R.Batch.end();
}

// The body of a table the batch emptied (Tail), which another program
// added rows to since: its rows as they were (those its count, Count,
// kept) go back before the rows that program added (the batch's own rows
// dropped), and the count is theirs and those. False where what lies there
// is not whole records, or holds no row of another program (it is then the
// batch's, cut short).
bool PutBackBeforeTheirs(TDbfFile& File, const TDbfPutBack& P, const TDbfRegion& Tail,
                         const TDbfRegion& Count, uint64_t Header, size_t Length, TDbfLeft& Left) {
    if (Count.Before.size() != 4 || Tail.At != Header) return false;
    // What lies there is read whole: no more than a table's file holds.
    const uint64_t size = File.Size();
    if (size < Tail.At || size - Tail.At > DbfParts::MaxTableFile) return false;
    const std::string now = DbfParts::ReadAt(File, Tail.At, size - Tail.At);
    uint8_t counted[4] = {};
    if (File.Read(4, counted, 4) != 4) return false;
    const uint64_t rows = std::min<uint64_t>(DbfGet32(counted), now.size() / Length);
    const std::string_view past = std::string_view(now).substr(size_t(rows * Length));
    if (!(past.empty() || past == "\x1A" || past.size() % Length == 0)) return false;
    // The batch writes its rows at once, from the first: where they are
    // there, that program's follow them.
    std::string_view theirs = std::string_view(now).substr(0, size_t(rows * Length));
    if (!Tail.Records.empty() && Tail.Records.front().Length <= theirs.size() &&
        SumOf(P, theirs.substr(0, size_t(Tail.Records.front().Length))) == Tail.Records.front())
        theirs.remove_prefix(size_t(Tail.Records.front().Length));
    if (theirs.empty()) return false;
    const uint32_t before = DbfGet32(reinterpret_cast<const uint8_t*>(Count.Before.data()));
    const size_t kept = std::min(Tail.Before.size() / Length, size_t(before)) * Length;
    std::string body = Tail.Before.substr(0, kept) + std::string(theirs);
    body.push_back(0x1A);
    File.Truncate(Tail.At);
    File.Write(Tail.At, body.data(), body.size());
    uint8_t total[4];
    DbfPut32(total, uint32_t(kept / Length + theirs.size() / Length));
    File.Write(4, total, 4);
    Left.Merged = true;
    Left.Kept = uint32_t(theirs.size() / Length);
    return true;
}

}  // namespace

TDbfSum TDbfSum::Of(std::initializer_list<std::string_view> Pieces) {
    TDbfWordSum sum;
    for (const std::string_view piece : Pieces) sum.Add(piece.data(), piece.size());
    const auto [first, second] = sum.Value();
    return {sum.Length(), first, second};
}

TDbfSum TDbfSum::OfOlder(std::string_view Bytes) {
    return {Bytes.size(), DbfChecksum(Bytes.data(), Bytes.size()),
            DbfChecksum(Bytes.data(), Bytes.size(), 0x9E3779B9u)};
}

namespace DbfParts {

std::string ReadAt(TDbfFile& File, uint64_t Offset, uint64_t Count) {
    std::string bytes(size_t(Count), '\0');
    bytes.resize(Count == 0 ? 0 : File.Read(Offset, bytes.data(), bytes.size()));
    return bytes;
}

void PutBackFile(TDbfFile& File, const TDbfPutBack& Undo) {
    // What runs to the end is cut at its start and written again: a put
    // back stopped between the two leaves nothing there, which the next one
    // takes for its own.
    for (const TDbfRegion& r : Undo.Regions) {
        if (!r.ToEnd) continue;
        std::string now;
        if (ReadToEnd(File, r, now) && now == r.Before) continue;
        File.Truncate(r.At);
        if (!r.Before.empty()) File.Write(r.At, r.Before.data(), r.Before.size());
    }
    // The runs, then the header last.
    for (auto r = Undo.Regions.rbegin(); r != Undo.Regions.rend(); ++r)
        if (!r->ToEnd) PutBack(File, r->At, r->Before);
    if (File.Size() != Undo.Size) File.Truncate(Undo.Size);
}

bool HoldsOnlyTheBatch(TDbfFile& File, const TDbfPutBack& Undo) {
    for (const TDbfRegion& r : Undo.Regions) {
        if (r.AnyNow) continue;
        std::string now;
        if (r.ToEnd) {
            if (!ReadToEnd(File, r, now)) return false;
            if (now.empty()) continue;
        } else {
            now = ReadAt(File, r.At, r.Before.size());
        }
        if (!HeldAsBeforeOrByTheBatch(Undo, r, now)) return false;
    }
    return true;
}

TDbfLeft PutBackWhereOurs(TDbfFile& File, const TDbfPutBack& Undo, uint64_t Header, size_t Length, bool Whole,
                          bool MemoOurs) {
    TDbfLeft left;
    const TDbfRegion* count = nullptr;
    if (Length > 0)
        for (const TDbfRegion& r : Undo.Regions)
            if (!r.ToEnd && r.At == 4 && r.Before.size() == 4) count = &r;
    for (const TDbfRegion& r : Undo.Regions) {
        if (!r.ToEnd) continue;
        std::string now;
        const bool read = ReadToEnd(File, r, now);
        if (read && now == r.Before) {
            // The batch wrote there, and another program has taken it away
            // or moved it among its rows (a pack).
            if (Whole && !r.Batch.empty() && !BatchLeft(Undo, r, now)) left.End = true;
            continue;
        }
        // A put back of a batch that may have stopped anywhere (its own
        // too) that was cut there and stopped before its write.
        if (read && now.empty() && !Whole) {
            if (!r.Before.empty()) File.Write(r.At, r.Before.data(), r.Before.size());
            continue;
        }
        if (!read || !HeldAsBeforeOrByTheBatch(Undo, r, now)) {
            if (r.Emptied && count && MemoOurs &&
                PutBackBeforeTheirs(File, Undo, r, *count, Header, Length, left))
                continue;
            left.End = true;
            continue;
        }
        File.Truncate(r.At);
        if (!r.Before.empty()) File.Write(r.At, r.Before.data(), r.Before.size());
    }
    for (auto r = Undo.Regions.rbegin(); r != Undo.Regions.rend(); ++r) {
        if (r->ToEnd || (left.Merged && &*r == count)) continue;
        const std::string now = ReadAt(File, r->At, r->Before.size());
        if (now == r->Before) continue;
        // What lies past the file's end now is nothing the batch left: the
        // file was cut since (and a put back never makes a file longer
        // there).
        if (now.size() < r->Before.size()) {
            if (r->At >= Header && Length > 0)
                for (size_t i = 0; i < r->Records.size(); ++i)
                    if (SumOf(Undo, std::string_view(r->Before).substr(i * Length, Length)) != r->Records[i])
                        left.Records.emplace_back(&*r, i);
            continue;
        }
        if (r->At >= Header && Length > 0 && r->Records.size() * Length == r->Before.size()) {
            for (size_t i = 0; i < r->Records.size(); ++i) {
                const size_t at = i * Length;
                const std::string_view before = std::string_view(r->Before).substr(at, Length);
                const std::string_view is =
                    at + Length <= now.size() ? std::string_view(now).substr(at, Length) : std::string_view();
                // A record between the batch's changes holds nothing of its.
                if (SumOf(Undo, before) == r->Records[i] || is == before) continue;
                if (SumOf(Undo, is) == r->Records[i]) File.Write(r->At + at, before.data(), Length);
                else left.Records.emplace_back(&*r, i);
            }
            continue;
        }
        if (!left.End && (r->AnyNow || HeldAsBeforeOrByTheBatch(Undo, *r, now)))
            File.Write(r->At, r->Before.data(), r->Before.size());
    }
    // Rows appended by the batch go. A file shorter than the journal says
    // stays so: the region to the end, which every batch keeps, has put its
    // tail back already, and a journal without one (made by hand, or
    // damaged) would only lengthen the table with zeros.
    if (!left.End && !left.Merged && File.Size() > Undo.Size) File.Truncate(Undo.Size);
    return left;
}

std::string LeftText(const TDbfLeft& Dbf, const TDbfLeft& Memo, uint64_t Header, size_t Length,
                     const std::function<std::string(std::string_view)>& RowName) {
    std::vector<std::string> parts;
    for (const auto& [region, i] : Dbf.Records) {
        const std::string& bytes =
            region->Written.size() == region->Before.size() ? region->Written : region->Before;
        std::string name = RowName(std::string_view(bytes).substr(i * Length, Length));
        if (name.empty()) name = " " + std::to_string((region->At - Header) / Length + i + 1);
        parts.push_back("la fila" + name);
    }
    if (Dbf.End)
        parts.push_back("las filas a\xF1"
                        "adidas al final");
    if (Dbf.Merged)
        parts.push_back("las filas que ten\xED"
                        "a antes de vaciarla, que vuelven a estar delante de " +
                        (Dbf.Kept == 1 ? std::string("la que otro programa a\xF1"
                                                     "adi\xF3 despu\xE9s")
                                       : "las " + std::to_string(Dbf.Kept) +
                                             " que otro programa a\xF1"
                                             "adi\xF3 despu\xE9s"));
    if (Memo.End)
        parts.push_back("los memos a\xF1"
                        "adidos al final");
    return ListText(parts);
}

std::string ListText(const std::vector<std::string>& Parts) {
    std::string text;
    for (size_t i = 0; i < Parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == Parts.size() ? " y " : ", ") + Parts[i];
    return text;
}

bool HeldAsBeforeOrByTheBatch(const TDbfPutBack& Undo, const TDbfRegion& Region, std::string_view Now) {
    return Now == Region.Before || BatchLeft(Undo, Region, Now);
}

}  // namespace DbfParts
