/*
 * Gives the engine tests their scaffolding: file layers that log or refuse writes or let a hook
 * run at a chosen moment, a clock moved by hand, row helpers, and the school tables to fill. A
 * layer's Open wraps the native file in an object that refers back to the layer, so counters and
 * hooks are shared between them and the layer must outlive the files it opened. The checking
 * helpers read records by number from 1 to the physical count, skip deleted ones, and turn the
 * rest into text or keys that can be compared with a second source: a sort, or an outside Python
 * reader. The clock is put in place during static initialisation, before a test body runs.
 */
#include "DbTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"

namespace {

// Derives from TDbfFile itself and not from TForwardingFile, so calls it does not override, such
// as Look, Replaced and Sync, run TDbfFile's own versions.
class TReadLogFile : public TDbfFile {
public:
    // Log is null for a file whose name lacks the layer's extension: such a file is passed on but
    // not counted. Refuse is kept as a reference, so a test that sets RefuseWrites after the file
    // was opened still stops its next write.
    TReadLogFile(std::unique_ptr<TDbfFile> Inner, TReadLogFs* Log, const bool& Refuse)
        : FInner(std::move(Inner)), FLog(Log), FRefuse(Refuse) {}
    size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
        const size_t got = FInner->Read(Offset, Buffer, Count);
        if (FLog) {
            ++FLog->ReadCalls;
            // Logs the bytes really got, which may be fewer than Count. A read at offset 0 counts
            // in ReadCalls but adds nothing here.
            if (Offset > 0) FLog->Reads.push_back(got);
        }
        return got;
    }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        // Thrown before the inner write, so a refused write leaves the file untouched and does not
        // enter the log.
        if (FRefuse) throw EDBEngineError(dbeIO, "refused");
        FInner->Write(Offset, Buffer, Count);
        if (FLog && Offset >= 32) FLog->Writes.push_back(Count);
    }
    uint64_t Size() override { return FInner->Size(); }
    void Truncate(uint64_t Size) override { FInner->Truncate(Size); }
    const std::string& Path() const override { return FInner->Path(); }
    bool Lock(int Slot, TDbfLockKind Kind) override { return FInner->Lock(Slot, Kind); }
    bool LocksServed() override { return FInner->LocksServed(); }
    uint64_t Modified() override { return FInner->Modified(); }

private:
    std::unique_ptr<TDbfFile> FInner;
    TReadLogFs* FLog;
    const bool& FRefuse;
};

// A .dbf of TInterposedFs: its hooks run after the calls they follow.
class TInterposedFile : public TForwardingFile {
public:
    TInterposedFile(std::unique_ptr<TDbfFile> Inner, TInterposedFs& Fs)
        : TForwardingFile(std::move(Inner)), FFs(Fs) {}
    size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
        const size_t got = TForwardingFile::Read(Offset, Buffer, Count);
        // The hook runs once the bytes are in Buffer: the caller goes on with the old header while
        // the file may already hold a newer one.
        if (Offset == 0) Run(FFs.AfterHeaderRead);
        return got;
    }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        TForwardingFile::Write(Offset, Buffer, Count);
        if (Offset >= 32) Run(FFs.AfterRecordWrite);
    }
    uint64_t Size() override {
        // The size is taken before the hook and returned unchanged after it. If the hook appends a
        // row, the caller gets the length from before that row, which is the race under test.
        const uint64_t size = TForwardingFile::Size();
        Run(FFs.AfterSizeTaken);
        return size;
    }

private:
    // Runs a hook at most once. The member is cleared before the call because the hook may itself
    // cause file calls that come back here, or may set hooks anew, and clearing afterwards would
    // wipe those. The explicit nullptr is needed since a moved-from std::function is not sure to
    // be empty.
    static void Run(std::function<void()>& Hook) {
        if (!Hook) return;
        std::function<void()> once = std::move(Hook);
        Hook = nullptr;
        once();
    }
    // A reference to the layer and not a copy of its hooks, so a hook set after the table was
    // opened still fires.
    TInterposedFs& FFs;
};

}  // namespace

// The hook runs before the real wait, so the other program's write is in the file by the time the
// engine looks again. It is taken out and cleared first, as in TInterposedFile::Run.
void TInterposedFs::Pause(uint32_t Milliseconds) {
    if (DuringPause) {
        std::function<void()> once = std::move(DuringPause);
        DuringPause = nullptr;
        once();
    }
    TNativeFsLayer::Pause(Milliseconds);
}

std::unique_ptr<TDbfFile> TInterposedFs::Open(const std::string& Path, bool Writable) {
    auto inner = Native().Open(Path, Writable);
    // Files with another extension are returned bare, so traffic on them cannot set off a hook
    // meant for the table. The extension is lowered first: ALUM.DBF is wrapped too.
    if (LowerCase(std::filesystem::path(Path).extension().string()) != ".dbf") return inner;
    return std::make_unique<TInterposedFile>(std::move(inner), *this);
}

std::unique_ptr<TDbfFile> TReadLogFs::Open(const std::string& Path, bool Writable) {
    // The length test comes first because the subtraction below is unsigned and would wrap for a
    // path shorter than the extension. Only the path is lowered, so FExtension has to be given in
    // lower case.
    const bool logged = Path.size() >= FExtension.size() &&
                        LowerCase(Path.substr(Path.size() - FExtension.size())) == FExtension;
    // Counted before the open is tried, so an open that throws counts as well.
    if (logged) ++Opens;
    // Files that are not logged are wrapped too, since RefuseWrites must reach them.
    return std::make_unique<TReadLogFile>(Native().Open(Path, Writable), logged ? this : nullptr,
                                          RefuseWrites);
}

TTempFolder::TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelmor-db-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a null
    // byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    FPath = buf.data();
}

TTempFolder::~TTempFolder() {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // must not leave a destructor. A folder that cannot be removed is left behind silently.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

// Overwrites in place and then cuts to size: a file emptied and written again
// makes some file systems flush it to the disk on close, which the damage
// tests would pay for thousands of times.
void WriteBytes(const std::string& Path, const std::string& Bytes) {
    int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + Path);
    // A short write counts as failure, and the cut is then not tried. Writing 10 bytes over a file
    // of 15 leaves 10. The result is kept in ok so that the descriptor is closed before the throw.
    bool ok = ::pwrite(fd, Bytes.data(), Bytes.size(), 0) == ssize_t(Bytes.size()) &&
              ::ftruncate(fd, off_t(Bytes.size())) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + Path);
}

bool FileExists(const std::string& Path) { return std::filesystem::exists(Path); }

namespace {

// The program's clock stands still in these tests (at the time and tick
// count of their start), so that nothing they count hangs on how fast they
// run: a test moves it on past a tick itself.
TManualClock& EngineTestsClock() {
    // Built on the first call, which comes from the argument of SetClock below, so Now and
    // GetTickCount are still answered by the clock in force before this one.
    static TManualClock clock(Now(), GetTickCount());
    return clock;
}
// The comma expression exists to run SetClock while this unit's globals are initialised; the
// bool's value carries no information.
const bool EngineTestsClockSet = (SetClock(&EngineTestsClock()), true);

}  // namespace

void OurTickEnds() { EngineTestsClock().Advance(DbfCoarsestTick); }
void OurClockMoves(uint32_t MSecs) { EngineTestsClock().Advance(MSecs); }

std::vector<char> RecordOf(TDbfTable& Table, uint32_t RecNo) {
    std::vector<char> row(size_t(Table.RecordLength()));
    Table.Read(RecNo, row.data());
    return row;
}

// Row is taken by value, so the caller's buffer keeps the old text and can serve for comparison.
std::vector<char> WithText(TDbfTable& Table, std::vector<char> Row, const char* Field,
                           const std::string& Text) {
    Table.SetText(Row.data(), Table.FieldIndex(Field), Text);
    return Row;
}

// Starts from a blank record, so fields not named stay blank. The buffer is not yet part of the
// table; AppendRow adds it.
std::vector<char> Row(TDbfTable& Table, std::initializer_list<std::pair<const char*, std::string>> Values) {
    std::vector<char> buf(size_t(Table.RecordLength()));
    Table.BlankRecord(buf.data());
    for (const auto& [name, value] : Values) {
        int f = Table.FieldIndex(name);
        // A misspelt field name fails the test here with that name, before the negative index can
        // reach Field or SetText.
        if (f < 0) throw std::runtime_error(std::string("no field ") + name);
        if (Table.Field(f).Type == 'M') Table.SetMemo(buf.data(), f, value);
        else Table.SetText(buf.data(), f, value);
    }
    return buf;
}

uint32_t AppendRow(TDbfTable& Table, std::initializer_list<std::pair<const char*, std::string>> Values) {
    auto buf = Row(Table, Values);
    return Table.Append(buf.data());
}

std::vector<uint32_t> Walk(TDbfCursor& Cursor) {
    std::vector<uint32_t> out;
    // An empty order makes First return false, and the result is then an empty vector.
    for (bool on = Cursor.First(); on; on = Cursor.Next()) out.push_back(Cursor.RecNo());
    return out;
}

std::vector<std::string> Snapshot(TDbfTable& Table) {
    std::vector<std::string> rows;
    std::vector<char> buf(size_t(Table.RecordLength()));
    // Record numbers start at 1 and include the last. Deleted records are skipped without
    // renumbering: with record 2 of 3 deleted, the lines begin "1:" and "3:".
    for (uint32_t r = 1; r <= Table.PhysicalCount(); ++r) {
        Table.Read(r, buf.data());
        if (TDbfTable::IsDeleted(buf.data())) continue;
        std::string line = std::to_string(r) + ":";
        for (int f = 0; f < Table.FieldCount(); ++f) line += (f ? "|" : "") + Table.GetText(buf.data(), f);
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> CheckOrdersAgainstSort(TDbfTable& Table) {
    std::vector<std::string> problems;
    std::vector<char> buf(size_t(Table.RecordLength()));
    for (int o = 0; o < Table.OrderCount(); ++o) {
        std::vector<std::pair<std::string, uint32_t>> rows;
        for (uint32_t r = 1; r <= Table.PhysicalCount(); ++r) {
            Table.Read(r, buf.data());
            if (TDbfTable::IsDeleted(buf.data())) continue;
            rows.push_back({Table.KeyOf(o, buf.data()).Bytes, r});
        }
        bool descending = Table.OrderInfo(o).Descending;
        // Rows were collected by rising record number, and a stable sort keeps that order among
        // equal keys. Ties therefore rise by record number in descending orders too, where only
        // the key comparison is turned round.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            // Compares as many bytes as a's key has, so it relies on the keys of one order being
            // equally long.
            int c = std::memcmp(a.first.data(), b.first.data(), a.first.size());
            return descending ? c > 0 : c < 0;
        });
        std::vector<uint32_t> expected;
        for (const auto& row : rows) expected.push_back(row.second);
        // shared_from_this needs the table to be owned by a shared_ptr; a table on the stack
        // cannot be checked this way.
        TDbfCursor cursor(Table.shared_from_this());
        cursor.SetOrder(o);
        if (Walk(cursor) != expected)
            problems.push_back("order " + Table.OrderInfo(o).Name + " differs from a sort");
    }
    return problems;
}

std::string OutsideView(TDbfTable& T, const std::string& Path) {
    std::ostringstream out;
    out << "# " << Path << "\n";
    std::vector<char> buf(size_t(T.RecordLength()));
    for (uint32_t r = 1; r <= T.PhysicalCount(); ++r) {
        T.Read(r, buf.data());
        if (TDbfTable::IsDeleted(buf.data())) continue;
        for (int f = 0; f < T.FieldCount(); ++f) {
            if (f) out << '\t';
            char type = T.Field(f).Type;
            bool null = false;
            if (type == 'L') T.GetBoolean(buf.data(), f, &null);  // "?" too, as the readers take it
            // A blank number or date gives "null", while a blank text falls through to the last
            // branch and prints as nothing. The script makes the same distinction.
            if (null || ((type == 'N' || type == 'D') && T.IsBlank(buf.data(), f))) {
                out << "null";
            } else if (type == 'N') {
                char num[64];
                // Must match the script's '%.4f', or equal numbers would differ as text: 2.5
                // prints as 2.5000 on both sides.
                std::snprintf(num, sizeof num, "%.4f", T.GetNumber(buf.data(), f));
                out << num;
            } else {
                out << ToUtf8(T.GetText(buf.data(), f));
            }
        }
        out << "\n";
    }
    return out.str();
}

namespace {

// Takes the module's name, then one path=types argument for each table, with one type letter for
// each field. rsplit cuts at the last '=', so a path may contain one. dbfread keeps deleted rows
// out of records, while dbf yields them and needs the filter. The output goes out as UTF-8 bytes,
// so the locale's encoding cannot alter it. A change of format here needs the same change in
// OutsideView.
const char* const OutsideReaderScript = R"(import sys
mod = sys.argv[1]
out = []
for arg in sys.argv[2:]:
    path, types = arg.rsplit('=', 1)
    out.append('# ' + path)
    if mod == 'dbfread':
        import dbfread
        rows = [list(r.values()) for r in dbfread.DBF(path, load=True).records]
    else:
        import dbf
        t = dbf.Table(path)
        t.open(dbf.READ_ONLY)
        rows = [[r[i] for i in range(len(t.field_names))] for r in t if not dbf.is_deleted(r)]
        t.close()
    for row in rows:
        vals = []
        for v, k in zip(row, types):
            if k in 'CM':
                vals.append('' if v is None else str(v).rstrip(' '))
            elif v is None or (k == 'D' and not v):
                vals.append('null')
            elif k == 'L':
                vals.append('T' if v else 'F')
            elif k == 'D':
                vals.append(v.strftime('%Y%m%d'))
            else:
                vals.append('%.4f' % v)
        out.append('\t'.join(vals))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";

}  // namespace

// Returns -1 when no Python with Module is found, so a caller can tell that from the script's own
// exit status. The script opens the files by name in another process and sees just what has
// reached them, not changes a table still holds in memory.
int ReadOutside(const std::string& Module, const std::vector<TDbfTable*>& Tables, std::string& Output) {
    std::string python = PythonWith(Module);
    if (python.empty()) return -1;
    std::string command = python + " -c " + ShellWord(OutsideReaderScript) + " " + Module;
    for (TDbfTable* t : Tables) {
        std::string types;
        for (int f = 0; f < t->FieldCount(); ++f) types += t->Field(f).Type;
        command += " " + ShellWord(t->FileName() + "=" + types);
    }
    return RunCommand(command, Output);
}

namespace {

TDbfFieldSpec Si(const char* Name) { return DbfFieldSpecFor(Name, TDbfKind::SmallInt, 0); }
TDbfFieldSpec Ch(const std::string& Name, int Size) { return DbfFieldSpecFor(Name, TDbfKind::String, Size); }
TDbfFieldSpec Lo(const char* Name) { return DbfFieldSpecFor(Name, TDbfKind::Boolean, 0); }
TDbfIndexSpec Tag(const char* Field, bool Descending = false) {
    return TDbfIndexSpec{Field, Field, Descending, false, false};
}

// Numbers start at 1: "NMAXAL" with 30 gives NMAXAL1 to NMAXAL30.
void AddNumbered(std::vector<TDbfFieldSpec>& Fields, const char* Prefix, int Count) {
    for (int i = 1; i <= Count; ++i) Fields.push_back(Si((std::string(Prefix) + std::to_string(i)).c_str()));
}

}  // namespace

// Built once, on the first call, and handed out by reference from then on. Position matters:
// MakeStudents and the append tests take the students' table as element 6, so a table put in
// before "alum" would give them another layout.
const std::vector<TSchoolTable>& SchoolTables() {
    static const std::vector<TSchoolTable> tables = [] {
        std::vector<TSchoolTable> t;
        t.push_back({"NomAsg",
                     {Si("N"), Ch("ABREV", 4), Ch("ABREV8", 8), Ch("NOMBRE", 40)},
                     {Tag("N"), Tag("ABREV")}});
        {
            std::vector<TDbfFieldSpec> f{Si("N"),        Ch("ABREV", 3), Ch("TURNO", 1), Ch("NIVEL", 5),
                                         Ch("CURSO", 3), Ch("TNC", 9),   Si("NGRUP"),    Si("MAXALUM")};
            AddNumbered(f, "NMAXAL", 30);
            t.push_back({"cursos", f, {Tag("N"), Tag("TNC"), Tag("ABREV")}});
        }
        t.push_back({"grupos",
                     {Si("N"), Ch("ABREV", 4), Ch("TURNO", 1), Ch("NIVEL", 5), Ch("CURSO", 3), Ch("GRUPO", 1),
                      Ch("TNC", 9), Ch("TNCG", 11)},
                     {Tag("N"), Tag("TNC"), Tag("TNCG")}});
        t.push_back({"prof",
                     {Si("N"), Ch("ABREV", 4), Ch("NOMBRE", 40), Ch("DEPART", 40)},
                     {Tag("N"), Tag("ABREV")}});
        t.push_back({"aulas",
                     {Si("N"), Ch("ABREV", 4), Ch("NOMBRE", 40), Ch("EDIFICIO", 1)},
                     {Tag("N"), Tag("ABREV")}});
        {
            std::vector<TDbfFieldSpec> f{
                Si("N"),       Ch("TNC", 9),  Ch("ASIG", 4),  DbfFieldSpecFor("HORAS", TDbfKind::Float, 0),
                Lo("CUENTA"),  Lo("MOSTRAR"), Si("CONTADOR"), Si("NDIV"),
                Si("MAXALUM"), Si("NPROF"),   Si("BLOPT"),    Si("NASALUM"),
                Si("TIPO")};
            AddNumbered(f, "NMAXAL", 30);
            t.push_back({"asigcur", f, {Tag("N"), Tag("TNC"), Tag("ASIG"), Tag("CONTADOR", true)}});
        }
        {
            std::vector<TDbfFieldSpec> f{Si("N"),      Ch("EXPED", 20), Ch("NOMBRE", 50), Ch("GRUPO", 2),
                                         Ch("TNC", 9), Ch("OPCION", 1), Lo("REPITE"),     Lo("ANULAR")};
            // The pairs are interleaved, ASIG1, DIV1, ASIG2, DIV2 and so on, which fixes the field
            // indexes. With the 8 fields above this makes 48.
            for (int i = 1; i <= 20; ++i) {
                f.push_back(Ch("ASIG" + std::to_string(i), 4));
                f.push_back(Ch("DIV" + std::to_string(i), 1));
            }
            t.push_back({"alum", f, {Tag("N"), Tag("EXPED"), Tag("NOMBRE"), Tag("TNC")}});
        }
        // Shared beginning of tipos and tipos2; each block copies it before adding its own fields,
        // so the order of the blocks does not affect the layouts.
        std::vector<TDbfFieldSpec> tiposHead{Si("N"), Si("NALUM"), Ch("TNC", 9), Ch("OPCION", 1),
                                             Lo("REPITE")};
        {
            auto f = tiposHead;
            for (int i = 1; i <= 20; ++i) f.push_back(Ch("ASIG" + std::to_string(i), 4));
            t.push_back({"tipos", f, {Tag("N"), Tag("TNC"), Tag("NALUM", true)}});
        }
        {
            auto f = tiposHead;
            // Four texts of 254 bytes add 1016 bytes to each record, which makes these rows far
            // wider than those of tipos.
            for (const char* n : {"ASIGS", "ASIGSCOL", "ASIGSCU", "ASIGSCUCOL"}) f.push_back(Ch(n, 254));
            f.push_back(Lo("SELEC"));
            for (int i = 1; i <= 20; ++i) f.push_back(Ch("ASIG" + std::to_string(i), 4));
            t.push_back({"tipos2", f, {Tag("N"), Tag("TNC"), Tag("NALUM", true)}});
        }
        std::vector<TDbfFieldSpec> grupHead{Si("N"),        Si("NALUM"),     Ch("TNC", 9), Ch("TNCG", 11),
                                            Ch("GRUPO", 2), Ch("OPCION", 1), Lo("REPITE")};
        // Adds 20 groups of three fields, 60 in all: tipgrup has 67 fields with its 7 leading
        // ones, and tipgrup2 has 71 with its four memos.
        auto slots = [](std::vector<TDbfFieldSpec>& f) {
            for (int i = 1; i <= 20; ++i) {
                f.push_back(Ch("ASIG" + std::to_string(i), 4));
                f.push_back(Ch("DIV" + std::to_string(i), 1));
                f.push_back(Ch("CON" + std::to_string(i), 3));
            }
        };
        {
            auto f = grupHead;
            slots(f);
            t.push_back({"tipgrup", f, {Tag("N"), Tag("TNC"), Tag("TNCG"), Tag("NALUM", true)}});
        }
        {
            auto f = grupHead;
            // The only memo fields among the school tables, so a test that needs memo texts in
            // this layout has to use tipgrup2.
            for (const char* n : {"ASIGSDCM", "ASIGSDCM1", "ASIGSDCM2", "ASIGSDCM3"})
                f.push_back(DbfFieldSpecFor(n, TDbfKind::Memo, 0));
            slots(f);
            t.push_back({"tipgrup2", f, {Tag("N"), Tag("TNC"), Tag("TNCG"), Tag("NALUM", true)}});
        }
        t.push_back({"conex",
                     {Ch("TNC", 9), Ch("TNCCON", 12), Ch("CON", 3), Ch("GRUPO", 2), Ch("ASIGDIV", 6),
                      Si("NALUM1"), Si("NALUM2"), Si("NCON")},
                     {Tag("TNC"), Tag("TNCCON")}});
        return t;
    }();
    return tables;
}

void MakeStudents(const std::string& Path, int Rows, TDbfFileSystem* Fs) {
    TDbfTable::Create(Path, SchoolTables()[6].Fields, SchoolTables()[6].Indexes, Fs);
    auto t = TDbfTable::Open(Path, dbfReadWrite, Fs);
    t->BeginHold(true);
    for (int r = 1; r <= Rows; ++r) {
        char name[16];
        // Names repeat every 100 rows: row 100 is "Alumno 00" and row 101 is "Alumno 01" again.
        // More than 100 rows thus give equal keys in the NOMBRE order, while N and EXPED stay
        // unique.
        std::snprintf(name, sizeof name, "Alumno %02d", r % 100);
        AppendRow(*t, {{"N", std::to_string(r)},
                       {"EXPED", "E" + std::to_string(1000 + r)},
                       {"NOMBRE", name},
                       {"TNC", "DESO4"}});
    }
    t->EndHold();
}

// Lays out a 32-byte dBase field descriptor: name from byte 0, type at 11, length at 16, decimals
// at 17, the rest zero. A name of 11 bytes fills its place with no null after it. Length and
// decimals get one byte each, so they must not exceed 255.
std::string ForeignField(const char* Name, char Type, int Length, int Decimals) {
    std::string d(32, '\0');
    std::memcpy(d.data(), Name, std::strlen(Name));
    d[11] = Type;
    d[16] = char(Length);
    d[17] = char(Decimals);
    return d;
}

// Gives only the first 32 bytes. The caller adds the field descriptors, the end mark, the padding
// and the records, and these must agree with the numbers passed here unless a damaged table is
// wanted.
std::string ForeignHeader(uint8_t Version, uint32_t Count, size_t Fields, size_t RecordLength,
                          size_t Padding) {
    std::string h(32, '\0');
    h[0] = char(Version);
    h[1] = 99;
    h[2] = 12;
    h[3] = 31;
    // Lowest byte first, whatever the machine's own byte order: a count of 300 is stored as 44, 1,
    // 0, 0.
    for (int i = 0; i < 4; ++i) h[4 + i] = char(Count >> (8 * i));
    // Fixed part, 32 bytes for each field, one byte for the end mark, then the padding: 3 fields
    // without padding give 129, the offset where the first record starts.
    const size_t headerLength = 32 + 32 * Fields + 1 + Padding;
    // This length and the record's each have two bytes, low one first, so a value above 65535
    // would lose its upper bits.
    h[8] = char(headerLength);
    h[9] = char(headerLength >> 8);
    h[10] = char(RecordLength);
    h[11] = char(RecordLength >> 8);
    h[29] = 0x03;
    return h;
}
