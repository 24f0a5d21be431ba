/*
 * Supplies the common base of the controls: streaming of owned collections, labels attached to
 * controls, a controller for entry fields, and ordered collections of items. A collection
 * registers with its owner's streamer, and a new item then asks that streamer for the collection
 * matching its class, so the collection must exist before its items. Labels and controls keep
 * their relative position in step through library messages handled in LibraryMessage. The
 * controller posts its notifications to a window of its own and identifies senders by ticket, so
 * that a sender freed in the meantime is not touched.
 */
#include "reportview/OvcBase.h"

#include <algorithm>
#include <functional>

#include "platform/classes/Filer.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcData.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_COMPONENT(TOvcComponent, TComponent)
ZELMOR_IMPLEMENT_CLASS(TOvcGraphicControl, TGraphicControl)
ZELMOR_IMPLEMENT_CLASS(TOvcLabelInfo, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TOvcAttachedLabel, TLabel)
ZELMOR_IMPLEMENT_CLASS(TOvcCustomControl, TCustomControl)
ZELMOR_IMPLEMENT_CLASS(TOvcCustomControlEx, TOvcCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TOvcController, TOvcComponent)
ZELMOR_IMPLEMENT_CLASS(TOvcCollection, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TOvcCollectible, TOvcComponent)
ZELMOR_IMPLEMENT_CLASS(TOvcCollectibleControl, TOvcCustomControl)

namespace {

// Being noreturn, this can end a function that must return a value, as in CollectionFromType.
[[noreturn]] void Fail(uint16_t Id) { throw Exception(GetRvLibStr(Id)); }

// Each component Root owns and, in depth, each one they own; Visit answers
// whether to go into the components of the one it was given.
void WalkOwned(TComponent* Root, const std::function<bool(TComponent*)>& Visit) {
    for (int i = 0; i < Root->ComponentCount(); ++i) {
        TComponent* c = Root->Components(i);
        // An answer of false skips only what c owns; the walk still goes on to the components
        // after it.
        if (Visit(c)) WalkOwned(c, Visit);
    }
}

void AboutProperty(TPropertyTable& T, auto Getter, auto Setter) {
    T.Property("About", Getter, Setter).Stored(false);
}

}  // namespace

// --- the collection streamer ---

TOvcCollection* TOvcCollectionStreamer::CollectionFromType(const TComponent* Item) const {
    // The first match in order of registration wins, and descendants match too. If a collection
    // for a base class was created before one for a derived class, a derived item lands in the
    // first.
    for (TOvcCollection* c : FCollections)
        if (c->ItemClass() && Item->InheritsFrom(*c->ItemClass())) return c;
    Fail(SNoCollectionForType);
}

void TOvcCollectionStreamer::GetChildren(const TGetChildProc& Proc) const {
    // Items are handed over collection by collection, in list order, which is the order they are
    // written in. Collections with ItemsStored off are passed over.
    for (TOvcCollection* c : FCollections)
        if (c->ItemsStored)
            for (int i = 0; i < c->Count(); ++i) Proc(c->Item(i));
}

void TOvcCollectionStreamer::Loaded() {
    for (TOvcCollection* c : FCollections) c->Loaded();
}

void TOvcCollectionStreamer::Clear() {
    for (TOvcCollection* c : FCollections) c->Clear();
}

// --- base component and graphic control ---

void TOvcComponent::DescribeProperties(TPropertyTable& T) {
    AboutProperty(T, &TOvcComponent::About, &TOvcComponent::SetAbout);
}

TOvcComponent::TOvcComponent(TComponent* AOwner) : TComponent(AOwner) {}
TOvcComponent::~TOvcComponent() = default;

void TOvcComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    // Once a collection has created the streamer, its items take the place of the inherited child
    // list; they are not added to it.
    if (FStreamer) FStreamer->GetChildren(Proc);
    else TComponent::GetChildren(Proc, Root);
}

// Items being read back must be owned by this component, because JoinOwnerCollection finds the
// streamer through the item's owner.
TComponent* TOvcComponent::GetChildOwner() { return FStreamer ? this : TComponent::GetChildOwner(); }

void TOvcComponent::Loaded() {
    // The collections announce their loaded items before the inherited Loaded runs.
    if (FStreamer) FStreamer->Loaded();
    TComponent::Loaded();
}

void TOvcGraphicControl::DescribeProperties(TPropertyTable& T) {
    AboutProperty(T, &TOvcGraphicControl::About, &TOvcGraphicControl::SetAbout);
}

TOvcGraphicControl::TOvcGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner) {}
TOvcGraphicControl::~TOvcGraphicControl() = default;

void TOvcGraphicControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    if (FStreamer) FStreamer->GetChildren(Proc);
    else TGraphicControl::GetChildren(Proc, Root);
}

TComponent* TOvcGraphicControl::GetChildOwner() {
    return FStreamer ? this : TGraphicControl::GetChildOwner();
}

void TOvcGraphicControl::Loaded() {
    if (FStreamer) FStreamer->Loaded();
    TGraphicControl::Loaded();
}

// --- label settings ---

void TOvcLabelInfo::DescribeProperties(TPropertyTable& T) {
    // Both offsets are stored only while the label is visible, as they mean nothing without one.
    T.Property("OffsetX", &TOvcLabelInfo::OffsetX, &TOvcLabelInfo::SetOffsetX)
        .NoDefault()
        .Stored(&TOvcLabelInfo::IsVisible);
    T.Property("OffsetY", &TOvcLabelInfo::OffsetY, &TOvcLabelInfo::SetOffsetY)
        .NoDefault()
        .Stored(&TOvcLabelInfo::IsVisible);
    T.Property("Visible", &TOvcLabelInfo::Visible, &TOvcLabelInfo::SetVisible).Default(false);
}

void TOvcLabelInfo::SetOffsetX(int Value) { SetOffsets(Value, FOffsetY); }
void TOvcLabelInfo::SetOffsetY(int Value) { SetOffsets(FOffsetX, Value); }

// Sets both coordinates before the single OnChange call, so a move from (0, 0) to (5, -3)
// positions the label once. The early return for equal values also ends the loop in which
// positioning the label records its offsets again.
void TOvcLabelInfo::SetOffsets(int X, int Y) {
    if (X == FOffsetX && Y == FOffsetY) return;
    FOffsetX = X;
    FOffsetY = Y;
    if (OnChange) OnChange(this);
}

void TOvcLabelInfo::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    // The handler set by TOvcLabelled creates or frees the label. During loading it does nothing;
    // the label read from the stream then reports itself through SavePosition.
    if (OnAttach) OnAttach(this, Value);
}

// --- the attached label ---

void TOvcAttachedLabel::DescribeProperties(TPropertyTable& T) {
    T.Property("Control", &TOvcAttachedLabel::Control, &TOvcAttachedLabel::SetControl);
}

TOvcAttachedLabel::TOvcAttachedLabel(TComponent* AOwner) : TLabel(AOwner) {}

TOvcAttachedLabel::TOvcAttachedLabel(TComponent* AOwner, TWinControl* AControl) : TLabel(AOwner) {
    SetAutoSize(true);
    SetParentFont(true);
    SetTransparent(false);
    SetControl(AControl);
    SetFocusControl(AControl);
}

void TOvcAttachedLabel::SetControl(TWinControl* Value) {
    if (FControl == Value) return;
    // The notification request moves from the old control to the new one, so that this label hears
    // only of the control it points at.
    if (FControl) FControl->RemoveFreeNotification(this);
    FControl = Value;
    if (FControl) FControl->FreeNotification(this);
}

void TOvcAttachedLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TLabel::Notification(AComponent, Operation);
    // The control may go before its label. Clearing the pointer keeps SavePosition from sending
    // messages to a freed control.
    if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

void TOvcAttachedLabel::Loaded() {
    TLabel::Loaded();
    // Moves made while loading were ignored by SavePosition, so the final position is recorded
    // here, after the inherited call.
    SavePosition();
}

void TOvcAttachedLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TLabel::SetBounds(ALeft, ATop, AWidth, AHeight);
    SavePosition();
}

void TOvcAttachedLabel::SavePosition() {
    TComponentState state = ComponentState();
    if (state.Contains(csLoading) || state.Contains(csDestroying) || !FControl) return;
    TCustomForm* form = GetParentForm(this);
    // Only a control owned directly by the label's form is told; one owned by another component is
    // left alone.
    if (!form || FControl->Owner() != form) return;
    // The control takes this label and records where it stands now: done
    // at once, so that the control's offsets agree with the label before
    // anything else runs.
    FControl->Perform(OM_ASSIGNLABEL, 0, reinterpret_cast<LPARAM>(this));
    FControl->Perform(OM_RECORDLABELPOSITION, 0, 0);
}

// --- the label handling of a control ---

TOvcLabelled::TOvcLabelled(TWinControl* Control)
    : FControl(Control), FLabelInfo(std::make_unique<TOvcLabelInfo>()) {
    // The settings object belongs to this one, so its callbacks may hold this without outliving
    // it.
    FLabelInfo->OnChange = [this](TObject* Sender) { LabelChange(Sender); };
    FLabelInfo->OnAttach = [this](TObject* Sender, bool Value) { LabelAttach(Sender, Value); };
}

TOvcLabelled::~TOvcLabelled() = default;

void TOvcLabelled::SetLabelInfo(TOvcLabelInfo* Value) {
    FLabelInfo->SetOffsets(Value->OffsetX(), Value->OffsetY());
    FLabelInfo->SetVisible(Value->Visible());
}

bool TOvcLabelled::Loading() const { return IsLoadingComponent(FControl); }

TCustomForm* TOvcLabelled::LabelForm() const { return GetImmediateParentForm(FControl); }

TOvcAttachedLabel* TOvcLabelled::GetAttachedLabel() const {
    // Throws instead of returning null, so callers may use the result without a test.
    if (!FLabelInfo->Visible() || !FLabelInfo->ALabel) Fail(SLabelNotAttached);
    return FLabelInfo->ALabel;
}

void TOvcLabelled::DropLabel() {
    // The pointer is cleared before the label is freed. The removal notice that follows then finds
    // no match in LabelGone, which would otherwise also switch FVisible off.
    TOvcAttachedLabel* label = std::exchange(FLabelInfo->ALabel, nullptr);
    if (label) label->Free();
}

void TOvcLabelled::LabelAttach(TObject*, bool Value) {
    // While loading, the label comes from the stream; creating one here would leave the control
    // with two.
    if (Loading()) return;
    TCustomForm* form = LabelForm();
    if (!form) return;
    // Drops the present label whether attaching or detaching, so that a control has one label at
    // most.
    DropLabel();
    if (!Value) return;
    auto* label = NewComponent<TOvcAttachedLabel>(form, FControl);
    FLabelInfo->ALabel = label;
    // Lets the control hear when the label is freed by someone else; LabelGone then clears the
    // pointer.
    label->FreeNotification(FControl);
    label->SetParent(FControl->Parent());
    // The proposed name comes from the control: for a control named Edit1 it is Edit1Label. The
    // result also becomes the caption.
    AnsiString name = GenerateComponentName(form, FControl->Name() + "Label");
    label->SetName(name);
    label->SetCaption(name);
    // Clears offsets that earlier steps may have recorded. If they were already zero, SetOffsets
    // makes no callback, which is why PositionLabel is called explicitly afterwards.
    FLabelInfo->SetOffsets(0, 0);
    PositionLabel();
    label->BringToFront();
    label->SetAutoSize(LabelAutoSize());
}

void TOvcLabelled::LabelChange(TObject*) {
    if (!Loading()) PositionLabel();
}

void TOvcLabelled::PositionLabel() {
    TOvcAttachedLabel* label = FLabelInfo->ALabel;
    if (!FLabelInfo->Visible() || !label || !label->Parent() || Loading()) return;
    // OffsetY runs from the control's top to the label's bottom. For a control at (100, 50), a
    // label 13 high and offsets (0, -4), the label goes to (100, 33), leaving a gap of 4 above the
    // control.
    label->SetBounds(FControl->Left() + FLabelInfo->OffsetX(),
                     FControl->Top() + FLabelInfo->OffsetY() - label->Height(), label->Width(),
                     label->Height());
}

// The inverse of PositionLabel: a label at (100, 33), 13 high, over a control at (100, 50) gives X
// = 0 and Y = 33 + 13 - 50 = -4. Without a placed label X and Y are left untouched and the answer
// is false.
bool TOvcLabelled::CurrentOffsets(int& X, int& Y) const {
    TOvcAttachedLabel* label = FLabelInfo->ALabel;
    if (!label || !label->Parent()) return false;
    X = label->Left() - FControl->Left();
    Y = label->Top() + label->Height() - FControl->Top();
    return true;
}

bool TOvcLabelled::LibraryMessage(TMessage& Message) {
    switch (Message.Msg) {
    case OM_ASSIGNLABEL:
        // LParam carries a plain pointer, so this message must be sent directly, as SavePosition
        // does with Perform, and not queued.
        FLabelInfo->ALabel = reinterpret_cast<TOvcAttachedLabel*>(Message.LParam);
        return true;
    case OM_POSITIONLABEL: {
        int x = 0, y = 0;
        // Arrives after the control has moved. The stored offsets decide, so the label is brought
        // back to them; if the distance still agrees nothing is moved.
        if (FLabelInfo->Visible() && !Loading() && CurrentOffsets(x, y) &&
            (x != FLabelInfo->OffsetX() || y != FLabelInfo->OffsetY()))
            PositionLabel();
        return true;
    }
    case OM_RECORDLABELPOSITION: {
        int x = 0, y = 0;
        if (CurrentOffsets(x, y)) {
            // Written directly because SetVisible would run LabelAttach, which frees the label
            // just assigned and makes a new one.
            FLabelInfo->FVisible = true;
            // This leads through OnChange to PositionLabel and back into this message. The second
            // time the offsets are equal, so SetOffsets returns and the round ends.
            FLabelInfo->SetOffsets(x, y);
        }
        return true;
    }
    case OM_AFTERENTER:
        if (AfterEnter) AfterEnter(FControl);
        return true;
    case OM_AFTEREXIT:
        if (AfterExit) AfterExit(FControl);
        return true;
    // False tells the caller to pass the message on to the inherited window procedure.
    default: return false;
    }
}

void TOvcLabelled::LabelVisibility() {
    // The label hides and shows with its control. The Visible setting stays as it is, because it
    // says whether a label is attached, not whether it can be seen now.
    if (!Loading() && FLabelInfo->Visible() && FLabelInfo->ALabel)
        FLabelInfo->ALabel->SetVisible(FControl->Visible());
}

void TOvcLabelled::LabelGone(TComponent* AComponent) {
    if (AComponent != FLabelInfo->ALabel || !AComponent) return;
    FLabelInfo->ALabel = nullptr;
    // While the form goes, the control keeps its settings; the label is gone either way.
    TCustomForm* form = LabelForm();
    // FVisible is set directly, since SetVisible would run the detaching code for a label that is
    // already going.
    if (form && !form->ComponentState().Contains(csDestroying)) FLabelInfo->FVisible = false;
}

// --- the base control ---

void TOvcCustomControl::DescribeProperties(TPropertyTable& T) {
    AboutProperty(T, &TOvcCustomControl::About, &TOvcCustomControl::SetAbout);
}

TOvcCustomControl::TOvcCustomControl(TComponent* AOwner) : TCustomControl(AOwner), TOvcLabelled(this) {}

TOvcCustomControl::~TOvcCustomControl() = default;

void TOvcCustomControl::BeforeDestruction() {
    // A label still on a form that stays goes with its control.
    if (TOvcAttachedLabel* label = LabelInfo()->ALabel) {
        // Switching the setting off frees the label through LabelAttach and DropLabel.
        if (!label->ComponentState().Contains(csDestroying)) LabelInfo()->SetVisible(false);
        // LabelAttach returns early while loading or without a form, so the pointer is cleared
        // here in those cases too.
        LabelInfo()->ALabel = nullptr;
    }
    TCustomControl::BeforeDestruction();
}

void TOvcCustomControl::WndProc(TMessage& Message) {
    // The library's own messages are handled first and end here; all others take the inherited
    // path.
    if (!LibraryMessage(Message)) TCustomControl::WndProc(Message);
}

void TOvcCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Posted, not sent, so the label follows once the current move is finished. OM_POSITIONLABEL
    // then compares the distance with the stored offsets.
    if (HandleAllocated()) PostMessage(Handle(), OM_POSITIONLABEL, 0, 0);
}

void TOvcCustomControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    if (FStreamer) FStreamer->GetChildren(Proc);
    else TCustomControl::GetChildren(Proc, Root);
}

TComponent* TOvcCustomControl::GetChildOwner() { return FStreamer ? this : TCustomControl::GetChildOwner(); }

void TOvcCustomControl::Loaded() {
    if (FStreamer) FStreamer->Loaded();
    TCustomControl::Loaded();
}

void TOvcCustomControl::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove) LabelGone(AComponent);
}

void TOvcCustomControl::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    // Posting lets the focus change finish first, so an AfterEnter handler may itself move the
    // focus. The same holds for AfterExit below.
    if (HandleAllocated()) PostMessage(Handle(), OM_AFTERENTER, 0, 0);
}

void TOvcCustomControl::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    if (HandleAllocated()) PostMessage(Handle(), OM_AFTEREXIT, 0, 0);
}

void TOvcCustomControl::WMMouseWheel(TMessage& Message) {
    const auto w = static_cast<uintptr_t>(Message.WParam);
    const auto l = static_cast<uintptr_t>(Message.LParam);
    // The high word of WParam is the wheel distance, passed on as an unsigned word: one notch
    // down, -120, reaches the handler as 65416. The position is in screen coordinates.
    DoOnMouseWheel(KeysToShiftState(LoWord(w)), HiWord(w), LoWord(l), HiWord(l));
}

void TOvcCustomControl::DoOnMouseWheel(TShiftState Shift, uint16_t Delta, uint16_t XPos, uint16_t YPos) {
    if (OnMouseWheel) OnMouseWheel(this, Shift, Delta, XPos, YPos);
}

void TOvcCustomControl::CMVisibleChanged(TMessage& Message) {
    TCustomControl::CMVisibleChanged(Message);
    LabelVisibility();
}

// --- the base control with a controller ---

void TOvcCustomControlEx::SetController(TOvcController* Value) {
    FController = Value;
    // Asks to be told when the controller is freed, so that Notification can clear FController.
    if (Value) Value->FreeNotification(this);
}

void TOvcCustomControlEx::CreateWnd() {
    // The search works on a local copy, so that a controller it finds goes through SetController
    // and gets its notification request. If none is found outside loading, the lookup throws
    // before the window is created.
    TOvcController* controller = FController;
    LookUpController(this, controller);
    if (controller != FController) SetController(controller);
    TOvcCustomControl::CreateWnd();
}

void TOvcCustomControlEx::Notification(TComponent* AComponent, TOperation Operation) {
    TOvcCustomControl::Notification(AComponent, Operation);
    // A freed controller is forgotten. While none is set, the next controller whose insertion is
    // announced is adopted; one already set is not replaced.
    if (Operation == opRemove && AComponent == FController) FController = nullptr;
    else if (Operation == opInsert && !FController)
        if (auto* c = dynamic_cast<TOvcController*>(AComponent)) SetController(c);
}

// --- the controller ---

void TOvcController::DescribeProperties(TPropertyTable& T) {
    T.Property("EntryCommands", &TOvcController::EntryCommands, &TOvcController::SetEntryCommands);
    T.Property("EntryOptions", &TOvcController::EntryOptions, &TOvcController::SetEntryOptions).NoDefault();
    T.Property("Epoch", &TOvcController::Epoch, &TOvcController::SetEpoch).NoDefault();
    T.Event("OnDelayNotify", &TOvcController::OnDelayNotify);
    T.Event("OnError", &TOvcController::OnError);
    T.Event("OnGetEpoch", &TOvcController::OnGetEpoch);
    T.Event("OnIsSpecialControl", &TOvcController::OnIsSpecialControl);
    T.Event("OnPostEdit", &TOvcController::OnPostEdit);
    T.Event("OnPreEdit", &TOvcController::OnPreEdit);
    T.Event("OnTimerTrigger", &TOvcController::OnTimerTrigger);
}

TOvcController::TOvcController(TComponent* AOwner)
    : TOvcComponent(AOwner), FEntryCommands(std::make_unique<TOvcCommandProcessor>()),
      FEpoch(DefaultEpoch()) {
    // The pool is owned by this controller and reports all its triggers to DoOnTimerTrigger, which
    // passes them to OnTimerTrigger.
    FTimerPool = NewComponent<TOvcTimerPool>(this);
    FTimerPool->OnAllTriggers = [this](TObject* Sender, int32_t Handle, uint32_t Interval, int32_t Elapsed) {
        DoOnTimerTrigger(Sender, Handle, Interval, Elapsed);
    };
}

TOvcController::~TOvcController() {
    *FAlive = false;
    // Destroying the window can still send it messages. FAlive is false by now, so they go to
    // DefWindowProc and not to a half-destroyed controller.
    if (FHandle) DeallocateHWnd(FHandle);
}

void TOvcController::SetEntryCommands(TOvcCommandProcessor* Value) {
    // Assigning the processor to itself must be ruled out, as Clear would empty the source before
    // it is copied. Null is ignored.
    if (Value && Value != FEntryCommands.get()) {
        FEntryCommands->Clear();
        for (int i = 0; i < Value->Count(); ++i) {
            const TOvcCommandTable* from = Value->GetTable(i);
            // Each table is built anew with its records, so later changes to the source's tables
            // do not reach this controller's.
            auto* table = new TOvcCommandTable;
            table->SetTableName(from->TableName());
            table->SetIsActive(from->IsActive());
            for (int r = 0; r < from->Count(); ++r) table->AddRec(from->GetCmdRec(r));
            FEntryCommands->Add(table);
        }
    }
}

int32_t TOvcController::Epoch() const {
    int32_t epoch = FEpoch;
    // The handler may replace the stored value for this call only; FEpoch stays unchanged, and the
    // handler's answer is not checked against the range in SetEpoch.
    if (OnGetEpoch) OnGetEpoch(const_cast<TOvcController*>(this), epoch);
    return epoch;
}

void TOvcController::SetEpoch(int32_t Value) {
    // Values outside 1600 to 3999 are ignored without an error: 1600 and 3999 are taken, 1599 and
    // 4000 leave the old epoch.
    if (Value != FEpoch && Value >= 1600 && Value <= 3999) FEpoch = Value;
}

HWND TOvcController::Handle() {
    // The window is made on first use, so a controller that never posts anything has none.
    if (!FHandle)
        FHandle = AllocateHWnd([this, alive = FAlive](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
            // The procedure holds its own copy of the FAlive pointer and can test the shared flag
            // even after the controller has gone.
            return *alive ? WindowProc(Wnd, Msg, WParam, LParam) : DefWindowProc(Wnd, Msg, WParam, LParam);
        });
    return FHandle;
}

LPARAM TOvcController::Ticket(TObject* Sender) {
    // The posted message carries this number in place of a pointer. The sender may be freed before
    // the message is handled; the notification request below lets the entry be voided then.
    LPARAM ticket = ++FLastTicket;
    FPending[ticket] = Sender;
    if (auto* c = dynamic_cast<TComponent*>(Sender); c && c != this) c->FreeNotification(this);
    return ticket;
}

TObject* TOvcController::Redeem(LPARAM TicketNo, bool& Known) {
    auto it = FPending.find(TicketNo);
    Known = it != FPending.end();
    if (!Known) return nullptr;
    TObject* sender = it->second;
    // A ticket can be redeemed once. Known tells an unknown ticket from one whose sender was
    // freed, as both return null.
    FPending.erase(it);
    return sender;
}

void TOvcController::Notification(TComponent* AComponent, TOperation Operation) {
    TOvcComponent::Notification(AComponent, Operation);
    // For a removed component the entries stay in the map with a null sender; Redeem erases them
    // when their messages arrive.
    if (Operation != opRemove) return;
    // A notification about a component that is gone is not delivered.
    for (auto& [ticket, sender] : FPending)
        if (sender == AComponent) sender = nullptr;
}

LRESULT TOvcController::WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Only these four messages carry a ticket in LParam, so anything else must leave before Redeem
    // is called.
    if (Msg != OM_SETFOCUS && Msg != OM_PREEDIT && Msg != OM_POSTEDIT && Msg != OM_DELAYNOTIFY)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    try {
        bool known = false;
        TObject* sender = Redeem(LParam, known);
        if (!sender) return 0;
        switch (Msg) {
        case OM_SETFOCUS:
            if (auto* field = dynamic_cast<IOvcEntryField*>(sender)) {
                TWinControl* control = field->EntryControl();
                // Shown first, because a hidden control cannot take the focus and CanFocus would
                // refuse it.
                control->Show();
                if (control->CanFocus()) control->SetFocus();
            }
            break;
        case OM_PREEDIT:
            // WParam is the window handle of the other control, or 0 if there was none.
            // FindControl turns it back into a control, so the handler must be ready for null.
            if (OnPreEdit) OnPreEdit(sender, FindControl(reinterpret_cast<HWND>(WParam)));
            break;
        case OM_POSTEDIT:
            if (OnPostEdit) OnPostEdit(sender, FindControl(reinterpret_cast<HWND>(WParam)));
            break;
        case OM_DELAYNOTIFY:
            if (OnDelayNotify) OnDelayNotify(sender, LoWord(static_cast<uintptr_t>(WParam)));
            break;
        }
    } catch (...) {
        // Handler exceptions are dealt with here, because they must not pass through the system
        // code that called the window procedure.
        OvcHandleException(this);
    }
    return 0;
}

void TOvcController::DoOnError(TObject* Sender, uint16_t ErrorCode, const AnsiString& ErrorMsg) {
    // Without a handler the user sees the message in a dialog with an OK button.
    if (OnError) OnError(Sender, ErrorCode, ErrorMsg);
    else MessageDlg(ErrorMsg, mtError, {mbOK}, 0);
}

namespace {
WPARAM WindowOf(TWinControl* Control) { return Control ? reinterpret_cast<WPARAM>(Control->Handle()) : 0; }
}  // namespace

void TOvcController::DoOnPreEdit(TObject* Sender, TWinControl* LosingControl) {
    PostMessage(Handle(), OM_PREEDIT, WindowOf(LosingControl), Ticket(Sender));
}

void TOvcController::DoOnPostEdit(TObject* Sender, TWinControl* GainingControl) {
    PostMessage(Handle(), OM_POSTEDIT, WindowOf(GainingControl), Ticket(Sender));
}

void TOvcController::DelayNotify(TObject* Sender, uint16_t NotifyCode) {
    // With no handler at this moment, neither a message nor a ticket is made. The handler is
    // tested again on delivery, as it may have been removed by then.
    if (OnDelayNotify) PostMessage(Handle(), OM_DELAYNOTIFY, NotifyCode, Ticket(Sender));
}

void TOvcController::DoOnTimerTrigger(TObject* Sender, int32_t Handle, uint32_t Interval,
                                      int32_t ElapsedTime) {
    if (OnTimerTrigger) OnTimerTrigger(Sender, Handle, Interval, ElapsedTime);
}

void TOvcController::RequestFocus(TObject* Sender) { PostMessage(Handle(), OM_SETFOCUS, 0, Ticket(Sender)); }

bool TOvcController::IsSpecialButton(HWND Wnd) {
    if (!OnIsSpecialControl) return false;
    bool special = false;
    // The handler answers by setting special; if it leaves it alone the window counts as ordinary.
    OnIsSpecialControl(this, FindControl(Wnd), special);
    return special;
}

bool TOvcController::OwnerIsForm() const { return dynamic_cast<TCustomForm*>(Owner()) != nullptr; }

void TOvcController::MarkAsUninitialized(bool Value) {
    if (!OwnerIsForm()) return;
    WalkOwned(Owner(), [&](TComponent* c) {
        if (auto* field = dynamic_cast<IOvcEntryField*>(c)) field->SetUninitialized(Value);
        // Goes into every component, so fields owned by other components are marked too.
        return true;
    });
}

void TOvcController::ReportAndRefocus(TComponent* Field, IOvcEntryField* Entry, bool ReportError,
                                      bool ChangeFocus) {
    // While ErrorPending is set, neither message is posted, which keeps one bad field from raising
    // a string of reports. The report must be tested before the focus request, since the latter
    // sets the flag.
    if (ReportError && !ErrorPending)
        PostMessage(Entry->EntryControl()->Handle(), OM_REPORTERROR, Entry->LastError(), 0);
    if (ChangeFocus && !ErrorPending) {
        PostMessage(Handle(), OM_SETFOCUS, 0, Ticket(Field));
        ErrorPending = true;
    }
}

// Returns the first invalid field, or null if there is none or the owner is not a form. With A
// valid and B and C invalid the answer is B either way, but C is validated only if neither flag is
// set.
TComponent* TOvcController::ValidateEntryFieldsEx(bool ReportError, bool ChangeFocus) {
    if (!OwnerIsForm()) return nullptr;
    TComponent* first = nullptr;
    bool stop = false;
    std::function<void(TComponent*)> walk = [&](TComponent* Root) {
        for (int i = 0; i < Root->ComponentCount() && !stop; ++i) {
            TComponent* c = Root->Components(i);
            if (auto* field = dynamic_cast<IOvcEntryField*>(c)) {
                TWinControl* control = field->EntryControl();
                // Skipping a hidden or disabled field also skips the components it owns, because
                // the walk into c comes after this.
                if (!control->Visible() || !control->Enabled()) continue;
                if (field->ValidateContents() != 0 && !first) {
                    first = c;
                    if (ReportError || ChangeFocus) {
                        ReportAndRefocus(c, field, ReportError, ChangeFocus);
                        // The return leaves only the innermost walk; the flag ends the loops of
                        // the levels above.
                        stop = true;
                        return;
                    }
                }
            }
            walk(c);
        }
    };
    walk(Owner());
    return first;
}

TComponent* TOvcController::ValidateTheseEntryFields(std::span<TComponent* const> Fields) {
    for (TComponent* c : Fields) {
        auto* field = dynamic_cast<IOvcEntryField*>(c);
        // Null entries and components that are not entry fields are passed over. Visibility is not
        // considered here, so a listed hidden field is validated too.
        if (!field || field->ValidateContents() == 0) continue;
        ReportAndRefocus(c, field, true, true);
        return c;
    }
    return nullptr;
}

// --- collections ---

TOvcCollection::TOvcCollection(TComponent* AOwner, const TClassInfo* ItemClass)
    : FItemClass(ItemClass), FOwner(AOwner) {
    auto* holder = dynamic_cast<TOvcStreamerHolder*>(AOwner);
    if (!holder) Fail(SOwnerNotOvc);
    // The first collection of an owner creates the streamer, and later ones share it.
    if (!holder->FStreamer) holder->FStreamer = std::make_unique<TOvcCollectionStreamer>(AOwner);
    FStreamer = holder->FStreamer.get();
    FStreamer->FCollections.push_back(this);
}

TOvcCollection::~TOvcCollection() {
    // Taken off the streamer's list first, so that it never sees a half-cleared collection. The
    // streamer must therefore outlive its collections.
    std::erase(FStreamer->FCollections, this);
    Clear();
}

TComponent* TOvcCollection::Item(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return FItems[size_t(Index)];
}

void TOvcCollection::SetItem(int Index, TComponent* Value) { Item(Index)->Assign(Value); }

int TOvcCollection::IndexOf(const TComponent* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

TComponent* TOvcCollection::Add() {
    if (!FItemClass) Fail(SItemClassNotSet);
    // The item is not put into FItems here: it enters by itself in JoinOwnerCollection, which
    // chooses the collection by the item's class.
    auto* item = dynamic_cast<TComponent*>(FItemClass->Create(FOwner));
    Changed();
    return item;
}

TComponent* TOvcCollection::Insert(int Index) {
    // A position out of range means the end. With 3 items, Insert(9) becomes 3, just where Add
    // puts the new item; Insert(1) adds it at 3 and then moves it to 1.
    if (Index < 0 || Index > Count()) Index = Count();
    TComponent* item = Add();
    auto* state = dynamic_cast<TOvcCollectibleState*>(item);
    if (!state) return nullptr;
    state->SetIndex(Index);
    return item;
}

void TOvcCollection::Delete(int Index) {
    // No erase is needed, as an item removes itself from FItems in its BeforeDestruction.
    if (Index >= 0 && Index < Count()) FItems[size_t(Index)]->Free();
    Changed();
}

void TOvcCollection::Clear() {
    for (int i = Count() - 1; i >= 0; --i) {
        // Freeing one item may take others with it, so the index is tested again. Going backwards
        // keeps the positions still to be visited valid.
        if (i >= Count()) continue;
        TComponent* item = FItems[size_t(i)];
        // Items that come from an ancestor form are kept, so the collection may not be empty
        // afterwards.
        if (!item->ComponentState().Contains(csAncestor)) item->Free();
    }
}

TComponent* TOvcCollection::ItemByName(std::string_view Name) const {
    for (TComponent* item : FItems)
        if (item->Name() == Name) return item;
    return nullptr;
}

AnsiString TOvcCollection::GetEditorCaption() const {
    AnsiString caption = "Editing " + ClassName();
    if (OnGetEditorCaption) OnGetEditorCaption(caption);
    return caption;
}

void TOvcCollection::DoOnItemSelected(int Index) {
    if (OnItemSelected) OnItemSelected(this, Index);
}

TForm* TOvcCollection::ParentForm() const {
    // Follows owners, starting with the collection's own owner, and not the visual parents that
    // GetImmediateParentForm follows.
    for (TComponent* c = FOwner; c; c = c->Owner())
        if (auto* form = dynamic_cast<TForm*>(c)) return form;
    return nullptr;
}

void TOvcCollection::Loaded() {
    // FLoading is set only while the change is announced and is reset if a handler throws; FLoaded
    // is then left as it was.
    FLoading = true;
    try {
        Changed();
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
    FLoaded = true;
}

void TOvcCollection::Changed() {
    // A handler that changes the collection does not set off a second OnChanged. Without a form
    // among the owners no event is raised at all.
    if (FInChanged || !ParentForm()) return;
    FInChanged = true;
    try {
        // The designer's part (telling the form it was modified, the editor) has no place here.
        if (OnChanged) OnChanged(this);
    } catch (...) {
        FInChanged = false;
        throw;
    }
    FInChanged = false;
}

// --- collection items ---

void TOvcCollectibleState::JoinOwnerCollection() {
    // Joining needs an owner that can hold collections and already has one for this class; each
    // missing condition raises its own error.
    auto* holder = dynamic_cast<TOvcStreamerHolder*>(FSelf->Owner());
    if (!holder) Fail(SOwnerNotOvc);
    if (!holder->CollectionStreamer()) Fail(SNoCollection);
    FCollection = holder->CollectionStreamer()->CollectionFromType(FSelf);
    FCollection->FItems.push_back(FSelf);
}

void TOvcCollectibleState::LeaveCollection() {
    // FCollection keeps its value; since the item is no longer listed, Index answers -1 from here
    // on.
    if (FCollection) std::erase(FCollection->FItems, FSelf);
}

void TOvcCollectibleState::SetCollection(TOvcCollection* Value) {
    // Leaving first keeps the item from being listed twice: setting the same collection again
    // moves it to the end.
    LeaveCollection();
    if (Value) {
        if (!Value->ItemClass() || !FSelf->InheritsFrom(*Value->ItemClass())) Fail(SItemIncompatible);
        Value->FItems.push_back(FSelf);
    }
    FCollection = Value;
}

int TOvcCollectibleState::Index() const { return FCollection ? FCollection->IndexOf(FSelf) : -1; }

void TOvcCollectibleState::SetIndex(int Value) {
    int current = Index();
    if (current < 0 || Value == current) return;
    auto& items = FCollection->FItems;
    // Value is the final position, after removal. In A, B, C, D, moving A to 2 gives B, C, A, D;
    // moving it to 9 is limited to 3 and gives B, C, D, A.
    Value = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, FSelf);
    ItemChanged();
}

void TOvcCollectibleState::NameChanged() {
    // Names given while loading or inside an inline component are not reported as changes.
    if (!ItemLoading() && !FSelf->ComponentState().Contains(csInline)) ItemChanged();
}

bool TOvcCollectibleState::ItemLoading() const {
    // The form reader names an item before it marks it as loading; its owner is being read then.
    return IsLoadingComponent(FSelf) || (FSelf->Owner() && IsLoadingComponent(FSelf->Owner()));
}

void TOvcCollectibleState::CollectionChanged() {
    // The flag stops an item from announcing again while its own announcement is still running.
    if (FInChanged || !FCollection || FSelf->ComponentState().Contains(csInline)) return;
    FInChanged = true;
    try {
        FCollection->Changed();
    } catch (...) {
        FInChanged = false;
        throw;
    }
    FInChanged = false;
}

AnsiString TOvcCollectibleState::GenerateName() const {
    const AnsiString base = BaseName();
    TForm* form = FCollection ? FCollection->ParentForm() : nullptr;
    // With no form there are no names to compare with, so the first number is taken unchecked.
    if (!form) return base + "1";
    for (int n = 1;; ++n) {
        AnsiString name = Format("%s%d", {base, n});
        // The form's own name counts as taken, and case is ignored. If the base is Item and both
        // Item1 and item2 exist, the result is Item3.
        bool taken = SameText(form->Name(), name);
        WalkOwned(form, [&](TComponent* c) {
            // Once a match is found, taken must stay true through the components still visited.
            taken = taken || SameText(c->Name(), name);
            return !taken;
        });
        if (!taken) return name;
    }
}

TOvcCollectible::TOvcCollectible(TComponent* AOwner) : TOvcComponent(AOwner), TOvcCollectibleState(this) {}
TOvcCollectible::~TOvcCollectible() = default;

void TOvcCollectible::AfterConstruction() {
    TOvcComponent::AfterConstruction();
    // Joining waits until construction is complete, because the collection is chosen by the item's
    // final class.
    JoinOwnerCollection();
}

void TOvcCollectible::BeforeDestruction() {
    // Leaves before the inherited teardown, so the collection does not list an item that is being
    // destroyed.
    LeaveCollection();
    TOvcComponent::BeforeDestruction();
}

void TOvcCollectible::SetName(const AnsiString& NewName) {
    TOvcComponent::SetName(NewName);
    NameChanged();
}

TOvcCollectibleControl::TOvcCollectibleControl(TComponent* AOwner)
    : TOvcCustomControl(AOwner), TOvcCollectibleState(this) {}
TOvcCollectibleControl::~TOvcCollectibleControl() = default;

void TOvcCollectibleControl::AfterConstruction() {
    TOvcCustomControl::AfterConstruction();
    // Same order as in TOvcCollectible: the control must be fully built before its class is
    // matched.
    JoinOwnerCollection();
}

void TOvcCollectibleControl::BeforeDestruction() {
    LeaveCollection();
    TOvcCustomControl::BeforeDestruction();
}

void TOvcCollectibleControl::SetName(const AnsiString& NewName) {
    // The name is set before the change is announced, so that OnChanged handlers see the new one.
    TOvcCustomControl::SetName(NewName);
    NameChanged();
}

// --- free routines ---

TCustomForm* GetImmediateParentForm(const TControl* Control) {
    // Begins with the parent, so a form passed in is not its own answer. For nested forms the
    // innermost one is returned.
    for (TWinControl* p = Control ? Control->Parent() : nullptr; p; p = p->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(p)) return form;
    return nullptr;
}

TOvcController* FindController(TComponent* Form) {
    if (!Form) return nullptr;
    // Looks only at components Form owns directly and takes the first controller in their order.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TOvcController*>(Form->Components(i))) return c;
    return nullptr;
}

void LookUpController(TControl* Control, TOvcController*& Controller) {
    // There is no form designer here, so the design-time resolution never runs.
    if (Controller || IsLoadingComponent(Control)) return;
    Controller = FindController(GetImmediateParentForm(Control));
    // Reached only when the control is not loading; a loading control returns above with
    // Controller still null.
    if (!Controller) throw ENoControllerAssigned();
}

void ResolveController(TComponent* Form, TOvcController*& Controller) {
    if (Controller) return;
    // An existing controller on the form is preferred, so one is created only if there is none.
    Controller = FindController(Form);
    if (Controller) return;
    auto* created = NewComponent<TOvcController>(Form);
    try {
        // The fixed name may be refused, for instance when another component of the form has it.
        // The new controller is then freed, and Controller stays null while the exception goes on.
        created->SetName("OvcController1");
    } catch (...) {
        created->Free();
        Controller = nullptr;
        throw;
    }
    Controller = created;
}
