// dBase level-4 tables: opening, creating, records, fields and the upkeep of
// their orders and production index.
//
// Two programs on one table. A school works from several machines on one
// shared folder, so a table may be open in several programs at once. Each
// program keeps one state per table (every holder in it shares that state)
// and uses two advisory locks on the .dbf (TDbfFile::Lock: fcntl record
// locks, which also reach the server of an NFS or SMB share):
// - The write lock (slot 1, exclusive) is one program's write session. It is
//   taken at the first write, not at the open: the program opens most tables
//   read-write only to browse them, and two users must both be able to keep
//   their screens open. It is kept until the session's flush (Flush, or the
//   close by the last holder). Another program's write meanwhile is refused
//   before any file is touched (dbeInUse). A writer taking the lock first
//   takes in what the previous writer left, so that it never appends over
//   another's rows or keeps an order that no longer fits.
// - The read lock (slot 0) keeps a program from taking in half a change. A
//   writer holds it exclusive over each change (a record and the header that
//   counts it; the index and the header at the flush); a reader holds it
//   shared while it re-reads the header and reloads its orders. Both hold it
//   for a moment only, so the other side waits for it instead of failing.
// - Slot 2 is a program's claim on a table for as long as it works on it,
//   which the engine itself neither takes nor looks at (DbfWorkLock.h).
// - The rule every write keeps: a write lands on a record only when the
//   file, read at that moment under the lock, holds at that record the row
//   the writer read there. An edit or a deletion reads its record from the
//   file (past the cache: one read) and compares it with the row the caller
//   read (TDbfTable::Update, Delete); a batch reads every record it changed
//   when it ends, a run at a time (EndHolds); a write by bookmark compares
//   with the row the bookmark read (the data-set layer gives it). Nothing
//   else decides that a write is safe: the cache, the file's size and its
//   modification time can tell the engine that it must look again, never
//   that it need not (a FAT stick's clock keeps one time for two seconds, a
//   rewrite in place keeps the size, and a write of another program can land
//   between ours and our next look at the file). The one window the rule
//   cannot close is a program that takes no locks writing between our read
//   of a record and our write of it (for an append, between our measure of
//   where the records end and our write there).
// - A program takes in another's changes (the header, or the .dbf's size or
//   modification time, differ from what it last saw) when it opens the table,
//   when a cursor goes to First or Last or refreshes its record (Refresh
//   reads its record from the file as well), when it takes the write lock,
//   and whenever a write finds its record otherwise than the cache held it:
//   it drops its cached blocks, re-reads the header and reloads its orders
//   (from the .mdx when its stamp fits the table, else from the rows). Rows
//   another writer appends show there before that writer's flush too: a
//   record is whole before the header counts it. A header that counts more
//   records than the file holds yet (a writer caught between its count and
//   its row), or a file shorter than its header (one being written anew),
//   is not taken in: a reader keeps its view, a write is refused (dbeBusy)
//   and nothing is written.
// - A write of another program in the tick of the file's known time (a
//   coarse clock keeps one time for a tick's writes, and a write may land
//   right after ours, before we take the file's time) keeps that time, the
//   size and, in place, the header: no look can tell it. A state that took
//   a time not yet a tick old by the time of day owes a reading of the rows
//   (RowsOwed): a reader's first look once that tick is over, and a flush
//   before it writes the index at once, reads every record from the file, a
//   run at a time, and compares it with the view (the cached records byte
//   for byte, every record by its keys and its deletion mark); a file that
//   differs is taken in from its rows. Within the tick a reader may show
//   the rows as they were, as it would had the other program written a
//   moment after its look. A write needs no such reading: it compares what
//   it replaces with the file. Left open: the index a flush writes is
//   stamped with the file's time, so a write of another program in the
//   very tick of that flush is not told by the stamp to a program that
//   opens the table once the tick is over (its rows are read from the file,
//   its keys from the index).
// - Other dBase programs take none of these locks and write whenever they
//   like, also while our write session is open. So a session looks at the
//   file too before each change outside a hold, when a hold begins and when
//   it ends, before its flush writes the index, and whenever a cursor goes
//   to First or Last or refreshes its record: their rows are appended after
//   (an append measures where the file's records end right before it
//   writes, and whole records past the count are rows being added), what
//   they rewrote or deleted is compared before a row is written back, a
//   table they emptied is taken as empty, and the index is made again from
//   the rows before it is written. After each change outside a hold the
//   session takes the size and time its own writes left.
// - A look is one stat of the path (the file's size and modification time,
//   and whether the path still names the file this state has open) and one
//   read of the header with its field descriptors, every time: the header
//   carries the count of rows, and in our tables the count of write
//   sessions and their stale mark, which another program of ours changes
//   whenever it writes, whatever the clock. It is taken under the lock the
//   change takes anyway, once for a change made of several calls.
// - A look that finds the path naming another file or none (the table
//   replaced, moved or deleted), or another layout (version, header or
//   record length, or the fields' names, types, widths and decimals), loses
//   the state (Loss): each write is refused from then on, naming the table
//   (dbeReplaced, dbeRelaid), nothing more is written to the file (neither
//   its header nor its index, which goes in by name and would land on the
//   other table's), and nothing more is taken in; reads go on from what the
//   state holds. The next opening of the table makes a new state on the file
//   in its place. A header of ours that carries another table's id, or that
//   lost our mark, at the same file (another table copied over it, or a
//   program that cleared the reserved bytes: the header cannot tell which)
//   is taken in as the table it is now: the session that began on the other
//   ends without another byte written, and a write that compares no row
//   with the file (an append, an emptying, a batch) is refused once,
//   dbeReplaced; the next write is on the rows as they are now. Other header
//   bytes another program sets without changing the layout (the code page,
//   the date, reserved bytes) are taken in with the header.
// - A batch (a hold) writes nothing until it ends: its rows, deletions,
//   appends and memos wait in the state, which shows them to every cursor
//   and read, and nothing is looked at again meanwhile. The end reads each
//   row it changed from the file, a run at a time, and compares it with the
//   row its first change began from, in every table of the batch
//   (EndHolds): only when all are as read are its memos written (after
//   what the memo file holds then, its pointer right after them), then its
//   runs of records (the records between two changed ones with the bytes
//   just read), its appended rows after the records the file holds then,
//   and the counts; otherwise nothing of it, in any table, and the end
//   raises dbeInterrupted naming the row. A batch that is never ended (its
//   holder raised) writes nothing. A read in a batch of a record the file
//   no longer holds (another program packed or emptied it) stops the batch
//   with dbeInterrupted, and its end refuses it: its view is no longer the
//   file, and what it made of its rows may be made of other rows.
// - A write session writes its first bytes (the header's stale mark and
//   session count) right before the first write of its first change, so a
//   change refused, or a batch dropped, leaves the file as it found it.
// - A reader's move that reads a record the file no longer holds (another
//   program shrank it: a pack, an emptying) takes the shrink in and is made
//   again, as the next look would (TDbfTableState::TakeInShrink).
// - A batch of work holds its tables (BeginHold) and keeps the read lock
//   for its whole length: exclusive on a table it writes (its write session
//   open from the start), shared on one it only reads. Other programs of
//   ours read the batch only whole. A batch takes its tables in the order of
//   their paths (TTableHold) and touches no other, so two batches never
//   wait for each other in a ring.
// - fcntl locks belong to the process and go when any descriptor of the file
//   is closed in it: a state keeps its .dbf open for its whole life, and the
//   file layer keeps other descriptors of a locked file open until the lock
//   goes.
// - Side files (a new .mdx written aside, the files of a table being made)
//   carry the process in their name, so two programs never write one. The
//   write lock is also taken while a table is replaced, deleted or renamed.
// - The .mdx stamp keeps the .dbf's modification time: a program that knows
//   nothing of the stamp and rewrites a record in place (same count, same
//   size, perhaps the same header) in a later tick than the stamp's still
//   makes the index untrusted (in the same tick, see above). An index
//   stamped by an engine that did not yet look at the file during its own
//   write sessions (the older mark of the stamp) may hold such a row's old
//   key under a stamp that fits: it is never trusted, and is written anew by
//   the next program that opens the table for writing.
#include "platform/db/DbfTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"

using namespace DbfParts;

// --- errors ---

void DbfRaise(int Code, const AnsiString& Text) { throw EDBEngineError(Code, Text); }

void DbfRaiseDamaged(const std::string& Path, const AnsiString& What) {
    throw EDBEngineError(dbeDamaged, "El fichero " + Quoted(Path) +
                                         " est\xE1 da\xF1"
                                         "ado: " +
                                         What);
}

AnsiString DbfTableName(const std::string& Path) { return FromUtf8(DbfNameOf(StripExtension(Path))); }

AnsiString DbfErrorText(int Code) {
    switch (Code) {
    case dbeNotFound: return "La tabla no existe";
    case dbeDamaged:
        return "La tabla o su \xEDndice est\xE1n da\xF1"
               "ados";
    case dbeIO: return "Error al leer o escribir un fichero";
    case dbeReadOnly: return "La tabla es de solo lectura";
    case dbeFieldNotFound: return "No existe el campo";
    case dbeBadDefinition: return "Definici\xF3n de campo o de \xEDndice no v\xE1lida";
    case dbeValueRange: return "El valor no cabe en el campo";
    case dbeTableOpen: return "La tabla est\xE1 abierta";
    case dbeTableExists: return "La tabla ya existe";
    case dbeFilterSyntax: return "Expresi\xF3n de filtro no v\xE1lida";
    case dbeBadKey: return "Valor de clave no v\xE1lido";
    case dbeNotSupported: return "Operaci\xF3n no admitida";
    case dbeInUse: return "La tabla est\xE1 siendo usada por otro usuario";
    case dbeReplaced: return "La tabla ha sido sustituida por otro programa";
    case dbeRowChanged: return "La fila ya no es la que se ley\xF3";
    case dbeRelaid: return "Otro programa ha cambiado los campos de la tabla";
    case dbeInterrupted: return "Otro programa ha escrito en la tabla durante los cambios";
    case dbeBusy: return "Otro programa est\xE1 escribiendo la tabla";
    default: return "Error " + std::to_string(Code) + " del motor de datos";
    }
}

// --- values and kinds ---

TDbfValue TDbfValue::FromText(std::string_view S) { return TDbfValue{Text, AnsiString(S), 0, false}; }
TDbfValue TDbfValue::FromNumber(double V) { return TDbfValue{Number, {}, V, false}; }
TDbfValue TDbfValue::FromBoolean(bool V) { return TDbfValue{Boolean, {}, 0, V}; }
TDbfValue TDbfValue::FromDate(double DayNumber) { return TDbfValue{Date, {}, DayNumber, false}; }

TDbfFieldSpec DbfFieldSpecFor(const AnsiString& Name, TDbfKind Kind, int Size) {
    switch (Kind) {
    case TDbfKind::String: return {Name, 'C', Size, 0};
    case TDbfKind::SmallInt:
    case TDbfKind::Word: return {Name, 'N', 6, 0};
    case TDbfKind::Integer:
    case TDbfKind::AutoInc: return {Name, 'N', 11, 0};
    case TDbfKind::Float:
    case TDbfKind::Currency: return {Name, 'N', 20, 4};
    case TDbfKind::BCD: return {Name, 'N', 20, Size};
    case TDbfKind::Boolean: return {Name, 'L', 1, 0};
    case TDbfKind::Date: return {Name, 'D', 8, 0};
    case TDbfKind::Memo: return {Name, 'M', 10, 0};
    case TDbfKind::Time:
    case TDbfKind::DateTime: break;
    }
    DbfRaise(dbeNotSupported,
             "Campo " + Name + ": una tabla dBase de nivel 4 no tiene campos de hora ni de fecha y hora");
}

TDbfKind DbfKindOf(const TDbfFieldDef& Field) {
    switch (Field.Type) {
    case 'N':
    case 'F': return TDbfKind::Float;
    case 'L': return TDbfKind::Boolean;
    case 'D': return TDbfKind::Date;
    case 'M': return TDbfKind::Memo;
    default: return TDbfKind::String;
    }
}

// --- opening and managing tables ---

TDbfTable::TDbfTable(std::unique_ptr<TDbfTableState> State) : FState(std::move(State)) {
    FState->Owner = this;
}

TDbfTable::~TDbfTable() {
    try {
        // A batch never ended writes nothing: none of it, or all.
        if (FState->Holds > 0) {
            FState->DropPending();
            FState->Holds = 0;
        }
        Flush();
    } catch (...) {
        // Nothing is lost: the stale mark stays set and the next open rebuilds the index.
    }
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.expired() ? registry.erase(it) : std::next(it);
}

std::string TDbfTable::Find(const std::string& Path, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string name = DbfNameOf(Path);
    if (name.empty()) return "";
    if (name.find('.') == std::string::npos) name += ".dbf";
    return DbfFindFile(fs, DbfFolderOf(Path), name);
}

std::shared_ptr<TDbfTable> TDbfTable::Open(const std::string& Path, TDbfOpenMode Mode, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string real = Find(Path, &fs);
    if (real.empty()) DbfRaise(dbeNotFound, "No existe la tabla " + Quoted(Path));
    bool writable = Mode == dbfReadWrite;
    if (writable && !fs.IsWritable(real))
        DbfRaise(dbeReadOnly, "La tabla " + Quoted(real) + " es de solo lectura");
    auto open = OpenInstance(fs, real);
    // A state whose file is no longer the table (another program put a new
    // file in its place, or changed its layout) stays with its holders; an
    // opening takes the table as it is now.
    if (open && open->State().Loss == TDbfTableState::TLoss::None && open->State().File->Replaced())
        open->State().Loss = TDbfTableState::TLoss::Replaced;
    if (open && open->State().Loss == TDbfTableState::TLoss::None) {
        TDbfTableState& S = open->State();
        if (writable && !S.Writable) {
            S.File = fs.Open(S.Path, true);
            S.Cache.Drop();
            if (S.Memo) S.OpenMemo(true);
            S.Writable = true;
            S.TryMoveCompanionsHome();
        }
        return open;
    }
    auto table = std::make_shared<TDbfTable>(LoadState(fs, real, writable));
    Registry()[{&fs, Normalize(real)}] = table;
    return table;
}

void TDbfTable::Create(const std::string& Path, const std::vector<TDbfFieldSpec>& Fields,
                       const std::vector<TDbfIndexSpec>& Indexes, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    auto bad = [](const AnsiString& Text) { DbfRaise(dbeBadDefinition, Text); };
    if (Fields.empty()) bad("Una tabla necesita al menos un campo");
    if (Fields.size() > 255) bad("Una tabla dBase tiene como mucho 255 campos");
    std::vector<TDbfFieldDef> defs;
    int offset = 1;
    bool hasMemo = false;
    for (const TDbfFieldSpec& spec : Fields) {
        if (!ValidFieldName(spec.Name)) bad("Nombre de campo no v\xE1lido: '" + spec.Name + "'");
        TDbfFieldDef f{UpperCase(spec.Name), char(AsciiUpper(spec.Type)), spec.Length, spec.Decimals, offset};
        if (!ValidWidth(f.Type, f.Length, f.Decimals))
            bad("Tipo o ancho no v\xE1lido para el campo " + f.Name + " (" + std::string(1, f.Type) + " " +
                std::to_string(f.Length) + "," + std::to_string(f.Decimals) + ")");
        for (const auto& other : defs)
            if (other.Name == f.Name) bad("Nombre de campo repetido: '" + f.Name + "'");
        hasMemo |= f.Type == 'M';
        offset += f.Length;
        defs.push_back(f);
    }
    if (offset > 4000) bad("Un registro dBase ocupa como mucho 4000 bytes");
    if (Indexes.size() > size_t(MdxMaxTags))
        bad("Un fichero de \xEDndices dBase tiene como mucho 47 etiquetas");
    std::vector<std::unique_ptr<TDbfOrdering>> orders;
    for (const TDbfIndexSpec& spec : Indexes) {
        std::string name = UpperCase(spec.Name);
        if (name.empty() || name.size() > 10 || !ValidFieldName(name))
            bad("Nombre de \xEDndice no v\xE1lido: '" + spec.Name + "'");
        for (const auto& o : orders)
            if (o->Name == name) bad("Nombre de \xEDndice repetido: '" + spec.Name + "'");
        AnsiString why;
        auto o = MakeOrdering(defs, spec, true, why);
        if (!o) bad("\xCDndice " + spec.Name + ": " + why);
        orders.push_back(std::move(o));
    }

    std::string name = DbfNameOf(Path);
    if (name.empty()) bad("Una tabla necesita un nombre");
    std::string target =
        DbfFolderOf(Path) + "/" + (name.find('.') == std::string::npos ? name + ".dbf" : name);
    std::string existing = Find(Path, &fs);
    std::unique_ptr<TDbfFile> claim;
    if (!existing.empty()) {
        if (OpenInstance(fs, existing))
            DbfRaise(dbeTableOpen, "La tabla " + Quoted(existing) + " est\xE1 abierta");
        claim = ClaimTable(fs, existing);
        target = existing;  // replace that very file, whatever its letter case
    }
    std::string dbtPath = FindCompanion(fs, target, "dbt"), mdxPath = FindCompanion(fs, target, "mdx");
    if (dbtPath.empty()) dbtPath = CompanionPath(target, "dbt");
    if (mdxPath.empty()) mdxPath = CompanionPath(target, "mdx");

    // The new .dbf.
    std::vector<uint8_t> descriptors(32 * defs.size(), 0);
    for (size_t i = 0; i < defs.size(); ++i) {
        uint8_t* d = descriptors.data() + 32 * i;
        std::memcpy(d, defs[i].Name.data(), defs[i].Name.size());
        d[11] = uint8_t(defs[i].Type);
        d[16] = uint8_t(defs[i].Length);
        d[17] = uint8_t(defs[i].Decimals);
    }
    FlagFieldTags(descriptors.data(), defs.size(), orders, orders.size());
    std::array<uint8_t, 32> h{};
    h[0] = hasMemo ? VersionWithMemo : VersionPlain;
    DbfPutToday(h.data() + 1);
    DbfPut16(h.data() + 8, uint32_t(32 + descriptors.size() + 1));
    DbfPut16(h.data() + 10, uint32_t(offset));
    uint32_t id = NewTableId();
    DbfPut32(h.data() + 16, id);
    h[24] = OwnMark[0];
    h[25] = OwnMark[1];
    h[28] = orders.empty() ? 0 : 1;
    h[29] = LanguageAnsi;
    DbfPut32(h.data() + 20, StructureChecksum(h.data(), descriptors));
    std::vector<uint8_t> file(h.begin(), h.end());
    file.insert(file.end(), descriptors.begin(), descriptors.end());
    file.push_back(0x0D);
    file.push_back(0x1A);

    // Everything is written beside the old files first; then the .dbf goes
    // in (an old .mdx beside it carries another table id and is ignored), the
    // memo file (nothing points into it yet) and the index.
    uint64_t modified = 0;
    {
        auto f = fs.Create(SidePath(target));
        f->Write(0, file.data(), file.size());
        modified = f->Modified();  // a rename leaves it as it is
    }
    if (hasMemo) {
        auto f = fs.Create(SidePath(dbtPath));
        TDbfMemo::WriteEmpty(*f, DbfNameOf(StripExtension(target)), id);
    }
    if (!orders.empty()) {
        std::vector<TMdxTagOut> tags;
        for (const auto& o : orders) {
            TMdxTagOut t;
            t.Name = o->Name;
            t.Expression = o->Expression;
            t.KeyType = o->Key.KeyType;
            t.Descending = o->Descending;
            t.FieldTag = o->Key.Parts.size() == 1 && !o->IsExpression && !o->CaseInsensitive;
            t.KeyLength = o->Key.FileKeyLength;
            tags.push_back(std::move(t));
        }
        auto f = fs.Create(SidePath(mdxPath));
        TMdxStamp stamp;
        stamp.TableId = id;
        stamp.DbfSize = file.size();
        stamp.HasModified = true;
        stamp.Modified = modified;
        MdxWrite(*f, DbfNameOf(StripExtension(target)), tags, stamp);
    }
    fs.Rename(SidePath(target), target);
    if (hasMemo) fs.Rename(SidePath(dbtPath), dbtPath);
    else fs.Remove(dbtPath);
    if (!orders.empty()) fs.Rename(SidePath(mdxPath), mdxPath);
    else fs.Remove(mdxPath);
}

std::unique_ptr<TDbfFile> TDbfTable::Claim(const std::string& Path, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string real = Find(Path, &fs);
    return real.empty() ? nullptr : ClaimTable(fs, real);
}

void TDbfTable::Delete(const std::string& Path, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string real = Find(Path, &fs);
    if (real.empty()) DbfRaise(dbeNotFound, "No existe la tabla " + Quoted(Path));
    if (OpenInstance(fs, real)) DbfRaise(dbeTableOpen, "La tabla " + Quoted(real) + " est\xE1 abierta");
    auto claim = ClaimTable(fs, real);
    std::string dbt = FindCompanion(fs, real, "dbt"), mdx = FindCompanion(fs, real, "mdx");
    fs.Remove(real);  // first: without its .dbf the rest is no table
    if (!dbt.empty()) fs.Remove(dbt);
    if (!mdx.empty()) fs.Remove(mdx);
}

void TDbfTable::Rename(const std::string& OldPath, const std::string& NewPath, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string real = Find(OldPath, &fs);
    if (real.empty()) DbfRaise(dbeNotFound, "No existe la tabla " + Quoted(OldPath));
    if (OpenInstance(fs, real)) DbfRaise(dbeTableOpen, "La tabla " + Quoted(real) + " est\xE1 abierta");
    auto claim = ClaimTable(fs, real);
    std::string name = DbfNameOf(NewPath);
    if (name.empty()) DbfRaise(dbeBadDefinition, "Una tabla necesita un nombre");
    std::string target =
        DbfFolderOf(NewPath) + "/" + (name.find('.') == std::string::npos ? name + ".dbf" : name);
    std::string clash = Find(NewPath, &fs);
    if (!clash.empty() && Normalize(clash) != Normalize(real))
        DbfRaise(dbeTableExists, "Ya existe la tabla " + Quoted(clash));
    std::string dbt = FindCompanion(fs, real, "dbt"), mdx = FindCompanion(fs, real, "mdx");
    fs.Rename(real, target);
    if (!dbt.empty()) fs.Rename(dbt, CompanionPath(target, "dbt"));
    if (!mdx.empty()) {
        std::string newMdx = CompanionPath(target, "mdx");
        fs.Rename(mdx, newMdx);
        // The index names its table (the stamp leaves these bytes out).
        uint8_t base[16] = {};
        std::string upper = UpperCase(DbfNameOf(StripExtension(target))).substr(0, 15);
        std::memcpy(base, upper.data(), upper.size());
        auto f = fs.Open(newMdx, true);
        if (f->Size() >= 20) f->Write(4, base, sizeof base);
    }
}

// --- the table ---

const std::string& TDbfTable::FileName() const { return FState->Path; }
bool TDbfTable::Writable() const { return FState->Writable; }
int TDbfTable::FieldCount() const { return int(FState->Fields.size()); }
const TDbfFieldDef& TDbfTable::Field(int Index) const {
    if (Index < 0 || Index >= FieldCount())
        DbfRaise(dbeFieldNotFound, "No hay campo n\xFAmero " + std::to_string(Index));
    return FState->Fields[size_t(Index)];
}
namespace {

const std::unordered_map<std::string, int>& FieldsByName(const TDbfTableState& S) {
    // Every table object binds each of its fields by name when it opens.
    auto& byName = S.FieldsByName;
    if (byName.empty())
        for (size_t i = 0; i < S.Fields.size(); ++i)
            if (!byName.emplace(UpperCase(S.Fields[i].Name), int(i)).second && S.RepeatedField < 0)
                S.RepeatedField = int(i);
    return byName;
}

}  // namespace

int TDbfTable::FieldIndex(std::string_view Name) const {
    const auto& byName = FieldsByName(*FState);
    auto it = byName.find(UpperCase(Name));
    return it == byName.end() ? -1 : it->second;
}

int TDbfTable::RepeatedField() const {
    FieldsByName(*FState);
    return FState->RepeatedField;
}
int TDbfTable::RecordLength() const { return FState->RecordLength; }
bool TDbfTable::HasMemo() const { return !FState->MemoPath.empty(); }
uint32_t TDbfTable::PhysicalCount() const { return FState->Count; }
uint8_t TDbfTable::LanguageDriver() const { return FState->Header[29]; }

void TDbfTable::SetLanguageDriver(uint8_t Driver) {
    TDbfTableState& S = *FState;
    if (S.Header[29] == Driver) return;
    TChange change(S);
    S.PaySessionWrites();
    const uint8_t old = S.Header[29];
    S.Header[29] = Driver;
    try {
        S.WriteHeader();
    } catch (...) {
        S.Header[29] = old;
        throw;
    }
}
uint64_t TDbfTable::Version() const { return FState->Version; }

void TDbfTable::Read(uint32_t RecNo, char* Buffer) const { FState->ReadRecord(RecNo, Buffer); }

void TDbfTable::BlankRecord(char* Buffer) const { std::memset(Buffer, ' ', size_t(FState->RecordLength)); }

uint32_t TDbfTable::Append(const char* Buffer, const TDbfMemoTexts* Memos) {
    TDbfTableState& S = *FState;
    TChange change(S);
    std::vector<char> data(Buffer, Buffer + S.RecordLength);
    data[0] = ' ';
    const uint64_t header = uint64_t(S.HeaderLength), length = uint64_t(S.RecordLength);
    uint32_t r = 0;
    if (S.Holds > 0) {
        // In a batch the row waits for its end, which puts it after the
        // rows the file holds then.
        if (Memos) S.PendMemos(data.data(), *Memos);
        r = ++S.Count;
        S.KeepPending(r, data.data(), nullptr, nullptr);
    } else {
        S.PaySessionWrites();
        // Memo texts reach the memo file before the record that points at them.
        if (Memos) S.WriteMemos(data.data(), *Memos);
        // Where the file's records end now, measured right before the write
        // (not by the change's look, after which another program may have
        // added its record): whole records past the count are rows another
        // program is adding (its record written, its count not yet), and
        // the row goes after them.
        const uint64_t size = S.File->Size();
        if (size > header + uint64_t(S.Count) * length + 1) {
            const uint32_t held = RecordsHeld(*S.File, uint32_t(header), uint32_t(length), size, S.Count);
            if (held != S.Count) {
                S.Count = held;
                S.ViewStale = true;  // their rows come into the view when the change ends
            }
        }
        r = S.Count + 1;
        const uint64_t offset = header + uint64_t(S.Count) * length;
        data.push_back(0x1A);
        // The record and the end mark first, the count that shows it after.
        try {
            S.WriteFile(offset, data.data(), data.size());
            S.Cache.Appended(offset, data.data(), data.size());
            S.Count = r;
            S.WriteHeader();
        } catch (...) {
            // A write refused half-way (a full disk) leaves part of a record, or
            // a whole one no count shows, which another reader would take for a
            // row: the file goes back to its records and their end mark.
            S.Count = r - 1;
            S.Cache.Drop();
            try {
                const char eof = 0x1A;
                S.TruncateFile(offset);
                S.WriteFile(offset, &eof, 1);
            } catch (const EDatabaseError&) {
                // Left as it is: opening the folder measures and mends its end.
            }
            throw;
        }
        data.pop_back();
    }
    if (S.DeletedCount >= 0) S.DeletedBits.Resize(S.Count);
    if (S.ViewStale) return r;  // the view is made again from the file
    S.Touch(r);
    std::vector<uint8_t> key;
    for (auto& o : S.Orders) {
        key.resize(size_t(o->Key.KeyLength));
        DbfBuildKey(o->Key, S.Fields, data.data(), key.data());
        o->Insert(r, key.data());
    }
    return r;
}

void TDbfTable::Update(uint32_t RecNo, const char* Buffer, const char* AsRead, const TDbfMemoTexts* Memos,
                       const TDbfMemoTexts* MemosAsRead) {
    TDbfTableState& S = *FState;
    TChange change(S, false);
    std::string data(Buffer, size_t(S.RecordLength));
    if (S.Holds > 0) {
        const char* view = CheckViewRow(*this, S, RecNo, AsRead);
        data[0] = view[0];  // its deletion flag stays
        if (Memos) S.PendMemos(data.data(), *Memos);
        S.KeepPending(RecNo, data.data(), AsRead, MemosAsRead);
    } else {
        std::string file;
        CheckFileRow(S, RecNo, AsRead, MemosAsRead, file);
        data[0] = file[0];
        S.PaySessionWrites();
        if (Memos) S.WriteMemos(data.data(), *Memos);
        const uint64_t offset = uint64_t(S.HeaderLength) + uint64_t(RecNo - 1) * uint64_t(S.RecordLength);
        S.WriteFile(offset, data.data(), data.size());
        S.Cache.Wrote(offset, data.data(), data.size());
        if (S.ViewStale) return;  // the view is made again from the file
    }
    S.Touch(RecNo);
    std::vector<uint8_t> key;
    for (auto& o : S.Orders) {
        key.resize(size_t(o->Key.KeyLength));
        DbfBuildKey(o->Key, S.Fields, data.data(), key.data());
        o->Change(RecNo, key.data());
    }
}

void TDbfTable::Delete(uint32_t RecNo, const char* AsRead) {
    TDbfTableState& S = *FState;
    TChange change(S, false);
    if (S.Holds > 0) {
        const char* view = CheckViewRow(*this, S, RecNo, AsRead);
        if (IsDeleted(view)) return;
        std::string data(view, size_t(S.RecordLength));
        data[0] = '*';
        S.KeepPending(RecNo, data.data(), AsRead, nullptr);
    } else {
        std::string file;
        CheckFileRow(S, RecNo, AsRead, nullptr, file);
        if (IsDeleted(file.data())) return;
        S.PaySessionWrites();
        const uint64_t offset = uint64_t(S.HeaderLength) + uint64_t(RecNo - 1) * uint64_t(S.RecordLength);
        const char flag = '*';
        S.WriteFile(offset, &flag, 1);
        S.Cache.Wrote(offset, &flag, 1);
        if (S.ViewStale) return;
    }
    if (S.DeletedCount >= 0) {
        ++S.DeletedCount;
        S.DeletedBits.Set(RecNo - 1, true);
    }
    S.Touch(RecNo);
}

void TDbfTable::Empty() {
    TDbfTableState& S = *FState;
    TChange change(S);
    if (S.Holds > 0) {
        S.ForgetPending();
        S.PendingEmptied = true;
        S.FileRows = 0;
        S.Count = 0;
        S.Cache.Bump();
    } else {
        S.PaySessionWrites();
        uint32_t old = S.Count;
        S.Count = 0;
        try {
            S.WriteHeader();
        } catch (...) {
            S.Count = old;
            throw;
        }
        S.Cache.Drop();
        S.TruncateFile(uint64_t(S.HeaderLength));
        const char eof = 0x1A;
        S.WriteFile(uint64_t(S.HeaderLength), &eof, 1);
        if (S.Memo) S.Memo->Reset();
    }
    for (auto& o : S.Orders) {
        o->Clear(0);
        o->Loaded = true;
    }
    S.DeletedCount = 0;
    S.DeletedBits.Assign(0, false);
    S.NewEpoch();
}

void TDbfTable::Flush() {
    TDbfTableState& S = *FState;
    if (!S.Writable || S.Holds > 0) return;
    const bool session = S.SessionDirty;
    // Without a session only an index to repair is left: a write all the
    // same, so it is left to the program writing the table if there is one.
    if (!session && !(S.MdxNeedsWrite && S.TagCount > 0)) return;
    if (!session && !S.File->Lock(WriteSlot, dbfLockExclusive, false)) return;
    // A session that wrote nothing ends as it began: its index needs no
    // writing, and the file's header was never touched.
    if (session && S.SessionHeaderOwed) {
        const bool repair = S.MdxNeedsWrite && !S.MdxTrusted;
        S.EndSessionUnwritten();
        S.MdxNeedsWrite = repair;
        return;
    }
    try {
        TReadLock lock(S, dbfLockExclusive);
        // The index goes out with the rows as they are: a program that takes
        // no locks may have written since the session's last change. Nothing
        // goes to a file that is no longer the table (the index goes in by
        // name: it would land on the other table's), nor to one being
        // written now (its index is made again at the next opening).
        const bool indexing = S.MdxNeedsWrite && S.TagCount > 0;
        switch (S.TakeInChanges(false, indexing ? TDbfTableState::TLookFor::Indexing
                                                : TDbfTableState::TLookFor::Writing)) {
        case TDbfTableState::TTakeIn::Lost:
        case TDbfTableState::TTakeIn::Adopted:
        case TDbfTableState::TTakeIn::Busy:
            S.EndSessionUnwritten();
            if (!session) LetGoOfWriteLock(*S.File);
            return;
        default: break;
        }
        std::unique_ptr<TDbfFile> mdx;
        if (S.MdxNeedsWrite && S.TagCount > 0) {
            S.EnsureOrders();
            mdx = S.WriteMdx();
            S.MdxNeedsWrite = false;
        }
        if (S.StaleMark || S.CountOwed) {
            S.StaleMark = false;
            S.WriteHeader();
            S.CountOwed = false;
        }
        // Last: a crash before it leaves an index that is only not trusted.
        const auto [size, modified] = S.File->SizeAndModified();
        if (mdx) MdxWriteModified(*mdx, modified);
        S.KnowFile(size, modified);
        S.WroteSinceKnown = false;
    } catch (...) {
        // A session that could not end keeps its lock: its index is still owed.
        if (!session) LetGoOfWriteLock(*S.File);
        throw;
    }
    S.SessionDirty = false;
    LetGoOfWriteLock(*S.File);
}

void TDbfTable::Reserve() { TChange change(*FState); }
