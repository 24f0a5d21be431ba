// Reading a table's structure, measuring its end, loading its state, and
// mending a table that is not open.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"

using namespace DbfParts;

namespace DbfParts {

namespace {
// What the first read of a table's structure takes: the header and a field
// list of up to 126 fields.
constexpr uint64_t HeadReadBytes = 4096;
}  // namespace

void ReadStructure(TDbfTableState& S, uint64_t Size, bool* Rewritten) {
    const std::string& Path = S.Path;
    S.Fields.clear();
    S.FieldsByName.clear();
    S.RepeatedField = -1;
    S.TableId = 0;
    S.Generation = 0;
    const uint64_t size = Size;
    // The header and, in the same read, the field list of a table of up to
    // some hundred fields; a longer list's rest is read after it.
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(size, HeadReadBytes)));
    const size_t got = size < 32 ? 0 : S.File->Read(0, head.data(), head.size());
    if (got < 32) DbfRaiseDamaged(Path, "el fichero es demasiado corto para ser una tabla");
    std::memcpy(S.Header.data(), head.data(), 32);
    const uint8_t* h = S.Header.data();
    if (!KnownVersion(h[0])) DbfRaiseDamaged(Path, "no es una tabla dBase (byte de versi\xF3n)");
    S.Count = DbfGet32(h + 4);
    S.HeaderLength = DbfGet16(h + 8);
    S.RecordLength = DbfGet16(h + 10);
    if (S.HeaderLength < 33 || uint64_t(S.HeaderLength) > size)
        DbfRaiseDamaged(Path, "la longitud de la cabecera no es v\xE1lida");
    if (S.RecordLength < 1) DbfRaiseDamaged(Path, "la longitud de los registros no es v\xE1lida");
    std::vector<uint8_t> area(size_t(S.HeaderLength) - 32);
    const size_t had = std::min(got, size_t(S.HeaderLength)) - 32;
    std::memcpy(area.data(), head.data() + 32, had);
    if (had < area.size() &&
        S.File->Read(32 + had, area.data() + had, area.size() - had) != area.size() - had)
        DbfRaiseDamaged(Path, "la cabecera est\xE1 cortada");

    size_t fieldCount = 0;
    while (true) {
        size_t at = 32 * fieldCount;
        if (at >= area.size()) DbfRaiseDamaged(Path, "la lista de campos no tiene marca de fin");
        if (area[at] == 0x0D) break;
        if (at + 32 > area.size()) DbfRaiseDamaged(Path, "la lista de campos no tiene marca de fin");
        ++fieldCount;
    }
    if (fieldCount == 0) DbfRaiseDamaged(Path, "la tabla no tiene campos");
    S.Descriptors.assign(area.begin(), area.begin() + ptrdiff_t(32 * fieldCount));
    S.StructureSum.reset();

    bool strict =
        (h[0] == VersionPlain || h[0] == VersionWithMemo) && size_t(S.HeaderLength) == 32 * fieldCount + 33;
    // Some writers keep a wide character field's high length byte in its
    // decimals byte, in any layout (Perl XBase in the plain one): it is read
    // so only where the widths as they stand do not make the record's
    // length. Where they do, that byte is no part of a width (the other
    // readers read such a field at its width too).
    int plainLength = 1;
    for (size_t i = 0; i < fieldCount; ++i) plainLength += S.Descriptors[32 * i + 16];
    const bool wideInDecimals = plainLength != S.RecordLength;
    int offset = 1;
    for (size_t i = 0; i < fieldCount; ++i) {
        const uint8_t* d = S.Descriptors.data() + 32 * i;
        TDbfFieldDef f;
        size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        f.Name = Trim(std::string_view(reinterpret_cast<const char*>(d), n));
        if (f.Name.empty()) DbfRaiseDamaged(Path, "un campo no tiene nombre");
        f.Type = char(d[11]);
        f.Length = d[16];
        f.Decimals = d[17];
        if (f.Type == 'C' && f.Decimals != 0 && wideInDecimals) {
            f.Length |= f.Decimals << 8;
            f.Decimals = 0;
        }
        if (!ValidFieldName(f.Name) || !ValidWidth(f.Type, f.Length, f.Decimals)) strict = false;
        f.Offset = offset;
        offset += f.Length;
        S.Fields.push_back(f);
    }
    if (offset != S.RecordLength)
        DbfRaiseDamaged(Path, "los anchos de los campos no suman la longitud de los registros");

    if (Rewritten) *Rewritten = false;
    if (h[24] == OwnMark[0] && h[25] == OwnMark[1]) {
        // A file of ours: its structure must be exactly as written (but for
        // the code page, which another program may set).
        if (!strict || !StructureMatches(h, S.Descriptors)) {
            if (!Rewritten) DbfRaiseDamaged(Path, "la cabecera no corresponde a su lista de campos");
            *Rewritten = true;
        } else {
            S.TableId = DbfGet32(h + 16);
            S.Generation = DbfGet16(h + 12);
        }
    }
    S.Strict = strict;
    S.StaleMark = S.TableId != 0 && h[14] != 0;
}

// How the end of the state's file (after ReadStructure) stands against the
// header's count.
TDbfTableEnd MeasureFileEnd(TDbfTableState& S, uint64_t Size) {
    TDbfTableEnd end;
    end.Fields = S.Fields;
    end.Counted = S.Count;
    const uint64_t header = uint64_t(S.HeaderLength), length = uint64_t(S.RecordLength);
    if (header + uint64_t(S.Count) * length > Size) end.Held = uint32_t((Size - header) / length);
    else end.Held = RecordsHeld(*S.File, uint32_t(header), uint32_t(length), Size, S.Count);
    const uint64_t last = header + uint64_t(end.Held) * length;
    uint8_t after = 0;
    end.Whole = Size == last || (Size == last + 1 && S.File->Read(last, &after, 1) == 1 && after == 0x1A);
    return end;
}

namespace {

// The bytes of a whole file, summed: what tells two looks at a file apart
// when its size, time and header stay (a pack moving its rows in place).
uint64_t FileSum(TDbfFile& File, uint64_t Size) {
    std::string chunk(RunMost, '\0');
    uint32_t sum = 2166136261u;
    for (uint64_t at = 0; at < Size;) {
        const size_t got = File.Read(at, chunk.data(), size_t(std::min<uint64_t>(RunMost, Size - at)));
        if (got == 0) break;
        sum = DbfChecksum(chunk.data(), got, sum);
        at += got;
    }
    return (Size << 32) ^ sum;
}

}  // namespace

TDbfTableEnd SettledEnd(TDbfTableState& S, uint64_t& Size, uint64_t& Modified, bool* Rewritten) {
    uint64_t previous = 0, previousModified = 0;
    for (size_t look = 0;; ++look) {
        std::tie(Size, Modified) = S.File->SizeAndModified();
        std::optional<EDBEngineError> damage;
        TDbfTableEnd end;
        try {
            ReadStructure(S, Size, Rewritten);
            end = MeasureFileEnd(S, Size);
            end.Rewritten = Rewritten && *Rewritten;
            if (!end.Damaged() && !end.Rewritten) return end;
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode() != dbeDamaged) throw;
            damage = e;
        }
        // What another program is writing changes between two looks; what
        // stays is the file as it is. A pack may write rows back in place
        // with the bytes they had: its write still moves the file's time,
        // which only a write moves (a time that stays tells nothing: a coarse
        // clock keeps it through a write).
        const uint64_t sum = FileSum(*S.File, Size);
        if (look > 0 && sum == previous && Modified == previousModified) {
            if (damage) throw *damage;
            return end;
        }
        if (look == std::size(SettlePauses)) RaiseBusy(S.Path);
        previous = sum;
        previousModified = Modified;
        S.Fs->Pause(SettlePauses[look]);
    }
}

std::unique_ptr<TDbfTableState> LoadState(TDbfFileSystem& Fs, const std::string& Path, bool Writable) {
    auto state = std::make_unique<TDbfTableState>();
    TDbfTableState& S = *state;
    S.Fs = &Fs;
    S.Path = Path;
    S.Writable = Writable;
    const std::vector<std::string> names = RollBackJournals(Fs, Path);
    S.File = Fs.Open(Path, Writable);
    TReadLock lock(S, dbfLockShared);
    uint64_t size = 0, modified = 0;
    const TDbfTableEnd end = SettledEnd(S, size, modified, nullptr);
    // The rows are those the header counts: whole records past them are no
    // rows (another program removed them by lowering the count); a count
    // past the end of the file is damage.
    if (end.Held < end.Counted)
        DbfRaiseDamaged(Path, "el n\xFAmero de registros de la cabecera pasa del final del fichero");
    S.Count = end.Counted;

    const bool hasMemo =
        std::any_of(S.Fields.begin(), S.Fields.end(), [](const TDbfFieldDef& F) { return F.Type == 'M'; });
    // Versions 0x30 to 0x32 and 0xF5 keep their memos in a file of another
    // layout (.fpt), which this engine does not read: the table is not
    // damaged for that, and its memos are not written over in ours.
    if (hasMemo &&
        (S.Header[0] == 0x30 || S.Header[0] == 0x31 || S.Header[0] == 0x32 || S.Header[0] == 0xF5)) {
        const std::string fpt = FindCompanion(Fs, Path, "fpt");
        DbfRaise(dbeNotSupported, "La tabla " + DbfTableName(Path) + " guarda sus memos en el fichero " +
                                      Quoted(fpt.empty() ? CompanionPath(Path, "fpt") : fpt) +
                                      ", de un formato que este programa no lee.");
    }
    if (hasMemo) {
        std::string memo = FindCompanion(Fs, Path, "dbt");
        S.MemoHome = memo.empty() ? CompanionPath(Path, "dbt") : memo;
        S.MemoPath = S.MemoHome;
        const bool strictMemo = S.TableId != 0, level4 = S.Header[0] == VersionLevel4Memo;
        std::unique_ptr<TDbfMemo> m;
        if (!memo.empty()) m = std::make_unique<TDbfMemo>(Fs.Open(memo, Writable), strictMemo, level4);
        bool belongs = m && (S.TableId == 0 || m->TableId() == 0 || m->TableId() == S.TableId);
        if (!belongs) {
            std::string stray = FindStray(Fs, Path, "dbt", S.TableId);
            if (!stray.empty()) {
                m = std::make_unique<TDbfMemo>(Fs.Open(stray, Writable), strictMemo, level4);
                S.MemoPath = stray;
                belongs = true;
            }
        }
        if (belongs) S.Memo = std::move(m);
        // Without records there is nothing to lose: a memo file of its own is made on the first memo.
        else if (S.Count > 0)
            DbfRaiseDamaged(Path, m ? "su fichero de memos es de otra tabla" : "falta su fichero de memos");
    }
    SetUpOrders(S, size, modified);
    S.KnowFile(size, modified, false);
    if (Writable) S.TryMoveCompanionsHome(&names);
    return state;
}

}  // namespace DbfParts

TDbfTableEnd TDbfTable::MeasureEnd(const std::string& Path, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string real = Find(Path, &fs);
    if (real.empty()) DbfRaise(dbeNotFound, "No existe la tabla " + Quoted(Path));
    TDbfTableState S;
    S.Fs = &fs;
    S.Path = real;
    RollBackJournals(fs, real);
    S.File = fs.Open(real, false);
    TReadLock lock(S, dbfLockShared);
    uint64_t size = 0, modified = 0;
    bool rewritten = false;
    return SettledEnd(S, size, modified, &rewritten);
}

namespace {

// The state of a table that is not open in this program, for a mending of
// its file: the table taken (dbeInUse while another program writes it),
// nothing read yet.
void ClaimToMend(TDbfTableState& S, TDbfFileSystem& Fs, const std::string& Path) {
    std::string real = TDbfTable::Find(Path, &Fs);
    if (real.empty()) DbfRaise(dbeNotFound, "No existe la tabla " + Quoted(Path));
    if (OpenInstance(Fs, real)) DbfRaise(dbeTableOpen, "La tabla " + Quoted(real) + " est\xE1 abierta");
    S.Fs = &Fs;
    S.Path = real;
    S.File = ClaimTable(Fs, real);
    if (!S.File) DbfRaise(dbeReadOnly, "La tabla " + Quoted(real) + " es de solo lectura");
}

}  // namespace

void TDbfTable::AcceptStructure(const std::string& Path, TDbfFileSystem* Fs) {
    TDbfTableState S;
    ClaimToMend(S, Fs ? *Fs : TDbfFileSystem::Native(), Path);
    TReadLock lock(S, dbfLockExclusive);
    uint64_t size = 0, modified = 0;
    bool rewritten = false;
    SettledEnd(S, size, modified, &rewritten);
    if (!rewritten) return;
    // Without the mark the file is another program's: its index is rebuilt
    // from the rows, and its next write session makes it ours again, with
    // a table id and a checksum of the structure as it is now.
    const uint8_t none[2] = {0, 0};
    S.File->Write(24, none, sizeof none);
}

std::optional<uint32_t> TDbfTable::RepairEnd(const std::string& Path,
                                             const std::function<void(const std::string&)>& SetAside,
                                             TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    TDbfTableState S;
    ClaimToMend(S, fs, Path);
    TReadLock lock(S, dbfLockExclusive);
    // Never a table another program is writing: its end is measured as it
    // stays across looks (dbeBusy while it changes).
    uint64_t size = 0, modified = 0;
    bool rewritten = false;
    const TDbfTableEnd end = SettledEnd(S, size, modified, &rewritten);
    if (!end.Damaged()) return std::nullopt;
    // The rows: the records the header counts that the file holds whole;
    // what lies past them (part of a record, records no count shows) is no
    // row. They go into a new file, never into this one: the program whose
    // write left it so (a copy that stalled) may go on writing it, and its
    // rows would land past the count. The new file is whole on the disk
    // before it takes the table's name.
    const uint32_t rows = std::min(end.Held, end.Counted);
    const uint64_t last = uint64_t(S.HeaderLength) + uint64_t(rows) * uint64_t(S.RecordLength);
    const std::string side = SidePath(S.Path);
    auto made = fs.CreateNew(side);
    if (!made) DbfRaise(dbeIO, "No se puede crear el fichero " + Quoted(side) + ": ya existe");
    try {
        std::string run(RunMost, '\0');
        for (uint64_t at = 0; at < last;) {
            const size_t want = size_t(std::min<uint64_t>(RunMost, last - at));
            if (S.File->Read(at, run.data(), want) != want) RaiseBusy(S.Path);
            made->Write(at, run.data(), want);
            at += want;
        }
        std::array<uint8_t, 32> h = S.Header;
        DbfPutToday(h.data() + 1);
        DbfPut32(h.data() + 4, rows);
        made->Write(1, h.data() + 1, 7);
        const uint8_t mark = 0x1A;
        made->Write(last, &mark, 1);
        made->Sync();
        made.reset();
        // The former file goes aside whole, under the claim; the new one
        // takes the name only where no other program put a table since.
        SetAside(S.Path);
        if (!DbfRenameNew(fs, side, S.Path))
            DbfRaise(dbeTableExists, "Otro programa ha puesto otra tabla en el lugar de " + Quoted(S.Path));
    } catch (...) {
        made.reset();
        try {
            fs.Remove(side);
        } catch (...) {
        }
        throw;
    }
    fs.SyncFolder(DbfFolderOf(S.Path));
    return rows;
}
