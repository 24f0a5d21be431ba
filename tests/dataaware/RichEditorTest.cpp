// The rich text editor window on the off-screen display: opened by F2 and by
// the popup menu, its commands driven by keys and clicks, the ruler's
// markers dragged onto the scale, and what OK and Cancel do with the edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "RichNotesFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwTrackIcon.h"
#include "dataaware/wwrchdlg.h"
#include "dataaware/wwrich.h"
#include "dataaware/wwriched.h"
#include "dataaware/wwrichtb.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Streams.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FindDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageSetupDialog.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/RichLayout.h"
#include "platform/ui/RtfReader.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Display.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/ui/KeyScript.h"

namespace {

class RichEditor : public RichNotesFixture {
protected:
    // Opens the editor and runs Script in it; answers what ExecuteEditor answered.
    bool Run(const std::function<void(TwwRichEditForm*)>& Script) {
        Ui().Then([&] {
            auto* F = dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm());
            ASSERT_NE(F, nullptr);
            Script(F);
        });
        return Edit->ExecuteEditor();
    }
    // What the table holds on disk for the name of row 1.
    AnsiString StoredName() {
        TwwTable* Other = NewWwTable("notas", "N");
        Other->Open();
        Other->First();
        AnsiString Text = Other->FieldByName("NOMBRE")->AsString();
        Other->Close();
        return Text;
    }
    // Drags a marker by Dx pixels with the mouse, in its own capture loop.
    void DragMarker(TwwTrackIcon* Marker, int Dx) {
        const TPoint At = Marker->ClientToScreen(TPoint(5, 5));
        Ui().MoveTo(At);
        InputMouseButton(0, true, At);
        InputMouseMove(TPoint(At.x + Dx / 2, At.y));
        InputMouseMove(TPoint(At.x + Dx, At.y));
        InputMouseButton(0, false, TPoint(At.x + Dx, At.y));
        Idle();
    }
    // How many pixels of the editing control's client area show in the
    // highlight colour: the selection as the window shows it.
    int LitPixels(TwwRichEditForm* F) {
        const TSurface& Shown = Ui().Picture(F);
        TRect Window;
        GetWindowRect(F->Handle(), Window);
        const TPoint O = F->RichEdit1->ClientOrigin();
        const uint32_t Lit = ColorRefToPixel(ColorToRGB(clHighlight));
        int Count = 0;
        for (int Y = 0; Y < F->RichEdit1->ClientHeight(); ++Y)
            for (int X = 0; X < F->RichEdit1->ClientWidth(); ++X)
                Count += Shown.GetPixel(O.x - Window.Left + X, O.y - Window.Top + Y) == Lit;
        return Count;
    }
};

TEST_F(RichEditor, F2AndThePopupMenuOpenTheWindowOnACopy) {
    Bind("TEXTO");
    Edit->SetFocus();
    Ui().Then([&] {
        auto* F = dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm());
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(Edit->EditorForm(), F);
        EXPECT_EQ(F->Caption(), "Edit Rich Text");
        EXPECT_EQ(F->RichEdit1->Name(), "RichEdit1");
        EXPECT_EQ(F->RichEdit1->ClassInfo(), Edit->ClassInfo()) << "of the caller's own class";
        EXPECT_EQ(F->RichEdit1->Text(), "Hola mundo");
        EXPECT_FALSE(F->RichEdit1->Modified());
        EXPECT_TRUE(F->RichEdit1->Focused());
        // Nothing changed: Escape closes without a question.
        Ui().Key(VK_ESCAPE);
    });
    Ui().Key(VK_F2);
    Idle();
    EXPECT_EQ(Ui().StepsLeft(), 0u);
    EXPECT_EQ(Edit->EditorForm(), nullptr) << "the caller forgets the closed window";
    EXPECT_TRUE(Answers.Texts().empty());

    Ui().Then([&] {
        EXPECT_NE(dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm()), nullptr);
        Screen->ActiveForm()->SetModalResult(mrCancel);
    });
    Edit->OwnPopupMenu()->Items()->Items(0)->Click();
    EXPECT_EQ(Ui().StepsLeft(), 0u);
}

TEST_F(RichEditor, FormatCommandsByKeysAndClicksAndOkWritesThemBack) {
    Bind("TEXTO");
    const bool Ok = Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        EXPECT_FALSE(F->BoldButton->Down());
        Ui().Key('B', {ssCtrl});
        Idle();
        EXPECT_TRUE(R->SelCharFormat().Bold) << "Ctrl+B";
        EXPECT_TRUE(F->BoldButton->Down());
        Ui().Click(F->BoldButton);
        Idle();
        EXPECT_FALSE(R->SelCharFormat().Bold) << "the button undoes what was down";
        Ui().Click(F->ItalicButton);
        Ui().Key('U', {ssCtrl});
        Idle();
        EXPECT_TRUE(R->SelCharFormat().Italic);
        EXPECT_TRUE(R->SelCharFormat().Underline);
        EXPECT_TRUE(F->UnderlineButton->Down());

        Ui().Click(F->CenterButton);
        Idle();
        EXPECT_EQ(R->SelParaFormat().Alignment, raCenter);
        EXPECT_TRUE(F->CenterButton->Down());
        EXPECT_FALSE(F->LeftButton->Down());
        Ui().Click(F->BulletButton);
        Idle();
        EXPECT_EQ(R->SelParaFormat().Numbering, rnBullet);
        Ui().Click(F->BulletButton);
        Idle();
        EXPECT_EQ(R->SelParaFormat().Numbering, rnNone);

        F->FontSizeCombo->SetItemIndex(F->FontSizeCombo->Items()->IndexOf("14"));
        F->FontSizeCombo->OnChange(F->FontSizeCombo);
        EXPECT_EQ(R->SelCharFormat().Height, 280);
        EXPECT_TRUE(R->Modified());
        F->SaveExit1Click(F);
    });
    EXPECT_TRUE(Ok);
    EXPECT_TRUE(Answers.Texts().empty()) << "Save and Exit asks nothing";
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    TRichDocument Back = ReadRtf(Stored(1));
    EXPECT_EQ(Back.Text(), "Hola mundo");
    const TRichRun& First = Back.Paragraph(0).Runs[0];
    EXPECT_TRUE(First.Format.Italic && First.Format.Underline && !First.Format.Bold);
    EXPECT_EQ(First.Format.Height, 280);
    EXPECT_EQ(Back.Paragraph(0).Format.Alignment, raCenter);
}

// The buttons follow the caret as it moves: a key pressed (not yet let go)
// into a bold word puts the bold button down, the mouse pressed (not yet
// let go) out of it up again.
TEST_F(RichEditor, TheButtonsFollowTheCaretAsItMoves) {
    Bind("TEXTO");
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetSelStart(2);
        Idle();
        EXPECT_FALSE(F->BoldButton->Down()) << "in Hola";
        for (int I = 0; I < 5; ++I) Ui().KeyDown(VK_RIGHT);
        Idle();
        EXPECT_EQ(R->SelStart(), 7);
        EXPECT_TRUE(F->BoldButton->Down()) << "in mundo, by keys";
        Ui().KeyUp(VK_RIGHT);
        const auto At = static_cast<uintptr_t>(R->Perform(EM_POSFROMCHAR, 2));
        const TPoint Hola = R->ClientToScreen(TPoint(LoWord(At), HiWord(At)));
        InputMouseButton(0, true, TPoint(Hola.x, Hola.y + 2));
        Idle();
        EXPECT_EQ(R->SelStart(), 2);
        EXPECT_FALSE(F->BoldButton->Down()) << "in Hola, by the mouse";
        InputMouseButton(0, false, TPoint(Hola.x, Hola.y + 2));
        Idle();
        F->Exit1Click(F);
    }));
    EXPECT_TRUE(Answers.Texts().empty());
}

// A field that is no blob takes the edited text too: OK copies it into the
// control, and the post writes it.
TEST_F(RichEditor, OkOnAStringFieldBringsTheTextBackForThePost) {
    Bind("NOMBRE");
    EXPECT_EQ(Edit->Text(), "Ana");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        F->RichEdit1->SetSelStart(3);
        F->RichEdit1->SetFocus();
        Ui().Type("bel");
        Idle();
        F->SaveExit1Click(F);
    }));
    EXPECT_EQ(Edit->Text(), "Anabel");
    EXPECT_TRUE(Edit->Modified());
    Table->Post();
    EXPECT_EQ(StoredName(), "Anabel");
}

TEST_F(RichEditor, ClosingAfterChangesAsksFirst) {
    Bind("TEXTO");
    const AnsiString Warning = "Changes have been made!  Do you wish to save your changes?";
    Answers.Then(mrCancel).Then(mrNo);
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        F->RichEdit1->SetFocus();
        Ui().Type("x");
        Idle();
        F->Exit1Click(F);
        Ui().Then([&, F] {
            // Cancel kept the window; this time No discards.
            EXPECT_EQ(Screen->ActiveForm(), F);
            EXPECT_EQ(Answers.Texts(), std::vector<AnsiString>{Warning});
            F->Exit1Click(F);
        });
    }));
    EXPECT_EQ(Answers.Texts(), (std::vector<AnsiString>{Warning, Warning}));
    EXPECT_EQ(Edit->Text(), "Hola mundo");
    EXPECT_EQ(Table->State(), dsBrowse);

    // Yes takes the changes.
    Answers.Then(mrYes);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        F->RichEdit1->SetSelStart(0);
        F->RichEdit1->SetFocus();
        Ui().Type("y");
        Idle();
        Ui().Key(VK_ESCAPE);  // closes: reoCloseOnEscape is on
    }));
    EXPECT_EQ(Edit->Text(), "yHola mundo");

    // Without confirmation even Exit takes them.
    Edit->SetEditorOptions(Edit->EditorOptions() + TwwRichEditOptions{reoNoConfirmation});
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        F->RichEdit1->SetSelStart(0);
        F->RichEdit1->SetFocus();
        Ui().Type("z");
        Idle();
        F->Exit1Click(F);
    }));
    EXPECT_EQ(Edit->Text(), "zyHola mundo");
    EXPECT_EQ(Answers.Texts().size(), 3u);
}

TEST_F(RichEditor, NewAsksBeforeClearingAndEscapeUndoesWithoutCloseOnEscape) {
    Bind("TEXTO");
    Edit->SetEditorOptions(Edit->EditorOptions() - TwwRichEditOptions{reoCloseOnEscape});
    Answers.Then(mrCancel).Then(mrOk);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        Ui().Click(F->NewButton);
        Idle();
        EXPECT_EQ(F->RichEdit1->Text(), "Hola mundo") << "Cancel keeps the text";
        Ui().Click(F->NewButton);
        Idle();
        EXPECT_EQ(F->RichEdit1->Text(), "");
        EXPECT_TRUE(F->RichEdit1->Modified());
        F->RichEdit1->SetFocus();
        Ui().Type("ab");
        Ui().Key(VK_ESCAPE);
        Idle();
        EXPECT_EQ(Screen->ActiveForm(), F) << "Escape undoes, it does not close";
        EXPECT_NE(F->RichEdit1->Text(), "ab");
        F->SaveExit1Click(F);
    }));
    EXPECT_EQ(Answers.Texts(), (std::vector<AnsiString>{"Clear entire text?", "Clear entire text?"}));
}

TEST_F(RichEditor, AReadOnlyCallerShowsNoBarsAndEscapeCloses) {
    Bind("TEXTO");
    Edit->SetReadOnly(true);
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        EXPECT_TRUE(F->RichEdit1->GetReadOnly());
        EXPECT_FALSE(F->Toolbar->Visible());
        EXPECT_FALSE(F->FormatBar->Visible());
        EXPECT_FALSE(F->RulerPanel->Visible());
        EXPECT_FALSE(F->NewButton->Visible());
        EXPECT_FALSE(F->Format1->Visible());
        EXPECT_FALSE(F->View1->Visible());
        EXPECT_FALSE(F->SaveExit1->Visible());
        EXPECT_FALSE(F->StatusBar->Visible());
        EXPECT_EQ(F->RichEdit1->Top(), 0) << "the text takes the room of the bars";
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_TRUE(Answers.Texts().empty());
}

// A read-only caller's window is still for reading: Select All, Copy and
// Find stay on in the Edit menu, and Select All from the keyboard selects
// the whole text; only the commands that change the text are off.
TEST_F(RichEditor, AReadOnlyCallersEditMenuStillSelectsCopiesAndFinds) {
    Bind("TEXTO");
    Edit->SetReadOnly(true);
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetFocus();
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        struct TCase {
            TMenuItem* Item;
            bool Enabled;
        };
        for (const TCase& C :
             {TCase{F->SelectAll1, true}, TCase{F->Copy1, true}, TCase{F->Find1, true}, TCase{F->Cut1, false},
              TCase{F->Clear1, false}, TCase{F->Paste1, false}, TCase{F->Replace1, false}}) {
            SCOPED_TRACE(C.Item->Name());
            EXPECT_EQ(C.Item->Enabled(), C.Enabled);
        }
        PlayKeys(Ui(), "{A+E}l");
        Idle();
        EXPECT_EQ(R->SelLength(), 10) << "Select All";
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_TRUE(Answers.Texts().empty());
}

TEST_F(RichEditor, TheParagraphAndTabDialogsWorkOnTheEditorsText) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        Ui().Then([&] {
            auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            D->LeftEdit->SetText("1");
            D->FirstLineEdit->SetText("-0,5");
            Ui().Click(D->OKBtn);
        });
        F->Paragraph1Click(F);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().StartIndent, 720);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().Offset, 720);
        // The markers moved with the indents: 0.5'' and 1'' are 48 and 96 pixels in.
        const int Left = F->RulerPanel->RulerRect().Left;
        EXPECT_EQ(F->RulerPanel->FirstLineMarker->Left(), Left + 48 - 5);
        EXPECT_EQ(F->RulerPanel->LeftMarker->Left(), Left + 96 - 5);
        Ui().Then([&] {
            auto* D = dynamic_cast<TwwRichTabDialog*>(Screen->ActiveForm());
            ASSERT_NE(D, nullptr);
            D->Edit1->SetText("1,5");
            Ui().Click(D->OKButton);
        });
        F->Tabs1Click(F);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().Tabs, std::vector<int>{2160});
        F->SaveExit1Click(F);
    }));
}

// Pixels from twips at 96 pixels an inch: 1440 twips to the inch, 15 to the pixel.
TEST_F(RichEditor, RulerMarkersFollowTheIndentsAndSnapWhenDropped) {
    Bind("TEXTO");
    Frm->SetBounds(0, 0, 700, 500);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwRulerPanel* P = F->RulerPanel;
        const TRect R = P->RulerRect();
        EXPECT_EQ(R, TRect(6, 4, P->Width() - 6, P->Height() - 4));
        EXPECT_EQ(P->Height(), 25);
        TwwTrackIcon *L = P->LeftMarker, *First = P->FirstLineMarker, *Right = P->RightMarker;
        EXPECT_EQ(L->MinValue(), R.Left - 5);
        EXPECT_EQ(Right->MaxValue(), R.Right - 5);
        EXPECT_EQ(L->Left(), R.Left - 5);
        EXPECT_EQ(First->Left(), R.Left - 5);
        EXPECT_EQ(Right->Left(), P->Width() - 11);
        EXPECT_EQ(L->Top(), R.Bottom + 4 - 11);
        EXPECT_EQ(First->Top(), R.Top - 2);

        // Indents of the paragraph put the markers at their pixels.
        F->RichEdit1->SetParagraphFormat(wwpmStartIndent | wwpmOffset | wwpmRightIndent, "", false, 360, 1440,
                                         720, 0, nullptr, 0, 0, 0, 0);
        F->UpdateControls();
        EXPECT_EQ(First->Left(), R.Left + 48 - 5);
        EXPECT_EQ(L->Left(), R.Left + 48 + 24 - 5);
        EXPECT_EQ(Right->Left(), P->Width() - 96 - 11);

        // The first-line marker dropped 30 pixels right of 0.5'': its centre
        // stands at 78 pixels, 0.8125'', and snaps to the eighth at its left,
        // 0.75'' (72 pixels), one pixel on.
        DragMarker(First, 30);
        EXPECT_EQ(First->Left(), First->MinValue() + 72 + 1);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().StartIndent, 73 * 15);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().Offset, (L->Left() - L->MinValue()) * 15 - 73 * 15);

        // Between grid points it lands on the one at its left: 100 pixels is
        // 1.0416'', the grid point 1'' (96 pixels).
        DragMarker(L, 100 - (L->Left() - L->MinValue()));
        EXPECT_EQ(L->Left(), L->MinValue() + 96 + 1);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().StartIndent, 73 * 15);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().Offset, 97 * 15 - 73 * 15);

        // The right marker stops 48 pixels right of the others.
        DragMarker(Right, -2000);
        EXPECT_EQ(Right->Left(), L->Left() + 48);
        const int Expected = F->RichEdit1->Width() - F->RichEdit1->GutterWidth() - 4 - Right->Left() + 5;
        EXPECT_EQ(F->RichEdit1->SelParaFormat().RightIndent, Expected * 15);
        // And the others stop 48 pixels left of it.
        DragMarker(L, 2000);
        EXPECT_EQ(L->Left(), Right->Left() - 48);
        F->SaveExit1Click(F);
    }));
}

// What a program, the size box, the paragraph dialog or rich text give
// beyond what the control takes: a size becomes the largest, a "Multiple"
// of lines beyond it is refused as a measure too long is, and the ruler
// places the markers of the widest indents (the sanitizer build stopped at
// an overflow in each).
TEST_F(RichEditor, SizesSpacingAndIndentsBeyondTheControlAreBounded) {
    Frm->Show();
    Edit->Lines()->SetText("texto");
    Edit->SelectAll();
    Edit->SetSelFont("Arial", 200000000, clNone, {});
    EXPECT_EQ(Edit->SelCharFormat().Height, MaxRichFontHeight);

    Ui().Then([&] {
        auto* D = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        D->LineSpacingComboBox->SetItemIndex(5);
        D->LineSpacingComboBox->OnChange(D->LineSpacingComboBox);
        for (const char* Lines : {"100000000", "1e300", "-1", "1585"}) {
            D->WithinParagraphEdit->SetText(Lines);
            Ui().Click(D->OKBtn);
            Ui().RunUntilIdle();
            EXPECT_EQ(D->ModalResult(), mrNone) << Lines;
            EXPECT_TRUE(D->WithinParagraphEdit->Focused()) << Lines;
        }
        D->WithinParagraphEdit->SetText("1584");
        Ui().Click(D->OKBtn);
    });
    EXPECT_TRUE(Edit->ExecuteParagraphDialog());
    EXPECT_EQ(Edit->GetParagraphFormat().LineSpacing, 1584 * 20);
    Idle();

    TStringStream Wide("{\\rtf1\\pard\\li30000000\\fi999999 texto\\par}");
    Edit->Lines()->LoadFromStream(Wide);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwRulerPanel* P = F->RulerPanel;
        const int Left = P->RulerRect().Left;
        F->RichEdit1->SelectAll();
        F->UpdateControls();
        // The first line 44 inches in (twice 22), the next lines 22.
        EXPECT_EQ(P->FirstLineMarker->Left(), Left + 44 * 96 - 5);
        EXPECT_EQ(P->LeftMarker->Left(), Left + 22 * 96 - 5);
        F->FontSizeCombo->SetText("200000000");
        F->FontSizeCombo->OnChange(F->FontSizeCombo);
        EXPECT_EQ(F->RichEdit1->SelCharFormat().Height, MaxRichFontHeight);
        F->UpdateControls();
        EXPECT_EQ(F->FontSizeCombo->Text(), "1638");
        F->SaveExit1Click(F);
    }));
}

// The scale: a number at each whole unit, the parts between in black, the
// middle one longer; eight to the inch, four to the centimetre.
TEST_F(RichEditor, TheRulerScaleHasItsPartsPerUnit) {
    Bind("TEXTO");
    for (TwwMeasurementUnits Units : {muInches, muCentimeters}) {
        SCOPED_TRACE(Units == muInches ? "inches" : "centimetres");
        Edit->SetMeasurementUnits(Units);
        EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
            TwwRulerPanel* P = F->RulerPanel;
            const TRect R = P->RulerRect();
            const double PerUnit = Units == muInches ? 96.0 : 96 / 2.537;
            const int Parts = Units == muInches ? 8 : 4;
            EXPECT_DOUBLE_EQ(P->PixelsPerUnit(), PerUnit);
            const TSurface& Picture = Ui().Picture(F);
            const TPoint Origin = P->ClientToScreen(TPoint(0, 0));
            // The picture holds the whole window, frame and caption included.
            const TPoint FormOrigin(F->Left(), F->Top());
            auto Px = [&](int X, int Y) {
                return Picture.GetPixel(Origin.x - FormOrigin.x + X, Origin.y - FormOrigin.y + Y) & 0xFFFFFF;
            };
            for (int I = 1; I < Parts; ++I) {
                const int X = R.Left + static_cast<int>((1 + static_cast<double>(I) / Parts) * PerUnit);
                SCOPED_TRACE(I);
                const bool Middle = I == Parts / 2;
                EXPECT_EQ(Px(X, R.Top + 8), 0u) << "a part in black";
                EXPECT_EQ(Px(X, R.Top + 7), Middle ? 0u : 0xFFFFFFu) << "only the middle one is longer";
                EXPECT_EQ(Px(X + 1, R.Top + 8), 0xFFFFFFu);
            }
            Ui().Key(VK_ESCAPE);
        }));
    }
}

TEST_F(RichEditor, LooksAsDrawn) {
    Bind("TEXTO");
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        F->RichEdit1->SetSelStart(5);
        F->UpdateControls();
        Idle();
        const std::string File = std::string(ZELMOR_SOURCE_DIR) + "/tests/dataaware/reference/richeditor.png";
        EXPECT_TRUE(MatchesReferencePicture(Ui().Picture(F), File));
        Ui().Key(VK_ESCAPE);
    }));
}

}  // namespace

namespace {

TEST_F(RichEditor, ColourHighlightAndFontNameOnTheSelection) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        EXPECT_EQ(F->Automatic1->Tag(), static_cast<int>(R->Font()->Color()))
            << "Automatic is the font's colour";
        R->SetSelStart(0);
        R->SetSelLength(4);
        auto* Red = dynamic_cast<TMenuItem*>(F->FindComponent("Red1"));
        ASSERT_NE(Red, nullptr);
        Red->Click();
        EXPECT_FALSE(R->SelCharFormat().AutoColor);
        EXPECT_EQ(R->SelCharFormat().Color, 0x0000FFu);

        Ui().Click(F->HighlightButton);
        Idle();
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        EXPECT_EQ(R->GetSelBackColor(), R->HighlightColor());
        EXPECT_TRUE(F->HighlightButton->Down());
        Ui().Click(F->HighlightButton);
        Idle();
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        EXPECT_FALSE(F->HighlightButton->Down()) << "up again: no highlight";

        // A face the list does not hold is taken and shows in red.
        F->FontNameCombo->SetText("Nada Sans");
        F->FontNameCombo->OnChange(F->FontNameCombo);
        EXPECT_EQ(R->SelCharFormat().FaceName, "Nada Sans");
        F->UpdateControls();
        EXPECT_EQ(F->FontNameCombo->Font()->Color(), clRed);
        F->FontNameCombo->SetItemIndex(F->FontNameCombo->Items()->IndexOf("Arial"));
        F->FontNameCombo->OnChange(F->FontNameCombo);
        F->UpdateControls();
        EXPECT_EQ(R->SelCharFormat().FaceName, "Arial");
        EXPECT_EQ(F->FontNameCombo->Font()->Color(), clWindowText);
        F->SaveExit1Click(F);
    }));
    TRichDocument Back = Edit->Document();
    EXPECT_EQ(Back.Paragraph(0).Runs[0].Format.Color, 0x0000FFu);
    EXPECT_EQ(Back.Paragraph(0).Runs[0].Format.FaceName, "Arial");
}

TEST_F(RichEditor, TheCallersSpeedButtonsJoinTheToolBarWhileItIsOpen) {
    Bind("TEXTO");
    auto* Mine = NewComponent<TSpeedButton>(Frm);
    Mine->SetParent(Frm);
    // Wider than the form's own buttons, so that the next one's place shows whose width it follows.
    Mine->SetBounds(0, 0, 27, 22);
    Edit->SetUserSpeedButton1(Mine);
    EXPECT_FALSE(Mine->Visible()) << "assigning it hides it";
    auto* Other = NewComponent<TSpeedButton>(Frm);
    Other->SetParent(Frm);
    Other->SetBounds(0, 0, 30, 22);
    Edit->SetUserSpeedButton2(Other);
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        EXPECT_EQ(Mine->Parent(), F->Toolbar);
        EXPECT_TRUE(Mine->Visible());
        EXPECT_EQ(Mine->Left(), F->RedoButton->Left() + 32);
        EXPECT_GE(Mine->Left(), F->UserButtonBevel->Left() + F->UserButtonBevel->Width())
            << "past the redo button and the line after it";
        EXPECT_EQ(Mine->Top(), F->UndoButton->Top());
        EXPECT_EQ(Other->Left(), Mine->Left() + 27) << "the second right after the first";
        EXPECT_EQ(Other->Parent(), F->Toolbar);
        EXPECT_TRUE(F->UserButtonBevel->Visible());
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_EQ(Mine->Parent(), Frm);
    EXPECT_FALSE(Mine->Visible());
    EXPECT_EQ(Other->Parent(), Frm);
    EXPECT_FALSE(Other->Visible());
}

// A bar without flat buttons takes a pixel of a button's glyph margin while
// the window is open; a caller's button gets its margin back at the close,
// however often the window opens.
TEST_F(RichEditor, TheCallersSpeedButtonKeepsItsMarginOverManyOpenings) {
    Bind("TEXTO");
    TwwRichEditOptions O = Edit->EditorOptions();
    O.Exclude(reoFlatButtons);
    Edit->SetEditorOptions(O);
    auto* Mine = NewComponent<TSpeedButton>(Frm);
    Mine->SetParent(Frm);
    Mine->SetBounds(0, 0, 23, 22);
    Mine->SetMargin(4);
    Edit->SetUserSpeedButton1(Mine);
    for (int Opening = 1; Opening <= 3; ++Opening) {
        EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
            EXPECT_EQ(Mine->Margin(), 3) << "opening " << Opening;
            EXPECT_EQ(F->UndoButton->Flat(), false);
            Ui().Key(VK_ESCAPE);
        }));
        EXPECT_EQ(Mine->Margin(), 4) << "after opening " << Opening;
    }
}

// In printer-width mode the ruler is as wide as the page less its margins.
TEST_F(RichEditor, APrinterWidthRulerFollowsThePageMargins) {
    Bind("TEXTO");
    Edit->SetEditWidth(rewPrinterSize);
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        TwwRulerPanel* P = F->RulerPanel;
        const double Page = PixelsToTwips(Printer()->PageWidth(), Printer()->PixelsPerInch()) / 1440.0;
        EXPECT_EQ(P->Width(), static_cast<int>((Page - 2.0) * 96) + 12);
        EXPECT_DOUBLE_EQ(P->ScaleLength(), Page - 2.0);
        F->RichEdit1->PrintMargins()->SetLeft(0.5);
        P->FitToPrinterWidth(F->RichEdit1);
        EXPECT_EQ(P->Width(), static_cast<int>((Page - 1.5) * 96) + 12);
        EXPECT_EQ(P->RightMarker->MaxValue(), P->RulerRect().Right - 5);
        // In centimetres the margins count 2.537 to the inch.
        F->RichEdit1->SetMeasurementUnits(muCentimeters);
        F->RichEdit1->PrintMargins()->SetLeft(2.537);
        F->RichEdit1->PrintMargins()->SetRight(2.537);
        P->FitToPrinterWidth(F->RichEdit1);
        EXPECT_EQ(P->Width(), static_cast<int>((Page - 2.0) * 96) + 12);
        Ui().Key(VK_ESCAPE);
    }));
}

// In printer-width mode the lines wrap at the page's printable width, 96
// pixels to the inch from the gutter on, within the paragraph's indents
// (half an inch at the start, a quarter at the right: 720 and 360 twips);
// once the vertical bar scrolls, a resize of the window takes the bar's
// width and five pixels off the page. The window shows what of the page it
// can and scrolls sideways to the caret.
TEST_F(RichEditor, PrinterWidthLinesWrapAtThePageAndScrollToTheCaret) {
    Bind("TEXTO");
    Edit->SetEditWidth(rewPrinterSize);
    Edit->PrintMargins()->SetLeft(0.5);
    Edit->PrintMargins()->SetRight(0.5);
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        auto Rect = [&] {
            TRect Format;
            R->Perform(EM_GETRECT, 0, PointerToLParam(&Format));
            return Format;
        };
        auto PosX = [&](int Pos) {
            return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(R->Perform(EM_POSFROMCHAR, Pos))));
        };
        TBitmap Bmp(1, 1);
        Bmp.Canvas()->Font()->SetName("Arial");
        Bmp.Canvas()->Font()->SetSize(10);
        auto Measure = [&](const AnsiString& S) { return Bmp.Canvas()->TextWidth(S); };
        const int Page =
            static_cast<int>((double(Printer()->PageWidth()) / Printer()->PixelsPerInch() - 1.0) * 96);
        const int Gutter = 6;
        EXPECT_EQ(Rect().Left, Gutter + 10);
        EXPECT_EQ(Rect().Right, Page + Gutter + 4) << "the text fits: the bar takes nothing";

        // A long paragraph, and lines enough below it that the bar scrolls.
        AnsiString Text;
        for (int I = 0; I < 40; ++I) Text += "palabra" + IntToStr(I) + " ";
        for (int I = 0; I < 40; ++I) Text += "\r\nlinea";
        TRichCharFormat Arial;
        Arial.FaceName = "Arial";
        Arial.Height = 200;
        TRichDocument D;
        D.SetDefaultFormat(Arial);
        D.SetPlainText(Text);
        TRichParaFormat Indented;
        Indented.StartIndent = 720;
        Indented.RightIndent = 360;
        D.SetParaFormat(0, 0, Indented, pmStartIndent | pmRightIndent);
        R->SetDocument(D);
        Idle();
        F->SetWidth(F->Width() + 10);
        Idle();
        const int Right = Page + Gutter + 4 - GetSystemMetrics(SM_CXVSCROLL) - 5;
        EXPECT_EQ(Rect().Right, Right);
        const int Width = Right - (Gutter + 10);
        ASSERT_GT(Width, R->ClientWidth() - (Gutter + 10)) << "the page is wider than the window";
        EXPECT_EQ(PosX(0), Gutter + 10 + 48);

        // The first line takes the words that fit between the indents.
        const int Second = static_cast<int>(R->Perform(EM_LINEINDEX, 1));
        const AnsiString First = Text.substr(0, static_cast<size_t>(Second) - 1);
        const AnsiString Next = Text.substr(static_cast<size_t>(Second), Text.find(' ', Second) - Second);
        EXPECT_LE(Measure(First), Width - 48 - 24);
        EXPECT_GT(Measure(First + " " + Next), Width - 48 - 24);

        // At the end of that line the window has scrolled to show the caret,
        // a third of its width further, but not past the page's right edge.
        R->SetFocus();
        Ui().Key(VK_HOME, {ssCtrl});
        Ui().Key(VK_END);
        Idle();
        EXPECT_EQ(R->SelStart(), Second - 1) << "before the line's last blank, on that line";
        const int Visible = R->ClientWidth() - (Gutter + 10);
        const int CaretX = 48 + Measure(First);
        ASSERT_GE(CaretX, Visible) << "the line ends beyond the window";
        EXPECT_EQ(PosX(0), Gutter + 10 + 48 - std::min(CaretX - Visible + 1 + Visible / 3, Width - Visible));
        Ui().Key(VK_HOME);
        Idle();
        EXPECT_EQ(PosX(0), Gutter + 10 + 48);

        // The page is taller than the window too: the last line scrolls into it.
        Ui().Key(VK_END, {ssCtrl});
        Idle();
        const int Last = static_cast<int>(R->Text().size());
        const int LastY =
            static_cast<int16_t>(HiWord(static_cast<uintptr_t>(R->Perform(EM_POSFROMCHAR, Last))));
        EXPECT_GT(R->Perform(EM_GETFIRSTVISIBLELINE), 0);
        EXPECT_LE(LastY + Bmp.Canvas()->TextHeight("linea"), R->ClientHeight());
        EXPECT_GT(LastY, R->ClientHeight() - 2 * Bmp.Canvas()->TextHeight("linea")) << "at the bottom";
        Ui().Key(VK_ESCAPE);
    }));
}

// A marker dropped in centimetres snaps to the quarter centimetre at its left.
TEST_F(RichEditor, RulerMarkersSnapToQuarterCentimetres) {
    Bind("TEXTO");
    Edit->SetMeasurementUnits(muCentimeters);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwTrackIcon* First = F->RulerPanel->FirstLineMarker;
        const double PerCm = 96 / 2.537;
        // 50 pixels are 1.32 cm: the grid point is 1.25 cm, 47.29 pixels.
        DragMarker(First, 50 - (First->Left() - First->MinValue()));
        EXPECT_EQ(First->Left(), First->MinValue() + static_cast<int>(1.25 * PerCm) + 1);
        EXPECT_EQ(F->RichEdit1->SelParaFormat().StartIndent, (static_cast<int>(1.25 * PerCm) + 1) * 15);
        F->SaveExit1Click(F);
    }));
}

// Inches snap to the eighth and centimetres to the quarter: each drop lies
// between a point of one grid and a point of the other.
TEST_F(RichEditor, RulerMarkersSnapToTheGridOfTheirUnits) {
    Bind("TEXTO");
    const double PerCm = 96 / 2.537;
    struct Case {
        TwwMeasurementUnits Units;
        int Drop;     // the marker's centre, in pixels from the ruler's start
        int Snapped;  // the grid point at its left, in pixels
    } Cases[] = {
        // 90 pixels are 0.9375'': the eighth at 0.875'', not the quarter at 0.75''.
        {muInches, 90, 84},
        // 53 pixels are 1.40 cm: the quarter at 1.25 cm, not the eighth at 1.375 cm.
        {muCentimeters, 53, static_cast<int>(1.25 * PerCm)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Units == muInches ? "inches" : "centimetres");
        Edit->SetMeasurementUnits(C.Units);
        EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
            TwwTrackIcon* First = F->RulerPanel->FirstLineMarker;
            DragMarker(First, C.Drop - (First->Left() - First->MinValue()));
            EXPECT_EQ(First->Left(), First->MinValue() + C.Snapped + 1);
            EXPECT_EQ(F->RichEdit1->SelParaFormat().StartIndent, (C.Snapped + 1) * 15);
            F->SaveExit1Click(F);
        }));
    }
}

}  // namespace

namespace {

// Ctrl+Z undoes once, whether the editing control or the font combo has the
// focus: it is the Edit menu's short cut, and the window undoes on its release.
// A size or a face typed into its box applies as each key comes, and the
// focus stays in the box, so that the next key goes there too and never
// over the selected text; one chosen from the list sends the focus back.
// Meanwhile the text the change goes to stays lit as selected.
TEST_F(RichEditor, ASizeOrFaceTypedIntoItsBoxKeepsTheFocusAndTheText) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        Idle();
        ASSERT_GT(LitPixels(F), 0) << "the selection shows";
        for (TComboBox* C : {F->FontSizeCombo, F->FontNameCombo}) {
            C->SetFocus();
            C->SelectAll();
            Idle();
            EXPECT_GT(LitPixels(F), 0) << "the selection still shows with the focus in " << C->Name();
            Ui().Type(C == F->FontSizeCombo ? "36" : "Nada Sans");
            Idle();
            EXPECT_EQ(R->Text(), "Hola mundo") << "the keys typed into " << C->Name();
            EXPECT_TRUE(C->Focused()) << C->Name();
        }
        EXPECT_EQ(R->SelCharFormat().Height, 720);
        EXPECT_EQ(R->SelCharFormat().FaceName, "Nada Sans");
        F->FontSizeCombo->SetFocus();
        Idle();
        F->FontSizeCombo->SelectAll();
        Ui().Type("1");  // the list stands on "10"
        Ui().Key(VK_DOWN);
        Idle();
        EXPECT_TRUE(R->Focused()) << "a size chosen from the list";
        EXPECT_EQ(R->SelCharFormat().Height, 220);
        Ui().Type("x");
        Idle();
        EXPECT_EQ(R->Text(), "x mundo");
        F->SaveExit1Click(F);
    }));
}

TEST_F(RichEditor, CtrlZUndoesOnce) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        F->RichEdit1->SetFocus();
        F->RichEdit1->SetSelStart(0);
        Ui().Type("ab");
        Idle();
        EXPECT_EQ(F->RichEdit1->Text(), "abHola mundo");
        Ui().Key('Z', {ssCtrl});
        Idle();
        EXPECT_EQ(F->RichEdit1->Text(), "Hola mundo");
        Ui().Type("c");
        Idle();
        EXPECT_EQ(F->RichEdit1->Text(), "cHola mundo");
        F->FontSizeCombo->SetFocus();
        Idle();
        Ui().Key('Z', {ssCtrl});
        Idle();
        EXPECT_EQ(F->RichEdit1->Text(), "Hola mundo");
        F->SaveExit1Click(F);
    }));
}

}  // namespace

namespace {

TEST_F(RichEditor, TheMenuShowsAndHidesTheBarsAndCtrlSSavesAndExits) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        EXPECT_EQ(F->Menu(), F->MainMenu1);
        EXPECT_FALSE(F->Load1->Visible()) << "reoShowLoad is off";
        ASSERT_TRUE(F->SaveExit1->Visible());
        EXPECT_TRUE(F->FileSep1->Visible()) << "Save and Exit alone still has its separator";
        EXPECT_FALSE(F->Insert1->Visible()) << "nothing to insert without objects";
        EXPECT_FALSE(F->Tools1->Visible()) << "no spelling checker";
        EXPECT_EQ(F->Redo1->Caption(), "&Redo") << "an empty caption falls back";
        TwwCustomRichEdit* R = F->RichEdit1;
        const int Height = R->Height(), Top = R->Top();
        EXPECT_TRUE(F->StatusBar->Visible());
        EXPECT_EQ(F->StatusBar->Top(), R->Top() + R->Height());
        F->StatusBar1->Click();
        EXPECT_FALSE(F->StatusBar->Visible());
        EXPECT_FALSE(F->StatusBar1->Checked());
        EXPECT_EQ(R->Height(), Height + F->StatusBar->Height());
        F->Ruler1->Click();
        EXPECT_FALSE(F->RulerPanel->Visible());
        EXPECT_FALSE(F->RulerBevel->Visible());
        EXPECT_EQ(R->Top(), Top - F->RulerPanel->Height() - 2);
        F->Ruler1->Click();
        EXPECT_EQ(R->Top(), Top);

        // Hints go to the first panel of the status bar.
        Application->SetHint(F->BoldButton->Hint());
        EXPECT_EQ(F->StatusBar->Panels()->Items(0)->Text(), " Makes the selection bold (toggle)");

        R->SetFocus();
        Ui().Type("x");
        Ui().Key('S', {ssCtrl});
        Idle();
    }));
    EXPECT_TRUE(Answers.Texts().empty()) << "Save and Exit asks nothing";
    EXPECT_EQ(Edit->Text(), "xHola mundo");
}

// Each item of the File menu carries its own hint for the status bar.
TEST_F(RichEditor, TheFileMenuItemsCarryTheirOwnHints) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        struct TCase {
            TMenuItem* Item;
            const char* Hint;
        };
        for (const TCase& C :
             {TCase{F->Load1, "Load | Load from file"}, TCase{F->SaveAs1, "Save As | Save to file"},
              TCase{F->SaveExit1, "Save And Exit | Saves changes and exits editor"},
              TCase{F->Print1, "Print | Prints the active document"},
              TCase{F->PageSetup1, "Page Setup | Changes page layout settings"}, TCase{F->Exit1, "Exit"}})
            EXPECT_EQ(C.Item->Hint(), C.Hint) << C.Item->Name();
        F->SaveExit1Click(F);
    }));
}

}  // namespace

namespace {

// Save As writes rich text, or plain text with the text filter; a file that
// is there is replaced only after Yes. Load reads a file into the text.
TEST_F(RichEditor, SaveAsAndLoadGoThroughTheFileDialogs) {
    Bind("TEXTO");
    Edit->SetEditorOptions(Edit->EditorOptions() + TwwRichEditOptions{reoShowLoad, reoShowSaveAs});
    const std::filesystem::path Rtf = Data / "nota.rtf", Txt = Data / "nota.txt";
    TScriptedDialogScript Dialogs;
    auto SaveAs = [&](const char* Name, int Filter) {
        Dialogs.Then([=](TComponent* D) {
            auto* S = dynamic_cast<TSaveDialog*>(D);
            EXPECT_NE(S, nullptr);
            if (!S) return false;
            EXPECT_EQ(S->DefaultExt(), "rtf");
            S->SetFileName(Name);
            S->SetFilterIndex(Filter);
            return true;
        });
    };
    SaveAs("datos\\nota.rtf", 1);
    SaveAs("datos\\nota.txt", 2);
    SaveAs("datos\\nota.txt", 1);  // there already: No keeps it
    Answers.Then(mrNo);
    Dialogs.Then([](TComponent* D) {
        auto* O = dynamic_cast<TOpenDialog*>(D);
        if (O) O->SetFileName("datos\\nota.txt");
        return O != nullptr;
    });
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        EXPECT_TRUE(F->SaveAs1->Visible());
        EXPECT_TRUE(F->LoadButton1->Visible());
        Ui().Click(F->SaveAsButton);
        Idle();
        F->SaveAs1->Click();
        Idle();
        EXPECT_FALSE(F->RichEdit1->PlainText()) << "the control stays in rich-text mode";
        F->SaveAsButtonClick(F);
        F->RichEdit1->Lines()->Clear();
        F->LoadButtonClick(F);
        EXPECT_EQ(F->RichEdit1->Text(), "Hola mundo");
        F->RichEdit1->SetModified(false);
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_EQ(Dialogs.Pending(), 0u);
    EXPECT_EQ(Answers.Texts(), std::vector<AnsiString>{"OK to overwrite datos\\nota.txt"});
    auto Read = [](const std::filesystem::path& P) {
        std::ifstream In(P, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    };
    EXPECT_TRUE(IsRichText(Read(Rtf)));
    EXPECT_EQ(ReadRtf(Read(Rtf)).Text(), "Hola mundo");
    EXPECT_EQ(Read(Txt), "Hola mundo") << "plain text, not replaced by the third save";
}

}  // namespace

namespace {

// Print asks the caller's event first, then the print dialog, and prints
// the editor's text under the caller's job name.
TEST_F(RichEditor, PrintAsksTheEventAndTheDialog) {
    Bind("TEXTO");
    auto* Recorder = new TRecordingPrinter(100);
    TPrinterOverride UsePrinter{std::unique_ptr<TPrinter>(Recorder)};
    Edit->SetPrintJobName("Nota de Ana");
    int Asked = 0;
    bool Default = false;
    Edit->OnMenuPrintClick = [&](TwwRichEditForm* F, TwwCustomRichEdit* R, bool& DoDefault) {
        EXPECT_EQ(R, F->RichEdit1);
        ++Asked;
        DoDefault = Default;
    };
    TScriptedDialogScript Dialogs;
    Dialogs.Then([](TComponent* D) { return dynamic_cast<TPrintDialog*>(D) != nullptr; });
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        Ui().Click(F->PrintButton);
        Idle();
        EXPECT_TRUE(Recorder->Documents().empty()) << "the event said no";
        Default = true;
        Ui().Key('P', {ssCtrl});
        Idle();
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(Dialogs.Pending(), 0u);
    ASSERT_EQ(Recorder->Documents().size(), 1u);
    EXPECT_EQ(Recorder->Documents()[0].Title, "Nota de Ana");
}

// Load and Save As ask the caller's event first, with the editor window and
// its own rich edit; the event's no keeps the file dialog shut.
TEST_F(RichEditor, LoadAndSaveAsAskTheEventFirst) {
    Bind("TEXTO");
    Edit->SetEditorOptions(Edit->EditorOptions() + TwwRichEditOptions{reoShowLoad, reoShowSaveAs});
    std::vector<std::string> Asked, Shown;
    bool Default = false;
    auto Event = [&](const char* Name) {
        return [&Asked, &Default, Name](TwwRichEditForm* F, TwwCustomRichEdit* R, bool& DoDefault) {
            EXPECT_EQ(R, F->RichEdit1) << Name << ": the editor's own text";
            Asked.push_back(Name);
            DoDefault = Default;
        };
    };
    Edit->OnMenuLoadClick = Event("Load");
    Edit->OnMenuSaveAsClick = Event("SaveAs");
    TScriptedDialogScript Dialogs;
    for (int I = 0; I < 2; ++I)
        Dialogs.Then([&](TComponent* D) {
            Shown.push_back(dynamic_cast<TSaveDialog*>(D)   ? "SaveAs"
                            : dynamic_cast<TOpenDialog*>(D) ? "Load"
                                                            : "?");
            return false;
        });
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        for (bool Yes : {false, true}) {
            Default = Yes;
            Ui().Click(F->LoadButton1);
            Idle();
            Ui().Click(F->SaveAsButton);
            Idle();
        }
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_EQ(Asked, (std::vector<std::string>{"Load", "SaveAs", "Load", "SaveAs"}));
    EXPECT_EQ(Shown, (std::vector<std::string>{"Load", "SaveAs"})) << "only after the event's yes";
    EXPECT_EQ(Dialogs.Pending(), 0u);
}

// The editor window's print, on the PDF printer, tells which file it became.
TEST_F(RichEditor, PrintTellsWhereTheDocumentWent) {
    Bind("TEXTO");
    const std::filesystem::path Folder = Root / "pdf";
    TPrinterOverride UsePdf{std::make_unique<TPdfPrinter>(Folder.string(), 100)};
    Edit->SetPrintJobName("Nota de Ana");
    TScriptedDialogScript Dialogs;
    Dialogs.Then([](TComponent* D) { return dynamic_cast<TPrintDialog*>(D) != nullptr; });
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        Ui().Click(F->PrintButton);
        Idle();
        Ui().Key(VK_ESCAPE);
    }));
    EXPECT_EQ(Dialogs.Pending(), 0u);
    EXPECT_EQ(Answers.Texts(), std::vector<AnsiString>{"El documento se ha guardado en el archivo\n" +
                                                       (Folder / "Nota de Ana.pdf").string()});
    EXPECT_TRUE(std::filesystem::exists(Folder / "Nota de Ana.pdf"));
}

}  // namespace

namespace {

// Find (Ctrl+F), Find Next (F3) and Replace (Ctrl+H) run the control's search
// loop on the editor's text, with its wrap rules.
TEST_F(RichEditor, FindAndReplaceLoopsFromTheMenu) {
    Bind("TEXTO");
    const AnsiString NoMore = DefaultIntl->UserMessages()->LocateNoMoreMatches();
    TScriptedDialogScript Dialogs;
    Dialogs.Then([](TComponent* D) {
        auto* F = dynamic_cast<TFindDialog*>(D);
        if (!F) return false;
        F->SetFindText("o");
        F->ClickFindNext();
        return true;
    });
    Dialogs.Then([](TComponent* D) {
        auto* R = dynamic_cast<TReplaceDialog*>(D);
        if (!R) return false;
        R->SetFindText("o");
        R->SetReplaceText("0");
        R->ClickReplaceAll();
        return true;
    });
    Answers.Then(mrOk).Then(mrOk);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetFocus();
        R->SetSelStart(3);  // "Hol|a mundo"
        EXPECT_FALSE(F->FindNext1->Enabled()) << "nothing searched yet";
        Ui().Key('F', {ssCtrl});
        Idle();
        EXPECT_EQ(R->SelStart(), 9) << "the o of mundo";
        EXPECT_TRUE(F->FindNext1->Enabled());
        Ui().Key(VK_F3);
        Idle();
        EXPECT_EQ(R->SelStart(), 1) << "wrapped to the o of Hola";
        Ui().Key(VK_F3);
        Idle();
        EXPECT_EQ(Answers.Texts(), std::vector<AnsiString>{NoMore}) << "past where the search began";
        R->FindDialog()->CloseDialog();

        R->SetSelStart(0);
        R->SetSelLength(0);
        Ui().Key('H', {ssCtrl});
        Idle();
        EXPECT_EQ(R->Text(), "H0la mund0");
        R->ReplaceDialog()->CloseDialog();
        F->SaveExit1Click(F);
    }));
    EXPECT_EQ(Dialogs.Pending(), 0u);
    EXPECT_EQ(Answers.Texts().size(), 2u);
    EXPECT_EQ(Edit->Text(), "H0la mund0");
}

// The Format menu's Font takes the font dialog's choice; Page Setup in
// printer-width mode fits the ruler to the new margins.
TEST_F(RichEditor, FontAndPageSetupFromTheMenu) {
    Bind("TEXTO");
    // A printer of its own: the page setup changes its paper.
    TPrinterOverride UsePrinter{std::make_unique<TRecordingPrinter>(300)};
    Edit->SetEditWidth(rewPrinterSize);
    Edit->SetEditorOptions(Edit->EditorOptions() + TwwRichEditOptions{reoShowPageSetup});
    TScriptedDialogScript Dialogs;
    Dialogs.Then([](TComponent* D) {
        auto* F = dynamic_cast<TFontDialog*>(D);
        if (!F) return false;
        F->Font()->SetSize(20);
        F->Font()->SetStyle({fsItalic});
        return true;
    });
    Dialogs.Then([](TComponent* D) {
        auto* P = dynamic_cast<TPageSetupDialog*>(D);
        if (!P) return false;
        P->SetMarginLeft(500);
        P->SetMarginRight(500);
        return true;
    });
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->Font1->Click();
        EXPECT_EQ(R->SelCharFormat().Height, 400);
        EXPECT_TRUE(R->SelCharFormat().Italic);
        EXPECT_EQ(F->FontSizeCombo->Text(), "20");

        const double Page = PixelsToTwips(Printer()->PageWidth(), Printer()->PixelsPerInch()) / 1440.0;
        EXPECT_EQ(F->RulerPanel->Width(), static_cast<int>((Page - 2.0) * 96) + 12);
        EXPECT_TRUE(F->PageSetup1->Visible());
        F->PageSetup1->Click();
        EXPECT_DOUBLE_EQ(R->PrintMargins()->Left(), 0.5);
        // The paper became the control's (letter, 8.5'').
        EXPECT_EQ(Printer()->PaperCode(), 1);
        const double Letter = PixelsToTwips(Printer()->PageWidth(), Printer()->PixelsPerInch()) / 1440.0;
        EXPECT_DOUBLE_EQ(Letter, 8.5);
        EXPECT_EQ(F->RulerPanel->Width(), static_cast<int>((Letter - 1.0) * 96) + 12);
        EXPECT_EQ(F->RulerPanel->RightMarker->MaxValue(), F->RulerPanel->RulerRect().Right - 5);
        F->SaveExit1Click(F);
    }));
    EXPECT_EQ(Dialogs.Pending(), 0u);
    EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Left(), 0.5) << "OK brings the margins back";
}

}  // namespace

namespace {

// A double click on a rich edit that a grid hosts opens the editor; one
// outside a grid does not.
TEST_F(RichEditor, ADoubleClickInsideAGridOpensTheEditor) {
    Bind("TEXTO");
    Ui().DoubleClick(Edit);
    Idle();
    EXPECT_EQ(Ui().StepsLeft(), 0u);
    auto* Grid = NewComponent<TwwDBGrid>(Frm);
    Grid->SetBounds(0, 0, 390, 220);
    Grid->SetParent(Frm);
    Edit->SetParent(Grid);
    Edit->SetBounds(4, 4, 300, 100);
    Idle();
    bool Opened = false;
    Ui().Then([&] {
        Opened = dynamic_cast<TwwRichEditForm*>(Screen->ActiveForm()) != nullptr;
        Screen->ActiveForm()->SetModalResult(mrCancel);
    });
    Ui().DoubleClick(Edit);
    Idle();
    EXPECT_TRUE(Opened);
    EXPECT_EQ(Ui().StepsLeft(), 0u);
}

}  // namespace

namespace {

// Ctrl+I comes to the window as character 9, a tab: with Ctrl down it turns
// italic the other way from the selection's state, and no tab is typed; a
// plain Tab types one. Bullet Style takes the paragraph's state the same way.
TEST_F(RichEditor, CtrlIArrivesAsATabAndTurnsItalic) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetFocus();
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        Ui().Key('I', {ssCtrl});
        Idle();
        EXPECT_FALSE(F->StateAtPress) << "the selection was not italic";
        EXPECT_TRUE(R->SelCharFormat().Italic);
        EXPECT_TRUE(F->ItalicButton->Down());
        EXPECT_EQ(R->Text(), "Hola mundo") << "the character is consumed";
        Ui().Key('I', {ssCtrl});
        Idle();
        EXPECT_TRUE(F->StateAtPress);
        EXPECT_FALSE(R->SelCharFormat().Italic);
        EXPECT_FALSE(F->ItalicButton->Down());
        // Bullet Style turns the bullets the other way too, with its tick.
        F->BulletStyle1->Click();
        EXPECT_EQ(R->SelParaFormat().Numbering, rnBullet);
        EXPECT_TRUE(F->BulletStyle1->Checked());
        EXPECT_TRUE(F->BulletButton->Down());
        F->BulletStyle1->Click();
        EXPECT_EQ(R->SelParaFormat().Numbering, rnNone);
        EXPECT_FALSE(F->BulletStyle1->Checked());
        R->SetSelStart(0);
        R->SetSelLength(0);
        Ui().Key(VK_TAB);
        Idle();
        EXPECT_EQ(R->Text(), "\tHola mundo");
        F->SaveExit1Click(F);
    }));
}

// The justify button shows only with its option on a writable text; it
// justifies the paragraph. Without it the bullet group moves left into its place.
TEST_F(RichEditor, TheJustifyButtonShowsWithItsOptionAndJustifies) {
    Bind("TEXTO");
    struct TCase {
        bool Option, ReadOnly, Shows;
    };
    for (const TCase& C : {TCase{false, false, false}, TCase{true, false, true}, TCase{true, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "option " << C.Option << " read-only " << C.ReadOnly);
        TwwRichEditOptions O = Edit->EditorOptions();
        if (C.Option) O.Include(reoShowJustifyButton);
        else O.Exclude(reoShowJustifyButton);
        Edit->SetEditorOptions(O);
        Edit->SetReadOnly(C.ReadOnly);
        Run([&](TwwRichEditForm* F) {
            EXPECT_EQ(F->JustifyButton->Visible(), C.Shows);
            if (C.Shows) {
                EXPECT_EQ(F->Bevel4->Left(), 512) << "where the form puts it";
                Ui().Click(F->JustifyButton);
                Idle();
                EXPECT_EQ(F->RichEdit1->SelParaFormat().Alignment, raJustify);
                EXPECT_TRUE(F->JustifyButton->Down());
                EXPECT_FALSE(F->LeftButton->Down());
                Ui().Click(F->LeftButton);
                Idle();
                EXPECT_EQ(F->RichEdit1->SelParaFormat().Alignment, raLeft);
                EXPECT_FALSE(F->JustifyButton->Down());
                F->RichEdit1->SetParagraphFormat(wwpmAlignment,
                                                 DefaultIntl->RichEdit()->ParagraphDialog()->AlignJustify(),
                                                 false, 0, 0, 0, 0, nullptr, 0, 0, 0, 0);
                F->UpdateControls();
                EXPECT_TRUE(F->JustifyButton->Down()) << "the paragraph's alignment shows";
            } else {
                EXPECT_EQ(F->Bevel4->Left(), 485);
                EXPECT_EQ(F->BulletButton->Left(), 485 + F->Bevel4->Width() + 5);
                EXPECT_EQ(F->HighlightButton->Left(), F->BulletButton->Left() + 24);
            }
            F->RichEdit1->SetModified(false);
            Ui().Key(VK_ESCAPE);
        });
    }
}

// Every Edit menu command chosen with the keyboard: Alt+E and the item's letter.
TEST_F(RichEditor, TheEditMenuCommandsWorkOnTheText) {
    Bind("TEXTO");
    ClipboardSetText("");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        auto Choose = [&](const char* Letter) {
            PlayKeys(Ui(), std::string("{A+E}") + Letter);
            Idle();
        };
        R->SetFocus();
        R->SetSelStart(0);
        R->SetSelLength(4);
        Choose("c");
        EXPECT_EQ(ClipboardGetText(), "Hola");
        EXPECT_TRUE(F->Paste1->Enabled());
        EXPECT_TRUE(F->PasteButton->Enabled());
        R->SetSelStart(10);
        R->SetSelLength(0);
        Choose("p");
        EXPECT_EQ(R->Text(), "Hola mundoHola");
        EXPECT_TRUE(F->Undo1->Enabled());
        Choose("u");
        EXPECT_EQ(R->Text(), "Hola mundo");
        EXPECT_TRUE(F->Redo1->Enabled());
        Choose("r");
        EXPECT_EQ(R->Text(), "Hola mundoHola");
        R->SetSelStart(0);
        R->SetSelLength(5);
        Choose("t");
        EXPECT_EQ(R->Text(), "mundoHola");
        EXPECT_EQ(ClipboardGetText(), "Hola ");
        EXPECT_FALSE(F->Cut1->Enabled()) << "nothing selected after the cut";
        EXPECT_FALSE(F->Copy1->Enabled());
        Choose("l");
        EXPECT_EQ(R->SelLength(), 9);
        EXPECT_TRUE(F->Clear1->Enabled());
        Choose("a");
        EXPECT_EQ(R->Text(), "");
        EXPECT_FALSE(F->SelectAll1->Enabled()) << "no text to select";
        EXPECT_FALSE(F->Find1->Enabled());
        // Text put on the clipboard meanwhile: opening the menu brings Paste up to date.
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
        F->UpdateControls();
        EXPECT_FALSE(F->Paste1->Enabled());
        ClipboardSetText("nuevo");
        Choose("p");
        EXPECT_EQ(R->Text(), "nuevo");
        F->SaveExit1Click(F);
    }));
    EXPECT_EQ(Edit->Text(), "nuevo");
}

// The View menu hides and shows the tool bar and the format bar with their
// lines; the editing control moves up into their room and back.
TEST_F(RichEditor, TheToolAndFormatBarsHideAndShowFromTheMenu) {
    Bind("TEXTO");
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        struct TCase {
            TMenuItem* Item;
            TPanel* Bar;
            TBevel* Line;
        };
        for (const TCase& C : {TCase{F->Toolbar1, F->Toolbar, F->ToolBarBevel},
                               TCase{F->FormatBar1, F->FormatBar, F->FormatBarBevel}}) {
            SCOPED_TRACE(C.Bar->Name());
            TwwCustomRichEdit* R = F->RichEdit1;
            const int Top = R->Top(), Height = R->Height(), RulerTop = F->RulerPanel->Top();
            EXPECT_TRUE(C.Item->Checked());
            C.Item->Click();
            EXPECT_FALSE(C.Bar->Visible());
            EXPECT_FALSE(C.Line->Visible());
            EXPECT_FALSE(C.Item->Checked());
            EXPECT_EQ(R->Top(), Top - C.Bar->Height() - 2);
            EXPECT_EQ(R->Height(), Height + C.Bar->Height() + 2);
            EXPECT_EQ(F->RulerPanel->Top(), RulerTop - C.Bar->Height() - 2);
            EXPECT_EQ(F->StatusBar->Top(), R->Top() + R->Height());
            C.Item->Click();
            EXPECT_TRUE(C.Bar->Visible());
            EXPECT_TRUE(C.Line->Visible());
            EXPECT_TRUE(C.Item->Checked());
            EXPECT_EQ(R->Top(), Top);
            EXPECT_EQ(R->Height(), Height);
        }
        // Both gone: the ruler's line comes first.
        F->Toolbar1->Click();
        F->FormatBar1->Click();
        EXPECT_EQ(F->RulerBevel->Top(), 0);
        EXPECT_EQ(F->RulerPanel->Top(), 2);
        EXPECT_EQ(F->RichEdit1->Top(), F->RulerPanel->Height() + 2);
        Ui().Key(VK_ESCAPE);
    }));
}

// Caps Lock and Num Lock show in the status bar when a key comes up.
TEST_F(RichEditor, TheLockPanelsFollowTheKeysOnKeyUp) {
    Bind("TEXTO");
    EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
        auto Panel = [&](int I) { return F->StatusBar->Panels()->Items(I)->Text(); };
        EXPECT_EQ(Panel(1), "");
        EXPECT_EQ(Panel(2), "");
        Ui().Key(VK_CAPITAL);
        Idle();
        EXPECT_EQ(Panel(1), "CAP");
        EXPECT_EQ(Panel(2), "");
        Ui().Key(VK_NUMLOCK);
        Idle();
        EXPECT_EQ(Panel(2), "NUM");
        Ui().Key(VK_CAPITAL);
        Ui().Key(VK_NUMLOCK);
        Idle();
        EXPECT_EQ(Panel(1), "");
        EXPECT_EQ(Panel(2), "");
        Ui().Key(VK_ESCAPE);
    }));
}

// Without flat buttons the bars grow, their buttons move down and stand
// raised, and the lines between the groups go.
TEST_F(RichEditor, WithoutFlatButtonsTheBarsGrowAndTheButtonsStandRaised) {
    Bind("TEXTO");
    struct TCase {
        bool Flat;
        int ToolHeight, FormatHeight, ToolDown, FormatDown;
    };
    for (const TCase& C : {TCase{true, 24, 26, 0, 0}, TCase{false, 28, 28, 2, 1}}) {
        SCOPED_TRACE(C.Flat ? "flat" : "raised");
        TwwRichEditOptions O = Edit->EditorOptions();
        if (C.Flat) O.Include(reoFlatButtons);
        else O.Exclude(reoFlatButtons);
        Edit->SetEditorOptions(O);
        Run([&](TwwRichEditForm* F) {
            EXPECT_EQ(F->Toolbar->Height(), C.ToolHeight);
            EXPECT_EQ(F->FormatBar->Height(), C.FormatHeight);
            for (TSpeedButton* B : {F->NewButton, F->UndoButton}) {
                EXPECT_EQ(B->Top(), 1 + C.ToolDown);
                EXPECT_EQ(B->Flat(), C.Flat);
                EXPECT_EQ(B->Margin(), -1) << "the glyph stays centred";
            }
            for (TSpeedButton* B : {F->BoldButton, F->HighlightButton}) {
                EXPECT_EQ(B->Top(), 2 + C.FormatDown);
                EXPECT_EQ(B->Flat(), C.Flat);
            }
            EXPECT_EQ(F->FontNameCombo->Top(), 2) << "only the buttons move";
            for (TBevel* B : {F->Bevel1, F->Bevel2, F->ToolbarBevel1, F->Bevel3, F->Bevel4})
                EXPECT_EQ(B->Visible(), C.Flat) << B->Name();
            EXPECT_TRUE(F->ToolBarBevel->Visible()) << "the bars' own lines stay";
            // The layout takes the taller bars.
            EXPECT_EQ(F->FormatBar->Top(), 2 + C.ToolHeight + 2);
            EXPECT_EQ(F->RichEdit1->Top(),
                      C.ToolHeight + 2 + C.FormatHeight + 2 + F->RulerPanel->Height() + 2);
            Ui().Key(VK_ESCAPE);
        });
    }
}

}  // namespace

namespace {

// The colour menu draws its rows itself: each as high as its caption in the
// menu font and 2 more, a swatch of the item's colour from (3, 2) to 3 short
// of 46 and 2 short of the bottom, on the button face, or on the highlight
// colour while lit. Return on the lit row colours the selection.
TEST_F(RichEditor, TheColourMenuDrawsItsSwatches) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetSelStart(0);
        R->SetSelLength(4);
        HDC Probe = GetDC(nullptr);
        TFont MenuFont;
        GetMenuFont(MenuFont);
        Probe->Font()->Assign(&MenuFont);
        std::vector<TRect> Rows;
        int Y = 2, Widest = 0;
        for (int I = 0; I < F->PopupMenu1->Items()->Count(); ++I) {
            const AnsiString Caption = F->PopupMenu1->Items()->Items(I)->Caption();
            const int H = Probe->TextHeight(Caption) + 2;
            Widest = std::max(Widest, Probe->TextWidth(Caption) + 45);
            Rows.emplace_back(2, Y, 0, Y + H);
            Y += H;
        }
        ReleaseDC(nullptr, Probe);
        for (TRect& Row : Rows) Row.Right = 2 + Widest;
        const uint32_t Face = ColorRefToPixel(ColorToRGB(clBtnFace));
        const uint32_t Lit = ColorRefToPixel(ColorToRGB(clHighlight));
        auto Check = [&](int Row, bool Selected) {
            HWND Wnd = GetCapture();
            ASSERT_NE(Wnd, nullptr);
            HDC DC = GetWindowDC(Wnd);
            const TPoint O = DC->DeviceOrigin();
            auto Px = [&](int X, int Y) { return DC->Surface()->GetPixel(O.x + X, O.y + Y) & 0xFFFFFF; };
            const TRect& Rc = Rows[static_cast<size_t>(Row)];
            const uint32_t Swatch =
                ColorRefToPixel(ColorToRGB(static_cast<TColor>(F->PopupMenu1->Items()->Items(Row)->Tag())));
            const uint32_t Back = Selected ? Lit : Face;
            SCOPED_TRACE(F->PopupMenu1->Items()->Items(Row)->Caption());
            for (auto [X, Y, Want] :
                 {std::tuple{Rc.Left + 3, Rc.Top + 2, Swatch},
                  std::tuple{Rc.Left + 42, Rc.Bottom - 3, Swatch}, std::tuple{Rc.Left + 2, Rc.Top + 2, Back},
                  std::tuple{Rc.Left + 43, Rc.Top + 2, Back}, std::tuple{Rc.Left + 3, Rc.Top + 1, Back},
                  std::tuple{Rc.Left + 3, Rc.Bottom - 2, Back},
                  std::tuple{Rc.Right - 1, Rc.Bottom - 1, Back}})
                EXPECT_EQ(Px(X, Y), Want) << X << "," << Y;
            // The caption, 3 pixels right of the swatch, in the text colour of its state.
            const uint32_t Ink = ColorRefToPixel(ColorToRGB(Selected ? clHighlightText : clWindowText));
            bool Found = false;
            for (int X = Rc.Left + 46; X < Rc.Right && !Found; ++X)
                for (int Y = Rc.Top; Y < Rc.Bottom && !Found; ++Y) Found = Px(X, Y) == Ink;
            EXPECT_TRUE(Found) << "the caption's ink";
            ReleaseDC(Wnd, DC);
        };
        Ui().Then([&] {
            // Under the button, its left edge one pixel left of the button's.
            TRect Menu;
            GetWindowRect(GetCapture(), Menu);
            const TPoint Button = F->ColorButton->ClientToScreen(TPoint(0, 0));
            EXPECT_EQ(Menu.Left, Button.x - 1);
            EXPECT_EQ(Menu.Top, Button.y + F->ColorButton->Height());
            Check(0, false);
            Check(9, false);
            Check(16, false);
            PlayKeys(Ui(), "{Down}");
        });
        Ui().Then([&] {
            Check(0, true);
            PlayKeys(Ui(), "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}");
        });
        Ui().Then([&] {
            Check(9, true);
            Check(0, false);
            PlayKeys(Ui(), "{Enter}");
        });
        Ui().Click(F->ColorButton);
        Idle();
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        EXPECT_FALSE(R->SelCharFormat().AutoColor);
        EXPECT_EQ(R->SelCharFormat().Color, 0x0000FFu) << "Red";
        F->SaveExit1Click(F);
    }));
}

// EditorPosition: a width or height above 0 is taken; a left or top above 0
// places the window, otherwise it is centred in the work area.
TEST_F(RichEditor, TheEditorPositionSizesAndPlacesTheWindow) {
    Bind("TEXTO");
    struct TCase {
        int Left, Top, Width, Height;
    };
    const TRect Work = Screen->WorkAreaRect();
    for (const TCase& C :
         {TCase{0, 0, 0, 0}, TCase{0, 0, 500, 300}, TCase{30, 40, 0, 0}, TCase{30, 40, 640, 0}}) {
        SCOPED_TRACE(::testing::Message() << C.Left << " " << C.Top << " " << C.Width << " " << C.Height);
        // Handed over as a whole, as a caller copies a stored position.
        TwwFormPosition At;
        At.SetLeft(C.Left);
        At.SetTop(C.Top);
        At.SetWidth(C.Width);
        At.SetHeight(C.Height);
        Edit->SetEditorPosition(&At);
        Run([&](TwwRichEditForm* F) {
            // The form keeps its client size under the menu bar.
            const int W = C.Width > 0 ? C.Width : 610,
                      H = C.Height > 0 ? C.Height : 455 + TMainMenu::BarHeight();
            EXPECT_EQ(F->Width(), W);
            EXPECT_EQ(F->Height(), H);
            if (C.Left > 0) {
                EXPECT_EQ(F->Left(), C.Left);
                EXPECT_EQ(F->Top(), C.Top);
            } else {
                EXPECT_EQ(F->Left(), Work.Left + (Work.Width() - W) / 2);
                EXPECT_EQ(F->Top(), Work.Top + (Work.Height() - H) / 2);
            }
            // The bars and their lines stretch with the window.
            for (TControl* Bar : {(TControl*)F->Toolbar, (TControl*)F->FormatBar, (TControl*)F->ToolBarBevel,
                                  (TControl*)F->FormatBarBevel, (TControl*)F->RulerBevel})
                EXPECT_EQ(Bar->Width(), W) << Bar->Name();
            // The editing control fills what the bars leave.
            EXPECT_EQ(F->RichEdit1->Width(), F->Width() - 8);
            EXPECT_EQ(F->StatusBar->Top() + F->StatusBar->Height(), F->ClientHeight());
            Ui().Key(VK_ESCAPE);
        });
    }
}

// A layout that raises tells that it cannot fit the text to the window, and the editing control
// paints again afterwards.
TEST_F(RichEditor, AFailedLayoutTellsAndPaintingResumes) {
    Bind("TEXTO");
    Answers.Then(mrOk);
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        // The ruler's line moves up when the tool bar goes, and raises then.
        F->RulerBevel->OnResize = [](TObject*) { throw Exception("no room"); };
        F->Toolbar1->Click();
        Idle();
        EXPECT_EQ(Answers.Texts(),
                  std::vector<AnsiString>{"No se puede ajustar el texto al nuevo tama\xF1o de la ventana"});
        F->RulerBevel->OnResize = nullptr;
        // A new colour shows: the control paints again.
        R->SetColor(clYellow);
        Idle();
        const TPoint At = R->ClientToScreen(TPoint(R->ClientWidth() / 2, R->ClientHeight() / 2));
        EXPECT_EQ(Ui().Picture(F).GetPixel(At.x - F->Left(), At.y - F->Top()) & 0xFFFFFF,
                  ColorRefToPixel(ColorToRGB(clYellow)));
        R->SetSelStart(0);
        R->SetSelText("x");
        F->SaveExit1Click(F);
    }));
}

}  // namespace

namespace {

// The buttons show pictures, and the menu items of the same commands show
// the same pictures from the form's image list while reoShowMainMenuIcons holds.
TEST_F(RichEditor, ButtonsHaveGlyphsAndTheMenuTheirPictures) {
    Bind("TEXTO");
    for (bool Icons : {true, false}) {
        SCOPED_TRACE(Icons ? "with icons" : "without");
        TwwRichEditOptions O = Edit->EditorOptions();
        if (Icons) O.Include(reoShowMainMenuIcons);
        else O.Exclude(reoShowMainMenuIcons);
        Edit->SetEditorOptions(O);
        EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
            for (TSpeedButton* B :
                 {F->NewButton,      F->LoadButton1,  F->SaveAsButton, F->PrintButton,     F->FindButton,
                  F->SpellButton,    F->CutButton,    F->CopyButton,   F->PasteButton,     F->UndoButton,
                  F->RedoButton,     F->BoldButton,   F->ItalicButton, F->UnderlineButton, F->ColorButton,
                  F->LeftButton,     F->CenterButton, F->RightButton,  F->JustifyButton,   F->BulletButton,
                  F->HighlightButton}) {
                EXPECT_EQ(B->Glyph()->Width(), 16) << B->Name();
                EXPECT_EQ(B->Glyph()->Height(), 16) << B->Name();
                EXPECT_EQ(B->Caption(), "") << B->Name();
            }
            // Each item's picture is its button's glyph where the picture is not transparent.
            const std::pair<TMenuItem*, TSpeedButton*> Pairs[] = {
                {F->Load1, F->LoadButton1},        {F->SaveAs1, F->SaveAsButton},
                {F->Print1, F->PrintButton},       {F->Undo1, F->UndoButton},
                {F->Redo1, F->RedoButton},         {F->Cut1, F->CutButton},
                {F->Copy1, F->CopyButton},         {F->Paste1, F->PasteButton},
                {F->Find1, F->FindButton},         {F->Spelling1, F->SpellButton},
                {F->BulletStyle1, F->BulletButton}};
            for (auto [Item, Button] : Pairs) {
                SCOPED_TRACE(Item->Name());
                TBitmap Image, Mask;
                ASSERT_TRUE(F->ImageList1->GetBitmap(Item->ImageIndex(), &Image));
                ASSERT_TRUE(F->ImageList1->GetMask(Item->ImageIndex(), &Mask));
                const uint32_t Clear = Button->Glyph()->Surface().GetPixel(0, 15) & 0xFFFFFF;
                int Same = 0;
                for (int Y = 0; Y < 16; ++Y)
                    for (int X = 0; X < 16; ++X) {
                        const uint32_t G = Button->Glyph()->Surface().GetPixel(X, Y) & 0xFFFFFF;
                        const bool Transparent = (Mask.Surface().GetPixel(X, Y) & 0xFFFFFF) == 0xFFFFFF;
                        EXPECT_EQ(Transparent, G == Clear) << X << "," << Y;
                        if (!Transparent) Same += (Image.Surface().GetPixel(X, Y) & 0xFFFFFF) == G;
                        else ++Same;
                    }
                EXPECT_EQ(Same, 256);
            }
            EXPECT_EQ(F->MainMenu1->Images(), Icons ? F->ImageList1 : nullptr);
            // Undo's picture (blue) shows in the Edit menu once there is something to undo.
            F->RichEdit1->SetFocus();
            Ui().Type("x");
            Idle();
            bool Blue = false;
            Ui().Then([&] {
                HWND Wnd = GetCapture();
                TRect R;
                GetWindowRect(Wnd, R);
                HDC DC = GetWindowDC(Wnd);
                const TPoint O = DC->DeviceOrigin();
                for (int X = 0; X < 30; ++X)
                    for (int Y = 0; Y < R.Height(); ++Y)
                        Blue = Blue || (DC->Surface()->GetPixel(O.x + X, O.y + Y) & 0xFFFFFF) == 0x0000FFu;
                ReleaseDC(Wnd, DC);
                PlayKeys(Ui(), "{Esc}");
            });
            PlayKeys(Ui(), "{A+E}");
            Idle();
            EXPECT_EQ(Blue, Icons);
            F->RichEdit1->SetModified(false);
            Ui().Key(VK_ESCAPE);
        }));
    }
}

}  // namespace

namespace {

// A face that no installed font has shows in red in the font combo; opening
// the list turns it black; a listed face shows in the window-text colour.
TEST_F(RichEditor, AnUnlistedFaceShowsInRedUntilTheListOpens) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        TComboBox* C = F->FontNameCombo;
        // The ink of the combo's text, counted by colour.
        auto InkOf = [&](TColor Colour) {
            const TSurface& P = Ui().Picture(F);
            const TPoint At = C->ClientToScreen(TPoint(0, 0));
            const uint32_t Want = ColorRefToPixel(ColorToRGB(Colour));
            int N = 0;
            for (int X = 2; X < 80; ++X)
                for (int Y = 2; Y < C->Height() - 2; ++Y)
                    N += (P.GetPixel(At.x - F->Left() + X, At.y - F->Top() + Y) & 0xFFFFFF) == Want;
            return N;
        };
        R->SetSelStart(0);
        R->SetSelLength(4);
        TRichCharFormat Face;
        Face.FaceName = "Nada Sans";
        R->SetSelCharFormat(Face, cmFace);
        F->UpdateControls();
        Idle();
        EXPECT_EQ(C->Text(), "Nada Sans");
        EXPECT_EQ(C->Font()->Color(), clRed);
        EXPECT_GT(InkOf(clRed), 0);
        C->SetFocus();
        Ui().Key(VK_F4);
        Idle();
        EXPECT_TRUE(C->DroppedDown());
        EXPECT_EQ(C->Font()->Color(), clBlack);
        C->SetDroppedDown(false);
        Idle();
        EXPECT_EQ(C->Text(), "Nada Sans");
        EXPECT_EQ(InkOf(clRed), 0);
        EXPECT_GT(InkOf(clBlack), 0);
        // A listed face: the window-text colour.
        R->SetSelStart(6);
        R->SetSelLength(0);
        F->UpdateControls();
        EXPECT_EQ(C->Text(), R->SelCharFormat().FaceName);
        EXPECT_GE(C->ItemIndex(), 0);
        EXPECT_EQ(C->Font()->Color(), clWindowText);
        C->SetFocus();
        Ui().Key(VK_F4);
        Idle();
        EXPECT_TRUE(C->DroppedDown());
        Ui().Key(VK_ESCAPE);
        Idle();
        EXPECT_FALSE(C->DroppedDown());
        EXPECT_EQ(Screen->ActiveForm(), F);
        EXPECT_TRUE(Answers.Texts().empty()) << "Escape in the open list only closes the list";
        F->SaveExit1Click(F);
    }));
}

}  // namespace

namespace {

// The tool bar closes up round the buttons that show: each group follows the
// line before it by 5 pixels and each line follows its group's last button by 3.
TEST_F(RichEditor, TheToolBarClosesUpRoundTheButtonsThatShow) {
    Bind("TEXTO");
    struct TCase {
        TwwRichEditOptions Add, Remove;
        int Bevel1;
    };
    for (const TCase& C : {TCase{{}, {}, 54}, TCase{{}, {reoShowPrint}, 54 - 23},
                           TCase{{reoShowLoad, reoShowSaveAs}, {}, 54 + 2 * 23}}) {
        SCOPED_TRACE(C.Bevel1);
        Edit->SetEditorOptions(Edit->EditorOptions() + C.Add - C.Remove);
        Run([&](TwwRichEditForm* F) {
            EXPECT_EQ(F->Bevel1->Left(), C.Bevel1);
            auto After = [](TControl* Before, int Gap) { return Before->Left() + Before->Width() + Gap; };
            EXPECT_EQ(F->FindButton->Left(), After(F->Bevel1, 5));
            EXPECT_FALSE(F->SpellButton->Visible());
            EXPECT_EQ(F->ToolbarBevel1->Left(), After(F->FindButton, 3)) << "no spelling button between";
            EXPECT_EQ(F->CutButton->Left(), After(F->ToolbarBevel1, 5));
            EXPECT_EQ(F->CopyButton->Left(), After(F->CutButton, 0));
            EXPECT_EQ(F->PasteButton->Left(), After(F->CopyButton, 0));
            EXPECT_EQ(F->Bevel2->Left(), After(F->PasteButton, 3));
            EXPECT_EQ(F->UndoButton->Left(), After(F->Bevel2, 5));
            EXPECT_EQ(F->RedoButton->Left(), After(F->UndoButton, 0));
            EXPECT_EQ(F->UserButtonBevel->Left(), After(F->RedoButton, 3));
            int X = F->NewButton->Left();
            for (TSpeedButton* B : {F->NewButton, F->LoadButton1, F->SaveAsButton, F->PrintButton})
                if (B->Visible()) {
                    EXPECT_EQ(B->Left(), X) << B->Name();
                    X += B->Width();
                }
            Ui().Key(VK_ESCAPE);
        });
        Edit->SetEditorOptions(Edit->EditorOptions() - C.Add + C.Remove);
    }
}

}  // namespace

namespace {

// The control keeps a size in twentieths of a point (a half point comes
// from a file); the size box shows it to the nearest point, a half point up.
TEST_F(RichEditor, TheSizeBoxShowsTheSelectionsSizeToTheNearestPoint) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        struct TCase {
            int Twentieths;
            const char* Shown;
        };
        for (const TCase& C :
             {TCase{240, "12"}, TCase{230, "12"}, TCase{229, "11"}, TCase{210, "11"}, TCase{190, "10"}}) {
            R->SetSelStart(0);
            R->SetSelLength(4);
            TRichCharFormat Size;
            Size.Height = C.Twentieths;
            R->SetSelCharFormat(Size, cmSize);
            F->UpdateControls();
            EXPECT_EQ(F->FontSizeCombo->Text(), C.Shown) << C.Twentieths << " twentieths of a point";
        }
        F->SaveExit1Click(F);
    }));
}

}  // namespace

namespace {

// What is typed into the size box applies only as a whole number of points
// above naught: naught, a negative number or no number leaves the size.
TEST_F(RichEditor, TheSizeBoxTakesOnlyASizeAboveNaught) {
    Bind("TEXTO");
    EXPECT_TRUE(Run([&](TwwRichEditForm* F) {
        TwwCustomRichEdit* R = F->RichEdit1;
        R->SetSelStart(0);
        R->SetSelLength(4);
        F->UpdateControls();
        const int Before = R->SelCharFormat().Height;
        struct TCase {
            const char* Typed;
            int Height;
        };
        for (const TCase& C :
             {TCase{"0", Before}, TCase{"-2", Before}, TCase{"x", Before}, TCase{"9", 180}}) {
            F->FontSizeCombo->SetFocus();
            F->FontSizeCombo->SelectAll();
            Ui().Type(C.Typed);
            Idle();
            EXPECT_EQ(R->SelCharFormat().Height, C.Height) << C.Typed;
        }
        EXPECT_EQ(R->Text(), "Hola mundo");
        F->SaveExit1Click(F);
    }));
}

}  // namespace

namespace {

// A read-only caller's window never asks to save, even when the caller's
// OnInitDialog wrote into it, and whichever way it closes the caller's
// text and record stay as they were.
TEST_F(RichEditor, AReadOnlyCallersWindowClosesWithoutAskingToSave) {
    Bind("TEXTO");
    Edit->SetReadOnly(true);
    Edit->OnInitDialog = [](TwwRichEditForm* F) { F->RichEdit1->Lines()->Add("Solo lectura"); };
    for (bool ByEscape : {true, false}) {
        SCOPED_TRACE(ByEscape ? "Escape" : "Exit");
        EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
            EXPECT_TRUE(F->RichEdit1->Modified());
            if (ByEscape) Ui().Key(VK_ESCAPE);
            else F->Exit1Click(F);
        }));
    }
    EXPECT_TRUE(Answers.Texts().empty());
    EXPECT_EQ(Edit->Text(), "Hola mundo");
    EXPECT_FALSE(Edit->Modified());
    EXPECT_EQ(Table->State(), dsBrowse);
}

}  // namespace

namespace {

// OK with nothing changed in the window leaves the record alone: the table
// stays in browse and the control unmodified, a memo field or a string one.
TEST_F(RichEditor, OkWithNothingChangedLeavesTheRecordAlone) {
    for (const char* Field : {"TEXTO", "NOMBRE"}) {
        SCOPED_TRACE(Field);
        Bind(Field);
        EXPECT_TRUE(Run([&](TwwRichEditForm* F) { F->SaveExit1Click(F); }));
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_FALSE(Edit->Modified());
    }
    EXPECT_EQ(Stored(1), RichNote);
}

}  // namespace

namespace {

// Saving over a file that is there asks first; only Yes replaces it, and
// No and Cancel leave it as it was.
TEST_F(RichEditor, SavingOverAFileReplacesItOnlyOnYes) {
    Bind("TEXTO");
    Edit->SetEditorOptions(Edit->EditorOptions() + TwwRichEditOptions{reoShowSaveAs});
    const std::filesystem::path Txt = Data / "otra.txt";
    struct TCase {
        int Answer;
        const char* Left;
    };
    for (const TCase& C : {TCase{mrNo, "antes"}, TCase{mrCancel, "antes"}, TCase{mrYes, "Hola mundo"}}) {
        SCOPED_TRACE(C.Answer);
        {
            std::ofstream Out(Txt, std::ios::binary);
            Out << "antes";
        }
        TScriptedDialogScript Dialogs;
        Dialogs.Then([](TComponent* D) {
            auto* S = dynamic_cast<TSaveDialog*>(D);
            if (S) {
                S->SetFileName("datos\\otra.txt");
                S->SetFilterIndex(2);
            }
            return S != nullptr;
        });
        Answers.Then(C.Answer);
        EXPECT_FALSE(Run([&](TwwRichEditForm* F) {
            F->SaveAsButtonClick(F);
            Ui().Key(VK_ESCAPE);
        }));
        EXPECT_EQ(Dialogs.Pending(), 0u);
        std::ifstream In(Txt, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), C.Left);
    }
    EXPECT_EQ(Answers.Texts().size(), 3u);
}

}  // namespace

namespace {

// A position with only its left or only its top places that side there and
// keeps the form's own place (120, 80) on the other: not the screen's middle.
TEST_F(RichEditor, AnEditorPositionOfOneSidePlacesThatSide) {
    Bind("TEXTO");
    struct TCase {
        int Left, Top, WantLeft, WantTop;
    };
    for (const TCase& C : {TCase{30, 0, 30, 80}, TCase{0, 40, 120, 40}}) {
        SCOPED_TRACE(::testing::Message() << C.Left << " " << C.Top);
        TwwFormPosition* At = Edit->EditorPosition();
        At->SetLeft(C.Left);
        At->SetTop(C.Top);
        Run([&](TwwRichEditForm* F) {
            EXPECT_EQ(F->Left(), C.WantLeft);
            EXPECT_EQ(F->Top(), C.WantTop);
            Ui().Key(VK_ESCAPE);
        });
    }
}

}  // namespace
