// dBase level-4 tables: opening, creating, deleting and renaming them, and
// their records' writes (append, update, delete, empty, flush). The rest of
// the table's work lies in one file per concern (DbfTableState.h lists them).
//
// Two programs on one table. A school works from several machines on one
// shared folder, so a table may be open in several programs at once, and
// other dBase programs, which take no locks, may write it at any moment.
// Each program keeps one state per table (every holder in it shares it).
//
// Locks (DbfSession.cpp): advisory record locks on the .dbf (TDbfFile::Lock:
// fcntl, which also reaches the server of an NFS or SMB share).
// - The write lock (slot 1, exclusive) is one program's write session, from
//   its first write to its flush: another program of ours that writes
//   meanwhile is refused (dbeInUse) before any file is touched.
// - The read lock (slot 0) keeps a program of ours from taking in half a
//   change of another: a writer holds it exclusive over each change (a
//   batch from its beginning to its end), a reader shared while it looks
//   and takes in. A lock another holds is waited for a while (LockWithin:
//   LockPauses, some six seconds), never blocked on in the system, and the
//   table is then named in use.
// - Slot 2 is a program's claim on a table while it works on it
//   (DbfWorkLock.h); the engine neither takes nor looks at it.
// - A batch's journal has its own: its writer holds its slot 1 while it
//   lives, and an opening that would put it back its slot 2 (DbfJournal.cpp).
// - fcntl locks belong to the process and go when any descriptor of the file
//   is closed in it: a state keeps its .dbf open for its whole life.
//
// The one rule of every write of a row (DbfSameRow.cpp): a change lands on a
// record only when the file, read at that moment under the change's lock,
// holds there the same row as the change began from: every byte equal, the
// deletion flag included, but for a memo field, which is the same when its
// text is. It then writes the fields it changed over the record as the file
// holds it (every other byte stays the file's). Update and Delete read the
// record past the cache (one read); a batch reads every record it changed
// at its end, a run at a time (DbfBatch.cpp). Nothing else decides that a
// write is safe: not the cache, not the file's size or time, not an index
// key, a record number or a memo's block number, which only say where to
// look. The one window the rule cannot close is a program that takes no
// locks writing between our read of a record and our write of it (for an
// append, between our measure of where the records end and our write
// there: the measure is the file's size, taken right before the write, with
// the count the change's look read when nothing was written since).
//
// Looks (DbfLooks.cpp): a stat of the path (the file's size and time, and
// whether the path still names the file) and a read of the header with its
// field descriptors, every time, at a change's start, a batch's start and
// end, a flush, and a reader's First, Last and Refresh. The header is read
// every time: our own sessions mark it, so that another program of ours is
// seen whatever the clock says. What a look finds other than known is taken
// in (the view made again from the file: the orders held in memory brought
// to the rows, each record whose key changed moved to its place, with no
// sort unless most of them moved). A look that finds the path naming
// another file or none, or another layout, loses the state: every write is
// refused from then on (dbeReplaced, dbeRelaid), nothing more is written to
// the file or taken in from it. A header of ours with another table's id is
// taken in as the table it is now, and the next blind write (an append, an
// emptying, a batch) is refused once (dbeReplaced).
//
// Rows are the records the header counts: whole records past the count are
// no rows (another program removed them by lowering the count, or is adding
// one and has not counted it yet). A file whose header does not fit its
// records (a count past the end, records or bytes past the counted ones, a
// field list that does not match its header yet, records being moved by a
// pack) is looked at again after a moment (SettlePauses); what keeps
// changing between two looks is being written (dbeBusy, which tells the user
// to try again in a moment), what stays is the file's settled state (its
// damage, dbeDamaged, for the opening of a folder to mend; an append goes
// over records past the count that stay). The count is written only by a
// change that measured, under its lock, the records it counts (an append,
// an emptying, a batch's end); a session writes its own header bytes alone.
//
// The clock (DbfLooks.cpp): a file system may keep one time for every write
// of a tick (FAT: two seconds), and a write in place keeps the size and the
// header, so no look tells another program's write in the tick of a time
// the state took. The file's time is the file system's clock, ahead of or
// behind the machine's by any amount: the engine never compares the two.
// When this state took a time, the file system's clock had reached it, so
// that time's tick is over DbfCoarsestTick later by the program's own tick
// count. Until then a reading of the rows is owed (RowsOwed): a reader's
// first look once the tick is over reads every record and compares it with
// the view, taking the file in where it differs; a flush reads them before
// it writes the index; a seek that misses reads them while the view may
// lack another program's write (TakeInAfterMiss). A reader's look costs a
// time one such reading at most. A record
// landed on by a key whose own key is another (an index another program's
// change in place left, under a stamp that fits the file) makes the orders
// again from the rows (TDbfCursor).
//
// Batches (DbfBatch.cpp): a hold writes nothing until it ends; its rows,
// deletions, appends and memos wait in the state, which shows them to every
// cursor and read. The end compares every row it changed, in every table of
// the batch, with the file; only when all are as read is anything written,
// table after table, keeping what each write goes over, and a table that
// cannot be written has what the batch wrote in every table put back (or
// the tables that could not be put back named). Its memos are written where
// the memo file ends then, each in the row and field it belongs to.
//
// Crash safety: a record is written before the count that makes it a row (a
// crash between them leaves no row: the record past the count is not one,
// and the opening of the folder mends it away, keeping the file aside); a
// memo before the record that points at it; the .mdx whole beside the old
// one and renamed into place at a flush (or, where the old one holds every
// key as it would be written, only its stamp and dates, in place), with a
// mark in the .dbf header saying "the .mdx may be stale" from a session's
// first write until then.
// An index that is missing, stale, damaged or another table's is rebuilt
// from the rows. Companion files carry the table's id, so after a crash
// between the renames of a create or a rename they are found again.
#include "platform/db/DbfTable.h"

#include <cstring>

#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Strings.h"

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
        FState->DropHolds();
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
    Make(Path, Fields, Indexes, Fs, false);
}

void TDbfTable::CreateNew(const std::string& Path, const std::vector<TDbfFieldSpec>& Fields,
                          const std::vector<TDbfIndexSpec>& Indexes, TDbfFileSystem* Fs) {
    Make(Path, Fields, Indexes, Fs, true);
}

void TDbfTable::Make(const std::string& Path, const std::vector<TDbfFieldSpec>& Fields,
                     const std::vector<TDbfIndexSpec>& Indexes, TDbfFileSystem* Fs, bool OnlyNew) {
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
    auto exists = [&](const std::string& Real) {
        DbfRaise(dbeTableExists, "Ya existe la tabla " + Quoted(Real));
    };
    // A table another program put in the name after the look above, as the
    // engine finds it now (in whatever letter case).
    auto appeared = [&] {
        const std::string there = Find(Path, &fs);
        exists(there.empty() ? target : there);
    };
    if (OnlyNew && !existing.empty()) exists(existing);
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
    // memo file (nothing points into it yet) and the index. A table that
    // must be new takes its name first, with a .dbf made only where none is
    // (another program may have put one there since the look above: it is
    // left as it is), written while this holds its write lock.
    uint64_t modified = 0;
    if (OnlyNew) {
        claim = DbfCreateNew(fs, target);
        if (!claim) appeared();
        if (!claim->Lock(WriteSlot, dbfLockExclusive)) RaiseInUse(target);
        try {
            claim->Write(0, file.data(), file.size());
        } catch (...) {
            // The file made here, empty or cut short, is no table.
            try {
                fs.Remove(target);
            } catch (...) {
            }
            throw;
        }
        modified = claim->Modified();
    } else {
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
    // The table found by the look is replaced; where none was, a file
    // another program put in the name since is left as it is.
    if (!OnlyNew && !existing.empty()) fs.Rename(SidePath(target), target);
    if (!OnlyNew && existing.empty() && !DbfRenameNew(fs, SidePath(target), target)) {
        for (const std::string& side : {SidePath(target), SidePath(dbtPath), SidePath(mdxPath)}) {
            try {
                fs.Remove(side);
            } catch (...) {
            }
        }
        appeared();
    }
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

std::vector<AnsiString> TDbfTable::TakeHalfBatchNotices(const std::string& Folder) {
    return TakeNotices(Folder);
}

void TDbfTable::Delete(const std::string& Path, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    std::string real = Find(Path, &fs);
    if (real.empty()) DbfRaise(dbeNotFound, "No existe la tabla " + Quoted(Path));
    if (OpenInstance(fs, real)) DbfRaise(dbeTableOpen, "La tabla " + Quoted(real) + " est\xE1 abierta");
    // A half batch is put back first, as at an opening: its journal goes
    // with it, and its other tables are not put back without this one.
    RollBackJournals(fs, real);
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
    // A half batch is put back first, as at an opening: its journal names
    // the table by its name, and would leave the half in it once renamed.
    RollBackJournals(fs, real);
    auto claim = ClaimTable(fs, real);
    std::string name = DbfNameOf(NewPath);
    if (name.empty()) DbfRaise(dbeBadDefinition, "Una tabla necesita un nombre");
    std::string target =
        DbfFolderOf(NewPath) + "/" + (name.find('.') == std::string::npos ? name + ".dbf" : name);
    std::string clash = Find(NewPath, &fs);
    if (!clash.empty() && Normalize(clash) != Normalize(real))
        DbfRaise(dbeTableExists, "Ya existe la tabla " + Quoted(clash));
    const std::string dbt = FindCompanion(fs, real, "dbt"), mdx = FindCompanion(fs, real, "mdx");
    const std::string newMdx = CompanionPath(target, "mdx");
    std::vector<std::pair<std::string, std::string>> moves = {{real, target}};
    if (!dbt.empty()) moves.emplace_back(dbt, CompanionPath(target, "dbt"));
    if (!mdx.empty()) moves.emplace_back(mdx, newMdx);
    // Each file takes its new name only where no file of that name is (in
    // any letter case): one another program put there after the look above
    // stays, and the files moved go back.
    for (size_t i = 0; i < moves.size(); ++i) {
        if (moves[i].first == moves[i].second || DbfRenameNew(fs, moves[i].first, moves[i].second)) continue;
        for (size_t j = i; j-- > 0;) {
            try {
                DbfRenameNew(fs, moves[j].second, moves[j].first);
            } catch (...) {
            }
        }
        const std::string there = DbfFindFile(fs, DbfFolderOf(moves[i].second), DbfNameOf(moves[i].second));
        DbfRaise(dbeTableExists, "Ya existe el fichero " + Quoted(there.empty() ? moves[i].second : there));
    }
    if (!mdx.empty()) {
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
    if (byName.empty()) {
        byName.reserve(S.Fields.size());
        for (size_t i = 0; i < S.Fields.size(); ++i)
            if (!byName.emplace(UpperCase(S.Fields[i].Name), int(i)).second && S.RepeatedField < 0)
                S.RepeatedField = int(i);
    }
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
    // The row and its end mark, in a buffer the state keeps from one append
    // to the next.
    std::vector<char>& data = S.AppendRow;
    data.assign(Buffer, Buffer + S.RecordLength);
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
        // Where the file's rows end, measured right before the write (not by
        // the change's look, after which another program may have added its
        // row): the count its header holds now (RowsToAppendAfter).
        const uint32_t counted = S.RowsToAppendAfter();
        if (counted != S.Count) S.MarkViewStale();  // their change comes into the view when this one ends
        r = counted + 1;
        const uint64_t offset = header + uint64_t(counted) * length;
        data.push_back(0x1A);
        // The record and the end mark first, the count that shows it after;
        // what lay past the counted records (no rows) goes.
        try {
            S.WriteFile(offset, data.data(), data.size());
            if (S.Looked.Size > offset + data.size()) S.TruncateFile(offset + data.size());
            S.Cache.Appended(offset, data.data(), data.size());
            S.Count = r;
            S.WriteCount(r);
        } catch (...) {
            // A write refused half-way (a full disk) leaves part of a record, or
            // a whole one no count shows: the file goes back to its records and
            // their end mark.
            S.Count = counted;
            S.Cache.Drop();
            S.MarkViewStale();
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
    std::vector<uint8_t>& key = S.KeyScratch;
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
        const char* view = CheckViewRow(S, RecNo, AsRead);
        data[0] = view[0];  // its deletion flag stays
        if (Memos) S.PendMemos(data.data(), *Memos);
        S.KeepPending(RecNo, data.data(), AsRead, MemosAsRead);
    } else {
        // The record as the file holds it now, the same row as the change
        // began from (or the change is refused), takes the fields the change
        // made; its deletion flag, and every other byte, stay the file's.
        std::string file;
        CheckFileRow(S, RecNo, AsRead, MemosAsRead, file);
        data[0] = file[0];
        const std::string asRead = AsRead ? std::string(AsRead, size_t(S.RecordLength)) : std::string();
        S.Land(file.data(), data.data(), AsRead ? asRead.data() : S.RecordBytes(RecNo));
        data = std::move(file);
        S.PaySessionWrites();
        if (Memos) S.WriteMemos(data.data(), *Memos);
        const uint64_t offset = uint64_t(S.HeaderLength) + uint64_t(RecNo - 1) * uint64_t(S.RecordLength);
        S.WriteFile(offset, data.data(), data.size());
        S.Cache.Wrote(offset, data.data(), data.size());
        if (S.ViewStale) return;  // the view is made again from the file
    }
    S.Touch(RecNo);
    std::vector<uint8_t>& key = S.KeyScratch;
    for (auto& o : S.Orders) {
        key.resize(size_t(o->Key.KeyLength));
        DbfBuildKey(o->Key, S.Fields, data.data(), key.data());
        o->Change(RecNo, key.data());
    }
}

void TDbfTable::Delete(uint32_t RecNo, const char* AsRead, const TDbfMemoTexts* MemosAsRead) {
    TDbfTableState& S = *FState;
    TChange change(S, false);
    if (S.Holds > 0) {
        const char* view = CheckViewRow(S, RecNo, AsRead, MemosAsRead);
        if (IsDeleted(view)) return;
        std::string data(view, size_t(S.RecordLength));
        data[0] = '*';
        S.KeepPending(RecNo, data.data(), AsRead, MemosAsRead);
    } else {
        std::string file;
        CheckFileRow(S, RecNo, AsRead, MemosAsRead, file);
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
    const auto emptied = [&S] {
        for (auto& o : S.Orders) {
            o->Clear(0);
            o->Loaded = true;
        }
        S.DeletedCount = 0;
        S.DeletedBits.Assign(0, false);
        S.NewEpoch();
    };
    if (S.Holds > 0) {
        S.ForgetPending();
        S.PendingEmptied = true;
        S.FileRows = 0;
        S.Count = 0;
        S.Cache.Bump();
    } else {
        S.PaySessionWrites();
        S.WriteCount(0);
        S.Count = 0;
        S.Cache.Drop();
        try {
            S.TruncateFile(uint64_t(S.HeaderLength));
            const char eof = 0x1A;
            S.WriteFile(uint64_t(S.HeaderLength), &eof, 1);
            if (S.Memo) S.Memo->Reset();
        } catch (...) {
            // The count says no rows now, whatever the cut left past it (no
            // rows either): the view and its orders hold none, as the file.
            emptied();
            throw;
        }
    }
    emptied();
}

void TDbfTable::Flush() {
    TDbfTableState& S = *FState;
    if (!S.Writable || S.Holds > 0) return;
    // Nothing goes into a table that keeps a batch for its journal; its
    // write lock goes, so that an opening (of another of the batch's tables
    // here, or another program's) can put the batch back.
    if (S.HalfKept) {
        S.EndSessionUnwritten();
        return;
    }
    const bool session = S.SessionDirty;
    // Without a session only an index to repair is left: a write all the
    // same, so it is left to the program writing the table if there is one.
    if (!session && !(S.MdxNeedsWrite && S.TagCount > 0)) return;
    if (!session && !S.File->Lock(WriteSlot, dbfLockExclusive)) return;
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
        }
        S.ClearStaleMark();
        // Last: a crash before it leaves an index that is only not trusted.
        const auto [size, modified] = S.File->SizeAndModified();
        if (mdx) MdxWriteModified(*mdx, modified);
        // Only now: a flush that failed after the index went out leaves it
        // owed, with the keys the session changes after that.
        if (mdx) S.MdxNeedsWrite = false;
        S.KnowOwnWrites(size, modified);
    } catch (...) {
        // A session that could not end keeps its lock: its index is still owed.
        if (!session) LetGoOfWriteLock(*S.File);
        throw;
    }
    S.EndSessionWritten();
}

void TDbfTable::Reserve() { TChange change(*FState); }
