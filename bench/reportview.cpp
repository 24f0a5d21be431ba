// The report view's engine and drawing on seeded synthetic items: a text key
// with duplicates, a group field with 1, 100 or 5,000 values and a number,
// 1,024, 4,096 and 16,386 items on a plain TOvcReportView. Each benchmark
// reports the time and the comparisons per item ("compares").
//
// Goals: the cost per item at 16,386 items is at most 2.5 times the cost at
// 1,024 (n log n at most); a repaint of a 40-row view costs at most 1.5
// times the repaint at 1,024 items, expanded or collapsed; a key search at
// 1,000,000 items costs at most 10 times one at 10,000. And the reload of a
// data-aware view over a 16,385-record table sorted on a text field.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>

#include "bench/BenchFolder.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcDbRpV.h"
#include "reportview/OvcInit.h"
#include "reportview/OvcRptVw.h"
#include "tests/support/ui/UiDriver.h"

namespace {

// Builds seeded items in a vector, hands a report view bare pointers to them, and times what the
// view does with them: loading, sorting, filtering, changing, searching and repainting. TViewCase
// sets up the form, the handlers and three views; a benchmark makes one, usually calls Load, and
// then runs its timed loop. The handlers count comparisons in Compares, which Report turns into a
// counter. As the view points into the vector, the items must stay in place until the form is
// freed. KeySearchAtScale and ReloadADataAwareView build their own forms.
struct TItem {
    AnsiString Key;
    int Group = 0;
    double Number = 0;
};

// The library and a display, once for the program.
struct TWorld {
    // SetClock gets the address of a member, so this object has to live as long as the clock is in
    // use; the static in World() sees to that. Clock is a member and is therefore already
    // constructed when this body runs.
    TWorld() {
        SetClock(&Clock);
        Ui = &InstallUiDriver(1200, 900);
        EnsureApplication();
        OvcInitialize();
    }
    TManualClock Clock{0, 1000};
    TUiDriver* Ui;
};
// Built on the first call and shared by the benchmarks after that. Code that creates a form calls
// this first, so that the driver and the application are there.
TWorld& World() {
    static TWorld world;
    return world;
}

// A form with a report view of the items: view "G" grouped on the group
// field and sorted on the key, view "F" filtered to the even numbers, view
// "K" plain on the key.
class TViewCase {
public:
    // The handlers capture this, so a case must not be copied or moved once it is built.
    TViewCase(int Count, int Groups) {
        World();
        // The seed depends on the sizes alone, so a run with the same arguments gets the same
        // items: 1,024 items in 1 group give 1024 * 7 + 1 = 7169.
        std::mt19937 rng(uint32_t(Count * 7 + Groups));
        Items.resize(size_t(Count));
        for (TItem& i : Items) {
            // Keys are drawn from a quarter as many values as there are items: 1,024 items share
            // k00000 to k00255, about four to a key. The max keeps the modulus from being zero
            // below four items, and the zero padding makes text order agree with number order.
            i.Key = Format("k%05d", {int(rng() % unsigned(std::max(1, Count / 4)))});
            i.Group = int(rng() % unsigned(Groups));
            i.Number = int(rng() % 1000);
        }
        F = TForm::CreateNew(Application);
        F->SetBounds(0, 0, 700, 800);
        NewComponent<TOvcController>(F);
        RV = NewComponent<TOvcReportView>(F);
        RV->SetBorderStyle(bsNone);
        RV->SetParent(F);
        // Field is the position in which the fields are added below: 0 KEY, 1 GRP, 2 NUM. The
        // differences of two tests give -1, 0 or 1 without a subtraction that could overflow: 7
        // against 3 is 1 - 0 = 1.
        RV->OnCompareFields = [this](TObject*, void* A, void* B, int32_t Field, int32_t& Res) {
            ++Compares;
            auto* a = static_cast<TItem*>(A);
            auto* b = static_cast<TItem*>(B);
            if (Field == 0) Res = a->Key.compare(b->Key);
            else if (Field == 1) Res = (a->Group > b->Group) - (a->Group < b->Group);
            else Res = (a->Number > b->Number) - (a->Number < b->Number);
        };
        RV->OnGetFieldAsString = [](TObject*, void* D, int32_t Field, AnsiString& S) {
            auto* i = static_cast<TItem*>(D);
            S = Field == 0 ? i->Key : (Field == 1 ? IntToStr(i->Group) : FloatToStr(i->Number));
        };
        RV->OnGetFieldAsFloat = [](TObject*, void* D, int32_t Field, double& V) {
            V = Field == 2 ? static_cast<TItem*>(D)->Number : 0;
        };
        RV->OnGetGroupString = [this](TObject*, int32_t Field, TOvcRvIndexGroup* G, AnsiString& S) {
            S = FloatToStr(RV->Total(G, Field));
        };
        // Numbers are whole, from 0 to 999, so the cast loses nothing and about half of the items
        // pass.
        RV->OnFilter = [](TObject*, void* D, int32_t, bool& Include) {
            Include = int(static_cast<TItem*>(D)->Number) % 2 == 0;
        };
        for (const char* n : {"KEY", "GRP", "NUM"})
            static_cast<TOvcRvField*>(RV->Fields()->Add())->SetName(n);
        // The flags after a field name are Group and Totals. The sort column counts the view's own
        // columns from zero, so 1 is KEY here, although KEY is field 0 of the report view.
        View("G", {{"GRP", true, false}, {"KEY", false, false}, {"NUM", false, true}})
            ->SetDefaultSortColumn(1);
        View("F", {{"KEY", false, false}, {"NUM", false, false}})->SetFilterIndex(0);
        View("K", {{"KEY", false, false}, {"NUM", false, false}});
        // 40 rows and the header strip.
        RV->Options()->SetListAutoRowHeight(false);
        RV->Options()->SetListRowHeight(16);
        RV->Options()->SetListBorderStyle(bsNone);
        // 41 strips of 16 pixels and 2 more make 658, which fits in the form's height of 800.
        RV->SetBounds(0, 0, 600, 16 * 41 + 2);
        F->Show();
        World().Ui->RunUntilIdle();
        RV->SetActiveView("G");
    }
    // The body runs before the members are destroyed, so the form and its view are gone before the
    // items they point to.
    ~TViewCase() { F->Free(); }
    struct TField {
        const char* Name;
        bool Group, Totals;
    };
    TOvcRVView* View(const char* Name, std::vector<TField> Fields) {
        auto* v = static_cast<TOvcRVView*>(RV->Views()->Add());
        v->SetName(Name);
        v->SetTitle(Name);
        v->SetShowGroupTotals(true);
        for (auto [field, group, totals] : Fields) {
            auto* vf = static_cast<TOvcRvViewField*>(v->ViewFields()->Add());
            // The view's name in front keeps the names apart between views: KEY becomes GKEY, FKEY
            // and KKEY.
            vf->SetName(AnsiString(Name) + field);
            vf->SetFieldName(field);
            vf->SetGroupBy(group);
            vf->SetComputeTotals(totals);
            vf->SetWidth(150);
        }
        return v;
    }
    // Adds the items in a single update. It does not clear the view first, so a caller that loads
    // again has to call Clear before it, as AddAllInOneUpdate does.
    void Load() {
        RV->BeginUpdate();
        for (TItem& i : Items) RV->AddData(&i);
        RV->EndUpdate();
    }
    std::vector<TItem> Items;
    TForm* F;
    TOvcReportView* RV;
    int64_t Compares = 0;
};

void Report(benchmark::State& State, const TViewCase& C, int64_t Compares) {
    // Divides by the items and by the iterations: 20,480 comparisons over 2 iterations of 1,024
    // items give 10. The divisor is the whole item count, even where a benchmark touches fewer
    // items.
    State.counters["compares"] =
        benchmark::Counter(double(Compares) / double(C.Items.size()) / double(State.iterations()));
    State.SetItemsProcessed(State.iterations() * int64_t(C.Items.size()));
}

void AddAllInOneUpdate(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    int64_t compares = 0;
    for (auto _ : State) {
        State.PauseTiming();
        c.RV->Clear();
        // Reset after Clear, so that the count covers the load alone.
        c.Compares = 0;
        State.ResumeTiming();
        c.Load();
        compares += c.Compares;
    }
    Report(State, c, compares);
}

void ChangeAndReverseTheSortColumn(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.Load();
    int64_t compares = 0;
    for (auto _ : State) {
        c.Compares = 0;
        // Columns of view G: 2 is NUM and 1 is KEY. The four calls end on KEY ascending, the order
        // the iteration started from, so the next one repeats the same work.
        c.RV->SetSortColumn(2);
        c.RV->SetSortDescending(true);
        c.RV->SetSortColumn(1);
        c.RV->SetSortDescending(false);
        compares += c.Compares;
    }
    Report(State, c, compares);
}

void ActivateAViewFilteredToHalf(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.Load();
    int64_t compares = 0;
    for (auto _ : State) {
        State.PauseTiming();
        c.RV->SetActiveView("G");
        // Done while G is the active view. Dropping F's index makes the timed activation build it
        // anew; otherwise later iterations could find it ready.
        c.RV->Engine().DeleteViewIndexes("F");
        c.Compares = 0;
        State.ResumeTiming();
        c.RV->SetActiveView("F");
        compares += c.Compares;
    }
    Report(State, c, compares);
}

void ChangeItemsInOneUpdate(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.Load();
    const int changed = int(State.range(2));
    std::mt19937 rng(7);
    int64_t compares = 0;
    for (auto _ : State) {
        c.Compares = 0;
        c.RV->BeginUpdate();
        for (int k = 0; k < changed; ++k) {
            // Items are drawn with repetition, so one update may change the same item twice. The
            // changes add up from one iteration to the next.
            TItem& i = c.Items[rng() % c.Items.size()];
            i.Number = int(rng() % 1000);
            // Odd steps may also move the item to another group; even steps alter just the number,
            // which view G totals but does not sort on. With one group the new value is again 0.
            if (k % 2) i.Group = int(rng() % unsigned(State.range(1)));
            // The item was altered in place through the shared pointer; this call is what tells
            // the view.
            c.RV->ChangeData(&i);
        }
        c.RV->EndUpdate();
        compares += c.Compares;
    }
    Report(State, c, compares);
}

void RemoveAThousand(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.Load();
    int64_t compares = 0;
    for (auto _ : State) {
        c.Compares = 0;
        c.RV->BeginUpdate();
        // Needs at least 1,000 items; the smallest size, 1,024, leaves 24 in the view.
        for (int k = 0; k < 1000; ++k) c.RV->RemoveData(&c.Items[size_t(k)]);
        c.RV->EndUpdate();
        compares += c.Compares;
        State.PauseTiming();
        // Puts the same items back, untimed, so that the next iteration can remove them again.
        // Their comparisons are not reported: the sum was taken above and the count is reset at
        // the top of the loop.
        c.RV->BeginUpdate();
        for (int k = 0; k < 1000; ++k) c.RV->AddData(&c.Items[size_t(k)]);
        c.RV->EndUpdate();
        State.ResumeTiming();
    }
    Report(State, c, compares);
}

void SelectAllAndEnumerate(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.RV->SetMultiSelect(true);
    c.Load();
    int64_t visited = 0;
    c.RV->OnEnumerate = [&](TObject*, void*, bool&, void*) { ++visited; };
    for (auto _ : State) {
        c.RV->SelectAll(true);
        c.RV->EnumerateSelected(nullptr);
        c.RV->SelectAll(false);
    }
    benchmark::DoNotOptimize(visited);
    // Comparisons are not measured here, so the counter reads 0.
    Report(State, c, 0);
}

void KeySearch(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.Load();
    c.RV->SetActiveView("K");
    // The probe is not one of the items; it is compared by its key. k00100 lies within the key
    // range at each size, as even 1,024 items reach up to k00255.
    TItem probe{"k00100", 0, 0};
    int64_t compares = 0;
    for (auto _ : State) {
        c.Compares = 0;
        c.RV->GotoNearest(&probe);
        compares += c.Compares;
    }
    // The counter is per item here too, so the comparisons of one search are this value times the
    // item count. KeySearchAtScale reports them per search.
    Report(State, c, compares);
}

// A key search at scale: a plain view of N items with distinct keys, sorted
// on the key, searched for keys between them (a probe that is no item). The
// items come in descending order, so that the index they make is in order
// already and the setup of a million stays cheap. Goal: a search at
// 1,000,000 items costs at most 10 times one at 10,000 (a binary search).
void KeySearchAtScale(benchmark::State& State) {
    World();
    const int n = int(State.range(0));
    std::vector<TItem> items(static_cast<size_t>(n));
    // Even numbers only, which leaves a gap after each key. A million items end at k1999998, still
    // seven digits, so text order holds.
    for (int i = 0; i < n; ++i) items[size_t(i)].Key = Format("k%07d", {2 * i});
    TForm* f = TForm::CreateNew(Application);
    f->SetBounds(0, 0, 700, 800);
    NewComponent<TOvcController>(f);
    auto* rv = NewComponent<TOvcReportView>(f);
    rv->SetParent(f);
    rv->SetBounds(0, 0, 600, 600);
    int64_t compares = 0;
    rv->OnCompareFields = [&](TObject*, void* A, void* B, int32_t, int32_t& Res) {
        ++compares;
        Res = static_cast<TItem*>(A)->Key.compare(static_cast<TItem*>(B)->Key);
    };
    static_cast<TOvcRvField*>(rv->Fields()->Add())->SetName("KEY");
    auto* v = static_cast<TOvcRVView*>(rv->Views()->Add());
    v->SetName("K");
    auto* vf = static_cast<TOvcRvViewField*>(v->ViewFields()->Add());
    vf->SetName("KKEY");
    vf->SetFieldName("KEY");
    f->Show();
    World().Ui->RunUntilIdle();
    rv->SetActiveView("K");
    rv->BeginUpdate();
    for (int i = n; i-- > 0;) rv->AddData(&items[size_t(i)]);
    rv->EndUpdate();
    // Odd numbers fall between the keys; a fixed walk over the whole range.
    std::vector<TItem> probes(64);
    std::mt19937 rng(11);
    // Setting the lowest bit makes the number odd: 100 becomes 101, between k0000100 and k0000102.
    // The highest possible probe, 2n - 1, lies just past the last key.
    for (TItem& p : probes) p.Key = Format("k%07d", {int(rng() % unsigned(2 * n)) | 1});
    size_t next = 0;
    // Drops the comparisons made while the index was built.
    compares = 0;
    for (auto _ : State) {
        rv->GotoNearest(&probes[next]);
        next = (next + 1) % probes.size();
    }
    State.counters["compares"] = benchmark::Counter(double(compares) / double(State.iterations()));
    State.counters["items"] = n;
    // The form goes first, while the items its view points to still exist.
    f->Free();
}

void Repaint(benchmark::State& State) {
    TViewCase c(int(State.range(0)), int(State.range(1)));
    c.Load();
    c.RV->ExpandAll(State.range(2) != 0);
    // Scrolls to the middle of the list. This has to follow ExpandAll, which changes the number of
    // lines.
    c.RV->ListBox()->SetTopIndex(c.RV->ListBox()->NumItems() / 2);
    // Handles the messages left by the setup, so that they do not fall into the timed loop.
    World().Ui->RunUntilIdle();
    HWND body = c.RV->ListBox()->Handle();
    // RDW_UPDATENOW paints before the call returns, so the drawing itself is timed and not just
    // the request for it. The null rectangle and region mean the whole client area.
    for (auto _ : State) RedrawWindow(body, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    State.counters["rows"] = c.RV->ListBox()->Rows();
}

// A data-aware view over a table of 16,385 records, sorted on a text field.
void ReloadADataAwareView(benchmark::State& State) {
    World();
    const std::filesystem::path folder = MakeBenchFolder("reportview");
    TForm* f = TForm::CreateNew(Application);
    NewComponent<TOvcController>(f);
    auto* maker = NewComponent<TTable>(f);
    maker->SetDatabaseName(FromUtf8(folder.string()));
    maker->SetTableName("tipos");
    maker->FieldDefs()->Add("N", ftInteger);
    maker->FieldDefs()->Add("TEXTO", ftString, 30);
    maker->CreateTable();
    maker->Open();
    std::mt19937 rng(3);
    for (int r = 0; r < TOvcDbReportView::MaxDataCount + 1; ++r) {
        maker->Append();
        maker->FieldByName("N")->SetAsInteger(r);
        maker->FieldByName("TEXTO")->SetAsString(Format("Tipo %06d", {int(rng() % 100000)}));
        maker->Post();
    }
    // Closed before the data source is attached, so the view does not follow the filling of the
    // table.
    maker->Close();
    auto* source = NewComponent<TDataSource>(f);
    source->SetDataSet(maker);
    auto* rv = NewComponent<TOvcDbReportView>(f);
    rv->SetName("RV");
    rv->SetParent(f);
    rv->SetDataSource(source);
    auto* v = static_cast<TOvcRVView*>(rv->Views()->Add());
    v->SetName("A");
    for (const char* field : {"TEXTO", "N"}) {
        auto* vf = static_cast<TOvcRvViewField*>(v->ViewFields()->Add());
        vf->SetName(AnsiString("A_") + field);
        // No field is added to this report view by hand; the view's columns refer to RVTEXTO and
        // RVN, the component's name set above followed by the table's field name.
        vf->SetFieldName(AnsiString("RV") + field);
    }
    rv->SetActiveView("A");
    for (auto _ : State) {
        // Reopening the table is what makes the view reload, so the time includes closing and
        // opening the table itself.
        maker->Close();
        maker->Open();
    }
    State.counters["lines"] = rv->Engine().GetLines();
    State.SetItemsProcessed(State.iterations() * (TOvcDbReportView::MaxDataCount + 1));
    // Frees the table with its form before its folder is deleted. The error code keeps a failed
    // deletion from throwing.
    f->Free();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Nine pairs, in the order the benchmarks read them: range(0) is the items, range(1) the groups.
// With 5,000 groups and 1,024 items many group values have no item.
void Sizes(benchmark::internal::Benchmark* B) {
    for (int groups : {1, 100, 5000})
        for (int n : {1024, 4096, 16386}) B->Args({n, groups});
    B->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(AddAllInOneUpdate)->Apply(Sizes);
BENCHMARK(ChangeAndReverseTheSortColumn)->Apply(Sizes);
BENCHMARK(ActivateAViewFilteredToHalf)->Apply(Sizes);
// The third argument, range(2), is the number of changes in one update; with it there are 18
// combinations.
BENCHMARK(ChangeItemsInOneUpdate)->Apply([](benchmark::internal::Benchmark* B) {
    for (int changed : {10, 1000})
        for (int groups : {1, 100, 5000})
            for (int n : {1024, 4096, 16386}) B->Args({n, groups, changed});
    B->Unit(benchmark::kMillisecond);
});
BENCHMARK(RemoveAThousand)->Apply(Sizes);
BENCHMARK(SelectAllAndEnumerate)->Apply(Sizes);
BENCHMARK(KeySearch)->Apply(Sizes);
BENCHMARK(KeySearchAtScale)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
// The third argument is 1 for expanded groups and 0 for collapsed ones.
BENCHMARK(Repaint)->Apply([](benchmark::internal::Benchmark* B) {
    for (int expanded : {1, 0})
        for (int groups : {1, 100, 5000})
            for (int n : {1024, 4096, 16386}) B->Args({n, groups, expanded});
    B->Unit(benchmark::kMicrosecond);
});
BENCHMARK(ReloadADataAwareView)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
