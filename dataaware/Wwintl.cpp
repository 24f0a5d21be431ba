/*
 * Keeps the library's dialog texts and settings in one shared object, DefaultIntl, and builds
 * dialog buttons from them. StartDefaultIntl creates that object and FinishDefaultIntl frees it,
 * with a count pairing the calls. A TwwIntl whose Connected is set copies its state into
 * DefaultIntl, when the property is set and again when loading ends. Groups of texts are objects
 * owned by their parent, and assigning one copies its contents, so two settings objects do not
 * share a group. TwwController stands apart: it owns a frame, button effects and a list of
 * controls that it prunes as they are removed.
 */
#include "dataaware/Wwintl.h"

#include "platform/db/Fields.h"
#include "platform/rtl/Lists.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"

// Null before StartDefaultIntl and again once the object is destroyed. CreateDialogButton uses it
// unchecked, so buttons may be made only between those two points.
TwwIntl* DefaultIntl = nullptr;

ZELMOR_IMPLEMENT_CLASS(TwwIntlTexts, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwFilterDialogIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwUserMessagesIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwDBNavigatorIntlHints, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwDBNavigatorIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwSearchDialogIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwLocateDialogIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwMonthCalendarIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwRichEditMenuLabels, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwRichEditPopupMenuLabels, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwIntlDialogTexts, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwRichEditParagraphDlg, TwwIntlDialogTexts)
ZELMOR_IMPLEMENT_CLASS(TwwRichEditTabDlg, TwwIntlDialogTexts)
ZELMOR_IMPLEMENT_CLASS(TwwDBRichEditIntl, TwwIntlTexts)
ZELMOR_IMPLEMENT_CLASS(TwwADOIntl, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TwwIntl, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TwwController, TComponent)
ZELMOR_IMPLEMENT_ENUM(TwwCheckBoxInGridStyle, "cbStyleAuto", "cbStyleCheckmark", "cbStyleXmark",
                      "cbStyleCheckmarkFlat")
ZELMOR_IMPLEMENT_ENUM(TwwGridPaintStyle, "gpsBitmapCanvas", "gpsDynamicDeviceContext")

// ---------------------------------------------------------------- text objects

#define WW_INTL_TEXT_DEFAULT(Name, Default) Default,
#define WW_INTL_TEXT_PROPERTY(Name, Default) T.Property(#Name, &Self::Name, &Self::Set##Name);
// The constructor fills the texts with their defaults; the table publishes
// one property per text, in the list's order.
#define WW_INTL_TEXTS_IMPLEMENT(Class, Texts)                                                                \
    Class::Class() : inherited({Texts(WW_INTL_TEXT_DEFAULT)}) {}                                             \
    void Class::DescribeProperties(TPropertyTable& T) {                                                      \
        using Self = Class;                                                                                  \
        Texts(WW_INTL_TEXT_PROPERTY)                                                                         \
    }

TwwIntlTexts::TwwIntlTexts(std::initializer_list<const char*> Defaults)
    : FTexts(Defaults.begin(), Defaults.end()) {}

// Copies the whole text list in one go, then lets AssignOwned copy what a subclass keeps besides
// its texts.
void TwwIntlTexts::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TwwIntlTexts*>(Source);
    // The classes must be exactly equal, not just related: texts are held by position, so another
    // class's list would put its texts under the wrong properties. The test also makes the static
    // casts in the AssignOwned overrides valid. A null source or any other class goes to the base
    // method.
    if (!source || source->ClassInfo() != ClassInfo()) return TPersistent::Assign(Source);
    FTexts = source->FTexts;
    AssignOwned(*source);
}

// Each line expands one list twice, for the defaults and for the properties, so a text added to
// the list gets both in the same position. TwwDBNavigatorIntl and TwwDBRichEditIntl are written
// out by hand because they also own nested objects.
WW_INTL_TEXTS_IMPLEMENT(TwwFilterDialogIntl, WW_FILTER_DIALOG_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwUserMessagesIntl, WW_USER_MESSAGES_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwDBNavigatorIntlHints, WW_NAVIGATOR_HINTS_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwSearchDialogIntl, WW_SEARCH_DIALOG_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwLocateDialogIntl, WW_LOCATE_DIALOG_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwMonthCalendarIntl, WW_MONTH_CALENDAR_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwRichEditMenuLabels, WW_RICH_EDIT_MENU_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwRichEditPopupMenuLabels, WW_RICH_EDIT_POPUP_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwRichEditParagraphDlg, WW_PARAGRAPH_DIALOG_TEXTS)
WW_INTL_TEXTS_IMPLEMENT(TwwRichEditTabDlg, WW_TAB_DIALOG_TEXTS)

TwwDBNavigatorIntl::TwwDBNavigatorIntl()
    : TwwIntlTexts({WW_NAVIGATOR_TEXTS(WW_INTL_TEXT_DEFAULT)}),
      FHints(std::make_unique<TwwDBNavigatorIntlHints>()) {}

TwwDBNavigatorIntl::~TwwDBNavigatorIntl() = default;

void TwwDBNavigatorIntl::DescribeProperties(TPropertyTable& T) {
    using Self = TwwDBNavigatorIntl;
    WW_NAVIGATOR_TEXTS(WW_INTL_TEXT_PROPERTY)
    T.Property("Hints", &Self::Hints, &Self::SetHints);
}

// Copies the contents into the owned object: the caller keeps Value, and pointers got earlier from
// Hints stay valid.
void TwwDBNavigatorIntl::SetHints(TwwDBNavigatorIntlHints* Value) { FHints->Assign(Value); }

// The hints are a separate object outside the text list, so Assign would miss them without this
// override.
void TwwDBNavigatorIntl::AssignOwned(const TwwIntlTexts& Source) {
    FHints->Assign(static_cast<const TwwDBNavigatorIntl&>(Source).Hints());
}

void TwwIntlDialogTexts::DescribeProperties(TPropertyTable& T) {
    T.Property("HelpContext", &TwwIntlDialogTexts::HelpContext, &TwwIntlDialogTexts::SetHelpContext)
        .Default(0);
}

// The help context is a number and not one of the texts, so it needs its own copy step.
void TwwIntlDialogTexts::AssignOwned(const TwwIntlTexts& Source) {
    FHelpContext = static_cast<const TwwIntlDialogTexts&>(Source).HelpContext();
}

TwwDBRichEditIntl::TwwDBRichEditIntl()
    : TwwIntlTexts({WW_RICH_EDIT_TEXTS(WW_INTL_TEXT_DEFAULT)}),
      FMenuLabels(std::make_unique<TwwRichEditMenuLabels>()),
      FPopupMenuLabels(std::make_unique<TwwRichEditPopupMenuLabels>()),
      FParagraphDialog(std::make_unique<TwwRichEditParagraphDlg>()),
      FTabDialog(std::make_unique<TwwRichEditTabDlg>()) {}

TwwDBRichEditIntl::~TwwDBRichEditIntl() = default;

void TwwDBRichEditIntl::DescribeProperties(TPropertyTable& T) {
    using Self = TwwDBRichEditIntl;
    WW_RICH_EDIT_TEXTS(WW_INTL_TEXT_PROPERTY)
    T.Property("MenuLabels", &Self::MenuLabels, &Self::SetMenuLabels);
    T.Property("PopupMenuLabels", &Self::PopupMenuLabels, &Self::SetPopupMenuLabels);
    T.Property("ParagraphDialog", &Self::ParagraphDialog, &Self::SetParagraphDialog);
    T.Property("TabDialog", &Self::TabDialog, &Self::SetTabDialog);
}

// This setter and the three after it copy into the owned group and leave Value with the caller, as
// SetHints does.
void TwwDBRichEditIntl::SetMenuLabels(TwwRichEditMenuLabels* Value) { FMenuLabels->Assign(Value); }
void TwwDBRichEditIntl::SetPopupMenuLabels(TwwRichEditPopupMenuLabels* Value) {
    FPopupMenuLabels->Assign(Value);
}
void TwwDBRichEditIntl::SetParagraphDialog(TwwRichEditParagraphDlg* Value) {
    FParagraphDialog->Assign(Value);
}
void TwwDBRichEditIntl::SetTabDialog(TwwRichEditTabDlg* Value) { FTabDialog->Assign(Value); }

// Each nested group is copied through its own Assign, with its own class check. A nested group
// added to this class needs a line here as well as a property and a setter, or copying into
// DefaultIntl would silently leave it out.
void TwwDBRichEditIntl::AssignOwned(const TwwIntlTexts& Source) {
    const auto& source = static_cast<const TwwDBRichEditIntl&>(Source);
    FMenuLabels->Assign(source.MenuLabels());
    FPopupMenuLabels->Assign(source.PopupMenuLabels());
    FParagraphDialog->Assign(source.ParagraphDialog());
    FTabDialog->Assign(source.TabDialog());
}

void TwwADOIntl::DescribeProperties(TPropertyTable& T) {
    T.Property("UseLocateWhenFindingValue", &TwwADOIntl::UseLocateWhenFindingValue,
               &TwwADOIntl::SetUseLocateWhenFindingValue)
        .Default(true);
}

// Unlike the text groups, this accepts a source of a derived class too, since it copies a single
// named field and nothing by position. A null or unrelated source goes to the base method.
void TwwADOIntl::Assign(TPersistent* Source) {
    if (auto* source = dynamic_cast<TwwADOIntl*>(Source)) {
        FUseLocateWhenFindingValue = source->FUseLocateWhenFindingValue;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- TwwIntl

TwwIntl::TwwIntl(TComponent* AOwner)
    : TComponent(AOwner), FADO(std::make_unique<TwwADOIntl>()),
      FNavigator(std::make_unique<TwwDBNavigatorIntl>()),
      FSearchDialog(std::make_unique<TwwSearchDialogIntl>()),
      FLocateDialog(std::make_unique<TwwLocateDialogIntl>()),
      FMonthCalendar(std::make_unique<TwwMonthCalendarIntl>()),
      FUserMessages(std::make_unique<TwwUserMessagesIntl>()),
      FFilterDialog(std::make_unique<TwwFilterDialogIntl>()),
      FRichEdit(std::make_unique<TwwDBRichEditIntl>()) {}

// Clears the shared pointer whoever destroys the object; FinishDefaultIntl relies on this to avoid
// freeing it twice. Destroying any other TwwIntl leaves DefaultIntl alone.
TwwIntl::~TwwIntl() {
    if (DefaultIntl == this) DefaultIntl = nullptr;
}

// A setting that is to reach DefaultIntl needs a line in CopyIntoDefaultIntl besides its property
// here. The two lists differ: Connected and LibraryVersion are published but not copied, while
// ReopenToCancelRange is copied but has no entry in this table.
void TwwIntl::DescribeProperties(TPropertyTable& T) {
    T.Property("ADO", &TwwIntl::ADO, &TwwIntl::SetADO);
    T.Property("Navigator", &TwwIntl::Navigator, &TwwIntl::SetNavigator);
    T.Property("SearchDialog", &TwwIntl::SearchDialog, &TwwIntl::SetSearchDialog);
    T.Property("LocateDialog", &TwwIntl::LocateDialog, &TwwIntl::SetLocateDialog);
    T.Property("MonthCalendar", &TwwIntl::MonthCalendar, &TwwIntl::SetMonthCalendar);
    T.Property("OKCancelBitmapped", &TwwIntl::OKCancelBitmapped, &TwwIntl::SetOKCancelBitmapped);
    T.Property("DialogFontStyle", &TwwIntl::DialogFontStyle, &TwwIntl::SetDialogFontStyle);
    T.Property("BtnOKCaption", &TwwIntl::BtnOKCaption, &TwwIntl::SetBtnOKCaption);
    T.Property("BtnCancelCaption", &TwwIntl::BtnCancelCaption, &TwwIntl::SetBtnCancelCaption);
    T.Property("Connected", &TwwIntl::Connected, &TwwIntl::SetConnected);
    T.Property("UserMessages", &TwwIntl::UserMessages, &TwwIntl::SetUserMessages);
    T.Property("FilterDialog", &TwwIntl::FilterDialog, &TwwIntl::SetFilterDialog);
    T.Property("RichEdit", &TwwIntl::RichEdit, &TwwIntl::SetRichEdit);
    T.Property("LibraryVersion", &TwwIntl::LibraryVersion, &TwwIntl::SetLibraryVersion);
    T.Property("IniFileName", &TwwIntl::IniFileName, &TwwIntl::SetIniFileName);
    T.Property("CheckBoxInGridStyle", &TwwIntl::CheckBoxInGridStyle, &TwwIntl::SetCheckBoxInGridStyle);
    T.Property("GridPaintStyle", &TwwIntl::GridPaintStyle, &TwwIntl::SetGridPaintStyle)
        .Default(gpsDynamicDeviceContext);
    T.Property("UseLocateMethodForSearch", &TwwIntl::UseLocateMethodForSearch,
               &TwwIntl::SetUseLocateMethodForSearch)
        .Default(true);
    T.Property("DefaultEpochYear", &TwwIntl::DefaultEpochYear, &TwwIntl::SetDefaultEpochYear).Default(1950);
    T.Property("FilterMemoSize", &TwwIntl::FilterMemoSize, &TwwIntl::SetFilterMemoSize);
    T.Event("OnValidationErrorUsingMask", &TwwIntl::OnValidationErrorUsingMask);
}

// The group setters copy into objects that live as long as this one, so the group pointers never
// change. They do not pass the change on to DefaultIntl, even when connected; it arrives there
// with the next full copy.
void TwwIntl::SetADO(TwwADOIntl* Value) { FADO->Assign(Value); }
void TwwIntl::SetNavigator(TwwDBNavigatorIntl* Value) { FNavigator->Assign(Value); }
void TwwIntl::SetSearchDialog(TwwSearchDialogIntl* Value) { FSearchDialog->Assign(Value); }
void TwwIntl::SetLocateDialog(TwwLocateDialogIntl* Value) { FLocateDialog->Assign(Value); }
void TwwIntl::SetMonthCalendar(TwwMonthCalendarIntl* Value) { FMonthCalendar->Assign(Value); }
void TwwIntl::SetUserMessages(TwwUserMessagesIntl* Value) { FUserMessages->Assign(Value); }
void TwwIntl::SetFilterDialog(TwwFilterDialogIntl* Value) { FFilterDialog->Assign(Value); }
void TwwIntl::SetRichEdit(TwwDBRichEditIntl* Value) { FRichEdit->Assign(Value); }

// Setting true again repeats the copy, which is a way to push later changes. Setting false copies
// nothing back: DefaultIntl keeps the values it last received.
void TwwIntl::SetConnected(bool Value) {
    FConnected = Value;
    // Also while the form is read: Loaded copies the finished object again.
    if (Value) CopyIntoDefaultIntl(this);
}

void TwwIntl::SetCheckBoxInGridStyle(TwwCheckBoxInGridStyle Value) {
    FCheckBoxInGridStyle = Value;
    // This style is passed on at once while connected, without a full copy. The test against this
    // is essential: if DefaultIntl itself were connected, it would otherwise call its own setter
    // without end.
    if (FConnected && DefaultIntl && DefaultIntl != this) DefaultIntl->SetCheckBoxInGridStyle(Value);
}

void TwwIntl::SetGridPaintStyle(TwwGridPaintStyle Value) {
    FGridPaintStyle = Value;
    // Needs the same guard against calling itself as the check box style above.
    if (FConnected && DefaultIntl && DefaultIntl != this) DefaultIntl->SetGridPaintStyle(Value);
}

// Each copy overwrites the shared settings, so with several connected objects the one loaded last
// decides them.
void TwwIntl::Loaded() {
    TComponent::Loaded();
    if (FConnected) CopyIntoDefaultIntl(this);
}

// Starts from the standard message and lets the handler change it or turn the default off. With
// the default off the method returns normally, so the caller carries on as if nothing was raised;
// otherwise it beeps and throws with the final message.
void TwwIntl::DoValidationError(TObject* Sender, TField* Field) {
    AnsiString message = InvalidMaskedInput;
    bool doDefault = true;
    if (Assigned(OnValidationErrorUsingMask)) OnValidationErrorUsingMask(Sender, Field, message, doDefault);
    if (!doDefault) return;
    MessageBeep(0);
    throw EInvalidOperation(message);
}

// Assigns into the target's existing groups instead of swapping them, so code holding a pointer to
// one of DefaultIntl's groups sees the new texts.
void CopyIntoDefaultIntl(TwwIntl* Source) {
    TwwIntl* target = DefaultIntl;
    // Copying an object onto itself must be stopped here, because the file name step below is not
    // repeatable: a second pass would add the extension again.
    if (!Source || !target || Source == target) return;
    target->FilterDialog()->Assign(Source->FilterDialog());
    target->RichEdit()->Assign(Source->RichEdit());
    target->SearchDialog()->Assign(Source->SearchDialog());
    target->MonthCalendar()->Assign(Source->MonthCalendar());
    target->LocateDialog()->Assign(Source->LocateDialog());
    target->ADO()->Assign(Source->ADO());
    target->Navigator()->Assign(Source->Navigator());
    target->SetOKCancelBitmapped(Source->OKCancelBitmapped());
    target->UserMessages()->Assign(Source->UserMessages());
    target->SetBtnOKCaption(Source->BtnOKCaption());
    target->SetBtnCancelCaption(Source->BtnCancelCaption());
    const AnsiString& ini = Source->IniFileName();
    // The source gives the name without its extension and the target stores it complete: "app"
    // becomes "app.ini". An empty name or a bare ".ini" becomes empty, so that no file name
    // consists of the extension alone.
    target->SetIniFileName(ini.empty() || ini == ".ini" ? AnsiString() : ini + ".ini");
    // The target is DefaultIntl itself, so the guard in this setter and the next keeps them from
    // forwarding any further.
    target->SetCheckBoxInGridStyle(Source->CheckBoxInGridStyle());
    target->SetGridPaintStyle(Source->GridPaintStyle());
    target->OnValidationErrorUsingMask = Source->OnValidationErrorUsingMask;
    target->SetDialogFontStyle(Source->DialogFontStyle());
    target->SetUseLocateMethodForSearch(Source->UseLocateMethodForSearch());
    target->SetReopenToCancelRange(Source->ReopenToCancelRange());
    target->SetDefaultEpochYear(Source->DefaultEpochYear());
    target->SetFilterMemoSize(Source->FilterMemoSize());
}

// ---------------------------------------------------------------- start-up

namespace {
// The number of starts not yet matched by a finish.
int StartCount = 0;
}

// Only the first start creates the object, and only if none exists; later starts just raise the
// count. With two starts, the first finish lowers the count from 2 to 1 and keeps the object, and
// the second reaches 0 and frees it.
void StartDefaultIntl() {
    if (StartCount++ == 0 && !DefaultIntl) DefaultIntl = NewComponent<TwwIntl>(Application);
}

void FinishDefaultIntl() {
    // A finish without a start is ignored, so the count cannot go below zero and upset the next
    // start.
    if (StartCount == 0 || --StartCount > 0) return;
    // The application object may have freed it already; its destructor then
    // cleared the pointer.
    if (TwwIntl* intl = DefaultIntl) intl->Free();
}

// ---------------------------------------------------------------- dialog buttons

TButton* CreateDialogButton(TCustomForm* Form, TBitBtnKind Kind, int PixelsPerInch) {
    // A positive resolution from the caller wins, then the screen's, then 96 if there is no screen
    // object yet.
    const int ppi = PixelsPerInch > 0 ? PixelsPerInch : Screen ? Screen->PixelsPerInch() : 96;
    // Multiplies before dividing to keep precision, and the division drops the fraction: 77 at 120
    // pixels per inch gives 96, from 96.25.
    auto scale = [ppi](int Value) { return Value * ppi / 96; };
    TButton* button;
    if (DefaultIntl->OKCancelBitmapped()) {
        auto* glyphButton = NewComponent<TBitBtn>(Form);
        glyphButton->SetMargin(2);
        // The kind is set before the switch below, so the captions from the settings have the last
        // word for OK and Cancel.
        glyphButton->SetKind(Kind);
        glyphButton->SetLayout(blGlyphLeft);
        glyphButton->SetNumGlyphs(2);
        glyphButton->SetSpacing(-1);
        glyphButton->Font()->SetColor(clWindowText);
        glyphButton->Font()->SetHeight(-11);
        glyphButton->Font()->SetName("MS Sans Serif");
        glyphButton->Font()->SetStyle(DefaultIntl->DialogFontStyle());
        button = glyphButton;
    } else {
        button = NewComponent<TButton>(Form);
    }
    button->SetParent(Form);
    // Returned hidden so that the caller can place it first; the caller must then make it visible.
    button->SetVisible(false);
    button->SetWidth(scale(77));
    // Glyph buttons are taller, 27 against 24 at 96 pixels per inch. The type is tested on the
    // object made, so the height follows the choice above.
    button->SetHeight(scale(dynamic_cast<TBitBtn*>(button) ? 27 : 24));
    switch (Kind) {
    case bkOK:
        button->SetCaption(DefaultIntl->BtnOKCaption());
        button->SetModalResult(mrOk);
        break;
    case bkCancel:
        button->SetCaption(DefaultIntl->BtnCancelCaption());
        button->SetModalResult(mrCancel);
        // Lets the Escape key press the button.
        button->SetCancel(true);
        break;
    // The caption is fixed, not taken from the settings, and no modal result is set here, so the
    // caller has to attach what a click does.
    case bkHelp: button->SetCaption("Help"); break;
    // Other kinds get no caption or result here; a plain button of such a kind is left for the
    // caller to set up.
    default: break;
    }
    return button;
}

// ---------------------------------------------------------------- TwwController

TwwController::TwwController(TComponent* AOwner)
    : TComponent(AOwner), FFrame(std::make_unique<TwwEditFrame>(this)),
      FButtonEffects(std::make_unique<TwwButtonEffects>(nullptr, nullptr)),
      FControlList(std::make_unique<TList>()) {}

TwwController::~TwwController() = default;

void TwwController::DescribeProperties(TPropertyTable& T) {
    T.Property("Frame", &TwwController::Frame, &TwwController::SetFrame);
    T.Property("ButtonEffects", &TwwController::ButtonEffects, &TwwController::SetButtonEffects);
    // A TList is no published class of its own: the list is read as an object.
    T.PropertyOf<TwwController>("ControlList", [](TwwController& C) -> TObject* { return C.ControlList(); });
}

// The list holds plain pointers to controls it does not own, so an entry must go when its control
// is removed, or the list would point to a destroyed object.
void TwwController::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Insertions need no action, and during the controller's own destruction the list is about to
    // go as a whole.
    if (Operation != opRemove || ComponentState().Contains(csDestroying)) return;
    // The last registration first: a control registered twice goes once a notice.
    for (int i = FControlList->Count() - 1; i >= 0; --i) {
        // Compares addresses only, so nothing of the departing component is used. With A, B, A in
        // the list, one notice for A leaves A, B.
        if (FControlList->Items(i) == AComponent) {
            FControlList->Delete(i);
            return;
        }
    }
}
