// The printer: the job state machine and its refusals, pages by formula on
// the recording printer, the page size by orientation, fonts at the printer's
// resolution, and the PDF file printer with its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Paths.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FontCacheScope.h"
#include "tests/support/PdfText.h"

namespace fs = std::filesystem;

namespace {

// 30 dots per inch keeps the pages small: A4 is 248 by 351 pixels.
constexpr int TestPpi = 30;

// A test's private directory, removed with whatever is left in it when the object goes. Tests
// declare it before their printer, so the printer is destroyed first and the folder outlives it.
struct TTempFolder {
    fs::path Path;
    TTempFolder() {
        // mkdtemp writes the unique suffix over the X's in place, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/zelmor-print-XXXXXX";
        if (::mkdtemp(tmpl)) Path = tmpl;
    }
    ~TTempFolder() { fs::remove_all(Path); }
    // Directory iteration has no defined order, so the names are sorted before a test compares
    // them with a fixed list. Subfolders are listed too, but not what they hold, and a leftover
    // working file would show up here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Page i of a job carries one black band across the page, rows 10 i .. 10 i + 4.
void DrawBand(TPrinter& P, int Page) {
    P.Canvas()->Brush()->SetColor(clBlack);
    // The rectangle's right and bottom edges are exclusive: page 1 fills rows 10 to 14 and stops
    // before 15, which is what Band(1) lists.
    P.Canvas()->FillRect(TRect{0, 10 * Page, P.PageWidth(), 10 * Page + 5});
}

// The rows of a page that are not white, and whether every such row is black from edge to edge.
std::vector<int> MarkedRows(const TSurface& Page, bool& WholeRows) {
    std::vector<int> rows;
    // WholeRows stays true for a page with no marks at all, so it means something only together
    // with the returned rows.
    WholeRows = true;
    for (int y = 0; y < Page.Height(); ++y) {
        int black = 0, other = 0;
        for (int x = 0; x < Page.Width(); ++x) {
            uint32_t p = Page.GetPixel(x, y);
            if (p == 0) ++black;
            else if (p != 0xFFFFFF) ++other;
        }
        if (black || other) rows.push_back(y);
        // A row passes only when its black pixels number the page's full width. On a page 248
        // wide, 247 black pixels fail it, and so does one grey pixel.
        if (other || (black && black != Page.Width())) WholeRows = false;
    }
    return rows;
}

// The rows DrawBand fills, in the ascending order MarkedRows reports them: Band(2) is 20, 21, 22,
// 23, 24. The two functions must change together.
std::vector<int> Band(int Page) {
    return {10 * Page, 10 * Page + 1, 10 * Page + 2, 10 * Page + 3, 10 * Page + 4};
}

}  // namespace

// A4 is 210 by 297 mm. At 300 dots per inch that is 2480.3 by 3507.9 pixels, at 30 it is 248.03 by
// 350.8, so the expected sides are rounded to the nearest pixel and not cut: 3508 and 351.
TEST(Printer, PageIsA4AtThePrinterResolutionAndLandscapeSwapsItsSides) {
    struct TCase {
        int Ppi;
        TPrinterOrientation Orientation;
        int Width, Height;
    } cases[] = {
        {PrinterPixelsPerInch, poPortrait, 2480, 3508},
        {PrinterPixelsPerInch, poLandscape, 3508, 2480},
        {TestPpi, poPortrait, 248, 351},
        {TestPpi, poLandscape, 351, 248},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Ppi << " dpi, orientation " << int(c.Orientation));
        TRecordingPrinter p(c.Ppi);
        p.SetOrientation(c.Orientation);
        EXPECT_EQ(p.Orientation(), c.Orientation);
        EXPECT_EQ(p.PixelsPerInch(), c.Ppi);
        EXPECT_EQ(p.Canvas()->PixelsPerInch(), c.Ppi);
        EXPECT_EQ(p.PageWidth(), c.Width);
        EXPECT_EQ(p.PageHeight(), c.Height);
        if (c.Ppi != TestPpi) continue;  // full-size pages are not worth allocating here
        p.BeginDoc();
        // The second page is there because the first is opened by BeginDoc and the later ones by
        // NewPage; both ways have to give the size the orientation asks for.
        p.NewPage();
        p.EndDoc();
        ASSERT_EQ(p.Documents().size(), 1u);
        for (const TSurface& page : p.Documents()[0].Pages) {
            EXPECT_EQ(page.Width(), c.Width);
            EXPECT_EQ(page.Height(), c.Height);
        }
    }
}

// Each case brings a new printer into a state with Setup, then makes one Call that must raise
// EPrinter with the exact message. The state is noted between the two, so what Setup changed is
// not taken for an effect of the refused call.
TEST(Printer, CallsInTheWrongStateOrWithBadValuesAreRefusedAndChangeNothing) {
    using TStep = std::function<void(TPrinter&)>;
    const char* notPrinting = "Printer is not currently printing";
    const char* printing = "Printing in progress";
    // Messages are compared in their single-byte form, where \xF1 is n with tilde and \xE1 is a
    // with acute; a UTF-8 spelling here would not match.
    const char* noPaper = "El tama\xF1o del papel no es v\xE1lido";
    auto nothing = [](TPrinter&) {};
    auto begin = [](TPrinter& p) { p.BeginDoc(); };
    struct TCase {
        const char* Name;
        TStep Setup, Call;
        const char* Message;
    } cases[] = {
        {"NewPage without a job", nothing, [](TPrinter& p) { p.NewPage(); }, notPrinting},
        {"EndDoc without a job", nothing, [](TPrinter& p) { p.EndDoc(); }, notPrinting},
        {"Abort without a job", nothing, [](TPrinter& p) { p.Abort(); }, notPrinting},
        {"EndDoc after Abort",
         [](TPrinter& p) {
             // An aborted job is already over, so the EndDoc that follows is refused just as if no
             // job had begun.
             p.BeginDoc();
             p.Abort();
         },
         [](TPrinter& p) { p.EndDoc(); }, notPrinting},
        {"NewPage after EndDoc",
         [](TPrinter& p) {
             p.BeginDoc();
             p.EndDoc();
         },
         [](TPrinter& p) { p.NewPage(); }, notPrinting},
        {"BeginDoc twice", begin, [](TPrinter& p) { p.BeginDoc(); }, printing},
        {"orientation during a job", begin, [](TPrinter& p) { p.SetOrientation(poLandscape); }, printing},
        {"printer index during a job", begin, [](TPrinter& p) { p.SetPrinterIndex(0); }, printing},
        {"a printer that is not there", nothing, [](TPrinter& p) { p.SetPrinterIndex(1); },
         "La impresora elegida no es v\xE1lida"},
        {"a paper of no width", nothing, [](TPrinter& p) { p.SetPaperSize(0, 2970); }, noPaper},
        {"a paper of no height", nothing, [](TPrinter& p) { p.SetPaperSize(2100, -1); }, noPaper},
        {"a paper code no printer knows", nothing, [](TPrinter& p) { p.SetPaperCode(99); }, noPaper},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingPrinter p(TestPpi);
        c.Setup(p);
        // These values differ by case: page 1 of a running job after the begin setup, page 0 and
        // not printing after the others.
        bool wasPrinting = p.Printing();
        int page = p.PageNumber();
        const int width = p.PageWidth(), height = p.PageHeight();
        try {
            c.Call(p);
            // Reached only if the call returned normally. ADD_FAILURE records the failure and lets
            // the state checks below still run.
            ADD_FAILURE() << "no exception";
        } catch (const EPrinter& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(p.Printing(), wasPrinting);
        EXPECT_EQ(p.PageNumber(), page);
        // No Setup turns the page, so portrait is right for all the cases, including the one whose
        // refused call asked for landscape.
        EXPECT_EQ(p.Orientation(), poPortrait);
        EXPECT_EQ(p.PageWidth(), width);
        EXPECT_EQ(p.PageHeight(), height);
    }
}

TEST(Printer, JobHandsOnEveryPageWithWhatWasDrawnOnIt) {
    TRecordingPrinter p(TestPpi);
    p.SetTitle("Listado");
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(p.PageNumber(), 0);
    p.BeginDoc();
    p.SetTitle("Otro");  // the job keeps the title it began with
    EXPECT_TRUE(p.Printing());
    for (int page = 1; page <= 3; ++page) {
        // BeginDoc has already opened page 1, so NewPage is called only between pages. Calling it
        // for the first one too would leave a blank page in front.
        if (page > 1) p.NewPage();
        EXPECT_EQ(p.PageNumber(), page);
        DrawBand(p, page);
    }
    p.EndDoc();
    EXPECT_FALSE(p.Printing());
    EXPECT_FALSE(p.Aborted());
    EXPECT_EQ(p.PageNumber(), 0);
    // Outside a job the canvas has no page to draw on, though the canvas object itself remains.
    EXPECT_EQ(p.Canvas()->Surface(), nullptr);

    ASSERT_EQ(p.Documents().size(), 1u);
    const auto& doc = p.Documents()[0];
    EXPECT_EQ(doc.Title, "Listado");
    ASSERT_EQ(doc.Pages.size(), 3u);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        bool whole = false;
        // Page numbers start at 1 and the stored pages at 0. Since each page has its band at a
        // different height, a lost, repeated or swapped page shows as wrong rows.
        EXPECT_EQ(MarkedRows(doc.Pages[size_t(page - 1)], whole), Band(page));
        EXPECT_TRUE(whole);
    }
}

TEST(Printer, AbortDropsTheJobAndStaysReportedUntilTheNextOne) {
    TRecordingPrinter p(TestPpi);
    p.BeginDoc();
    DrawBand(p, 1);
    p.NewPage();
    DrawBand(p, 2);
    // Aborting on page 2 also discards page 1, which was already complete: the recorder must end
    // with no document, not with a shorter one.
    p.Abort();
    EXPECT_FALSE(p.Printing());
    EXPECT_TRUE(p.Aborted());
    EXPECT_EQ(p.PageNumber(), 0);
    EXPECT_TRUE(p.Documents().empty());

    // The next job starts clean: a job with nothing drawn is one blank page.
    p.BeginDoc();
    EXPECT_FALSE(p.Aborted());
    p.EndDoc();
    ASSERT_EQ(p.Documents().size(), 1u);
    ASSERT_EQ(p.Documents()[0].Pages.size(), 1u);
    bool whole = false;
    EXPECT_TRUE(MarkedRows(p.Documents()[0].Pages[0], whole).empty());
}

TEST(Printer, CanvasKeepsItsToolsAcrossPagesAndStartsEachJobOnAFreshDevice) {
    TRecordingPrinter p(TestPpi);
    // One reference serves both jobs below, so the test also relies on the printer keeping the
    // same canvas object from job to job.
    TCanvas& c = *p.Canvas();
    p.BeginDoc();
    c.Font()->SetName("Times New Roman");
    c.Pen()->SetWidth(3);
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetTextColor(clRed);
    p.NewPage();
    EXPECT_EQ(c.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(c.Pen()->Width(), 3);
    EXPECT_EQ(c.GetTextColor(), ColorToRGB(c.Font()->Color()));  // a new page selects the font again
    p.EndDoc();
    p.BeginDoc();
    // The mapping mode lasts from page to page but not from job to job, while the font and the pen
    // are kept in both cases.
    EXPECT_EQ(c.GetMapMode(), MM_TEXT);
    EXPECT_EQ(c.Font()->Name(), "Times New Roman");
    EXPECT_EQ(c.Pen()->Width(), 3);
    p.Abort();
}

TEST(Printer, FontsGivenToTheCanvasKeepTheirPoints) {
    struct TCase {
        int ScreenHeight;  // pixels at 96 dots per inch
        // The height goes through whole points. A height of 13 pixels is 13 * 72 / 96 = 9.75, so
        // 10 points, and 10 * 300 / 72 = 41.7 gives -42; scaling the pixels directly would give
        // 40.6. Likewise 42 pixels are 31.5, so 32 points, and then -133.
        int Size, PrinterHeight;
    } cases[] = {
        {-13, 10, -42},
        {-42, 32, -133},  // as high in pixels as the line above: still rescaled
        {-16, 12, -50},
    };
    TRecordingPrinter p(PrinterPixelsPerInch);
    TBitmap screen(10, 10);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ScreenHeight);
        TFont f;
        f.SetName("Arial");
        f.SetHeight(c.ScreenHeight);
        p.Canvas()->SetFont(&f);
        const TFont& pf = *p.Canvas()->Font();
        EXPECT_EQ(pf.PixelsPerInch(), PrinterPixelsPerInch);
        EXPECT_EQ(pf.Size(), c.Size);
        EXPECT_EQ(pf.Height(), c.PrinterHeight);
        screen.Canvas()->SetFont(&f);
        EXPECT_EQ(screen.Canvas()->Font()->Height(), c.ScreenHeight);  // the screen keeps its pixels
        int onScreen = screen.Canvas()->TextHeight("Wy"), onPaper = p.Canvas()->TextHeight("Wy");
        // Both fonts measure in whole pixels, so the ratio 3.125 holds only roughly. The tolerance
        // is about a fifth of the expected height; a font left at its screen size would miss by
        // more than twice the screen height and fail.
        EXPECT_NEAR(onPaper, onScreen * 300.0 / 96.0, onScreen * 0.6);
    }
    // A size set directly on the printer's own font is also turned into pixels at 300 dots per
    // inch: 10 * 300 / 72 = 41.7, so -42.
    p.Canvas()->Font()->SetSize(10);
    EXPECT_EQ(p.Canvas()->Font()->Height(), -42);
}

TEST(Printer, ThePrinterOfTheProcessCanBeReplaced) {
    TPrinter* standard = Printer();
    auto* pdf = dynamic_cast<TPdfPrinter*>(standard);
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->Folder(), UserFolder());
    EXPECT_EQ(standard->PixelsPerInch(), 300);
    EXPECT_EQ(standard->Printers()->Count(), 1);
    EXPECT_EQ(standard->PrinterIndex(), 0);
    standard->SetPrinterIndex(-1);  // the default printer: this one
    {
        auto recording = std::make_unique<TRecordingPrinter>(TestPpi);
        // The plain pointer is taken before the move, since the unique_ptr is null afterwards. It
        // is valid as long as the override holds the printer, hence its use inside this block
        // only.
        TRecordingPrinter* installed = recording.get();
        TPrinterOverride use(std::move(recording));
        EXPECT_EQ(Printer(), installed);
        Printer()->BeginDoc();
        Printer()->EndDoc();
        EXPECT_EQ(installed->Documents().size(), 1u);
    }
    // The override ended with the block, and the very same standard printer object is back, not
    // another one like it.
    EXPECT_EQ(Printer(), standard);
}

// --- the PDF file printer ---
namespace {

// The numbers that follow each occurrence of Key, as far as a "]" or ">>".
std::vector<std::vector<double>> NumbersAfter(const std::string& Pdf, const std::string& Key) {
    std::vector<std::vector<double>> found;
    for (size_t at = Pdf.find(Key); at != std::string::npos; at = Pdf.find(Key, at + 1)) {
        // Whichever terminator comes first ends the value: the bracket for an array, the double
        // angle for a plain entry at the end of its dictionary.
        size_t end = std::min(Pdf.find(']', at), Pdf.find(">>", at));
        std::string rest = Pdf.substr(at + Key.size(), end - at - Key.size());
        // An opening bracket would stop the number reader at once, so it becomes a space:
        // "/MediaBox [ 0 0 595.2 842.4 ]" yields 0, 0, 595.2 and 842.4.
        std::replace(rest.begin(), rest.end(), '[', ' ');
        std::istringstream in(rest);
        std::vector<double> numbers;
        // Reading stops at the first text that is not a number, so later keys before the
        // terminator add nothing. An occurrence without numbers still gives an empty entry.
        for (double d; in >> d;) numbers.push_back(d);
        found.push_back(numbers);
    }
    return found;
}

// The page tree's count: cairo writes one tree, so one /Count.
int PageCount(const std::string& Pdf) {
    auto counts = NumbersAfter(Pdf, "/Count ");
    // Anything other than one /Count with one number gives -1, which no expected page count
    // equals, so an unreadable document fails the comparison.
    return counts.size() == 1 && counts[0].size() == 1 ? int(counts[0][0]) : -1;
}

}  // namespace

TEST(PdfPrinter, WritesEveryPageOfAJobIntoOneFileNamedAfterItsTitle) {
    struct TCase {
        TPrinterOrientation Orientation;
        int Pages;
        double WidthPt, HeightPt;  // the page in points: pixels times 72 / 30
    } cases[] = {
        {poPortrait, 3, 595.2, 842.4},
        {poLandscape, 1, 842.4, 595.2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pages);
        TTempFolder folder;
        TPdfPrinter p(folder.Path.string(), TestPpi);
        // The title holds its ordinal sign as the single byte \xBA, and the file name on disk is
        // expected in UTF-8, as \xC2\xBA.
        p.SetTitle("Listado de alumnos de 1\xBA A");
        p.SetOrientation(c.Orientation);
        p.BeginDoc();
        for (int page = 1; page <= c.Pages; ++page) {
            if (page > 1) p.NewPage();
            DrawBand(p, page);
        }
        // One entry is allowed while the job runs, for a working file under another name; the next
        // check rules out the final name.
        EXPECT_TRUE(folder.Names().size() <= 1u);  // no final file while the job runs
        EXPECT_FALSE(fs::exists(folder.Path / "Listado de alumnos de 1\xC2\xBA A.pdf"));
        p.EndDoc();

        fs::path file = folder.Path / "Listado de alumnos de 1\xC2\xBA A.pdf";
        EXPECT_EQ(p.LastFileName(), file.string());
        // Comparing the whole listing also shows that no working file is left beside the finished
        // document.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{file.filename().string()});
        std::string pdf = ReadBytes(file);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        EXPECT_EQ(PageCount(pdf), c.Pages);
        auto boxes = NumbersAfter(pdf, "/MediaBox");
        ASSERT_FALSE(boxes.empty());
        for (const auto& box : boxes) {
            ASSERT_EQ(box.size(), 4u);
            // A box lists two opposite corners, x0 y0 x1 y1, so the sides are differences.
            // Portrait is 248 * 72 / 30 = 595.2 points wide and 351 * 72 / 30 = 842.4 high.
            EXPECT_NEAR(box[2] - box[0], c.WidthPt, 0.01);
            EXPECT_NEAR(box[3] - box[1], c.HeightPt, 0.01);
        }
    }
}

// A job closes its own file, and no other descriptor: a program started
// without standard input may hold one of its tables on descriptor 0.
TEST(PdfPrinter, AFinishedJobClosesNoDescriptorButItsOwn) {
    TTempFolder folder;
    const std::string held = (folder.Path / "alum.dbf").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the file is opened again.
    std::ofstream(held) << "tabla";
    const int saved = ::dup(0);
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, 0), 0);
    ::close(fd);
    struct stat before {};
    ASSERT_EQ(::fstat(0, &before), 0);
    {
        // The inner block makes the printer's destructor run before descriptor 0 is examined, so a
        // close made there would be noticed as well.
        TPdfPrinter p(folder.Path.string(), TestPpi);
        p.SetTitle("Grupos");
        p.BeginDoc();
        DrawBand(p, 1);
        p.EndDoc();
    }
    struct stat after {};
    const bool open = ::fstat(0, &after) == 0;
    // Descriptor 0 is put back before the assertion, because a failing ASSERT leaves the test at
    // once. A negative saved means there was no descriptor 0 to begin with, and closing it returns
    // to that.
    if (saved >= 0) {
        ::dup2(saved, 0);
        ::close(saved);
    } else {
        ::close(0);
    }
    ASSERT_TRUE(open) << "descriptor 0 was closed";
    // Being open is not enough: descriptor 0 could have been closed and reused for another file.
    // The same inode shows it still refers to the table.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(PdfPrinter, FileNameIsTheTitleMadeSafe) {
    struct TCase {
        AnsiString Title;
        std::string Name;
    } cases[] = {
        {"Listado de alumnos de 1A", "Listado de alumnos de 1A.pdf"},
        {"Grupos: 1A/1B \\ \"otros\" <x>|?*", "Grupos_ 1A_1B _ _otros_ _x____.pdf"},
        {"Divisi\xF3n\t1", "Divisi\xC3\xB3n_1.pdf"},
        {" ..oculto. ", "oculto.pdf"},
        {"", "Zelmor.pdf"},
        {"...", "Zelmor.pdf"},
        {AnsiString(150, 'x'), std::string(100, 'x') + ".pdf"},
    };
    TPdfPrinter p("/srv/listados", TestPpi);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(p.FileNameFor(c.Title), "/srv/listados/" + c.Name);
    }
    // The names a title's later jobs take.
    EXPECT_EQ(p.FileNameFor("Informe", 2), "/srv/listados/Informe 2.pdf");
    // The title is cleaned first and numbered afterwards: " .." is reduced to nothing, replaced by
    // Zelmor, and then gets its 12.
    EXPECT_EQ(p.FileNameFor(" ..", 12), "/srv/listados/Zelmor 12.pdf");
    // The number comes on top of the 100 characters kept, so cutting a long title cannot remove it
    // and make two jobs' names equal.
    EXPECT_EQ(p.FileNameFor(AnsiString(150, 'x'), 3), "/srv/listados/" + std::string(100, 'x') + " 3.pdf");
}

TEST(PdfPrinter, EachJobKeepsTheFilesOfTheJobsBeforeIt) {
    TTempFolder folder;
    std::ofstream(folder.Path / "Informe 2.pdf") << "otro programa";
    // A folder occupies a name just as a file does, so number 4 must be passed over like number 2.
    fs::create_directories(folder.Path / "Informe 4.pdf");
    TPdfPrinter p(folder.Path.string(), TestPpi);
    p.SetTitle("Informe");
    std::vector<std::string> files;
    // Each job has a different number of pages, so the counts checked below tell which job wrote
    // which file.
    for (int pages = 1; pages <= 3; ++pages) {
        p.BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) p.NewPage();
            DrawBand(p, page);
        }
        p.EndDoc();
        files.push_back(fs::path(p.LastFileName()).filename().string());
    }
    // The first job takes the plain name. The second finds that and number 2 in use and takes 3;
    // the third finds everything up to the folder at 4 in use and takes 5.
    EXPECT_EQ(files, (std::vector<std::string>{"Informe.pdf", "Informe 3.pdf", "Informe 5.pdf"}));
    EXPECT_EQ(PageCount(ReadBytes(folder.Path / "Informe.pdf")), 1);
    EXPECT_EQ(PageCount(ReadBytes(folder.Path / "Informe 3.pdf")), 2);
    EXPECT_EQ(PageCount(ReadBytes(folder.Path / "Informe 5.pdf")), 3);
    EXPECT_TRUE(ReadBytes(folder.Path / "Informe 2.pdf") == "otro programa")
        << "another program's file is kept";
    EXPECT_TRUE(fs::is_directory(folder.Path / "Informe 4.pdf"));
}

// A page keeps the text drawn on it, and the fonts of that text, until it is
// written, however many fonts the cache has given back meanwhile.
TEST(PdfPrinter, APageKeepsTheFontsOfItsTextUntilItIsWritten) {
    TTempFolder folder;
    TPdfPrinter p(folder.Path.string(), TestPpi);
    p.SetTitle("Fuentes");
    // The cache's first bound drops to 2 for this test while its glyph bytes stay as they were.
    // The twelve Arial sizes used below, 8 to 19, then press on the font that "Hola" was drawn
    // with while its page is still unwritten.
    const TFontCacheScope bounds({2, FontCacheBounds().GlyphBytes});
    p.BeginDoc();
    TCanvas* c = p.Canvas();
    c->Font()->SetName("Times New Roman");
    c->Font()->SetSize(37);
    c->TextOut(10, 10, "Hola");
    c->Font()->SetName("Arial");
    for (int size = 8; size < 20; ++size) {
        c->Font()->SetSize(size);
        // Measuring uses the font but draws nothing, so "Hola" remains the only word expected on
        // the page.
        c->TextWidth("x");
    }
    p.EndDoc();
    std::vector<std::vector<TPdfWord>> pages;
    // The check comes after EndDoc, so the job itself runs even where the text cannot be read
    // back.
    if (!PdfToTextInstalled()) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_TRUE(ReadPdfWords(p.LastFileName(), pages));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    EXPECT_EQ(pages[0][0].Text, "Hola");
}

TEST(PdfPrinter, AFolderThatCannotBeWrittenRaisesAtBeginDocAndLeavesNothing) {
    TTempFolder folder;
    std::ofstream(folder.Path / "datos") << "not a folder";
    // The path goes through a regular file, so the system refuses it as not a directory, whatever
    // rights the user has. The constructor accepts such a folder; the error comes with BeginDoc.
    std::string blocked = (folder.Path / "datos" / "listados").string();
    TPdfPrinter p(blocked, TestPpi);
    p.SetTitle("Informe");
    try {
        p.BeginDoc();
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        // In Spanish, the file as this system writes its path.
        EXPECT_EQ(e.Message(), "No se puede crear el archivo " + blocked + "/Informe.pdf" +
                                   " (una parte de la ruta no es una carpeta)");
    }
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"datos"});
    // The failed BeginDoc left no job behind, so EndDoc is refused as it is on a printer that
    // never began one.
    EXPECT_THROW(p.EndDoc(), EPrinter);
}

TEST(PdfPrinter, AFailedOrAbortedJobKeepsTheEarlierFileAndLeavesNoPartialOne) {
    TTempFolder folder;
    TPdfPrinter p(folder.Path.string(), TestPpi);
    p.SetTitle("Informe");
    p.BeginDoc();
    p.EndDoc();
    fs::path file = folder.Path / "Informe.pdf";
    std::string first = ReadBytes(file);
    ASSERT_EQ(PageCount(first), 1);

    p.BeginDoc();
    DrawBand(p, 1);
    p.NewPage();
    p.Abort();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Informe.pdf"});
    EXPECT_EQ(ReadBytes(file), first);

    // A job whose file cannot take its place (its folder went while it ran)
    // fails at EndDoc, as a whole.
    const fs::path gone = folder.Path / "ida";
    // The test does not create this folder: the printer has to make it for the job to begin, which
    // is what lets it be removed in mid-job.
    TPdfPrinter q(gone.string(), TestPpi);
    q.SetTitle("Bloqueado");
    q.BeginDoc();
    q.NewPage();
    fs::remove_all(gone);
    try {
        q.EndDoc();
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "No se puede escribir el archivo " + (gone / "Bloqueado.pdf").string() +
                                   " (la carpeta o el fichero no existe)");
    }
    EXPECT_FALSE(q.Printing());
    // This printer has finished no job, so it has no last file, while p below still names the one
    // it completed before its aborted job.
    EXPECT_EQ(q.LastFileName(), "");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Informe.pdf"});
    EXPECT_EQ(p.LastFileName(), file.string());
}

// A disk that fills while the document is written (a size limit on files
// stands for it): the job fails with the cause the system gave, and the file
// of the earlier job stays as it was.
TEST(PdfPrinter, AFullDiskFailsTheJobWithItsCauseAndKeepsTheEarlierFile) {
    TTempFolder folder;
    TPdfPrinter p(folder.Path.string(), TestPpi);
    p.SetTitle("Informe");
    auto job = [&] {
        p.BeginDoc();
        DrawBand(p, 1);
        p.EndDoc();
    };
    job();
    const fs::path file = folder.Path / "Informe.pdf";
    const std::string first = ReadBytes(file);
    ASSERT_EQ(PageCount(first), 1);
    {
        // The second job draws the same page as the first, so half the first file's size is too
        // little and the write must fail partway. The block ends the limit before the files are
        // checked.
        TFileSizeLimit limit(first.size() / 2);
        try {
            job();
            ADD_FAILURE() << "no exception";
        } catch (const EWriteError& e) {
            // The message names the plain Informe.pdf, without a number, although the first job's
            // file already has that name.
            EXPECT_EQ(e.Message(), "No se puede escribir el archivo " + file.string() +
                                       " (el fichero ha llegado al mayor tama\xF1o que se le permite)");
        }
    }
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Informe.pdf"});
    EXPECT_EQ(ReadBytes(file), first);
    EXPECT_EQ(p.LastFileName(), file.string());
}

namespace {

// Hears the boxes asked, and whether the printer was still printing then.
class TPrintNotices : public TDialogAnswerer {
public:
    // Heard is declared before the other two members and so is already constructed when this
    // object is installed as the answerer. The answerer it replaces is kept for the destructor, so
    // nested listeners must go in reverse order, as block scope ensures.
    explicit TPrintNotices(const TPrinter& P) : FPrinter(P), FPrevious(SetDialogAnswerer(this)) {}
    ~TPrintNotices() override { SetDialogAnswerer(FPrevious); }
    TDialogAnswer Answer(const TDialogRequest& R) override {
        Heard.push_back(R.Text);
        EXPECT_EQ(R.Kind, TDialogRequest::ShowMessage);
        EXPECT_FALSE(FPrinter.Printing()) << "told once the job is over";
        return {};
    }
    std::vector<AnsiString> Heard;

private:
    const TPrinter& FPrinter;
    TDialogAnswerer* FPrevious;
};

}  // namespace

// Every job that ends well says where its file went; an aborted or failed job,
// and a printer that writes no file, say nothing; with nobody to tell (no
// display) the job ends all the same.
TEST(PdfPrinter, EveryJobThatEndsWellTellsWhereItsFileWent) {
    TTempFolder folder;
    TPdfPrinter p(folder.Path.string(), TestPpi);
    p.SetTitle("Informe");
    const AnsiString Saved = "El documento se ha guardado en el archivo\n";
    {
        TPrintNotices notices(p);
        for (int job = 1; job <= 2; ++job) {
            p.BeginDoc();
            p.EndDoc();
        }
        p.BeginDoc();
        p.Abort();
        // Two finished jobs give two messages, in order and with the numbered name in the second;
        // the aborted job adds none.
        EXPECT_EQ(notices.Heard, (std::vector<AnsiString>{Saved + (folder.Path / "Informe.pdf").string(),
                                                          Saved + (folder.Path / "Informe 2.pdf").string()}));

        const fs::path gone = folder.Path / "ida";
        TPdfPrinter q(gone.string(), TestPpi);
        TPrintNotices failed(q);
        q.BeginDoc();
        fs::remove_all(gone);
        EXPECT_THROW(q.EndDoc(), EWriteError);
        TRecordingPrinter r(TestPpi);
        // Each new listener takes over from the one before, so this one hears the recording
        // printer's job and failed hears only the job of q.
        TPrintNotices recorded(r);
        r.BeginDoc();
        r.EndDoc();
        EXPECT_TRUE(failed.Heard.empty());
        EXPECT_TRUE(recorded.Heard.empty());
    }
    // With the listeners gone, the answerer in place before them is removed and remembered, so the
    // job ends with nobody to tell; it is put back right after.
    TDialogAnswerer* answerer = SetDialogAnswerer(nullptr);
    p.BeginDoc();
    EXPECT_NO_THROW(p.EndDoc());
    SetDialogAnswerer(answerer);
    // The aborted job used up no number: the third job to finish gets 3.
    EXPECT_EQ(fs::path(p.LastFileName()).filename(), "Informe 3.pdf");
}

// Each paper the print dialog offers is known again by its code, however
// many papers share one of its sides (Letter and Legal are both 215.9 mm
// wide).
TEST(Printer, EachPaperIsKnownByItsCode) {
    TRecordingPrinter p(TestPpi);
    for (const TPaperSize& paper : PaperSizes()) {
        SCOPED_TRACE(paper.Name);
        p.SetPaperCode(paper.Code);
        EXPECT_EQ(TPoint(p.PaperWidth(), p.PaperHeight()), TPoint(paper.Width, paper.Height));
        EXPECT_EQ(p.PaperCode(), paper.Code);
    }
    // 2100 is the width of A4 and 2159 that of Letter, so each side belongs to a known paper but
    // the pair does not. Both sides have to match for a code; otherwise it is 0.
    p.SetPaperSize(2100, 2159);
    EXPECT_EQ(p.PaperCode(), 0) << "a paper of no code";
}

// The finished document is an ordinary file: others may read it as far as
// the user's file mask lets them, as with any file the user makes.
TEST(PdfPrinter, TheFinishedFileTakesTheModeTheUsersMaskGives) {
    TTempFolder folder;
    TPdfPrinter p(folder.Path.string(), TestPpi);
    // The expected modes are 0666 with the mask's bits removed: 0666 without 022 is 0644, without
    // 027 it is 0640, without 077 it is 0600.
    const struct { mode_t Mask, Mode; } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.Mask);
        // The mask belongs to the whole process, so it is put back before the assertion below can
        // leave the test.
        mode_t before = ::umask(c.Mask);
        p.BeginDoc();
        p.EndDoc();
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(p.LastFileName().c_str(), &st), 0);
        // st_mode also carries the file type, so only the permission bits are compared.
        EXPECT_EQ(st.st_mode & 0777, c.Mode);
    }
}
