// The settings object: its English defaults, a form's Spanish texts copied
// into DefaultIntl, the validation error it raises and the dialog buttons.
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "dataaware/Wwintl.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/Lists.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

namespace {

// The main window's settings component as its form carries it: Connected and
// Spanish texts by their dotted names (only those the tests look at).
const char* MainWindowForm =
    "object ControlaForm: TForm\n"
    "  object wwIntl1: TwwIntl\n"
    "    Navigator.ConfirmDeleteMessage = 'Borrar registro?'\n"
    "    Navigator.Hints.FirstHint = 'Ir a primer registro'\n"
    "    SearchDialog.SearchCharLabel = '&Buscar caracteres'\n"
    "    LocateDialog.BtnCancel = 'Cancelar'\n"
    "    LocateDialog.BtnClose = 'Close'\n"
    "    MonthCalendar.PopupYearLabel = 'Edit Year'\n"
    "    OKCancelBitmapped = True\n"
    "    BtnCancelCaption = 'Cancelar'\n"
    "    Connected = True\n"
    "    UserMessages.PictureValidateError = 'Caracteres inv'#225'lidos. Campo : '\n"
    "    UserMessages.wwDBGridDiscardChanges = #191'Desechar los  cambios en el Registro?'\n"
    "    FilterDialog.BtnNewSearch = 'otra &B'#250'squeda'\n"
    "    RichEdit.MenuLabels.FileCaption = '&File'\n"
    "    CheckBoxInGridStyle = cbStyleAuto\n"
    "    FilterMemoSize = 65536\n"
    "  end\n"
    "end\n";

// GoogleTest builds a fresh fixture for each test, so Library is constructed before a test body
// runs and destroyed after it. The tests here have no set-up of their own and rely on it for
// DefaultIntl. They can therefore change the shared settings without putting them back.
class Intl : public ::testing::Test {
protected:
    TLibraryScope Library;
};

}  // namespace

TEST_F(Intl, WithoutAFormTheLibrarySpeaksEnglish) {
    ASSERT_NE(DefaultIntl, nullptr);
    EXPECT_EQ(DefaultIntl->Owner(), Application);
    EXPECT_FALSE(DefaultIntl->Connected());
    EXPECT_EQ(DefaultIntl->Navigator()->ConfirmDeleteMessage(), "Delete record?");
    EXPECT_EQ(DefaultIntl->UserMessages()->PictureValidateError(), "Invalid characters. Field : ");
    EXPECT_EQ(DefaultIntl->SearchDialog()->StatusRecLabel(), "Rec #");
    EXPECT_EQ(DefaultIntl->LocateDialog()->BtnClose(), "Close");
    // Not each text has an English default: the summary caption, the Spacing1_5 text and the redo
    // caption start empty. Code that shows them has to cope with an empty string until a form
    // supplies one.
    EXPECT_EQ(DefaultIntl->FilterDialog()->SummaryCaption(), "");
    EXPECT_EQ(DefaultIntl->RichEdit()->ParagraphDialog()->Spacing1_5(), "");
    EXPECT_EQ(DefaultIntl->RichEdit()->MenuLabels()->RedoCaption(), "");
    EXPECT_EQ(DefaultIntl->RichEdit()->TabDialog()->HelpContext(), 0);
    EXPECT_EQ(DefaultIntl->DefaultEpochYear(), 1950);
    EXPECT_EQ(DefaultIntl->FilterMemoSize(), 65536);
    EXPECT_EQ(DefaultIntl->LibraryVersion(), "4000.0.3");
    EXPECT_TRUE(DefaultIntl->ReopenToCancelRange());
    EXPECT_TRUE(DefaultIntl->UseLocateMethodForSearch());
    EXPECT_TRUE(DefaultIntl->ADO()->UseLocateWhenFindingValue());
    EXPECT_EQ(DefaultIntl->GridPaintStyle(), gpsDynamicDeviceContext);
}

// In the form text Connected = True stands before the UserMessages and FilterDialog lines, yet
// those texts arrive in DefaultIntl too. The copy therefore has to wait until the whole component
// has been read. Copying as soon as Connected is set would lose whatever follows it in the form
// file.
TEST_F(Intl, TheMainWindowsComponentFillsDefaultIntl) {
    TForm* form = TForm::CreateNew(Application);
    TReader(MainWindowForm, "Controla").ReadRootComponent(form);
    EXPECT_EQ(DefaultIntl->Navigator()->ConfirmDeleteMessage(), "Borrar registro?");
    EXPECT_EQ(DefaultIntl->Navigator()->Hints()->FirstHint(), "Ir a primer registro");
    // The form text gives no LastHint, so the English default is still there after the copy. A
    // form needs to list only the texts it changes.
    EXPECT_EQ(DefaultIntl->Navigator()->Hints()->LastHint(), "Move to last record");
    // The form text writes characters outside ASCII as decimal codes, and they come back as single
    // bytes: #225 is \xE1, #191 is \xBF and #250 is \xFA.
    EXPECT_EQ(DefaultIntl->UserMessages()->PictureValidateError(), "Caracteres inv\xE1lidos. Campo : ");
    // The literal is split after \xBF because a hex escape takes every hex digit that follows it.
    // Joined up, the D and e of "Desechar" would be read as part of the number. The other escapes
    // in this test are followed by l and s, which are no hex digits, and need no split.
    EXPECT_EQ(DefaultIntl->UserMessages()->wwDBGridDiscardChanges(), "\xBF"
                                                                     "Desechar los  cambios en el Registro?");
    EXPECT_EQ(DefaultIntl->UserMessages()->RichEditClearWarning(), "Clear entire text?");
    EXPECT_EQ(DefaultIntl->LocateDialog()->BtnClose(), "Close");
    EXPECT_EQ(DefaultIntl->LocateDialog()->BtnCancel(), "Cancelar");
    EXPECT_EQ(DefaultIntl->FilterDialog()->BtnNewSearch(), "otra &B\xFAsqueda");
    EXPECT_EQ(DefaultIntl->BtnCancelCaption(), "Cancelar");
    EXPECT_EQ(DefaultIntl->BtnOKCaption(), "&OK");
    // DefaultIntl itself never counts as connected, and keeps its version.
    EXPECT_FALSE(DefaultIntl->Connected());
    auto* placed = dynamic_cast<TwwIntl*>(form->FindComponent("wwIntl1"));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->Connected());
    // A later change of the placed texts stays there; the two grid styles go on at once.
    placed->Navigator()->SetConfirmDeleteMessage("Otro");
    EXPECT_EQ(DefaultIntl->Navigator()->ConfirmDeleteMessage(), "Borrar registro?");
    placed->SetCheckBoxInGridStyle(cbStyleXmark);
    placed->SetGridPaintStyle(gpsBitmapCanvas);
    EXPECT_EQ(DefaultIntl->CheckBoxInGridStyle(), cbStyleXmark);
    EXPECT_EQ(DefaultIntl->GridPaintStyle(), gpsBitmapCanvas);
    // Freeing the form's object leaves DefaultIntl as it is.
    form->Free();
    ASSERT_NE(DefaultIntl, nullptr);
    EXPECT_EQ(DefaultIntl->Navigator()->ConfirmDeleteMessage(), "Borrar registro?");
}

// Whether a search on an ADO data set finds a value by Locate is kept in the
// form file of the settings component under ADO: turned off it is written
// there and comes back off, and connected it reaches DefaultIntl.
TEST_F(Intl, TheADOLocateSettingComesBackFromItsFormFile) {
    // The holder form is what gets written and read back, so the settings component needs both an
    // owner and a name: the name is how it is found again in the second form.
    auto* holder = TForm::CreateNew(Application);
    auto* placed = NewComponent<TwwIntl>(holder);
    placed->SetName("wwIntl1");
    EXPECT_EQ(WriteComponentToText(holder).find("UseLocateWhenFindingValue"), std::string::npos)
        << "the default is not stored";
    placed->ADO()->SetUseLocateWhenFindingValue(false);
    const AnsiString text = WriteComponentToText(holder);
    EXPECT_NE(text.find("ADO.UseLocateWhenFindingValue = False"), std::string::npos) << text;
    // The text with False is already captured, so the placed component goes back to True and is
    // connected to put DefaultIntl at True. The False expected at the end can then come only from
    // the component that was read.
    placed->ADO()->SetUseLocateWhenFindingValue(true);
    placed->SetConnected(true);
    ASSERT_TRUE(DefaultIntl->ADO()->UseLocateWhenFindingValue());

    auto* back = TForm::CreateNew(Application);
    ReadComponentFromText(back, text);
    auto* read = dynamic_cast<TwwIntl*>(back->FindComponent("wwIntl1"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->ADO()->UseLocateWhenFindingValue()) << text;
    // The text was written before the first component was connected, so the one read from it has
    // to be connected here before its settings reach DefaultIntl.
    read->SetConnected(true);
    EXPECT_FALSE(DefaultIntl->ADO()->UseLocateWhenFindingValue());
    back->Free();
    holder->Free();
}

TEST_F(Intl, CopyRules) {
    // This component has no owner, so the test frees it itself at the end.
    auto* placed = NewComponent<TwwIntl>(nullptr);
    placed->SetCheckBoxInGridStyle(cbStyleCheckmark);
    EXPECT_EQ(DefaultIntl->CheckBoxInGridStyle(), cbStyleAuto);  // not connected: nothing goes on
    struct Case {
        const char* Placed;
        const char* Copied;
    } cases[] = {{"", ""}, {".ini", ""}, {"grid", "grid.ini"}};
    // A name without an extension gets .ini, so "grid" becomes "grid.ini", while a bare ".ini"
    // counts as no name and is copied as empty. From the second case on the component is already
    // connected, so setting Connected to true again has to repeat the copy even though the value
    // does not change.
    for (const Case& c : cases) {
        placed->SetIniFileName(c.Placed);
        placed->SetConnected(true);
        EXPECT_EQ(DefaultIntl->IniFileName(), c.Copied) << c.Placed;
    }
    // The component is still connected from the loop, but these setters only change its own
    // values. DefaultIntl keeps 1950 until Connected is set to true once more, and then takes
    // 1980.
    placed->SetDefaultEpochYear(1980);
    placed->SetFilterMemoSize(10);
    placed->SetReopenToCancelRange(false);
    placed->SetLibraryVersion("9");
    EXPECT_EQ(placed->LibraryVersion(), "4000.0.3");  // the setter changes nothing
    placed->RichEdit()->ParagraphDialog()->SetHelpContext(7);
    placed->SetConnected(false);  // no copy
    EXPECT_EQ(DefaultIntl->DefaultEpochYear(), 1950);
    placed->SetConnected(true);
    EXPECT_EQ(DefaultIntl->DefaultEpochYear(), 1980);
    EXPECT_EQ(DefaultIntl->FilterMemoSize(), 10);
    EXPECT_FALSE(DefaultIntl->ReopenToCancelRange());
    // The copy goes down through nested groups: the 7 was set two levels deep, in the paragraph
    // dialog of RichEdit.
    EXPECT_EQ(DefaultIntl->RichEdit()->ParagraphDialog()->HelpContext(), 7);
    EXPECT_FALSE(DefaultIntl->Connected());
    // DefaultIntl copied into itself changes nothing.
    CopyIntoDefaultIntl(DefaultIntl);
    EXPECT_EQ(DefaultIntl->DefaultEpochYear(), 1980);
    // One dialog's texts never go into another dialog's list.
    EXPECT_THROW(DefaultIntl->LocateDialog()->Assign(placed->SearchDialog()), EConvertError);
    EXPECT_EQ(DefaultIntl->LocateDialog()->BtnClose(), "Close");
    placed->Free();
}

TEST_F(Intl, ValidationErrorBeepsAndRaisesUnlessTheHandlerTakesOver) {
    TBeepRecorder beeps;
    try {
        DefaultIntl->DoValidationError(nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "El valor introducido no es v\xE1lido. Pulse Esc para descartar los cambios.");
    }
    EXPECT_EQ(beeps.Beeps().size(), 1u);
    // The handler gets the message by reference and may replace it. It leaves the bool alone, so
    // the default action still follows: a beep and the exception, now with the new text.
    DefaultIntl->OnValidationErrorUsingMask = [](TObject*, TField*, AnsiString& Msg, bool&) { Msg = "Mal"; };
    try {
        DefaultIntl->DoValidationError(nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Mal");
    }
    DefaultIntl->OnValidationErrorUsingMask = [](TObject*, TField*, AnsiString&, bool& DoDefault) {
        DoDefault = false;
    };
    EXPECT_NO_THROW(DefaultIntl->DoValidationError(nullptr, nullptr));
    // Still two after three calls: the first two beeped and raised, while clearing DoDefault
    // suppressed the beep along with the exception.
    EXPECT_EQ(beeps.Beeps().size(), 2u);
}

TEST_F(Intl, DefaultIntlIsFreedOnce) {
    // A second start counts; only the matching finish frees it.
    StartDataAwareLibrary();
    FinishDataAwareLibrary();
    ASSERT_NE(DefaultIntl, nullptr);
    // Freed by its owner first, the pointer clears and the finish finds nothing to free.
    DefaultIntl->Free();
    EXPECT_EQ(DefaultIntl, nullptr);
}

TEST_F(Intl, DialogButtonsFollowTheSettingsAndTheScreensPixels) {
    TForm* form = TForm::CreateNew(Application);
    // OKCancelBitmapped is on by default, so the OK button comes as a TBitBtn. It is created
    // hidden, and the caller has to show it once it is placed.
    TButton* ok = CreateDialogButton(form, bkOK, 120);
    EXPECT_NE(dynamic_cast<TBitBtn*>(ok), nullptr);
    EXPECT_EQ(ok->Width(), 96);
    EXPECT_EQ(ok->Height(), 33);
    EXPECT_EQ(ok->Caption(), "&OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_FALSE(ok->Visible());
    EXPECT_EQ(ok->Owner(), form);
    EXPECT_EQ(ok->Parent(), form);
    DefaultIntl->SetOKCancelBitmapped(false);
    DefaultIntl->SetBtnCancelCaption("Cancelar");
    TButton* cancel = CreateDialogButton(form, bkCancel, 120);
    EXPECT_EQ(dynamic_cast<TBitBtn*>(cancel), nullptr);
    EXPECT_EQ(cancel->Width(), 96);
    // A plain button is 24 high at 96 pixels per inch, so at 120 it is 24 * 120 / 96 = 30. The
    // bitmapped one above is taller, at 33.
    EXPECT_EQ(cancel->Height(), 30);
    EXPECT_EQ(cancel->Caption(), "Cancelar");
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(CreateDialogButton(form, bkHelp)->Caption(), "Help");
    // A resolution of 0 means the screen's own. Bitmaps are still turned off here, so the height
    // is the plain button's unscaled 24.
    EXPECT_EQ(CreateDialogButton(form, bkOK, 0)->Height(), 24);  // the screen's 96 pixels per inch
    // The form owns the buttons, so freeing it frees them too.
    form->Free();
}

TEST_F(Intl, ControllerForgetsAControlThatGoes) {
    // The controller and both controls share this owner. Apart from the list entries it is the
    // only link the test sets up between them, and the last Free takes down what is left.
    auto* owner = new TComponent(nullptr);
    auto* controller = NewComponent<TwwController>(owner);
    auto* control = NewComponent<TComponent>(owner);
    auto* stranger = NewComponent<TComponent>(owner);
    controller->ControlList()->Add(control);
    controller->ControlList()->Add(control);  // registered twice
    stranger->Free();                         // never registered: the list stays
    EXPECT_EQ(controller->ControlList()->Count(), 2);
    control->Free();
    EXPECT_EQ(controller->ControlList()->Count(), 1);  // once per notice
    owner->Free();
}
