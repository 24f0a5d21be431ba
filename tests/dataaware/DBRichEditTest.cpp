// The library's rich edit: a memo field shown, typed into and posted; the
// block-limited reading the grid's preview relies on; the form's data; the
// formats, measures, search loop, links and popup menu.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

#include "RichNotesFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwrchdlg.h"
#include "dataaware/wwrich.h"
#include "dataaware/wwriched.h"
#include "dataaware/wwrichtb.h"
#include "platform/classes/Filer.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Clipbrd.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Shell.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FindDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageSetupDialog.h"
#include "platform/ui/RichLayout.h"
#include "platform/ui/RtfReader.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/StdWindows.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ui/KeyScript.h"

namespace {

class DBRichEdit : public RichNotesFixture {
protected:
    // A grid of the names and the notes on the form.
    TwwDBGrid* NotesGrid() {
        auto* Grid = NewComponent<TwwDBGrid>(Frm);
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetUseTFields(false);
        for (const char* Line : {"NOMBRE\t10\tNombre\tF", "TEXTO\t24\tTexto\tF"}) Grid->Selected()->Add(Line);
        Grid->SetDataSource(Source);
        Grid->SetParent(Frm);
        return Grid;
    }
    // The grid of names and notes with the rich edit as the notes' cell
    // control, five records, shown with the grid focused.
    TwwDBGrid* GridWithRichCells() {
        Table->Close();
        Table->ControlType()->Add("TEXTO;RichEdit;Rico;F");
        Edit->SetName("Rico");
        Edit->SetVisible(false);
        TwwDBGrid* Grid = NotesGrid();
        Table->Open();
        for (int N = 3; N <= 5; ++N) {
            Table->Append();
            Table->FieldByName("N")->SetAsInteger(N);
            Table->FieldByName("TEXTO")->SetAsString("nota");
            Table->Post();
        }
        Table->First();
        ShowWithGrid(Frm, Grid);
        return Grid;
    }
    // A key pressed in a grid's cell control, with the control's wishes, and
    // where the focus and the grid's current cell are after it.
    enum TKeyFocus { InEdit, InGrid, InNext };
    struct TKeyCase {
        const char* Name;
        WORD Key;
        TShiftState Shift;
        bool Tabs, WantTabs, WantReturns, WantNavigationKeys;
        TKeyFocus Focus;
        int Row, Col;
    };
    void Want(const TKeyCase& C) {
        Edit->SetWantTabs(C.WantTabs);
        Edit->SetWantReturns(C.WantReturns);
        Edit->SetWantNavigationKeys(C.WantNavigationKeys);
    }
    // Presses the key in the focused control, its caret inside "nota"; a key
    // the control keeps leaves its text as it was, Enter breaks the line.
    void PressInCell(const TKeyCase& C, TWinControl* Grid, TWinControl* Next) {
        ASSERT_TRUE(Edit->Focused());
        ASSERT_EQ(Edit->Text(), "nota") << "the record's text shows in the control";
        Edit->SetSelStart(2);
        Ui().Key(C.Key, C.Shift);
        Idle();
        EXPECT_EQ(Edit->Focused(), C.Focus == InEdit);
        EXPECT_EQ(Grid->Focused(), C.Focus == InGrid);
        EXPECT_EQ(Next->Focused(), C.Focus == InNext);
        if (C.Focus == InEdit) {
            EXPECT_EQ(Edit->Text(), C.Key == VK_RETURN ? "no\r\nta" : "nota");
        }
    }
    // Clicks a menu item whose modal dialog of class T Answer fills and closes.
    template <class T>
    void Answering(TMenuItem* Item, const std::function<void(T*)>& Answer) {
        Ui().Then([&] {
            auto* D = dynamic_cast<T*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            Answer(D);
        });
        Item->Click();
    }
    // The form's control after the grid in the tab order.
    TEdit* NextControl() {
        auto* Next = NewComponent<TEdit>(Frm);
        Next->SetBounds(8, 210, 100, 22);
        Next->SetParent(Frm);
        return Next;
    }
};

TEST_F(DBRichEdit, TypingEntersEditModeWithoutReloadingAndThePostWritesRichText) {
    Bind("TEXTO");
    EXPECT_EQ(Edit->Text(), "Hola mundo");
    EXPECT_TRUE(Edit->IsContentLoaded());
    ASSERT_EQ(Edit->Document().Paragraph(0).Runs.size(), 2u);
    EXPECT_TRUE(Edit->Document().Paragraph(0).Runs[1].Format.Bold);
    EXPECT_EQ(Table->State(), dsBrowse);

    Edit->SetFocus();
    Edit->SetSelStart(10);
    Ui().Type("!");
    Idle();
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Edit->Text(), "Hola mundo!") << "the typed character stays: the blob was not read again";
    EXPECT_EQ(Edit->SelStart(), 11);
    Table->Post();
    const AnsiString Saved = Stored(1);
    ASSERT_TRUE(IsRichText(Saved)) << Saved;
    TRichDocument Back = ReadRtf(Saved);
    EXPECT_EQ(Back.Text(), "Hola mundo!");
    EXPECT_TRUE(Back.Paragraph(0).Runs[1].Format.Bold);

    // Another record brings its own content; plain text loads as it is.
    Table->Next();
    Idle();
    EXPECT_EQ(Edit->Text(), "llano");
}

// The keys that delete text put the record into edit mode as typing does,
// and the post writes the text they left.
TEST_F(DBRichEdit, TheKeysThatDeleteEnterEditModeAndThePostWritesTheirChange) {
    struct TCase {
        WORD Key;
        TShiftState Shift;
        int SelStart, SelLength;
        const char* Left;
    };
    Bind("TEXTO");
    for (const TCase& C : {TCase{VK_DELETE, {}, 0, 0, "ola mundo"}, TCase{VK_BACK, {}, 10, 0, "Hola mund"},
                           TCase{'X', {ssCtrl}, 4, 6, "Hola"}}) {
        SCOPED_TRACE(C.Left);
        ASSERT_EQ(Table->State(), dsBrowse);
        ASSERT_EQ(Edit->Text(), "Hola mundo");
        Edit->SetFocus();
        Edit->SetSelStart(C.SelStart);
        Edit->SetSelLength(C.SelLength);
        Ui().Key(C.Key, C.Shift);
        Idle();
        EXPECT_EQ(Table->State(), dsEdit);
        EXPECT_EQ(Edit->Text(), C.Left);
        if (Table->State() == dsEdit) {
            Table->Post();
            EXPECT_EQ(ReadRtf(Stored(1)).Text(), C.Left);
        }
        Table->Edit();
        Table->FieldByName("TEXTO")->SetAsString(RichNote);
        Table->Post();
        Idle();
    }
}

TEST_F(DBRichEdit, WithoutAutoDisplayTheLabelShowsUntilEnterLoadsTheBlob) {
    Bind("TEXTO", false);
    EXPECT_EQ(Edit->Text(), "(TEXTO)");
    EXPECT_FALSE(Edit->IsContentLoaded());
    Edit->SetFocus();
    Ui().Type("x");
    Idle();
    EXPECT_EQ(Edit->Text(), "(TEXTO)") << "a character does nothing before the content is loaded";
    EXPECT_EQ(Table->State(), dsBrowse);
    Ui().Key(VK_RETURN);
    Idle();
    EXPECT_EQ(Edit->Text(), "Hola mundo");
    EXPECT_TRUE(Edit->IsContentLoaded());
}

TEST_F(DBRichEdit, AFieldThatIsNoBlobShowsItsTextAndTakesTheEditBack) {
    Bind("NOMBRE");
    EXPECT_EQ(Edit->Text(), "Ana");
    Edit->SetFocus();
    Edit->SetSelStart(3);
    Ui().Type("s");
    Idle();
    Table->Post();
    EXPECT_EQ(Table->FieldByName("NOMBRE")->AsString(), "Anas");
}

// A field that is not a blob shows its display text while the control has
// no focus and its edit text while it has; entering selects the whole text
// only with AutoSelect.
TEST_F(DBRichEdit, AFieldThatIsNoBlobShowsItsEditTextWhileFocused) {
    Bind("N");
    auto* number = static_cast<TNumericField*>(Table->FieldByName("N"));
    number->SetDisplayFormat("0.00 'u'");
    number->SetEditFormat("0");
    Table->Refresh();
    Idle();
    TEdit* next = NextControl();
    next->SetFocus();
    Idle();
    EXPECT_EQ(Edit->Text(), "1,00 u");
    for (const bool autoSelect : {false, true}) {
        Edit->SetAutoSelect(autoSelect);
        Edit->SetFocus();
        Idle();
        EXPECT_EQ(Edit->Text(), "1") << autoSelect;
        EXPECT_EQ(Edit->SelLength(), autoSelect ? 1 : 0) << autoSelect;
        next->SetFocus();
        Idle();
        EXPECT_EQ(Edit->Text(), "1,00 u") << autoSelect;
    }
}

// The reader's blocks as the grid's preview counts them: 2 reads one block,
// 1 cuts the first block at the first group after "\pard"; line ends become
// CR LF; rich text that cannot be read loads as plain text, but not over the
// selection.
TEST_F(DBRichEdit, StreamInReadsTheBlocksItsLimitAllows) {
    const int Block = TwwDBRichEdit::PreviewBlockSize;
    AnsiString Long = "{\\rtf1\\pard ";
    while (static_cast<int>(Long.size()) < Block) Long += "uno ";
    Long.resize(static_cast<size_t>(Block));
    Long += "SEGUNDO\\par}";
    struct TCase {
        const char* Name;
        AnsiString Bytes;
        bool Plain;
        int Limit;
        AnsiString Text;
    } Cases[] = {
        {"limit 2: one block", Long, false, 2, Long.substr(12, static_cast<size_t>(Block) - 12)},
        {"no limit", Long, false, 0, Long.substr(12, static_cast<size_t>(Block) - 12) + "SEGUNDO"},
        {"limit 1: cut at the group", "{\\rtf1\\pard uno {\\b dos}\\par}", false, 1, "uno "},
        {"line ends", "a\nb\rc\r\nd", true, 2, "a\r\nb\r\nc\r\nd"},
        {"not rich text: plain", "sin formato", false, 0, "sin formato"},
    };
    for (const TCase& C : Cases) {
        Edit->SetPlainText(C.Plain);
        TStringStream In(C.Bytes);
        Edit->StreamIn(In, false, C.Limit);
        EXPECT_EQ(Edit->Text(), C.Text) << C.Name;
    }
    // Over the selection, text that is not rich text raises: it never
    // replaces the whole content as plain text.
    Edit->SetPlainText(false);
    Edit->Lines()->SetText("uno dos tres");
    Edit->SetSelStart(4);
    Edit->SetSelLength(3);
    TStringStream Plain("sin formato");
    EXPECT_THROW(Edit->StreamIn(Plain, true, 0), EOutOfResources);
    EXPECT_EQ(Edit->Text(), "uno dos tres");
}

// The content goes into the form as "Data" with the version beside it; a
// form without the version makes a first-generation control.
TEST_F(DBRichEdit, TheFormKeepsTheContentAndTheVersion) {
    TForm* Sheet = OtherForm("Hoja");
    auto* Rico = NewComponent<TwwDBRichEdit>(Sheet);
    Rico->SetName("Rico");
    Rico->SetParent(Sheet);
    Sheet->Show();
    Rico->Lines()->SetText("uno dos");
    Rico->SetSelStart(4);
    Rico->SetSelLength(3);
    Rico->SetSelEffect(0, true);
    const AnsiString Form = WriteComponentToText(Sheet);
    EXPECT_NE(Form.find("RichEditVersion = 2"), AnsiString::npos) << Form;
    EXPECT_NE(Form.find("Data = {"), AnsiString::npos) << Form;
    EXPECT_EQ(Form.find("Lines.Strings"), AnsiString::npos) << Form;

    TForm* Again = OtherForm("Again");
    ReadComponentFromText(Again, Form);
    auto* Read = dynamic_cast<TwwDBRichEdit*>(Again->FindComponent("Rico"));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Document(), Rico->Document());
    EXPECT_EQ(Read->RichEditVersion(), 2);

    TForm* Old = OtherForm("Old");
    ReadComponentFromText(Old, "object Old: TForm\n  object R: TwwDBRichEdit\n"
                               "    Lines.Strings = ('{\\rtf1 {\\b negrita}}')\n  end\nend\n");
    auto* First = dynamic_cast<TwwDBRichEdit*>(Old->FindComponent("R"));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->RichEditVersion(), 1);
    EXPECT_EQ(First->Text(), "negrita") << "rich text kept as lines is read as rich text";
    EXPECT_TRUE(First->Document().Paragraph(0).Runs[0].Format.Bold);
}

TEST_F(DBRichEdit, MeasuresInInchesAndCentimetres) {
    struct TCase {
        TwwMeasurementUnits Units;
        const char* Text;
        int Twips;
    } Cases[] = {{muCentimeters, "3 cm", 1702},
                 {muInches, "1''", 1440},
                 {muInches, "0,5", 720},
                 // A number no integer holds stops at the largest one.
                 {muInches, "1e300", INT_MAX},
                 {muInches, "-1e300", INT_MIN}};
    for (const TCase& C : Cases) {
        Edit->SetMeasurementUnits(C.Units);
        EXPECT_EQ(Edit->TextToTwips(C.Text), C.Twips) << C.Text;
    }
    EXPECT_FALSE(Edit->IsValidMeasure("1e300"));
    Edit->SetMeasurementUnits(muInches);
    EXPECT_DOUBLE_EQ(Edit->TwipsToUnits(1800), 1.25);
    EXPECT_EQ(Edit->UnitsToText(1.25), "1,25''");
    // Eighths of an inch: 1.3 moves out by 1/12 and falls back to 1.375.
    EXPECT_EQ(Edit->UnitsToSnappedText(0, 1.3), "1,375''");
    EXPECT_EQ(Edit->UnitsToSnappedText(0, -1.3), "-1,375''") << "a negative measure moves out as well";
    Edit->SetMeasurementUnits(muCentimeters);
    EXPECT_DOUBLE_EQ(Edit->TwipsToUnits(1440), 2.54);
    EXPECT_EQ(Edit->UnitsToSnappedText(0, 2.51), "2,5 cm");
}

TEST_F(DBRichEdit, FormatsOnTheSelection) {
    Frm->Show();
    Edit->Lines()->SetText("uno dos");
    // Bold on a partly bold selection changes only bold.
    Edit->SetSelStart(0);
    Edit->SetSelLength(3);
    Edit->SetSelFont("Courier New", 14, clRed, TFontStyles{fsBold});
    Edit->SetSelStart(2);
    Edit->SetSelLength(4);
    Edit->SetSelEffect(1, true);
    const TRichParagraph& P = Edit->Document().Paragraph(0);
    ASSERT_EQ(P.Runs.size(), 4u);
    EXPECT_EQ(P.Runs[0].Format.FaceName, "Courier New");
    EXPECT_EQ(P.Runs[1].Format.Height, 280);
    EXPECT_TRUE(P.Runs[1].Format.Italic && P.Runs[1].Format.Bold);
    EXPECT_TRUE(P.Runs[2].Format.Italic && !P.Runs[2].Format.Bold);
    EXPECT_FALSE(P.Runs[3].Format.Italic);
    // 40 tab stops: the first 32; one and a half lines as twentieths.
    std::vector<int> Tabs;
    for (int I = 1; I <= 40; ++I) Tabs.push_back(I * 360);
    Edit->SetParagraphFormat(wwpmTabStops | wwpmLineSpacing | wwpmAlignment,
                             DefaultIntl->RichEdit()->ParagraphDialog()->AlignRight(), false, 0, 0, 0, 40,
                             Tabs.data(), 0, 0, 0, 1);
    TRichParaFormat F = Edit->GetParagraphFormat();
    EXPECT_EQ(F.Tabs.size(), 32u);
    EXPECT_EQ(F.Alignment, raRight);
    EXPECT_EQ(F.LineSpacingRule, 5);
    EXPECT_EQ(F.LineSpacing, 30);
    Edit->SetBullets(true);
    int Offset = 0, Right = 0, Start = 0;
    Edit->GetIndents(Offset, Right, Start);
    EXPECT_EQ(Offset, 720);
    EXPECT_EQ(Edit->GetParagraphFormat().Numbering, rnBullet);
    // A highlight, then none: the codes go and the control's colour shows.
    Edit->SetSelStart(0);
    Edit->SetSelLength(3);
    Edit->SetSelBackColor(clYellow);
    Edit->SetSelStart(0);
    Edit->SetSelLength(3);
    EXPECT_EQ(Edit->GetSelBackColor(), clYellow);
    Edit->SetSelBackColor(-1);
    Edit->SetSelStart(0);
    Edit->SetSelLength(3);
    EXPECT_EQ(Edit->GetSelBackColor(), static_cast<TColor>(ColorToRGB(Edit->Color())));
    EXPECT_EQ(Edit->Text(), "uno dos");
}

// A font set on the selection gives it exactly the styles asked for: each
// effect on its own, none taken for another, and all of them together.
TEST_F(DBRichEdit, AFontOnTheSelectionSetsExactlyItsStyles) {
    Frm->Show();
    for (const TFontStyles Style :
         {TFontStyles{fsBold}, TFontStyles{fsItalic}, TFontStyles{fsUnderline}, TFontStyles{fsStrikeOut},
          TFontStyles{}, TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}}) {
        Edit->Lines()->SetText("uno");
        Edit->SetSelStart(0);
        Edit->SetSelLength(3);
        Edit->SetSelFont("Arial", 10, clNone, Style);
        const TRichParagraph& P = Edit->Document().Paragraph(0);
        ASSERT_FALSE(P.Runs.empty());
        const TRichCharFormat& F = P.Runs[0].Format;
        EXPECT_EQ(F.Bold, Style.Contains(fsBold));
        EXPECT_EQ(F.Italic, Style.Contains(fsItalic));
        EXPECT_EQ(F.Underline, Style.Contains(fsUnderline));
        EXPECT_EQ(F.StrikeOut, Style.Contains(fsStrikeOut));
    }
}

// The highlight taken off the selection leaves its characters and their
// other formats as they were: a bold word without a colour, a number and a
// leading blank each follow a code the highlight's code ended.
TEST_F(DBRichEdit, TakingTheHighlightOffKeepsTheTextAndItsFormat) {
    Frm->Show();
    struct TCase {
        const char* Text;
        TFontStyles Style;
    } Cases[] = {{"uno dos", {fsBold}}, {"5 casas", {}}, {" uno", {}}, {"dos", {fsItalic, fsUnderline}}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        Edit->Lines()->SetText(C.Text);
        const int Length = static_cast<int>(std::strlen(C.Text));
        Edit->SetSelStart(0);
        Edit->SetSelLength(Length);
        Edit->SetSelFont("Arial", 10, clNone, C.Style);
        Edit->SetSelBackColor(clYellow);
        Edit->SetSelStart(0);
        Edit->SetSelLength(Length);
        Edit->SetSelBackColor(-1);
        EXPECT_EQ(Edit->Text(), C.Text);
        const TRichParagraph& P = Edit->Document().Paragraph(0);
        ASSERT_FALSE(P.Runs.empty());
        EXPECT_EQ(P.Runs[0].Format.Bold, C.Style.Contains(fsBold));
        EXPECT_EQ(P.Runs[0].Format.Italic, C.Style.Contains(fsItalic));
        EXPECT_EQ(P.Runs[0].Format.Height, 200);
        Edit->SetSelStart(0);
        Edit->SetSelLength(Length);
        EXPECT_EQ(Edit->GetSelBackColor(), static_cast<TColor>(ColorToRGB(Edit->Color())));
    }
}

// A format set by the popup menu, its dialogs or a program's call changes
// the content as typing does: the table goes into edit mode and the post
// writes the format into the memo.
TEST_F(DBRichEdit, FormatChangesArePostedLikeTyping) {
    Bind("TEXTO");
    auto Item = [&](int Index) { return Edit->OwnPopupMenu()->Items()->Items(Index); };
    TScriptedDialogScript Script;
    const AnsiString Right = DefaultIntl->RichEdit()->ParagraphDialog()->AlignRight();
    using TStored = std::function<bool(const TRichParagraph&)>;
    const std::vector<std::tuple<const char*, std::function<void()>, TStored>> Cases = {
        {"popup Bold", [&] { Item(6)->Click(); },
         [](const TRichParagraph& P) { return P.Runs[0].Format.Bold; }},
        {"popup Italic", [&] { Item(7)->Click(); },
         [](const TRichParagraph& P) { return P.Runs[0].Format.Italic; }},
        {"popup Underline", [&] { Item(8)->Click(); },
         [](const TRichParagraph& P) { return P.Runs[0].Format.Underline; }},
        {"popup Bullet", [&] { Item(11)->Click(); },
         [](const TRichParagraph& P) { return P.Format.Numbering == rnBullet; }},
        {"popup Font",
         [&] {
             Script.Then([](TComponent* D) {
                 static_cast<TFontDialog*>(D)->Font()->SetSize(16);
                 return true;
             });
             Item(10)->Click();
         },
         [](const TRichParagraph& P) { return P.Runs[0].Format.Height == 320; }},
        {"popup Paragraph",
         [&] {
             Answering<TwwRichParagraphDialog>(Item(12), [&](TwwRichParagraphDialog* D) {
                 D->LeftEdit->SetText("1''");
                 Ui().Click(D->OKBtn);
             });
         },
         [](const TRichParagraph& P) { return P.Format.StartIndent + P.Format.Offset == 1440; }},
        {"popup Tabs",
         [&] {
             Answering<TwwRichTabDialog>(Item(13), [&](TwwRichTabDialog* D) {
                 D->Edit1->SetText("2");
                 Ui().Click(D->OKButton);
             });
         },
         [](const TRichParagraph& P) { return P.Format.Tabs == std::vector<int>{2880}; }},
        {"SetSelFont", [&] { Edit->SetSelFont("Courier New", 12, clNone, {}); },
         [](const TRichParagraph& P) { return P.Runs[0].Format.FaceName == "Courier New"; }},
        {"SetSelEffect", [&] { Edit->SetSelEffect(3, true); },
         [](const TRichParagraph& P) { return P.Runs[0].Format.StrikeOut; }},
        {"SetSelBackColor", [&] { Edit->SetSelBackColor(clYellow); },
         [](const TRichParagraph& P) { return !P.Runs[0].Format.AutoBackColor; }},
        {"SetParagraphFormat",
         [&] { Edit->SetParagraphFormat(wwpmAlignment, Right, false, 0, 0, 0, 0, nullptr, 0, 0, 0, 0); },
         [](const TRichParagraph& P) { return P.Format.Alignment == raRight; }},
        {"SetBullets", [&] { Edit->SetBullets(false); },
         [](const TRichParagraph& P) { return P.Format.Numbering == rnNone; }},
    };
    for (const auto& [Name, Change, IsStored] : Cases) {
        ASSERT_EQ(Table->State(), dsBrowse) << Name;
        Edit->SetSelStart(0);
        Edit->SetSelLength(4);
        Change();
        Idle();
        EXPECT_EQ(Ui().StepsLeft(), 0u) << Name;
        EXPECT_EQ(Table->State(), dsEdit) << Name;
        if (Table->State() != dsBrowse) Table->Post();
        Idle();
        const AnsiString Saved = Stored(1);
        const TRichDocument Back = ReadRtf(Saved);
        EXPECT_EQ(Back.Text(), "Hola mundo") << Name;
        EXPECT_TRUE(IsStored(Back.Paragraph(0))) << Name << "\n" << Saved;
    }
    EXPECT_EQ(Script.Pending(), 0u);
}

// A memo another program wrote, with characters that Windows-1252 has none
// for and a table: they show as "?" and the cells a tab apart, and an edit
// and a post keep the characters as they came and the cells apart.
TEST_F(DBRichEdit, WideCharactersAndTableCellsSurviveAnEditAndAPost) {
    Bind("TEXTO");
    Table->Edit();
    Table->FieldByName("TEXTO")->SetAsString(
        "{\\rtf1\\ansi \\u945?\\u946? y \\u-10179?\\u-8704?\\par"
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A1\\cell B1\\cell\\row"
        "\\pard fin\\par}");
    Table->Post();
    Idle();
    EXPECT_EQ(Edit->Text(), "?? y ??\r\nA1\tB1\r\nfin");
    Edit->SetFocus();
    Edit->SetSelStart(Edit->GetTextLen());
    Ui().Type("!");
    Idle();
    ASSERT_EQ(Table->State(), dsEdit);
    Table->Post();
    const AnsiString Saved = Stored(1);
    for (const char* Word : {"\\u945?", "\\u946?", "\\u-10179?", "\\u-8704?"})
        EXPECT_NE(Saved.find(Word), AnsiString::npos) << Word << "\n" << Saved;
    const TRichDocument Back = ReadRtf(Saved);
    EXPECT_EQ(Back.Text(), "?? y ??\r\nA1\tB1\r\nfin!");
    EXPECT_EQ(Back.Paragraph(0).Wide,
              (std::vector<TRichWideChar>{{0, 945}, {1, 946}, {5, 0xD83D}, {6, 0xDE00}}));
}

// The line of a long paragraph comes back whole, and replacing it loses nothing.
TEST_F(DBRichEdit, LinesGiveLongParagraphsWhole) {
    Frm->Show();
    const AnsiString Long(5000, 'x');
    Edit->Lines()->SetText("a\r\n" + Long + "\r\nb");
    EXPECT_EQ(Edit->Lines()->Strings(1), Long);
    Edit->Lines()->Put(1, Edit->Lines()->Strings(1));
    EXPECT_EQ(Edit->Text(), "a\r\n" + Long + "\r\nb");
}

// Find Next with its wrap: the search starts where the caret stood and stops
// when it comes round to it.
TEST_F(DBRichEdit, FindNextWrapsOnceAndStopsAtTheStart) {
    Frm->Show();
    const AnsiString NoMore = DefaultIntl->UserMessages()->LocateNoMoreMatches();
    Edit->Lines()->SetText("casa y casa");
    // The caret at 0 and the only match at 0: no more matches.
    Edit->Lines()->SetText("casa y perro");
    Edit->SetSelStart(0);
    Edit->BeginSearch();
    Answers.Then(mrOk);
    Edit->SearchNext("casa", {}, false, "");
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_EQ(Answers.Texts().back(), NoMore);
    // With a later match: that one first, then the one at 0 after wrapping,
    // then no more.
    Edit->Lines()->SetText("casa y casa");
    Edit->SetSelStart(0);
    Edit->BeginSearch();
    Edit->SearchNext("casa", {}, false, "");
    EXPECT_EQ(Edit->SelStart(), 7);
    Edit->SearchNext("casa", {}, false, "");
    EXPECT_EQ(Edit->SelStart(), 0);
    EXPECT_EQ(Edit->SelLength(), 4);
    Answers.Then(mrOk);
    Edit->SearchNext("casa", {}, false, "");
    EXPECT_EQ(Answers.Texts().size(), 2u);
    // From the caret at a match: the later one, the first after wrapping,
    // and last the one at the caret, then no more.
    Edit->Lines()->SetText("casa y casa y casa");
    Edit->SetSelStart(7);
    Edit->BeginSearch();
    for (int Expected : {14, 0, 7}) {
        Edit->SearchNext("casa", {}, false, "");
        EXPECT_EQ(Edit->SelStart(), Expected);
    }
    EXPECT_EQ(Answers.Texts().size(), 2u);
    Answers.Then(mrOk);
    Edit->SearchNext("casa", {}, false, "");
    EXPECT_EQ(Answers.Texts().size(), 3u);
    // Replace All from the middle replaces round to where it began.
    Edit->Lines()->SetText("a b a b a");
    Edit->SetSelStart(2);
    Edit->BeginSearch();
    Answers.Then(mrOk);
    Edit->SearchNext("a", {frReplaceAll}, true, "X");
    EXPECT_EQ(Edit->Text(), "X b X b X");
    EXPECT_EQ(Answers.Texts().size(), 4u);
    // A selection holding a line break is no search text.
    Edit->Lines()->SetText("uno\r\ndos");
    Edit->SelectAll();
    EXPECT_EQ(Edit->BeginSearch(), "a") << "the last find text";
}

// Where the window shows character Pos, one pixel in.
static TPoint PointOfChar(TwwCustomRichEdit* Edit, int Pos) {
    const auto At = static_cast<uintptr_t>(Edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(Pos), 0));
    return TPoint(static_cast<int16_t>(LoWord(At)) + 1, static_cast<int16_t>(HiWord(At)) + 2);
}

TEST_F(DBRichEdit, LinksAskTheHandlerAndARefusedOneIsTold) {
    Frm->Show();
    std::vector<AnsiString> Opened;
    TShellOpener Before = SetShellOpener([&](const AnsiString& A) {
        Opened.push_back(A);
        return true;
    });
    // Clicks a second apart, each one a click of its own.
    auto ClickChar = [&](int Pos) {
        Clock.Advance(1000);
        Ui().Click(Edit, PointOfChar(Edit, Pos));
        Idle();
    };
    Edit->Lines()->SetText("ver www.ejemplo.es, o file:///etc/passwd");
    int S = 0, E = 0;
    ASSERT_TRUE(RichLinkAt(Edit->Text(), 6, S, E));
    EXPECT_EQ(Edit->Text().substr(static_cast<size_t>(S), static_cast<size_t>(E - S)), "www.ejemplo.es");
    EXPECT_FALSE(RichLinkAt(Edit->Text(), 1, S, E));
    // Without detection a click on the link is a click.
    ClickChar(6);
    EXPECT_TRUE(Opened.empty());
    // With it, the window tells the click and the control opens the link.
    Edit->SetAutoURLDetect(true);
    ClickChar(6);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], "http://www.ejemplo.es");
    // Off again, the window no longer finds links.
    Edit->SetAutoURLDetect(false);
    ClickChar(6);
    EXPECT_EQ(Opened.size(), 1u);
    Edit->SetAutoURLDetect(true);
    Edit->OnURLOpen = [](TwwCustomRichEdit*, const AnsiString&, bool& UseDefault) { UseDefault = false; };
    ClickChar(8);
    EXPECT_EQ(Opened.size(), 1u);
    Edit->OnURLOpen = nullptr;
    // The opener takes web and mail addresses alone: another is told.
    Answers.Then(mrOk);
    Edit->OpenLink("file:///etc/passwd");
    EXPECT_EQ(Opened.size(), 1u);
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_NE(Answers.Texts()[0].find("file:///etc/passwd"), AnsiString::npos);
    SetShellOpener(Before);
}

// A click far into a long document lands on its own character: the
// position is not cut to 16 bits.
TEST_F(DBRichEdit, AClickPastTheFirst65536CharactersFindsItsLink) {
    Frm->Show();
    std::vector<AnsiString> Opened;
    TShellOpener Before = SetShellOpener([&](const AnsiString& A) {
        Opened.push_back(A);
        return true;
    });
    AnsiString Text;
    while (Text.size() < 70000) Text.append(98, 'x').append("\r\n");
    const int At = static_cast<int>(Text.size()) + 4;
    Text += "ver https://lejos.es";
    Edit->Lines()->SetText(Text);
    Edit->SetAutoURLDetect(true);
    Edit->SetSelStart(At);
    Edit->Perform(EM_SCROLLCARET);
    Idle();
    Ui().Click(Edit, PointOfChar(Edit, At + 3));
    Idle();
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], "https://lejos.es");
    SetShellOpener(Before);
}

// With scroll bars, a text that fits hides them unless HideScrollBars is
// off: then they stay, disabled; a text that does not fit shows them.
TEST_F(DBRichEdit, HideScrollBarsHidesTheBarsWhileTheTextFits) {
    Frm->Show();
    Edit->SetScrollBars(ssVertical);
    auto HasBar = [&] { return (GetWindowLong(Edit->Handle(), GWL_STYLE) & WS_VSCROLL) != 0; };
    Edit->Lines()->SetText("corto");
    Idle();
    EXPECT_TRUE(Edit->HideScrollBars());
    EXPECT_FALSE(HasBar());
    Edit->SetHideScrollBars(false);
    Idle();
    EXPECT_TRUE(GetWindowLong(Edit->Handle(), GWL_STYLE) & ES_DISABLENOSCROLL);
    EXPECT_TRUE(HasBar());
    EXPECT_EQ(Edit->Text(), "corto") << "the window made again keeps the text";
    Edit->SetHideScrollBars(true);
    AnsiString Long;
    for (int I = 0; I < 40; ++I) Long += "linea\r\n";
    Edit->Lines()->SetText(Long);
    Idle();
    EXPECT_TRUE(HasBar());
}

// Rich text moves in a stream that grows in whole steps of 128 KB.
TEST(RichMemoryStream, GrowsInStepsOf128KB) {
    TwwRichMemoryStream S;
    S.WriteString("x");
    EXPECT_EQ(S.Capacity(), 128 * 1024);
    S.SetSize(128 * 1024 + 1);
    EXPECT_EQ(S.Capacity(), 256 * 1024);
    EXPECT_EQ(S.DataString().substr(0, 1), "x");
}

// A temporary file made empty in the temporary folder, named "_WW..."; no
// name when the folder is missing or its name too long to keep.
TEST(RichTempFile, IsMadeEmptyInTheTemporaryFolder) {
    namespace fs = std::filesystem;
    const char* Old = std::getenv("TMPDIR");
    const std::string Saved = Old ? Old : "";
    const fs::path Root = fs::temp_directory_path() / ("zelmor-ww-" + std::to_string(::getpid()));
    fs::create_directories(Root);
    struct TRestore {
        std::string Saved;
        bool Had;
        fs::path Root;
        ~TRestore() {
            if (Had) setenv("TMPDIR", Saved.c_str(), 1);
            else unsetenv("TMPDIR");
            std::error_code Ignored;
            fs::remove_all(Root, Ignored);
        }
    } Restore{Saved, Old != nullptr, Root};
    setenv("TMPDIR", Root.c_str(), 1);
    AnsiString Name;
    ASSERT_TRUE(MakeTempFileName(Name));
    EXPECT_EQ(ExtractFileName(Name).substr(0, 3), "_WW");
    EXPECT_TRUE(fs::exists(MapPath(Name)));
    EXPECT_EQ(fs::file_size(MapPath(Name)), 0u);
    AnsiString Second;
    ASSERT_TRUE(MakeTempFileName(Second));
    EXPECT_NE(Second, Name);
    setenv("TMPDIR", (Root / "falta").c_str(), 1);
    EXPECT_FALSE(MakeTempFileName(Name));
    EXPECT_TRUE(Name.empty());
    const fs::path Deep = Root / std::string(120, 'a') / std::string(120, 'b') / std::string(40, 'c');
    fs::create_directories(Deep);
    setenv("TMPDIR", Deep.c_str(), 1);
    EXPECT_FALSE(MakeTempFileName(Name)) << "a folder name over 256 characters";
}

// A window made anew (the object options change) keeps the content with
// its formats and the modified flag, and the record is not edited by it.
TEST_F(DBRichEdit, AWindowMadeAnewKeepsTheFormattedContent) {
    Bind("TEXTO");
    ASSERT_EQ(Edit->Text(), "Hola mundo");
    Edit->SetModified(true);
    const HWND Before = Edit->Handle();
    Edit->SetOleOptions(TwwRichEditOleOptions{reoAdjustPopupMenu, reoDisableOLE});
    Idle();
    EXPECT_NE(Edit->Handle(), Before);
    EXPECT_EQ(Edit->Text(), "Hola mundo");
    ASSERT_EQ(Edit->Document().Paragraph(0).Runs.size(), 2u);
    EXPECT_TRUE(Edit->Document().Paragraph(0).Runs[1].Format.Bold);
    EXPECT_TRUE(Edit->Modified());
    EXPECT_EQ(Table->State(), dsBrowse);
}

// A rich edit that counts its paints and the text changes it is told of.
class TCountingRichEdit : public TwwDBRichEdit {
public:
    using TwwDBRichEdit::TwwDBRichEdit;
    int Paints = 0, TextChanges = 0;

protected:
    void WMPaint(TMessage& Message) override {
        ++Paints;
        TwwDBRichEdit::WMPaint(Message);
    }
    void CMTextChanged(TMessage& Message) override {
        ++TextChanges;
        TwwDBRichEdit::CMTextChanged(Message);
    }
};

// Updates hold the window's drawing; the last EndUpdate repaints and tells
// the text changed.
TEST_F(DBRichEdit, AnUpdateOfTheLinesPaintsOnceAtItsEnd) {
    auto* Counted = NewComponent<TCountingRichEdit>(Frm);
    Counted->SetBounds(8, 8, 380, 200);
    Counted->SetParent(Frm);
    Frm->Show();
    Idle();
    Counted->Paints = 0;
    TStrings* Lines = Counted->Lines();
    Lines->BeginUpdate();
    Lines->BeginUpdate();
    Lines->Add("uno");
    Lines->EndUpdate();
    Lines->Add("dos");
    Idle();
    EXPECT_EQ(Counted->Paints, 0);
    EXPECT_EQ(Counted->TextChanges, 0);
    Lines->EndUpdate();
    EXPECT_EQ(Counted->TextChanges, 1);
    Idle();
    EXPECT_GE(Counted->Paints, 1);
    EXPECT_EQ(Counted->Text(), "uno\r\ndos\r\n");
}

// The Lines of the control, worked on the window: a table of texts and what
// each operation makes of them.
TEST_F(DBRichEdit, TheLinesFollowTheWindowsLines) {
    Frm->Show();
    struct TCase {
        const char* Name;
        const char* Text;
        int Count;
        std::function<void(TStrings*)> Do;
        const char* After;
    };
    const TCase Cases[] = {
        {"empty", "", 0, nullptr, ""},
        {"one line", "a", 1, nullptr, "a"},
        {"a last empty line is none", "a\r\n", 1, nullptr, "a\r\n"},
        {"an empty line inside counts", "a\r\n\r\nb", 3, nullptr, "a\r\n\r\nb"},
        {"insert at a line", "a\r\nb", 2, [](TStrings* L) { L->Insert(1, "x"); }, "a\r\nx\r\nb"},
        {"insert at the first", "a\r\nb", 2, [](TStrings* L) { L->Insert(0, "x"); }, "x\r\na\r\nb"},
        {"add after a last line", "a\r\nb", 2, [](TStrings* L) { L->Add("x"); }, "a\r\nb\r\nx"},
        {"add after a break", "a\r\n", 1, [](TStrings* L) { L->Add("x"); }, "a\r\nx\r\n"},
        {"add to nothing", "", 0, [](TStrings* L) { L->Add("x"); }, "x\r\n"},
        {"insert far past the end", "a", 1, [](TStrings* L) { L->Insert(3, "x"); }, "a"},
        {"insert after an empty last line", "a\r\n", 1, [](TStrings* L) { L->Insert(2, "x"); }, "a\r\n"},
        {"put replaces the line alone", "a\r\nbb\r\nc", 3, [](TStrings* L) { L->Put(1, "z"); },
         "a\r\nz\r\nc"},
        {"delete", "a\r\nb\r\nc", 3, [](TStrings* L) { L->Delete(1); }, "a\r\nc"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Edit->Lines()->SetText(C.Text);
        TStrings* Lines = Edit->Lines();
        EXPECT_EQ(Lines->Count(), C.Count);
        if (C.Do) C.Do(Lines);
        EXPECT_EQ(Edit->Text(), C.After);
    }
    // A line comes without its break; an empty one is empty.
    Edit->Lines()->SetText("uno\r\n\r\ndos\r\n");
    EXPECT_EQ(Edit->Lines()->Strings(0), "uno");
    EXPECT_EQ(Edit->Lines()->Strings(1), "");
    EXPECT_EQ(Edit->Lines()->Strings(2), "dos");
    EXPECT_THROW(Edit->Lines()->Strings(3), EStringListError);
}

// Setting the whole text tells no change; adding lines tells no selection
// change; the last EndUpdate tells the text changed.
TEST_F(DBRichEdit, TheLinesKeepTheirNotificationsQuiet) {
    Frm->Show();
    int Changes = 0, Moves = 0;
    Edit->OnChange = [&](TObject*) { ++Changes; };
    Edit->OnSelectionChange = [&](TObject*) { ++Moves; };
    Edit->Lines()->SetText("uno\r\ndos");
    EXPECT_EQ(Changes, 0);
    Edit->Lines()->Add("tres");
    EXPECT_EQ(Moves, 0);
    EXPECT_EQ(Changes, 1) << "a line added is a change";
    Edit->SetSelStart(1);
    EXPECT_EQ(Moves, 1) << "the selection is told again";
}

// A read-only control's popup offers View, Cut, Copy, Paste and Find, the
// first two of the editing ones disabled; no object or spelling entries.
TEST_F(DBRichEdit, ThePopupMenuFollowsTheOptionsAndTheReadOnlyState) {
    Frm->Show();
    TPopupMenu* Menu = Edit->OwnPopupMenu();
    ASSERT_EQ(Edit->PopupMenu(), Menu);
    auto Shown = [&] {
        std::vector<AnsiString> Items;
        for (int I = 0; I < Menu->Items()->Count(); ++I)
            if (Menu->Items()->Items(I)->Visible()) Items.push_back(Menu->Items()->Items(I)->Caption());
        return Items;
    };
    Edit->SetPopupOptions(TwwRichEditPopupOptions::FromBits(0x7FFF));
    Menu->OnPopup(Menu);
    EXPECT_EQ(Shown(), (std::vector<AnsiString>{"&Edit", "-", "Cu&t", "&Copy", "&Paste", "-", "B&old",
                                                "&Italic", "&Underline", "-", "&Font", "&Bullet Style",
                                                "P&aragraph", "&Tabs", "-", "Fin&d", "&Replace"}));
    Edit->SetReadOnly(true);
    Edit->Lines()->SetText("texto");
    Edit->SelectAll();
    Menu->OnPopup(Menu);
    EXPECT_EQ(Shown(), (std::vector<AnsiString>{"&View", "-", "Cu&t", "&Copy", "&Paste", "-", "Fin&d"}));
    EXPECT_FALSE(Menu->Items()->Items(2)->Enabled());
    EXPECT_TRUE(Menu->Items()->Items(3)->Enabled());
    EXPECT_FALSE(Menu->Items()->Items(4)->Enabled());
}

// The find and replace dialogs answered by script: the text offered, the
// loop's wrap rules, the selection shown while a dialog is open.
TEST_F(DBRichEdit, TheSearchDialogsRunTheFindAndReplaceLoop) {
    Frm->Show();
    const AnsiString NoMore = DefaultIntl->UserMessages()->LocateNoMoreMatches();
    TScriptedDialogScript Script;
    Edit->Lines()->SetText("casa y casa y perro");
    Edit->SetSelStart(14);
    Edit->SetSelLength(5);
    AnsiString Offered;
    bool HiddenWhileOpen = true;
    Script.Then([&](TComponent* D) {
        auto* F = static_cast<TFindDialog*>(D);
        Offered = F->FindText();
        HiddenWhileOpen = Edit->HideSelection();
        F->SetFindText("casa");
        F->ClickFindNext();  // from "perro": wraps to the first casa
        return true;
    });
    ASSERT_TRUE(Edit->ExecuteFindDialog());
    EXPECT_EQ(Offered, "perro") << "the selected text";
    EXPECT_FALSE(HiddenWhileOpen) << "the match shows while the dialog is open";
    EXPECT_EQ(Edit->SelStart(), 0);
    EXPECT_EQ(Edit->SelLength(), 4);
    Edit->FindNext();
    EXPECT_EQ(Edit->SelStart(), 7);
    Answers.Then(mrOk);
    Edit->FindNext();
    ASSERT_EQ(Answers.Texts().size(), 1u) << "back past the search start: no more matches";
    EXPECT_EQ(Answers.Texts()[0], NoMore);
    Edit->FindDialog()->CloseDialog();
    EXPECT_TRUE(Edit->HideSelection()) << "put back when the dialog closes";

    // The caret at 0 and the only match at 0: no more matches.
    Edit->Lines()->SetText("casa y perro");
    Edit->SetSelStart(0);
    Script.Then([&](TComponent* D) {
        Offered = static_cast<TFindDialog*>(D)->FindText();
        static_cast<TFindDialog*>(D)->ClickFindNext();
        return true;
    });
    Answers.Then(mrOk);
    Edit->ExecuteFindDialog();
    EXPECT_EQ(Offered, "casa") << "an empty selection offers the last find text";
    EXPECT_EQ(Answers.Texts().size(), 2u);

    // Replace, then Replace All from the middle round to where it began.
    Edit->Lines()->SetText("a b a b a");
    Edit->SetSelStart(2);
    Script.Then([&](TComponent* D) {
        auto* R = static_cast<TReplaceDialog*>(D);
        R->SetFindText("a");
        R->SetReplaceText("X");
        R->ClickFindNext();  // selects the a at 4
        R->ClickReplace();   // replaces it, selects the next
        R->ClickReplaceAll();
        return true;
    });
    Answers.Then(mrOk);
    ASSERT_TRUE(Edit->ExecuteReplaceDialog());
    EXPECT_EQ(Edit->Text(), "X b X b X");
    EXPECT_EQ(Answers.Texts().size(), 3u);
    EXPECT_EQ(Edit->LastFindText(), "a");
}

// The popup menu's Find opens the dialog as a form the keys answer.
TEST_F(DBRichEdit, ThePopupMenusFindOpensTheDialogThatTheKeysAnswer) {
    Frm->Show();
    Edit->Lines()->SetText("Una casa y otra Casa");
    Edit->SetFocus();
    Edit->SetSelStart(0);
    Ui().Then([&] { PlayKeys(Ui(), "d"); });  // Fin&d
    Ui().Click(Edit, TPoint(100, 100), mbRight);
    Idle();
    TForm* F = Edit->FindDialog()->Form();
    ASSERT_NE(F, nullptr);
    ASSERT_TRUE(Edit->FindDialog()->Showing());
    Ui().Type("casa");
    PlayKeys(Ui(), "{Enter}");
    Idle();
    EXPECT_EQ(Edit->SelStart(), 4);
    Ui().Click(F, "MatchCase");
    Ui().Click(F, "FindNext");
    Idle();
    EXPECT_EQ(Edit->SelStart(), 4) << "with case, the other Casa does not count";
    PlayKeys(Ui(), "{Esc}");
    Idle();
    EXPECT_FALSE(Edit->FindDialog()->Showing());
    // The replace dialog's case box counts for its Find Next too.
    Edit->SetSelStart(0);
    Ui().Then([&] { PlayKeys(Ui(), "r"); });  // &Replace
    Ui().Click(Edit, TPoint(100, 100), mbRight);
    Idle();
    TForm* R = Edit->ReplaceDialog()->Form();
    ASSERT_NE(R, nullptr);
    Ui().Type("Casa");
    Ui().Click(R, "MatchCase");
    Ui().Click(R, "FindNext");
    Idle();
    EXPECT_EQ(Edit->SelStart(), 16);
    Edit->ReplaceDialog()->CloseDialog();
}

// The search always runs on from the caret and wraps round, so the find
// dialog offers no up/down choice that it would ignore; its case and
// whole-word boxes are there.
TEST_F(DBRichEdit, TheFindDialogAsksNoDirection) {
    Frm->Show();
    Edit->Lines()->SetText("Una casa");
    ASSERT_TRUE(Edit->ExecuteFindDialog());
    TForm* F = Edit->FindDialog()->Form();
    ASSERT_NE(F, nullptr);
    for (const char* Name : {"Direction", "MatchCase", "WholeWord"}) {
        auto* C = dynamic_cast<TControl*>(F->FindComponent(Name));
        ASSERT_NE(C, nullptr) << Name;
        EXPECT_EQ(C->Visible(), std::string_view(Name) != "Direction") << Name;
    }
    Edit->FindDialog()->CloseDialog();
}

TEST_F(DBRichEdit, TheFontDialogAppliesToTheSelection) {
    Frm->Show();
    Edit->Lines()->SetText("Hola mundo");
    Edit->SetSelStart(5);
    Edit->SetSelLength(5);
    Edit->SetSelFont("Arial", 10, clNone, {});
    TScriptedDialogScript Script;
    AnsiString OfferedName;
    int OfferedSize = 0;
    Script.Then([&](TComponent* D) {
        TFont* F = static_cast<TFontDialog*>(D)->Font();
        OfferedName = F->Name();
        OfferedSize = F->Size();
        F->SetName("Times New Roman");
        F->SetSize(16);
        F->SetStyle({fsBold});
        return true;
    });
    ASSERT_TRUE(Edit->ExecuteFontDialog());
    EXPECT_EQ(OfferedName, "Arial");
    EXPECT_EQ(OfferedSize, 10);
    TRichCharFormat F = Edit->SelCharFormat();
    EXPECT_EQ(F.FaceName, "Times New Roman");
    EXPECT_EQ(F.Height, 320);
    EXPECT_TRUE(F.Bold);
    EXPECT_TRUE(F.AutoColor) << "a colour left as it was is not set";
    Edit->SetSelStart(0);
    Edit->SetSelLength(4);
    EXPECT_FALSE(Edit->SelCharFormat().Bold) << "only the selection changed";
    // Through the popup menu's Font item, a new colour.
    Script.Then([&](TComponent* D) {
        static_cast<TFontDialog*>(D)->Font()->SetColor(clRed);
        return true;
    });
    Edit->SetFocus();
    Ui().Then([&] { PlayKeys(Ui(), "f"); });  // &Font
    Ui().Click(Edit, TPoint(100, 100), mbRight);
    Idle();
    EXPECT_EQ(Script.Pending(), 0u);
    EXPECT_FALSE(Edit->SelCharFormat().AutoColor);
    EXPECT_EQ(Edit->SelCharFormat().Color, ColorToRGB(clRed));
}

}  // namespace

namespace {

// Printing on the recording printer at 100 dots per inch (the offsets a
// quarter inch, 25 pixels), and once on the PDF printer.
class RichPrinting : public DBRichEdit {
protected:
    static constexpr int Dpi = 100;
    TRecordingPrinter* Recorder = new TRecordingPrinter(Dpi);
    TPrinterOverride UsePrinter{std::unique_ptr<TPrinter>(Recorder)};
    void SetUp() override {
        DBRichEdit::SetUp();
        Frm->Show();
    }
    // A document of N one-line paragraphs in Arial 10.
    void Fill(int N) {
        AnsiString Text;
        for (int I = 1; I <= N; ++I) Text += (I > 1 ? "\r\n" : "") + ("linea " + IntToStr(I));
        Edit->Lines()->SetText(Text);
        Edit->SelectAll();
        Edit->SetSelFont("Arial", 10, clNone, {});
    }
    // Whether any pixel of the page's rectangle is not white.
    static bool Ink(const TSurface& Page, const TRect& R) {
        for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Page.Height()); ++Y)
            for (int X = std::max(R.Left, 0); X < std::min(R.Right, Page.Width()); ++X)
                if ((Page.GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    }
};

// The rectangle from the margins, in twips from the printable corner: the
// quarter inch the printer cannot print is taken off and small margins clamp.
TEST_F(RichPrinting, MarginsAreClampedToThePrintableArea) {
    // A4 at 100 dpi: 827 x 1169 pixels; the offset a quarter inch, 360 twips.
    const int W = PixelsToTwips(827, Dpi), H = PixelsToTwips(1169, Dpi), Off = 360;
    struct TCase {
        double Left, Right, Top, Bottom;
        TRect Expected;
    } Cases[] = {
        {1, 1, 1, 1, TRect(1440 - Off, 1440 - Off, W - 1440 - Off, H - 1440 - Off)},
        // Below the offset: from the printable corner; the right and bottom
        // edges stop two offsets short of the paper's.
        {0.1, 0.1, 0.1, 0.1, TRect(0, 0, W - 2 * Off, H - 2 * Off)},
        // Beyond the paper: the left edge stops two offsets short, the top
        // only one; right and bottom cannot come before them.
        {9, 9, 13, 13, TRect(W - 2 * Off, H - Off, W - 2 * Off, H - Off)},
    };
    for (const TCase& C : Cases) {
        Edit->PrintMargins()->SetLeft(C.Left);
        Edit->PrintMargins()->SetRight(C.Right);
        Edit->PrintMargins()->SetTop(C.Top);
        Edit->PrintMargins()->SetBottom(C.Bottom);
        TRect R = Edit->GetPrintRect();
        EXPECT_EQ(R.Left, C.Expected.Left) << C.Left;
        EXPECT_EQ(R.Right, C.Expected.Right) << C.Right;
        EXPECT_EQ(R.Top, C.Expected.Top) << C.Top;
        EXPECT_EQ(R.Bottom, C.Expected.Bottom) << C.Bottom;
    }
}

TEST_F(RichPrinting, AnEmptyControlPrintsOnePageWithHeaderAndFooter) {
    Edit->PrintHeader()->SetLeftText("Cabecera");
    Edit->PrintFooter()->SetRightText("Pie");
    Edit->Print("Vacio");
    ASSERT_EQ(Recorder->Documents().size(), 1u);
    const auto& Doc = Recorder->Documents()[0];
    EXPECT_EQ(Doc.Title, "Vacio");
    ASSERT_EQ(Doc.Pages.size(), 1u);
    // The header at half an inch from the top; the footer's text ends half
    // an inch less the offset above the bottom.
    EXPECT_TRUE(Ink(Doc.Pages[0], TRect(0, 50, 400, 100)));
    EXPECT_TRUE(Ink(Doc.Pages[0], TRect(400, 1169 - 100, 827, 1169 - 50)));
}

TEST_F(RichPrinting, HeaderAndFooterFollowTheirEvents) {
    Fill(3);
    Edit->PrintHeader()->SetLeftText("Izquierda");
    Edit->PrintFooter()->SetCenterText("Centro");
    std::vector<int> Pages;
    TRect HeaderRect;
    Edit->OnPrintHeader = [&](TObject*, TRect R, int Page, AnsiString&, AnsiString&, AnsiString&,
                              bool& DoDefault) {
        HeaderRect = R;
        Pages.push_back(Page);
        DoDefault = false;
    };
    TRect FooterRect;
    Edit->OnPrintFooter = [&](TObject*, TRect R, int, AnsiString& L, AnsiString& C, AnsiString&, bool&) {
        FooterRect = R;
        EXPECT_EQ(C, "Centro");
        L = "Cambiado";
    };
    Edit->Print("Eventos");
    const TSurface& Page = Recorder->Documents().at(0).Pages.at(0);
    EXPECT_EQ(Pages, std::vector<int>{1});
    // From the left margin (1 inch less the offset), half an inch less the
    // offset down, to the text's top.
    EXPECT_EQ(HeaderRect, TRect(75, 25, 827 - 100 - 25, 75));
    // The footer's band spans the same margins; it ends where its text does,
    // half an inch above the paper's bottom (less the offset, as above).
    EXPECT_EQ(FooterRect.Left, HeaderRect.Left);
    EXPECT_EQ(FooterRect.Right, HeaderRect.Right);
    EXPECT_EQ(FooterRect.Bottom, 1169 - 50 - 25);
    EXPECT_FALSE(Ink(Page, TRect(0, 0, 827, 95))) << "DoDefault false: no header";
    EXPECT_TRUE(Ink(Page, TRect(100, 1169 - 100, 300, 1169 - 50)))
        << "the footer's left text set by the event";
}

// A long document breaks into as many pages as lines of its font fit the
// printed rectangle.
TEST_F(RichPrinting, ALongDocumentBreaksIntoPagesByItsLineHeight) {
    TCanvas* Canvas = Recorder->Canvas();
    Canvas->Font()->SetName("Arial");
    Canvas->Font()->SetSize(10);
    Canvas->Font()->SetStyle({});
    TTextMetric Tm;
    Canvas->GetTextMetrics(Tm);
    const TRect R = Edit->GetPrintRect();
    const int Height = TwipsToPixels(R.Bottom, Dpi) - TwipsToPixels(R.Top, Dpi);
    const int PerPage = Height / (Tm.tmAscent + Tm.tmDescent);
    // Two full pages and one line more.
    Fill(2 * PerPage + 1);
    Edit->Print("Largo");
    EXPECT_EQ(Recorder->Documents().at(0).Pages.size(), 3u);
    Fill(2 * PerPage);
    Edit->Print("Justo");
    EXPECT_EQ(Recorder->Documents().at(1).Pages.size(), 2u);
}

TEST_F(RichPrinting, PdfReadersFindThePagesAndTheHeader) {
    std::string Have;
    ZELMOR_NEED_TOOL(RunCommand("pdfinfo -v 2>&1", Have) == 0 || !Have.empty(), "pdfinfo (poppler-utils)");
    const std::filesystem::path Folder = Root / "pdf";
    TPdfPrinter* Pdf = new TPdfPrinter(Folder.string(), 150);
    TPrinterOverride UsePdf{std::unique_ptr<TPrinter>(Pdf)};
    Fill(150);
    Edit->PrintHeader()->SetCenterText("Notas del curso");
    Edit->Print("Notas");
    const std::string File = Pdf->LastFileName();
    ASSERT_FALSE(File.empty());
    std::string Info, Text;
    ASSERT_EQ(RunCommand("pdfinfo " + ShellWord(File), Info), 0) << Info;
    TCanvas* Canvas = Pdf->Canvas();
    Canvas->Font()->SetName("Arial");
    Canvas->Font()->SetSize(10);
    TTextMetric Tm;
    Canvas->GetTextMetrics(Tm);
    const TRect R = Edit->GetPrintRect();
    const int PerPage =
        (TwipsToPixels(R.Bottom, 150) - TwipsToPixels(R.Top, 150)) / (Tm.tmAscent + Tm.tmDescent);
    const int Expected = (150 + PerPage - 1) / PerPage;
    const size_t PagesAt = Info.find("Pages:");
    ASSERT_NE(PagesAt, std::string::npos) << Info;
    EXPECT_EQ(std::stoi(Info.substr(PagesAt + 6)), Expected) << Info;
    ASSERT_EQ(RunCommand("pdftotext -f 2 -l 2 " + ShellWord(File) + " -", Text), 0);
    EXPECT_NE(Text.find("Notas del curso"), std::string::npos) << Text;
}

// The printer here is a folder of PDF files: a print tells which one it became.
TEST_F(RichPrinting, APrintTellsWhereItsFileWent) {
    const std::filesystem::path Folder = Root / "pdf";
    TPrinterOverride UsePdf{std::make_unique<TPdfPrinter>(Folder.string(), Dpi)};
    Fill(3);
    Edit->Print("Notas");
    Edit->Print("Notas");
    EXPECT_EQ(Answers.Texts(),
              (std::vector<AnsiString>{
                  "El documento se ha guardado en el archivo\n" + (Folder / "Notas.pdf").string(),
                  "El documento se ha guardado en el archivo\n" + (Folder / "Notas 2.pdf").string()}));
}

TEST_F(RichPrinting, PrintingThroughAWordProcessorIsNotAvailable) {
    Answers.Then(mrOk);
    EXPECT_FALSE(Edit->PrintThroughWord(""));
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_EQ(Answers.Texts()[0], DefaultIntl->UserMessages()->RichEditMSWordNotFound());
    EXPECT_TRUE(Recorder->Documents().empty());
}

// With the printer's width, the printer takes the control's paper before printing.
TEST_F(RichPrinting, ThePrinterTakesThePaperSize) {
    Edit->SetEditWidth(rewPrinterSize);
    Edit->SetPrintPageSize(1);
    Edit->Print("Carta");
    EXPECT_EQ(Recorder->PaperCode(), 1);
    EXPECT_EQ(Recorder->PageWidth(), 850);
    Edit->SetPrintPageSize(999);
    Edit->ApplyPrintPageSize();
    EXPECT_EQ(Recorder->PaperCode(), 1) << "an unknown paper changes nothing";
}

// Page setup: the margins in the control's units, kept printable; the
// paper with the printer's width only; the print rectangle follows.
TEST_F(RichPrinting, PageSetupSetsTheMarginsAndThePaper) {
    TScriptedDialogScript Script;
    TwwPageSetupDialog Setup(nullptr);
    Setup.SetRichEdit(Edit);
    Edit->SetMeasurementUnits(muCentimeters);
    Edit->PrintMargins()->SetLeft(1.5);
    int OfferedLeft = 0;
    TPageMeasureUnits OfferedUnits = pmInches;
    bool PaperOffered = true;
    Script.Then([&](TComponent* D) {
        auto* P = static_cast<TPageSetupDialog*>(D);
        OfferedLeft = P->MarginLeft();
        OfferedUnits = P->Units();
        PaperOffered = !P->Options().Contains(psoDisablePaper);
        P->SetMarginLeft(100);  // 0.1 cm: inside the unprintable edge
        P->SetMarginTop(3000);
        return true;
    });
    ASSERT_TRUE(Setup.Execute());
    EXPECT_EQ(OfferedUnits, pmMillimeters);
    EXPECT_EQ(OfferedLeft, 1500) << "1.5 cm as hundredths of a millimetre";
    EXPECT_FALSE(PaperOffered) << "the paper is the printer's own in window-width mode";
    EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Left(), 0.635) << "clamped to the quarter inch";
    EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Top(), 3.0);
    EXPECT_EQ(Edit->GetPrintRect().Left, 0) << "the text starts at the printable corner";
    EXPECT_EQ(Edit->GetPrintRect().Top, Edit->TextToTwips("3") - 360);

    Edit->SetMeasurementUnits(muInches);
    Edit->SetEditWidth(rewPrinterSize);
    Edit->SetPrintPageSize(9);
    Script.Then([&](TComponent* D) {
        auto* P = static_cast<TPageSetupDialog*>(D);
        PaperOffered = !P->Options().Contains(psoDisablePaper) && P->PaperCode() == 9;
        P->SetPaperCode(1);
        P->SetMarginRight(2000);
        return true;
    });
    ASSERT_TRUE(Setup.Execute());
    EXPECT_TRUE(PaperOffered);
    EXPECT_EQ(Edit->PrintPageSize(), 1);
    EXPECT_EQ(Recorder->PaperCode(), 1) << "the printer takes the paper at once";
    EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Right(), 2.0);
    EXPECT_EQ(Edit->GetPrintRect().Right, PixelsToTwips(850, Dpi) - 2 * 1440 - 360);
    // Cancel changes nothing.
    Script.Then([](TComponent* D) {
        static_cast<TPageSetupDialog*>(D)->SetMarginRight(3000);
        return false;
    });
    EXPECT_FALSE(Setup.Execute());
    EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Right(), 2.0);
}

// The formatting rectangle: the window's width with the gutter at the left
// (a border leaves the edge to the frame), or the page's printable width at
// the screen's 96 dots per inch. The text starts at its left edge.
TEST_F(RichPrinting, TheFormattingRectangleFollowsTheGutterAndThePaper) {
    auto Rect = [&] {
        TRect R;
        Edit->Perform(EM_GETRECT, 0, PointerToLParam(&R));
        return R;
    };
    const int W = Edit->ClientWidth(), H = Edit->Height();
    EXPECT_EQ(Rect(), TRect(0, 0, W - 2, H));
    Edit->SetBorderStyle(bsNone);
    Idle();
    Edit->SetGutterWidth(12);
    EXPECT_EQ(Rect(), TRect(10, 2, Edit->ClientWidth() - 2, Edit->Height() - 2));
    Edit->SetText("uno");
    const auto At = static_cast<uintptr_t>(Edit->Perform(EM_POSFROMCHAR, 0));
    EXPECT_EQ(LoWord(At), 10);
    EXPECT_EQ(HiWord(At), 2);
    Edit->SetBounds(8, 8, 300, 150);
    EXPECT_EQ(Rect().Right, 298) << "the window's width follows its size";

    // Letter paper (8.5 by 11 inches) less an inch each side: 6.5 inches of 96 pixels.
    Edit->SetEditWidth(rewPrinterSize);
    Edit->SetPrintPageSize(1);
    EXPECT_EQ(Recorder->PaperCode(), 1) << "the paper is taken at once";
    EXPECT_EQ(Rect(), TRect(12 + 10, 0, 624 + 12 + 4, Recorder->PageHeight() * 96 / Dpi));
    Edit->PrintMargins()->SetLeft(0.5);
    Edit->UpdateFormatRect();
    EXPECT_EQ(Rect().Right, 672 + 16);
    Edit->SetBounds(8, 8, 200, 150);
    EXPECT_EQ(Rect().Right, 672 + 16) << "the paper's width stays";
}

}  // namespace

namespace {

// A grid whose ControlType line names a placed rich edit and asks it to
// paint always: the cells of the other rows show the formatted text.
TEST_F(DBRichEdit, AGridPaintsFormattedCopiesOfANamedRichEdit) {
    Table->Close();
    Table->ControlType()->Add("TEXTO;RichEdit;Rico;T");
    Edit->SetName("Rico");
    Edit->SetVisible(false);
    Edit->SetDataSource(Source);
    Edit->SetDataField("TEXTO");
    TwwDBGrid* Grid = NotesGrid();
    Table->Open();
    Table->Last();
    Table->Edit();
    Table->FieldByName("TEXTO")->SetAsString(
        "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\pard normal {\\cf1\\b rojo}\\par}");
    Table->Post();
    Table->First();
    ShowWithGrid(Frm, Grid);
    const int Col = GridColOf(Grid, "TEXTO");
    auto RedIn = [&](int Row) {
        const TRect R = CellOf(Grid, Col, Row);
        int Red = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (Px(Grid, X, Y) == RgbOf(clRed)) ++Red;
        return Red;
    };
    const int Second = Grid->TitleOffset() + 1;
    EXPECT_GT(RedIn(Second), 0) << "the second row's cell is a formatted copy";
    EXPECT_EQ(RedIn(Second - 1), 0) << "the first row's text has no colour";
}

// The grid's cell control hands the grid the keys that move between records:
// Down, and Escape while nothing was typed; Escape after typing stays; Enter
// without WantReturns goes to the grid; Up stays in a control that wants
// the navigation keys.
TEST_F(DBRichEdit, InAGridsCellTheKeysThatMoveGoToTheGrid) {
    TwwDBGrid* Grid = NotesGrid();
    Edit->SetDataSource(Source);
    Edit->SetDataField("TEXTO");
    Edit->SetParent(Grid);
    Edit->SetBorderStyle(bsNone);
    Edit->SetWantReturns(false);
    Table->Open();
    ShowWithGrid(Frm, Grid);
    auto Press = [&](WORD Key, TShiftState Shift = {}) {
        Edit->SetFocus();
        Idle();
        ASSERT_TRUE(Edit->Focused());
        Ui().Key(Key, Shift);
        Idle();
    };
    Press(VK_DOWN);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 2) << "the grid took the key";
    Press(VK_ESCAPE);
    EXPECT_TRUE(Grid->Focused());
    Press(VK_RETURN);
    EXPECT_TRUE(Grid->Focused()) << "Enter without WantReturns";
    Edit->SetWantNavigationKeys(true);
    Press(VK_UP);
    EXPECT_TRUE(Edit->Focused()) << "a control that wants the navigation keys keeps them";
    Ui().Type("x");
    Idle();
    ASSERT_TRUE(Edit->Modified());
    Ui().Key(VK_ESCAPE);
    Idle();
    EXPECT_TRUE(Edit->Focused()) << "Escape after typing stays in the control";
}

}  // namespace

namespace {

// The tab dialog, driven by keys and clicks: stops set in order and once,
// the edit's measure taken by OK, an impossible one refused.
TEST_F(DBRichEdit, TheTabDialogSetsTheParagraphsTabStops) {
    Frm->Show();
    Edit->Lines()->SetText("a\tb");
    bool Ok = false;
    Ui().Then([&] {
        auto* D = dynamic_cast<TwwRichTabDialog*>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        EXPECT_EQ(D->Caption(), "Tab");
        D->Edit1->SetFocus();
        Ui().Type("2");
        Ui().Click(D->Button1);
        Ui().RunUntilIdle();
        D->Edit1->SetFocus();
        Ui().Type("1''");
        Ui().Key(VK_RETURN);  // Enter in the edit sets the stop
        Ui().RunUntilIdle();
        EXPECT_EQ(D->ModalResult(), mrNone) << "the dialog stays open";
        Ui().Type("2");
        Ui().Key(VK_RETURN);  // once only
        Ui().Type("x");
        Ui().Key(VK_RETURN);  // not a measure: passed over
        Ui().RunUntilIdle();
        EXPECT_EQ(D->ListBox1->Items()->Text(), "1''\r\n2''\r\n");
        D->Edit1->SetText("23");
        Ui().Click(D->OKButton);
        Ui().RunUntilIdle();
        EXPECT_EQ(D->ModalResult(), mrNone) << "23 inches is refused";
        D->Edit1->SetText("0,5");
        Ui().Click(D->OKButton);
    });
    Ok = Edit->ExecuteTabDialog();
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Edit->GetParagraphFormat().Tabs, (std::vector<int>{720, 1440, 2880}));
}

}  // namespace

namespace {

TEST_F(DBRichEdit, TheParagraphDialogSetsIndentsAndSpacing) {
    Frm->Show();
    Edit->Lines()->SetText("parrafo");
    TRichParaFormat Start;
    Start.StartIndent = 1440;
    Start.LineSpacingRule = 4;
    Start.LineSpacing = 360;
    Edit->SetSelParaFormat(Start, pmStartIndent | pmLineSpacing);
    Ui().Then([&] {
        auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        EXPECT_EQ(D->LeftEdit->Text(), "1''");
        EXPECT_EQ(D->FirstLineEdit->Text(), "0''");
        EXPECT_EQ(D->LineSpacingComboBox->ItemIndex(), 4);
        EXPECT_EQ(D->WithinParagraphEdit->Text(), "0,25''");
        // A choice of rule fills the edit as the rule says.
        D->LineSpacingComboBox->SetItemIndex(3);
        D->LineSpacingComboBox->OnChange(D->LineSpacingComboBox);
        EXPECT_EQ(D->WithinParagraphEdit->Text(), "0,16''");
        D->LineSpacingComboBox->SetItemIndex(1);
        D->LineSpacingComboBox->OnChange(D->LineSpacingComboBox);
        EXPECT_EQ(D->WithinParagraphEdit->Text(), "");
        // Typing a spacing under a fixed rule makes it "Multiple".
        D->WithinParagraphEdit->SetText("x");
        EXPECT_EQ(D->LineSpacingComboBox->ItemIndex(), 5);
        D->LeftEdit->SetText("23");
        Ui().Click(D->OKBtn);
        Ui().RunUntilIdle();
        EXPECT_EQ(D->ModalResult(), mrNone) << "23 inches is refused";
        EXPECT_TRUE(D->LeftEdit->Focused());
        D->LeftEdit->SetText("1''");
        D->FirstLineEdit->SetText("-0,5");
        D->RightEdit->SetText("0,5");
        Ui().Click(D->OKBtn);
    });
    EXPECT_TRUE(Edit->ExecuteParagraphDialog());
    TRichParaFormat F = Edit->GetParagraphFormat();
    EXPECT_EQ(F.StartIndent, 720);
    EXPECT_EQ(F.Offset, 720);
    EXPECT_EQ(F.RightIndent, 720);
    EXPECT_EQ(F.LineSpacingRule, 5);
    EXPECT_EQ(F.LineSpacing, 20) << "\"Multiple\" without a number is single";

    // The first-generation control has no spacing to offer.
    Edit->SetRichEditVersion(1);
    Ui().Then([&] {
        auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        EXPECT_FALSE(D->BeforeParagraphEdit->Enabled());
        EXPECT_FALSE(D->LineSpacingComboBox->Enabled());
        EXPECT_EQ(D->BeforeParagraphEdit->Text(), "0");
        Ui().Click(D->CancelBtn);
    });
    EXPECT_FALSE(Edit->ExecuteParagraphDialog());
    // The popup menu's entry opens it too.
    Ui().Then([&] {
        EXPECT_NE(dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm()), nullptr);
        Screen->ActiveForm()->SetModalResult(mrCancel);
    });
    Edit->OwnPopupMenu()->Items()->Items(12)->Click();
    EXPECT_EQ(Ui().StepsLeft(), 0u);
}

// Each label of the paragraph dialog names the edit beside it, and with
// hints asked for each edit tells which indent it takes.
TEST_F(DBRichEdit, TheParagraphDialogsLabelsAndHintsNameTheirEdits) {
    Frm->Show();
    Edit->Lines()->SetText("parrafo");
    TwwRichEditOptions Options = Edit->EditorOptions();
    Options.Include(reoShowHints);
    Edit->SetEditorOptions(Options);
    Ui().Then([&] {
        auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        const std::pair<TControl*, const char*> Captions[] = {{D->Label1, "Left:"},
                                                              {D->Label2, "Right:"},
                                                              {D->Label3, "First line:"},
                                                              {D->Label4, "Alignment"},
                                                              {D->GroupBox1, "Indentation"},
                                                              {D->SpacingGroup, "Spacing"},
                                                              {D->BeforeParagraphLabel, "&Before"},
                                                              {D->AfterParagraphLabel, "Aft&er"},
                                                              {D->WithinParagraphLabel, "Li&ne Spacing"},
                                                              {D->WithinParagraphAt, "&At"}};
        for (const auto& [Control, Caption] : Captions)
            EXPECT_EQ(Control->Caption(), Caption) << Control->Name();
        const std::pair<TControl*, const char*> Hints[] = {
            {D->LeftEdit, "Left Indentation"},
            {D->RightEdit, "Right Indentation"},
            {D->FirstLineEdit, "First Line of Paragraph Indentation"},
            {D->AlignmentCombo, "Changes Alignment of Paragraph"}};
        for (const auto& [Control, Hint] : Hints) EXPECT_EQ(Control->Hint(), Hint) << Control->Name();
        Ui().Click(D->CancelBtn);
    });
    EXPECT_FALSE(Edit->ExecuteParagraphDialog());
}

}  // namespace

namespace {

// The grid's rich text cell control, focused on the third of five records
// with the caret inside its text, and each key pressed in it. The keys that
// move between records, Escape before typing and Enter go to the grid; so
// does Tab, which moves to the next cell under dgTabs and leaves the grid
// for the form's next control without it, whatever the control's WantTabs.
// The grid's keyboard hook takes Page Up, Page Down, Tab and the Ctrl keys
// before the control sees them; the control hands on the others. Home and
// End inside the text, Alt+Down, and the navigation keys of a control that
// wants them stay in the control, except Page Down, which the hook takes.
TEST_F(DBRichEdit, InAGridsCellEachKeyMovesTheGridOrStays) {
    TwwDBGrid* Grid = GridWithRichCells();
    TEdit* Next = NextControl();
    // Row: the record the grid stands on after the key; Col: its selected
    // column (0 NOMBRE, 1 TEXTO).
    const TKeyCase Cases[] = {
        {"Down", VK_DOWN, {}, true, false, false, false, InGrid, 4, 1},
        {"Up", VK_UP, {}, true, false, false, false, InGrid, 2, 1},
        {"Page Down", VK_NEXT, {}, true, false, false, false, InGrid, 5, 1},
        {"Page Up", VK_PRIOR, {}, true, false, false, false, InGrid, 1, 1},
        {"Ctrl+Home", VK_HOME, {ssCtrl}, true, false, false, false, InGrid, 1, 1},
        {"Ctrl+End", VK_END, {ssCtrl}, true, false, false, false, InGrid, 5, 1},
        {"Home", VK_HOME, {}, true, false, false, false, InEdit, 3, 1},
        {"End", VK_END, {}, true, false, false, false, InEdit, 3, 1},
        {"Alt+Down", VK_DOWN, {ssAlt}, true, false, false, false, InEdit, 3, 1},
        {"Up wanted", VK_UP, {}, true, false, false, true, InEdit, 3, 1},
        {"Down wanted", VK_DOWN, {}, true, false, false, true, InEdit, 3, 1},
        {"Page Down wanted", VK_NEXT, {}, true, false, false, true, InGrid, 5, 1},
        {"Escape", VK_ESCAPE, {}, true, false, false, false, InGrid, 3, 1},
        {"Enter", VK_RETURN, {}, true, false, false, false, InGrid, 3, 1},
        {"Enter wanted", VK_RETURN, {}, true, false, true, false, InEdit, 3, 1},
        {"Ctrl+Enter wanted", VK_RETURN, {ssCtrl}, true, false, true, false, InGrid, 3, 1},
        {"Tab", VK_TAB, {}, true, false, false, false, InGrid, 4, 0},
        {"Shift+Tab", VK_TAB, {ssShift}, true, false, false, false, InGrid, 3, 0},
        {"Tab wanted", VK_TAB, {}, true, true, false, false, InGrid, 4, 0},
        {"Tab without dgTabs", VK_TAB, {}, false, false, false, false, InNext, 3, 1},
        {"Tab wanted without dgTabs", VK_TAB, {}, false, true, false, false, InNext, 3, 1},
    };
    for (const TKeyCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TwwDBGridOptions Options = Grid->Options();
        if (C.Tabs) Options.Include(dgTabs);
        else Options.Exclude(dgTabs);
        Grid->SetOptions(Options);
        Want(C);
        Grid->SetFocus();
        Table->First();
        Table->MoveBy(2);
        Grid->SetSelectedIndex(1);
        Idle();
        ASSERT_TRUE(Edit->Visible());
        Edit->SetFocus();
        Idle();
        PressInCell(C, Grid, Next);
        EXPECT_EQ(Table->FieldByName("N")->AsInteger(), C.Row);
        EXPECT_EQ(Grid->SelectedIndex(), C.Col);
        if (Table->State() != dsBrowse) Table->Cancel();
    }
}

}  // namespace

namespace {

// A click on a rich text cell of another row puts the control over the cell;
// a press on the control that follows within the double-click time is the
// double click the two make and opens the editor (answered here by script),
// a later one does not. Either way the press uses the grid's click time up.
TEST_F(DBRichEdit, APressSoonAfterTheGridsClickOpensTheEditor) {
    TwwDBGrid* Grid = GridWithRichCells();
    const int Col = GridColOf(Grid, "TEXTO"), Second = Grid->TitleOffset() + 1;
    const DWORD Double = GetDoubleClickTime();
    struct TCase {
        DWORD After;
        bool Opens;
    };
    for (const TCase& C :
         {TCase{100, true}, TCase{Double - 1, true}, TCase{Double, false}, TCase{Double + 300, false}}) {
        SCOPED_TRACE(C.After);
        Grid->SetFocus();
        Table->First();
        Grid->SetSelectedIndex(0);
        Idle();
        const DWORD Clicked = GetTickCount();
        ClickCell(Grid, Col, Second);
        ASSERT_EQ(Table->FieldByName("N")->AsInteger(), 2);
        ASSERT_TRUE(Edit->Visible());
        EXPECT_EQ(Edit->GridClickTime(), Clicked);
        Clock.Advance(C.After);
        bool Opened = false;
        if (C.Opens)
            Ui().Then([&] {
                Opened = dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm()) != nullptr;
                Screen->ActiveForm()->SetModalResult(mrCancel);
            });
        Ui().Click(Edit);
        Idle();
        EXPECT_EQ(Opened, C.Opens);
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        EXPECT_EQ(Edit->GridClickTime(), 0u);
        Clock.Advance(Double + 1);
    }
}

}  // namespace

namespace {

// The cell control over the current cell of the focused grid is framed in
// the highlight colour with a focus rectangle inside; while the control has
// the focus itself the frame is gone.
TEST_F(DBRichEdit, OverTheFocusedGridsCellTheControlIsFramed) {
    TwwDBGrid* Grid = GridWithRichCells();
    ClickCell(Grid, GridColOf(Grid, "TEXTO"), Grid->TitleOffset() + 1);
    ASSERT_TRUE(Edit->Visible());
    ASSERT_TRUE(Grid->Focused());
    const TRect R = Edit->BoundsRect();
    const uint32_t Highlight = RgbOf(clHighlight);
    // How many pixels of the ring Inset pixels in are of the colour, and how many in all.
    auto Ring = [&](int Inset, uint32_t Color) {
        int Of = 0, All = 0;
        for (int X = R.Left + Inset; X < R.Right - Inset; ++X)
            for (int Y = R.Top + Inset; Y < R.Bottom - Inset; ++Y) {
                if (X != R.Left + Inset && X != R.Right - Inset - 1 && Y != R.Top + Inset &&
                    Y != R.Bottom - Inset - 1)
                    continue;
                ++All;
                if (Px(Grid, X, Y) == Color) ++Of;
            }
        return std::make_pair(Of, All);
    };
    const auto [Framed, Edge] = Ring(0, Highlight);
    EXPECT_EQ(Framed, Edge) << "the frame";
    const auto [Plain, Inside] = Ring(1, RgbOf(clWindow));
    EXPECT_GT(Inside - Plain, Inside / 3) << "the focus rectangle's dots";
    Edit->SetFocus();
    Idle();
    EXPECT_EQ(Ring(0, Highlight).first, 0);
    const auto [PlainNow, InsideNow] = Ring(1, RgbOf(clWindow));
    EXPECT_LE(InsideNow - PlainNow, 1) << "no dots; the caret's top may touch the ring";
    Ui().Key(VK_ESCAPE);
    Idle();
    ASSERT_TRUE(Grid->Focused());
    EXPECT_EQ(Ring(0, Highlight).first, Edge) << "the grid has the focus back";
}

// In a grid's cell the text starts one pixel down, left of the gutter by one.
TEST_F(DBRichEdit, InAGridsCellTheTextStartsOnePixelDown) {
    TwwDBGrid* Grid = GridWithRichCells();
    ClickCell(Grid, GridColOf(Grid, "TEXTO"), Grid->TitleOffset() + 1);
    ASSERT_TRUE(Edit->Visible());
    ASSERT_EQ(Edit->BorderStyle(), bsNone);
    TRect R;
    Edit->Perform(EM_GETRECT, 0, PointerToLParam(&R));
    EXPECT_EQ(R.Top, 1);
    EXPECT_EQ(R.Left, Edit->GutterWidth() - 1);
}

}  // namespace

namespace {

// In a grid of the platform, which has no keyboard hook of its own, the
// control itself hands on each key: Tab goes to the grid under goTabs and
// otherwise to the form's next control, or stays (and types nothing) in a
// control that wants tabs; Enter goes to the grid unless the control wants
// returns without Ctrl; Escape before typing, the vertical keys (unless the
// control wants them) and Ctrl+Home and Ctrl+End move the grid.
TEST_F(DBRichEdit, InAPlainGridsCellTheControlHandsOnItsKeys) {
    auto* Grid = NewComponent<TDrawGrid>(Frm);
    Grid->SetBounds(0, 0, 380, 200);
    Grid->SetColCount(4);
    Grid->SetRowCount(5);
    Grid->SetParent(Frm);
    TEdit* Next = NextControl();
    Edit->SetParent(Grid);
    Edit->SetBorderStyle(bsNone);
    Edit->SetBounds(70, 30, 60, 20);
    Frm->Show();
    const TKeyCase Cases[] = {
        {"Tab", VK_TAB, {}, true, false, false, false, InGrid, 2, 3},
        {"Tab wanted", VK_TAB, {}, true, true, false, false, InGrid, 2, 3},
        {"Tab without goTabs", VK_TAB, {}, false, false, false, false, InNext, 2, 2},
        {"Tab wanted without goTabs", VK_TAB, {}, false, true, false, false, InEdit, 2, 2},
        {"Enter", VK_RETURN, {}, true, false, false, false, InGrid, 2, 2},
        {"Enter wanted", VK_RETURN, {}, true, false, true, false, InEdit, 2, 2},
        {"Ctrl+Enter wanted", VK_RETURN, {ssCtrl}, true, false, true, false, InGrid, 2, 2},
        {"Escape", VK_ESCAPE, {}, true, false, false, false, InGrid, 2, 2},
        {"Down", VK_DOWN, {}, true, false, false, false, InGrid, 3, 2},
        {"Up", VK_UP, {}, true, false, false, false, InGrid, 1, 2},
        {"Up wanted", VK_UP, {}, true, false, false, true, InEdit, 2, 2},
        {"Page Down", VK_NEXT, {}, true, false, false, false, InGrid, 4, 2},
        {"Page Down wanted", VK_NEXT, {}, true, false, false, true, InEdit, 2, 2},
        {"Ctrl+Home", VK_HOME, {ssCtrl}, true, false, false, false, InGrid, 1, 1},
        {"Ctrl+End", VK_END, {ssCtrl}, true, false, false, false, InGrid, 4, 3},
        {"Home", VK_HOME, {}, true, false, false, false, InEdit, 2, 2},
    };
    for (const TKeyCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TGridOptions Options = Grid->Options();
        if (C.Tabs) Options.Include(goTabs);
        else Options.Exclude(goTabs);
        Grid->SetOptions(Options);
        Want(C);
        Edit->Lines()->SetText("nota");
        Edit->SetModified(false);
        Grid->SetCol(2);
        Grid->SetRow(2);
        Edit->SetFocus();
        Idle();
        PressInCell(C, Grid, Next);
        EXPECT_EQ(Grid->Row(), C.Row);
        EXPECT_EQ(Grid->Col(), C.Col);
    }
}

}  // namespace

namespace {

// Shift+Insert pastes in the grid's cell editors, the rich text control and
// the grid's own in-place editor alike; Insert alone inserts a record.
TEST_F(DBRichEdit, ShiftInsertInAGridsCellPastesAndInsertInsertsARecord) {
    TwwDBGrid* Grid = GridWithRichCells();
    Clipboard()->SetAsText("pegado");
    Grid->SetSelectedIndex(1);
    Idle();
    Edit->SetFocus();
    Idle();
    Edit->SetSelStart(2);
    Ui().Key(VK_INSERT, {ssShift});
    Idle();
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->Text(), "Hopegadola mundo");
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Cancel();
    Grid->SetFocus();
    Grid->SetSelectedIndex(0);
    Idle();
    Ui().Key(VK_F2);
    Idle();
    TInplaceEdit* InPlace = Grid->InplaceEditor();
    ASSERT_TRUE(InPlace && InPlace->Focused());
    InPlace->SetSelStart(InPlace->GetTextLen());
    Ui().Key(VK_INSERT, {ssShift});
    Idle();
    EXPECT_EQ(InPlace->Text(), "Anapegado");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 1);
    Ui().Key(VK_ESCAPE);
    Ui().Key(VK_ESCAPE);
    Idle();
    ASSERT_EQ(Table->State(), dsBrowse);
    Ui().Key(VK_F2);
    Idle();
    ASSERT_TRUE(InPlace->Focused());
    Ui().Key(VK_INSERT);
    Idle();
    EXPECT_EQ(Table->State(), dsInsert) << "Insert alone goes to the grid";
}

}  // namespace

namespace {

// The first line hangs out of its paragraph no further than the page's
// edge: one typed further out starts at the edge, and the other lines keep
// the left indent typed.
TEST_F(DBRichEdit, AFirstLineHangsOutNoFurtherThanThePagesEdge) {
    Frm->Show();
    Edit->Lines()->SetText("parrafo");
    struct TCase {
        const char *Left, *First;
        int Start, Offset;
    };
    for (const TCase& C : {TCase{"1", "-0,5", 720, 720}, TCase{"0,5", "-0,5", 0, 720},
                           TCase{"1", "-1,5", 0, 1440}, TCase{"0", "0,5", 720, -720}}) {
        SCOPED_TRACE(::testing::Message() << "left " << C.Left << ", first line " << C.First);
        Ui().Then([&] {
            auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            D->LeftEdit->SetText(C.Left);
            D->FirstLineEdit->SetText(C.First);
            Ui().Click(D->OKBtn);
        });
        EXPECT_TRUE(Edit->ExecuteParagraphDialog());
        const TRichParaFormat F = Edit->GetParagraphFormat();
        EXPECT_EQ(F.StartIndent, C.Start) << "where the first line starts";
        EXPECT_EQ(F.StartIndent + F.Offset, C.Start + C.Offset) << "where the other lines start";
    }
}

}  // namespace

namespace {

// Each line-spacing rule chosen fills the spacing it takes: nothing for
// single, one and a half and double lines, a sixth of an inch (0.42283 cm)
// cut to two decimals for "at least" and "exactly", one line for
// "multiple". A spacing typed under one of the first three rules makes the
// rule "multiple"; under the others the rule stays.
TEST_F(DBRichEdit, EachLineSpacingRuleFillsTheSpacingItTakes) {
    Frm->Show();
    Edit->Lines()->SetText("parrafo");
    struct TCase {
        TwwMeasurementUnits Units;
        int Rule;
        const char* Filled;
        int RuleAfterTyping;
    };
    const TCase Cases[] = {{muInches, 0, "", 5},
                           {muInches, 1, "", 5},
                           {muInches, 2, "", 5},
                           {muInches, 3, "0,16''", 3},
                           {muInches, 4, "0,16''", 4},
                           {muInches, 5, "1", 5},
                           {muCentimeters, 3, "0,42 cm", 3},
                           {muCentimeters, 4, "0,42 cm", 4}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "rule " << C.Rule << (C.Units == muInches ? " in" : " cm"));
        Edit->SetMeasurementUnits(C.Units);
        Ui().Then([&] {
            auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            D->LineSpacingComboBox->SetItemIndex(C.Rule);
            D->LineSpacingComboBox->OnChange(D->LineSpacingComboBox);
            EXPECT_EQ(D->WithinParagraphEdit->Text(), C.Filled);
            D->WithinParagraphEdit->SetText("2");
            EXPECT_EQ(D->LineSpacingComboBox->ItemIndex(), C.RuleAfterTyping);
            Ui().Click(D->CancelBtn);
        });
        EXPECT_FALSE(Edit->ExecuteParagraphDialog());
    }
}

}  // namespace

namespace {

// The dialog opens on the paragraph's spacing: none shown for the first
// three rules, a measure for "at least" and "exactly", lines (twentieths of
// the spacing) for "multiple", halves included.
TEST_F(DBRichEdit, TheParagraphDialogOpensOnTheParagraphsSpacing) {
    Frm->Show();
    Edit->Lines()->SetText("parrafo");
    struct TCase {
        int Rule, Spacing;
        const char* Shown;
    };
    for (const TCase& C : {TCase{0, 0, ""}, TCase{2, 0, ""}, TCase{3, 360, "0,25''"}, TCase{4, 180, "0,13''"},
                           TCase{5, 30, "1,5"}, TCase{5, 40, "2"}}) {
        SCOPED_TRACE(::testing::Message() << "rule " << C.Rule << ", " << C.Spacing);
        TRichParaFormat Spacing;
        Spacing.LineSpacingRule = C.Rule;
        Spacing.LineSpacing = C.Spacing;
        Edit->SelectAll();
        Edit->SetSelParaFormat(Spacing, pmLineSpacing);
        Ui().Then([&] {
            auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            EXPECT_EQ(D->LineSpacingComboBox->ItemIndex(), C.Rule);
            EXPECT_EQ(D->WithinParagraphEdit->Text(), C.Shown);
            Ui().Click(D->CancelBtn);
        });
        EXPECT_FALSE(Edit->ExecuteParagraphDialog());
    }
}

}  // namespace

namespace {

// "Multiple" takes a number of lines from naught, which the layout spaces as
// single; a part of a line under a twentieth counts as naught.
TEST_F(DBRichEdit, AMultipleOfNaughtLinesIsTaken) {
    Frm->Show();
    Edit->Lines()->SetText("parrafo");
    for (const char* Lines : {"0", "0,04"}) {
        SCOPED_TRACE(Lines);
        Ui().Then([&] {
            auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            D->LineSpacingComboBox->SetItemIndex(5);
            D->LineSpacingComboBox->OnChange(D->LineSpacingComboBox);
            D->WithinParagraphEdit->SetText(Lines);
            Ui().Click(D->OKBtn);
            Ui().RunUntilIdle();
            EXPECT_EQ(D->ModalResult(), mrOk);
            if (D->ModalResult() != mrOk) Ui().Click(D->CancelBtn);
        });
        EXPECT_TRUE(Edit->ExecuteParagraphDialog());
        EXPECT_EQ(Edit->GetParagraphFormat().LineSpacingRule, 5);
        EXPECT_EQ(Edit->GetParagraphFormat().LineSpacing, 0);
    }
}

}  // namespace

namespace {

// The tab dialog's list: a stop at naught is a stop and a negative one is
// none; Clear takes the selected stops, the first of the list among them.
TEST_F(DBRichEdit, TheTabDialogClearsTheSelectedStops) {
    Frm->Show();
    Edit->Lines()->SetText("a\tb");
    Ui().Then([&] {
        auto* D = dynamic_cast<TwwRichTabDialog*>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        for (const char* Stop : {"1", "0", "-1", "2", "3", "4"}) {
            D->Edit1->SetText(Stop);
            Ui().Click(D->Button1);
            Ui().RunUntilIdle();
        }
        EXPECT_EQ(D->ListBox1->Items()->Text(), "0''\r\n1''\r\n2''\r\n3''\r\n4''\r\n");
        D->ListBox1->SetSelected(0, true);
        D->ListBox1->SetSelected(2, true);
        Ui().Click(D->Button2);
        Ui().RunUntilIdle();
        EXPECT_EQ(D->ListBox1->Items()->Text(), "1''\r\n3''\r\n4''\r\n");
        Ui().Click(D->OKButton);
    });
    EXPECT_TRUE(Edit->ExecuteTabDialog());
    EXPECT_EQ(Edit->GetParagraphFormat().Tabs, (std::vector<int>{1440, 4320, 5760}));
}

}  // namespace
