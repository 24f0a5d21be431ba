/*
 * A one-line or multi-line edit that checks its text against a picture mask or an edit mask and
 * exchanges it with a database field. A key passes through the grid handling, the date fill and
 * the masks before it reaches the edit window, and the window stays read-only for a bound edit
 * until the data link reports that the record is being edited. DataChange brings the field's value
 * into the text, and UpdateData takes it back when the edit is left. Gaining or losing the focus
 * swaps the editable text for the display text, and without the focus the edit often paints itself
 * instead of leaving that to the window.
 */
#include "dataaware/wwdbedit.h"

#include <cmath>

#include "dataaware/Wwintl.h"
#include "dataaware/wwcommon.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwpict.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/rtl/Regional.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Sound.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/win/StdWindows.h"

ZELMOR_IMPLEMENT_ENUM(TwwEditDataType, "wwDefault", "wwEdtDate", "wwEdtTime", "wwEdtDateTime")
ZELMOR_IMPLEMENT_CLASS(TwwDBPicture, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwCustomMaskEdit, TCustomMaskEdit)
ZELMOR_IMPLEMENT_CLASS(TwwDBCustomEdit, TwwCustomMaskEdit)
ZELMOR_IMPLEMENT_COMPONENT(TwwDBEdit, TwwDBCustomEdit)

namespace {

// The high bit of the key state marks a key that is down, which makes the signed result negative.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

// The grid takes the focus and handles the key as its own key-down.

// The grid's OnCalcCellColors: (grid, field, draw state, highlight, font, brush).
using TCellColorsHandler = void(TObject*, TField*, TGridDrawState, bool, TFont*, TBrush*);

}  // namespace

// ---------------------------------------------------------------- TwwDBPicture

TwwDBPicture::TwwDBPicture(TComponent* RelatedComponent) : FRelatedComponent(RelatedComponent) {}

void TwwDBPicture::DescribeProperties(TPropertyTable& T) {
    using P = TwwDBPicture;
    T.Property("PictureMaskFromDataSet", &P::PictureMaskFromDataSet, &P::SetPictureMaskFromDataSet)
        .Default(true);
    T.Property("PictureMask", &P::PictureMask, &P::SetPictureMask);
    T.Property("AutoFill", &P::AutoFill, &P::SetAutoFill).Default(true);
    T.Property("AllowInvalidExit", &P::AllowInvalidExit, &P::SetAllowInvalidExit).Default(false);
}

// Finds the data set that supplies the mask for the related edit's field. It gives null as soon as
// one link is absent: the option is off, the component is no TwwDBCustomEdit, there is no source
// or field name, or the data set has no picture masks. FieldName is written on success alone, so
// callers must test the result before they use it.
TDataSet* TwwDBPicture::ModeDataSet(AnsiString& FieldName) const {
    if (!FPictureMaskFromDataSet) return nullptr;
    auto* edit = dynamic_cast<TwwDBCustomEdit*>(FRelatedComponent);
    if (!edit || !edit->DataSource() || edit->DataField().empty()) return nullptr;
    TDataSet* dataSet = edit->DataSource()->DataSet();
    if (!dataSet || !GetPictureMasks(dataSet)) return nullptr;
    FieldName = edit->DataField();
    return dataSet;
}

bool TwwDBPicture::InDataSetMode() const {
    AnsiString field;
    return ModeDataSet(field) != nullptr;
}

// In data set mode the data set's answer counts even when it is empty; the mask held here is no
// fallback. AutoFill treats an empty mask differently.
AnsiString TwwDBPicture::PictureMask() const {
    AnsiString field;
    TDataSet* dataSet = ModeDataSet(field);
    if (!dataSet) return FPictureMask;
    AnsiString mask;
    bool autoFill, gridFlag;
    GetFieldPictureMask(dataSet, field, true, mask, autoFill, gridFlag);
    return mask;
}

bool TwwDBPicture::AutoFill() const {
    AnsiString field;
    if (TDataSet* dataSet = ModeDataSet(field)) {
        AnsiString mask;
        bool autoFill, gridFlag;
        GetFieldPictureMask(dataSet, field, true, mask, autoFill, gridFlag);
        // A field without a mask in the data set has no flag of its own to offer, so the flag held
        // here is used.
        if (!mask.empty()) return autoFill;
    }
    return FAutoFill;
}

// In data set mode a text that fails its picture may not be left, whatever was set here before.
bool TwwDBPicture::AllowInvalidExit() const { return !InDataSetMode() && FAllowInvalidExit; }

void TwwDBPicture::SetPictureMask(const AnsiString& Value) {
    AnsiString field;
    TDataSet* dataSet = ModeDataSet(field);
    // A picture that the table itself defines wins: the new mask is refused with a warning, and
    // the value held here stays as it was.
    if (dataSet && !GetTablePictureForField(dataSet, field).empty()) {
        MessageDlg("Picture mask already defined in Paradox table. ", mtWarning, {mbOK}, 0);
        return;
    }
    FPictureMask = Value;
    if (!dataSet) return;
    SetFieldPictureMask(dataSet, field, Value, FAutoFill, false, true, false, false);
    AfterLineWritten();
}

// The flag is kept here in both modes, because AutoFill falls back on it when the field has no
// mask in the data set.
void TwwDBPicture::SetAutoFill(bool Value) {
    FAutoFill = Value;
    AnsiString field;
    TDataSet* dataSet = ModeDataSet(field);
    if (!dataSet) return;
    SetFieldPictureMask(dataSet, field, "", Value, false, false, true, false);
    AfterLineWritten();
}

// Ignored in data set mode, where the getter answers false in any case.
void TwwDBPicture::SetAllowInvalidExit(bool Value) {
    if (!InDataSetMode()) FAllowInvalidExit = Value;
}

void TwwDBPicture::AfterLineWritten() {
    const TComponentState state = FRelatedComponent->ComponentState();
    // The designer hears of a changed mask line during design, but not while the component is
    // being written out, when nothing has been edited.
    if (state.Contains(csDesigning) && !state.Contains(csWriting)) NotifyFormDesigner(FRelatedComponent);
}

// The source is read through its getters, so a mask that comes from its data set is copied as the
// effective text. The target's fields are set directly and no line is written to a data set;
// TwwDBCustomEdit::SetPicture does that step itself.
void TwwDBPicture::Assign(TPersistent* Source) {
    if (auto* picture = dynamic_cast<TwwDBPicture*>(Source)) {
        FPictureMask = picture->PictureMask();
        FAutoFill = picture->AutoFill();
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- TwwCustomMaskEdit

TwwCustomMaskEdit::TwwCustomMaskEdit(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), FPicture(std::make_unique<TwwDBPicture>(this)),
      FFrame(std::make_unique<TwwEditFrame>(this)) {}

TwwCustomMaskEdit::~TwwCustomMaskEdit() = default;

// Wrapping is a window style that CreateParams chooses, so the window has to be built again for
// the change to show.
void TwwCustomMaskEdit::SetWordWrap(bool Value) {
    FWordWrap = Value;
    RecreateWnd();
}

void TwwCustomMaskEdit::SetShowVertScrollBar(bool Value) {
    if (Value == FShowVertScrollBar) return;
    FShowVertScrollBar = Value;
    RecreateWnd();
}

// Decides between the two mask systems: while this is true, the picture judges the text and
// DataChange leaves the field's edit mask unset.
bool TwwCustomMaskEdit::UsesPictureMask() const {
    return FUsePictureMask && !FPicture->PictureMask().empty();
}

// An empty text passes, and so does any text when there is no mask. Otherwise the picture must be
// complete; a text that is merely a correct beginning fails. The validator works on a copy without
// filling, so the edit's text stays as it is, and OnCheckValue hears the result either way.
bool TwwCustomMaskEdit::CheckValue(const AnsiString& Text) {
    const AnsiString mask = FPicture->PictureMask();
    bool passes = true;
    if (!Text.empty() && !mask.empty()) {
        TwwPictureValidator validator(mask, FPicture->AutoFill());
        AnsiString text = Text;
        passes = validator.CheckPicture(text, false) == prComplete;
    }
    DoCheckValue(passes);
    return passes;
}

void TwwCustomMaskEdit::DoCheckValue(bool PassesPictureTest) {
    if (Assigned(OnCheckValue)) OnCheckValue(this, PassesPictureTest);
}

// Lets the validator complete the present text, for example after a paste. The text is set only if
// it differs, which avoids a needless change event.
void TwwCustomMaskEdit::ApplyAutoFill() {
    if (!UsesPictureMask()) return;
    TwwPictureValidator validator(FPicture->PictureMask(), FPicture->AutoFill());
    AnsiString text = Text();
    validator.CheckPicture(text, true);
    if (text != Text()) SetText(text);
}

// Tells whether the text is nothing but the edit mask's literals and blanks, so that UpdateData
// can store no value. It walks the mask, deletes each literal from the text and looks for
// something other than blanks in the rest. With the mask "00/00;1;_" the text "__/__" shrinks to
// "____" and then to nothing: true. "12/__" leaves "12": false.
bool TwwCustomMaskEdit::IsTemplateOnly() {
    if (FMaskStoreLiteralTemplate || UsesPictureMask() || EditMask().empty()) return false;
    const AnsiString mask = EditMask();
    AnsiString text = EditText();
    size_t position = 0;
    const size_t length = mask.size();
    for (size_t i = 0; i < length; ++i) {
        const char c = mask[i];
        // The tail of the mask, such as ";1;_", takes up to four characters and stands for nothing
        // in the text. In "00/00;1;_" the first semicolon is at 5 of 9 and 5 + 4 reaches the end,
        // so the walk stops. A semicolon farther from the end counts as a literal.
        if (c == ';' && i + 4 >= length) break;
        // These signs direct the mask and have no place in the text, so position must not move for
        // them.
        if (c == '!' || c == '<' || c == '>') continue;
        if (c == '\\') {
            // The escaped character is a literal of the text.
            if (++i < length && position < text.size()) text.erase(position, 1);
            continue;
        }
        if (AnsiString("09#AaCcLl").find(c) != AnsiString::npos) {
            // A place for a typed character stays in the text and the walk steps over it. Literals
            // are erased without a step, because the next character has then moved to the same
            // position.
            ++position;
            continue;
        }
        if (position < text.size()) text.erase(position, 1);
    }
    const char blank = Mask().Blank();
    // With '!' in the mask the unfilled places stand at the front of the text, otherwise at its
    // end.
    if (mask.find('!') != AnsiString::npos) TrimLeadingChars(text, TCharSet(std::string_view(&blank, 1)));
    else TrimTrailingChars(text, TCharSet(std::string_view(&blank, 1)));
    if (blank != ' ') text = ReplaceChar(text, blank, ' ');
    TrimTrailingChars(text, TCharSet(" "));
    return text.empty();
}

// Sets the margins of the formatting rectangle by where the edit lives. The order of the tests
// matters: an inspector comes before a grid, and both come before the edit's own frame. A
// multi-line edit alone obeys the message, which is why CreateParams makes a borderless edit
// multi-line.
void TwwCustomMaskEdit::SetEditRect() {
    if (!HandleAllocated()) return;
    TRect r(0, 0, ClientWidth() - 1, ClientHeight() + 1);
    TControl* control = this;
    const bool borderless = BorderStyle() == bsNone;
    if (borderless && IsInInspector(control)) {
        r.Left = r.Top = 1;
    } else if (borderless && ParentNamed(control, "TCustomGrid")) {
        r.Left = 2;
        r.Top = ParentNamed(control, "TwwDBGrid") ? 1 : 2;
    } else if (FFrame->Enabled()) {
        FFrame->GetEditMargins(r);
    } else {
        r.Left = r.Top = borderless ? 1 : 0;
    }
    Perform(EM_SETRECTNP, 0, PointerToLParam(&r));
}

void TwwCustomMaskEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // Both styles are cleared first and come back below only if the edit's own properties ask for
    // them.
    Params.Style &= ~static_cast<DWORD>(ES_WANTRETURN | ES_AUTOVSCROLL);
    // Only a multi-line edit honours a formatting rectangle, and a framed
    // edit has no border: it is always multi-line.
    if (BorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
    if (FWordWrap) {
        Params.Style |= ES_AUTOVSCROLL;
        // A multi-line edit wraps its lines only when it does not scroll sideways.
        Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
    }
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FShowVertScrollBar) Params.Style |= WS_VSCROLL;
}

void TwwCustomMaskEdit::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    // The height is settled before SetEditRect, which works from the client size. Inside a grid
    // the frame does not change the height.
    if (BorderStyle() == bsNone && AutoSize() && !ParentNamed(this, "TCustomGrid")) FFrame->AdjustHeight();
    SetEditRect();
}

// The base class sees the key first. FPictureHandledKey is cleared for each key, since
// TwwDBCustomEdit::KeyPress reads it afterwards to tell a key the picture has typed from one that
// was dropped.
void TwwCustomMaskEdit::KeyPress(char& Key) {
    TCustomMaskEdit::KeyPress(Key);
    FPictureHandledKey = false;
    if (UsesPictureMask()) PictureKeyPress(Key);
}

// Builds the text the key would leave and lets the validator judge it and, with AutoFill, complete
// it. An accepted text is written here as a whole and Key is set to zero, or the edit window would
// type the character a second time. Backspace and other control characters are left to the window,
// except for Return where line breaks are not wanted.
void TwwCustomMaskEdit::PictureKeyPress(char& Key) {
    const AnsiString old = Text();
    const int length = static_cast<int>(old.size());
    // Start and selection are cut to the text's length so that the substr and erase calls below
    // stay within it.
    const int start = std::min(SelStart(), length);
    const int selection = std::min(SelLength(), length - start);
    if (Key == '\b') {
        PrepareEdit();
        // Backspace takes effect after this method, so the check is given the text as it will be,
        // worked out on a copy.
        if (Assigned(OnCheckValue) && !TCustomEdit::ReadOnly()) {
            // The text as the key leaves it: the selection deleted, else the
            // character before the caret.
            AnsiString after = old;
            if (selection > 0) after.erase(static_cast<size_t>(start), static_cast<size_t>(selection));
            else if (start > 0) after.erase(static_cast<size_t>(start - 1), 1);
            CheckValue(after);
        }
        return;
    }
    if (static_cast<unsigned char>(Key) < 32) {
        if (Key == '\r' && !FWantReturns) Key = '\0';
        return;
    }
    const AnsiString before = old.substr(0, static_cast<size_t>(start));
    const AnsiString rest = old.substr(static_cast<size_t>(start + selection));
    AnsiString text = before + Key + rest;
    // A text that would pass the limit goes no further here, and the key is left to the edit
    // window with its own limit. With MaxLength 5, a sixth character after "12345" stops here; a
    // character that replaces a selected one does not lengthen the text and goes on.
    if (MaxLength() > 0 && static_cast<int>(text.size()) > MaxLength() && text.size() > old.size()) return;
    TwwPictureValidator validator(FPicture->PictureMask(), FPicture->AutoFill());
    // CheckPicture may change the text it is given: with AutoFill on, literals that follow from
    // the picture are added to it.
    TwwPicResult result = validator.CheckPicture(text, FPicture->AutoFill());
    if (result == prError) {
        // A blank the picture fills by itself may stand where the key went.
        AnsiString blank = before + ' ' + rest;
        // If "12A" fails, "12 " is tried, and where that can stand, "12 A" is judged in place of
        // the first text.
        if (validator.CheckPicture(blank, FPicture->AutoFill()) != prError) {
            text = blank + Key;
            result = validator.CheckPicture(text, FPicture->AutoFill());
        }
    }
    bool failing = false, beeped = false;
    const int grown = static_cast<int>(text.size());
    // The flag tells TwwDBCustomEdit::Change that this text comes from typing. It is taken back
    // even if a change handler raises, or later texts would count as typed too.
    auto writeText = [this, &text] {
        FSettingPictureText = true;
        TwwFinally done([this] { FSettingPictureText = false; });
        SetText(text);
    };
    switch (result) {
    case prComplete:
        PrepareEdit();
        if (!TCustomEdit::ReadOnly()) {
            writeText();
            // The caret goes to the end when the whole text was replaced or was empty. Otherwise
            // it moves by the growth, filled characters included: "12" with the caret at 2 that
            // becomes "123-" gives 2 + (4 - 2) = 4. If a selection was replaced without growth, it
            // moves by one.
            SetSelStart(selection == length ? grown : grown > length ? start + (grown - length) : start + 1);
            SetSelLength(0);
        }
        Key = '\0';
        FPictureHandledKey = true;
        break;
    // A correct beginning is written just like a complete text, but OnCheckValue is told that it
    // does not pass yet.
    case prIncomplete:
        PrepareEdit();
        if (!TCustomEdit::ReadOnly()) {
            writeText();
            SetSelStart(selection == length ? grown : selection > 0 ? start + 1 : start + (grown - length));
        }
        Key = '\0';
        FPictureHandledKey = true;
        failing = true;
        Perform(EM_SCROLLCARET);
        break;
    case prError:
        if (start + selection < length) {
            // In the middle of the text the edit control takes the key.
            failing = true;
        } else {
            // At the end of the text a character that does not fit the picture is dropped with a
            // beep.
            Key = '\0';
            MessageBeep(0);
            beeped = true;
        }
        break;
    // For other results the text is not touched here and the key goes on to the edit window.
    default: break;
    }
    // After a beep the text is unchanged, so there is nothing to report. A read-only edit reports
    // nothing either.
    if (!beeped && !TCustomEdit::ReadOnly()) DoCheckValue(!failing);
}

void TwwCustomMaskEdit::KeyUp(WORD& Key, TShiftState Shift) {
    TCustomMaskEdit::KeyUp(Key, Shift);
    // By the time the key comes up the edit window has done the deletion, so Text() is already the
    // new text; at key-down it would still be the old one.
    if (Key == VK_DELETE && Assigned(OnCheckValue)) CheckValue(Text());
}

// Keeps the user in the edit while a changed text fails its picture. CheckValue stands last in the
// test because it fires OnCheckValue, which must not happen for an unchanged text or an edit that
// may be left anyway.
void TwwCustomMaskEdit::DoExit() {
    TCustomMaskEdit::DoExit();
    FRefocusedOnExit = false;
    if (!UsesPictureMask() || !Modified() || FPicture->AllowInvalidExit() || CheckValue(Text())) return;
    // The focus has moved on already: the edit takes it back.
    SelectAll();
    SetFocus();
    // Taking the focus back can clear the flag, as DoEnter does for an edit without a field. Were
    // it left clear, the next attempt to leave would pass unchecked.
    SetModified(true);
    MessageBeep(0);
    // CMExit reads this to know that the edit has not really been left.
    FRefocusedOnExit = true;
}

void TwwCustomMaskEdit::WMSize(TMessage& Message) {
    TCustomMaskEdit::WMSize(Message);
    // The formatting rectangle is derived from the client size and has to follow it.
    SetEditRect();
}

void TwwCustomMaskEdit::WMVScroll(TMessage& Message) {
    // A click on the scroll bar of an edit in a grid does not by itself give it the focus, so the
    // edit takes it before it scrolls.
    if (ParentNamed(this, "TwwCustomDBGrid") && !Focused()) SetFocus();
    TCustomMaskEdit::WMVScroll(Message);
}

// ---------------------------------------------------------------- TwwDBCustomEdit

TwwDBCustomEdit::TwwDBCustomEdit(TComponent* AOwner)
    : TwwCustomMaskEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // The window starts closed for typing. EditingStateChanged opens it when the record is edited,
    // and Loaded or SetReadOnly opens an edit that has no data source.
    TCustomEdit::SetReadOnly(true);
    SetAutoSize(true);
    FControlStyle.Include(csReplicatable);
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnEditingChange = [this](TObject* Sender) { EditingStateChanged(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    SetUsePictureMask(true);
}

// The handler goes first, so that the link cannot call DataChange on a half-destroyed edit while
// it is being freed.
TwwDBCustomEdit::~TwwDBCustomEdit() {
    FDataLink->OnDataChange = nullptr;
    FDataLink.reset();
    FCanvas.reset();
}

void TwwDBCustomEdit::Loaded() {
    TwwCustomMaskEdit::Loaded();
    ReleaseMaxLength();
    // SetReadOnly leaves the window alone while the component loads, so an edit without a source
    // is opened for typing here.
    if (!DataSource() && !ReadOnly()) SetReadOnly(false);
}

void TwwDBCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomMaskEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The link is tested first because DataSource() reads through it, and it may be gone already
    // while the edit is being destroyed.
    if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
    if (AComponent == FController) SetController(nullptr);
}

TDataSource* TwwDBCustomEdit::DataSource() const { return FDataLink->DataSource(); }

void TwwDBCustomEdit::SetDataSource(TDataSource* Value) {
    // A new source closes the window until its record is edited, even if the edit was open for
    // typing without a source.
    if (Value && Value != DataSource()) TCustomEdit::SetReadOnly(true);
    FDataLink->SetDataSource(Value);
    // Asks to be told when the source is freed, so that Notification can let go of it in time.
    if (Value) Value->FreeNotification(this);
}

AnsiString TwwDBCustomEdit::DataField() const { return FDataLink->FieldName(); }

void TwwDBCustomEdit::SetDataField(const AnsiString& Value) {
    // The limit taken from the old field must go while the old field name still stands, since
    // ReleaseMaxLength compares it with that field. With a limit of 10 from the old field, it
    // drops to 0 and DataChange can take 30 from the new one; DataChange never replaces a limit
    // other than 0.
    if (!IsDesigningComponent(this)) ReleaseMaxLength();
    FDataLink->SetFieldName(Value);
}

TField* TwwDBCustomEdit::Field() const { return FDataLink->Field(); }

bool TwwDBCustomEdit::ReadOnly() const { return FDataLink->ReadOnly(); }

void TwwDBCustomEdit::SetReadOnly(bool Value) {
    FDataLink->SetReadOnly(Value);
    // A bound edit stays read-only until its record is edited.
    if (!(Value && FDataLink->DataSet()) && !IsLoadingComponent(this)) TCustomEdit::SetReadOnly(Value);
}

TwwController* TwwDBCustomEdit::Controller() const { return static_cast<TwwController*>(FController); }

void TwwDBCustomEdit::SetController(TwwController* Value) {
    if (Value == FController) return;
    RegisterWithController(FController, Value, this);
    if (!Value) return;
    Frame()->Assign(Value->Frame());
    // CreateParams reads the frame for the border and the transparency, so an existing window must
    // be built again.
    if (HandleAllocated()) RecreateWnd();
}

// Unlike Picture(), this first copies the data set's mask and flag into the picture's own fields,
// so a caller sees what is in force for the current field. DoEnter calls it for that effect alone.
TwwDBPicture* TwwDBCustomEdit::GetPicture() {
    TwwDBPicture* picture = Picture();
    AnsiString field;
    if (TDataSet* dataSet = picture->ModeDataSet(field)) {
        bool gridFlag;
        GetFieldPictureMask(dataSet, field, true, picture->FPictureMask, picture->FAutoFill, gridFlag);
        picture->FAllowInvalidExit = false;
    }
    return picture;
}

void TwwDBCustomEdit::SetPicture(TwwDBPicture* Value) {
    Picture()->Assign(Value);
    // Only one kind of mask may be active: with a picture in use, or without a field, the edit
    // mask is emptied; otherwise the field's own edit mask comes back.
    SetEditMask(UsesPictureMask() || !Field() ? AnsiString() : Field()->EditMask());
    AnsiString field;
    TDataSet* dataSet = Picture()->ModeDataSet(field);
    // An empty mask does not touch the data set's line for the field.
    if (Value->PictureMask().empty() || !dataSet) return;
    SetFieldPictureMask(dataSet, field, Value->PictureMask(), Value->AutoFill(), false, true, true, false);
    Picture()->AfterLineWritten();
}

void TwwDBCustomEdit::SetUnboundAlignment(TAlignment Value) {
    if (Value == FUnboundAlignment) return;
    FUnboundAlignment = Value;
    Invalidate();
}

void TwwDBCustomEdit::SetEditAlignment(TwwEditAlignment Value) {
    if (Value == FEditAlignment) return;
    FEditAlignment = Value;
    // This alignment also holds while typing and is a window style, so it needs a new window.
    // UnboundAlignment concerns only what PaintSelf draws, and a repaint is enough there.
    RecreateWnd();
}

// For a bound edit this is the alignment DataChange last took over, not a fresh look at the field.
// An inspector shows its text at the left in every case.
TAlignment TwwDBCustomEdit::EffectiveAlignment() const {
    TControl* self = const_cast<TwwDBCustomEdit*>(this);
    if (IsInInspector(self)) return taLeftJustify;
    return Field() ? FShownFieldAlignment : FUnboundAlignment;
}

AnsiString TwwDBCustomEdit::GetDisplayFormat() {
    if (!FDisplayFormat.empty()) return FDisplayFormat;
    if (auto* numeric = dynamic_cast<TNumericField*>(Field())) return numeric->DisplayFormat();
    return {};
}

// True when the source forbids starting an edit by typing and the record is not being edited yet.
// Without a source nothing is blocked.
bool TwwDBCustomEdit::IsEditBlocked() {
    TDataSource* source = DataSource();
    return source && !source->AutoEdit() && source->State() != dsEdit && source->State() != dsInsert;
}

// Being a blob is not enough: just the listed types are treated as text, and they are shown and
// stored in full through AsString.
bool TwwDBCustomEdit::IsMemoField() {
    TField* field = Field();
    if (!field || !field->IsBlob()) return false;
    const TFieldType type = field->DataType();
    return type == ftMemo || type == ftOraBlob || type == ftOraClob;
}

void TwwDBCustomEdit::GetTextAreaRect(TRect& R) {
    R = ClientRect();
    // With a frame, one more pixel is left free between the text and the button.
    if (GetButtonWidth() > 0 && GetShowButton()) R.Right -= GetButtonWidth() + (Frame()->Enabled() ? 1 : 0);
}

AnsiString TwwDBCustomEdit::GetFieldText() { return Text(); }

void TwwDBCustomEdit::DrawDisplayText(TCanvas* Canvas, const TRect& R, const AnsiString& Text, int X, int Y) {
    Canvas->TextRect(R, X, Y, Text);
}

void TwwDBCustomEdit::DrawFrame(TCanvas* Canvas) { DrawFrameEdges(this, Frame(), Canvas, FIsFocused); }

void TwwDBCustomEdit::ReportMaskError(TField* Field) { DefaultIntl->DoValidationError(this, Field); }

// A handler on the data set takes the place of the standard message. Without a field the event is
// empty and the standard report is used.
void TwwDBCustomEdit::ReportInvalidValue(TField* Field) {
    TwwInvalidValueEvent onInvalid =
        Field ? GetOnInvalidValueEvent(Field->DataSet()) : TwwInvalidValueEvent();
    if (Assigned(onInvalid)) onInvalid(Field->DataSet(), Field);
    else ReportMaskError(Field);
}

// There is no separate display for a stored value here. A true answer from an override makes
// PaintSelf draw the text it gives and makes KeyPress skip the field's check of characters.
bool TwwDBCustomEdit::GetDisplayForValue(const AnsiString&, AnsiString&) { return false; }

void TwwDBCustomEdit::EnsureCanvas() {
    if (FCanvas) return;
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
}

void TwwDBCustomEdit::DoMouseEnter() {
    // A handler that raises ends the method quietly, and no frame is drawn.
    try {
        if (Assigned(OnMouseEnter)) OnMouseEnter(this);
    } catch (...) {
        return;
    }
    // The hover look is drawn at once, outside a paint message, and only where the frame asks for
    // the focused look under the mouse. A focused edit has that look already.
    if (!Frame()->IsEffective() || FIsFocused || !Frame()->MouseEnterSameAsFocus()) return;
    EnsureCanvas();
    FCanvas->HandleNeeded();
    DrawFrameEdges(this, Frame(), FCanvas.get(), true);
    FCanvas->FreeHandle();
}

void TwwDBCustomEdit::DoMouseLeave() {
    try {
        if (Assigned(OnMouseLeave)) OnMouseLeave(this);
    } catch (...) {
        return;
    }
    FrameMouseLeft(this, Frame(), FIsFocused);
}

bool TwwDBCustomEdit::ExecuteAction(TBasicAction* Action) {
    // The data source serves the actions of its data set.
    return TwwCustomMaskEdit::ExecuteAction(Action) || ExecuteActionOn(Action, DataSource());
}

bool TwwDBCustomEdit::UpdateAction(TBasicAction* Action) {
    return TwwCustomMaskEdit::UpdateAction(Action) || UpdateActionOn(Action, DataSource());
}

void TwwDBCustomEdit::CMGetDataLink(TMessage& Message) { Message.Result = PointerToLParam(FDataLink.get()); }

void TwwDBCustomEdit::ReleaseMaxLength() {
    if (MaxLength() <= 0 || !DataSource() || !DataSource()->DataSet()) return;
    TField* field = DataSource()->DataSet()->FindField(DataField());
    // Only a limit equal to the string field's size is taken to come from the field. For a field
    // of size 20 a limit of 20 is released, while a limit of 12 set by the program stays.
    if (field && field->DataType() == ftString && field->Size() == MaxLength()) SetMaxLength(0);
}

// ---------------------------------------------------------------- editing state

void TwwDBCustomEdit::SetModifiedState(bool Value) {
    TField* field = Field();
    // A text that can never be saved must not count as modified, or leaving the edit would try to
    // store it. Clearing the flag is always allowed.
    if (Value && field && (FDataLink->ReadOnly() || field->ReadOnly())) return;
    if (Value && DataSource() && DataSource()->State() != dsBrowse) FDataLink->SetModified();
    SetModified(Value);
}

// Decides which text changes count as the user's. Without a field each one does. With a field the
// record must be in edit or insert state, so the texts DataChange shows while browsing leave the
// edit unmodified. A text the picture wrote is marked by hand, since it was set by the program and
// not typed into the window.
void TwwDBCustomEdit::Change() {
    if (!IsLoadingComponent(this)) {
        if (!Field()) SetModifiedState(true);
        if (SettingPictureText()) SetModified(true);
        if (Field() && DataSource() && (DataSource()->State() == dsEdit || DataSource()->State() == dsInsert))
            SetModifiedState(true);
    }
    TwwCustomMaskEdit::Change();
}

bool TwwDBCustomEdit::EditCanModify() {
    TField* field = Field();
    if (!field) return true;
    if (FDataLink->Edit()) return true;
    // A calculated field that the program lets the user type into: the data
    // set goes into edit mode although the field itself cannot be modified.
    return !ReadOnly() && IsCalcOrLookupField(field) && !field->ReadOnly() && field->DataSet() &&
           field->DataSet()->CanModify();
}

// A change the edit mask makes itself (a character, Backspace, Delete): the
// text it would leave is named where the edit is refused.
bool TwwDBCustomEdit::EditCanModifyTo(const AnsiString& Text) {
    return BeginTypedEdit(Field(), Text, [this] { return EditCanModify(); });
}

// The edit window is read-only until the record is edited: a paste or cut
// the user asks for is worked out as the edit would take it once it began.
bool TwwDBCustomEdit::RefusesChanges() const { return ReadOnly(); }

bool TwwDBCustomEdit::PastesFirstLine() const {
    return TwwCustomMaskEdit::PastesFirstLine() || IsBorderlessOneLine();
}

// A borderless edit is multi-line for its formatting rectangle only.
bool TwwDBCustomEdit::IsBorderlessOneLine() const {
    return BorderStyle() == bsNone && !WordWrap() && PasswordChar() == '\0';
}

// A change the user asked for (a paste, cut, clear or Delete) puts the record
// in edit mode; where the edit is refused, the text it would have left is
// named as not saved.
void TwwDBCustomEdit::PrepareEditTo(const AnsiString& Text) {
    BeginTypedEdit(Field(), Text, [this] {
        PrepareEdit();
        return true;
    });
}

// Undoes the edit: a bound edit shows its field again, an unbound one goes back to the text
// SetFocused saved when the focus came.
void TwwDBCustomEdit::Reset() {
    if (Field()) FDataLink->Reset();
    else SetText(FSavedText);
    SelectAll();
    // Setting the text has run Change, which marks an edit without a field as modified, so the
    // flag can be cleared only now.
    SetModifiedState(false);
    if (Assigned(OnCheckValue)) CheckValue(Text());
}

void TwwDBCustomEdit::PrepareEdit() {
    // With AutoEdit off and the record not in edit, nothing happens; the text remains as the
    // record has it.
    if (!IsEditBlocked()) FDataLink->Edit();
}

void TwwDBCustomEdit::SetFocused(bool Value) {
    if (FIsFocused == Value) return;
    // The flag must be set before the link is reset: the reset makes DataChange run, which picks
    // the editable or the display text by it.
    FIsFocused = Value;
    // The change of focus also changes who paints an aligned text, the window or PaintSelf.
    if (EffectiveAlignment() != taLeftJustify && !IsMasked()) Invalidate();
    if (Field()) FDataLink->Reset();
    else if (HandleAllocated() && GetFocus() == Handle()) FSavedText = Text();
}

void TwwDBCustomEdit::EditingStateChanged(TObject*) { TCustomEdit::SetReadOnly(!FDataLink->Editing()); }

void TwwDBCustomEdit::DataChange(TObject*) {
    TField* field = Field();
    if (!field) {
        FShownFieldAlignment = taLeftJustify;
        SetEditMask("");
        SetText(IsDesigningComponent(this) ? Name() : AnsiString());
        return;
    }
    if (field->Alignment() != FShownFieldAlignment) {
        // The old text is emptied before the new alignment is taken over; the field's text is put
        // in further down.
        SetText("");
        FShownFieldAlignment = field->Alignment();
    }
    if (!UsesPictureMask()) SetEditMask(field->EditMask());
    // The field's size becomes the limit only if none is set, so a limit chosen by the program is
    // respected.
    if (!IsDesigningComponent(this) && (field->DataType() == ftString || field->DataType() == ftWideString) &&
        MaxLength() == 0)
        SetMaxLength(field->Size());
    const bool memo = IsMemoField();
    // While focused, the editable form is shown if the field can be changed, otherwise the display
    // form. A number may thus read 1234.5 with the focus and 1,234.50 without it.
    if ((FIsFocused || memo) && FDataLink->CanModify()) {
        SetText(memo ? field->AsString() : field->Text());
        return;
    }
    // The field's text is the stored text: an edit mask puts in the literals
    // a mask that drops them did not store, as the focused edit shows them.
    if (memo) SetText(field->AsString());
    else if (IsMasked()) SetText(field->DisplayText());
    else SetEditText(field->DisplayText());
}

// Checks the text first, then stores it in the way its field needs: memo, empty text, date, bare
// template, formatted number, and last the field's own conversion. The order matters, because each
// case returns and the later ones rely on the earlier ones being out of the way.
void TwwDBCustomEdit::UpdateData(TObject*) {
    if (TCustomEdit::ReadOnly()) return;
    TField* field = Field();
    if (UsesPictureMask()) {
        if (!CheckValue(Text())) ReportInvalidValue(field);
    } else if (!IsTemplateOnly()) {
        ValidateEdit();
    }
    // The checks above run for an unchanged text too, but nothing is written for it.
    if (!Modified()) return;
    if (IsMemoField()) {
        field->SetAsString(GetFieldText());
        return;
    }
    // A calculated or lookup field is let through although the link is not editing, because
    // KeyPress puts its data set in edit mode directly.
    if (!FDataLink->Editing() && !IsCalcOrLookupField(field)) return;
    const AnsiString text = GetFieldText();
    if (text.empty()) {
        field->SetText(text);
        return;
    }
    if (dynamic_cast<TDateTimeField*>(field) && IsDateText(text)) {
        // Two-digit years follow the library's one rule (wwcommon.h). The text
        // is one date and nothing more, so its time of day is midnight.
        TDateTime date;
        if (ParseDateText(text, date)) field->SetAsDateTime(date);
        else ReportInvalidValue(field);
        return;
    }
    // Nothing was typed between the mask's literals, so the field becomes null instead of
    // receiving a text such as "__/__".
    if (IsTemplateOnly()) {
        field->Clear();
        return;
    }
    const AnsiString format = GetDisplayFormat();
    if (dynamic_cast<TNumericField*>(field) && !format.empty()) {
        // A number that cannot be read back is refused as a text that fails
        // its picture is: the field keeps its value only if the program says so.
        long double value;
        if (!ParseDisplayFloat(text, value, format)) {
            ReportInvalidValue(field);
            return;
        }
        // These types keep the fraction. The others are rounded to the nearest whole number,
        // halves away from zero: 2.5 is stored as 3 and -2.5 as -3.
        if (field->DataType() == ftFloat || field->DataType() == ftBCD || field->DataType() == ftCurrency)
            field->SetAsFloat(static_cast<double>(value));
        else field->SetAsInteger(static_cast<int>(std::lround(static_cast<double>(value))));
        return;
    }
    field->SetText(GetFieldText());
}

void TwwDBCustomEdit::UpdateRecord() {
    const bool modified = Modified();
    try {
        // On failure the focus comes back with the text selected for correction. The exception
        // goes on to the caller, so CMExit does not finish leaving the edit.
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        // Taking the focus may have cleared the flag, and without it the corrected record update
        // would skip this text.
        SetModified(modified);
        throw;
    }
}

// ---------------------------------------------------------------- typing

bool TwwDBCustomEdit::IsDateKind() {
    TField* field = Field();
    return field ? dynamic_cast<TDateField*>(field) != nullptr : FUnboundDataType == wwEdtDate;
}

bool TwwDBCustomEdit::IsTimeKind() {
    TField* field = Field();
    return field ? dynamic_cast<TTimeField*>(field) != nullptr : FUnboundDataType == wwEdtTime;
}

bool TwwDBCustomEdit::IsDateTimeKind() {
    // A field that is a date or a time alone may answer true here as well if its class derives
    // from TDateTimeField, so callers that care must ask the narrower kinds too.
    TField* field = Field();
    return field ? dynamic_cast<TDateTimeField*>(field) != nullptr : FUnboundDataType == wwEdtDateTime;
}

// Adds the next piece of the current date and time to the text, one step per call, so that
// repeated blanks build up the whole value. In a month-first format on 31 December 2024 an empty
// text becomes "12/", and "12/31/" is followed by the year. True means the key is used up, even
// when nothing was added; false lets it be typed as usual.
bool TwwDBCustomEdit::AutoFillDateTime() {
    if (TCustomEdit::ReadOnly() || !(IsDateKind() || IsTimeKind() || IsDateTimeKind())) return false;
    const AnsiString text = Text();
    const int length = static_cast<int>(text.size());
    const bool whole = SelLength() == length;
    // Either the whole text is selected and will be replaced, or the caret is at the end and the
    // piece is appended. An empty text counts as wholly selected, since both lengths are 0.
    if (!whole && !(SelLength() == 0 && SelStart() == length)) return false;
    if (FDataLink->ReadOnly()) {
        MessageBeep(0);
        return false;
    }
    // The record may not be put in edit mode by typing, so the key is swallowed without a change.
    if (IsEditBlocked()) return true;
    FDataLink->Edit();

    const TFormatSettings& settings = FormatSettings();
    const char dateSep = settings.DateSeparator, timeSep = settings.TimeSeparator;
    AnsiString b = whole ? AnsiString() : text;
    const TDateTime now = Now();
    auto endsWith = [&b](char C) { return !b.empty() && b.back() == C; };
    // Two separators with something after the second: "12/31/2024" is complete, "12/31/" is not.
    auto dateComplete = [&] { return CountChar(b, dateSep) >= 2 && !endsWith(dateSep); };
    auto finish = [this, &b] {
        SetText(b);
        SetSelStart(static_cast<int>(b.size()));
        SetModifiedState(true);
    };

    TwwDateTimePart part;
    if (IsTimeKind()) {
        part = TimePartAt(static_cast<int>(b.size()), b);
    } else if (whole) {
        // A fresh text starts with whatever part comes first in the regional short date.
        switch (GetDateOrder(settings.ShortDateFormat)) {
        case doDMY: part = dtpDay; break;
        case doYMD: part = dtpYear; break;
        default: part = dtpMonth; break;
        }
    } else if (!dateComplete() && !endsWith(dateSep)) {
        // A date part typed by hand still lacks its separator, and this step adds just that: "12"
        // becomes "12/".
        b += dateSep;
        finish();
        return true;
    } else {
        part = DateTimePartAt(static_cast<int>(b.size()), b, false);
    }
    auto isDatePart = [](TwwDateTimePart P) { return P == dtpDay || P == dtpMonth || P == dtpYear; };
    // Once the date is finished, or if there is none, the next thing to fill is the hour.
    if (isDatePart(part) && (dateComplete() || IsTimeKind())) part = dtpHour;

    int year, month, day, hour, minute, second, msec;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, msec);
    auto twoDigits = [](int Value) { return (Value < 10 ? "0" : "") + IntToStr(Value); };
    auto dateSeparatorAfter = [&] {
        // Only two separators belong in a date: "12" becomes "12/" and "12/31" becomes "12/31/",
        // but nothing follows the third part.
        if (CountChar(b, dateSep) < 2 && !endsWith(dateSep)) b += dateSep;
    };
    const AnsiString lowerFormat = LowerCase(settings.ShortDateFormat);
    switch (part) {
    case dtpDay:
        // A doubled letter in the format asks for a leading zero: day 5 is "05" with "dd" and "5"
        // with "d".
        b += lowerFormat.find("dd") != AnsiString::npos ? twoDigits(day) : IntToStr(day);
        dateSeparatorAfter();
        break;
    case dtpMonth:
        b += lowerFormat.find("mm") != AnsiString::npos ? twoDigits(month) : IntToStr(month);
        dateSeparatorAfter();
        break;
    case dtpYear:
        b += settings.ShortDateFormat.find("yyyy") != AnsiString::npos ? IntToStr(year)
                                                                       : twoDigits(year % 100);
        dateSeparatorAfter();
        break;
    default: break;
    }
    if (!IsDateKind() && !isDatePart(part)) {
        const bool hasAmString = !settings.TimeAMString.empty();
        bool timeComplete;
        if (hasAmString) {
            const AnsiString upper = UpperCase(b);
            const char am = static_cast<char>(CharUpper(settings.TimeAMString[0]));
            const char pm =
                settings.TimePMString.empty() ? am : static_cast<char>(CharUpper(settings.TimePMString[0]));
            // With AM/PM in use, the time is finished as soon as the first letter of either mark
            // is found in the text, in upper or lower case.
            timeComplete = upper.find(am) != AnsiString::npos || upper.find(pm) != AnsiString::npos;
        } else {
            timeComplete = CountChar(b, timeSep) >= 2 && !endsWith(timeSep);
        }
        if (!timeComplete) {
            // All three numbers are there, as in "10:20:30", so what remains is the AM/PM mark.
            // Without such marks the time would have counted as complete above.
            if (part == dtpSecond && CountChar(b, timeSep) >= 2 && !endsWith(timeSep)) part = dtpAmPm;
            // The blank between date and time takes a step of its own: "12/31/2024" first becomes
            // "12/31/2024 ", and the hour follows with the next key.
            if (part == dtpHour && IsDateTimeKind() && !IsTimeKind() && !endsWith(' ')) {
                b += ' ';
                finish();
                return true;
            }
            // An hour typed by hand first gets its separator, as a date part does above.
            if (part == dtpMinute && !endsWith(timeSep)) {
                b += timeSep;
                finish();
                return true;
            }
            switch (part) {
            case dtpHour: {
                int shown = hour;
                // Twelve-hour form: 0 and 12 give 12, and 13 gives 1.
                if (hasAmString) shown = hour % 12 == 0 ? 12 : hour % 12;
                b += IntToStr(shown) + timeSep;
                break;
            }
            case dtpMinute: b += twoDigits(minute) + timeSep; break;
            case dtpSecond: b += twoDigits(second); break;
            case dtpAmPm:
                if (!endsWith(' ')) b += ' ';
                b += hour < 12 ? "AM" : "PM";
                break;
            default: break;
            }
        }
    }
    finish();
    return true;
}

void TwwDBCustomEdit::KeyPress(char& Key) {
    // The grid comes first and may change the key or take it; what follows works on what it
    // leaves.
    if (ParentNamed(this, "TCustomGrid")) GridKeyPress(Parent(), Key);
    if (Key == '\t') {
        Key = '\0';
        return;
    }
    const unsigned char typed = static_cast<unsigned char>(Key);
    TField* field = Field();
    // A character, Backspace, Ctrl+V or Ctrl+X whose edit the data set
    // refuses is named in the refusal, as the text it would have left, and
    // goes nowhere.
    const bool paste = Key == '\x16', cut = Key == '\x18';
    TField* typing = typed >= 32 || Key == '\b' || paste || cut ? field : nullptr;
    // Worked out before the base class sees the key, because a mask may change the text there.
    // BeginTypedEdit needs it further down.
    const AnsiString typedText = !typing ? AnsiString()
                                 : paste ? TextAfterPaste()
                                 : cut   ? TextAfterCut()
                                         : TextAfterKey(Key);
    if (typed >= 32 || Key == '\b' || (Key == '\r' && WantReturns())) {
        TDataSource* source = DataSource();
        if (source && !source->AutoEdit() && source->State() != dsEdit && source->State() != dsInsert) {
            Key = '\0';
            return;
        }
        if (!source) {
            if (ReadOnly()) return;
            // Without a source no record has to be edited first, so the window is simply opened
            // for typing.
            SetReadOnly(false);
        }
        if (field && IsCalcOrLookupField(field) && !ReadOnly()) {
            if (field->ReadOnly() || !field->DataSet()->CanModify()) return;
            // The link refuses to start an edit for such a field, so the data set is put in edit
            // mode directly and the window is opened by hand.
            field->DataSet()->Edit();
            TCustomEdit::SetReadOnly(false);
        }
    }
    // A blank fills in the date unless a picture with AutoFill is at work, which has its own use
    // for the blank. Ctrl with the blank types a plain one.
    if (AutoFillDate() && Key == ' ' && !(UsesPictureMask() && Picture()->AutoFill())) {
        PrepareEdit();
        if (!CtrlHeld() && AutoFillDateTime()) {
            Key = '\0';
            if (Assigned(OnCheckValue)) CheckValue(Text());
            return;
        }
    }
    const char before = Key;
    TwwCustomMaskEdit::KeyPress(Key);
    bool clearAtEnd = false;
    if (Key == '\0' && PictureHandledKey()) {
        SetModifiedState(true);
    } else if (IsMasked() && Key == '\0' && before == '\b') {
        // The edit mask blanked as the key went down, where the edit began or
        // was refused: the character begins nothing.
        return;
    } else if (IsMasked() && Key == '\0' && before != '\0') {
        // The edit mask typed the key itself; the checks below still see it.
        Key = before;
        // The key is put back only for the checks below. It must be cleared again at the end, or
        // it would be typed twice.
        clearAtEnd = true;
    }
    AnsiString shown;
    // The field judges the characters only when the edit shows the field's own text and not some
    // other display for it.
    if (!GetDisplayForValue(field ? field->AsString() : AnsiString(), shown) && field &&
        static_cast<unsigned char>(Key) >= 32) {
        const bool isInteger = dynamic_cast<TIntegerField*>(field) != nullptr;
        const bool isFloat = dynamic_cast<TFloatField*>(field) != nullptr;
        bool refused;
        // With a display format the text is read back through ParseDisplayFloat, so signs and
        // digits are let through here, and for a float also the exponent letter and the decimal
        // separator.
        if ((isInteger || isFloat) && !GetDisplayFormat().empty()) {
            const bool sign = Key == '+' || Key == '-' || (Key >= '0' && Key <= '9');
            refused = !(sign ||
                        (isFloat && (Key == 'E' || Key == 'e' || Key == FormatSettings().DecimalSeparator)));
        } else {
            refused = !field->IsValidChar(Key);
        }
        if (refused) {
            MessageBeep(0);
            Key = '\0';
        }
    }
    const unsigned char key = static_cast<unsigned char>(Key);
    if (Key == '\b' || Key == '\x16' || Key == '\x18' || key >= 32) {
        BeginTypedEdit(typing, typedText, [this] { return FDataLink->Edit(); });
        SetModifiedState(true);
        // An edit that shows no caret cannot be typed into: the key has started the edit but is
        // not written.
        if (!ShowsCaret()) Key = '\0';
    } else if (Key == '\r') {
        if (WantReturns()) {
            FDataLink->Edit();
            SetModifiedState(true);
        } else {
            // Without WantReturns, Return never types a line break: a framed
            // edit is multi-line only for its formatting rectangle.
            Key = '\0';
        }
    } else if (key == VK_ESCAPE) {
        // Escape undoes the edit and then hands the focus back to the grid, if the edit sits in
        // one.
        Reset();
        Invalidate();
        Key = '\0';
        if (ParentNamed(this, "TwwCustomDBGrid") && Parent()->CanFocus()) Parent()->SetFocus();
    }
    if (clearAtEnd) Key = '\0';
}

// Decides which keys move the grid instead of the caret. In a grid that always shows its editor,
// Left and Home go to the grid at the start of the text, Right and End at its end: in "abc" Left
// moves the caret from 1 to 0, and only the next Left leaves the cell. A wholly selected text
// counts as being at both ends, and Ctrl counts as being at either.
void TwwDBCustomEdit::KeyToGrid(WORD& Key, TShiftState Shift) {
    TWinControl* grid = Parent();
    const int length = static_cast<int>(Text().size());
    const int start = SelStart(), selection = SelLength();
    const bool wholeSelected = selection == length && length > 0;
    const bool atStart = Shift.Contains(ssCtrl) || (selection == 0 && start == 0) || wholeSelected ||
                         (IsMasked() && selection == 1 && start == 0);
    const bool atEnd = Shift.Contains(ssCtrl) || (selection == 0 && start == length) || wholeSelected;
    const bool alwaysShowEditor = ParentNamed(this, "TwwDBGrid") && GridOptionSet(grid, "dgAlwaysShowEditor");
    const bool inspector = IsInInspector(this);
    bool hand = false;
    switch (Key) {
    // With changes pending, Escape stays here so that KeyPress can undo them; the grid gets it
    // once the edit is unmodified.
    case VK_ESCAPE: hand = !Modified(); break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    // Together with Alt these keys stay with the edit.
    case VK_DOWN: hand = !Shift.Contains(ssAlt); break;
    case VK_LEFT:
        if (inspector) break;
        [[fallthrough]];
    case VK_HOME: hand = alwaysShowEditor && atStart; break;
    case VK_RIGHT:
        if (inspector) break;
        [[fallthrough]];
    case VK_END: hand = alwaysShowEditor && atEnd; break;
    // Shift+Insert is a paste and belongs to the edit.
    case VK_INSERT: hand = !Shift.Contains(ssShift); break;
    case VK_DELETE: hand = Shift.Contains(ssCtrl); break;
    default: break;
    }
    // Without a caret there is nothing to move in the text, so these keys go to the grid whatever
    // was decided above.
    if (!ShowsCaret() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) hand = true;
    if (hand) HandKeyToGrid(grid, Key);
}

void TwwDBCustomEdit::KeyDown(WORD& Key, TShiftState Shift) {
    TWinControl* grid = ParentNamed(this, "TCustomGrid") ? Parent() : nullptr;
    if (grid) {
        const int length = static_cast<int>(Text().size());
        const bool partlySelected = SelLength() > 0 && SelLength() < length;
        // While part of a memo is selected, the grid does not get to take the key.
        if (!(IsMemoField() && partlySelected)) {
            if (Key == VK_F2) {
                if (Assigned(grid->OnKeyDown)) grid->OnKeyDown(grid, Key, Shift);
                // The grid's handler may have changed the key. If it is still F2, dropping the
                // selection turns a selected cell into one with a caret in its text.
                if (Key == VK_F2 && ShowsCaret()) SetSelLength(0);
                return;
            }
            KeyToGrid(Key, Shift);
        }
        const bool activeControl = Screen && Screen->ActiveControl() == this;
        // Return and Tab reach the grid's handler from here only while this edit is the form's
        // active control.
        if (Key != 0 && Assigned(grid->OnKeyDown) && (activeControl || (Key != VK_RETURN && Key != VK_TAB)))
            grid->OnKeyDown(grid, Key, Shift);
    }
    if (Key == 0) return;
    TwwCustomMaskEdit::KeyDown(Key, Shift);
    // These keys change the text without a character for KeyPress to see, so the edit of the
    // record has to begin here, before the window acts on them.
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
        if (DataSource()) {
            if (IsEditBlocked()) {
                Key = 0;
            } else {
                // Shift+Insert pastes, Shift+Delete cuts.
                PrepareEditTo(Key == VK_INSERT          ? TextAfterPaste()
                              : Shift.Contains(ssShift) ? TextAfterCut()
                                                        : TextAfterDelete());
                SetModifiedState(true);
            }
        } else if (!ReadOnly()) {
            TCustomEdit::SetReadOnly(false);
        }
    }
}

void TwwDBCustomEdit::CNKeyDown(TMessage& Message) {
    if (IsDesigningComponent(this)) {
        TwwCustomMaskEdit::CNKeyDown(Message);
        return;
    }
    const WORD key = Message.CharCode();
    // Return is to be a line break: the result 0 leaves it to the edit window, and the base class
    // is passed over so that it does not go to the form as a dialog key.
    if (WantReturns() && key == VK_RETURN && !CtrlHeld()) {
        Message.Result = 0;
        return;
    }
    TWinControl* grid = ParentNamed(this, "TCustomGrid") ? Parent() : nullptr;
    // The grid moves by these keys. The result 1 marks the message as handled, so the form does
    // not act on them as well.
    if (grid && ((key == VK_TAB && GridOptionSet(grid, "goTabs")) || key == VK_RETURN)) {
        WORD handed = key;
        HandKeyToGrid(grid, handed);
        Message.Result = 1;
        return;
    }
    const bool multiLine = HandleAllocated() && (GetWindowLong(Handle(), GWL_STYLE) & ES_MULTILINE);
    if (multiLine &&
        ((key == VK_ESCAPE && !Modified()) || (key == VK_RETURN && (!Modified() || !WantReturns())))) {
        // A multi-line edit wants every key, so the form's default and cancel
        // buttons would never hear Return and Escape from it: they go to the
        // form's dialog keys first.
        if (TCustomForm* form = GetParentForm(this)) {
            if (form->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) {
                Message.Result = 1;
                return;
            }
        }
    }
    TwwCustomMaskEdit::CNKeyDown(Message);
}

// ---------------------------------------------------------------- clipboard and undo

void TwwDBCustomEdit::WMPaste(TMessage& Message) {
    const AnsiString oldText = Text();
    const int oldStart = SelStart();
    if (!DataSource()) {
        if (ReadOnly()) return;
        SetReadOnly(false);
    }
    if (IsEditBlocked()) return;
    // The record must be in edit mode before the base class pastes, as the window is read-only
    // until then.
    PrepareEditTo(TextAfterPaste());
    // A borderless edit, multi-line for its formatting rectangle only, takes
    // the first line of what is pasted (PastesFirstLine).
    TwwCustomMaskEdit::WMPaste(Message);
    SetModifiedState(true);
    ApplyAutoFill();
    // Filling rewrites the whole text, which can put the caret at the front. It is then placed
    // behind the insertion: "abc" with the caret at 1 and two characters pasted gives 5 + 1 - 3 =
    // 3.
    if (SelStart() == 0)
        SetSelStart(static_cast<int>(Text().size()) + oldStart - static_cast<int>(oldText.size()));
    if (Assigned(OnCheckValue)) CheckValue(Text());
}

void TwwDBCustomEdit::WMCut(TMessage& Message) {
    TakeSelection(TextAfterCut(), [&] { TwwCustomMaskEdit::WMCut(Message); });
}

void TwwDBCustomEdit::WMClear(TMessage& Message) {
    TakeSelection(TextAfterClear(), [&] { TwwCustomMaskEdit::WMClear(Message); });
}

// A cut or clear: the record put in edit mode (Left, the text it leaves,
// named where that is refused), then the selection taken by Take.
void TwwDBCustomEdit::TakeSelection(const AnsiString& Left, const std::function<void()>& Take) {
    // Cut and clear share this order: a blocked edit does nothing, the record is opened before the
    // selection goes, and the check sees the text that is left.
    if (IsEditBlocked()) return;
    PrepareEditTo(Left);
    Take();
    SetModifiedState(true);
    if (Assigned(OnCheckValue)) CheckValue(Text());
}

void TwwDBCustomEdit::WMUndo(TMessage& Message) {
    if (IsEditBlocked()) return;
    // A window that is still read-only would ignore the undo, so the record is opened first.
    PrepareEdit();
    DefaultHandler(Message);
    SetModifiedState(true);
}

// ---------------------------------------------------------------- focus

void TwwDBCustomEdit::CMEnter(TMessage& Message) {
    SetEditRect();
    // This comes before the selection, because it can load the field's editable text and a
    // selection made earlier would be lost with the old text.
    SetFocused(true);
    // While the left mouse button is down, the click is about to place the caret and must not be
    // overruled.
    if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    TwwCustomMaskEdit::CMEnter(Message);
    if (!ShowsCaret()) Invalidate();
    FrameFocusEntered(this, Frame());
}

void TwwDBCustomEdit::DoEnter() {
    TwwCustomMaskEdit::DoEnter();
    GetPicture();
    if (ParentNamed(this, "TwwDBGrid")) SelectAll();
    // An edit without a field counts changes from the moment it is entered.
    if (!Field()) SetModified(false);
}

void TwwDBCustomEdit::CMExit(TMessage&) {
    // The record update has checked the edit mask already: a text that is
    // only the mask's template went into the field as no value, and the
    // masked edit's own check on leaving would refuse it.
    UpdateRecord();
    DoExit();
    // If DoExit has taken the focus back for an invalid text, the edit stays in its focused state
    // with the text selected.
    if (!RefocusedOnExit()) {
        SetFocused(false);
        if (HandleAllocated()) Perform(EM_SETSEL, 0, 0);
    }
    if (!ShowsCaret()) Invalidate();
    FrameFocusLeft(this, Frame());
}

// ---------------------------------------------------------------- windows and painting

bool TwwDBCustomEdit::IsGridFocused() { return ParentNamed(this, "TwwDBGrid") && Parent()->Focused(); }

bool TwwDBCustomEdit::IsEditTransparent() { return Frame()->IsTransparentFrame(); }

void TwwDBCustomEdit::CreateParams(TCreateParams& Params) {
    TwwCustomMaskEdit::CreateParams(Params);
    if (Frame()->Enabled()) Params.Style &= ~static_cast<DWORD>(WS_BORDER);
    // The room for the text is measured without the button, as the text has to fit beside it.
    TRect r(Left(), Top(), Left() + Width() - GetButtonWidth(), Top() + Height());
    HDC screen = GetDC(nullptr);
    const bool oneLine = SingleLineFillsRect(screen, r, 0);
    ReleaseDC(nullptr, screen);
    if (oneLine) {
        // The base class took sideways scrolling away for word wrap. With room for just one line
        // it is given back, so a long text can still be reached.
        if (WordWrap()) Params.Style |= ES_AUTOHSCROLL;
        // A password edit must stay single-line.
        if ((BorderStyle() == bsNone || Frame()->Enabled()) && PasswordChar() != '\0')
            Params.Style &= ~static_cast<DWORD>(ES_MULTILINE);
    }
    if (FEditAlignment == eaRightAlignEditing ||
        (FormatSettings().RightToLeft && BiDiMode() == bdRightToLeft))
        Params.ExStyle |= WS_EX_RIGHT;
    else Params.ExStyle &= ~static_cast<DWORD>(WS_EX_RIGHT);
    if (IsEditTransparent() && Frame()->UseTransparentStyle()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomEdit::CreateWnd() {
    TwwCustomMaskEdit::CreateWnd();
    if (IsEditTransparent() && Parent()) ClearWindowStyleBit(Parent());
}

void TwwDBCustomEdit::WndProc(TMessage& Message) {
    if (Message.Msg == WM_VSCROLL && !FIsFocused && IsEditTransparent() && CanFocus()) SetFocus();
    TwwCustomMaskEdit::WndProc(Message);
}

void TwwDBCustomEdit::WMSetFocus(TMessage& Message) {
    TwwCustomMaskEdit::WMSetFocus(Message);
    // The edit window creates its caret while it handles the focus message, so the caret can be
    // hidden only afterwards.
    if (!ShowsCaret()) HideCaret(Handle());
}

void TwwDBCustomEdit::WMSetFont(TMessage& Message) {
    TwwCustomMaskEdit::WMSetFont(Message);
    // With a frame the margins come from the formatting rectangle, and the window's own margins
    // are put back to zero after a font change so that they do not add to it.
    if (Frame()->Enabled() && HandleAllocated()) Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TwwDBCustomEdit::CMFontChanged(TMessage& Message) {
    TwwCustomMaskEdit::CMFontChanged(Message);
    if (Owner() && !IsLoadingComponent(Owner())) SetEditRect();
}

void TwwDBCustomEdit::WMEraseBkgnd(TMessage& Message) {
    // The result 1 claims that the background is done, which leaves what lies beneath the edit
    // visible.
    if (IsPaintingInInspector(this) || (IsEditTransparent() && !FIsFocused)) {
        Message.Result = 1;
        return;
    }
    TwwCustomMaskEdit::WMEraseBkgnd(Message);
}

void TwwDBCustomEdit::CMTextChanged(TMessage& Message) {
    // WMEraseBkgnd erases nothing in this state, so the background is renewed here, or the old
    // text would show through the new one.
    if (IsEditTransparent() && !FIsFocused) Frame()->RefreshBackground(false, true, false);
    TwwCustomMaskEdit::CMTextChanged(Message);
}

void TwwDBCustomEdit::CMMouseEnter(TMessage& Message) {
    TwwCustomMaskEdit::CMMouseEnter(Message);
    DoMouseEnter();
}

void TwwDBCustomEdit::CMMouseLeave(TMessage& Message) {
    TPoint cursor;
    GetCursorPos(cursor);
    // A leave that comes from a child (the button) while the mouse is still here.
    if (PtInRect(ClientRect(), ScreenToClient(cursor))) return;
    TwwCustomMaskEdit::CMMouseLeave(Message);
    DoMouseLeave();
}

// The window cannot give the wanted look in these cases: an aligned or framed text without the
// focus, an edit without a caret, a cell whose grid has the focus, and a copy painted into another
// canvas. In the remaining cases the window paints and WMPaint adds the frame on top.
bool TwwDBCustomEdit::PaintsItself() {
    return ((EffectiveAlignment() != taLeftJustify || Frame()->IsEffective()) && !FIsFocused) ||
           !ShowsCaret() || IsGridFocused() || IsPaintCopy(ControlState());
}

void TwwDBCustomEdit::WMPaint(TMessage& Message) {
    if (PaintsItself()) {
        PaintSelf(Message);
        return;
    }
    TwwCustomMaskEdit::WMPaint(Message);
    if (!Frame()->IsEffective()) return;
    EnsureCanvas();
    // The sender may supply the device context to draw in; otherwise the canvas gets its own.
    // FreeHandle lets go of it on every way out.
    if (auto* dc = reinterpret_cast<HDC>(Message.WParam)) FCanvas->SetHandle(dc);
    else FCanvas->HandleNeeded();
    TwwFinally unbind([this] { FCanvas->FreeHandle(); });
    DrawFrame(FCanvas.get());
}

// Paints background, text, frame and focus mark without the edit window. It serves the edit itself
// and copies of it, such as grid cells, which bring their own device context in WParam.
void TwwDBCustomEdit::PaintSelf(TMessage& Message) {
    EnsureCanvas();
    HDC given = reinterpret_cast<HDC>(Message.WParam);
    TPaintStruct paint;
    HDC dc = given ? given : BeginPaint(Handle(), paint);
    TwwFinally endPaint([this, given, &paint] {
        // The canvas lets go of the context before EndPaint gives it back. A supplied context
        // belongs to the sender and is not ended here.
        FCanvas->SetHandle(nullptr);
        if (!given) EndPaint(Handle(), paint);
    });
    TControlCanvas* canvas = FCanvas.get();
    canvas->SetHandle(dc);
    const bool copy = IsPaintCopy(ControlState());
    const bool focused = HandleAllocated() && GetFocus() == Handle();
    const bool inGrid = ParentNamed(this, "TCustomGrid");
    const bool inInspector = IsInInspector(this);
    const bool effective = Frame()->IsEffective();
    const bool transparent = IsEditTransparent();
    const bool bordered = BorderStyle() == bsSingle;
    TField* field = Field();

    canvas->Font()->Assign(Font());
    if (!Enabled() && Color() != clGrayText) canvas->Font()->SetColor(clGrayText);
    else if (copy && given) canvas->Font()->SetColor(static_cast<TColor>(given->GetTextColor()));
    else if (inGrid) canvas->Font()->SetColor(Parent()->Font()->Color());

    const TRect client = ClientRect();
    canvas->Brush()->SetColor(clWhite);
    if (bordered && (!Ctl3D() || (!copy && ParentNamed(this, "TwwDBGrid")))) {
        canvas->Brush()->SetColor(clWindowFrame);
        canvas->FrameRect(client);
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    TRect r = client;
    InflateRect(r, -1, -1);
    // A copy is drawn on a background that the caller owns, and a transparent edit shows its
    // parent, so neither is filled.
    if (!transparent && !copy) {
        if (Frame()->Enabled() && !FIsFocused && Frame()->NonFocusColor() != clNone) {
            canvas->Brush()->SetColor(Frame()->NonFocusColor());
            canvas->FillRect(client);
        } else {
            canvas->FillRect(r);
        }
    }
    if (GetShowButton() && !copy) GetTextAreaRect(r);
    else r = client;
    InflateRect(r, -1, -1);

    AnsiString text;
    if (copy && field) {
        // A copy may stand for another record than the one being edited, so its text comes from
        // the field and not from the window.
        if (!GetDisplayForValue(field->AsString(), text))
            text = IsMemoField() ? field->AsString() : field->DisplayText();
    } else {
        text = IsMemoField() ? field->AsString() : EditText();
    }

    const bool selectedLook = !copy && ((!ShowsCaret() && focused && !IsDroppedDown()) || IsGridFocused());
    if (selectedLook) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
        TMethod handler;
        GetOnCalcCellColorsEvent(Parent(), handler);
        // The grid's colour handler may replace the highlight colours, but it is called only if it
        // has the expected signature.
        if (IsGridFocused() && handler.Assigned() && handler.Fits<TCellColorsHandler>())
            handler.ToEvent<TCellColorsHandler>()(Parent(), field, TGridDrawState{}, true, canvas->Font(),
                                                  canvas->Brush());
    }

    // Measured only now, since the colour handler may also have changed the font.
    const int textWidth = canvas->TextWidth(text);
    int y;
    if (inInspector) y = 1;
    else if (inGrid) y = ParentNamed(this, "TwwDBGrid") ? 2 : 1;
    else if (IsGridFocused() || (ParentNamed(this, "TwwDBGrid") && focused)) y = bordered ? 3 : 2;
    else y = 1;
    int x;
    if (inGrid) x = 2;
    else if (effective) Frame()->GetNonFocusTextOffsets(x, y, FIsFocused);
    else x = y + 1;
    const TAlignment alignment = EffectiveAlignment();
    if (alignment == taRightJustify) {
        int right = r.Right;
        if (copy) right = client.Right;
        else if (GetShowButton()) right = GetButtonLeft() - (Frame()->Transparent() ? 1 : 0);
        // The text ends y + 1 pixels before the right edge: with the edge at 100, a width of 40
        // and y of 2 it starts at 100 - 40 - 2 - 1 = 57.
        x = right - textWidth - y - 1;
        if (effective) x -= Frame()->NonFocusTextOffsetX();
    } else if (alignment == taCenter) {
        // Half of the free space goes to each side: between 1 and 101 a text of width 40 starts at
        // (1 + 101 - 40) / 2 = 31.
        x = (r.Left + r.Right - textWidth) / 2;
    }
    if (PasswordChar() != '\0') text = AnsiString(text.size(), PasswordChar());

    int left = x, top = y;
    if (copy && !(inGrid && !inInspector)) left = x - 1;
    --left;
    --top;

    int options = 0;
    if (WordWrap()) options |= dctWordWrap;
    if (copy || (transparent && !FIsFocused)) options |= dctNoFill;
    if (inGrid) {
        const int cellHeight = static_cast<int>(Message.LParam);
        // For a copy LParam can carry the height of the cell; 0 means that the edit's own client
        // height applies.
        r.Bottom = copy && cellHeight != 0 ? r.Top + cellHeight : client.Bottom;
    }
    if (!FIsFocused) {
        // The colour meant for transparent frames goes before the general one, which still applies
        // if the first is clNone.
        if (transparent && Frame()->NonFocusTransparentFontColor() != clNone)
            canvas->Font()->SetColor(Frame()->NonFocusTransparentFontColor());
        else if (Frame()->Enabled() && Frame()->NonFocusFontColor() != clNone)
            canvas->Font()->SetColor(Frame()->NonFocusFontColor());
    }

    const bool focusedFrame = effective && FIsFocused;
    if (focusedFrame) {
        // The text keeps clear of the focused frame, whose edges are thinner in the mono styles.
        const int inset = TwwEditFrame::IsMonoStyle(Frame()->FocusStyle()) ? 1 : 2;
        InflateRect(r, -inset, -inset);
    }
    if (IsOwnerDraw()) {
        DrawDisplayText(canvas, r, text, left, top);
    } else {
        // A right-to-left layout turns left alignment into right; right and centred text stay as
        // they are.
        const TAlignment drawn =
            UseRightToLeftAlignment() && alignment == taLeftJustify ? taRightJustify : alignment;
        DrawCellText(canvas, r, focusedFrame ? 1 : left, focusedFrame ? 0 : top, text, drawn, options);
    }
    // The frame comes after the text, so that the text's background cannot cover its edges.
    if (effective) DrawFrame(canvas);
    if (selectedLook) {
        TRect area;
        GetTextAreaRect(area);
        TRect outline = area;
        if (bordered) {
            ++outline.Top;
            --outline.Bottom;
            ++outline.Left;
        }
        if (!focusedFrame) {
            if (inGrid) outline = area;
            else --outline.Right;
        }
        canvas->FrameRect(outline);
        // The focus rectangle is drawn in the context's text and background colours, so they are
        // set to the highlight pair first.
        canvas->SetTextColor(clHighlightText);
        canvas->SetBkColor(clHighlight);
        canvas->DrawFocusRect(outline);
    }
}

// ---------------------------------------------------------------- TwwDBEdit

void TwwDBEdit::DescribeProperties(TPropertyTable& T) {
    using E = TwwDBCustomEdit;
    using M = TwwCustomMaskEdit;
    PublishEditProperties(T);
    T.Property("Controller", &E::Controller, &E::SetController);
    T.Property("DisableThemes", &E::DisableThemes, &E::SetDisableThemes).Default(false);
    T.Property("AutoFillDate", &E::AutoFillDate, &E::SetAutoFillDate).Default(true);
    T.Property("DataField", &E::DataField, &E::SetDataField);
    T.Property("DataSource", &E::DataSource, &E::SetDataSource);
    T.Property("EditAlignment", &E::EditAlignment, &E::SetEditAlignment).Default(eaLeftAlignEditing);
    T.Property("Frame", &M::Frame, &M::SetFrame);
    // Published through GetPicture, so a reader sees the data set's mask where one applies;
    // PictureStored decides whether it is saved.
    T.Property("Picture", &E::GetPicture, &E::SetPicture).Stored(&TwwDBEdit::PictureStored);
    T.Property("ReadOnly", &E::ReadOnly, &E::SetReadOnly).Default(false);
    T.Property("MaskStoreLiteralTemplate", &M::MaskStoreLiteralTemplate, &M::SetMaskStoreLiteralTemplate)
        .Default(false);
    T.Property("ShowVertScrollBar", &M::ShowVertScrollBar, &M::SetShowVertScrollBar).Default(false);
    T.Property("UnboundDataType", &E::UnboundDataType, &E::SetUnboundDataType).NoDefault();
    T.Property("UnboundAlignment", &E::UnboundAlignment, &E::SetUnboundAlignment).Default(taLeftJustify);
    T.Property("UsePictureMask", &M::UsePictureMask, &M::SetUsePictureMask).Default(true);
    T.Property("WantReturns", &M::WantReturns, &M::SetWantReturns).NoDefault();
    T.Property("WordWrap", &M::WordWrap, &M::SetWordWrap).NoDefault();
    T.Event("OnMouseEnter", &E::OnMouseEnter);
    T.Event("OnMouseLeave", &E::OnMouseLeave);
    T.Event("OnCheckValue", &M::OnCheckValue);
}

bool TwwDBEdit::PictureStored() const {
    auto* self = const_cast<TwwDBEdit*>(this);
    // In data set mode an empty mask says nothing about the field, so the picture is left out.
    // Outside that mode it is stored even when its mask is empty.
    return !(self->Picture()->InDataSetMode() && self->Picture()->PictureMask().empty());
}
