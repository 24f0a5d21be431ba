// The dBase engine on an alum-shaped table (48 fields, tags N, EXPED, NOMBRE,
// TNC). The first argument is the row count: run with
// --benchmark_filter='/1000(/|$)' for a small table, '/100000' for the full one.
// Goals:
// - a sequential scan at no less than a third of the raw file read's speed
//   (compare their bytes per second), a key seek in microseconds;
// - WalkInTagOrder: a walk along a tag at most 2 times the walk in record
//   order ("ratio": the walks after the first, which read the records from
//   the order's copy; "cold_ratio" with the record cache and the copies
//   emptied before each walk, which reads the file and fills the copy);
// - the data set's positions at 100,000 rows, in record order and along
//   NOMBRE, with and without a filter or a range: RecNo at the end under
//   20 us, 30 steps of Prior and RecNo under 1 ms, SetRecNo, MoveBy by a
//   grid's page and the filtered count after an edit in microseconds;
// - FullScan: every field of every row through TTable and AsString at most
//   1.5 times the engine cursor's scan of the same texts ("over_engine") and
//   at most shapelib's C reader ("over_shapelib", where libshp-dev is
//   installed); "fieldbyname_over_fields" is the cost of finding each field
//   by its name on every access.
// - PostARow and DeleteARow, at 10,000 and 1,000,000 rows: a screen's post
//   (the row compared with the record read from the file, then written) and
//   deletion cost about the same whatever the table's size.
// - BuildByAppends, at 10,000 and 1,000,000 rows: a table built by appends
//   one row at a time outside a batch, its tags kept up to date, in at most
//   10 s for the million, each append at about the same cost whatever the
//   rows before it ("growth", the cost of an append in the last tenth of the
//   rows over that in the first, about 1).
// - DataSetRefusedPost, at 10,000 and 1,000,000 rows: a post refused among
//   many rows of one key stands on the student it was refused for. Its time
//   is the post's look taking in the other program's write (the orders held
//   brought to the rows; those not held yet, at the first post, made from
//   them), which grows with the rows, and finding the student among the
//   rows of her key, which reads only those whose keys in the orders held
//   are hers; the refusal takes nothing in again.
// - SeekMissAfterWrite, at 10,000 and 1,000,000 rows: a seek for a name no
//   row holds right after our own write ("Ours", the table opened a while
//   before) takes a look and reads no row, at a million rows as at 10,000;
//   right after another program's write ("Others") the file is taken in
//   once; a seek after that one ("OthersAgain"), while the tick of that
//   program's time may go on, reads the rows again (that program may still
//   be writing, keeping its time).
// - DataSetDelete and DataSetPost/Own: a screen's deletion and post along
//   NOMBRE cost at a million rows at most twice what they cost at 10,000,
//   each timed over the same number of changes at both sizes.
//   DataSetPost/Spread is the post whose new name lands where the screen
//   has shown nothing yet: its window's rows come from all over the file,
//   from the record cache that the screen's count of the rows filled (its
//   budget, an eighth of the machine's memory, holds the million rows on a
//   machine of 2 GB or more), not from the order's copy, which a post starts
//   over and a window's rows do not fill.
// - DataSetPost/AfterOther and DataSetRefusedPost: the first post after
//   another program's write elsewhere in the table, and a refused post,
//   cost no more than opening the table afresh after such a write
//   (DataSetOpen/AfterOther; DataSetOpen/Fitting opens it with its index).
// - FirstAfterOtherAppend: a reader's First right after another program's
//   append takes its row in without sorting every order again.
// - DataSetCloseAfterPost: a screen's close after a post, in at most 1 s at
//   a million rows, 100,000 of them of one name. "Grupo" changes a field no
//   tag keys, and the close stamps the index in place once it finds every
//   other byte of it in the file; "Nombre" changes a key, and the close
//   writes the index whole.
// In the sanitizer build the cases of a million rows take 100,000.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "bench/BenchFolder.h"
#include "bench/Sanitized.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbfFilter.h"
#include "platform/db/DbfTableState.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"

#ifdef ZELMOR_HAVE_SHAPELIB
#include <shapefil.h>
#endif

namespace {

const char* const Tags[] = {"N", "EXPED", "NOMBRE", "TNC"};

std::vector<TDbfFieldSpec> AlumFields() {
    std::vector<TDbfFieldSpec> f{DbfFieldSpecFor("N", TDbfKind::SmallInt, 0),
                                 {"EXPED", 'C', 20, 0},
                                 {"NOMBRE", 'C', 50, 0},
                                 {"GRUPO", 'C', 2, 0},
                                 {"TNC", 'C', 9, 0},
                                 {"OPCION", 'C', 1, 0},
                                 {"REPITE", 'L', 1, 0},
                                 {"ANULAR", 'L', 1, 0}};
    for (int i = 1; i <= 20; ++i) {
        f.push_back({"ASIG" + std::to_string(i), 'C', 4, 0});
        f.push_back({"DIV" + std::to_string(i), 'C', 1, 0});
    }
    return f;
}

std::string CourseKey(unsigned I) { return "M1ESO" + std::to_string(10 + I % 20); }

class TFolder {
public:
    TFolder() { Path = MakeBenchFolder("db").string(); }
    ~TFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string Path;
};

void FillRow(TDbfTable& T, std::vector<char>& Buffer, unsigned I, std::mt19937& Random) {
    static const char* const surnames[] = {"Garc\xED"
                                           "a",
                                           "L\xF3pez",
                                           "Mart\xEDnez",
                                           "S\xE1nchez",
                                           "P\xE9rez",
                                           "G\xF3mez",
                                           "Ruiz",
                                           "D\xED"
                                           "az"};
    static const char* const names[] = {"Ana",
                                        "Luis",
                                        "Mar\xED"
                                        "a",
                                        "Jos\xE9",
                                        "Luc\xED"
                                        "a",
                                        "Pablo",
                                        "Carmen",
                                        "Javier"};
    T.BlankRecord(Buffer.data());
    char* b = Buffer.data();
    T.SetNumber(b, 0, I % 999999);
    char exped[24];
    std::snprintf(exped, sizeof exped, "E%08u", I);
    T.SetText(b, 1, exped);
    T.SetText(b, 2,
              std::string(surnames[Random() % 8]) + " " + surnames[Random() % 8] + ", " +
                  names[Random() % 8] + " " + std::to_string(Random() % 1000));
    T.SetText(b, 3, std::string(1, char('A' + I % 4)));
    T.SetText(b, 4, CourseKey(Random()));
    T.SetText(b, 5, std::string(1, char('A' + I % 3)));
    T.SetBoolean(b, 6, I % 7 == 0);
    T.SetBoolean(b, 7, false);
    for (int s = 0; s < 12; ++s) T.SetText(b, 8 + 2 * s, "AS" + std::to_string((I + s * 7) % 40));
}

struct TBenchTable {
    TFolder Folder;
    std::string Path;
    std::shared_ptr<TDbfTable> Table;
};

void CreateAlum(const std::string& Path) {
    std::vector<TDbfIndexSpec> tags;
    for (const char* t : Tags) tags.push_back({t, t});
    TDbfTable::Create(Path, AlumFields(), tags);
}

using TClock = std::chrono::steady_clock;
double Seconds(TClock::time_point From) {
    return std::chrono::duration<double>(TClock::now() - From).count();
}

// Appends rows 1 .. Rows (FillRow, seeded) one at a time, outside a batch,
// the tags kept up to date; the rows are made a thousand at a time, untimed.
// Gives the seconds each thousand's appends took.
std::vector<double> AppendAlumRows(TDbfTable& T, unsigned Rows) {
    const size_t length = size_t(T.RecordLength());
    std::vector<char> buffer(length), rows;
    std::vector<double> times;
    std::mt19937 random(42);
    for (unsigned from = 1; from <= Rows; from += 1000) {
        const unsigned to = std::min(Rows, from + 999);
        rows.clear();
        for (unsigned i = from; i <= to; ++i) {
            FillRow(T, buffer, i, random);
            rows.insert(rows.end(), buffer.begin(), buffer.end());
        }
        const auto t0 = TClock::now();
        for (size_t at = 0; at < rows.size(); at += length) T.Append(rows.data() + at);
        times.push_back(Seconds(t0));
    }
    return times;
}

// One table per row count, built on first use and kept for the whole run.
TBenchTable& Alum(unsigned Rows) {
    static std::map<unsigned, std::unique_ptr<TBenchTable>> tables;
    auto& slot = tables[Rows];
    if (!slot) {
        slot = std::make_unique<TBenchTable>();
        slot->Path = slot->Folder.Path + "/alum";
        CreateAlum(slot->Path);
        AppendAlumRows(*TDbfTable::Open(slot->Path), Rows);
        slot->Table = TDbfTable::Open(slot->Path, dbfReadOnly);
        slot->Path = slot->Table->FileName();
    }
    return *slot;
}

void RawRead(benchmark::State& State) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    std::vector<char> chunk(64 * 1024);
    int64_t bytes = 0;
    for (auto _ : State) {
        int fd = ::open(alum.Path.c_str(), O_RDONLY);
        ssize_t n;
        while ((n = ::read(fd, chunk.data(), chunk.size())) > 0) bytes += n;
        ::close(fd);
        benchmark::DoNotOptimize(chunk.data());
    }
    State.SetBytesProcessed(bytes);
}

void SequentialScan(benchmark::State& State) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    int64_t bytes = 0, rows = 0;
    const int64_t fileSize = int64_t(std::filesystem::file_size(alum.Path));
    for (auto _ : State) {
        TDbfCursor cursor(alum.Table);
        unsigned sum = 0;
        for (bool on = cursor.First(); on; on = cursor.Next()) {
            sum += uint8_t(cursor.Record()[1]);
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        bytes += fileSize;
    }
    State.SetBytesProcessed(bytes);
    State.SetItemsProcessed(rows);
}

void ScanUnderFilter(benchmark::State& State) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    auto filter = TDbfFilter::AsRecordFilter(
        DbfCompileFilter(*alum.Table, "TNC='" + CourseKey(3) + "' and REPITE=FALSE"));
    int64_t rows = 0;
    for (auto _ : State) {
        TDbfCursor cursor(alum.Table);
        cursor.AddFilter(filter);
        unsigned seen = 0;
        for (bool on = cursor.First(); on; on = cursor.Next()) ++seen;
        benchmark::DoNotOptimize(seen);
        rows += alum.Table->PhysicalCount();
    }
    State.SetItemsProcessed(rows);
}

// Exact seeks along the tag State.range(1) for the keys of records spread
// over the table, or (Miss) for those keys with their last byte changed,
// which no record holds.
void SeekKeys(benchmark::State& State, bool Miss) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    TDbfTable& t = *alum.Table;
    const int tag = t.FindTag(Tags[State.range(1)]);
    std::vector<TDbfKey> keys;
    std::vector<char> buffer(size_t(t.RecordLength()));
    for (uint32_t r = 1; r <= t.PhysicalCount(); r += std::max<uint32_t>(1, t.PhysicalCount() / 1024)) {
        t.Read(r, buffer.data());
        keys.push_back(t.KeyOf(tag, buffer.data()));
        if (Miss) keys.back().Bytes.back() = char(keys.back().Bytes.back() ^ 1);
    }
    TDbfCursor cursor(alum.Table);
    cursor.SetOrder(tag);
    size_t at = 0, found = 0;
    for (auto _ : State) {
        found += cursor.Seek(keys[at], dbfSeekExact);
        at = (at + 1) % keys.size();
    }
    if (int64_t(found) != (Miss ? 0 : int64_t(State.iterations())))
        State.SkipWithError(Miss ? "a key was found" : "a key was not found");
    State.SetLabel(Tags[State.range(1)]);
}

void SeekByTag(benchmark::State& State) { SeekKeys(State, false); }

// A seek for a key no record holds: the table's look at the file comes
// with it (another program may have written the key since), never a
// reading of its rows once the file's time is settled.
void SeekMissByTag(benchmark::State& State) { SeekKeys(State, true); }

void AppendWithIndexUpkeep(benchmark::State& State) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    TFolder copy;
    for (const auto& e : std::filesystem::directory_iterator(alum.Folder.Path))
        std::filesystem::copy_file(e.path(), copy.Path + "/" + e.path().filename().string());
    auto t = TDbfTable::Open(copy.Path + "/alum");
    {
        TDbfCursor warm(t);  // the tags come into memory before the clock runs
        for (int o = 0; o < t->TagCount(); ++o) {
            warm.SetOrder(o);
            warm.First();
        }
    }
    std::vector<char> buffer(size_t(t->RecordLength()));
    std::mt19937 random(7);
    unsigned i = t->PhysicalCount();
    FillRow(*t, buffer, ++i, random);
    t->Append(buffer.data());  // the first write of a session marks the index stale
    for (auto _ : State) {
        State.PauseTiming();
        FillRow(*t, buffer, ++i, random);
        State.ResumeTiming();
        t->Append(buffer.data());
    }
    State.SetItemsProcessed(State.iterations());
}

// A table of Rows rows built by appends as Alum builds it; the time is the
// appends' alone. "us_per_row" is their mean, "growth" the time per row of
// the last tenth of the rows over that of the first tenth: about 1 where an
// append costs the same whatever the table's size.
void BuildByAppends(benchmark::State& State) {
    const unsigned rows = unsigned(State.range(0));
    for (auto _ : State) {
        TFolder folder;
        CreateAlum(folder.Path + "/alum");
        const std::vector<double> times = AppendAlumRows(*TDbfTable::Open(folder.Path + "/alum"), rows);
        const size_t tenth = std::max<size_t>(1, times.size() / 10);
        double total = 0, first = 0, last = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            total += times[i];
            if (i < tenth) first += times[i];
            if (i + tenth >= times.size()) last += times[i];
        }
        State.SetIterationTime(total);
        State.counters["us_per_row"] = total * 1e6 / rows;
        State.counters["growth"] = first > 0 ? last / first : 0;
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * rows);
}

// A walk from First to the end, touching every record's bytes.
unsigned WalkCursor(TDbfCursor& Cursor) {
    unsigned sum = 0;
    for (bool on = Cursor.First(); on; on = Cursor.Next()) sum += uint8_t(Cursor.Record()[3]);
    return sum;
}

// Each iteration walks the table in record order and along the tag; the
// iteration's time is the tag's walk.
void WalkInTagOrder(benchmark::State& State, bool Cold) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    TDbfTable& t = *alum.Table;
    TDbfCursor plain(alum.Table), tagged(alum.Table);
    tagged.SetOrder(t.FindTag(Tags[State.range(1)]));
    WalkCursor(plain);
    WalkCursor(tagged);
    double plainTime = 0, tagTime = 0;
    for (auto _ : State) {
        if (Cold) t.State().Cache.Drop();
        auto t0 = TClock::now();
        benchmark::DoNotOptimize(WalkCursor(plain));
        plainTime += Seconds(t0);
        if (Cold) t.State().Cache.Drop();
        auto t1 = TClock::now();
        benchmark::DoNotOptimize(WalkCursor(tagged));
        double walk = Seconds(t1);
        tagTime += walk;
        State.SetIterationTime(walk);
    }
    State.counters[Cold ? "cold_ratio" : "ratio"] = plainTime > 0 ? tagTime / plainTime : 0;
    State.SetItemsProcessed(State.iterations() * t.PhysicalCount());
    State.SetLabel(Tags[State.range(1)]);
}

// --- the data set's positions ---

// A copy of the table for a data set of its own (one that may write).
struct TDataSetCopy {
    TFolder Folder;
    TComponent* Owner = new TComponent(nullptr);
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDataLink Grid;  // a grid's window of rows
    explicit TDataSetCopy(TBenchTable& From) {
        for (const auto& e : std::filesystem::directory_iterator(From.Folder.Path))
            std::filesystem::copy_file(e.path(), Folder.Path + "/" + e.path().filename().string());
        Table = NewComponent<TTable>(Owner);
        Table->SetDatabaseName(FromUtf8(Folder.Path));
        Table->SetTableName("alum");
    }
    ~TDataSetCopy() {
        Grid.SetDataSource(nullptr);
        Owner->Free();
    }
};

// The cases of the position benchmarks: the order (record order or the tag
// NOMBRE) and what limits the rows seen (nothing, a filter on a course, a
// range of names).
enum TLimit { NoLimit, ByFilter, ByRange };
struct TPositionCase {
    bool Tag;
    TLimit Limit;
};
const TPositionCase PositionCases[] = {
    {false, NoLimit}, {false, ByFilter}, {true, NoLimit}, {true, ByFilter}, {true, ByRange},
};

std::unique_ptr<TDataSetCopy> OpenCase(benchmark::State& State, int GridRows = 0) {
    const TPositionCase& c = PositionCases[State.range(1)];
    auto copy = std::make_unique<TDataSetCopy>(Alum(unsigned(State.range(0))));
    TTable* t = copy->Table;
    if (c.Tag) t->SetIndexName("NOMBRE");
    if (c.Limit == ByFilter) {
        t->SetFilter("TNC='" + CourseKey(3) + "'");
        t->SetFiltered(true);
    }
    t->Open();
    if (GridRows > 0) {
        copy->Source = NewComponent<TDataSource>(copy->Owner);
        copy->Source->SetDataSet(t);
        copy->Grid.SetDataSource(copy->Source);
        copy->Grid.SetBufferCount(GridRows);
    }
    // Names from "L" on: about the second half of the table.
    if (c.Limit == ByRange) t->SetRange({"L"}, {"\xFF"});
    State.SetLabel(std::string(c.Tag ? "NOMBRE" : "record order") + (c.Limit == ByFilter  ? ", filter"
                                                                     : c.Limit == ByRange ? ", range"
                                                                                          : ""));
    return copy;
}

void DataSetRecNoAtTheEnd(benchmark::State& State) {
    auto copy = OpenCase(State);
    TTable* t = copy->Table;
    t->Last();
    int n = t->RecNo();  // the first question makes the position map
    if (n != t->RecordCount()) State.SkipWithError("the last record is not at the count");
    for (auto _ : State) benchmark::DoNotOptimize(n = t->RecNo());
}

// 30 key presses up from the end, each reading the place for the scroll bar
// (back to the end when the start is near).
void DataSetPriorAndRecNo(benchmark::State& State) {
    auto copy = OpenCase(State);
    TTable* t = copy->Table;
    t->Last();
    for (auto _ : State) {
        if (t->RecNo() <= 30) t->Last();
        for (int i = 0; i < 30; ++i) {
            t->Prior();
            benchmark::DoNotOptimize(t->RecNo());
        }
    }
}

void DataSetSetRecNo(benchmark::State& State) {
    auto copy = OpenCase(State);
    TTable* t = copy->Table;
    const int count = t->RecordCount();
    int i = 0;
    for (auto _ : State) {
        const int wanted = 1 + int((uint64_t(i++) * 7919) % uint64_t(count));
        t->SetRecNo(wanted);
        if (t->RecNo() != wanted) State.SkipWithError("SetRecNo went elsewhere");
    }
}

// A grid of 30 rows paging down to the end, then up to the start, and so
// on: each page reads the 30 rows it shows anew.
void DataSetMoveByPage(benchmark::State& State) {
    auto copy = OpenCase(State, 30);
    TTable* t = copy->Table;
    int way = 30;
    for (auto _ : State)
        if (t->MoveBy(way) != way) way = -way;
}

// An edit of a row's course (in and out of the filter's) and the count
// after it; "count_us" is the count's part.
void DataSetCountAfterEdit(benchmark::State& State) {
    auto copy = OpenCase(State);
    TTable* t = copy->Table;
    t->SetRecNo(t->RecordCount() / 2);
    TField* course = t->FieldByName("TNC");
    double counting = 0;
    int i = 0;
    for (auto _ : State) {
        t->Edit();
        course->SetAsString(CourseKey(unsigned(i++ % 2 + 3)));
        t->Post();
        auto t0 = TClock::now();
        benchmark::DoNotOptimize(t->RecordCount());
        counting += Seconds(t0);
    }
    State.counters["count_us"] = State.iterations() ? counting * 1e6 / double(State.iterations()) : 0;
}

// --- every field of every row ---

void FullScan(benchmark::State& State) {
    TBenchTable& alum = Alum(unsigned(State.range(0)));
    TDbfTable& engine = *alum.Table;
    TComponent* owner = new TComponent(nullptr);
    TTable* table = NewComponent<TTable>(owner);
    table->SetDatabaseName(FromUtf8(alum.Folder.Path));
    table->SetTableName("alum");
    table->SetReadOnly(true);
    table->Open();
    std::vector<TField*> fields = table->Fields()->List();
    std::vector<AnsiString> names;
    for (TField* f : fields) names.push_back(LowerCase(f->FieldName()));  // as code spells them
#ifdef ZELMOR_HAVE_SHAPELIB
    DBFHandle shp = DBFOpen(alum.Path.c_str(), "rb");
    if (!shp) State.SkipWithError("shapelib cannot open the table");
#endif
    double engineTime = 0, tableTime = 0, byNameTime = 0;
    [[maybe_unused]] double shpTime = 0;
    size_t check = 0;
    for (auto _ : State) {
        auto t0 = TClock::now();
        size_t a = 0;
        {
            TDbfCursor cursor(alum.Table);
            for (bool on = cursor.First(); on; on = cursor.Next())
                for (int f = 0; f < engine.FieldCount(); ++f) a += engine.GetText(cursor.Record(), f).size();
        }
        engineTime += Seconds(t0);

        auto t1 = TClock::now();
        size_t b = 0;
        for (table->First(); !table->Eof(); table->Next())
            for (TField* f : fields) b += f->AsString().size();
        double scan = Seconds(t1);
        tableTime += scan;
        State.SetIterationTime(scan);

        auto t2 = TClock::now();
        size_t c = 0;
        for (table->First(); !table->Eof(); table->Next())
            for (const AnsiString& name : names) c += table->FieldByName(name)->AsString().size();
        byNameTime += Seconds(t2);
        benchmark::DoNotOptimize(a + b + c);
        check = b;
#ifdef ZELMOR_HAVE_SHAPELIB
        auto t3 = TClock::now();
        size_t d = 0;
        const int records = DBFGetRecordCount(shp), count = DBFGetFieldCount(shp);
        for (int r = 0; r < records; ++r)
            for (int f = 0; f < count; ++f) d += std::strlen(DBFReadStringAttribute(shp, r, f));
        shpTime += Seconds(t3);
        benchmark::DoNotOptimize(d);
#endif
    }
    benchmark::DoNotOptimize(check);
    State.counters["over_engine"] = engineTime > 0 ? tableTime / engineTime : 0;
    State.counters["fieldbyname_over_fields"] = tableTime > 0 ? byNameTime / tableTime : 0;
#ifdef ZELMOR_HAVE_SHAPELIB
    State.counters["over_shapelib"] = shpTime > 0 ? tableTime / shpTime : 0;
    State.counters["engine_over_shapelib"] = shpTime > 0 ? engineTime / shpTime : 0;
    if (shp) DBFClose(shp);
#else
    State.SetLabel("no shapelib here: libshp-dev is not installed");
#endif
    State.SetItemsProcessed(State.iterations() * engine.PhysicalCount());
    owner->Free();
}

// A table of Rows rows of its own, for the writes: its records are written
// straight into the file (as another program would fill it) and the engine
// makes its index from them when it opens it.
struct TWrittenTable {
    TFolder Folder;
    std::shared_ptr<TDbfTable> Table;
};
// The first Equal rows share one name (NOMBRE's key).
std::unique_ptr<TWrittenTable> WrittenAlum(unsigned Rows, unsigned Equal = 0) {
    auto w = std::make_unique<TWrittenTable>();
    const std::string path = w->Folder.Path + "/alum";
    CreateAlum(path);
    {
        auto t = TDbfTable::Open(path);
        const size_t length = size_t(t->RecordLength());
        const uint64_t header = uint64_t(t->State().HeaderLength);
        std::vector<char> buffer(length), chunk;
        std::mt19937 random(7);
        auto file = TDbfFileSystem::Native().Open(t->FileName(), true);
        uint64_t at = header;
        for (unsigned i = 1; i <= Rows; ++i) {
            FillRow(*t, buffer, i, random);
            if (i <= Equal) t->SetText(buffer.data(), 2, "Igual Igual, Ana");
            chunk.insert(chunk.end(), buffer.begin(), buffer.end());
            if (chunk.size() >= (size_t(1) << 20) || i == Rows) {
                file->Write(at, chunk.data(), chunk.size());
                at += chunk.size();
                chunk.clear();
            }
        }
        const char eof = 0x1A;
        file->Write(at, &eof, 1);
        uint8_t count[4];
        DbfPut32(count, Rows);
        file->Write(4, count, 4);
    }
    w->Table = TDbfTable::Open(path);
    w->Table->Flush();  // the index made from the rows now, not in the first timed write
    return w;
}

// Posts of a screen's edits: a record read, changed and written back with
// the row as read, which the engine compares with the record in the file.
void PostARow(benchmark::State& State) {
    const unsigned rows = unsigned(State.range(0));
    auto w = WrittenAlum(rows);
    TDbfTable& t = *w->Table;
    std::vector<char> asRead(size_t(t.RecordLength())), changed(asRead.size());
    std::mt19937 random(11);
    unsigned flip = 0;
    for (auto _ : State) {
        const uint32_t r = uint32_t(random() % rows) + 1;
        t.Read(r, asRead.data());
        changed = asRead;
        t.SetText(changed.data(), 3, std::string(1, char('A' + (++flip % 4))));
        t.Update(r, changed.data(), asRead.data());
    }
    State.SetItemsProcessed(int64_t(State.iterations()));
}

// Deletions of a screen: each of another record, with the row as read.
void DeleteARow(benchmark::State& State) {
    const unsigned rows = unsigned(State.range(0));
    auto w = WrittenAlum(rows);
    TDbfTable& t = *w->Table;
    std::vector<char> asRead(size_t(t.RecordLength()));
    uint32_t r = 0;
    for (auto _ : State) {
        r = r % rows + 1;
        t.Read(r, asRead.data());
        t.Delete(r, asRead.data());
    }
    State.SetItemsProcessed(int64_t(State.iterations()));
}

// A screen's post refused because another program changed the row (its
// OPCION, written straight into the file), in the order of TNC: some 500
// rows share each key at 10,000 rows, some 50,000 at 1,000,000. Her row is
// another row now: the refusal looks for the row as read among the rows of
// her key, says it cannot tell where it is, and the data set stands on her
// record; a run that stands elsewhere, or tells, stops with an error.
void DataSetRefusedPost(benchmark::State& State) {
    const unsigned rows = unsigned(State.range(0));
    auto w = WrittenAlum(rows);
    const std::string path = w->Table->FileName();
    const uint64_t header = uint64_t(w->Table->State().HeaderLength),
                   length = uint64_t(w->Table->RecordLength()), opcion = uint64_t(w->Table->Field(5).Offset);
    w->Table.reset();
    TComponent* owner = NewComponent<TComponent>(nullptr);
    TTable* t = NewComponent<TTable>(owner);
    t->SetDatabaseName(FromUtf8(w->Folder.Path));
    t->SetTableName("alum");
    t->SetIndexName("TNC");
    t->Open();
    auto other = TDbfFileSystem::Native().Open(path, true);
    std::mt19937 random(5);
    char mark = 'a';
    for (auto _ : State) {
        t->SetRecNo(int(random() % rows) + 1);
        const uint32_t r = TDataSet::RecNoOfBookmark(t->GetBookmark());
        t->Edit();
        t->FieldByName("GRUPO")->SetAsString("Z");
        mark = mark == 'z' ? 'a' : char(mark + 1);
        other->Write(header + uint64_t(r - 1) * length + opcion, &mark, 1);
        try {
            t->Post();
            State.SkipWithError("the post went over the other program's change");
            break;
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode() != dbeRowChanged || e.Message().find("No se puede saber") == AnsiString::npos ||
                TDataSet::RecNoOfBookmark(t->GetBookmark()) != r) {
                State.SkipWithError("the refusal stands on another row, or tells where the changed row is");
                break;
            }
        }
    }
    owner->Free();
    State.SetItemsProcessed(int64_t(State.iterations()));
}

// Another program that takes no locks, writing the table's file straight:
// each of its writes leaves the file a later time (a second on from the
// last, ahead of the machine's clock), as the next tick of a file
// system's clock would.
class TOtherProgram {
public:
    explicit TOtherProgram(TDbfTable& T)
        : TOtherProgram(T.FileName(), uint64_t(T.State().HeaderLength), uint64_t(T.RecordLength())) {}
    TOtherProgram(std::string Path, uint64_t Header, uint64_t Length)
        : FPath(std::move(Path)), FHeader(Header), FLength(Length),
          FFile(TDbfFileSystem::Native().Open(FPath, true)) {}
    // Byte At of record RecNo rewritten in place.
    void Rewrite(uint32_t RecNo, uint64_t At, char Byte) {
        FFile->Write(FHeader + uint64_t(RecNo - 1) * FLength + At, &Byte, 1);
        Tick();
    }
    // Count bytes from byte At of record RecNo, read from the file itself.
    std::string Read(uint32_t RecNo, uint64_t At, size_t Count) {
        std::string bytes(Count, ' ');
        FFile->Read(FHeader + uint64_t(RecNo - 1) * FLength + At, bytes.data(), Count);
        return bytes;
    }
    // Row appended after the records the header counts, with the end
    // mark, and then counted.
    void Append(const char* Row) {
        uint8_t counted[4] = {};
        FFile->Read(4, counted, 4);
        const uint32_t count = DbfGet32(counted);
        std::string bytes(Row, size_t(FLength));
        bytes += '\x1A';
        FFile->Write(FHeader + uint64_t(count) * FLength, bytes.data(), bytes.size());
        DbfPut32(counted, count + 1);
        FFile->Write(4, counted, 4);
        Tick();
    }

private:
    void Tick() {
        const timespec when[2] = {{0, UTIME_OMIT}, {::time(nullptr) + ++FSeconds, 0}};
        ::utimensat(AT_FDCWD, FPath.c_str(), when, 0);
    }
    std::string FPath;
    uint64_t FHeader, FLength;
    std::unique_ptr<TDbfFile> FFile;
    time_t FSeconds = 0;
};

// Seeks along NOMBRE for a name no row holds, each right after a write to
// another row: ours (a screen's post through the engine), or another
// program's (a row rewritten in place, the file's time moved on). Again:
// the seek after that first one, the file unchanged since. The time is the
// seek's alone.
void SeekMissAfterWrite(benchmark::State& State, bool Ours, bool Again) {
    const unsigned rows = unsigned(State.range(0));
    auto w = WrittenAlum(rows);
    TDbfTable& t = *w->Table;
    const int tag = t.FindTag("NOMBRE");
    TDbfCursor cursor(w->Table);
    cursor.SetOrder(tag);
    const TDbfKey missing = t.MakeKey(tag, {TDbfValue::FromText("Zzz Nadie")});
    TOtherProgram other(t);
    // Our write to a table opened a while before, as a screen's, whose rows
    // a reader's look read once the tick of the time the opening found was
    // over: within that tick every miss reads the rows (the program that
    // wrote last may still be writing).
    if (Ours) {
        std::this_thread::sleep_for(std::chrono::milliseconds(DbfCoarsestTick + 100));
        cursor.First();
    }
    std::vector<char> asRead(size_t(t.RecordLength())), changed(asRead.size());
    std::mt19937 random(3);
    unsigned flip = 0;
    size_t found = 0;
    for (auto _ : State) {
        State.PauseTiming();
        const uint32_t r = uint32_t(random() % rows) + 1;
        const char group = char('A' + (++flip % 4));
        if (Ours) {
            t.Read(r, asRead.data());
            changed = asRead;
            t.SetText(changed.data(), 3, std::string(1, group));
            t.Update(r, changed.data(), asRead.data());
        } else {
            other.Rewrite(r, uint64_t(t.Field(3).Offset), group);
        }
        if (Again) found += cursor.Seek(missing, dbfSeekExact);
        State.ResumeTiming();
        found += cursor.Seek(missing, dbfSeekExact);
    }
    if (found != 0) State.SkipWithError("a name no row holds was found");
}

// A screen's table: a copy of its own of a written table, along Index,
// with a grid's window of 30 rows.
struct TScreenTable {
    std::unique_ptr<TWrittenTable> Written;
    std::unique_ptr<TOtherProgram> Other;  // on the same file
    uint64_t Opcion = 0;                   // where a record holds OPCION
    uint64_t Nombre = 0;                   // and NOMBRE
    TComponent* Owner = NewComponent<TComponent>(nullptr);
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDataLink Grid;
    TScreenTable(unsigned Rows, const char* Index, unsigned Equal = 0)
        : Written(WrittenAlum(Rows, Equal)), Other(std::make_unique<TOtherProgram>(*Written->Table)),
          Opcion(uint64_t(Written->Table->Field(5).Offset)),
          Nombre(uint64_t(Written->Table->Field(Written->Table->FieldIndex("NOMBRE")).Offset)) {
        Written->Table.reset();
        Table = NewComponent<TTable>(Owner);
        Table->SetDatabaseName(FromUtf8(Written->Folder.Path));
        Table->SetTableName("alum");
        Table->SetIndexName(Index);
        Table->Open();
        Source = NewComponent<TDataSource>(Owner);
        Source->SetDataSet(Table);
        Grid.SetDataSource(Source);
        Grid.SetBufferCount(30);
    }
    ~TScreenTable() {
        Grid.SetDataSource(nullptr);
        Owner->Free();
    }
    TScreenTable(const TScreenTable&) = delete;
    TScreenTable& operator=(const TScreenTable&) = delete;
    // A row of the table, chosen by Random, as the screen stands on it.
    void StandOnARow(std::mt19937& Random) {
        Table->SetRecNo(int(Random() % unsigned(Table->RecordCount())) + 1);
    }
    // A first post: the write session begins (its tags all come into
    // memory, the index is marked stale) before the clock runs.
    void BeginSession() {
        Table->Edit();
        Table->FieldByName("GRUPO")->SetAsString("Z");
        Table->Post();
    }
};

// A screen's deletion of the row it stands on, along NOMBRE: the row
// compared with the file and marked deleted, and the window read again
// where it was.
void DataSetDelete(benchmark::State& State) {
    TScreenTable screen(unsigned(State.range(0)), "NOMBRE");
    screen.BeginSession();
    std::mt19937 random(13);
    for (auto _ : State) {
        State.PauseTiming();
        screen.StandOnARow(random);
        State.ResumeTiming();
        screen.Table->Delete();
    }
}

// A screen's post of a name typed over the row it stands on, along
// NOMBRE (the row moves in the order). Own: the new names all sort in one
// place of the order ("Nuevo ..."), whose window the first post reads and
// the others find read. Spread: each new name sorts just after another row
// chosen at random, as names typed over a school's rows land all over the
// order, so that each post reads its window where no post read before.
// AfterOther: another program has rewritten another row in place since the
// screen last looked, and the post is the first to take that in.
enum class TNewNames { Together, Spread };
void DataSetPost(benchmark::State& State, bool AfterOther, TNewNames Names) {
    const unsigned rows = unsigned(State.range(0));
    TScreenTable screen(rows, "NOMBRE");
    screen.BeginSession();
    TTable* t = screen.Table;
    TField* name = t->FieldByName("NOMBRE");
    std::mt19937 random(17);
    // The names of rows chosen at random, read from the file (the screen
    // reads none of those places before the post that lands there).
    std::vector<std::string> after;
    if (Names == TNewNames::Spread)
        for (int64_t i = 0; i < State.max_iterations; ++i) {
            std::string held = screen.Other->Read(uint32_t(random() % rows) + 1, screen.Nombre, 50);
            after.push_back(held.substr(0, held.find_last_not_of(' ') + 1) + "z");
        }
    char mark = 'a';
    size_t next = 0;
    for (auto _ : State) {
        State.PauseTiming();
        screen.StandOnARow(random);
        const uint32_t r = TDataSet::RecNoOfBookmark(t->GetBookmark());
        t->Edit();
        name->SetAsString(Names == TNewNames::Spread ? after[next++]
                                                     : "Nuevo " + std::to_string(random() % 100000));
        if (AfterOther) {
            mark = mark == 'z' ? 'a' : char(mark + 1);
            screen.Other->Rewrite(r % rows + 1, screen.Opcion, mark);
        }
        State.ResumeTiming();
        t->Post();
    }
}

// A screen's table opened afresh along NOMBRE and its window read, what a
// post's taking in of the file is measured against. AfterOther: another
// program rewrote a row in place since the last opening, so that the
// index no longer fits the file.
void DataSetOpen(benchmark::State& State, bool AfterOther) {
    const unsigned rows = unsigned(State.range(0));
    TScreenTable screen(rows, "NOMBRE");
    std::mt19937 random(19);
    char mark = 'a';
    for (auto _ : State) {
        State.PauseTiming();
        screen.Table->Close();
        if (AfterOther) {
            mark = mark == 'z' ? 'a' : char(mark + 1);
            screen.Other->Rewrite(uint32_t(random() % rows) + 1, screen.Opcion, mark);
        }
        State.ResumeTiming();
        screen.Table->Open();
    }
}

// A screen closes its table after a post of Field, along NOMBRE: the
// session's end writes the index of every tag, or only its stamp where no
// key changed. State.range(1) rows share one name.
void DataSetCloseAfterPost(benchmark::State& State, const char* Field) {
    TScreenTable screen(unsigned(State.range(0)), "NOMBRE", unsigned(State.range(1)));
    TTable* t = screen.Table;
    std::mt19937 random(23);
    unsigned flip = 0;
    for (auto _ : State) {
        State.PauseTiming();
        if (!t->Active()) t->Open();
        screen.StandOnARow(random);
        t->Edit();
        t->FieldByName(Field)->SetAsString(std::string(1, char('A' + (++flip % 4))));
        t->Post();
        State.ResumeTiming();
        t->Close();
    }
    State.SetLabel(std::to_string(State.range(1)) + " rows of one name");
}

// A reader's First along NOMBRE while another program appends rows: each
// right after one more of its appends.
void FirstAfterOtherAppend(benchmark::State& State) {
    const unsigned rows = unsigned(State.range(0));
    auto w = WrittenAlum(rows);
    TDbfTable& t = *w->Table;
    TDbfCursor cursor(w->Table);
    cursor.SetOrder(t.FindTag("NOMBRE"));
    cursor.First();
    TOtherProgram other(t);
    std::vector<char> row(size_t(t.RecordLength()));
    std::mt19937 random(29);
    unsigned i = rows;
    for (auto _ : State) {
        State.PauseTiming();
        FillRow(t, row, ++i, random);
        other.Append(row.data());
        State.ResumeTiming();
        cursor.First();
    }
    if (t.PhysicalCount() != i) State.SkipWithError("the other program's rows were not taken in");
}

// A million rows take a minute or more to build in the sanitizer build,
// where the test command runs each benchmark only to see it work: there the
// large tables have 100,000.
constexpr int Million = BenchSanitized ? 100000 : 1000000;

void Rows(benchmark::internal::Benchmark* B) { B->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond); }
void WriteRows(benchmark::internal::Benchmark* B) {
    B->Arg(10000)->Arg(Million)->Unit(benchmark::kMicrosecond)->Iterations(2000);
}
// A change timed one at a time, at 10,000 rows and at a million: only a few
// times at a million, where a change that takes the file in whole costs
// seconds.
void ChangesAtTenThousand(benchmark::internal::Benchmark* B) {
    B->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(200);
}
void ChangesAtAMillion(benchmark::internal::Benchmark* B) {
    B->Arg(Million)->Unit(benchmark::kMicrosecond)->Iterations(20);
}
// A screen's change whose cost at a million rows is set against its cost at
// 10,000: the same number of changes at both, so that what the first ones
// pay once (the window read where the names land, the file's pages first
// written) weighs the same in both means.
void ChangesSideBySide(benchmark::internal::Benchmark* B) {
    B->Arg(10000)->Arg(Million)->Unit(benchmark::kMicrosecond)->Iterations(200);
}
// A close at 10,000 rows, and at a million, 100,000 of them of one name or none.
void ClosesAtAMillion(benchmark::internal::Benchmark* B) {
    B->Args({10000, 0})->Args({Million, 0})->Args({Million, Million / 10});
    B->Unit(benchmark::kMillisecond)->Iterations(2);
}
void BuildRows(benchmark::internal::Benchmark* B) {
    B->Arg(10000)->Arg(Million)->Iterations(1)->UseManualTime();
    B->Unit(benchmark::kMillisecond);
}
void RowsAndTags(benchmark::internal::Benchmark* B) {
    for (int rows : {1000, 100000})
        for (int tag = 0; tag < 4; ++tag) B->Args({rows, tag});
    B->Unit(benchmark::kMicrosecond);
}
void RowsAndCases(benchmark::internal::Benchmark* B) {
    for (int rows : {1000, 100000})
        for (int c = 0; c < int(std::size(PositionCases)); ++c) B->Args({rows, c});
    B->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(RawRead)->Apply(Rows);
BENCHMARK(SequentialScan)->Apply(Rows);
BENCHMARK(ScanUnderFilter)->Apply(Rows);
BENCHMARK(SeekByTag)->Apply(RowsAndTags);
BENCHMARK(SeekMissByTag)->Apply(RowsAndTags);
BENCHMARK(AppendWithIndexUpkeep)->Apply(Rows);
BENCHMARK(BuildByAppends)->Apply(BuildRows);
BENCHMARK_CAPTURE(WalkInTagOrder, Warm, false)->Apply(RowsAndTags)->UseManualTime();
BENCHMARK_CAPTURE(WalkInTagOrder, Cold, true)->Apply(RowsAndTags)->UseManualTime();
BENCHMARK(DataSetRecNoAtTheEnd)->Apply(RowsAndCases);
BENCHMARK(DataSetPriorAndRecNo)->Apply(RowsAndCases);
BENCHMARK(DataSetSetRecNo)->Apply(RowsAndCases);
BENCHMARK(DataSetMoveByPage)->Apply(RowsAndCases);
BENCHMARK(DataSetCountAfterEdit)->Apply(RowsAndCases);
BENCHMARK(FullScan)->Apply(Rows)->UseManualTime();
BENCHMARK(PostARow)->Apply(WriteRows);
BENCHMARK(DeleteARow)->Apply(WriteRows);
BENCHMARK(DataSetRefusedPost)->Arg(10000)->Arg(Million)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(SeekMissAfterWrite, Ours, true, false)->Apply(ChangesAtTenThousand);
BENCHMARK_CAPTURE(SeekMissAfterWrite, Ours, true, false)->Apply(ChangesAtAMillion);
BENCHMARK_CAPTURE(SeekMissAfterWrite, Others, false, false)->Apply(ChangesAtTenThousand);
BENCHMARK_CAPTURE(SeekMissAfterWrite, Others, false, false)->Apply(ChangesAtAMillion);
BENCHMARK_CAPTURE(SeekMissAfterWrite, OthersAgain, false, true)->Apply(ChangesAtTenThousand);
BENCHMARK_CAPTURE(SeekMissAfterWrite, OthersAgain, false, true)->Apply(ChangesAtAMillion);
BENCHMARK(DataSetDelete)->Apply(ChangesSideBySide);
BENCHMARK_CAPTURE(DataSetPost, Own, false, TNewNames::Together)->Apply(ChangesSideBySide);
BENCHMARK_CAPTURE(DataSetPost, Spread, false, TNewNames::Spread)->Apply(ChangesSideBySide);
BENCHMARK_CAPTURE(DataSetPost, AfterOther, true, TNewNames::Together)->Apply(ChangesAtTenThousand);
BENCHMARK_CAPTURE(DataSetPost, AfterOther, true, TNewNames::Together)->Apply(ChangesAtAMillion);
BENCHMARK_CAPTURE(DataSetOpen, Fitting, false)->Apply(ChangesAtTenThousand);
BENCHMARK_CAPTURE(DataSetOpen, Fitting, false)->Apply(ChangesAtAMillion);
BENCHMARK_CAPTURE(DataSetOpen, AfterOther, true)->Apply(ChangesAtTenThousand);
BENCHMARK_CAPTURE(DataSetOpen, AfterOther, true)->Apply(ChangesAtAMillion);
BENCHMARK(FirstAfterOtherAppend)->Apply(ChangesAtTenThousand);
BENCHMARK(FirstAfterOtherAppend)->Apply(ChangesAtAMillion);
BENCHMARK_CAPTURE(DataSetCloseAfterPost, Grupo, "GRUPO")->Apply(ClosesAtAMillion);
BENCHMARK_CAPTURE(DataSetCloseAfterPost, Nombre, "NOMBRE")->Apply(ClosesAtAMillion);

BENCHMARK_MAIN();
