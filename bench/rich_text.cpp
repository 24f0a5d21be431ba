// Speed of the rich edit's document: reading rich text costs the same per
// byte at 1 MB as at 100 KB (the counter "bytes_per_second" of the two runs;
// their ratio stays within 1.2), and a paragraph edited in a long document
// is laid out again alone, at the cost of the same in a short one: in the
// document alone, and typed into the control on its window, painting
// included (fifty pages within 1.5 times the cost of one). Loading rich text
// into the control on a shown form, painted, costs the same per byte from
// 1 MB to 20 MB (the time grows with an exponent of at most 1.1: the counter
// "bytes_per_second" of 20 MB stays above the one of 1 MB divided by 1.35,
// twenty to the power 0.1), and the memory it takes at its peak ("peak_MB":
// the text to load, the control and all it makes of the text) stays under
// 150 MB for 20 MB. Texts made to cost more than their size (a font name
// after a long run of blanks, long font names, thousands of fonts and
// colours, deep groups, long blanks and words) are read, written and loaded
// at the same cost per byte at 256 KB as at 1 MB ("sec_per_byte"). Fonts
// cost what their text shows: a text of about 7,000 faces that no font has
// (256 KB) loads in under 5 s with a peak under 150 MB, and one character
// at 1638 points in under 0.2 s ("rss_peak_MB" counts the font libraries'
// memory too); the sizes the editor's size box applies as "1638" is typed,
// and bold after them, take under 0.2 s; once the text is closed the fonts
// keep no more than the cache's bounds ("fonts_kept", "glyphs_kept_MB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "bench/Sanitized.h"
#include "dataaware/DataAware.h"
#include "dataaware/wwrich.h"
#include "dataaware/wwriched.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/RichLayout.h"
#include "platform/ui/RtfReader.h"
#include "platform/ui/RtfWriter.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Messages.h"
#include "tests/support/ui/UiDriver.h"

// The bytes the heap holds for our objects now and at most since the last
// reset: every operator new and delete of the program passes here.
namespace {
std::atomic<int64_t> HeapLive{0}, HeapPeak{0};
void* Counted(void* P) {
    if (!P) return P;
    const int64_t now = HeapLive += static_cast<int64_t>(malloc_usable_size(P));
    for (int64_t peak = HeapPeak; now > peak && !HeapPeak.compare_exchange_weak(peak, now);) {
    }
    return P;
}
// Out of line: inlined where a delete frees what a new made, its free()
// would look to the compiler like a mismatch.
[[gnu::noinline]] void Uncounted(void* P) {
    if (!P) return;
    HeapLive -= static_cast<int64_t>(malloc_usable_size(P));
    std::free(P);
}
}  // namespace

void* operator new(size_t Size) {
    if (void* p = Counted(std::malloc(Size ? Size : 1))) return p;
    throw std::bad_alloc();
}
void* operator new(size_t Size, const std::nothrow_t&) noexcept {
    return Counted(std::malloc(Size ? Size : 1));
}
void operator delete(void* P) noexcept { Uncounted(P); }
void operator delete(void* P, size_t) noexcept { Uncounted(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Uncounted(P); }

namespace {

// A document of Paragraphs paragraphs of some sixty words in three formats.
TRichDocument Sample(int Paragraphs) {
    TRichDocument d;
    TRichCharFormat plain, bold, italic;
    bold.Bold = true;
    italic.Italic = true;
    italic.AutoColor = false;
    italic.Color = 0x0000C0;
    std::vector<TRichParagraph> list;
    for (int p = 0; p < Paragraphs; ++p) {
        TRichParagraph par;
        par.Format.StartIndent = (p % 3) * 360;
        par.Format.Tabs = {720, 1440};
        for (int w = 0; w < 20; ++w) {
            par.Runs.push_back(TRichRun{"palabra n\xFAmero " + IntToStr(w) + " ", plain});
            par.Runs.push_back(TRichRun{"negrita ", bold});
            par.Runs.push_back(TRichRun{"cursiva ", italic});
        }
        list.push_back(std::move(par));
    }
    d.SetParagraphs(std::move(list));
    return d;
}

// Rich text of about Bytes bytes: the paragraphs of Sample, three at a time
// (their indents go round in threes), written without the whole document
// in memory.
AnsiString SampleRtf(size_t Bytes) {
    const AnsiString three = WriteRtf(Sample(3));
    const size_t body = three.find("\\pard"), end = three.rfind('}');
    const std::string_view paragraphs = std::string_view(three).substr(body, end - body);
    AnsiString rtf;
    rtf.reserve(Bytes + three.size());
    rtf.append(three, 0, body);
    do rtf += paragraphs;
    while (rtf.size() < Bytes);
    rtf.append(three, end, AnsiString::npos);
    return rtf;
}

void ReadRichText(benchmark::State& State) {
    const AnsiString rtf = SampleRtf(static_cast<size_t>(State.range(0)));
    for (auto _ : State) {
        TRichDocument d = ReadRtf(rtf);
        benchmark::DoNotOptimize(d.ParagraphCount());
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(ReadRichText)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// The process's resident memory now and at its highest since the last
// reset, in bytes: what the fonts' libraries take from the C heap too.
int64_t ResidentKb(const char* Line) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char text[256];
    int64_t kb = 0;
    const size_t length = std::strlen(Line);
    while (std::fgets(text, sizeof text, f))
        if (std::strncmp(text, Line, length) == 0) kb = std::atoll(text + length);
    std::fclose(f);
    return kb;
}
int64_t Resident() { return ResidentKb("VmRSS:") << 10; }
int64_t ResidentPeak() { return ResidentKb("VmHWM:") << 10; }
void ResetResidentPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A rich edit over a form of the off-screen display, the clock stopped;
// the form is freed with it.
struct TRichEditScreen {
    TManualClock Clock{0, 1000};
    TClockScope UseClock{Clock};
    TUiDriver& Ui = InstallUiDriver();
    TForm* F = nullptr;
    TRichEdit* Rich = nullptr;
    TRichEditScreen() {
        EnsureApplication();
        F = TForm::CreateNew(Application);
        F->SetBounds(0, 0, 700, 500);
        Rich = NewComponent<TRichEdit>(F);
        Rich->SetParent(F);
        Rich->SetBounds(0, 0, 680, 480);
    }
    ~TRichEditScreen() { F->Free(); }
    TRichEditScreen(const TRichEditScreen&) = delete;
    TRichEditScreen& operator=(const TRichEditScreen&) = delete;
};

// Rich text loaded into the control of a shown form through its lines, as a
// field's blob or a file comes in, and painted: the text Make gives, into
// the emptied control each iteration (made anew for each one when Fresh).
// Gives the text's size; "peak_MB" is the memory a load takes at its peak
// (the text to load, the control and all it makes of the text),
// "rss_peak_MB" the growth of the process's resident memory at its peak (the
// font and drawing libraries' own memory too); "fonts_kept" and
// "glyphs_kept_MB" what the fonts keep once the control is gone.
int64_t LoadIntoRichEdit(benchmark::State& State, const std::function<AnsiString()>& Make,
                         bool Fresh = false) {
    auto screen = std::make_unique<TRichEditScreen>();
    const int64_t before = HeapLive;
    TUiDriver& Ui = screen->Ui;
    TRichEdit* Rich = screen->Rich;
    TMemoryStream rtf;
    auto makeText = [&] {
        const AnsiString text = Make();
        rtf.Clear();
        rtf.Write(text.data(), static_cast<int64_t>(text.size()));
    };
    makeText();
    Rich->SetScrollBars(ssVertical);
    screen->F->Show();
    Ui.RunUntilIdle();
    // The highest peak of the loads, each counted from the emptied control
    // (emptying it has a peak of its own).
    int64_t peak = 0, residentGrowth = 0, residentBefore = 0;
    HeapPeak = HeapLive.load();
    bool first = true;
    for (auto _ : State) {
        State.PauseTiming();
        if (!first) residentGrowth = std::max(residentGrowth, ResidentPeak() - residentBefore);
        peak = std::max<int64_t>(peak, HeapPeak);
        Rich->Clear();
        Ui.RunUntilIdle();
        if (Fresh && !first) makeText();
        first = false;
        HeapPeak = HeapLive.load();
        ResetResidentPeak();
        residentBefore = Resident();
        State.ResumeTiming();
        rtf.SetPosition(0);
        Rich->Lines()->LoadFromStream(rtf);
        Ui.RunUntilIdle();
    }
    peak = std::max<int64_t>(peak, HeapPeak);
    residentGrowth = std::max(residentGrowth, ResidentPeak() - residentBefore);
    // The stream's memory comes from the C heap, which the counter does not see.
    State.counters["peak_MB"] = static_cast<double>(peak - before + rtf.Size()) / (1 << 20);
    State.counters["rss_peak_MB"] = static_cast<double>(residentGrowth) / (1 << 20);
    benchmark::DoNotOptimize(Rich->Text().size());
    screen.reset();
    // What stays of the fonts once the text is closed: those the cache keeps.
    const TFontCacheUse kept = FontCacheUse();
    State.counters["fonts_kept"] = static_cast<double>(kept.Fonts);
    State.counters["glyphs_kept_MB"] = static_cast<double>(kept.GlyphBytes) / (1 << 20);
    return rtf.Size();
}

// Rich text made to cost more than its size: a font name of blanks, a long
// font name carried into group after group, thousands of fonts and of
// colours, groups nested deep, long runs of blanks in the text, and one word
// as long as the text. Each is about Bytes bytes.
enum TCrafted {
    ckBlankFontName,
    ckLongFontName,
    ckManyFonts,
    ckManyColours,
    ckDeepGroups,
    ckBlankText,
    ckLongWord
};

AnsiString Crafted(TCrafted Kind, size_t Bytes) {
    AnsiString rtf = "{\\rtf1";
    switch (Kind) {
    case ckBlankFontName:
        rtf += "{\\fonttbl{\\f0";
        rtf.append(Bytes, ' ');
        rtf += ";}}x";
        break;
    case ckLongFontName:
        rtf += "{\\fonttbl{\\f0 ";
        rtf.append(Bytes / 2, 'N');
        rtf += ";}}\\f0 ";
        while (rtf.size() < Bytes) rtf += "{x}{\\b y}";
        break;
    case ckManyFonts: {
        AnsiString text;
        rtf += "{\\fonttbl";
        for (int f = 0; rtf.size() + text.size() < Bytes; ++f) {
            rtf += "{\\f" + IntToStr(f) + "\\fcharset0 Letra " + IntToStr(f) + ";}";
            text += "\\f" + IntToStr(f) + " x";
        }
        rtf += "}" + text;
        break;
    }
    case ckManyColours: {
        AnsiString text;
        rtf += "{\\colortbl ;";
        for (int c = 1; rtf.size() + text.size() < Bytes; ++c) {
            rtf += "\\red" + IntToStr(c & 255) + "\\green" + IntToStr((c >> 8) & 255) + "\\blue" +
                   IntToStr(c >> 16) + ";";
            text += "\\cf" + IntToStr(c) + " x\\highlight" + IntToStr(c) + " y";
        }
        rtf += "}" + text;
        break;
    }
    case ckDeepGroups:
        rtf.append(Bytes / 2, '{');
        rtf += "x";
        rtf.append(Bytes / 2, '}');
        break;
    case ckBlankText:
        while (rtf.size() < Bytes) {
            rtf += "\\pard ";
            rtf.append(64 * 1024, ' ');
            rtf += "x\\par ";
        }
        break;
    case ckLongWord:
        rtf += ' ';
        rtf.append(Bytes, 'x');
        break;
    }
    return rtf + "}";
}

// The time per byte ("sec_per_byte") of Bytes bytes done once an iteration.
void PerByte(benchmark::State& State, size_t Bytes) {
    State.counters["sec_per_byte"] =
        benchmark::Counter(static_cast<double>(Bytes),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reading the crafted texts, writing the documents read from them, and
// loading them into the control on a shown form, painted, cost the same
// per byte at 256 KB and at 1 MB: "sec_per_byte" of the two sizes stays
// within 1.5 of each other (a cost growing with the square of the size
// would make it four times).
void ReadCraftedRichText(benchmark::State& State, TCrafted Kind) {
    const AnsiString rtf = Crafted(Kind, static_cast<size_t>(State.range(0)));
    for (auto _ : State) {
        TRichDocument d = ReadRtf(rtf);
        benchmark::DoNotOptimize(d.ParagraphCount());
    }
    PerByte(State, rtf.size());
}

void WriteCraftedRichText(benchmark::State& State, TCrafted Kind) {
    const TRichDocument d = ReadRtf(Crafted(Kind, static_cast<size_t>(State.range(0))));
    size_t bytes = 0;
    for (auto _ : State) {
        const AnsiString rtf = WriteRtf(d);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    PerByte(State, bytes);
}

void LoadCraftedRichText(benchmark::State& State, TCrafted Kind) {
    PerByte(State,
            LoadIntoRichEdit(State, [&] { return Crafted(Kind, static_cast<size_t>(State.range(0))); }));
}

constexpr benchmark::TimeUnit kMs = benchmark::kMillisecond;
// 256 KB and 1 MB; in the sanitizer build, where the test command runs each
// benchmark only to see it work, 256 KB alone.
void CraftedSizes(benchmark::internal::Benchmark* B) {
    B->Arg(256 << 10);
    if (!BenchSanitized) B->Arg(1 << 20);
    B->Unit(kMs);
}
#define ZELMOR_CRAFTED(Kind)                                                                                 \
    BENCHMARK_CAPTURE(ReadCraftedRichText, Kind, Kind)->Apply(CraftedSizes);                                 \
    BENCHMARK_CAPTURE(WriteCraftedRichText, Kind, Kind)->Apply(CraftedSizes)
ZELMOR_CRAFTED(ckBlankFontName);
ZELMOR_CRAFTED(ckLongFontName);
ZELMOR_CRAFTED(ckManyFonts);
ZELMOR_CRAFTED(ckManyColours);
ZELMOR_CRAFTED(ckDeepGroups);
ZELMOR_CRAFTED(ckBlankText);
ZELMOR_CRAFTED(ckLongWord);
#undef ZELMOR_CRAFTED
// Loaded into the control; the thousands of fonts below, at 256 KB alone
// (their cost is one of each face, not of the reader's bytes).
#define ZELMOR_CRAFTED_LOAD(Kind) BENCHMARK_CAPTURE(LoadCraftedRichText, Kind, Kind)->Apply(CraftedSizes)
ZELMOR_CRAFTED_LOAD(ckBlankFontName);
ZELMOR_CRAFTED_LOAD(ckLongFontName);
ZELMOR_CRAFTED_LOAD(ckManyColours);
ZELMOR_CRAFTED_LOAD(ckDeepGroups);
ZELMOR_CRAFTED_LOAD(ckBlankText);
ZELMOR_CRAFTED_LOAD(ckLongWord);
#undef ZELMOR_CRAFTED_LOAD

// Fonts. The control measures every face, size and style its text uses and
// draws the characters in view. The thousands of faces of the text above
// (about 7,000 in 256 KB, each a face no font has) load in under 5 s, with
// a peak under 150 MB; one character at 1638 points, the largest size the
// control takes, loads in under 0.2 s.
BENCHMARK_CAPTURE(LoadCraftedRichText, ckManyFonts, ckManyFonts)->Arg(256 << 10)->Unit(kMs);

// A size in points that no text of this run has used yet, from 1638 down:
// each iteration measures fonts made for it, not found in a cache.
int FreshLargeSize() {
    static int next = 0;
    return 1638 - (next++ % 600);
}

// One character at a large size.
void LoadLargeCharacter(benchmark::State& State) {
    LoadIntoRichEdit(
        State, [] { return "{\\rtf1\\fs" + IntToStr(2 * FreshLargeSize()) + " x}"; }, true);
}
BENCHMARK(LoadLargeCharacter)->Unit(kMs);

// A short text of 58 paragraphs, each at a large size of its own.
void LoadLargeSizes(benchmark::State& State) {
    LoadIntoRichEdit(
        State,
        [] {
            AnsiString rtf = "{\\rtf1\\ansi ";
            for (int k = 0; k < 58; ++k) rtf += "\\fs" + IntToStr(2 * FreshLargeSize()) + " Aa\\par ";
            return rtf + "}";
        },
        true);
}
BENCHMARK(LoadLargeSizes)->Unit(kMs);

// A word of the control on a shown form given the sizes the rich text
// editor's size box applies as "1638" is typed into it (1, 16, 163, then
// the large size), then made bold, the window painted after each.
void TypeLargeSize(benchmark::State& State) {
    TRichEditScreen screen;
    TUiDriver& Ui = screen.Ui;
    TRichEdit* Rich = screen.Rich;
    screen.F->Show();
    for (auto _ : State) {
        State.PauseTiming();
        Rich->SetText("Hola mundo");
        Rich->SetSelStart(0);
        Rich->SetSelLength(4);
        Ui.RunUntilIdle();
        const int large = FreshLargeSize();
        State.ResumeTiming();
        TRichCharFormat f;
        for (int size : {1, 16, 163, large}) {
            f.Height = RichFontHeight(size);
            Rich->SetSelCharFormat(f, cmSize);
            Ui.RunUntilIdle();
        }
        f.Bold = true;
        Rich->SetSelCharFormat(f, cmBold);
        Ui.RunUntilIdle();
    }
    benchmark::DoNotOptimize(Rich->Text().size());
}
BENCHMARK(TypeLargeSize)->Unit(kMs);

// The same in the rich text editor's window: its size box applies each key
// of "1638" as it comes (1, 16, 163, then the large size), and Ctrl+B makes
// the word bold, the window painted after each (its ruler and bars too).
void TypeLargeSizeInEditor(benchmark::State& State) {
    TRichEditScreen screen;
    StartDataAwareLibrary();
    TUiDriver& Ui = screen.Ui;
    auto* edit = NewComponent<TwwDBRichEdit>(screen.F);
    edit->SetParent(screen.F);
    edit->SetBounds(0, 0, 680, 480);
    edit->SetText("Hola mundo");
    screen.F->Show();
    Ui.RunUntilIdle();
    Ui.Then([&] {
        auto* form = dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm());
        if (!form) {
            State.SkipWithError("the editor did not open");
            return;
        }
        TwwCustomRichEdit* rich = form->RichEdit1;
        for (auto _ : State) {
            State.PauseTiming();
            rich->SetText("Hola mundo");
            rich->SetSelStart(0);
            rich->SetSelLength(4);
            Ui.RunUntilIdle();
            const AnsiString large = IntToStr(FreshLargeSize());
            State.ResumeTiming();
            for (size_t keys = 1; keys <= large.size(); ++keys) {
                form->FontSizeCombo->SetText(large.substr(0, keys));
                form->FontSizeCombo->OnChange(form->FontSizeCombo);
                Ui.RunUntilIdle();
            }
            Ui.Key('B', {ssCtrl});
            Ui.RunUntilIdle();
        }
        rich->SetModified(false);
        form->SetModalResult(mrCancel);
    });
    edit->ExecuteEditor();
}
BENCHMARK(TypeLargeSizeInEditor)->Unit(kMs);

// A character typed into the middle paragraph, and that paragraph laid out
// again, in a document of one page and of fifty (about 12 paragraphs a page).
void TypeIntoDocument(benchmark::State& State) {
    TRichDocument d = Sample(static_cast<int>(State.range(0)) * 12);
    TBitmap screen(10, 10);
    const int middle = d.ParagraphCount() / 2;
    const int at = d.ParagraphStart(middle) + 10;
    for (auto _ : State) {
        d.Replace(at, at, "x");
        TRichParagraphLayout layout =
            LayoutRichParagraph(*screen.Canvas(), d.Paragraph(d.ParagraphAt(at)), 600);
        benchmark::DoNotOptimize(layout.Lines.size());
        d.Replace(at, at + 1, "");
    }
}
BENCHMARK(TypeIntoDocument)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// A character typed into the middle paragraph of the control and taken back
// with Backspace, the window painted after each.
void TypeIntoRichEdit(benchmark::State& State) {
    TRichEditScreen screen;
    TUiDriver& Ui = screen.Ui;
    TRichEdit* Rich = screen.Rich;
    const TRichDocument d = Sample(static_cast<int>(State.range(0)) * 12);
    Rich->SetDocument(d);
    screen.F->Show();
    Rich->SetFocus();
    Rich->SetSelStart(d.ParagraphStart(d.ParagraphCount() / 2) + 10);
    Ui.RunUntilIdle();
    for (auto _ : State) {
        Ui.Type("x");
        Ui.RunUntilIdle();
        Ui.Key(VK_BACK);
        Ui.RunUntilIdle();
    }
    benchmark::DoNotOptimize(Rich->Text().size());
}
BENCHMARK(TypeIntoRichEdit)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// Rich text of Range(0) megabytes loaded into the control.
void LoadRichEdit(benchmark::State& State) {
    const int64_t bytes =
        LoadIntoRichEdit(State, [&] { return SampleRtf(static_cast<size_t>(State.range(0)) << 20); });
    State.SetBytesProcessed(State.iterations() * bytes);
}
// Up to 2 MB in the sanitizer build.
void Megabytes(benchmark::internal::Benchmark* B) {
    for (int mb : {1, 2, 5, 10, 20})
        if (!BenchSanitized || mb <= 2) B->Arg(mb);
    B->Unit(benchmark::kMillisecond);
}
BENCHMARK(LoadRichEdit)->Apply(Megabytes);

}  // namespace

BENCHMARK_MAIN();
