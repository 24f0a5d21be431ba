/*
 * Registers the classes of the data-aware controls, dialogs and data sets, starts the units they
 * share and connects fields to the controls that show them. The start function registers classes
 * before it starts DefaultIntl and the navigator unit, and installs the focus hook last. The end
 * function takes those last three steps back in reverse order.
 */
#include "dataaware/DataAware.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbcomb.h"
#include "dataaware/Wwdbdlg.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwkeycb.h"
#include "dataaware/Wwlocate.h"
#include "dataaware/Wwqbe.h"
#include "dataaware/Wwquery.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwDBNavigator.h"
#include "dataaware/wwTrackIcon.h"
#include "dataaware/wwcheckbox.h"
#include "dataaware/wwcombobutton.h"
#include "dataaware/wwdbdatetimepicker.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwfltdlg.h"
#include "dataaware/wwidlg.h"
#include "dataaware/wwmonthcalendar.h"
#include "dataaware/wwradiogroup.h"
#include "dataaware/wwrcdvw.h"
#include "dataaware/wwrich.h"
#include "dataaware/wwriched.h"
#include "dataaware/wwstorep.h"
#include "platform/db/DataSource.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/ImageList.h"

void StartDataAwareLibrary() {
    // The list holds addresses of class information, not objects, so no control is constructed
    // here. A class that a form places by name needs its entry here or in one of the registration
    // calls that follow.
    RegisterClasses({&TwwTable::StaticClassInfo(),        &TwwQuery::StaticClassInfo(),
                     &TwwQBE::StaticClassInfo(),          &TwwStoredProc::StaticClassInfo(),
                     &TwwDataSource::StaticClassInfo(),   &TwwIntl::StaticClassInfo(),
                     &TwwController::StaticClassInfo(),   &TwwIncrementalSearch::StaticClassInfo(),
                     &TwwDBEdit::StaticClassInfo(),       &TwwComboButton::StaticClassInfo(),
                     &TwwDBGrid::StaticClassInfo(),       &TwwIButton::StaticClassInfo(),
                     &TwwMemoDialog::StaticClassInfo(),   &TwwDBRichEdit::StaticClassInfo(),
                     &TwwDBComboBox::StaticClassInfo(),   &TwwKeyCombo::StaticClassInfo(),
                     &TwwLookupDlg::StaticClassInfo(),    &TwwLookupDialog::StaticClassInfo(),
                     &TwwSearchDialog::StaticClassInfo(), &TwwDBLookupComboDlg::StaticClassInfo(),
                     &TwwLocateDialog::StaticClassInfo(), &TwwTrackIcon::StaticClassInfo(),
                     &TwwFilterDialog::StaticClassInfo(), &TwwRecordViewDialog::StaticClassInfo(),
                     &TwwRichEditForm::StaticClassInfo()});
    // The editor window's form carries an image list.
    RegisterGfxClasses();
    RegisterDBControls();
    RegisterCheckBoxClasses();
    RegisterRadioClasses();
    RegisterMonthCalendarClasses();
    RegisterDateTimePickerClasses();
    StartDefaultIntl();
    StartNavigatorUnit();
    // A field's FocusControl (a post refused by a picture mask) puts the
    // focus on the control that shows the field.
    SetFieldFocusHook([](TComponent* Control) {
        auto* control = dynamic_cast<TWinControl*>(Control);
        // False covers a null component, one that is not a windowed control, and a control that
        // cannot take the focus at present.
        if (!control || !control->CanFocus()) return false;
        control->SetFocus();
        // The result is read back rather than assumed, because leaving the previous control can
        // keep the focus there.
        return control->Focused();
    });
}

void FinishDataAwareLibrary() {
    // The hook goes first, so no field reaches for a control while the units below shut down.
    SetFieldFocusHook(nullptr);
    FinishNavigatorUnit();
    FinishDefaultIntl();
}
