// Properties read and written by name, classes tested by name, the owners of
// a control's lines, owner walks, controller registration and Selected lines.
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwkeycb.h"
#include "dataaware/Wwquery.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwradiogroup.h"
#include "dataaware/wwstorep.h"
#include "platform/classes/Filer.h"
#include "platform/db/Params.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A control that keeps its own lines and decides whose lines apply.
class TLinesEdit : public TCustomEdit {
    ZELMOR_CLASS(TLinesEdit, TCustomEdit)
public:
    explicit TLinesEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
    // Publishes the four accessors under the names the library's helpers look up as strings. A
    // name changed here would no longer be found by calls such as SetDataFieldProp or
    // PictureMasksOwner, and the fixed answer for an absent property would come back instead.
    static void DescribeProperties(TPropertyTable& T) {
        T.Property("DataSource", &TLinesEdit::DataSource, &TLinesEdit::SetDataSource);
        T.Property("DataField", &TLinesEdit::DataField, &TLinesEdit::SetDataField);
        T.Property("PictureMasks", &TLinesEdit::PictureMasks, &TLinesEdit::SetPictureMasks);
        T.Property("PictureMaskFromDataSet", &TLinesEdit::FromDataSet, &TLinesEdit::SetFromDataSet);
    }
    TDataSource* DataSource() const { return FSource; }
    void SetDataSource(TDataSource* Value) { FSource = Value; }
    const AnsiString& DataField() const { return FField; }
    void SetDataField(const AnsiString& Value) { FField = Value; }
    TStrings* PictureMasks() const { return FMasks.get(); }
    // Copies the lines into the control's own list, so the pointer PictureMasks() returns stays
    // the same across assignments.
    void SetPictureMasks(TStrings* Value) { FMasks->Assign(Value); }
    bool FromDataSet() const { return FFromDataSet; }
    void SetFromDataSet(bool Value) { FFromDataSet = Value; }

private:
    TDataSource* FSource = nullptr;
    AnsiString FField;
    std::unique_ptr<TStringList> FMasks = std::make_unique<TStringList>();
    // Starts true, so giving the control a data source is enough to hand the choice of lines to
    // its data set; WhoseLinesApply relies on this before it turns the flag off.
    bool FFromDataSet = true;
};
ZELMOR_IMPLEMENT_CLASS(TLinesEdit, TCustomEdit)

// A form whose file names handlers of its controls' events: each handler
// notes its own name.
class THandlersForm : public TForm {
    ZELMOR_CLASS(THandlersForm, TForm)
public:
    using TForm::TForm;
    // A form file refers to these methods by the quoted names, so they must match the text read in
    // AFormFileNamesTheHandlersOfTheControlsEvents.
    static void DescribeProperties(TPropertyTable& T) {
        T.Handler("TurnoChange", &THandlersForm::TurnoChange);
        T.Handler("RejillaDitto", &THandlersForm::RejillaDitto);
        T.Handler("EdicionCheckValue", &THandlersForm::EdicionCheckValue);
    }
    void TurnoChange(TObject*) { Heard.push_back("TurnoChange"); }
    void RejillaDitto(TObject*, TDataSet*, TField*, AnsiString&, bool&) { Heard.push_back("RejillaDitto"); }
    // Notes the outcome instead of the handler's name, so one list shows both the order of the
    // events and what each check answered.
    void EdicionCheckValue(TObject*, bool Passes) { Heard.push_back(Passes ? "Passes" : "Fails"); }
    std::vector<AnsiString> Heard;
};
ZELMOR_IMPLEMENT_CLASS(THandlersForm, TForm)

class PropertyAccess : public DataAwareFixture {
protected:
    TwwTable* Alum = nullptr;
    TwwDataSource* Source = nullptr;
    // The base fixture is set up first because the steps after it use its Form. Alum is left
    // closed: the tests that need its fields open it themselves.
    void SetUp() override {
        DataAwareFixture::SetUp();
        MakeSchool();
        Alum = NewWwTable("alum", "N");
        Source = NewComponent<TwwDataSource>(Form);
        Source->SetDataSet(Alum);
    }
};

// The first half asks a component that has none of the properties, the second half asks ones that
// do, so a getter that gave its fixed answer to everything would fail below.
TEST_F(PropertyAccess, FixedAnswersForAbsentProperties) {
    auto* plain = NewComponent<TComponent>(Form);
    EXPECT_EQ(GetPictureMasks(plain), nullptr);
    EXPECT_EQ(GetPictureMasks(nullptr), nullptr);
    EXPECT_EQ(GetControlType(plain), nullptr);
    // An absent flag reads as true, meaning that the data set's lines count. WhoseLinesApply shows
    // the effect on a control that publishes no such flags.
    EXPECT_TRUE(GetControlInfoInDataSet(plain));
    EXPECT_TRUE(GetPictureMaskFromDataSet(plain));
    EXPECT_EQ(GetCursorLocation(plain), 0);
    EXPECT_EQ(GetDatabaseName(plain), "");
    EXPECT_FALSE(SetDatabaseName(plain, "x"));
    EXPECT_FALSE(GetWantReturns(plain));
    EXPECT_FALSE(HasBorderStyleSingle(plain));
    EXPECT_FALSE(Assigned(GetOnInvalidValueEvent(plain)));
    EXPECT_EQ(GetControlList(nullptr), nullptr);
    EXPECT_EQ(GetParamsProp(plain), nullptr);
    // Starts out assigned, because an empty method could not show whether the call had cleared it.
    TMethod kept = TMethod::Bind<void()>("Kept", std::function<void()>([] {}));
    GetOnCalcCellColorsEvent(plain, kept);
    EXPECT_TRUE(kept.Assigned());  // the caller's value stays

    EXPECT_EQ(GetPictureMasks(Alum), Alum->PictureMasks());
    EXPECT_EQ(GetLookupFields(Alum), Alum->LookupFields());
    EXPECT_EQ(GetDatabaseName(Alum), "Zelmor");
    EXPECT_TRUE(SetDatabaseName(Alum, "Otra"));
    EXPECT_EQ(Alum->DatabaseName(), "Otra");
    EXPECT_EQ(GetTableNameProp(Alum), "alum");
    EXPECT_EQ(GetMasterSource(Alum), nullptr);
    EXPECT_EQ(GetDataSetProp(Source), Alum);
    // The event needs a handler first: an unassigned event would look the same as the absent
    // property checked on the plain component.
    Alum->OnInvalidValue = [](TDataSet*, TField*) {};
    EXPECT_TRUE(Assigned(GetOnInvalidValueEvent(Alum)));

    auto* memo = NewComponent<TMemo>(Form);
    EXPECT_TRUE(GetWantReturns(memo));
    auto* edit = NewComponent<TEdit>(Form);
    EXPECT_TRUE(HasBorderStyleSingle(edit));
    // The answer says that the property was found and set, not what the border now is; the new
    // state is read back on the next line.
    EXPECT_TRUE(SetBorderStyleProp(edit, false));
    EXPECT_FALSE(HasBorderStyleSingle(edit));
}

// A query's and a stored procedure's parameters are found by name, and an
// assignment by name copies names and values into the data set's own list;
// a data set without parameters takes none and says so.
TEST_F(PropertyAccess, ParametersFoundAndAssignedByName) {
    TParams Given;
    Given.CreateParam(ftString, "Curso", ptInput)->SetAsString("1\xBA ESO");
    Given.CreateParam(ftInteger, "Grupo", ptInput)->SetAsInteger(3);
    auto* query = NewComponent<TwwQuery>(Form);
    auto* proc = NewComponent<TwwStoredProc>(Form);
    // Each data set's own list is noted before the assignment. Reading the values through that
    // same pointer afterwards shows that the existing list was filled and not replaced by another.
    const std::pair<TDataSet*, TParams*> Cases[] = {{query, query->Params()}, {proc, proc->Params()}};
    for (const auto& [DataSet, Own] : Cases) {
        SCOPED_TRACE(DataSet->ClassName());
        EXPECT_EQ(GetParamsProp(DataSet), Own);
        EXPECT_TRUE(AssignParamsProp(DataSet, &Given));
        // Stops this test if the count is wrong, since the lookups by name below need both
        // parameters to be there.
        ASSERT_EQ(Own->Count(), 2);
        EXPECT_EQ(Own->ParamByName("Curso")->AsString(), "1\xBA ESO");
        EXPECT_EQ(Own->ParamByName("Grupo")->AsInteger(), 3);
    }
    // The false answer is how a caller learns that nothing was assigned, as a table has no
    // parameter list to take them.
    EXPECT_FALSE(AssignParamsProp(Alum, &Given));
}

TEST_F(PropertyAccess, DataSourceAndFieldOnlyForWindowedControls) {
    auto* query = NewComponent<TwwQuery>(Form);
    EXPECT_FALSE(SetDataSourceProp(query, Source));  // has the property, but is no control
    EXPECT_EQ(query->DataSource(), nullptr);
    auto* search = NewComponent<TwwIncrementalSearch>(Form);
    EXPECT_TRUE(SetDataSourceProp(search, Source));
    EXPECT_EQ(GetDataSourceProp(search), Source);
    EXPECT_EQ(GetDataFieldProp(query), "");
    auto* edit = NewComponent<TLinesEdit>(Form);
    EXPECT_TRUE(SetDataFieldProp(edit, "NOMBRE"));
    EXPECT_EQ(GetDataFieldProp(edit), "NOMBRE");
    EXPECT_FALSE(SetDataFieldProp(search, "NOMBRE"));  // no DataField
}

TEST_F(PropertyAccess, StringsAssignedByName) {
    TStringList lines;
    lines.Add("a");
    lines.Add("b");
    EXPECT_TRUE(AssignStringsProp(Alum, &lines, "LookupFields"));
    EXPECT_EQ(Alum->LookupFields()->Text(), "a\r\nb\r\n");
    EXPECT_NE(Alum->LookupFields(), &lines);  // a copy
    // A string property takes the lines joined, and the answer is false all the same.
    auto* search = NewComponent<TwwIncrementalSearch>(Form);
    // False does not mean that nothing happened: the text was written here, yet the two calls
    // below get the same answer. A caller can rely on true alone.
    EXPECT_FALSE(AssignStringsProp(search, &lines, "SearchField"));
    // The break stands between the lines only, so two lines give one break, while Text() above
    // also ends the last line with one.
    EXPECT_EQ(search->SearchField(), "a\r\nb");
    EXPECT_FALSE(AssignStringsProp(search, &lines, "NoSuchProperty"));
    EXPECT_FALSE(AssignStringsProp(search, &lines, "SearchDelay"));
}

// With null as the second argument the data set is found through the control's own data source; a
// data set passed there is used instead.
TEST_F(PropertyAccess, WhoseLinesApply) {
    auto* edit = NewComponent<TLinesEdit>(Form);
    // No data source and no data set given: the control's own.
    EXPECT_EQ(PictureMasksOwner(edit, nullptr), edit);
    edit->SetDataSource(Source);
    EXPECT_EQ(PictureMasksOwner(edit, nullptr), Alum);
    // The data source is still set, so this shows that the flag outranks it.
    edit->SetFromDataSet(false);
    EXPECT_EQ(PictureMasksOwner(edit, nullptr), edit);
    // A control without the flags takes its data set's lines whenever there are some.
    auto* search = NewComponent<TwwIncrementalSearch>(Form);
    search->SetDataSource(Source);
    EXPECT_EQ(ControlTypeOwner(search, nullptr), Alum);
    auto* plainTable = NewTable("alum");
    // The control's own source still leads to Alum, which has the lines. The answer is the control
    // all the same, because the data set given is the one asked and there is no falling back to
    // the source.
    EXPECT_EQ(ControlTypeOwner(search, plainTable), search);  // a data set without the lines
}

TEST_F(PropertyAccess, ClassesByNameAndOwnersAndParents) {
    // The name may be that of an ancestor and is compared without regard to case: a TwwTable
    // answers to "tdataset".
    EXPECT_TRUE(IsClassNamed(Alum, "tdataset"));
    EXPECT_TRUE(IsClassNamed(Alum, "TwwTable"));
    EXPECT_FALSE(IsClassNamed(Alum, "TwwQuery"));
    EXPECT_FALSE(IsClassNamed(static_cast<const TObject*>(nullptr), "TObject"));
    EXPECT_TRUE(IsCompatibleDataSet(Alum));
    EXPECT_FALSE(IsCompatibleDataSet(nullptr));

    // A real form is needed here, because the fixture's Form is not one: the owner walk from Alum,
    // which it owns, ends in null below.
    TForm* form = TForm::CreateNew(Application);
    auto* grid = NewComponent<TStringGrid>(form);
    grid->SetParent(form);
    auto* cell = NewComponent<TEdit>(form);
    // Owner and parent differ on purpose: the form owns the cell, but the cell sits in the grid.
    // The form lookups follow owners, the grid checks follow parents.
    cell->SetParent(grid);
    EXPECT_EQ(GetOwnerFormOf(cell), form);
    EXPECT_EQ(GetOwnerFormOf(form), form);
    EXPECT_EQ(GetOwnerFormOrFrame(cell), form);
    EXPECT_EQ(GetOwnerFormOf(Alum), nullptr);  // owned by a plain component, as by a data module
    EXPECT_TRUE(IsInCustomGrid(cell));
    EXPECT_FALSE(IsPaintingInCustomGrid(cell));
    // Adds the flag to the state the control already has. Being inside the grid was not enough for
    // the painting check above; it needs this flag as well.
    cell->SetControlState(cell->ControlState() + TControlState{csPaintCopy});
    EXPECT_TRUE(IsPaintingInCustomGrid(cell));
    // The parent is a string grid, so the check for a database grid stays false even with the
    // paint flag set.
    EXPECT_FALSE(IsPaintingInDBGrid(cell));
    EXPECT_FALSE(IsInInspector(cell));
    // The search begins at the parent, so a grid does not count as being inside itself.
    EXPECT_FALSE(IsInCustomGrid(grid));
    EXPECT_FALSE(IsDesigning(cell));
    // Frees the grid and the cell along with the form that owns them; neither pointer may be used
    // after this.
    form->Free();
}

TEST_F(PropertyAccess, ControllerRegistration) {
    auto* first = NewComponent<TwwController>(Form);
    auto* second = NewComponent<TwwController>(Form);
    auto* control = NewComponent<TEdit>(Form);
    // The slot stands for the place where a control keeps its current controller. It is passed by
    // reference, and each call compares it with the new controller and updates it.
    TComponent* slot = nullptr;
    RegisterWithController(slot, first, control);
    RegisterWithController(slot, first, control);  // the same one: only the notification again
    EXPECT_EQ(first->ControlList()->Count(), 1);
    // Changing controllers takes the control out of the old list before the counts are read: first
    // goes from 1 to 0 and second from 0 to 1, so the control is never left in both.
    RegisterWithController(slot, second, control);
    EXPECT_EQ(first->ControlList()->Count(), 0);
    EXPECT_EQ(second->ControlList()->Count(), 1);
    EXPECT_EQ(GetControlList(second), second->ControlList());
    // A null controller is how a control signs off: it leaves the list and the slot is emptied.
    RegisterWithController(slot, nullptr, control);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(second->ControlList()->Count(), 0);
}

TEST_F(PropertyAccess, FieldsAndSelectedLines) {
    Alum->Open();
    EXPECT_TRUE(DataSetHasField(Alum, "nombre"));
    EXPECT_FALSE(DataSetHasField(Alum, "NOHAY"));
    // A component that is no data set is accepted and simply has no fields.
    EXPECT_FALSE(DataSetHasField(Source, "NOMBRE"));
    // The tilde in a label matches a blank as well as itself, so both spellings below lead to the
    // field, and the answer is the field's name, not its label.
    Alum->FieldByName("NOTA")->SetDisplayLabel("Nota~final");
    EXPECT_EQ(FieldNameByDisplayLabel(Alum, "NOTA FINAL"), "NOTA");
    EXPECT_EQ(FieldNameByDisplayLabel(Alum, "nota~FINAL"), "NOTA");
    EXPECT_EQ(FieldNameByDisplayLabel(Alum, "nada"), "");

    TStringList selected;
    // Each line holds a field name, a width and a label, parted by tabs.
    selected.Add("NOMBRE\t12\tNombre~del alumno");
    selected.Add("NOHAY\t5\tX");
    selected.Add("nota\t6\tNota");
    ApplySelectedToFields(Alum, &selected);
    TStringList built;
    BuildDefaultSelected(Alum, built);
    // The line for NOHAY is passed over, as the table has no such field, and fields not listed,
    // such as OBS, are left out. The name comes from the field itself, so "nota" returns as
    // "NOTA".
    EXPECT_EQ(built.Text(), "NOMBRE\t12\tNombre~del alumno\r\nNOTA\t6\tNota\r\n");
    // Any value that is not a valid answer will do: it becomes 2 on a match, and is set back to 9
    // below to show that a failed search leaves it alone.
    int index = 9;
    EXPECT_TRUE(FindSelectedLine(&selected, "Nota", index));
    EXPECT_EQ(index, 2);
    index = 9;
    EXPECT_FALSE(FindSelectedLine(&selected, "ABREV", index));
    EXPECT_EQ(index, 9);
    EXPECT_FALSE(FindSelectedLine(nullptr, "NOTA", index));
    // The whole line is compared, tabs, width and label included, not just the field name as in
    // FindSelectedLine.
    EXPECT_EQ(IndexOfTextNoCase(&selected, "NOHAY\t5\tx"), 1);
    // With true the lines are joined by single blanks; tabs and tildes inside them are kept.
    EXPECT_EQ(StringsToPChar(&selected, true), "NOMBRE\t12\tNombre~del alumno NOHAY\t5\tX nota\t6\tNota");
    TStringList none;
    EXPECT_EQ(StringsToPChar(&none, false), "");
}

TEST_F(PropertyAccess, ControlTypeLines) {
    TStringList lines;
    lines.Add("ASIG;CustomEdit;wwDBLookupComboDlg1;F");
    // The first two parts are the field and the kind, and whatever follows is kept as one text:
    // this line gives "CheckBox" and "T;F", with the semicolon still in it.
    lines.Add("ASIG;CheckBox;T;F");
    lines.Add("NOMBRE;RichEdit");
    lines.Add("GONE;Combo;x");
    Alum->SetControlType(&lines);
    AnsiString kind, params;
    GetFieldControlType(Alum, "ASIG", kind, params);
    EXPECT_EQ(kind, "CheckBox");  // the last line wins
    EXPECT_EQ(params, "T;F");
    // Both variables still hold the answer for ASIG, so the empty kind shows that a search without
    // a match overwrites them.
    GetFieldControlType(Alum, "asig", kind, params);
    EXPECT_EQ(kind, "");  // the name counts case here
    GetFieldControlType(Alum, "NOMBRE", kind, params);
    EXPECT_EQ(kind, "RichEdit");
    EXPECT_EQ(params, "");
    EXPECT_TRUE(IsSeparateControlKind("lookupcombo"));
    EXPECT_FALSE(IsSeparateControlKind("CheckBox"));

    Alum->Open();
    auto* lookupEdit = NewComponent<TEdit>(Form);
    // The search finds the control by this name, taken from the first ASIG line.
    lookupEdit->SetName("wwDBLookupComboDlg1");
    TWinControl* control = nullptr;
    // The CustomEdit line is found although a later line for ASIG names a CheckBox: unlike
    // GetFieldControlType, this search does not stop at the kind the last line gives.
    EXPECT_TRUE(FindFieldCustomControl(Alum, Form, Alum->FieldByName("asig"), control));  // without case
    EXPECT_EQ(control, lookupEdit);
    EXPECT_FALSE(FindFieldCustomControl(Alum, Form, Alum->FieldByName("TNC"), control));
    EXPECT_TRUE(IsRichTextField(Alum->FieldByName("OBS"), false) == false);
    // Of the four lines only GONE names no field of the table, so three remain, both ASIG lines
    // among them. The field list must be open for this, and a null list is skipped.
    DropMissingFieldEntries(Alum, nullptr, nullptr, Alum->ControlType());
    EXPECT_EQ(Alum->ControlType()->Count(), 3);
}
// A form file that names a handler of the radio group's OnChange, of the
// grid's OnDitto or of the edit's OnCheckValue loads, and the event reaches
// the form's method: a screen built on these controls reacts to a new
// choice, to the ditto keys and to a text its picture refuses.
TEST_F(PropertyAccess, AFormFileNamesTheHandlersOfTheControlsEvents) {
    auto* Sheet = TForm::CreateNew<THandlersForm>(Application);
    // The root must be a THandlersForm, since the handler names in the text are looked up among
    // the methods that class describes. The #241 between the quoted pieces is a single character
    // of the item, written by its code.
    ASSERT_NO_THROW(ReadComponentFromText(Sheet, "object Hoja: THandlersForm\n"
                                                 "  object Turno: TwwRadioGroup\n"
                                                 "    Items.Strings = ('Ma'#241'ana' 'Tarde')\n"
                                                 "    OnChange = TurnoChange\n"
                                                 "  end\n"
                                                 "  object Rejilla: TwwDBGrid\n"
                                                 "    OnDitto = RejillaDitto\n"
                                                 "  end\n"
                                                 "  object Edicion: TwwDBEdit\n"
                                                 "    Picture.PictureMask = '###'\n"
                                                 "    OnCheckValue = EdicionCheckValue\n"
                                                 "  end\n"
                                                 "end\n"));
    auto* Turno = dynamic_cast<TwwRadioGroup*>(Sheet->FindComponent("Turno"));
    auto* Rejilla = dynamic_cast<TwwDBGrid*>(Sheet->FindComponent("Rejilla"));
    ASSERT_NE(Turno, nullptr);
    ASSERT_NE(Rejilla, nullptr);
    Turno->SetValue("Tarde");
    // Checked before the direct call below, which needs a handler behind the event.
    ASSERT_TRUE(Assigned(Rejilla->OnDitto));
    AnsiString Value = "7";
    bool Allow = true;
    // The data set and field may be null here because the form's handler ignores its arguments.
    Rejilla->OnDitto(Rejilla, nullptr, nullptr, Value, Allow);
    auto* Edicion = dynamic_cast<TwwDBEdit*>(Sheet->FindComponent("Edicion"));
    ASSERT_NE(Edicion, nullptr);
    // The mask wants three digits: "12" is incomplete and is reported as failing, "123" completes
    // it and passes.
    Edicion->CheckValue("12");
    Edicion->CheckValue("123");
    // Compares the whole list, so an event raised twice, out of order or while the form was being
    // read would show up as well.
    EXPECT_EQ(Sheet->Heard, (std::vector<AnsiString>{"TurnoChange", "RejillaDitto", "Fails", "Passes"}));
    Sheet->Free();
}

// A grid's multi-selection options are read from a form file under their
// own name and written back under it.
TEST_F(PropertyAccess, AFormFileKeepsTheGridsMultiSelectOptions) {
    // A plain form is enough as the root, since this text names no handlers.
    auto* Sheet = TForm::CreateNew(Application);
    ASSERT_NO_THROW(ReadComponentFromText(Sheet,
                                          "object Hoja: TForm\n"
                                          "  object Rejilla: TwwDBGrid\n"
                                          "    MultiSelectOptions = [msoAutoUnselect, msoShiftSelect]\n"
                                          "  end\n"
                                          "end\n"));
    auto* Rejilla = dynamic_cast<TwwDBGrid*>(Sheet->FindComponent("Rejilla"));
    ASSERT_NE(Rejilla, nullptr);
    EXPECT_EQ(Rejilla->MultiSelectOptions(), (TwwMultiSelectOptions{msoAutoUnselect, msoShiftSelect}));
    // Looks for the exact text, so the names, their order and the separators must come out as they
    // were read.
    EXPECT_NE(WriteComponentToText(Sheet).find("MultiSelectOptions = [msoAutoUnselect, msoShiftSelect]"),
              AnsiString::npos);
    Sheet->Free();
}

}  // namespace
