/*
 * Memo, check box and picture controls that show one field of the current record, each through a
 * TFieldDataLink it owns. Data comes in by the link's OnDataChange, which loads the field into the
 * control; the memo and the check box send it back by OnUpdateData, which stores their content in
 * the field. A user's change first asks the link for edit mode, is then made in the control and
 * marked on the link with SetModified. Leaving the control calls UpdateRecord, and an error there
 * keeps the focus. The picture only displays.
 */
#include "platform/dbctrls/DBCtrls.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

ZELMOR_IMPLEMENT_COMPONENT(TDBMemo, TCustomMemo)
ZELMOR_IMPLEMENT_COMPONENT(TDBCheckBox, TCustomCheckBox)
ZELMOR_IMPLEMENT_COMPONENT(TDBImage, TCustomControl)

namespace {

// Runs in the constructors' initializer lists, before the handlers exist; each constructor body
// attaches its own afterwards.
std::unique_ptr<TFieldDataLink> NewLink(TComponent* Control) {
    auto Link = std::make_unique<TFieldDataLink>();
    Link->SetControl(Control);
    return Link;
}

// The first of a list of texts separated by ";".
AnsiString FirstOf(const AnsiString& Values) { return Values.substr(0, Values.find(';')); }

// Compares whole items without regard to case and without trimming blanks. With Values "Yes;No"
// and Text "no", the first pass tests "Yes" (End is 3), the second starts at 4 and matches "No".
// An empty list counts as one empty item, so it matches an empty text.
bool OneOf(const AnsiString& Text, const AnsiString& Values) {
    size_t Start = 0;
    for (;;) {
        size_t End = Values.find(';', Start);
        if (AnsiSameText(Text,
                         Values.substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start)))
            return true;
        if (End == AnsiString::npos) return false;
        Start = End + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// TDBMemo
// ---------------------------------------------------------------------------

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), FDataLink(NewLink(this)) {
    FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
    FDataLink->OnUpdateData = [this](TObject* S) { UpdateData(S); };
    // Calls the inherited SetReadOnly, not the memo's own: that one would also write the link's
    // ReadOnly, turning a passing state of the data into the property's value.
    FDataLink->OnEditingChange = [this](TObject*) { TCustomMemo::SetReadOnly(!FDataLink->CanModify()); };
}

TDBMemo::~TDBMemo() { FDataLink->SetControl(nullptr); }

void TDBMemo::DescribeProperties(TPropertyTable& T) {
    using C = TDBMemo;
    TControl::PublishStandard(T, {"Align", "Anchors", "Color", "Enabled", "Font", "ParentFont", "ShowHint",
                                  "TabOrder", "TabStop", "Visible", "OnEnter", "OnExit", "OnKeyDown",
                                  "OnKeyPress"});
    TWinControl::PublishTabStopOn(T);
    T.Event("OnChange", &C::OnChange);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
}

void TDBMemo::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Asks to be told when the source is destroyed; Notification then drops the pointer, which
    // would otherwise dangle.
    if (Value) Value->FreeNotification(this);
}

// Set in both places: the link's flag governs whether editing may begin, the memo's whether it
// takes typing.
void TDBMemo::SetReadOnly(bool Value) {
    FDataLink->SetReadOnly(Value);
    TCustomMemo::SetReadOnly(Value);
}

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMemo::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

// FLoading keeps Change from marking the link modified, so showing another record doesn't count as
// an edit by the user.
void TDBMemo::DataChange(TObject*) {
    FLoading = true;
    SetText(Field() ? Field()->AsString() : AnsiString());
    SetModified(false);
    FLoading = false;
}

void TDBMemo::UpdateData(TObject*) {
    if (Field()) Field()->SetAsString(Text());
}

// Begin's answer is passed on as it is, false meaning refused without an error. When it raises,
// the text the user was entering is added to the message; E is caught by reference, so the plain
// throw sends on the same exception, type kept, with the longer message.
bool BeginTypedEdit(const TField* Field, const AnsiString& Text, const std::function<bool()>& Begin) {
    try {
        return Begin();
    } catch (EDatabaseError& E) {
        if (Field) E.SetMessage(E.Message() + TDataSet::UnsavedText({{Field->FieldName(), Text}}));
        throw;
    }
}

// With no field there is nothing to protect, so the change is allowed. Text is the whole content
// as it would become, used only for the error message.
bool TDBMemo::EditTo(const AnsiString& Text) {
    return !Field() || BeginTypedEdit(Field(), Text, [this] { return FDataLink->Edit(); });
}

// The inherited handler runs first, so the key tested is the one it leaves, possibly 0. The cast
// to uint8_t matters where char is signed: a letter of code 241 would be negative and miss the
// test for 32 and above. Ctrl+V arrives as 22 and asks for no edit here; WMPaste does that.
void TDBMemo::KeyPress(char& Key) {
    TCustomMemo::KeyPress(Key);
    // A key that would change the text first puts the record in edit mode.
    const bool Changes =
        uint8_t(Key) >= 32 || Key == '\b' || Key == '\r' || Key == '\n' || (Key == '\t' && WantTabs());
    // Zeroing the key drops it, so the text stays as the field has it.
    if (Key != 0 && Changes && !EditTo(TextAfterKey(Key))) Key = 0;
}

void TDBMemo::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomMemo::KeyDown(Key, Shift);
    // Delete takes a character; with Shift it cuts, and Shift+Insert pastes,
    // through the messages below.
    if (Key == VK_DELETE && !Shift.Contains(ssShift) && !EditTo(TextAfterDelete())) Key = 0;
}

// The clipboard's commands, by their keys or sent as messages, change the
// text only once the record is in edit mode.
void TDBMemo::WMPaste(TMessage& Message) {
    if (EditTo(TextAfterPaste())) TCustomMemo::WMPaste(Message);
}

void TDBMemo::WMCut(TMessage& Message) {
    if (EditTo(TextAfterCut())) TCustomMemo::WMCut(Message);
}

void TDBMemo::WMClear(TMessage& Message) {
    if (EditTo(TextAfterClear())) TCustomMemo::WMClear(Message);
}

void TDBMemo::Change() {
    if (!FLoading) FDataLink->SetModified();
    TCustomMemo::Change();
}

// When the field refuses the text, the focus returns to the memo and the error goes on; the
// inherited exit handling is skipped, since the control has not really been left.
void TDBMemo::CMExit(TMessage& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    TCustomMemo::CMExit(Message);
}

// ---------------------------------------------------------------------------
// TDBCheckBox
// ---------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner), FDataLink(NewLink(this)) {
    FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
    FDataLink->OnUpdateData = [this](TObject* S) { UpdateData(S); };
}

TDBCheckBox::~TDBCheckBox() { FDataLink->SetControl(nullptr); }

void TDBCheckBox::DescribeProperties(TPropertyTable& T) {
    using C = TDBCheckBox;
    T.Property("Alignment", &C::Alignment, &C::SetAlignment).Default(taRightJustify);
    T.Property("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed).Default(false);
    TControl::PublishStandard(T, {"Caption", "Color", "Enabled", "Font", "ParentFont", "ShowHint", "TabOrder",
                                  "TabStop", "Visible", "OnClick", "OnEnter", "OnExit"});
    TWinControl::PublishTabStopOn(T);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("ValueChecked", &C::ValueChecked, &C::SetValueChecked);
    T.Property("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked);
}

void TDBCheckBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TDBCheckBox::SetValueChecked(const AnsiString& Value) {
    FValueChecked = Value;
    // The same field text may now fall in another list, so the state is worked out again from the
    // field.
    DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const AnsiString& Value) {
    FValueUnchecked = Value;
    DataChange(this);
}

void TDBCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomCheckBox::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

// With ValueChecked "S;Y" and ValueUnchecked "N", a text field holding "y" gives checked, "n"
// unchecked and "X" grayed, even when AllowGrayed is off. A text in both lists counts as checked,
// as that list is tried first. AllowGrayed decides only how a null or missing field looks.
TCheckBoxState TDBCheckBox::FieldState() const {
    TField* F = Field();
    if (!F || F->IsNull()) return AllowGrayed() ? cbGrayed : cbUnchecked;
    if (F->DataType() == ftBoolean) return F->AsBoolean() ? cbChecked : cbUnchecked;
    const AnsiString Text = F->AsString();
    if (OneOf(Text, FValueChecked)) return cbChecked;
    if (OneOf(Text, FValueUnchecked)) return cbUnchecked;
    return cbGrayed;
}

void TDBCheckBox::DataChange(TObject*) { SetState(FieldState()); }

// Grayed is stored as null. A text field gets the first item of the list: with "S;Y" a checked box
// stores "S", so a "Y" switched off and on again comes back as "S".
void TDBCheckBox::UpdateData(TObject*) {
    TField* F = Field();
    if (!F) return;
    if (State() == cbGrayed) F->Clear();
    else if (F->DataType() == ftBoolean) F->SetAsBoolean(State() == cbChecked);
    else F->SetAsString(StateText(State()));
}

// Serves both the value UpdateData stores in a text field and the one named when an edit is
// refused; for a boolean field it is the field's own word.
AnsiString TDBCheckBox::StateText(TCheckBoxState Value) const {
    if (Value == cbGrayed) return {};
    if (auto* Boolean = dynamic_cast<const TBooleanField*>(Field()))
        return Boolean->TextOf(Value == cbChecked);
    return FirstOf(Value == cbChecked ? FValueChecked : FValueUnchecked);
}

// A click or Space whose edit is refused names the value it would have
// stored, and leaves the box as the field is.
void TDBCheckBox::Toggle() {
    // ToggledState is read before the inherited Toggle moves the state, so the message names the
    // value being asked for.
    if (Field() && !BeginTypedEdit(Field(), StateText(ToggledState()), [this] { return FDataLink->Edit(); }))
        return;
    TCustomCheckBox::Toggle();
    FDataLink->SetModified();
}

void TDBCheckBox::CMExit(TMessage& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    TCustomCheckBox::CMExit(Message);
}

// ---------------------------------------------------------------------------
// TDBImage
// ---------------------------------------------------------------------------

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(NewLink(this)), FPicture(std::make_unique<TBitmap>()) {
    SetBounds(FLeft, FTop, 105, 105);
    SetTabStop(true);
    // No OnUpdateData is attached, so the picture never writes to the field.
    FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
}

TDBImage::~TDBImage() { FDataLink->SetControl(nullptr); }

void TDBImage::DescribeProperties(TPropertyTable& T) {
    using C = TDBImage;
    TControl::PublishStandard(T, {"Align", "Anchors", "Color", "Enabled", "ShowHint", "TabOrder", "TabStop",
                                  "Visible", "OnClick", "OnEnter", "OnExit"});
    TWinControl::PublishTabStopOn(T);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("Stretch", &C::Stretch, &C::SetStretch).Default(false);
}

void TDBImage::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TDBImage::SetStretch(bool Value) {
    if (FStretch == Value) return;
    FStretch = Value;
    Invalidate();
}

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

// Starts from an empty bitmap, so a null value, a missing field or one that isn't a blob clears
// the previous record's picture.
void TDBImage::DataChange(TObject*) {
    FPicture = std::make_unique<TBitmap>();
    if (auto* Blob = dynamic_cast<TBlobField*>(Field()); Blob && !Blob->IsNull()) {
        TMemoryStream Stream;
        Blob->SaveToStream(Stream);
        // Saving leaves the position at the end of the stream; loading has to begin at its start.
        Stream.SetPosition(0);
        try {
            FPicture->LoadFromStream(Stream);
        } catch (const std::exception&) {
            // A blob that holds no bitmap shows nothing.
            FPicture = std::make_unique<TBitmap>();
        }
    }
    Invalidate();
}

// Unstretched, the target has the bitmap's own size at the top left: 200 by 50 is drawn into (0,
// 0, 200, 50). Stretched, it fills the client area without keeping its proportions.
void TDBImage::Paint() {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(ClientRect());
    if (FPicture->Empty()) return;
    TRect R = FStretch ? ClientRect() : TRect(0, 0, FPicture->Width(), FPicture->Height());
    C->StretchDraw(R, FPicture.get());
}

// Makes the classes known by name, as loading a form that holds them requires, so call it before
// that.
void RegisterDBControls() {
    RegisterClasses(
        {&TDBMemo::StaticClassInfo(), &TDBCheckBox::StaticClassInfo(), &TDBImage::StaticClassInfo()});
}
