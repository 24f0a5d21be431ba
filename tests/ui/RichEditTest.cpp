// The rich edit's plain-text face: what the text of rich text is.
#include <gtest/gtest.h>

#include <climits>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/RtfReader.h"
#include "tests/support/FontCacheScope.h"

namespace {

// A rich edit over most of the form, shown and focused.
TRichEdit* FocusedRichEdit(TForm* F) {
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->SetBounds(4, 4, 280, 180);
    F->Show();
    Rich->SetFocus();
    return Rich;
}

// Rich text and the plain text it reads as.
struct TPlainCase {
    const char* Rtf;
    const char* Text;
};
void ExpectPlainTexts(std::initializer_list<TPlainCase> Cases) {
    for (const TPlainCase& c : Cases) EXPECT_EQ(RtfToPlainText(c.Rtf), c.Text) << c.Rtf;
}

}  // namespace

TEST(RtfReader, KeepsTheTextOfTheDocument) {
    ExpectPlainTexts({
        {"{\\rtf1\\ansi Hola mundo\\par}", "Hola mundo"},
        {"{\\rtf1 Uno\\par Dos\\par}", "Uno\r\nDos"},
        {"{\\rtf1 Uno\\par\\par}", "Uno\r\n"},  // the last mark adds no line, the one before does
        {"{\\rtf1 a\\tab b\\line c}", "a\tb\r\nc"},
        {"{\\rtf1 Garc\\'eda}", "Garc\xED"
                                "a"},
        {"{\\rtf1 \\{llaves\\} y \\\\}", "{llaves} y \\"},
        // Groups with no text of the document are passed over.
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Riched20;}"
         "\\f0\\fs20 Texto\\par}",
         "Texto"},
        {"{\\rtf1 a{\\*\\unknown oculto}b{\\pict 0102}c}", "abc"},
        {"{\\rtf1 {\\b negrita} normal}", "negrita normal"},
        // \uN: the Windows-1252 character when there is one, else the fallback.
        {"{\\rtf1 \\u241?o}", "\xF1o"},
        {"{\\rtf1 \\uc3\\u8364 EUR!}", "\x80!"},
        {"{\\rtf1 \\u20320?x}", "?x"},
        {"{\\rtf1 \\u-3913?}", "?"},
        {"{\\rtf1 \\uc\\u20320?x}", "?x"},   // "uc" with no number: one fallback character
        {"{\\rtf1 \\u241{x}}", "\xF1x"},     // a group ends the fallback
        {"{\\rtf1 pala\\-bra}", "palabra"},  // an optional hyphen shows only at a line's end
        {"{\\rtf1 \\emdash\\~\\bullet}", "\x97\xA0\x95"},
        {"{\\rtf1 \\lquote a\\rquote  \\ldblquote b\\rdblquote}", "\x91"
                                                                  "a\x92 \x93"
                                                                  "b\x94"},
        // A field's instruction is no text; its result is.
        {"{\\rtf1 ver {\\field{\\fldinst HYPERLINK x}{\\fldrslt enlace}}}", "ver enlace"},
        // Line breaks of the file itself are no text.
        {"{\\rtf1 uno\r\ndos}", "unodos"},
        {"texto llano", "texto llano"},
        {"{\\rtf1 sin cerrar", "sin cerrar"},
        {"{\\rtf1 roto\\", "roto"},
    });
    EXPECT_TRUE(IsRichText("{\\rtf1}"));
    EXPECT_FALSE(IsRichText("{\\rt"));
}

// Tables, pages and sections are not kept, but their texts do not run
// together: a row is a line of its cells' texts with a tab between two
// cells, and a page or section break ends the paragraph it stands in (one
// that has just begun stays as it is).
TEST(RtfReader, RowsCellsPagesAndSectionsBreakTheText) {
    ExpectPlainTexts({
        {"{\\rtf1 A1\\cell B1\\cell\\row}", "A1\tB1"},
        {"{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl A1\\cell B1\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A2\\cell B2\\cell\\row\\pard fin\\par}",
         "A1\tB1\r\nA2\tB2\r\nfin"},
        // Cells without text keep their places; the formats and groups between
        // cells bring no tab of their own.
        {"{\\rtf1 \\cell B\\cell\\cell\\row}", "\tB\t"},
        {"{\\rtf1 {\\b A\\cell}{\\i B}\\cell\\trowd\\cellx1\\row x}", "A\tB\r\nx"},
        // A paragraph inside a cell.
        {"{\\rtf1 a\\par b\\cell c\\cell\\row}", "a\r\nb\tc"},
        // A nested table's cells and rows (their properties come in a "\\*"
        // group); the text for readers without nested tables is not read.
        {"{\\rtf1\\pard\\intbl\\itap2 a\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\nestrow}"
         "{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell\\row fin}",
         "a\tb\r\n\r\nfin"},
        {"{\\rtf1 uno\\page dos\\sect tres}", "uno\r\ndos\r\ntres"},
        {"{\\rtf1 uno\\par\\page dos\\par\\sect\\sectd tres\\par}", "uno\r\ndos\r\ntres"},
        {"{\\rtf1 uno\\page}", "uno"},
        {"{\\rtf1 {\\*\\oculto uno\\cell\\page}dos}", "dos"},
    });
}

TEST(RtfReader, DeepNestingAndBigParametersEndInText) {
    std::string deep = "{\\rtf1 " + std::string(5000, '{') + "x" + std::string(5000, '}') + "}";
    EXPECT_EQ(RtfToPlainText(deep), "x");
    EXPECT_EQ(RtfToPlainText("{\\rtf1 \\fs999999999999999999 y}"), "y");
}

TEST(RichEdit, LinesLoadRichTextUnlessPlainText) {
    auto* edit = new TRichEdit(nullptr);
    TStringStream rich("{\\rtf1 Uno\\par Dos}");
    edit->Lines()->LoadFromStream(rich);
    EXPECT_EQ(edit->Text(), "Uno\r\nDos");
    EXPECT_EQ(edit->Lines()->Count(), 2);
    EXPECT_EQ(edit->Lines()->Strings(1), "Dos");
    edit->SetPlainText(true);
    TStringStream source("{\\rtf1 Uno}");
    edit->Lines()->LoadFromStream(source);
    EXPECT_EQ(edit->Text(), "{\\rtf1 Uno}");
    edit->SetPlainText(false);
    TStringStream plain("sin formato");
    edit->Lines()->LoadFromStream(plain);
    EXPECT_EQ(edit->Text(), "sin formato");
    edit->Free();
}

// Lines load the rest of a stream from where it stands, and leave the
// stream at its end.
TEST(RichEdit, LinesLoadFromTheStreamsPositionAndLeaveItAtTheEnd) {
    const std::string data = "cabecera{\\rtf1 Uno\\par Dos}";
    TStringStream text(data);
    TMemoryStream memory;
    memory.Write(data.data(), static_cast<int64_t>(data.size()));
    for (TStream* stream : {static_cast<TStream*>(&text), static_cast<TStream*>(&memory)}) {
        SCOPED_TRACE(stream == &text ? "a string stream" : "a memory stream");
        auto* edit = new TRichEdit(nullptr);
        stream->SetPosition(8);
        edit->Lines()->LoadFromStream(*stream);
        EXPECT_EQ(edit->Text(), "Uno\r\nDos");
        EXPECT_EQ(stream->Position(), stream->Size());
        edit->Free();
    }
}

// The rich edit as a screen shows a read-only text (the main window's
// welcome text): its lines on its own colour, not to be typed into, and
// passed over by Tab.
TEST_F(FormTest, AReadOnlyRichEditShowsItsLinesOnItsColourAndTabPassesIt) {
    TForm* F = NewPlainForm("Bienvenida", 480, 120);
    ReadComponentFromText(F, "object Bienvenida: TForm\n"
                             "  object Edit1: TEdit\n    Left = 8\n    Top = 4\n  end\n"
                             "  object RichEdit1: TRichEdit\n"
                             "    Left = 8\n    Top = 30\n    Width = 457\n    Height = 72\n"
                             "    Color = 8454143\n    ReadOnly = True\n    TabStop = False\n"
                             "    Lines.Strings = (\n"
                             "      'Esta aplicaci'#243'n sirve para organizar grupos'\n"
                             "      'de alumnos.'\n"
                             "      ''\n"
                             "      'Para empezar a trabajar, pulse \"Siguiente\"')\n"
                             "  end\n"
                             "  object Edit2: TEdit\n    Left = 200\n    Top = 4\n  end\n"
                             "end\n");
    auto* Rich = dynamic_cast<TRichEdit*>(F->FindComponent("RichEdit1"));
    ASSERT_NE(Rich, nullptr);
    EXPECT_EQ(Rich->Lines()->Count(), 4);
    EXPECT_TRUE(Rich->ReadOnly());
    F->Show();
    Ui.RunUntilIdle();

    // Each line's band of the edit has dark pixels, but the empty third one;
    // everything else is the edit's colour (inside its border).
    const TSurface& Shot = Ui.Picture(F);
    const uint32_t Back = ColorRefToPixel(ColorToRGB(8454143));
    TTextMetric Tm = MetricsOf(Rich->Font());
    TRect Client = Rich->ClientRect();
    TPoint RichAt = Rich->ClientToScreen(TPoint(0, 0)), FormAt = F->ClientToScreen(TPoint(0, 0));
    TPoint Origin(RichAt.x - FormAt.x, RichAt.y - FormAt.y);
    std::vector<int> InkPerLine(5, 0);
    int Other = 0;
    for (int Y = 0; Y < Client.Height(); ++Y)
        for (int X = 0; X < Client.Width(); ++X) {
            uint32_t P = Shot.GetPixel(Origin.x + X, Origin.y + Y) & 0xFFFFFF;
            if (P == Back) continue;
            int Line = Y / Tm.tmHeight;
            if (P == 0x000000 && Line < 4) ++InkPerLine[static_cast<size_t>(Line)];
            else ++Other;
        }
    EXPECT_GT(InkPerLine[0], 0);
    EXPECT_GT(InkPerLine[1], 0);
    EXPECT_EQ(InkPerLine[2], 0) << "the empty line";
    EXPECT_GT(InkPerLine[3], 0);
    EXPECT_EQ(Other, 0) << "only the text's colour and the edit's";

    // Tab goes from the first edit to the second; typing into the text changes nothing.
    auto* Edit1 = static_cast<TWinControl*>(F->FindComponent("Edit1"));
    Edit1->SetFocus();
    Ui.Key(VK_TAB);
    Ui.RunUntilIdle();
    EXPECT_EQ(F->ActiveControl(), F->FindComponent("Edit2"));
    AnsiString Before = Rich->Text();
    Ui.Click(Rich);
    Ui.Type("x");
    Ui.Key(VK_BACK);
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->Text(), Before);
}

// The document follows what is typed: text typed after a format was set at
// the caret takes it, a new line keeps the paragraph's format, and the lines
// save and load the formats as rich text.
TEST_F(FormTest, TheRichEditsDocumentFollowsTypingAndFormats) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    Ui.Type("uno ");
    Ui.RunUntilIdle();
    TRichCharFormat Bold;
    Bold.Bold = true;
    Rich->SetSelCharFormat(Bold, cmBold);
    Ui.Type("dos");
    Ui.RunUntilIdle();
    TRichParaFormat Centred;
    Centred.Alignment = raCenter;
    Rich->SetSelParaFormat(Centred, pmAlignment);
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    Ui.Type("tres");
    Ui.RunUntilIdle();
    const TRichDocument& D = Rich->Document();
    ASSERT_EQ(D.ParagraphCount(), 2);
    EXPECT_EQ(D.Text(), "uno dos\r\ntres");
    ASSERT_EQ(D.Paragraph(0).Runs.size(), 2u);
    EXPECT_FALSE(D.Paragraph(0).Runs[0].Format.Bold);
    EXPECT_TRUE(D.Paragraph(0).Runs[1].Format.Bold);
    EXPECT_TRUE(D.Paragraph(1).Runs[0].Format.Bold) << "typing goes on in the format before it";
    EXPECT_EQ(D.Paragraph(1).Format.Alignment, raCenter);
    // Deleting a character keeps the runs of the rest.
    Ui.Key(VK_BACK);
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->Document().Paragraph(1).Text(), "tre");

    // Selecting "dos" and asking: bold throughout; "o dos" is not.
    Rich->SetSelStart(4);
    Rich->SetSelLength(3);
    uint32_t Mask = 0;
    EXPECT_TRUE(Rich->SelCharFormat(&Mask).Bold);
    EXPECT_TRUE(Mask & cmBold);
    Rich->SetSelStart(2);
    Rich->SetSelLength(5);
    Rich->SelCharFormat(&Mask);
    EXPECT_FALSE(Mask & cmBold);

    TMemoryStream Saved;
    Rich->Lines()->SaveToStream(Saved);
    Saved.SetPosition(0);
    auto* Copy = NewComponent<TRichEdit>(F);
    Copy->Lines()->LoadFromStream(Saved);
    EXPECT_EQ(Copy->Document(), Rich->Document());
    Copy->SetPlainText(true);
    TMemoryStream Plain;
    Copy->Lines()->SaveToStream(Plain);
    EXPECT_EQ(Plain.Size(), static_cast<int64_t>(Rich->Text().size()));
}

// A selection over two runs tells its colour as shared when both runs show
// the same one: two runs in the automatic colour show the window's text
// colour whatever colour they keep stored, and so share it; an automatic and
// a fixed colour, or two fixed ones that differ, are mixed. The highlight
// (the back colour) the same way.
TEST_F(FormTest, ASelectionOfTwoRunsTellsTheColourTheyShowAsShared) {
    auto Format = [](bool AutoColor, TColorRef Color, bool AutoBack, TColorRef Back, bool Bold) {
        return TRichCharFormat{.Bold = Bold,
                               .AutoColor = AutoColor,
                               .Color = Color,
                               .AutoBackColor = AutoBack,
                               .BackColor = Back};
    };
    const TColorRef Red = 0x0000FF, Blue = 0xFF0000, Yellow = 0x00FFFF, Green = 0x00FF00;
    struct {
        const char* Name;
        TRichCharFormat First, Second;
        bool SameColor, SameBack;
    } const Cases[] = {
        {"automatic colours kept as red and blue", Format(true, Red, true, Yellow, false),
         Format(true, Blue, true, Yellow, true), true, true},
        {"automatic highlights kept as yellow and green", Format(false, Red, true, Yellow, false),
         Format(false, Red, true, Green, true), true, true},
        {"automatic and red, red kept", Format(true, Red, true, Yellow, false),
         Format(false, Red, true, Yellow, false), false, true},
        {"red and blue", Format(false, Red, false, Yellow, false), Format(false, Blue, false, Yellow, false),
         false, true},
        {"yellow and green highlights", Format(true, Red, false, Yellow, false),
         Format(true, Red, false, Green, false), true, false},
    };
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    for (const auto& C : Cases) {
        TRichParagraph P;
        P.Runs = {{"uno ", C.First}, {"dos", C.Second}};
        TRichDocument D;
        D.SetParagraphs({P});
        ASSERT_EQ(D.Paragraph(0).Runs.size(), 2u) << C.Name;
        Rich->SetDocument(D);
        Ui.Key(VK_HOME, TShiftState{ssCtrl});
        Ui.Key(VK_END, TShiftState{ssShift});
        Ui.RunUntilIdle();
        ASSERT_EQ(Rich->SelLength(), 7) << C.Name;
        uint32_t Mask = 0;
        const TRichCharFormat Shown = Rich->SelCharFormat(&Mask);
        EXPECT_EQ((Mask & cmColor) != 0, C.SameColor) << C.Name;
        EXPECT_EQ((Mask & cmBackColor) != 0, C.SameBack) << C.Name;
        EXPECT_EQ(Shown.AutoColor, C.First.AutoColor) << C.Name;
        EXPECT_EQ(Shown.AutoBackColor, C.First.AutoBackColor) << C.Name;
    }
}

// A selection over several lines reaches each of them: an empty line in it
// takes its bold for the text typed there, and the lines' alignment is told
// as shared only when the last line has it too.
TEST_F(FormTest, ARichEditSelectionOverSeveralLinesReachesEachOfThem) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    Ui.Type("uno");
    Ui.Key(VK_RETURN);
    Ui.Key(VK_RETURN);
    Ui.Type("dos");
    Ui.Key(VK_HOME, TShiftState{ssCtrl});
    Ui.Key(VK_END, TShiftState{ssCtrl, ssShift});
    Ui.RunUntilIdle();
    ASSERT_EQ(Rich->SelLength(), 10);
    TRichCharFormat Bold;
    Bold.Bold = true;
    Rich->SetSelCharFormat(Bold, cmBold);
    Ui.Key(VK_HOME, TShiftState{ssCtrl});
    Ui.Key(VK_DOWN);
    Ui.Type("x");
    Ui.RunUntilIdle();
    ASSERT_EQ(Rich->Document().Text(), "uno\r\nx\r\ndos");
    EXPECT_TRUE(Rich->Document().Paragraph(1).Runs.at(0).Format.Bold) << "the empty line typed in bold";

    TRichParaFormat Right;
    Right.Alignment = raRight;
    Rich->SetSelParaFormat(Right, pmAlignment);  // the caret's line, the second
    Ui.Key(VK_HOME, TShiftState{ssCtrl});
    Ui.Key(VK_DOWN, TShiftState{ssShift});
    Ui.Key(VK_END, TShiftState{ssShift});
    Ui.RunUntilIdle();
    ASSERT_EQ(Rich->SelLength(), 6);
    uint32_t Mask = 0;
    Rich->SelParaFormat(&Mask);
    EXPECT_EQ(Mask & pmAlignment, 0u) << "the first line left, the second right";
}

TEST_F(FormTest, TheRichEditStreamsInOverTheSelectionAndFinds) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    auto* Edit = NewComponent<TRichEdit>(F);
    Edit->SetParent(F);
    Edit->SetText("uno dos tres");
    auto From = [](const AnsiString& Bytes) {
        auto At = std::make_shared<size_t>(0);
        return TRichStreamIn([Bytes, At](char* B, int N) {
            size_t n = std::min(static_cast<size_t>(N), Bytes.size() - *At);
            std::copy_n(Bytes.data() + *At, n, B);
            *At += n;
            return static_cast<int>(n);
        });
    };
    // Rich text required but not given: nothing changes.
    EXPECT_FALSE(Edit->StreamIn(From("llano"), true, false));
    EXPECT_EQ(Edit->Text(), "uno dos tres");
    EXPECT_FALSE(Edit->StreamIn([](char*, int) -> int { throw EStreamError("roto"); }, false, false));
    Edit->SetSelStart(4);
    Edit->SetSelLength(3);
    EXPECT_TRUE(Edit->StreamIn(From("{\\rtf1 {\\b DOS}\\par nuevo}"), true, true));
    EXPECT_EQ(Edit->Text(), "uno DOS\r\nnuevo tres");
    EXPECT_TRUE(Edit->Document().Paragraph(0).Runs.back().Format.Bold);
    AnsiString Out;
    Edit->SetSelStart(4);
    Edit->SetSelLength(3);
    EXPECT_TRUE(Edit->StreamOut(
        [&](const char* B, int N) {
            Out.append(B, static_cast<size_t>(N));
            return N;
        },
        false, true));
    EXPECT_EQ(Out, "DOS");

    Edit->SetText("casa Casa casas cAsA");
    struct Case {
        int Start, End;
        uint8_t Options;
        int Found;
    } cases[] = {{0, -1, 0, 0}, {1, -1, 0, 5}, {1, -1, stMatchCase, 10}, {6, -1, stWholeWord, 16},
                 {0, 4, 0, 0},  {1, 8, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Edit->FindText("casa", c.Start, c.End, c.Options), c.Found)
            << c.Start << " " << int(c.Options);
    EXPECT_EQ(Edit->FindText("Casa", 0, -1, stMatchCase), 5);
    // A whole word has no letter, digit or underscore on either side.
    Edit->SetText("micasa casa_ casa");
    EXPECT_EQ(Edit->FindText("casa", 0, -1, stWholeWord), 13);
    EXPECT_EQ(Edit->FindText("casa", 0, -1, 0), 2);
}

namespace {

// The font of a run, measured on a canvas of the screen's resolution.
struct TRunMeasure {
    int Height, Width;
};
TRunMeasure MeasureRun(const AnsiString& Text, int Points, bool Bold) {
    TBitmap Bmp(1, 1);
    TCanvas& C = *Bmp.Canvas();
    C.Font()->SetName("Arial");
    C.Font()->SetSize(Points);
    if (Bold) C.Font()->SetStyle(TFontStyles{fsBold});
    TTextMetric Tm;
    C.GetTextMetrics(Tm);
    return {Tm.tmAscent + Tm.tmDescent, C.TextWidth(Text)};
}

TPoint PosFromChar(TRichEdit* Rich, int Pos) {
    const auto R = static_cast<uintptr_t>(Rich->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(Pos)));
    return TPoint(static_cast<int16_t>(LoWord(R)), static_cast<int16_t>(HiWord(R)));
}

}  // namespace

// The window shows the document as its formats place it, by formula at 96
// dots per inch from the formatting rectangle's corner (1, 1): the first
// paragraph indented an inch with its tab stop at two, the second a line of
// Arial 10 lower in bold 20 points on its back colour, the third centred;
// the caret, a click and the selection follow the same places.
TEST_F(FormTest, TheRichEditShowsItsParagraphsInTheirFormats) {
    TForm* F = NewPlainForm("Rico", 420, 240);
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->SetBorderStyle(bsNone);
    Rich->SetBounds(0, 0, 402, 200);
    TRichDocument D;
    std::vector<TRichParagraph> Ps(3);
    TRichCharFormat Plain, Big;
    Big.Height = 400;
    Big.Bold = true;
    Big.AutoBackColor = false;
    Big.BackColor = 0x0000FF;
    Ps[0].Format.StartIndent = 1440;
    Ps[0].Format.Tabs = {2880};
    Ps[0].Runs = {TRichRun{"uno\tdos", Plain}};
    Ps[1].Runs = {TRichRun{"grande", Big}};
    Ps[2].Format.Alignment = raCenter;
    Ps[2].Runs = {TRichRun{"centro", Plain}};
    D.SetParagraphs(Ps);
    Rich->SetDocument(D);
    F->Show();
    Rich->SetFocus();
    Ui.RunUntilIdle();

    const TRunMeasure Small = MeasureRun("centro", 10, false), Large = MeasureRun("grande", 20, true);
    const int Width = Rich->ClientWidth() - 2;
    const int Top1 = 1 + Small.Height, Top2 = Top1 + Large.Height;
    EXPECT_EQ(PosFromChar(Rich, 0), TPoint(1 + 96, 1));
    EXPECT_EQ(PosFromChar(Rich, 4), TPoint(1 + 192, 1)) << "after the tab, at its stop";
    EXPECT_EQ(PosFromChar(Rich, 9), TPoint(1, Top1));
    EXPECT_EQ(PosFromChar(Rich, 17), TPoint(1 + (Width - Small.Width) / 2, Top2));

    // The back colour fills the run's box to its last pixel and no further.
    const TSurface& Shot = Ui.Picture(F);
    TPoint At = Rich->ClientToScreen(TPoint(0, 0)), FormAt = F->ClientToScreen(TPoint(0, 0));
    auto Pixel = [&](int X, int Y) {
        return Shot.GetPixel(At.x - FormAt.x + X, At.y - FormAt.y + Y) & 0xFFFFFF;
    };
    EXPECT_EQ(Pixel(Large.Width, Top1), ColorRefToPixel(0x0000FF));
    EXPECT_EQ(Pixel(Large.Width + 1, Top1), ColorRefToPixel(ColorToRGB(clWindow)));

    // The caret stands where the position is; a click just past the tab stop
    // puts it after the tab.
    Rich->SetSelStart(9);
    Ui.RunUntilIdle();
    TPoint Caret;
    ASSERT_TRUE(GetCaretPos(Caret));
    EXPECT_EQ(Caret, TPoint(1, Top1));
    Ui.Click(Rich, TPoint(1 + 192 + 1, 3));
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->SelStart(), 4);
    EXPECT_EQ(Rich->SelLength(), 0);

    // The selected word lies on the highlight colour from its first pixel.
    Rich->SetSelStart(17);
    Rich->SetSelLength(6);
    Ui.RunUntilIdle();
    const TSurface& Selected = Ui.Picture(F);
    const int X0 = 1 + (Width - Small.Width) / 2;
    auto SelPixel = [&](int X, int Y) {
        return Selected.GetPixel(At.x - FormAt.x + X, At.y - FormAt.y + Y) & 0xFFFFFF;
    };
    EXPECT_EQ(SelPixel(X0, Top2), ColorRefToPixel(ColorToRGB(clHighlight)));
    EXPECT_EQ(SelPixel(X0 - 1, Top2), ColorRefToPixel(ColorToRGB(clWindow)));
}

// The text wraps within the formatting rectangle's width: each line starts
// at its left edge and its words fit it.
TEST_F(FormTest, TheRichEditWrapsInItsFormattingRectangle) {
    TForm* F = NewPlainForm("Rico", 420, 240);
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->SetBounds(0, 0, 402, 200);
    Rich->Font()->SetName("Arial");
    Rich->Font()->SetSize(10);
    F->Show();
    Rich->SetText("uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce");
    Ui.RunUntilIdle();
    const int Wide = static_cast<int>(Rich->Perform(EM_GETLINECOUNT));
    TRect Narrow(1, 1, 101, 150);
    Rich->Perform(EM_SETRECT, 0, PointerToLParam(&Narrow));
    const int Lines = static_cast<int>(Rich->Perform(EM_GETLINECOUNT));
    EXPECT_GT(Lines, Wide);
    // Every line's text fits the hundred pixels, but for its trailing blank.
    const AnsiString Text = Rich->Text();
    for (int I = 0; I < Lines; ++I) {
        const int Start = static_cast<int>(Rich->Perform(EM_LINEINDEX, static_cast<WPARAM>(I)));
        const int Length = static_cast<int>(Rich->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start)));
        AnsiString Line = Text.substr(static_cast<size_t>(Start), static_cast<size_t>(Length));
        while (!Line.empty() && Line.back() == ' ') Line.pop_back();
        EXPECT_LE(MeasureRun(Line, 10, false).Width, 100) << Line;
        EXPECT_EQ(PosFromChar(Rich, Start).x, 1);
    }
}

// Paragraphs spaced as far as rich text or a program can say, many of them:
// the control takes them within its measures, lays them out without an
// overflow (the sanitizer build stops at one: in a line's height, in the
// tops of the lines, which stop at MaxRichExtent) and scrolls to the last.
TEST_F(FormTest, TheRichEditLaysOutTheWidestSpacingWithoutOverflow) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    auto LastShows = [&] {
        Rich->SetFocus();
        Ui.Key(VK_END, TShiftState{ssCtrl});
        Ui.RunUntilIdle();
        const TPoint At = PosFromChar(Rich, Rich->GetTextLen());
        EXPECT_GE(At.y, 0);
        EXPECT_LT(At.y, Rich->ClientHeight());
    };
    AnsiString Rtf = "{\\rtf1";
    for (int I = 0; I < 40; ++I) Rtf += "\\pard\\sb999999999\\sa999999999\\sl999999999\\slmult1 linea\\par";
    TStringStream In(Rtf + "}");
    Rich->Lines()->LoadFromStream(In);
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), 40);
    EXPECT_EQ(Rich->SelParaFormat().SpaceBefore, MaxRichMeasure);
    EXPECT_EQ(Rich->SelParaFormat().LineSpacing, MaxRichMeasure);
    LastShows();

    // The widest a program can ask for, on 5000 lines of 200 points: half
    // a million pixels each.
    AnsiString Lines = "a";
    for (int I = 1; I < 5000; ++I) Lines += "\r\na";
    Rich->SetText(Lines);
    Rich->SelectAll();
    TRichParaFormat Wild;
    Wild.SpaceBefore = Wild.SpaceAfter = Wild.LineSpacing = INT_MAX;
    Wild.LineSpacingRule = 5;
    Rich->SetSelParaFormat(Wild, pmSpaceBefore | pmSpaceAfter | pmLineSpacing);
    TRichCharFormat Size;
    Size.Height = INT_MAX;
    Rich->SetSelCharFormat(Size, cmSize);
    EXPECT_EQ(Rich->SelCharFormat().Height, MaxRichFontHeight);
    Size.Height = RichFontHeight(200);
    Rich->SetSelCharFormat(Size, cmSize);
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), 5000);
    LastShows();
}

// A long document keeps where its lines break but not where every piece of
// them stands: the pages shown lay out again. It shows, scrolls and places
// the caret as a short one of its first paragraphs does, and again after
// going to its end and back.
TEST_F(FormTest, TheRichEditShowsALongDocumentAsAShortOne) {
    TRichCharFormat Plain, Bold;
    Bold.Bold = true;
    auto Document = [&](int Paragraphs) {
        std::vector<TRichParagraph> Ps(static_cast<size_t>(Paragraphs));
        for (int P = 0; P < Paragraphs; ++P) {
            Ps[static_cast<size_t>(P)].Format.StartIndent = (P % 3) * 360;
            for (int W = 0; W < 10; ++W) {
                Ps[static_cast<size_t>(P)].Runs.push_back(TRichRun{"palabra " + IntToStr(P) + " ", Plain});
                Ps[static_cast<size_t>(P)].Runs.push_back(TRichRun{"negrita ", Bold});
            }
        }
        TRichDocument D;
        D.SetParagraphs(std::move(Ps));
        return D;
    };
    auto Show = [&](const char* Name, int Paragraphs) {
        TForm* F = NewPlainForm(Name, 300, 200);
        auto* Rich = NewComponent<TRichEdit>(F);
        Rich->SetParent(F);
        Rich->SetBounds(0, 0, 280, 180);
        Rich->SetDocument(Document(Paragraphs));
        F->Show();
        Rich->SetFocus();
        Ui.RunUntilIdle();
        return Rich;
    };
    // Some 80000 pieces (a word or a blank each), and a page of them.
    TRichEdit* Long = Show("Largo", 2000);
    TRichEdit* Short = Show("Corto", 12);
    auto Pixels = [&](TRichEdit* Rich) {
        Rich->SetFocus();
        Ui.RunUntilIdle();
        TCustomForm* F = GetParentForm(Rich);
        const TSurface& Shot = Ui.Picture(F);
        const TPoint At = Rich->ClientToScreen(TPoint(0, 0)), FormAt = F->ClientToScreen(TPoint(0, 0));
        std::vector<uint32_t> Seen;
        for (int Y = 0; Y < Rich->ClientHeight(); ++Y)
            for (int X = 0; X < Rich->ClientWidth(); ++X)
                Seen.push_back(Shot.GetPixel(At.x - FormAt.x + X, At.y - FormAt.y + Y));
        return Seen;
    };
    const std::vector<uint32_t> Page = Pixels(Short);
    EXPECT_EQ(Pixels(Long), Page);
    const int Length = Short->GetTextLen();
    for (int Pos = 0; Pos < Length; Pos += 7)
        EXPECT_EQ(PosFromChar(Long, Pos), PosFromChar(Short, Pos)) << Pos;
    Ui.Click(Long, TPoint(60, 50));
    Ui.Click(Short, TPoint(60, 50));
    EXPECT_EQ(Long->SelStart(), Short->SelStart());
    Long->SetFocus();
    Ui.Key(VK_END, TShiftState{ssCtrl});
    Ui.RunUntilIdle();
    EXPECT_EQ(Long->SelStart(), Long->GetTextLen());
    Ui.Key(VK_HOME, TShiftState{ssCtrl});
    Ui.RunUntilIdle();
    Short->SetSelStart(0);
    EXPECT_EQ(Pixels(Long), Pixels(Short));
}

// Undo goes back over typing (a run of typed characters is one step),
// formats and paragraph formats; redo forward again; a new edit ends what
// could be redone. Ctrl+Z and Ctrl+Y do the same.
TEST_F(FormTest, TheRichEditUndoesAndRedoesEditsAndFormats) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    EXPECT_FALSE(Rich->CanUndo());
    EXPECT_FALSE(Rich->CanRedo());
    Ui.Type("uno");
    Ui.RunUntilIdle();
    Rich->SetSelStart(0);
    Rich->SetSelLength(3);
    TRichCharFormat Bold;
    Bold.Bold = true;
    Rich->SetSelCharFormat(Bold, cmBold);
    TRichParaFormat Right;
    Right.Alignment = raRight;
    Rich->SetSelParaFormat(Right, pmAlignment);
    Rich->SetSelStart(3);
    Ui.Type(" dos");
    Ui.RunUntilIdle();
    const TRichDocument Done = Rich->Document();
    auto Bolded = [&] { return Rich->Document().Paragraph(0).Runs[0].Format.Bold; };
    auto Aligned = [&] { return Rich->Document().Paragraph(0).Format.Alignment; };

    ASSERT_TRUE(Rich->CanUndo());
    Rich->Undo();
    EXPECT_EQ(Rich->Text(), "uno");
    EXPECT_EQ(Aligned(), raRight);
    Rich->Undo();
    EXPECT_EQ(Aligned(), raLeft);
    EXPECT_TRUE(Bolded());
    Ui.Key('Z', TShiftState{ssCtrl});
    Ui.RunUntilIdle();
    EXPECT_FALSE(Bolded());
    EXPECT_EQ(Rich->Text(), "uno");
    Rich->Undo();
    EXPECT_EQ(Rich->Text(), "");
    EXPECT_FALSE(Rich->CanUndo());

    ASSERT_TRUE(Rich->CanRedo());
    Rich->Redo();
    Rich->Redo();
    EXPECT_TRUE(Bolded());
    Ui.Key('Y', TShiftState{ssCtrl});
    Ui.RunUntilIdle();
    Rich->Redo();
    EXPECT_EQ(Rich->Document(), Done);
    EXPECT_FALSE(Rich->CanRedo());
    EXPECT_TRUE(Rich->Modified());

    Rich->Undo();
    Rich->SetSelStart(0);
    Ui.Type("x");
    Ui.RunUntilIdle();
    EXPECT_FALSE(Rich->CanRedo()) << "a new edit ends the way forward";
    EXPECT_EQ(Rich->Text(), "xuno");

    // Text set whole, or cleared, is no step: nothing of what it replaced
    // is kept to go back to (a long text would be held twice).
    Rich->SetText("otro");
    EXPECT_FALSE(Rich->CanUndo());
    Ui.Type("s");
    Ui.RunUntilIdle();
    Rich->Clear();
    EXPECT_FALSE(Rich->CanUndo());
    EXPECT_EQ(Rich->Document().Text(), "");
}

// An edit that runs over a paragraph break takes every paragraph it touched
// into its step: undone, the text comes back whole, and the lines shown
// follow the paragraphs both ways.
TEST_F(FormTest, TheRichEditUndoesAnEditAcrossParagraphs) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    Rich->SetText("uno\r\ndos\r\ntres");
    Ui.RunUntilIdle();
    Rich->SetSelStart(2);
    Rich->SetSelLength(5);
    Ui.Type("x");
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->Text(), "unxs\r\ntres");
    EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), 2);
    ASSERT_TRUE(Rich->CanUndo());
    Rich->Undo();
    EXPECT_EQ(Rich->Text(), "uno\r\ndos\r\ntres");
    EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), 3);
}

// Text set over text whose line breaks differ only in their form (a lone
// \n or \r against \r\n, either way) leaves the document the new text
// makes in an empty edit, and the edit paints it.
TEST_F(FormTest, TheRichEditFollowsLineBreaksThatChangeTheirForm) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    const std::pair<const char*, const char*> Cases[] = {
        {"uno\ndos", "uno\r\ndos"}, {"uno\r\ndos", "uno\ndos"},       {"uno\rdos", "uno\r\ndos"},
        {"uno\r\ndos", "uno\rdos"}, {"uno\n\ndos", "uno\r\n\r\ndos"}, {"uno\r", "uno\r\n"},
        {"\ndos", "\r\ndos"},       {"uno\n\rdos", "uno\r\n\rdos"},   {"uno\r\rdos", "uno\r\n\rdos"},
    };
    for (const auto& [Before, After] : Cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(Before) + " -> " + After));
        TRichEdit* Rich = FocusedRichEdit(F);
        Rich->SetText(Before);
        Ui.RunUntilIdle();
        Rich->SetText(After);
        Ui.RunUntilIdle();
        auto* Fresh = NewComponent<TRichEdit>(F);
        Fresh->SetParent(F);
        Fresh->SetText(After);
        Ui.RunUntilIdle();
        EXPECT_EQ(Rich->Text(), Fresh->Document().Text()) << "the text reads back as the paragraphs hold it";
        EXPECT_EQ(Rich->Document().Text(), Fresh->Document().Text());
        EXPECT_EQ(Rich->Document().ParagraphCount(), Fresh->Document().ParagraphCount());
        EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), Fresh->Perform(EM_GETLINECOUNT));
        Rich->Free();
        Fresh->Free();
    }
    // Given over the selection, by a program or from the clipboard, alike.
    TRichEdit* Rich = FocusedRichEdit(F);
    Rich->SetText("uno");
    Rich->SetSelStart(3);
    Rich->SetSelText("\ndos\r");
    ClipboardSetText("tres\ncuatro");
    Rich->PasteFromClipboard();
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->Text(), "uno\r\ndos\r\ntres\r\ncuatro");
    EXPECT_EQ(Rich->Document().Text(), Rich->Text());
    EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), 4);
}

// The control tells each change of its selection's start or length, once,
// however it came: typing, keys, the mouse, a program, undo; a key that
// moves nothing and lines added in code tell nothing.
TEST_F(FormTest, TheRichEditTellsEachSelectionChange) {
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    Ui.RunUntilIdle();
    std::vector<std::pair<int, int>> Told;
    Rich->OnSelectionChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Rich);
        Told.emplace_back(Rich->SelStart(), Rich->SelLength());
    };
    using TTold = std::vector<std::pair<int, int>>;
    auto Take = [&] { return std::exchange(Told, {}); };

    Ui.Type("abc");
    Ui.RunUntilIdle();
    EXPECT_EQ(Take(), (TTold{{1, 0}, {2, 0}, {3, 0}})) << "typing";
    Ui.KeyDown(VK_LEFT);
    Ui.RunUntilIdle();
    EXPECT_EQ(Take(), (TTold{{2, 0}})) << "a key down, before any key up";
    Ui.KeyUp(VK_LEFT);
    Ui.Key(VK_LEFT, TShiftState{ssShift});
    Ui.RunUntilIdle();
    EXPECT_EQ(Take(), (TTold{{1, 1}})) << "the length alone";
    Ui.Key(VK_HOME);
    Ui.Key(VK_HOME);
    Ui.RunUntilIdle();
    EXPECT_EQ(Take(), (TTold{{0, 0}})) << "a key that moves nothing tells nothing";
    Rich->SetSelStart(2);
    Rich->SetSelStart(2);
    EXPECT_EQ(Take(), (TTold{{2, 0}})) << "a program";
    Ui.Click(Rich, TPoint(2, 4));
    Ui.RunUntilIdle();
    EXPECT_EQ(Take(), (TTold{{0, 0}})) << "the mouse";
    Rich->SetSelStart(3);
    Take();
    Rich->Undo();
    EXPECT_EQ(Take(), (TTold{{0, 0}})) << "undo";
    Rich->SetText("abc");
    Rich->SetSelStart(2);
    Take();
    Rich->Lines()->Add("uno");
    Rich->Lines()->Add("dos");
    EXPECT_TRUE(Take().empty()) << "lines added";
    ASSERT_TRUE(Rich->OnSelectionChange) << "the event is back after adding";
}

// Scrolled down as far as it goes, a rich edit whose lines fill it exactly
// shows its last page whole, with no blank band below the last line.
TEST_F(FormTest, TheRichEditScrollsDownToALastPageThatFillsIt) {
    TForm* F = NewPlainForm("Rico", 320, 300);
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->Font()->SetName("Arial");
    Rich->Font()->SetSize(10);
    Rich->SetBounds(4, 4, 300, 200);
    F->Show();
    AnsiString Text;
    const int Count = 20;
    for (int I = 0; I < Count; ++I) Text += (I ? "\r\nlinea " : "linea ") + IntToStr(I);
    Rich->SetText(Text);
    Ui.RunUntilIdle();
    const int Height =
        PosFromChar(Rich, static_cast<int>(Rich->Perform(EM_LINEINDEX, 1))).y - PosFromChar(Rich, 0).y;
    ASSERT_GT(Height, 0);
    auto Shown = [&] {
        TRect R;
        Rich->Perform(EM_GETRECT, 0, PointerToLParam(&R));
        return std::min(R.Bottom, Rich->ClientRect().Bottom) - R.Top;
    };
    const int Lines = Shown() / Height;
    Rich->SetBounds(4, 4, 300, 200 - (Shown() - Lines * Height));
    Ui.RunUntilIdle();
    ASSERT_EQ(Shown(), Lines * Height);
    Rich->Perform(EM_LINESCROLL, 0, Count);
    EXPECT_EQ(Rich->Perform(EM_GETFIRSTVISIBLELINE), Count - Lines);
}

// Lines that do not wrap scroll sideways with the caret and with the bar,
// whose range is the widest line's; a formatting rectangle wider than the
// window wraps at its own width and scrolls sideways the same way.
TEST_F(FormTest, TheRichEditScrollsSideways) {
    TForm* F = NewPlainForm("Rico", 320, 200);
    auto* Rich = NewComponent<TRichEdit>(F);
    Rich->SetParent(F);
    Rich->Font()->SetName("Arial");
    Rich->Font()->SetSize(10);
    Rich->SetWordWrap(false);
    Rich->SetScrollBars(ssBoth);
    Rich->SetBounds(4, 4, 300, 150);
    F->Show();
    Rich->SetFocus();
    const AnsiString Long = "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce";
    Rich->SetText(Long + "\r\ncorto");
    Ui.RunUntilIdle();
    const int Widest = MeasureRun(Long, 10, false).Width;
    const TRect Client = Rich->ClientRect();
    const int Visible = Client.Right - 2;  // the formatting rectangle's width: one pixel in
    EXPECT_EQ(Rich->Perform(EM_GETLINECOUNT), 2) << "no wrapping";
    TScrollInfo Si;
    Si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(Rich->Handle(), SB_HORZ, Si));
    EXPECT_EQ(Si.nMax, Widest) << "the widest line and the caret after it";
    EXPECT_EQ(Si.nPage, static_cast<UINT>(Visible));
    EXPECT_EQ(Si.nPos, 0);

    // The caret at the end of the long line: the text scrolls to show it,
    // a third of the width past it, but no further than the widest line.
    Ui.Key(VK_END);
    Ui.RunUntilIdle();
    const int Scrolled = std::min(Widest - Visible + 1 + Visible / 3, Widest + 1 - Visible);
    EXPECT_EQ(PosFromChar(Rich, 0).x, 1 - Scrolled);
    EXPECT_EQ(PosFromChar(Rich, static_cast<int>(Long.size())).x, 1 + Widest - Scrolled);
    EXPECT_EQ(GetScrollPos(Rich->Handle(), SB_HORZ), Scrolled);
    TPoint Caret;
    ASSERT_TRUE(GetCaretPos(Caret));
    EXPECT_EQ(Caret.x, 1 + Widest - Scrolled);
    // A click lands on the character under it, scrolled.
    const int Dos = MeasureRun("uno ", 10, false).Width;
    SendMessage(Rich->Handle(), WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(PosFromChar(Rich, 0).x, 1);
    SendMessage(Rich->Handle(), WM_HSCROLL, MakeWParam(SB_THUMBTRACK, static_cast<WORD>(Dos)), 0);
    EXPECT_EQ(PosFromChar(Rich, 4).x, 1) << "dos at the left edge";
    EXPECT_EQ(GetScrollPos(Rich->Handle(), SB_HORZ), Dos);
    Ui.Click(Rich, TPoint(2, 4));
    Ui.RunUntilIdle();
    EXPECT_EQ(Rich->SelStart(), 4);
    // It paints where it stands: the selected word five pixels in.
    SendMessage(Rich->Handle(), WM_HSCROLL, MakeWParam(SB_THUMBTRACK, static_cast<WORD>(Dos - 5)), 0);
    Rich->SetSelLength(3);
    Ui.RunUntilIdle();
    const TSurface& Shot = Ui.Picture(F);
    const TPoint At = Rich->ClientToScreen(TPoint(0, 0)), FormAt = F->ClientToScreen(TPoint(0, 0));
    auto Pixel = [&](int X) { return Shot.GetPixel(At.x - FormAt.x + X, At.y - FormAt.y + 4) & 0xFFFFFF; };
    EXPECT_EQ(Pixel(5), ColorRefToPixel(ColorToRGB(clWindow)));
    EXPECT_EQ(Pixel(6), ColorRefToPixel(ColorToRGB(clHighlight)));
    EXPECT_EQ(Pixel(MeasureRun("uno dos", 10, false).Width - Dos + 5),
              ColorRefToPixel(ColorToRGB(clHighlight)));
    SendMessage(Rich->Handle(), WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(GetScrollPos(Rich->Handle(), SB_HORZ), Widest + 1 - Visible) << "no further than the text";
    // Home goes back to the left edge.
    Ui.Key(VK_HOME);
    Ui.RunUntilIdle();
    EXPECT_EQ(PosFromChar(Rich, 0).x, 1);

    // Wrapping in a rectangle of 600 pixels, twice the window's width.
    Rich->SetWordWrap(true);
    Rich->SetScrollBars(ssVertical);
    Ui.RunUntilIdle();
    TRect Page(1, 1, 601, 140);
    Rich->Perform(EM_SETRECT, 0, PointerToLParam(&Page));
    Rich->SetText(Long + " " + Long);
    Ui.RunUntilIdle();
    const int Lines = static_cast<int>(Rich->Perform(EM_GETLINECOUNT));
    EXPECT_GT(Lines, 1);
    const int Second = static_cast<int>(Rich->Perform(EM_LINEINDEX, 1));
    AnsiString First = Rich->Text().substr(0, static_cast<size_t>(Second));
    while (!First.empty() && First.back() == ' ') First.pop_back();
    EXPECT_LE(MeasureRun(First, 10, false).Width, 600);
    EXPECT_GT(MeasureRun(First, 10, false).Width, Rich->ClientWidth()) << "wider than the window";
    Rich->SetSelStart(static_cast<int>(First.size()));
    Ui.RunUntilIdle();
    const int CaretX = MeasureRun(First, 10, false).Width;
    const int Shown = Client.Right - 1;
    const int Now = std::min(CaretX - Shown + 1 + Shown / 3, 600 - Shown);
    EXPECT_EQ(PosFromChar(Rich, 0).x, 1 - Now) << "scrolled by a third of what shows, within the page";
    Rich->SetSelStart(0);
    Ui.RunUntilIdle();
    EXPECT_EQ(PosFromChar(Rich, 0).x, 1);
}

// The rich edit's fonts are made by the family they draw in: a text of a
// thousand faces that no font has, which all draw in the family fontconfig
// gives such a name, makes one font. A text of more fonts than the cache
// keeps leaves, once closed, no more fonts than the cache keeps.
TEST_F(FormTest, TheRichEditsFontsAreMadeByFamilyAndGivenBackWhenClosed) {
    const TFontCacheScope bounds({6, FontCacheBounds().GlyphBytes});
    TForm* F = NewPlainForm("Rico", 300, 200);
    TRichEdit* Rich = FocusedRichEdit(F);
    Ui.RunUntilIdle();
    const TFontCacheUse shown = FontCacheUse();
    auto load = [&](const AnsiString& Rtf) {
        TStringStream in(Rtf);
        Rich->Lines()->LoadFromStream(in);
        Ui.RunUntilIdle();
    };
    AnsiString faces = "{\\rtf1{\\fonttbl", text;
    for (int f = 0; f < 1000; ++f) {
        faces += "{\\f" + IntToStr(f) + " Letra inventada " + IntToStr(f) + ";}";
        text += "\\f" + IntToStr(f) + " x";
    }
    load(faces + "}" + text + "}");
    EXPECT_EQ(Rich->Text(), AnsiString(1000, 'x'));
    EXPECT_LE(FontCacheUse().Fonts, shown.Fonts + 1);

    AnsiString sizes = "{\\rtf1 ";
    for (int size = 8; size < 18; ++size) sizes += "\\fs" + IntToStr(2 * size) + " x\\b y\\b0 ";
    load(sizes + "}");
    EXPECT_LE(FontCacheUse().Cached, 6u);
    F->Free();
    Ui.RunUntilIdle();
    const TFontCacheUse closed = FontCacheUse();
    EXPECT_LE(closed.Cached, 6u);
    EXPECT_LE(closed.Fonts - closed.Cached, shown.Fonts - shown.Cached) << "the fonts held outside the cache";
}
