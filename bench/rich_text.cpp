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
// 150 MB for 20 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/RichLayout.h"
#include "platform/ui/RtfReader.h"
#include "platform/ui/RtfWriter.h"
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
void Uncounted(void* P) {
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
    TManualClock Clock{0, 1000};
    TClockScope UseClock{Clock};
    TUiDriver& Ui = InstallUiDriver();
    EnsureApplication();
    TForm* F = TForm::CreateNew(Application);
    F->SetBounds(0, 0, 700, 500);
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->SetBounds(0, 0, 680, 480);
    const TRichDocument d = Sample(static_cast<int>(State.range(0)) * 12);
    Rich->SetDocument(d);
    F->Show();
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
    F->Free();
}
BENCHMARK(TypeIntoRichEdit)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// Rich text of Range(0) megabytes loaded into the control of a shown form
// through its lines, as a field's blob or a file comes in, and painted.
void LoadRichEdit(benchmark::State& State) {
    TManualClock Clock{0, 1000};
    TClockScope UseClock{Clock};
    TUiDriver& Ui = InstallUiDriver();
    EnsureApplication();
    const int64_t before = HeapLive;
    TMemoryStream rtf;
    {
        const AnsiString text = SampleRtf(static_cast<size_t>(State.range(0)) << 20);
        rtf.Write(text.data(), static_cast<int64_t>(text.size()));
    }
    TForm* F = TForm::CreateNew(Application);
    F->SetBounds(0, 0, 700, 500);
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->SetBounds(0, 0, 680, 480);
    Rich->SetScrollBars(ssVertical);
    F->Show();
    Ui.RunUntilIdle();
    auto load = [&] {
        rtf.SetPosition(0);
        Rich->Lines()->LoadFromStream(rtf);
        Ui.RunUntilIdle();
    };
    HeapPeak = HeapLive.load();
    load();
    // The stream's memory comes from the C heap, which the counter does not see.
    State.counters["peak_MB"] = static_cast<double>(HeapPeak - before + rtf.Size()) / (1 << 20);
    for (auto _ : State) {
        State.PauseTiming();
        Rich->Clear();
        Ui.RunUntilIdle();
        State.ResumeTiming();
        load();
    }
    benchmark::DoNotOptimize(Rich->Text().size());
    State.SetBytesProcessed(State.iterations() * rtf.Size());
    F->Free();
}
BENCHMARK(LoadRichEdit)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
