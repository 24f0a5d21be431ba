/*
 * Runs an editor window on a copy of a rich edit, so the source's text stays as it was until the
 * result is accepted. Prepare creates the copy with the source's class and settings and must run
 * before the form is shown; FormShow then loads the content, hides what the options or read-only
 * state rule out and lays out the bars. Commands act on the copy, and UpdateControls brings
 * buttons, menus and ruler in line with its selection. FormCloseQuery settles the modal result,
 * FormClose returns what was borrowed from the application and the caller, and TakeBack carries an
 * accepted copy into the field or the source.
 */
#include "dataaware/wwrich.h"

#include <algorithm>
#include <tuple>

#include "dataaware/Wwintl.h"
#include "dataaware/Wwtypes.h"
#include "dataaware/wwTrackIcon.h"
#include "dataaware/wwhelpers.h"
#include "platform/db/Fields.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Files.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/WindowManager.h"

ZELMOR_IMPLEMENT_COMPONENT(TwwRichEditForm, TForm)

namespace {

TwwDBRichEditIntl* RichTexts() { return DefaultIntl->RichEdit(); }

}  // namespace

TwwRichEditForm::TwwRichEditForm(TComponent* AOwner) : TForm(AOwner) {}

// Ties names to fields and handlers by plain strings, which the compiler does not compare with the
// member names. Renaming a member here leaves its string as the outside name. RulerPanel and
// RichEdit1 are absent because Prepare creates them in code.
void TwwRichEditForm::DescribeProperties(TPropertyTable& T) {
    using F = TwwRichEditForm;
    T.Field("ToolBarBevel", &F::ToolBarBevel);
    T.Field("FormatBarBevel", &F::FormatBarBevel);
    T.Field("RulerBevel", &F::RulerBevel);
    T.Field("Toolbar", &F::Toolbar);
    T.Field("FormatBar", &F::FormatBar);
    T.Field("NewButton", &F::NewButton);
    T.Field("LoadButton1", &F::LoadButton1);
    T.Field("SaveAsButton", &F::SaveAsButton);
    T.Field("PrintButton", &F::PrintButton);
    T.Field("Bevel1", &F::Bevel1);
    T.Field("FindButton", &F::FindButton);
    T.Field("SpellButton", &F::SpellButton);
    // Not the same field as ToolBarBevel above: this one is a separator between the buttons, while
    // ToolBarBevel is the line over the whole bar and is shown and hidden with it.
    T.Field("ToolbarBevel1", &F::ToolbarBevel1);
    T.Field("CutButton", &F::CutButton);
    T.Field("CopyButton", &F::CopyButton);
    T.Field("PasteButton", &F::PasteButton);
    T.Field("Bevel2", &F::Bevel2);
    T.Field("UndoButton", &F::UndoButton);
    T.Field("RedoButton", &F::RedoButton);
    T.Field("UserButtonBevel", &F::UserButtonBevel);
    T.Field("FontNameCombo", &F::FontNameCombo);
    T.Field("FontSizeCombo", &F::FontSizeCombo);
    T.Field("BoldButton", &F::BoldButton);
    T.Field("ItalicButton", &F::ItalicButton);
    T.Field("UnderlineButton", &F::UnderlineButton);
    T.Field("ColorButton", &F::ColorButton);
    T.Field("Bevel3", &F::Bevel3);
    T.Field("LeftButton", &F::LeftButton);
    T.Field("CenterButton", &F::CenterButton);
    T.Field("RightButton", &F::RightButton);
    T.Field("JustifyButton", &F::JustifyButton);
    T.Field("Bevel4", &F::Bevel4);
    T.Field("BulletButton", &F::BulletButton);
    T.Field("HighlightButton", &F::HighlightButton);
    T.Field("StatusBar", &F::StatusBar);
    T.Field("MainMenu1", &F::MainMenu1);
    T.Field("File1", &F::File1);
    T.Field("Load1", &F::Load1);
    T.Field("SaveAs1", &F::SaveAs1);
    T.Field("SaveExit1", &F::SaveExit1);
    T.Field("FileSep1", &F::FileSep1);
    T.Field("Print1", &F::Print1);
    T.Field("PageSetup1", &F::PageSetup1);
    T.Field("FileSep2", &F::FileSep2);
    T.Field("Exit1", &F::Exit1);
    T.Field("Edit1", &F::Edit1);
    T.Field("Undo1", &F::Undo1);
    T.Field("Redo1", &F::Redo1);
    T.Field("Cut1", &F::Cut1);
    T.Field("Copy1", &F::Copy1);
    T.Field("Paste1", &F::Paste1);
    T.Field("Clear1", &F::Clear1);
    T.Field("SelectAll1", &F::SelectAll1);
    T.Field("Find1", &F::Find1);
    T.Field("FindNext1", &F::FindNext1);
    T.Field("Replace1", &F::Replace1);
    T.Field("View1", &F::View1);
    T.Field("Toolbar1", &F::Toolbar1);
    T.Field("FormatBar1", &F::FormatBar1);
    T.Field("StatusBar1", &F::StatusBar1);
    T.Field("Ruler1", &F::Ruler1);
    T.Field("Options1", &F::Options1);
    T.Field("Insert1", &F::Insert1);
    T.Field("InsertObject1", &F::InsertObject1);
    T.Field("Format1", &F::Format1);
    T.Field("Font1", &F::Font1);
    T.Field("BulletStyle1", &F::BulletStyle1);
    T.Field("Paragraph1", &F::Paragraph1);
    T.Field("Tabs1", &F::Tabs1);
    T.Field("Help1", &F::Help1);
    T.Field("Tools1", &F::Tools1);
    T.Field("Spelling1", &F::Spelling1);
    T.Field("PopupMenu1", &F::PopupMenu1);
    T.Field("Automatic1", &F::Automatic1);
    T.Field("PrintDialog1", &F::PrintDialog1);
    T.Field("OpenDialog1", &F::OpenDialog1);
    T.Field("SaveDialog1", &F::SaveDialog1);
    T.Field("ImageList1", &F::ImageList1);
    T.Handler("FormShow", &F::FormShow);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("FormCloseQuery", &F::FormCloseQuery);
    T.Handler("FormResize", &F::FormResize);
    T.Handler("FormKeyDown", &F::FormKeyDown);
    T.Handler("FormKeyPress", &F::FormKeyPress);
    T.Handler("FormKeyUp", &F::FormKeyUp);
    T.Handler("NewButtonClick", &F::NewButtonClick);
    T.Handler("PrintButtonClick", &F::PrintButtonClick);
    T.Handler("CutButtonClick", &F::CutButtonClick);
    T.Handler("CopyButtonClick", &F::CopyButtonClick);
    T.Handler("PasteButtonClick", &F::PasteButtonClick);
    T.Handler("UndoButtonClick", &F::UndoButtonClick);
    T.Handler("RedoButtonClick", &F::RedoButtonClick);
    T.Handler("StateButtonMouseDown", &F::StateButtonMouseDown);
    T.Handler("BoldButtonClick", &F::BoldButtonClick);
    T.Handler("ItalicButtonClick", &F::ItalicButtonClick);
    T.Handler("UnderlineButtonClick", &F::UnderlineButtonClick);
    T.Handler("ColorButtonClick", &F::ColorButtonClick);
    T.Handler("ColorItemClick", &F::ColorItemClick);
    T.Handler("AlignButtonClick", &F::AlignButtonClick);
    T.Handler("JustifyButtonClick", &F::JustifyButtonClick);
    T.Handler("BulletButtonClick", &F::BulletButtonClick);
    T.Handler("HighlightButtonClick", &F::HighlightButtonClick);
    T.Handler("FontNameComboChange", &F::FontNameComboChange);
    T.Handler("FontNameComboDropDown", &F::FontNameComboDropDown);
    T.Handler("FontSizeComboChange", &F::FontSizeComboChange);
    T.Handler("FontComboClick", &F::FontComboClick);
    T.Handler("SpellButtonClick", &F::SpellButtonClick);
    T.Handler("Paragraph1Click", &F::Paragraph1Click);
    T.Handler("Tabs1Click", &F::Tabs1Click);
    T.Handler("BulletStyle1Click", &F::BulletStyle1Click);
    T.Handler("SaveExit1Click", &F::SaveExit1Click);
    T.Handler("Exit1Click", &F::Exit1Click);
    T.Handler("Clear1Click", &F::Clear1Click);
    T.Handler("SelectAll1Click", &F::SelectAll1Click);
    T.Handler("LoadButtonClick", &F::LoadButtonClick);
    T.Handler("SaveAsButtonClick", &F::SaveAsButtonClick);
    T.Handler("PageSetup1Click", &F::PageSetup1Click);
    T.Handler("Edit1Click", &F::Edit1Click);
    T.Handler("FindButtonClick", &F::FindButtonClick);
    T.Handler("FindNext1Click", &F::FindNext1Click);
    T.Handler("Replace1Click", &F::Replace1Click);
    T.Handler("Toolbar1Click", &F::Toolbar1Click);
    T.Handler("FormatBar1Click", &F::FormatBar1Click);
    T.Handler("StatusBar1Click", &F::StatusBar1Click);
    T.Handler("Ruler1Click", &F::Ruler1Click);
    T.Handler("Font1Click", &F::Font1Click);
}

// ---------------------------------------------------------------- opening

void TwwRichEditForm::Prepare(TwwCustomRichEdit* Source) {
    // The pointer is kept, not owned, and is used until TakeBack, so the source has to outlive the
    // window's work. FormShow copies its content and the menu commands call its event handlers.
    SourceRichEdit = Source;
    const int ppi = Screen ? Screen->PixelsPerInch() : 96;

    // The ruler comes before the editing control because the control's first position is computed
    // from the ruler's height.
    RulerPanel = NewComponent<TwwRulerPanel>(this);
    RulerPanel->SetName("RulerPanel");
    RulerPanel->SetParent(this);
    RulerPanel->SetBounds(0, FormatBar->Top() + FormatBar->Height() + 10, ClientWidth(), ppi < 97 ? 25 : 27);

    // Creates the copy through the source's runtime class, so a data-bound source gets a
    // data-bound copy and the cast for read-only further down finds it. The form is the owner.
    RichEdit1 = static_cast<TwwCustomRichEdit*>(Source->ClassInfo()->Create(this));
    RichEdit1->SetOleOptions(Source->OleOptions());
    RichEdit1->SetScrollBars(ssVertical);
    RichEdit1->SetWordWrap(Source->WordWrap());
    // A provisional place; LayoutControls computes the real bounds at the end of FormShow and on
    // each resize.
    RichEdit1->SetBounds(0, RulerPanel->Height() + 62, 595, 330);
    // The selection has to stay visible while the focus is in a font box or a dialog, since those
    // commands apply to it.
    RichEdit1->SetHideSelection(false);
    RichEdit1->SetTabOrder(3);
    // Tab and Enter go into the text instead of moving the focus or pressing a default button.
    RichEdit1->SetWantTabs(true);
    RichEdit1->SetWantReturns(true);
    RichEdit1->SetPopupOptions(
        {rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph});
    RichEdit1->SetName("RichEdit1");
    RichEdit1->SetParent(this);
    // Whatever moves the caret or the selection brings the buttons up to
    // date; so does an edit that leaves the caret where it was (Delete).
    RichEdit1->OnSelectionChange = [this](TObject*) { UpdateControls(); };
    RichEdit1->OnChange = [this](TObject*) { UpdateControls(); };
    SetActiveControl(RichEdit1);

    SetCaption(Source->EditorCaption());
    RichEdit1->Font()->Assign(Source->Font());
    RichEdit1->SetPrintHeader(Source->PrintHeader());
    RichEdit1->SetPrintFooter(Source->PrintFooter());
    RichEdit1->OnPrintHeader = Source->OnPrintHeader;
    RichEdit1->OnPrintFooter = Source->OnPrintFooter;
    RichEdit1->SetMeasurementUnits(Source->MeasurementUnits());
    RichEdit1->OnInitDialog = Source->OnInitDialog;
    RichEdit1->SetPrintMargins(Source->PrintMargins());
    RichEdit1->SetEditWidth(Source->EditWidth());
    RichEdit1->SetPrintPageSize(Source->PrintPageSize());
    RichEdit1->SetHighlightColor(Source->HighlightColor());
    if (Source->EditorOptions().Contains(reoUseBackColor)) RichEdit1->SetColor(Source->Color());
    RichEdit1->SetMaxLength(Source->MaxLength());
    RichEdit1->SetAutoURLDetect(Source->AutoURLDetect());
    RichEdit1->OnURLOpen = Source->OnURLOpen;
    // From here the form asks the copy for its options, not the source; WorkingOptions narrows
    // them further without changing what is stored.
    RichEdit1->SetEditorOptions(Source->EditorOptions());
    const bool readOnly = Source->GetReadOnly();
    // The data-bound class has a read-only setter of its own. For other classes the qualified call
    // goes straight to the TCustomEdit version. ReadOnly() later reads the state back from the
    // copy.
    if (auto* db = dynamic_cast<TwwDBRichEdit*>(RichEdit1)) db->SetReadOnly(readOnly);
    else RichEdit1->TCustomEdit::SetReadOnly(readOnly);

    RulerPanel->Setup(RichEdit1);

    TwwFormPosition* at = Source->EditorPosition();
    // Zero or less means that a value was not given. A width or height given alone replaces just
    // that one, and a single given coordinate is enough to switch off centring, with the other
    // coordinate left as designed.
    if (at->Width() > 0) SetWidth(at->Width());
    if (at->Height() > 0) SetHeight(at->Height());
    if (at->Left() > 0 || at->Top() > 0) {
        SetPosition(poDesigned);
        SetLeft(at->Left() > 0 ? at->Left() : Left());
        SetTop(at->Top() > 0 ? at->Top() : Top());
    } else if (Screen) {
        // Centres with the scaled size, because FormShow enlarges the window by the same scaling
        // afterwards; using the present size would leave the window off centre on a screen with
        // another resolution.
        SetLeft(Screen->WorkAreaLeft() + (Screen->WorkAreaWidth() - ScaleByPixelsPerInch(Width(), ppi)) / 2);
        SetTop(Screen->WorkAreaTop() + (Screen->WorkAreaHeight() - ScaleByPixelsPerInch(Height(), ppi)) / 2);
    }
}

// Answers false before Prepare has created the copy.
bool TwwRichEditForm::ReadOnly() const { return RichEdit1 && RichEdit1->GetReadOnly(); }

// The options the window really works with. A read-only copy loses loading, saving, spelling and
// the bars but keeps printing and page setup. Spelling also needs a copy of the class named below,
// whatever the option says.
TwwRichEditOptions TwwRichEditForm::WorkingOptions() const {
    TwwRichEditOptions o = RichEdit1->EditorOptions();
    if (ReadOnly())
        o = o - TwwRichEditOptions{reoShowLoad,    reoShowSaveAs,    reoShowSaveExit, reoShowFormatBar,
                                   reoShowToolBar, reoShowStatusBar, reoShowRuler,    reoShowSpellCheck};
    if (!::IsClassNamed(RichEdit1, "TwwDBRichEditMSWord")) o.Exclude(reoShowSpellCheck);
    return o;
}

// The order of the steps matters. Visibility is set before ArrangeToolbar, which skips hidden
// buttons; the caller's buttons join after that, because they line up with the final place of undo
// or redo; and they join before the bars are adjusted for raised buttons, so they are adjusted
// too. Labels and states follow, and LayoutControls comes after them, when the bars have their
// final height.
void TwwRichEditForm::FormShow(TObject*) {
    // The colour menu is drawn by the form: each item's Tag holds its colour, which DrawColorItem
    // paints and ColorItemClick applies.
    for (int i = 0; i < PopupMenu1->Items()->Count(); ++i) {
        TMenuItem* item = PopupMenu1->Items()->Items(i);
        item->OnMeasureItem = [this](TObject* S, TCanvas* C, int& W, int& H) {
            MeasureColorItem(S, C, W, H);
        };
        item->OnDrawItem = [this](TObject* S, TCanvas* C, const TRect& R, bool Sel) {
            DrawColorItem(S, C, R, Sel);
        };
        item->OnClick = [this](TObject* S) { ColorItemClick(S); };
    }
    // This item gets its colour at opening from the copy's font, so choosing it sets that colour
    // explicitly like the other items do.
    Automatic1->SetTag(static_cast<int>(RichEdit1->Font()->Color()));
    if (Application) {
        // The hint handler belongs to the whole application, so it is lent only while the window
        // is open. The separate flag is needed because the saved handler may itself be empty, and
        // FormClose must still put it back.
        FSavedOnHint = Application->OnHint;
        FHintReplaced = true;
        if (RichEdit1->EditorOptions().Contains(reoShowHints))
            Application->OnHint = [this](TObject* Sender) { ShowHintInStatus(Sender); };
        else Application->OnHint = nullptr;
    }
    {
        // Keeps the source's modified flag as it was, so that merely opening the window can't make
        // the source look edited or unedited.
        const bool modified = SourceRichEdit->Modified();
        CopyRichEditContent(RichEdit1, SourceRichEdit);
        SourceRichEdit->SetModified(modified);
    }
    RichEdit1->SetGutterWidth(6);
    // UpdateControls looks up the selection's face in this list and shows a face that is not in it
    // in red.
    FontNameCombo->Items()->Assign(Screen->Fonts());

    const TwwRichEditOptions o = WorkingOptions();
    const bool writable = !ReadOnly();
    const bool spelling = o.Contains(reoShowSpellCheck) && writable;
    for (auto [item, button, option] :
         {std::tuple{Load1, LoadButton1, reoShowLoad}, std::tuple{SaveAs1, SaveAsButton, reoShowSaveAs},
          std::tuple{Print1, PrintButton, reoShowPrint}}) {
        // Menu item and tool button of one command follow the same option, so neither offers what
        // the other hides.
        item->SetVisible(o.Contains(option));
        button->SetVisible(o.Contains(option));
    }
    PageSetup1->SetVisible(o.Contains(reoShowPageSetup));
    SaveExit1->SetVisible(o.Contains(reoShowSaveExit));
    Tools1->SetVisible(spelling);
    Spelling1->SetVisible(spelling);
    SpellButton->SetVisible(spelling);
    JustifyButton->SetVisible(o.Contains(reoShowJustifyButton) && writable);
    // There is no object interface: nothing to insert.
    Insert1->SetVisible(false);
    InsertObject1->SetVisible(false);
    // The separator would stand alone if neither item of its group showed.
    FileSep2->SetVisible(Print1->Visible() || PageSetup1->Visible());
    FileSep1->SetVisible(Load1->Visible() || SaveExit1->Visible());
    Format1->SetVisible(writable);
    View1->SetVisible(writable);
    NewButton->SetVisible(writable);
    ArrangeToolbar();

    Toolbar->SetVisible(o.Contains(reoShowToolBar));
    ToolBarBevel->SetVisible(o.Contains(reoShowToolBar));
    FormatBar->SetVisible(o.Contains(reoShowFormatBar));
    FormatBarBevel->SetVisible(o.Contains(reoShowFormatBar));
    RulerPanel->SetVisible(o.Contains(reoShowRuler));
    RulerBevel->SetVisible(o.Contains(reoShowRuler));
    StatusBar->SetVisible(o.Contains(reoShowStatusBar));
    // The check marks are read back from the bars, so ToggleBar starts from marks that match what
    // is on screen.
    Toolbar1->SetChecked(Toolbar->Visible());
    FormatBar1->SetChecked(FormatBar->Visible());
    StatusBar1->SetChecked(StatusBar->Visible());
    Ruler1->SetChecked(RulerPanel->Visible());

    // The caller's own buttons join the tool bar while the window is open,
    // past the line after the last of undo and redo (32 right of undo
    // would put the first on the redo button).
    TSpeedButton* previous = UndoButton;
    int left = (RedoButton->Visible() ? RedoButton : UndoButton)->Left() + 32;
    for (TSpeedButton* user : {SourceRichEdit->UserSpeedButton1(), SourceRichEdit->UserSpeedButton2()}) {
        if (!user) continue;
        // Parent and margin are recorded before SetParent and the later margin change overwrite
        // them; FormClose puts both back from this list.
        FUserButtons.push_back({user, user->Parent(), user->Margin()});
        user->SetParent(Toolbar);
        user->SetVisible(true);
        user->SetFlat(o.Contains(reoFlatButtons));
        // Each button keeps its own width but takes the top and height of undo. The second starts
        // where the first ends, and a missing first button leaves no gap.
        user->SetBounds(left, UndoButton->Top(), user->Width(), UndoButton->Height());
        left = user->Left() + user->Width();
        previous = user;
        UserButtonBevel->SetVisible(true);
    }
    (void)previous;

    // Raised buttons need more room: the tool bar grows by 4 and its buttons move down 2, the
    // format bar grows by 2 and its buttons move down 1, so half of the growth lies above them.
    // The caller's buttons are children of the tool bar by now and get the same treatment.
    if (!o.Contains(reoFlatButtons)) {
        Toolbar->SetHeight(Toolbar->Height() + 4);
        FormatBar->SetHeight(FormatBar->Height() + 2);
        for (TPanel* bar : {Toolbar, FormatBar}) {
            const int down = bar == Toolbar ? 2 : 1;
            for (int i = 0; i < bar->ControlCount(); ++i) {
                TControl* c = bar->Controls(i);
                if (auto* b = dynamic_cast<TSpeedButton*>(c)) {
                    b->SetTop(b->Top() + down);
                    b->SetFlat(false);
                    // A centred glyph (-1) stays centred: one less would put it off the left edge.
                    if (b->Margin() > 0) b->SetMargin(b->Margin() - 1);
                } else if (auto* bevel = dynamic_cast<TBevel*>(c)) {
                    // The separators are hidden with raised buttons, including the one the
                    // caller's buttons have just made visible.
                    bevel->SetVisible(false);
                }
            }
        }
    }

    {
        const int ppi = Screen ? Screen->PixelsPerInch() : 96;
        SetWidth(ScaleByPixelsPerInch(Width(), ppi));
        SetHeight(ScaleByPixelsPerInch(Height(), ppi));
        // Panel 0 is left out because LayoutControls derives its width from the window's.
        for (int i = 1; i <= 3; ++i) {
            TStatusPanel* panel = StatusBar->Panels()->Items(i);
            panel->SetWidth(ScaleByPixelsPerInch(panel->Width(), ppi));
        }
    }
    ApplyLabels();
    ShowStatusKeys();
    UpdateControls();
    // Loading the content may have marked the copy as modified. Clearing the flag here makes it
    // stand for later changes only, which is what FormCloseQuery and TakeBack ask it for.
    RichEdit1->SetModified(false);
    // Comes when the controls are filled but before the layout, so bars shown, hidden or resized
    // during this call are still placed correctly.
    RichEdit1->DoInitDialog(this);
    LayoutControls();
    MainMenu1->SetImages(o.Contains(reoShowMainMenuIcons) ? ImageList1 : nullptr);
}

// Closes the gaps that hidden buttons leave by placing each control from the one before it. With
// buttons 25 wide and the first at 4, hiding LoadButton1 puts SaveAsButton at 29. A hidden
// NewButton still supplies the starting place, so the row begins at the same spot in a read-only
// window. Calling it again gives the same result.
void TwwRichEditForm::ArrangeToolbar() {
    // The file buttons that show, left to right, then the groups after them.
    int x = NewButton->Left();
    for (TSpeedButton* b : {NewButton, LoadButton1, SaveAsButton, PrintButton}) {
        if (!b->Visible()) continue;
        b->SetLeft(x);
        x += b->Width();
    }
    Bevel1->SetLeft(x + 4);
    FindButton->SetLeft(Bevel1->Left() + Bevel1->Width() + 5);
    SpellButton->SetLeft(FindButton->Left() + FindButton->Width());
    // The separator follows the last visible button of the group; the spelling button is
    // positioned even when hidden but takes no room then.
    TSpeedButton* before = SpellButton->Visible() ? SpellButton : FindButton;
    ToolbarBevel1->SetLeft(before->Left() + before->Width() + 3);
    CutButton->SetLeft(ToolbarBevel1->Left() + ToolbarBevel1->Width() + 5);
    CopyButton->SetLeft(CutButton->Left() + CutButton->Width());
    PasteButton->SetLeft(CopyButton->Left() + CopyButton->Width());
    Bevel2->SetLeft(PasteButton->Left() + PasteButton->Width() + 3);
    UndoButton->SetLeft(Bevel2->Left() + Bevel2->Width() + 5);
    RedoButton->SetLeft(UndoButton->Left() + UndoButton->Width());
    UserButtonBevel->SetLeft(RedoButton->Left() + RedoButton->Width() + 3);
    // Without the justify button the separator, bullet and highlight buttons move left into its
    // space.
    if (!JustifyButton->Visible()) {
        const int ppi = Screen ? Screen->PixelsPerInch() : 96;
        Bevel4->SetLeft(ScaleByPixelsPerInch(485, ppi));
        BulletButton->SetLeft(Bevel4->Left() + Bevel4->Width() + 5);
        HighlightButton->SetLeft(BulletButton->Left() + ScaleByPixelsPerInch(24, ppi));
    }
}

// Sets hints and captions from the current language texts. It reads the hint option from the copy,
// so Prepare must have run. A few captions and the redo hint fall back to English when the text is
// empty; the others are used as they come.
void TwwRichEditForm::ApplyLabels() {
    TwwDBRichEditIntl* t = RichTexts();
    const bool hints = RichEdit1->EditorOptions().Contains(reoShowHints);
    AnsiString redo = t->RedoButtonHint();
    // The part before the bar is the short hint, the part after it the long one that
    // ShowHintInStatus shows.
    if (redo.empty()) redo = "Redo | Reverses the last undo action";
    const std::pair<TControl*, AnsiString> texts[] = {{FontNameCombo, t->FontNameComboHint()},
                                                      {FontSizeCombo, t->FontSizeComboHint()},
                                                      {NewButton, t->NewButtonHint()},
                                                      {LoadButton1, t->LoadButtonHint()},
                                                      {SaveAsButton, t->SaveAsButtonHint()},
                                                      {PrintButton, t->PrintButtonHint()},
                                                      {FindButton, t->FindButtonHint()},
                                                      {CutButton, t->CutButtonHint()},
                                                      {CopyButton, t->CopyButtonHint()},
                                                      {UndoButton, t->UndoButtonHint()},
                                                      {SpellButton, t->SpellCheckHint()},
                                                      {RedoButton, redo},
                                                      {PasteButton, t->PasteButtonHint()},
                                                      {BoldButton, t->BoldButtonHint()},
                                                      {ColorButton, t->ColorButtonHint()},
                                                      {UnderlineButton, t->UnderlineButtonHint()},
                                                      {ItalicButton, t->ItalicButtonHint()},
                                                      {LeftButton, t->LeftButtonHint()},
                                                      {CenterButton, t->CenterButtonHint()},
                                                      {JustifyButton, t->JustifyButtonHint()},
                                                      {RightButton, t->RightButtonHint()},
                                                      {BulletButton, t->BulletButtonHint()},
                                                      {HighlightButton, t->HighlightButtonHint()}};
    for (const auto& [control, hint] : texts) {
        control->SetHint(hint);
        // The hint text is stored either way; the option only decides whether the control shows
        // it.
        control->SetShowHint(hints);
    }
    // Menu items have no show switch of their own here, so without the option their hints are
    // simply not set.
    if (hints) {
        const std::pair<TMenuItem*, AnsiString> itemHints[] = {{Load1, t->LoadButtonHint()},
                                                               {SaveAs1, t->SaveAsButtonHint()},
                                                               {SaveExit1, t->SaveExitHint()},
                                                               {Print1, t->PrintButtonHint()},
                                                               {PageSetup1, t->PageSetupHint()},
                                                               {Exit1, t->ExitHint()},
                                                               {Undo1, t->UndoButtonHint()},
                                                               {Redo1, redo},
                                                               {Cut1, t->CutButtonHint()},
                                                               {Copy1, t->CopyButtonHint()},
                                                               {Paste1, t->PasteButtonHint()},
                                                               {Clear1, t->ClearHint()},
                                                               {SelectAll1, t->SelectAllHint()},
                                                               {Find1, t->FindButtonHint()},
                                                               {FindNext1, t->FindNextHint()},
                                                               {Replace1, t->ReplaceHint()},
                                                               {InsertObject1, t->InsertObjectHint()},
                                                               {Spelling1, t->SpellCheckHint()},
                                                               {Toolbar1, t->ToolbarHint()},
                                                               {FormatBar1, t->FormatBarHint()},
                                                               {StatusBar1, t->ViewStatusBarHint()},
                                                               {Options1, t->OptionsHint()},
                                                               {Font1, t->FontHint()},
                                                               {BulletStyle1, t->BulletButtonHint()},
                                                               {Paragraph1, t->ParagraphHint()},
                                                               {Tabs1, t->TabsHint()}};
        for (const auto& [item, hint] : itemHints) item->SetHint(hint);
    }
    TwwRichEditMenuLabels* m = t->MenuLabels();
    auto orElse = [](const AnsiString& Text, const char* Fallback) {
        return Text.empty() ? AnsiString(Fallback) : Text;
    };
    const std::pair<TMenuItem*, AnsiString> captions[] = {{File1, m->FileCaption()},
                                                          {Load1, m->LoadCaption()},
                                                          {SaveAs1, m->SaveAsCaption()},
                                                          {SaveExit1, m->SaveExitCaption()},
                                                          {Print1, m->PrintCaption()},
                                                          {PageSetup1, m->PageSetupCaption()},
                                                          {Exit1, m->ExitCaption()},
                                                          {Edit1, m->EditCaption()},
                                                          {Undo1, m->UndoCaption()},
                                                          {Redo1, orElse(m->RedoCaption(), "&Redo")},
                                                          {Cut1, m->CutCaption()},
                                                          {Copy1, m->CopyCaption()},
                                                          {Paste1, m->PasteCaption()},
                                                          {Clear1, m->ClearCaption()},
                                                          {SelectAll1, m->SelectallCaption()},
                                                          {Find1, m->FindCaption()},
                                                          {FindNext1, m->FindNextCaption()},
                                                          {Replace1, m->ReplaceCaption()},
                                                          {Insert1, orElse(m->InsertCaption(), "&Insert")},
                                                          {InsertObject1, m->InsertObjectCaption()},
                                                          {View1, m->ViewCaption()},
                                                          {Toolbar1, m->ToolbarCaption()},
                                                          {FormatBar1, m->FormatBarCaption()},
                                                          {StatusBar1, m->ViewStatusBarCaption()},
                                                          {Ruler1, orElse(m->RulerCaption(), "&Ruler")},
                                                          {Options1, m->OptionsCaption()},
                                                          {Format1, m->FormatCaption()},
                                                          {Font1, m->FontCaption()},
                                                          {BulletStyle1, m->BulletStyleCaption()},
                                                          {Paragraph1, m->ParagraphCaption()},
                                                          {Tabs1, m->TabsCaption()},
                                                          {Tools1, m->ToolCaption()},
                                                          {Spelling1, m->SpellCheckCaption()},
                                                          {Help1, m->HelpCaption()}};
    for (const auto& [item, caption] : captions) item->SetCaption(caption);
}

// Installed as the application's hint handler while the window is open, so it also gets hints of
// controls outside this form. The long part of the hint goes to the first panel; an empty hint
// clears it.
void TwwRichEditForm::ShowHintInStatus(TObject*) {
    StatusBar->Panels()->Items(0)->SetText(GetLongHint(Application->Hint()));
}

void TwwRichEditForm::ShowStatusKeys() {
    TwwDBRichEditIntl* t = RichTexts();
    // The low bit of GetKeyState is the toggle state of a lock key; the high bit would only tell
    // whether the key is held down.
    StatusBar->Panels()->Items(1)->SetText((GetKeyState(VK_CAPITAL) & 1) ? t->CAPLockCaption()
                                                                         : AnsiString());
    StatusBar->Panels()->Items(2)->SetText((GetKeyState(VK_NUMLOCK) & 1) ? t->NUMLockCaption()
                                                                         : AnsiString());
}

// ---------------------------------------------------------------- state

void TwwRichEditForm::UpdateControls() {
    // Reads the copy's selection and writes the result to buttons, boxes, menus and ruler. It runs
    // on every caret move and edit, so it must stay cheap and must not change the text. The guard
    // covers calls before Prepare has created the copy.
    if (!RichEdit1) return;
    const TRichCharFormat f = RichEdit1->SelCharFormat();
    const TRichParaFormat p = RichEdit1->SelParaFormat();
    BoldButton->SetDown(f.Bold);
    UnderlineButton->SetDown(f.Underline);
    ItalicButton->SetDown(f.Italic);
    BulletButton->SetDown(p.Numbering != rnNone);
    switch (p.Alignment) {
    // Only the matching button is pressed. Nothing here releases the other three, so they have to
    // share a speed button group that does it.
    case raLeft: LeftButton->SetDown(true); break;
    case raCenter: CenterButton->SetDown(true); break;
    case raRight: RightButton->SetDown(true); break;
    case raJustify: JustifyButton->SetDown(true); break;
    }
    HighlightButton->SetDown(RichEdit1->GetSelBackColor() == RichEdit1->HighlightColor());

    // A box that shows the value already (the one being typed in) keeps its
    // text and its caret.
    const int name = FontNameCombo->Items()->IndexOf(f.FaceName);
    if (FontNameCombo->Text() != f.FaceName) {
        FontNameCombo->SetItemIndex(name);
        if (name < 0) FontNameCombo->SetText(f.FaceName);
    }
    FontNameCombo->Font()->SetColor(name >= 0 ? clWindowText : clRed);
    // The height is in twips, 20 to a point, and adding 10 rounds to the nearest point: 240 shows
    // as 12, and 210, which is 10.5 points, shows as 11.
    const AnsiString size = IntToStr((f.Height + 10) / 20);
    if (FontSizeCombo->Text() != size) {
        const int sizeIndex = FontSizeCombo->Items()->IndexOf(size);
        // Index -1 clears the choice first, then the size that is not in the list is written as
        // text.
        FontSizeCombo->SetItemIndex(sizeIndex);
        if (sizeIndex < 0) FontSizeCombo->SetText(size);
    }

    const bool writable = !ReadOnly();
    const bool selection = RichEdit1->HasSelection();
    // Some line holds more than its line break: one look at the text, not a
    // walk through the lines (this runs after every key).
    const AnsiString text = RichEdit1->Text();
    const bool anyText = text.find_first_not_of("\r\n") != AnsiString::npos;
    // Pasting depends on the clipboard as well as on the control, so this state can go stale when
    // another program copies something; Edit1Click refreshes it.
    PasteButton->SetEnabled(writable && RichEdit1->CanPasteFromClipboard());
    UndoButton->SetEnabled(RichEdit1->CanUndo());
    RedoButton->SetEnabled(RichEdit1->CanRedo());
    CutButton->SetEnabled(writable && selection);
    CopyButton->SetEnabled(selection);
    FindButton->SetEnabled(anyText);
    // The menu items copy the state just given to the buttons, so the clipboard and undo questions
    // are asked once.
    Paste1->SetEnabled(PasteButton->Enabled());
    Undo1->SetEnabled(UndoButton->Enabled());
    Redo1->SetEnabled(RedoButton->Enabled());
    Cut1->SetEnabled(CutButton->Enabled());
    Clear1->SetEnabled(writable && selection);
    Copy1->SetEnabled(selection);
    SelectAll1->SetEnabled(anyText);
    Find1->SetEnabled(anyText);
    // Finding again needs a search text from an earlier find.
    FindNext1->SetEnabled(RichEdit1->HasFindText());
    Replace1->SetEnabled(writable && !text.empty());
    BulletStyle1->SetChecked(p.Numbering != rnNone);
    if (RulerPanel) RulerPanel->UpdateMarkers();
}

void TwwRichEditForm::LayoutControls() {
    if (!RichEdit1) return;
    // The editing control does not paint while it moves; it paints again
    // whether or not the layout went through.
    const bool painting = RichEdit1->HandleAllocated();
    // Sent only when the window handle exists already, since there is nothing to hold back
    // otherwise. The same flag makes sure that painting is switched on again exactly when it was
    // switched off.
    if (painting) SendMessage(RichEdit1->Handle(), WM_SETREDRAW, 0, 0);
    bool failed = false;
    try {
        const int ppi = Screen ? Screen->PixelsPerInch() : 96;
        // A ruler tied to the window follows its width. With printer width the ruler keeps the
        // size that page setup gave it.
        if (!RichEdit1->UsesPrinterWidth()) {
            RulerPanel->SetWidth(Width() - 8);
            RulerPanel->ComputeRect();
        }
        // Stacks the visible bars from the top, each under its separator with 2 pixels between
        // their tops; a hidden bar adds nothing. A tool bar 30 high and a format bar 28 high put
        // the ruler's line at 62.
        int top = 0;
        if (Toolbar->Visible()) {
            ToolBarBevel->SetTop(top);
            Toolbar->SetTop(top + 2);
            top += Toolbar->Height() + 2;
        }
        if (FormatBar->Visible()) {
            FormatBarBevel->SetTop(top);
            FormatBar->SetTop(top + 2);
            top += FormatBar->Height() + 2;
        }
        if (RulerPanel->Visible()) {
            RulerBevel->SetTop(top);
            RulerPanel->SetTop(top + 2);
            top += RulerPanel->Height() + 2;
        }
        // The first panel takes the width that the fixed panels leave, and never less than zero in
        // a very narrow window.
        StatusBar->Panels()->Items(0)->SetWidth(std::max(0, Width() - ScaleByPixelsPerInch(90, ppi)));
        const int statusHeight = StatusBar->Visible() ? StatusBar->Height() : 0;
        // The text gets the height between the bars and the status bar. The lower bound of zero
        // keeps a window shorter than its bars from producing a negative height.
        RichEdit1->SetBounds(0, top, Width() - 8, std::max(0, ClientHeight() - statusHeight - top));
        // Half the marker's width is taken off so that its middle, not its left edge, can reach
        // the right end of the ruler. The limit is set before UpdateMarkers places the markers.
        RulerPanel->RightMarker->SetMaxValue(RulerPanel->RulerRect().Right -
                                             RulerPanel->RightMarker->Width() / 2);
        RulerPanel->UpdateMarkers();
        StatusBar->SetBounds(0, RichEdit1->Top() + RichEdit1->Height(), RichEdit1->Width(),
                             StatusBar->Height());
        RichEdit1->UpdateFormatRect();
        if (RichEdit1->UsesPrinterWidth()) {
            // The page keeps its width whatever the window's: a change of
            // the control's width makes it lay its lines out again.
            RichEdit1->SetWidth(RichEdit1->Width() + 1);
            RichEdit1->SetWidth(RichEdit1->Width() - 1);
        }
        RulerPanel->Invalidate();
    } catch (const Exception&) {
        // Only noted here: painting has to be switched on again before the message box opens, or
        // the text would stay blank behind it.
        failed = true;
    }
    if (painting) {
        SendMessage(RichEdit1->Handle(), WM_SETREDRAW, 1, 0);
        RichEdit1->Invalidate();
    }
    if (failed)
        MessageDlg("No se puede ajustar el texto al nuevo tama\xF1o de la ventana", mtError, {mbOK}, 0);
}

void TwwRichEditForm::FormResize(TObject*) { LayoutControls(); }

// ---------------------------------------------------------------- closing

void TwwRichEditForm::FormCloseQuery(TObject*, bool& CanClose) {
    // Turns each way of closing into mrOk or mrCancel. An mrOk that is already set, as
    // SaveExit1Click does, passes without a question.
    if (ModalResult() == mrOk) return;
    // With this option a close that came in as cancel, from Exit1Click or Escape for example, is
    // changed to mrOk, so the changes are kept without asking.
    if (RichEdit1->EditorOptions().Contains(reoNoConfirmation)) {
        SetModalResult(mrOk);
        return;
    }
    if (RichEdit1->Modified() && !ReadOnly()) {
        switch (MessageDlg(DefaultIntl->UserMessages()->RichEditExitWarning(), mtConfirmation,
                           {mbYes, mbNo, mbCancel}, 0)) {
        // Yes keeps the changes, No drops them, and Cancel or closing the box leaves the window
        // open.
        case mrYes: SetModalResult(mrOk); break;
        case mrNo: SetModalResult(mrCancel); break;
        default: CanClose = false; break;
        }
        return;
    }
    SetModalResult(mrCancel);
}

// Gives back what FormShow borrowed: the application's hint handler and the caller's buttons.
// Clearing the flag and the list lets the form be shown again and keeps a second close from
// restoring old values.
void TwwRichEditForm::FormClose(TObject*, TCloseAction&) {
    if (FHintReplaced && Application) Application->OnHint = FSavedOnHint;
    FHintReplaced = false;
    // The margin a bar without flat buttons took from a caller's button
    // goes back, or each opening would take one more pixel of it.
    for (const TUserButton& u : FUserButtons) {
        u.Button->SetParent(u.Parent);
        // The button goes back hidden, since FormShow had made it visible only for the tool bar.
        u.Button->SetVisible(false);
        u.Button->SetMargin(u.Margin);
    }
    FUserButtons.clear();
}

// Carries the result to the source. DoCloseDialog is called once on each path; text is written
// only for an accepted and modified copy, so OK without changes leaves the record alone.
void TwwRichEditForm::TakeBack(bool Ok) {
    TwwCustomRichEdit* source = SourceRichEdit;
    if (Ok) {
        if (RichEdit1->Modified()) {
            // Editing is started before the field is touched, because the write below is a change
            // to the record.
            source->BeginEdit();
            TField* field = source->GetField();
            // A missing field makes the cast fail as well, so a source without a field takes the
            // other branch and gets the content through the control.
            if (auto* blob = dynamic_cast<TBlobField*>(field)) {
                TwwRichMemoryStream content;
                RichEdit1->Lines()->SaveToStream(content);
                // Saving leaves the stream position at the end; it goes back to the start so that
                // the whole content is read.
                content.SetPosition(0);
                blob->LoadFromStream(content);
            } else {
                // A field that is no blob takes the text through the control,
                // which the post writes back.
                CopyRichEditContent(source, RichEdit1);
            }
            source->DoCloseDialog(this);
            // Set after the closing event, so the source ends up marked as modified whatever
            // happened in that call.
            source->SetModified(true);
        } else {
            source->DoCloseDialog(this);
        }
        // Page settings go back on every OK, even when the text was not modified, because page
        // setup can change them alone. On cancel they are dropped with the copy.
        source->SetPrintMargins(RichEdit1->PrintMargins());
        source->SetPrintPageSize(RichEdit1->PrintPageSize());
    } else {
        source->DoCloseDialog(this);
    }
}

// ---------------------------------------------------------------- keys

void TwwRichEditForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Escape in an open combo list closes the list, not the window.
    for (TComboBox* combo : {FontNameCombo, FontSizeCombo})
        if (combo->DroppedDown()) return;
    // Escape closes only a read-only window or one with the option set, and FormCloseQuery may
    // still ask about changes. Otherwise it undoes the last edit.
    if (ReadOnly() || RichEdit1->EditorOptions().Contains(reoCloseOnEscape)) {
        SetModalResult(mrCancel);
    } else {
        RichEdit1->Undo();
        UpdateControls();
    }
    // Marks the key as handled, so the control does not act on the same Escape again.
    Key = 0;
}

void TwwRichEditForm::FormKeyPress(TObject*, char& Key) {
    if (ReadOnly()) return;
    const TRichCharFormat f = RichEdit1->SelCharFormat();
    switch (Key) {
    case 2:  // Ctrl+B
        StateAtPress = f.Bold;
        BoldButtonClick(BoldButton);
        break;
    case 21:  // Ctrl+U
        StateAtPress = f.Underline;
        UnderlineButtonClick(UnderlineButton);
        break;
    case 9:  // Ctrl+I comes as a tab
        // The Tab key produces the same character 9. The high bit tells whether Ctrl is held;
        // without it the tab goes on into the text.
        if (!(GetKeyState(VK_CONTROL) & 0x8000)) return;
        StateAtPress = f.Italic;
        ItalicButtonClick(ItalicButton);
        break;
    default: return;
    }
    // Reached only by a handled short cut; it keeps the control from receiving the character too.
    Key = 0;
}

void TwwRichEditForm::FormKeyUp(TObject*, WORD& Key, TShiftState Shift) {
    // Ctrl+Z is the Edit menu's short cut, which only brings the controls
    // up to date: the undo comes here, once.
    if (Key == 'Z' && Shift.Contains(ssCtrl)) {
        RichEdit1->Undo();
        UpdateControls();
    }
    // The lock keys may have changed with any key, so their panels are refreshed on each release.
    ShowStatusKeys();
}

// ---------------------------------------------------------------- commands

void TwwRichEditForm::NewButtonClick(TObject*) {
    if (MessageDlg(DefaultIntl->UserMessages()->RichEditClearWarning(), mtConfirmation, {mbOK, mbCancel},
                   0) != mrOk)
        return;
    RichEdit1->Lines()->Clear();
    // Marks the emptied text as a change, so that TakeBack writes it and FormCloseQuery asks about
    // it.
    RichEdit1->SetModified(true);
    UpdateControls();
}

void TwwRichEditForm::LoadButtonClick(TObject*) {
    // The source's handler runs first and can clear this flag to replace the built-in loading. The
    // save, print and save-and-exit commands follow the same pattern, passing the form and the
    // copy.
    bool doDefault = true;
    if (Assigned(SourceRichEdit->OnMenuLoadClick))
        SourceRichEdit->OnMenuLoadClick(this, RichEdit1, doDefault);
    if (!doDefault || !OpenDialog1->Execute()) return;
    TFileStream file(OpenDialog1->FileName(), fmOpenRead);
    RichEdit1->Lines()->LoadFromStream(file);
    RichEdit1->SetFocus();
    UpdateControls();
}

void TwwRichEditForm::SaveAsButtonClick(TObject*) {
    bool doDefault = true;
    if (Assigned(SourceRichEdit->OnMenuSaveAsClick))
        SourceRichEdit->OnMenuSaveAsClick(this, RichEdit1, doDefault);
    if (!doDefault || !SaveDialog1->Execute()) return;
    const AnsiString name = SaveDialog1->FileName();
    // Only an explicit Yes replaces a file that is there.
    if (FileExists(name) &&
        MessageDlg(Format("OK to overwrite %s", {name}), mtConfirmation, {mbYes, mbNo, mbCancel}, 0) != mrYes)
        return;
    // The text filter writes plain text; the control keeps its own mode.
    struct TRestore {
        TwwCustomRichEdit* Edit;
        bool Plain;
        // Restores the mode on every way out, including an exception while the file is created or
        // written.
        ~TRestore() { Edit->SetPlainText(Plain); }
    } restore{RichEdit1, RichEdit1->PlainText()};
    // The filter index counts from 1, so this is the second filter. The mode has to change before
    // the lines are saved.
    if (SaveDialog1->FilterIndex() == 2) RichEdit1->SetPlainText(true);
    TFileStream file(name, fmCreate);
    RichEdit1->Lines()->SaveToStream(file);
}

void TwwRichEditForm::PrintButtonClick(TObject*) {
    bool doDefault = true;
    if (Assigned(SourceRichEdit->OnMenuPrintClick))
        SourceRichEdit->OnMenuPrintClick(this, RichEdit1, doDefault);
    if (!doDefault) return;
    // Prints the copy, with its unsaved edits, under the source's job name.
    if (PrintDialog1->Execute()) RichEdit1->Print(SourceRichEdit->PrintJobName());
}

void TwwRichEditForm::CutButtonClick(TObject*) {
    RichEdit1->CutToClipboard();
    UpdateControls();
}

void TwwRichEditForm::CopyButtonClick(TObject*) {
    RichEdit1->CopyToClipboard();
    // Copying moves no caret and changes no text, so no event would follow; this call lets the
    // paste button see the new clipboard content.
    UpdateControls();
}

void TwwRichEditForm::PasteButtonClick(TObject*) {
    RichEdit1->PasteFromClipboard();
    UpdateControls();
}

void TwwRichEditForm::UndoButtonClick(TObject*) {
    RichEdit1->Undo();
    UpdateControls();
}

void TwwRichEditForm::RedoButtonClick(TObject*) {
    RichEdit1->Redo();
    UpdateControls();
}

// Remembers whether the button was down before the click flips it. The effect and bullet handlers
// apply the opposite of this value, so a button using them needs this mouse handler as well.
void TwwRichEditForm::StateButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
    if (auto* b = dynamic_cast<TSpeedButton*>(Sender)) StateAtPress = b->Down();
}

// Kind 0 is bold, 1 italic and 2 underline. With bold text the button was down at the press, so
// the effect is switched off. Callers that are not a mouse click must set StateAtPress first, or a
// value left from another button would decide.
void TwwRichEditForm::EffectClick(int Kind, TSpeedButton*) {
    RichEdit1->SetSelEffect(Kind, !StateAtPress);
    UpdateControls();
}

void TwwRichEditForm::BoldButtonClick(TObject*) { EffectClick(0, BoldButton); }
void TwwRichEditForm::ItalicButtonClick(TObject*) { EffectClick(1, ItalicButton); }
void TwwRichEditForm::UnderlineButtonClick(TObject*) { EffectClick(2, UnderlineButton); }

void TwwRichEditForm::ColorButtonClick(TObject*) {
    // The button's place is relative to its bar, so the bar converts it to the screen coordinates
    // the menu needs; the menu opens right under the button.
    const TPoint at = ColorButton->Parent()->ClientToScreen(
        TPoint(ColorButton->Left() - 1, ColorButton->Top() + ColorButton->Height()));
    PopupMenu1->Popup(at.x, at.y);
}

void TwwRichEditForm::ColorItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    TRichCharFormat f;
    f.AutoColor = false;
    // System colours are resolved to a plain RGB value here, since the text keeps a fixed colour.
    f.Color = ColorToRGB(static_cast<TColor>(item->Tag()));
    RichEdit1->BeginEdit();
    // The mask limits the change to the colour, so the other members of the freshly made format
    // don't reach the text.
    RichEdit1->SetSelCharFormat(f, cmColor);
    RichEdit1->SetModified(true);
    UpdateControls();
}

// Serves three buttons and tells them apart by the sender; anything other than the centre or right
// button means left.
void TwwRichEditForm::AlignButtonClick(TObject* Sender) {
    TwwRichEditParagraphDlg* t = RichTexts()->ParagraphDialog();
    const AnsiString text = Sender == CenterButton  ? t->AlignCenter()
                            : Sender == RightButton ? t->AlignRight()
                                                    : t->AlignLeft();
    // The alignment travels as its language text, the same text the paragraph dialog lists. The
    // flag names the alignment alone, so the zeros after it change no indent or spacing.
    RichEdit1->SetParagraphFormat(wwpmAlignment, text, false, 0, 0, 0, 0, nullptr, 0, 0, 0, 0);
    UpdateControls();
}

void TwwRichEditForm::JustifyButtonClick(TObject*) {
    RichEdit1->SetParagraphFormat(wwpmAlignment, RichTexts()->ParagraphDialog()->AlignJustify(), false, 0, 0,
                                  0, 0, nullptr, 0, 0, 0, 0);
    UpdateControls();
}

// Like the text effects, it applies the opposite of the state at the press, so BulletStyle1Click
// sets that state before it calls this.
void TwwRichEditForm::BulletButtonClick(TObject*) {
    RichEdit1->SetBullets(!StateAtPress);
    UpdateControls();
}

void TwwRichEditForm::HighlightButtonClick(TObject*) {
    RichEdit1->BeginEdit();
    // Unlike the bullet button, this reads the button's state after the click: down applies the
    // highlight colour, up passes -1 in place of a colour.
    RichEdit1->SetSelBackColor(HighlightButton->Down() ? RichEdit1->HighlightColor()
                                                       : static_cast<TColor>(-1));
    UpdateControls();
}

void TwwRichEditForm::FontNameComboChange(TObject*) {
    const AnsiString name = FontNameCombo->Text();
    if (name.empty()) return;
    // A face equal to the selection's is skipped, so it neither starts an edit nor marks the text
    // as modified.
    if (name != RichEdit1->SelCharFormat().FaceName) {
        TRichCharFormat f;
        f.FaceName = name;
        // The character set is taken from the new font and changed together with the face, so that
        // the two fit each other.
        f.Charset = RichEdit1->GetFontCharset(name);
        RichEdit1->BeginEdit();
        RichEdit1->SetSelCharFormat(f, cmFace | cmCharset);
        RichEdit1->SetModified(true);
    }
}

// A face shown in red because no font has it turns black while the list is open.
void TwwRichEditForm::FontNameComboDropDown(TObject*) { FontNameCombo->Font()->SetColor(clBlack); }

void TwwRichEditForm::FontSizeComboChange(TObject*) {
    const AnsiString text = FontSizeCombo->Text();
    if (text.empty()) return;
    int size = 0;
    // Half-typed or unusable text such as a letter, 0 or 10.5 is ignored and the old size stays.
    // Typing 12 applies 1 and then 12, as each key brings a change.
    if (!TryStrToInt(text, size) || size <= 0) return;
    // A size beyond what the control takes is its largest.
    TRichCharFormat f;
    f.Height = RichFontHeight(size);
    RichEdit1->BeginEdit();
    RichEdit1->SetSelCharFormat(f, cmSize);
    RichEdit1->SetModified(true);
}

// A face or size chosen from a combo's list sends the focus back to the
// text. One being typed keeps it: each key applies what the box holds so
// far, and the next key must reach the box, not replace the selected text.
void TwwRichEditForm::FontComboClick(TObject*) { RichEdit1->SetFocus(); }

void TwwRichEditForm::SpellButtonClick(TObject*) { RichEdit1->SpellCheck(); }

void TwwRichEditForm::Paragraph1Click(TObject*) {
    // Only an accepted dialog changes the indents, so the ruler is left alone after a cancel.
    if (RichEdit1->ExecuteParagraphDialog()) RulerPanel->UpdateMarkers();
}

void TwwRichEditForm::Tabs1Click(TObject*) { RichEdit1->ExecuteTabDialog(); }

void TwwRichEditForm::BulletStyle1Click(TObject*) {
    // A menu click has no mouse press on the button, so the present state is taken from the
    // selected paragraph.
    StateAtPress = RichEdit1->SelParaFormat().Numbering != rnNone;
    BulletButtonClick(BulletButton);
}

void TwwRichEditForm::SaveExit1Click(TObject*) {
    bool doDefault = true;
    if (Assigned(SourceRichEdit->OnMenuSaveAndExitClick))
        SourceRichEdit->OnMenuSaveAndExitClick(this, RichEdit1, doDefault);
    if (!doDefault) return;
    FClosingWithOk = true;
    // FormCloseQuery lets mrOk through, so this way out asks nothing.
    SetModalResult(mrOk);
}

// Asks to leave with cancel, but FormCloseQuery has the last word: it may ask about changes or
// turn the result into mrOk.
void TwwRichEditForm::Exit1Click(TObject*) { SetModalResult(mrCancel); }

void TwwRichEditForm::Clear1Click(TObject*) {
    // Removes the selected text only; NewButtonClick is the command that empties the whole text.
    RichEdit1->ClearSelection();
    UpdateControls();
}

void TwwRichEditForm::SelectAll1Click(TObject*) {
    RichEdit1->SelectAll();
    UpdateControls();
}

// Refreshes the items when the menu is used, because the clipboard may have changed in another
// program since the last update.
void TwwRichEditForm::Edit1Click(TObject*) { UpdateControls(); }

// Flips a bar and takes its separator and check mark along, then lays out the window again so the
// text moves into or out of the freed space. The status bar has no separator and passes null.
void TwwRichEditForm::ToggleBar(TControl* Bar, TControl* Bevel, TMenuItem* Item) {
    Bar->SetVisible(!Bar->Visible());
    if (Bevel) Bevel->SetVisible(Bar->Visible());
    Item->SetChecked(Bar->Visible());
    LayoutControls();
}

void TwwRichEditForm::Toolbar1Click(TObject*) { ToggleBar(Toolbar, ToolBarBevel, Toolbar1); }
void TwwRichEditForm::FormatBar1Click(TObject*) { ToggleBar(FormatBar, FormatBarBevel, FormatBar1); }
void TwwRichEditForm::StatusBar1Click(TObject*) { ToggleBar(StatusBar, nullptr, StatusBar1); }
void TwwRichEditForm::Ruler1Click(TObject*) { ToggleBar(RulerPanel, RulerBevel, Ruler1); }

// ---------------------------------------------------------------- the colour menu

void TwwRichEditForm::MeasureColorItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
    const AnsiString caption = static_cast<TMenuItem*>(Sender)->Caption();
    // One pixel is kept above and below the text. The extra 45 in the width makes room for the
    // colour swatch, which DrawColorItem paints from 3 to 43.
    Height = ACanvas->TextHeight(caption) + 2;
    Width = ACanvas->TextWidth(caption) + 45;
}

// Paints background, swatch and caption in that order, since the background fill covers the whole
// row. Measure and draw share their distances, so a change of the swatch needs both.
void TwwRichEditForm::DrawColorItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected) {
    auto* item = static_cast<TMenuItem*>(Sender);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Selected ? clHighlight : clBtnFace);
    ACanvas->FillRect(ARect);
    ACanvas->Font()->SetColor(Selected ? clHighlightText : clWindowText);
    const TRect swatch(ARect.Left + 3, ARect.Top + 2, ARect.Left + 43, ARect.Bottom - 2);
    ACanvas->Brush()->SetColor(static_cast<TColor>(item->Tag()));
    ACanvas->FillRect(swatch);
    // The brush still holds the swatch colour; a clear style keeps it from being painted behind
    // the caption.
    ACanvas->Brush()->SetStyle(bsClear);
    const AnsiString caption = item->Caption();
    ACanvas->TextOut(swatch.Right + 3, ARect.Top + (ARect.Height() - ACanvas->TextHeight(caption)) / 2,
                     caption);
}

// ---------------------------------------------------------------- dialogs of the control

void TwwRichEditForm::FindButtonClick(TObject*) {
    RichEdit1->ExecuteFindDialog();
    // A first search makes a search text available, which lets this update enable FindNext1.
    UpdateControls();
}

void TwwRichEditForm::FindNext1Click(TObject*) {
    RichEdit1->FindNext();
    UpdateControls();
}

void TwwRichEditForm::Replace1Click(TObject*) {
    RichEdit1->ExecuteReplaceDialog();
    UpdateControls();
}

void TwwRichEditForm::Font1Click(TObject*) {
    RichEdit1->ExecuteFontDialog();
    UpdateControls();
}

void TwwRichEditForm::PageSetup1Click(TObject*) {
    auto* dialog = NewComponent<TwwPageSetupDialog>(this);
    struct TFree {
        TwwPageSetupDialog* Dialog;
        // Frees the dialog on the cancel return as well as at the end, instead of leaving one more
        // owned by the form at each use.
        ~TFree() { Dialog->Free(); }
    } free{dialog};
    dialog->SetRichEdit(RichEdit1);
    if (!dialog->Execute()) return;
    if (RichEdit1->UsesPrinterWidth()) {
        // The page's width changed: the ruler takes it, and the right indent
        // stays where the right marker stands.
        RulerPanel->FitToPrinterWidth(RichEdit1);
        RulerPanel->UpdateMarkers();
        // Comes last, because it takes the indent from the marker's place, which the fitted ruler
        // and UpdateMarkers have just settled.
        RulerPanel->MarkerDropped(RulerPanel->RightMarker);
    } else {
        RichEdit1->UpdateFormatRect();
    }
    // Needed in both cases: it renews the right marker's limit for the ruler and, with printer
    // width, makes the control break its lines again.
    LayoutControls();
}
