/*
 * Implements a navigator panel whose buttons drive a data set: moving, editing, saving bookmarks
 * and opening helper dialogs. A click runs the button's action on the data set behind the
 * navigator's data source. Changes in that data set return through the data link, which asks the
 * buttons to work out anew whether they are enabled. The button list stores no buttons of its own
 * but reads the navigator's child controls, so control order is button order. Layout is held back
 * while an update count is above zero, during loading and during destruction. StartNavigatorUnit
 * must run before the shared glyphs and registered classes are needed.
 */
#include "dataaware/wwDBNavigator.h"

#include <algorithm>

#include "dataaware/Wwintl.h"
#include "dataaware/wwDialog.h"
#include "dataaware/wwframe.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwidlg.h"
#include "platform/db/DB.h"
#include "platform/db/DataSet.h"
#include "platform/gfx/ImageList.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timers.h"

// NavStyleName indexes this table with the enum value and cuts off the first three letters, so
// order and prefix both matter. The stripped names also lead to glyph resources, hint properties,
// dialog classes and default component names, which must be kept in step when a style is renamed.
ZELMOR_IMPLEMENT_ENUM(TwwNavButtonStyle, "nbsFirst", "nbsPrior", "nbsNext", "nbsLast", "nbsInsert",
                      "nbsDelete", "nbsEdit", "nbsPost", "nbsCancel", "nbsRefresh", "nbsPriorPage",
                      "nbsNextPage", "nbsSaveBookmark", "nbsRestoreBookmark", "nbsFilterDialog",
                      "nbsRecordViewDialog", "nbsLocateDialog", "nbsSearchDialog", "nbsCustom")
ZELMOR_IMPLEMENT_ENUM(TwwNavOption, "noConfirmDelete", "noUseInternationalText")
ZELMOR_IMPLEMENT_ENUM(TwwNavAutoSizeStyle, "asSizeNavigator", "asSizeNavButtons", "asNone")
ZELMOR_IMPLEMENT_ENUM(TwwNavLayout, "nlHorizontal", "nlVertical")

ZELMOR_IMPLEMENT_CLASS(TwwNavRepeatInterval, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TwwNavButton, TwwSpeedButton)
ZELMOR_IMPLEMENT_CLASS(TwwNavButtons, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwNavDataLink, TDataLink)
ZELMOR_IMPLEMENT_COMPONENT(TwwDBNavigator, TwwCustomTransparentPanel)

const TwwNavButtonNavStylesEx wwNavigationStyles{
    nbsFirst, nbsPrior,  nbsNext,    nbsLast,      nbsInsert,   nbsDelete,       nbsEdit,
    nbsPost,  nbsCancel, nbsRefresh, nbsPriorPage, nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark};
// A style listed here needs a dialog class called "Tww" plus the style's stripped name, and
// StyleFromDialogClassName keeps the same four styles in a list of its own.
const TwwNavButtonNavStylesEx wwDialogStyles{nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog,
                                             nbsSearchDialog};
// Holding the mouse down on one of these styles repeats the click. The others act once per click,
// so a held button cannot insert or delete record after record.
const TwwNavButtonNavStylesEx wwRepeatingStyles{nbsFirst, nbsPrior,     nbsNext,
                                                nbsLast,  nbsPriorPage, nbsNextPage};

namespace {

const char* const ParentNotDefined = "Parent propety of TwwNavButton not defined";

// Holds two images per style, enabled then disabled, in enum order. AssignDefaultGlyph relies on
// that order when it computes an index.
std::unique_ptr<TCustomImageList> GlyphList;
// Counts nested starts, so that several users can start and finish the unit and the glyphs live
// until the last of them finishes.
int UnitStarts = 0;

}  // namespace

// Turns nbsFirst into "First". The at() call throws for a value beyond the table instead of
// reading past its end.
AnsiString NavStyleName(TwwNavButtonStyle Style) {
    return TypeInfoOf(static_cast<TwwNavButtonStyle*>(nullptr)).EnumNames.at(size_t(Style)).substr(3);
}

// Reverses DialogClassFromStyle: "TwwFilterDialog" loses three letters, becomes "nbsFilterDialog"
// and matches that style, ignoring case. On a false return Style is untouched, which SetDialog
// depends on.
bool StyleFromDialogClassName(std::string_view ClassName, TwwNavButtonStyle& Style) {
    if (ClassName.size() <= 3) return false;
    AnsiString Wanted = "nbs" + AnsiString(ClassName.substr(3));
    for (TwwNavButtonStyle S : {nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog}) {
        if (AnsiSameText("nbs" + NavStyleName(S), Wanted)) {
            Style = S;
            return true;
        }
    }
    return false;
}

// Looks the class up by name in the class registry, so a dialog can be opened only if its class
// was registered. GetDialog treats a null result as "no dialog".
const TClassInfo* DialogClassFromStyle(TwwNavButtonStyle Style) {
    if (!wwDialogStyles.Contains(Style)) return nullptr;
    return GetClass("Tww" + NavStyleName(Style));
}

// Works through published properties instead of a common interface: a search dialog receives the
// data set itself in SearchTable, other dialogs receive the data source. A dialog without a
// matching object property is left alone.
void AssignDialogDataSource(TwwCustomDialog* Dialog, TDataSource* DataSource) {
    if (!Dialog) return;
    const bool Search = dynamic_cast<TwwSearchDialog*>(Dialog) != nullptr;
    const char* Name = Search ? "SearchTable" : "DataSource";
    if (!IsPublishedProp(Dialog, Name) || PropType(Dialog, Name) != tkClass) return;
    TObject* Value = DataSource;
    if (Search) Value = DataSource ? DataSource->DataSet() : nullptr;
    SetObjectProp(Dialog, Name, Value);
}

TCustomImageList* NavigatorGlyphs() { return GlyphList.get(); }

void StartNavigatorUnit() {
    if (UnitStarts++ > 0) return;
    RegisterClasses({&TwwNavButton::StaticClassInfo(), &TwwDBNavigator::StaticClassInfo(),
                     &TwwSearchDialog::StaticClassInfo()});
    GlyphList = std::make_unique<TCustomImageList>(nullptr, 18, 18);
    // The loop stops before nbsCustom because a custom button has no stock picture; the style must
    // therefore stay last in the enum.
    for (int S = nbsFirst; S < nbsCustom; ++S) {
        AnsiString Name = "WW_DBN_" + AnsiUpperCase(NavStyleName(TwwNavButtonStyle(S)));
        for (const char* State : {"_ENABLED", "_DISABLED"}) {
            TBitmap Picture;
            Picture.LoadFromResourceName(Name + State);
            // The bottom-left pixel is the transparent colour.
            TColor Mask = Picture.Height() > 0 ? Picture.Canvas()->Pixel(0, Picture.Height() - 1) : clNone;
            GlyphList->AddMasked(&Picture, Mask);
        }
    }
}

void FinishNavigatorUnit() {
    // An unmatched finish is ignored, so the count cannot go below zero. With two starts, the
    // first finish only lowers the count to 1 and the second releases the list.
    if (UnitStarts == 0 || --UnitStarts > 0) return;
    GlyphList.reset();
}

// ---------------------------------------------------------------------------
// TwwNavRepeatInterval
// ---------------------------------------------------------------------------

void TwwNavRepeatInterval::DescribeProperties(TPropertyTable& T) {
    using C = TwwNavRepeatInterval;
    T.Property("InitialDelay", &C::InitialDelay, &C::SetInitialDelay).Default(500);
    T.Property("Interval", &C::Interval, &C::SetInterval).Default(100);
}

// Copies the fields directly when the source is of the same type; anything else goes to the base
// class, which decides what to do with a foreign source.
void TwwNavRepeatInterval::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwNavRepeatInterval*>(Source)) {
        FInitialDelay = S->FInitialDelay;
        FInterval = S->FInterval;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwNavButton
// ---------------------------------------------------------------------------

TwwNavButton::TwwNavButton(TComponent* AOwner) : TwwSpeedButton(AOwner) {}

// The timer's handler holds a pointer to this button, so the timer has to go before the rest of
// the button does.
TwwNavButton::~TwwNavButton() { StopRepeatTimer(); }

void TwwNavButton::DescribeProperties(TPropertyTable& T) {
    using C = TwwNavButton;
    TControl::PublishStandard(T, {"Visible"});
    T.Property("Dialog", &C::Dialog, &C::SetDialog);
    T.PropertyOf<C>(
        "Index", [](C& X) { return X.GetIndex(); }, [](C& X, int V) { X.SetIndex(V); });
    T.Property("LineBreak", &C::LineBreak, &C::SetLineBreak).Default(false);
    T.Property("Style", &C::Style, &C::SetStyle);
    T.Event("OnAfterCreateDialog", &C::OnAfterCreateDialog);
    T.Event("OnRowChanged", &C::OnRowChanged);
    T.Event("OnUpdateState", &C::OnUpdateState);
}

// Reports -1 while the stock glyph is in use, although the base class then holds a real index into
// the shared list. Callers use -1 to tell stock glyphs from images the user picked.
int TwwNavButton::GetImageIndex() const { return FUsesSharedGlyphs ? -1 : TwwSpeedButton::GetImageIndex(); }

// Setting -1 means "back to the stock glyph". Any other index refers to the navigator's own image
// list, so the button is switched to that list too, or to none if it has no navigator yet.
void TwwNavButton::SetImageIndex(int Value) {
    if (Value == -1) {
        AssignDefaultGlyph();
        return;
    }
    FUsesSharedGlyphs = false;
    TwwSpeedButton::SetImageIndex(Value);
    TwwDBNavigator* Nav = dynamic_cast<TwwDBNavigator*>(Parent());
    SetImages(Nav ? Nav->ImageList() : nullptr);
}

void TwwNavButton::AssignDefaultGlyph() {
    // While loading, the style may not have been read yet, so the choice of glyph waits for
    // Loaded.
    if (FStyle == nbsCustom || IsLoadingComponent(this)) return;
    FUsesSharedGlyphs = true;
    SetImages(NavigatorGlyphs());
    // Each style owns a pair of neighbouring images, so nbsPrior, second in the enum, starts at 2
    // * 1 = 2 and uses images 2 and 3. SetNumGlyphs(2) tells the button about the pair.
    TwwSpeedButton::SetImageIndex(2 * int(FStyle));
    SetNumGlyphs(2);
}

void TwwNavButton::Loaded() {
    // The base call comes first because it ends the loading state; before that, AssignDefaultGlyph
    // would return without doing anything.
    TwwSpeedButton::Loaded();
    SetImageIndex(FUsesSharedGlyphs ? -1 : TwwSpeedButton::GetImageIndex());
}

// Buttons made by TwwNavButtons::Add carry a direct pointer to their list. The others find it
// through their parent, and without a navigator as parent the call throws.
TwwNavButtons* TwwNavButton::GetButtons() const {
    if (FButtons) return FButtons;
    auto* Nav = dynamic_cast<TwwDBNavigator*>(Parent());
    if (!Nav) throw EInvalidOperation(ParentNotDefined);
    return Nav->Buttons();
}

TwwDBNavigator* TwwNavButton::GetNavigator() const { return GetButtons()->GetNavigator(); }

// The index is not stored but found by searching the list, so it follows from the control order
// and changes when other buttons are moved or removed.
int TwwNavButton::GetIndex() const {
    TwwNavButtons* List = GetButtons();
    for (int I = 0; I < List->Count(); ++I)
        if (List->GetItem(I) == this) return I;
    throw EInvalidOperation("Button parameter of RetrieveIndex not in Buttons list");
}

// Moving a button means changing its z-order. This works because CMControlListChange admits only
// navigator buttons, which makes z-order position and button index the same number. Without a
// parent the call does nothing.
void TwwNavButton::SetIndex(int Value) {
    if (!Parent()) return;
    TwwNavButtons* List = GetButtons();
    // Out-of-range values are pulled to the nearest end: with three buttons, 9 becomes 2 and -4
    // becomes 0. The inner max keeps the upper bound at 0 when the list is empty, as clamp needs
    // bounds in order.
    Value = std::clamp(Value, 0, std::max(0, List->Count() - 1));
    SetZOrderPosition(Value);
    if (!IsLoadingComponent(this) && List->UpdateCount() == 0) List->Relayout();
}

void TwwNavButton::SetLineBreak(bool Value) {
    if (FLineBreak == Value) return;
    FLineBreak = Value;
    if (!IsLoadingComponent(this) && Parent() && GetButtons()->UpdateCount() == 0) GetButtons()->Relayout();
}

// The glyph follows the style only if the button has no image of its own. There is no early return
// for an equal value, so setting the same style again refreshes glyph, hint and enabled state.
void TwwNavButton::SetStyle(TwwNavButtonStyle Value) {
    FStyle = Value;
    if (GetImageIndex() == -1) AssignDefaultGlyph();
    if (!IsLoadingComponent(this) && Parent()) {
        SetHint(GetDefaultHint());
        UpdateState(ucAll);
    }
}

void TwwNavButton::SetDialog(TwwCustomDialog* Value) {
    if (FDialog == Value) return;
    if (FDialog) {
        TwwCustomDialog* Old = FDialog;
        // The field is cleared before the old dialog is freed, so nothing called during Free can
        // reach it through this button. Only a dialog owned by the button is freed; those made by
        // GetDialog belong to the navigator or the data set and are merely let go.
        FDialog = nullptr;
        if (Old->Owner() == this) Old->Free();
        else Old->RemoveFreeNotification(this);
    }
    FDialog = Value;
    if (Value) {
        Value->FreeNotification(this);
        // A dialog class that names no dialog style leaves the style as it was.
        TwwNavButtonStyle S;
        if (StyleFromDialogClassName(Value->ClassName(), S)) SetStyle(S);
    }
    if (Parent()) UpdateState(ucAll);
}

// Drops the pointer when the dialog is destroyed from elsewhere. It relies on the FreeNotification
// calls in SetDialog and GetDialog.
void TwwNavButton::Notification(TComponent* AComponent, TOperation Operation) {
    TwwSpeedButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDialog) FDialog = nullptr;
}

// A null parent is let through, since that is how a control is taken off its parent. EAbort is the
// silent exception, so the user sees the message box and no second error.
void TwwNavButton::SetParent(TWinControl* AParent) {
    if (AParent && !dynamic_cast<TwwDBNavigator*>(AParent)) {
        MessageDlg("Parent of TwwNavButton must be TwwDBNavigator", mtError, {mbOK}, 0);
        throw EAbort("");
    }
    TwwSpeedButton::SetParent(AParent);
}

// An existing hint is kept unless noUseInternationalText is set, in which case the text from
// DefaultIntl replaces it. That text is found by property name, for example "FirstHint" for
// nbsFirst; if there is no such property, the current hint stays. Custom buttons keep their own
// text in either case.
AnsiString TwwNavButton::GetDefaultHint() {
    AnsiString Text = Hint();
    TwwDBNavigator* Nav = GetNavigator();
    if (!Text.empty() && !Nav->Options().Contains(noUseInternationalText)) return Text;
    if (FStyle == nbsCustom) return Text;
    TObject* Hints = DefaultIntl->Navigator()->Hints();
    AnsiString Prop = NavStyleName(FStyle) + "Hint";
    if (IsPublishedProp(Hints, Prop)) Text = GetStrProp(Hints, Prop);
    // The texts of the two page buttons take the number of records to move. The filled-in text is
    // also stored as the hint, so for these styles the getter has a side effect.
    if (FStyle == nbsPriorPage || FStyle == nbsNextPage) {
        Text = Format(Text, {Nav->MoveBy()});
        SetHint(Text);
    }
    return Text;
}

// Event handlers run first and the built-in rules second. If a handler changed Enabled, its
// decision stands and the rules are skipped; custom buttons depend on handlers alone, as they have
// no rule.
void TwwNavButton::UpdateState(TwwUpdateCause Cause) {
    const bool Before = Enabled();
    TwwDBNavigator* Nav = GetNavigator();
    if (Assigned(OnUpdateState)) {
        try {
            OnUpdateState(Nav, this, Cause);
        } catch (const std::exception&) {
            // A failing handler leaves the button as it left it.
            return;
        }
    }
    if (Cause == ucDataChange && Assigned(OnRowChanged)) OnRowChanged(this);
    if (Enabled() != Before || FStyle == nbsCustom) return;
    TDataSet* DataSet = Nav->GetDataSet(false);
    if (!DataSet) {
        SetEnabled(false);
        return;
    }
    TDataLink* Link = Nav->FDataLink.get();
    // Nav->Enabled() is part of the condition so that a data event cannot switch a button back on
    // while the whole navigator is disabled.
    const bool A = Link->Active() && Nav->Enabled();
    const bool Editing = Link->Editing();
    bool On = Enabled();
    switch (FStyle) {
    case nbsFirst:
    case nbsPrior:
    case nbsPriorPage: On = A && !DataSet->Bof(); break;
    case nbsNext:
    case nbsLast:
    case nbsNextPage: On = A && !DataSet->Eof(); break;
    case nbsInsert:
    case nbsRefresh: On = A && DataSet->CanModify(); break;
    // Bof and Eof are both true at once when the data set is empty, and then there is nothing to
    // delete.
    case nbsDelete: On = A && DataSet->CanModify() && !(DataSet->Bof() && DataSet->Eof()); break;
    case nbsEdit: On = A && DataSet->CanModify() && !Editing; break;
    case nbsPost:
    case nbsCancel: On = A && DataSet->CanModify() && Editing; break;
    case nbsSaveBookmark: On = A; break;
    case nbsRestoreBookmark:
        // Starting or ending an edit does not change whether a bookmark exists, so the button
        // keeps its state and the lookup is spared.
        if (Cause == ucEditingChange) return;
        {
            TBookmark Saved = Nav->SaveBookmark(DataSet, false);
            On = !Saved.empty() && A;
        }
        break;
    case nbsFilterDialog:
    case nbsRecordViewDialog:
    case nbsLocateDialog:
    // Without a dialog the button stays usable, because GetDialog can create one on the click. An
    // assigned dialog must already lead to a data set.
    case nbsSearchDialog: On = A && (!FDialog || FDialog->GetPrimaryDataSet() != nullptr); break;
    case nbsCustom: break;
    }
    SetEnabled(On);
}

// Returns the assigned dialog, else adopts a matching one found in the container, else creates
// one. Null means the style has no dialog, the class is not registered, or the form is being
// designed, where none is made.
TwwCustomDialog* TwwNavButton::GetDialog(TDataSet* DataSet) {
    if (!wwDialogStyles.Contains(FStyle)) return nullptr;
    if (FDialog) return FDialog;
    if (IsDesigningComponent(this)) return nullptr;
    TwwDBNavigator* Nav = GetNavigator();
    // A filter dialog is owned by the data set and not by the navigator, so a second navigator on
    // the same data set can find and share it.
    TComponent* Container = FStyle == nbsFilterDialog ? static_cast<TComponent*>(DataSet) : Nav;
    const TClassInfo* Class = DialogClassFromStyle(FStyle);
    if (!Container || !Class) return nullptr;
    for (int I = 0; I < Container->ComponentCount(); ++I) {
        auto* D = dynamic_cast<TwwCustomDialog*>(Container->Components(I));
        if (D && D->GetPrimaryDataSet() == DataSet && D->InheritsFrom(*Class)) {
            // The field is set directly and not through SetDialog, which would change the style
            // and update the button in the middle of a click or lookup.
            FDialog = D;
            D->FreeNotification(this);
            return D;
        }
    }
    auto* D = dynamic_cast<TwwCustomDialog*>(Class->Create(Container));
    if (!D) return nullptr;
    FDialog = D;
    D->FreeNotification(this);
    // The data source is assigned before OnAfterCreateDialog fires, so the handler sees a
    // connected dialog and can still override its settings.
    AssignDialogDataSource(D, Nav->DataSource());
    if (Assigned(OnAfterCreateDialog)) OnAfterCreateDialog(D);
    return D;
}

void TwwNavButton::Click() {
    TwwSpeedButton::Click();
    try {
        RunAction();
    } catch (...) {
        // Without this, a failing action would be repeated by the timer and raise its error again
        // for as long as the button is held. The exception still travels on to the caller.
        StopRepeatTimer();
        throw;
    }
}

// Custom buttons return before the data set is fetched, so they work without a data source. For
// the other styles GetDataSet(true) throws when there is none.
void TwwNavButton::RunAction() {
    if (FStyle == nbsCustom) return;
    TwwDBNavigator* Nav = GetNavigator();
    TDataSet* DataSet = Nav->GetDataSet(true);
    switch (FStyle) {
    case nbsFirst: DataSet->First(); break;
    case nbsPrior: DataSet->Prior(); break;
    case nbsNext: DataSet->Next(); break;
    case nbsLast: DataSet->Last(); break;
    case nbsInsert: DataSet->Insert(); break;
    case nbsEdit: DataSet->Edit(); break;
    case nbsPost: DataSet->Post(); break;
    case nbsCancel: DataSet->Cancel(); break;
    case nbsRefresh: DataSet->Refresh(); break;
    case nbsDelete:
        // With noConfirmDelete in the options the user is asked, and anything but OK leaves the
        // record in place. Without that option the record is deleted at once.
        if (Nav->Options().Contains(noConfirmDelete) &&
            MessageDlg(DefaultIntl->Navigator()->ConfirmDeleteMessage(), mtConfirmation, {mbOK, mbCancel},
                       0) != mrOk)
            return;
        DataSet->Delete();
        break;
    // The absolute value fixes the direction by button: with MoveBy at -10 this still goes ten
    // records back, and the next-page button ten forward.
    case nbsPriorPage: DataSet->MoveBy(-std::abs(Nav->MoveBy())); break;
    case nbsNextPage: DataSet->MoveBy(std::abs(Nav->MoveBy())); break;
    case nbsSaveBookmark: Nav->SaveBookmark(DataSet, true); break;
    case nbsRestoreBookmark: {
        TBookmark Saved = Nav->SaveBookmark(DataSet, false);
        try {
            DataSet->GotoBookmark(Saved);
        } catch (const std::exception&) {
            // A bookmark that no longer leads anywhere is forgotten without a word.
            Nav->ClearBookmarks(Nav->GetDataSet(false));
        }
        break;
    }
    case nbsFilterDialog:
    case nbsRecordViewDialog:
    case nbsLocateDialog:
    case nbsSearchDialog:
        if (TwwCustomDialog* D = GetDialog(DataSet)) D->Execute();
        break;
    case nbsCustom: break;
    }
}

// Any running timer is stopped first, so a button has one timer at most. Delay covers the first
// tick only; RepeatTimerTick then changes to the shorter interval. With 500 and 100, the ticks
// come after about 500, 600 and 700 ms.
void TwwNavButton::StartRepeatTimer(int Delay) {
    StopRepeatTimer();
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetInterval(unsigned(Delay));
    FRepeatTimer->OnTimer = [this](TObject* Sender) { RepeatTimerTick(Sender); };
}

void TwwNavButton::StopRepeatTimer() {
    if (!FRepeatTimer) return;
    TTimer* T = FRepeatTimer;
    // The pointer is cleared before the timer is freed, so a nested call finds nothing left to
    // stop.
    FRepeatTimer = nullptr;
    T->SetEnabled(false);
    T->Free();
}

void TwwNavButton::RepeatTimerTick(TObject*) {
    // The button can lose its pressed state without a MouseUp arriving here, so each tick checks
    // it again before clicking.
    if (!Pressed()) {
        StopRepeatTimer();
        return;
    }
    // The interval is set before the click because the click may stop the timer and leave
    // FRepeatTimer null.
    FRepeatTimer->SetInterval(unsigned(GetNavigator()->RepeatInterval()->Interval()));
    Click();
}

void TwwNavButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TwwSpeedButton::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled() && wwRepeatingStyles.Contains(FStyle) && !IsDesigningComponent(this))
        StartRepeatTimer(GetNavigator()->RepeatInterval()->InitialDelay());
    InvalidateTransparent();
}

void TwwNavButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TwwSpeedButton::MouseUp(Button, Shift, X, Y);
    StopRepeatTimer();
    InvalidateTransparent();
}

void TwwNavButton::CMMouseEnter(TMessage& Message) {
    TwwSpeedButton::CMMouseEnter(Message);
    // The flag is still set if the mouse was pressed on this button and then dragged off, which
    // stopped the repeat. GetKeyState is negative while the mouse button is physically down: then
    // repeating resumes with the initial delay. Otherwise the release happened elsewhere and the
    // stale flag is cleared.
    if (!FControlState.Contains(csLButtonDown)) return;
    if (GetKeyState(VK_LBUTTON) < 0) {
        if (wwRepeatingStyles.Contains(FStyle) && Enabled())
            StartRepeatTimer(GetNavigator()->RepeatInterval()->InitialDelay());
    } else {
        FControlState.Exclude(csLButtonDown);
    }
}

void TwwNavButton::CMMouseLeave(TMessage& Message) {
    TwwSpeedButton::CMMouseLeave(Message);
    StopRepeatTimer();
    InvalidateTransparent();
}

void TwwNavButton::CMEnabledChanged(TMessage& Message) {
    TwwSpeedButton::CMEnabledChanged(Message);
    InvalidateTransparent();
}

// A transparent navigator shows what lies beneath it, so a change in a button's look needs that
// area repainted too. The handle check avoids touching a window that has not been created.
void TwwNavButton::InvalidateTransparent() {
    auto* Nav = dynamic_cast<TwwDBNavigator*>(Parent());
    if (Nav && Nav->PaintsTransparent() && Nav->HandleAllocated())
        InvalidateUnderControl(this, Nav->TransparentClearsBackground());
}

bool TwwNavButton::FitsInNavigator() const {
    TWinControl* Nav = Parent();
    if (!Nav) return true;
    return Top() + Height() <= Nav->Height() && Left() + Width() <= Nav->Width();
}

void TwwNavButton::AssignDefaultName() {
    TwwDBNavigator* Nav = GetNavigator();
    // Keeps a name already given. The navigator needs a name and an owner as well, since the new
    // name is built from the one and checked for duplicates in the other.
    if (!Name().empty() || Nav->Name().empty() || !Nav->Owner()) return;
    AnsiString Base = Nav->Name() + (FStyle == nbsCustom ? AnsiString("Button") : NavStyleName(FStyle));
    // For a navigator called Nav1 and style nbsFirst this tries Nav1First, Nav1First1, Nav1First2
    // and so on. A name that SetName rejects is passed over in the same way as one already taken.
    for (int N = 0;; ++N) {
        AnsiString Candidate = N == 0 ? Base : Base + IntToStr(N);
        if (Owner() && Owner()->FindComponent(Candidate)) continue;
        try {
            SetName(Candidate);
            return;
        } catch (const std::exception&) {
        }
    }
}

// ---------------------------------------------------------------------------
// TwwNavButtons
// ---------------------------------------------------------------------------

int TwwNavButtons::GetCount() const {
    int N = 0;
    for (int I = 0; I < FNavigator->ControlCount(); ++I)
        if (dynamic_cast<TwwNavButton*>(FNavigator->Controls(I))) ++N;
    return N;
}

// Counts navigator buttons among the child controls, hidden ones included. The search is linear
// and an index is valid only until a button is added, moved or removed.
TwwNavButton* TwwNavButtons::GetItem(int Index) const {
    int N = 0;
    for (int I = 0; I < FNavigator->ControlCount(); ++I) {
        if (auto* B = dynamic_cast<TwwNavButton*>(FNavigator->Controls(I))) {
            if (N == Index) return B;
            ++N;
        }
    }
    throw EInvalidOperation("Index of Buttons[] out of range");
}

bool TwwNavButtons::IsHiddenButton(TwwNavButton* Button) {
    return !Button->Visible() && !IsDesigningComponent(FNavigator);
}

// At design time hidden buttons count as shown, so that they keep a place on the form and can
// still be selected. Layout and sizing work from this list and not from the full one.
std::vector<TwwNavButton*> TwwNavButtons::Shown() const {
    std::vector<TwwNavButton*> List;
    for (int I = 0; I < GetCount(); ++I) {
        TwwNavButton* B = GetItem(I);
        if (B->Visible() || IsDesigningComponent(FNavigator)) List.push_back(B);
    }
    return List;
}

int TwwNavButtons::GetVisibleCount() const { return int(Shown().size()); }

TwwNavButton* TwwNavButtons::GetVisibleItem(int Index) const {
    std::vector<TwwNavButton*> List = Shown();
    if (Index < 0 || Index >= int(List.size()))
        throw EInvalidOperation("Index of VisibleButtons[] out of range");
    return List[size_t(Index)];
}

// Returns null when nothing is shown. On a tie the earlier button wins, because only a strictly
// lower edge replaces it.
TwwNavButton* TwwNavButtons::BottomMostButton() {
    TwwNavButton* Best = nullptr;
    for (TwwNavButton* B : Shown())
        if (!Best || B->Top() + B->Height() > Best->Top() + Best->Height()) Best = B;
    return Best;
}

TwwNavButton* TwwNavButtons::RightMostButton() {
    TwwNavButton* Best = nullptr;
    for (TwwNavButton* B : Shown())
        if (!Best || B->Left() + B->Width() > Best->Left() + Best->Width()) Best = B;
    return Best;
}

TwwNavButton* TwwNavButtons::ButtonAtPoint(TwwNavButton* Button, int X, int Y) {
    // PtInRect leaves out the right and bottom edges, so a point on the border between two
    // adjoining buttons belongs to just one of them.
    for (TwwNavButton* B : Shown())
        if (B != Button && PtInRect(B->BoundsRect(), TPoint(X, Y))) return B;
    return nullptr;
}

// Shows only the first button of the style, while HideButtons hides each of them. If there is
// none, one is added and moved to the position equal to the style's enum value, which SetIndex
// limits to the end of the list.
void TwwNavButtons::ShowButton(TwwNavButtonStyle Style) {
    for (int I = 0; I < GetCount(); ++I) {
        TwwNavButton* B = GetItem(I);
        if (B->Style() == Style) {
            B->SetVisible(true);
            return;
        }
    }
    TwwNavButton* B = Add(Style);
    B->SetIndex(int(Style));
}

void TwwNavButtons::HideButtons(TwwNavButtonStyle Style) {
    for (int I = 0; I < GetCount(); ++I)
        if (GetItem(I)->Style() == Style) GetItem(I)->SetVisible(false);
}

TwwNavButton* TwwNavButtons::Add(TwwNavButtonStyle Style, TwwCustomDialog* Dialog) {
    BeginUpdate();
    TwwNavButton* B;
    try {
        // The button is owned by the navigator's owner, usually the form, and only parented by the
        // navigator.
        B = NewComponent<TwwNavButton>(FNavigator->Owner());
        // The list pointer is set before the parent, so the button can already find its navigator
        // during anything the parent change sets off.
        B->FButtons = this;
        B->SetParent(FNavigator);
        B->SetIndex(Count() - 1);
        B->SetStyle(Style);
        B->UpdateState(ucAll);
        B->SetFlat(FNavigator->Flat());
        // Setting the dialog can change the style to the one its class stands for, so the hint is
        // taken only afterwards.
        if (wwDialogStyles.Contains(Style) && Dialog) B->SetDialog(Dialog);
        B->SetShowHint(FNavigator->ShowHint());
        B->SetHint(B->GetDefaultHint());
        if (IsDesigningComponent(FNavigator)) B->AssignDefaultName();
        B->UpdateState(ucAll);
    } catch (...) {
        // The update count must be balanced on failure too, or the navigator would never lay
        // itself out again.
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Has to follow EndUpdate, since Arrange returns at once while the update count is above zero.
    Arrange();
    if (!B->FitsInNavigator()) {
        if (FNavigator->AutosizeStyle() == asSizeNavigator) {
            // Arrange has already wrapped a button that did not fit into a further row or column,
            // so the navigator only has to grow across the layout direction: in height when
            // horizontal, in width when vertical.
            if (FNavigator->Layout() == nlHorizontal) FNavigator->SetHeight(B->Top() + B->Height());
            else FNavigator->SetWidth(B->Left() + B->Width());
        } else {
            FNavigator->AutoSizeNavigator();
        }
    }
    ButtonAdded(B);
    return B;
}

void TwwNavButtons::AddDefaultButtons() {
    // This is the order on screen, not the enum order: the page buttons stand next to the
    // single-step ones.
    for (TwwNavButtonStyle S :
         {nbsFirst, nbsPriorPage, nbsPrior, nbsNext, nbsNextPage, nbsLast, nbsInsert, nbsDelete, nbsEdit,
          nbsPost, nbsCancel, nbsRefresh, nbsSaveBookmark, nbsRestoreBookmark})
        Add(S);
}

void TwwNavButtons::AddDialogButtons() {
    for (TwwNavButtonStyle S : {nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog})
        Add(S);
    Relayout();
}

void TwwNavButtons::Clear() {
    // Runs backwards because freeing a button takes it out of the control list and shifts the ones
    // after it. ButtonRemoved is called while the button still exists.
    for (int I = GetCount() - 1; I >= 0; --I) {
        TwwNavButton* B = GetItem(I);
        ButtonRemoved(B);
        B->Free();
    }
}

// The order depends on who adapts to whom. If the buttons take their size from the navigator, they
// are sized first and then placed; otherwise they are placed first, because the navigator's size
// is read from their edges.
void TwwNavButtons::Relayout() {
    if (FNavigator->AutosizeStyle() == asSizeNavButtons) {
        FNavigator->AutoSizeNavigator();
        Arrange();
    } else {
        Arrange();
        FNavigator->AutoSizeNavigator();
    }
}

void TwwNavButtons::Arrange() {
    if (FNavigator->Destroying() || FUpdateCount > 0) return;
    // Moving buttons can bring control back here through AlignControls or ButtonListChanged; the
    // raised count makes those calls leave the layout alone.
    BeginUpdate();
    const int M = FNavigator->BevelMargin();
    int X = M, Y = M;
    std::vector<TwwNavButton*> List = Shown();
    TwwNavButton* Previous = List.empty() ? nullptr : List.front();
    for (TwwNavButton* B : List) {
        if (FNavigator->Layout() == nlHorizontal) {
            // The first button never wraps, so there is always progress even if it is wider than
            // the panel. With a width of 100 and three buttons 40 wide, the first two start at 0
            // and 40; the third would end at 120 and so opens a new row at 0.
            if (B != List.front() && (FNavigator->Width() < X + B->Width() || B->LineBreak())) {
                Y += Previous->Height();
                X = M;
            }
        } else if (B != List.front() && (FNavigator->Height() < Y + B->Height() || B->LineBreak())) {
            X += Previous->Width();
            Y = M;
        }
        B->SetBounds(X, Y, B->Width(), B->Height());
        if (FNavigator->Layout() == nlHorizontal) X += B->Width();
        else Y += B->Height();
        Previous = B;
    }
    EndUpdate();
}

void TwwNavButtons::UpdateState(TwwUpdateCause Cause) {
    for (int I = 0; I < GetCount(); ++I) GetItem(I)->UpdateState(Cause);
}

// ---------------------------------------------------------------------------
// TwwNavDataLink
// ---------------------------------------------------------------------------

void TwwNavDataLink::ActiveChanged() {
    // The three link hooks differ in the cause they pass on: it decides whether OnRowChanged fires
    // and whether the restore-bookmark button is looked at again. Only a change of the active
    // state also drops bookmarks.
    if (FNavigator) FNavigator->ActiveChanged();
}
void TwwNavDataLink::DataSetChanged() {
    if (FNavigator) FNavigator->DataChanged();
}
void TwwNavDataLink::EditingChanged() {
    if (FNavigator) FNavigator->EditingChanged();
}

// ---------------------------------------------------------------------------
// TwwDBNavigator
// ---------------------------------------------------------------------------

TwwDBNavigator::TwwDBNavigator(TComponent* AOwner)
    : TwwCustomTransparentPanel(AOwner), FButtons(std::make_unique<TwwNavButtons>(this)),
      FDataLink(std::make_unique<TwwNavDataLink>(this)),
      FRepeatInterval(std::make_unique<TwwNavRepeatInterval>()) {
    // Without these two styles the panel does not take in controls dropped on it in the designer,
    // and its caption does not follow its name.
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Exclude(csSetCaption);
    // A width of 1 marks a navigator not yet sized.
    SetBounds(Left(), Top(), 1, Height());
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
}

TwwDBNavigator::~TwwDBNavigator() {
    // The flag comes first, so that buttons leaving the panel cause no layout. The link goes next,
    // so no data event can arrive while the bookmarks are being released.
    FDestroying = true;
    FDataLink.reset();
    for (TBookmarkEntry& E : FBookmarks)
        if (E.DataSet) E.DataSet->FreeBookmark(E.Bookmark);
}

void TwwDBNavigator::DescribeProperties(TPropertyTable& T) {
    using C = TwwDBNavigator;
    TControl::PublishStandard(T, {"Align", "Anchors", "Constraints", "Color", "Enabled", "Font",
                                  "ParentShowHint", "Visible", "OnResize"});
    // The panel's bevels, both none on a navigator.
    T.Property("BevelInner", &C::BevelInner, &C::SetBevelInner).Default(bvNone);
    T.Property("BevelOuter", &C::BevelOuter, &C::SetBevelOuter).Default(bvNone);
    T.Property("AutosizeStyle", &C::AutosizeStyle, &C::SetAutosizeStyle).Default(asSizeNavigator);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DisableThemes", &C::DisableThemes, &C::SetDisableThemes).Default(false);
    T.Property("Flat", &C::Flat, &C::SetFlat).Default(true);
    T.Property("ImageList", &C::ImageList, &C::SetImageList);
    T.Property("Layout", &C::Layout, &C::SetLayout).Default(nlHorizontal);
    T.Property("MoveBy", &C::MoveBy, &C::SetMoveBy).Default(10);
    T.Property("Options", &C::Options, &C::SetOptions).Default(TwwNavOptions{noConfirmDelete});
    // Goes through SetNavShowHint and not the plain setter, so that a change reaches the buttons
    // as well.
    T.PropertyOf<C>(
         "ShowHint", [](C& X) { return X.GetShowHint(); }, [](C& X, bool V) { X.SetNavShowHint(V); })
        .Default(false);
    T.Property("RepeatInterval", &C::RepeatInterval, &C::SetRepeatInterval);
    T.Property("Transparent", &C::Transparent, &C::SetTransparent).Default(false);
    T.Property("TransparentClearsBackground", &C::TransparentClearsBackground,
               &C::SetTransparentClearsBackground)
        .Default(false);
}

TDataSource* TwwDBNavigator::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TwwDBNavigator::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Needed so that Notification hears when the data source is destroyed and can drop it.
    if (Value) Value->FreeNotification(this);
    if (!IsLoadingComponent(this)) FButtons->UpdateState(ucAll);
}

TDataSet* TwwDBNavigator::GetDataSet(bool RaiseIfNone) const {
    TDataSource* Source = DataSource();
    if (!Source) {
        if (RaiseIfNone) throw EInvalidOperation("Error, DataSource not assigned");
        return nullptr;
    }
    if (!Source->DataSet() && RaiseIfNone) throw EInvalidOperation(DBText::DataSetMissing);
    return Source->DataSet();
}

// A component without a data source leaves the present one in place unless Force is set, in which
// case the navigator is disconnected.
void TwwDBNavigator::LinkToComponent(TComponent* Component, bool Force) {
    TDataSource* Source = GetDataSourceProp(Component);
    if (Source || Force) SetDataSource(Source);
}

void TwwDBNavigator::SetAutosizeStyle(TwwNavAutoSizeStyle Value) {
    FAutosizeStyle = Value;
    if (!IsLoadingComponent(this)) FButtons->Relayout();
}

void TwwDBNavigator::SetLayout(TwwNavLayout Value) {
    FLayout = Value;
    if (!IsLoadingComponent(this)) FButtons->Relayout();
}

void TwwDBNavigator::SetFlat(bool Value) {
    FFlat = Value;
    for (int I = 0; I < FButtons->Count(); ++I) FButtons->GetItem(I)->SetFlat(Value);
}

void TwwDBNavigator::SetImageList(TCustomImageList* Value) {
    if (FImageList) FImageList->RemoveFreeNotification(this);
    FImageList = Value;
    if (Value) Value->FreeNotification(this);
    for (int I = 0; I < FButtons->Count(); ++I) {
        TwwNavButton* B = FButtons->GetItem(I);
        // Buttons with a stock glyph report -1 and are skipped, so they keep drawing from the
        // shared list.
        if (B->GetImageIndex() >= 0) B->SetImages(Value);
    }
}

void TwwDBNavigator::SetMoveBy(int Value) {
    if (FMoveBy == Value) return;
    FMoveBy = Value;
    // Only hints that still hold their placeholder change.
    for (int I = 0; I < FButtons->Count(); ++I) {
        TwwNavButton* B = FButtons->GetItem(I);
        if (B->Style() == nbsPriorPage || B->Style() == nbsNextPage) B->SetHint(Format(B->Hint(), {Value}));
    }
}

void TwwDBNavigator::SetOptions(TwwNavOptions Value) { FOptions = Value; }

void TwwDBNavigator::SetNavShowHint(bool Value) {
    SetShowHint(Value);
    for (int I = 0; I < FButtons->Count(); ++I) FButtons->GetItem(I)->SetShowHint(Value);
}

TwwNavButtonNavStylesEx TwwDBNavigator::GetVisibleButtons() const {
    TwwNavButtonNavStylesEx Set;
    for (int I = 0; I < FButtons->Count(); ++I) {
        TwwNavButtonStyle S = FButtons->GetItem(I)->Style();
        if (wwNavigationStyles.Contains(S)) Set.Include(S);
    }
    return Set;
}

void TwwDBNavigator::SetVisibleButtons(TwwNavButtonNavStylesEx Value) {
    // An empty navigator first gets the default set, so the buttons appear in the usual order and
    // the unwanted ones are then hidden. Hidden buttons are kept and return when their style is
    // included again.
    if (!IsLoadingComponent(this) && FButtons->Count() == 0) FButtons->AddDefaultButtons();
    for (int S = nbsFirst; S <= nbsCustom; ++S) {
        if (Value.Contains(TwwNavButtonStyle(S))) FButtons->ShowButton(TwwNavButtonStyle(S));
        else FButtons->HideButtons(TwwNavButtonStyle(S));
    }
}

// Each bevel in use counts as one pixel, which gives 0, 1 or 2.
int TwwDBNavigator::BevelMargin() const { return (BevelInner() != bvNone) + (BevelOuter() != bvNone); }

int TwwDBNavigator::ButtonsTotalWidth() const {
    int W = 0;
    for (TwwNavButton* B : FButtons->Shown()) W += B->Width();
    return W;
}

void TwwDBNavigator::AutoSizeNavigator() {
    std::vector<TwwNavButton*> List = FButtons->Shown();
    if (List.empty()) return;
    const int M = BevelMargin();
    if (FAutosizeStyle == asSizeNavigator) {
        TwwNavButton* R = FButtons->RightMostButton();
        TwwNavButton* B = FButtons->BottomMostButton();
        // The buttons' positions already include the margin at the left and top, so it is added
        // once more for the far side. With a margin of 1, a last button at 26 and 25 wide gives a
        // width of 52.
        SetBounds(Left(), Top(), M + R->Left() + R->Width(), M + B->Top() + B->Height());
    } else if (FAutosizeStyle == asSizeNavButtons) {
        const int W = Width() - 2 * M, H = Height() - 2 * M;
        std::vector<std::vector<TwwNavButton*>> Lines(1);
        for (TwwNavButton* B : List) {
            // Rows here come from LineBreak alone. The second test keeps a break on the very first
            // button from leaving an empty row in front of it.
            if (B->LineBreak() && !Lines.back().empty()) Lines.emplace_back();
            Lines.back().push_back(B);
        }
        const bool Horizontal = FLayout == nlHorizontal;
        const int Across = Horizontal ? H : W, Along = Horizontal ? W : H;
        const int N = int(Lines.size());
        for (int L = 0; L < N; ++L) {
            const int LineSize = Across / N + (L < Across % N ? 1 : 0);
            const int Count = int(Lines[size_t(L)].size());
            for (int I = 0; I < Count; ++I) {
                // The remainder is handed out one pixel at a time from the front: 100 pixels for
                // three buttons give 34, 33 and 33. The sizes add up exactly to the room inside
                // the margins, so the Arrange call in Relayout does not wrap the last button.
                // Positions are left to Arrange.
                const int Size = Along / Count + (I < Along % Count ? 1 : 0);
                TwwNavButton* B = Lines[size_t(L)][size_t(I)];
                if (Horizontal) B->SetBounds(B->Left(), B->Top(), Size, LineSize);
                else B->SetBounds(B->Left(), B->Top(), LineSize, Size);
            }
        }
    }
}

// Keeps the bookmarks per data set. With Save set, the current position is taken and replaces an
// earlier one; without it, the stored bookmark is returned, or an empty one if there is none or
// the data set is closed or rejects it. A null data set gives an empty result.
TBookmark TwwDBNavigator::SaveBookmark(TDataSet* DataSet, bool Save) {
    if (!DataSet) return {};
    for (size_t I = FBookmarks.size(); I-- > 0;) {
        TBookmarkEntry& E = FBookmarks[I];
        if (E.DataSet != DataSet) continue;
        if (Save) {
            DataSet->FreeBookmark(E.Bookmark);
            // The new bookmark is stored before the buttons are updated, because the restore
            // button calls this method again to see whether there is anything to return to.
            E.Bookmark = DataSet->GetBookmark();
            FButtons->UpdateState(ucAll);
        }
        if (!E.Bookmark.empty() && DataSet->Active() && DataSet->BookmarkValid(E.Bookmark)) return E.Bookmark;
    }
    if (!Save) return {};
    TBookmark Taken = DataSet->GetBookmark();
    // Lets the navigator hear of the data set's destruction, so that Notification can discard the
    // entry before its pointer goes stale.
    DataSet->FreeNotification(this);
    FBookmarks.push_back({DataSet, Taken});
    FButtons->UpdateState(ucAll);
    return Taken;
}

bool TwwDBNavigator::HasBookmark(TDataSet* DataSet) { return !SaveBookmark(DataSet, false).empty(); }

void TwwDBNavigator::ClearBookmarks(TDataSet* DataSet) {
    // Going backwards lets entries be erased without skipping the next one.
    for (size_t I = FBookmarks.size(); I-- > 0;) {
        if (FBookmarks[I].DataSet != DataSet) continue;
        if (DataSet) DataSet->FreeBookmark(FBookmarks[I].Bookmark);
        FBookmarks.erase(FBookmarks.begin() + std::ptrdiff_t(I));
    }
}

void TwwDBNavigator::DataChanged() { FButtons->UpdateState(ucDataChange); }

void TwwDBNavigator::EditingChanged() { FButtons->UpdateState(ucEditingChange); }

void TwwDBNavigator::ActiveChanged() {
    TDataSet* DataSet = GetDataSet(false);
    // Bookmarks do not outlive the closing of their data set. They are dropped before the buttons
    // are updated, so the restore button is disabled in the same pass.
    if (DataSet && !DataSet->Active()) ClearBookmarks(DataSet);
    FButtons->UpdateState(ucActiveChange);
}

void TwwDBNavigator::ButtonListChanged(TControl*, bool) {
    // During Add the update count is raised, so the button is not placed until its style, size and
    // hint are set.
    if (!IsLoadingComponent(this) && FButtons->UpdateCount() == 0 && !FDestroying) FButtons->Arrange();
}

void TwwDBNavigator::CMControlChange(TMessage& Message) {
    TwwCustomTransparentPanel::CMControlChange(Message);
    ButtonListChanged(reinterpret_cast<TControl*>(Message.WParam), Message.LParam != 0);
}

void TwwDBNavigator::CMControlListChange(TMessage& Message) {
    auto* Control = reinterpret_cast<TControl*>(Message.WParam);
    // A nonzero LParam means a control is being inserted. The check comes before the base call, so
    // a foreign control is refused before it gets into the list; removals pass unchecked.
    if (Message.LParam != 0 && !dynamic_cast<TwwNavButton*>(Control))
        throw EInvalidOperation("TwwDBNavigator only accepts controls derived from TwwNavButton");
    TwwCustomTransparentPanel::CMControlListChange(Message);
}

void TwwDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomTransparentPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The link is already gone while the navigator is being destroyed, hence the check before
    // SetDataSource uses it.
    if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
    if (AComponent == FImageList) SetImageList(nullptr);
    if (auto* DataSet = dynamic_cast<TDataSet*>(AComponent)) ClearBookmarks(DataSet);
}

void TwwDBNavigator::Loaded() {
    TwwCustomTransparentPanel::Loaded();
    // A form file gives the navigator's own properties before its child buttons, so these setters
    // found no buttons the first time and are applied again now.
    SetFlat(FFlat);
    SetImageList(FImageList);
    if (FOptions.Contains(noUseInternationalText))
        for (int I = 0; I < FButtons->Count(); ++I)
            FButtons->GetItem(I)->SetHint(FButtons->GetItem(I)->GetDefaultHint());
}

void TwwDBNavigator::Paint() {
    // Default buttons are made at the first paint and not in the constructor, so a navigator
    // loaded with its own buttons does not get them. The test is on the count alone: if the
    // buttons are later all removed, the next paint brings the default set back.
    if (!FPainting && FButtons->Count() == 0) {
        // Keeps a nested paint, and the layout in AlignControls, from running while the buttons
        // are being made. It is reset on an exception too, or neither would work again.
        FPainting = true;
        try {
            FButtons->AddDefaultButtons();
            // Still the starting width from the constructor, so no one has sized the navigator: it
            // is made as wide as its buttons in one row and as high as the first. A width already
            // chosen is respected by the normal layout instead.
            if (Width() == 1 && FButtons->Count() > 0) {
                SetBounds(Left(), Top(), ButtonsTotalWidth(), FButtons->GetItem(0)->Height());
                FButtons->Arrange();
                if (Parent()) Parent()->Update();
            } else if (FButtons->Count() > 0) {
                FButtons->Relayout();
            }
        } catch (...) {
            FPainting = false;
            throw;
        }
        FPainting = false;
    } else if (!FPainting && !FFirstPaintDone) {
        FButtons->Relayout();
    }
    FFirstPaintDone = true;
    TwwCustomTransparentPanel::Paint();
}

void TwwDBNavigator::AlignControls(TControl* AControl, TRect& Rect) {
    TwwCustomTransparentPanel::AlignControls(AControl, Rect);
    // The first paint lays the default buttons out itself, once they are all made.
    if (FButtons && FButtons->UpdateCount() == 0 && !FDestroying && !FPainting && !IsLoadingComponent(this))
        FButtons->Relayout();
}

void TwwDBNavigator::CreateWnd() {
    if (IsDesigningComponent(this))
        for (int I = 0; I < FButtons->Count(); ++I) FButtons->GetItem(I)->AssignDefaultName();
    // Assigning the source to itself looks idle but brings the buttons' enabled states up to date
    // before the window appears.
    SetDataSource(DataSource());
    FButtons->Arrange();
    AutoSizeNavigator();
    TwwCustomTransparentPanel::CreateWnd();
}

void TwwDBNavigator::CMEnabledChanged(TMessage& Message) {
    TwwCustomTransparentPanel::CMEnabledChanged(Message);
    // Enabling first switches each button on, and UpdateState then turns off those whose action is
    // not possible. Custom buttons have no such rule and simply follow the navigator unless a
    // handler decides otherwise.
    for (int I = 0; I < FButtons->Count(); ++I) FButtons->GetItem(I)->SetEnabled(Enabled());
    if (Enabled()) FButtons->UpdateState(ucAll);
}

void TwwDBNavigator::CMDialogChar(TMessage& Message) {
    if (Parent() && Parent()->Showing()) {
        for (int I = 0; I < FButtons->Count(); ++I) {
            TwwNavButton* B = FButtons->GetItem(I);
            if (IsAccel(Message.CharCode(), B->Caption()) && B->Enabled() && B->Visible()) {
                B->Click();
                // Marks the key as handled, so the search for an accelerator ends here. Disabled
                // and hidden buttons are passed over, and a later button with the same letter can
                // still answer.
                Message.Result = 1;
                return;
            }
        }
    }
    TwwCustomTransparentPanel::CMDialogChar(Message);
}

void TwwDBNavigator::SetName(const AnsiString& Value) {
    const AnsiString Old = Name();
    TwwCustomTransparentPanel::SetName(Value);
    // An empty old name would match the start of any button name and put the new name in front of
    // them all.
    if (Old.empty() || Old == Value) return;
    for (int I = 0; I < FButtons->Count(); ++I) {
        TwwNavButton* B = FButtons->GetItem(I);
        // Renaming Nav1 to Main turns Nav1First into MainFirst, in keeping with AssignDefaultName.
        // Buttons whose names do not begin with the old name are left as they are.
        if (B->Name().compare(0, Old.size(), Old) == 0) B->SetName(Value + B->Name().substr(Old.size()));
    }
}
