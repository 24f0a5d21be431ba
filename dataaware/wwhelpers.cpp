/*
 * Supplies the helper routines that data-aware controls and data sets share. Published properties
 * are read and written by name, so classes without a common base can be handled alike; the lists
 * found that way hold delimited lines for lookups, control kinds and picture masks, which other
 * routines here cut up and act on. CalcLookupFields opens lookup tables and keeps them in the data
 * set's own list, where the display and result routines later find them by database, table name
 * and link line. Index searches, filter helpers, and drawing and window routines complete the set.
 * Several routines depend on the global Screen and DefaultIntl objects.
 */
#include "dataaware/wwhelpers.h"

#include <algorithm>
#include <cstring>

#include "dataaware/Wwintl.h"
#include "dataaware/Wwlocate.h"
#include "dataaware/Wwqbe.h"
#include "dataaware/Wwquery.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwcommon.h"
#include "dataaware/wwpict.h"
#include "dataaware/wwstorep.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Params.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/MessageQueue.h"

namespace {

// A null object and an unknown property give the same null answer, so the readers and writers
// built on this need no null test of their own.
const TPropInfo* Prop(TObject* Object, std::string_view Name) {
    return Object ? GetPropInfo(Object, Name) : nullptr;
}

// A property of another kind counts as absent; its ordinal or text is never taken for an object
// pointer.
TObject* ObjectProp(TObject* Object, std::string_view Name) {
    const TPropInfo* info = Prop(Object, Name);
    return info && info->Kind() == tkClass ? info->GetObject(Object) : nullptr;
}

// An empty result can mean an empty value, a missing property or one that is not a string.
AnsiString StringProp(TObject* Object, std::string_view Name) {
    const TPropInfo* info = Prop(Object, Name);
    return info && tkStrings.Contains(info->Kind()) ? info->GetStr(Object) : AnsiString();
}

// Kinds limits which property kinds may be written. True means that the setter was called, not
// that the component accepted the value.
bool SetStringProp(TObject* Object, std::string_view Name, const AnsiString& Value, TTypeKinds Kinds) {
    const TPropInfo* info = Prop(Object, Name);
    if (!info || !Kinds.Contains(info->Kind())) return false;
    info->SetStr(Object, Value);
    return true;
}

// Only the property's kind is checked, not the class of Value, so the caller must pass an object
// that the property can hold.
bool SetObjectPropOfClass(TObject* Object, std::string_view Name, TObject* Value) {
    const TPropInfo* info = Prop(Object, Name);
    if (!info || info->Kind() != tkClass) return false;
    info->SetObject(Object, Value);
    return true;
}

// Absent is the answer for a component that lacks the property, which lets each caller choose its
// own default. The kind is not checked: a nonzero ordinal reads as true.
bool BoolProp(TObject* Object, std::string_view Name, bool Absent) {
    const TPropInfo* info = Prop(Object, Name);
    if (!info) return Absent;
    return info->GetOrd(Object) != 0;
}

// An object property comes back as its pointer in integer form. Zero therefore stands for a
// missing property, a null object or a plain 0.
int64_t OrdProp(TObject* Object, std::string_view Name) {
    const TPropInfo* info = Prop(Object, Name);
    if (!info) return 0;
    if (info->Kind() == tkClass)
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(info->GetObject(Object)));
    return info->GetOrd(Object);
}

bool SetOrdPropIfAny(TObject* Object, std::string_view Name, int64_t Value) {
    const TPropInfo* info = Prop(Object, Name);
    if (!info) return false;
    info->SetOrd(Object, Value);
    return true;
}

template <class Sig>
TEvent<Sig> EventProp(TObject* Object, std::string_view Name) {
    const TPropInfo* info = Prop(Object, Name);
    if (!info || info->Kind() != tkMethod) return {};
    TMethod method = info->GetMethod(Object);
    // A handler with another signature is dropped here, since calling it through this event type
    // would pass the wrong arguments. Callers get an empty event and need only test whether it is
    // assigned.
    if (!method.Assigned() || !method.Fits<Sig>()) return {};
    return method.ToEvent<Sig>();
}

TStrings* StringsProp(TObject* Object, std::string_view Name) {
    return dynamic_cast<TStrings*>(ObjectProp(Object, Name));
}

bool IsWindowed(TObject* Component) { return dynamic_cast<TWinControl*>(Component) != nullptr; }

// The parts of a line cut at one character.
std::unique_ptr<TStringList> Parts(std::string_view Line, char Separator) {
    auto parts = std::make_unique<TStringList>();
    SplitToList(Line, Separator, *parts);
    return parts;
}

// An index past the end reads as empty, so short lines behave as if their trailing parts were
// blank. The index must not be negative.
AnsiString Part(const TStrings& Parts, int Index) {
    return Index < Parts.Count() ? Parts.Strings(Index) : "";
}

}  // namespace

// ---------------------------------------------------------------- properties by name

TwwInvalidValueEvent GetOnInvalidValueEvent(TObject* DataSet) {
    return EventProp<void(TDataSet*, TField*)>(DataSet, "OnInvalidValue");
}

TwwPerformSearchEvent GetOnPerformCustomSearchEvent(TObject* Component) {
    return EventProp<void(TObject*, TDataSet*, const AnsiString&, const AnsiString&, bool, bool&)>(
        Component, "OnPerformCustomSearch");
}

// Event keeps its old value when the property is missing, so the caller should initialise it. The
// raw method is handed over without the signature check that EventProp makes.
void GetOnCalcCellColorsEvent(TObject* Control, TMethod& Event) {
    const TPropInfo* info = Prop(Control, "OnCalcCellColors");
    if (info && info->Kind() == tkMethod) Event = info->GetMethod(Control);
}

TStrings* GetPictureMasks(TObject* Component) { return StringsProp(Component, "PictureMasks"); }
TStrings* GetControlType(TObject* Component) { return StringsProp(Component, "ControlType"); }
TStrings* GetLookupFields(TObject* DataSet) { return StringsProp(DataSet, "LookupFields"); }
TStrings* GetLookupLinks(TObject* DataSet) { return StringsProp(DataSet, "LookupLinks"); }
// A component without the property counts as taking its control information from the data set.
bool GetControlInfoInDataSet(TObject* Component) { return BoolProp(Component, "ControlInfoInDataSet", true); }
bool GetPictureMaskFromDataSet(TObject* Component) {
    return BoolProp(Component, "PictureMaskFromDataSet", true);
}
int64_t GetCursorLocation(TObject* Object) { return OrdProp(Object, "CursorLocation"); }
bool SetCursorLocation(TObject* DataSet, int64_t Value) {
    return SetOrdPropIfAny(DataSet, "CursorLocation", Value);
}
bool SetMaxRecords(TObject* DataSet, int64_t Value) { return SetOrdPropIfAny(DataSet, "MaxRecords", Value); }
AnsiString GetDatabaseName(TObject* DataSet) { return StringProp(DataSet, "DatabaseName"); }
bool SetDatabaseName(TObject* DataSet, const AnsiString& Value) {
    return SetStringProp(DataSet, "DatabaseName", Value, {tkLString});
}
TObject* GetDatabaseComponent(TObject* DataSet) { return ObjectProp(DataSet, "DataBase"); }
bool SetDatabaseComponent(TObject* DataSet, TObject* Value) {
    return SetObjectPropOfClass(DataSet, "Database", Value);
}
TObject* GetConnection(TObject* DataSet) { return ObjectProp(DataSet, "Connection"); }
bool SetConnection(TObject* DataSet, TObject* Value) {
    return SetObjectPropOfClass(DataSet, "Connection", Value);
}
AnsiString GetConnectionString(TObject* DataSet) { return StringProp(DataSet, "ConnectionString"); }
// tkAny lifts the restriction to long strings that the other text setters here apply.
bool SetConnectionString(TObject* DataSet, const AnsiString& Value) {
    return SetStringProp(DataSet, "ConnectionString", Value, tkAny);
}
AnsiString GetSessionName(TObject* DataSet) { return StringProp(DataSet, "SessionName"); }
bool SetSessionName(TObject* DataSet, const AnsiString& Value) {
    return SetStringProp(DataSet, "SessionName", Value, {tkLString});
}
AnsiString GetTableNameProp(TObject* DataSet) { return StringProp(DataSet, "TableName"); }
TDataSource* GetMasterSource(TObject* DataSet) {
    return dynamic_cast<TDataSource*>(ObjectProp(DataSet, "MasterSource"));
}
TDataSet* GetDataSetProp(TObject* Object) { return dynamic_cast<TDataSet*>(ObjectProp(Object, "DataSet")); }
TDataSource* GetDataSourceProp(TObject* Component) {
    return dynamic_cast<TDataSource*>(ObjectProp(Component, "DataSource"));
}

// Only windowed controls are written; other components are refused even if they publish a
// DataSource.
bool SetDataSourceProp(TObject* Component, TDataSource* Value) {
    if (!IsWindowed(Component)) return false;
    return SetObjectPropOfClass(Component, "DataSource", Value);
}

AnsiString GetDataFieldProp(TObject* Component) {
    if (!IsWindowed(Component)) return {};
    return StringProp(Component, "DataField");
}

bool SetDataFieldProp(TObject* Component, const AnsiString& Value) {
    if (!IsWindowed(Component)) return false;
    return SetStringProp(Component, "DataField", Value, {tkLString});
}

bool SetBorderStyleProp(TObject* Control, bool Single) {
    return SetOrdPropIfAny(Control, "BorderStyle", Single ? 1 : 0);
}

bool HasBorderStyleSingle(TObject* Control) { return OrdProp(Control, "BorderStyle") != 0; }
bool GetWantReturns(TObject* Control) { return BoolProp(Control, "WantReturns", false); }
bool GetEditCalculated(TObject* Control) { return BoolProp(Control, "EditCalculated", false); }
TParams* GetParamsProp(TObject* DataSet) { return dynamic_cast<TParams*>(ObjectProp(DataSet, "Params")); }

// The values are copied into the data set's own parameter object, and the caller keeps Value.
bool AssignParamsProp(TObject* DataSet, TParams* Value) {
    TParams* params = GetParamsProp(DataSet);
    if (!params) return false;
    params->Assign(Value);
    return true;
}

bool AssignStringsProp(TObject* DataSet, TStrings* Lines, std::string_view PropName) {
    TObject* target = DataSet;
    // A TSimpleDataSet holds its inner data set in a property of its own, so the named property is
    // looked up there.
    if (IsClassNamed(DataSet, "TSimpleDataSet")) target = ObjectProp(DataSet, "DataSet");
    const TPropInfo* info = Prop(target, PropName);
    if (!info) return false;
    TStringList copy;
    if (Lines) copy.Assign(Lines);
    if (info->Kind() == tkClass) {
        // The setter receives the address of a local list that dies on return, so it must copy the
        // lines and not keep the pointer.
        info->SetObject(target, &copy);
        return true;
    }
    if (tkStrings.Contains(info->Kind())) {
        AnsiString joined;
        // Lines are joined by CR LF with none after the last one. A null Lines gives an empty
        // text.
        for (int i = 0; i < copy.Count(); ++i) joined += (i ? "\r\n" : "") + copy.Strings(i);
        info->SetStr(target, joined);
    }
    return false;
}

int64_t GetOrdPropByName(TObject* Control, std::string_view PropName) { return OrdProp(Control, PropName); }

TList* GetControlList(TObject* Controller) {
    return dynamic_cast<TList*>(ObjectProp(Controller, "ControlList"));
}

// ---------------------------------------------------------------- classes, owners, parents

bool IsClassNamed(const TClassInfo* Class, std::string_view Name) {
    // Walking up the parents makes a descendant count as its ancestor, and comparing names avoids
    // the need for the class's declaration.
    for (const TClassInfo* c = Class; c; c = c->Parent)
        if (EqualsIgnoreCase(c->Name, Name)) return true;
    return false;
}

bool IsClassNamed(const TObject* Object, std::string_view Name) {
    return Object && IsClassNamed(Object->ClassInfo(), Name);
}

bool IsCompatibleDataSet(TDataSet* DataSet) { return DataSet != nullptr; }

namespace {
TComponent* LinesOwner(TComponent* Control, TDataSet* DataSet, bool FromDataSet,
                       TStrings* (*Lines)(TObject*)) {
    // Without a data set the control's own data source supplies one. The data set owns the lines
    // only if the flag allows it and it publishes the list; an empty list is enough. Otherwise the
    // control itself is the owner.
    if (!DataSet) {
        TDataSource* source = GetDataSourceProp(Control);
        DataSet = source ? source->DataSet() : nullptr;
    }
    if (DataSet && FromDataSet && Lines(DataSet)) return DataSet;
    return Control;
}
}  // namespace

TComponent* PictureMasksOwner(TComponent* Control, TDataSet* DataSet) {
    return LinesOwner(Control, DataSet, GetPictureMaskFromDataSet(Control), &GetPictureMasks);
}

TComponent* ControlTypeOwner(TComponent* Control, TDataSet* DataSet) {
    return LinesOwner(Control, DataSet, GetControlInfoInDataSet(Control), &GetControlType);
}

TCustomForm* GetOwnerFormOf(TComponent* Component) {
    // The climb follows owners, not parents. It ends at the first form, or at a component without
    // an owner, which gives null unless that is a form.
    TComponent* c = Component;
    while (c && !dynamic_cast<TCustomForm*>(c) && c->Owner()) c = c->Owner();
    return dynamic_cast<TCustomForm*>(c);
}

// A frame ends the climb before the form that owns it, so a component placed on a frame is
// resolved within that frame.
TComponent* GetOwnerFormOrFrame(TComponent* Component) {
    auto isFormOrFrame = [](TComponent* C) {
        return dynamic_cast<TCustomForm*>(C) || IsClassNamed(C, "TCustomFrame");
    };
    TComponent* c = Component;
    while (c && !isFormOrFrame(c) && c->Owner()) c = c->Owner();
    return c && isFormOrFrame(c) ? c : nullptr;
}

void NotifyFormDesigner(TComponent*) {}

// csPaintCopy marks a control that is drawing a copy of itself for a record other than the one it
// is editing. The painting tests below combine it with the parent's class.
bool IsPaintCopy(TControlState State) { return State.Contains(csPaintCopy); }

// Only the direct parent is looked at; a control on a panel inside a grid does not count as being
// in the grid.
bool ParentNamed(const TControl* Control, std::string_view Name) {
    return Control && Control->Parent() && IsClassNamed(Control->Parent(), Name);
}

bool IsInCustomGrid(TControl* Control) { return ParentNamed(Control, "TCustomGrid"); }
bool IsPaintingInCustomGrid(TControl* Control) {
    return ParentNamed(Control, "TCustomGrid") && IsPaintCopy(Control->ControlState());
}
bool IsPaintingInInspector(TControl* Control) {
    return ParentNamed(Control, "TwwDataInspector") && IsPaintCopy(Control->ControlState());
}
bool IsPaintingInDBGrid(TControl* Control) {
    return ParentNamed(Control, "TwwCustomDBGrid") && IsPaintCopy(Control->ControlState());
}
bool IsInInspector(TControl* Control) { return ParentNamed(Control, "TwwDataInspector"); }

bool IsDesigning(TControl* Control) {
    if (!Control) return false;
    // The parent form's state decides when there is one; a control without a form answers for
    // itself.
    TCustomForm* form = GetParentForm(Control);
    return (form ? form->ComponentState() : Control->ComponentState()).Contains(csDesigning);
}

// Moves a control from one controller's list to another's. A null NewController only detaches it,
// and naming the current controller again changes no list. Slot is the caller's own pointer and is
// updated here.
void RegisterWithController(TComponent*& Slot, TComponent* NewController, TComponent* Control) {
    // The notification tells Control when the controller is freed, so that it can drop its pointer
    // in time.
    if (NewController) NewController->FreeNotification(Control);
    if (NewController == Slot) return;
    if (TList* list = GetControlList(Slot)) list->Remove(Control);
    Slot = NewController;
    if (TList* list = GetControlList(NewController)) list->Add(Control);
}

// ---------------------------------------------------------------- fields and Selected lines

bool DataSetHasField(TObject* DataSet, std::string_view FieldName) {
    // An object that is not a data set has no fields as far as this is concerned. Names compare
    // without regard to case.
    auto* data = dynamic_cast<TDataSet*>(DataSet);
    if (!data) return false;
    const AnsiString wanted = UpperCase(FieldName);
    for (TField* field : data->Fields()->List())
        if (UpperCase(field->FieldName()) == wanted) return true;
    return false;
}

AnsiString FieldNameByDisplayLabel(TDataSet* DataSet, std::string_view Label) {
    // "~" starts a new line in a title, so it is read as a blank on both sides: "Unit~Price" is
    // found under "Unit Price". The first field that matches wins.
    const AnsiString wanted = ReplaceChar(Label, '~', ' ');
    for (TField* field : DataSet->Fields()->List())
        if (EqualsIgnoreCase(ReplaceChar(field->DisplayLabel(), '~', ' '), wanted)) return field->FieldName();
    return {};
}

int IndexOfTextNoCase(TStrings* Lines, std::string_view Text) {
    if (!Lines) return -1;
    for (int i = 0; i < Lines->Count(); ++i)
        if (EqualsIgnoreCase(Lines->Strings(i), Text)) return i;
    return -1;
}

// Replaces the lines with one per visible field in field order, for example "NAME\t10\tName".
// Neither a read-only flag nor a group name is written.
void BuildDefaultSelected(TDataSet* DataSet, TStrings& Lines) {
    Lines.Clear();
    for (TField* field : DataSet->Fields()->List())
        if (field->Visible())
            Lines.Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" +
                      field->DisplayLabel());
}

// Index is set only when a line is found; on false it keeps the caller's value. The first of
// several lines for a field wins.
bool FindSelectedLine(TStrings* Lines, std::string_view FieldName, int& Index) {
    if (!Lines) return false;
    const AnsiString wanted = UpperCase(FieldName);
    for (int i = 0; i < Lines->Count(); ++i) {
        if (UpperCase(Part(*Parts(Lines->Strings(i), '\t'), 0)) != wanted) continue;
        Index = i;
        return true;
    }
    return false;
}

void ApplySelectedToFields(TDataSet* DataSet, TStrings* Lines) {
    // Bound controls stay disabled until the function ends, so they do not follow each single
    // change.
    TControlsDisabled disabled(DataSet);
    // Every field is hidden first, and only those named in Lines are shown again. The loop runs
    // over a copy of the field list so that a change to the list cannot upset it.
    for (TField* field : std::vector<TField*>(DataSet->Fields()->List())) field->SetVisible(false);
    if (!Lines) return;
    for (int i = 0; i < Lines->Count(); ++i) {
        auto parts = Parts(Lines->Strings(i), '\t');
        if (!DataSetHasField(DataSet, parts->Strings(0))) continue;
        TField* field = DataSet->FieldByName(parts->Strings(0));
        // A line for an existing field must have a width and a title; StrToInt raises if the width
        // is no integer, which leaves the later fields hidden.
        field->SetDisplayWidth(StrToInt(parts->Strings(1)));
        field->SetDisplayLabel(parts->Strings(2));
        // Working from the first line down puts the fields into the order of the lines.
        field->SetIndex(i);
        field->SetVisible(true);
    }
}

AnsiString StringsToPChar(TStrings* Lines, bool UseBlanks) {
    AnsiString text;
    if (!Lines) return text;
    const char* separator = UseBlanks ? " " : "\r\n";
    for (int i = 0; i < Lines->Count(); ++i) {
        if (i) text += separator;
        text += Lines->Strings(i);
    }
    return text;
}

// ---------------------------------------------------------------- lookup lines

namespace {
TStrings* LinesOf(TDataSet* DataSet, TStrings* (*Reader)(TObject*)) {
    return DataSet ? Reader(DataSet) : nullptr;
}

// The links run parallel to the lookup lines. A lookup line without a partner gets an empty link
// line.
AnsiString LinkLineAt(TStrings* Links, int Index) {
    return Links && Index < Links->Count() ? Links->Strings(Index) : AnsiString();
}

// The calculated field of a line whose own link field is missing: hidden.
void HideLookupField(TDataSet* DataSet, const AnsiString& FieldName) {
    if (TField* field = DataSet->FindField(FieldName)) field->SetVisible(false);
}

bool OwnLinkFieldsPresent(TDataSet* DataSet, const TStrings& LinkParts) {
    // A link line alternates the data set's own fields with those of the lookup table, so the step
    // of 2 checks only the own ones: "A;X;B;Y" tests A and B.
    for (int i = 0; i < LinkParts.Count(); i += 2)
        if (!DataSetHasField(DataSet, LinkParts.Strings(i))) return false;
    return true;
}

// The index fields of a line of six or more parts: parts 6 to the one
// before the last (part 6 alone when there are six or seven).
AnsiString LookupIndexFields(const TStrings& Parts) {
    AnsiString fields;
    // With eight parts last is 7, so the parts at index 5 and 6 are joined with ";" and the
    // closing flag is left out.
    const int last = std::max(6, Parts.Count() - 1);
    for (int i = 5; i < last && i < Parts.Count(); ++i) {
        if (!fields.empty()) fields += ';';
        fields += Parts.Strings(i);
    }
    return fields;
}

AnsiString LookupTableName(const TStrings& Parts) {
    return IsExtensionlessLookupLine(Parts) ? TableNameWithoutExtension(Part(Parts, 2)) : Part(Parts, 2);
}

// Re-entry guard of FindLookupResultField: positioning one lookup table may
// read filter values that ask for another.
bool FindingLookupResult = false;

// Collects the search values from the own half of each pair. A provider, when given, takes the
// place of the data set's fields and must return a field for each name asked, since the result is
// used at once.
TKeyValues KeyTexts(TDataSet* DataSet, const TStrings& LinkParts, const TwwFieldValueProvider& Provider) {
    TKeyValues values;
    for (int i = 0; i < LinkParts.Count(); i += 2) {
        const AnsiString own = LinkParts.Strings(i);
        values.push_back(Provider ? Provider(own)->AsString() : DataSet->FieldByName(own)->AsString());
    }
    return values;
}

bool FindByKeyTexts(TwwTable* Table, TDataSet* DataSet, const TStrings& LinkParts,
                    const TwwFieldValueProvider& Provider) {
    const int parts = LinkParts.Count();
    // A key search takes one to six complete pairs; an odd number of parts means a field without
    // its partner.
    if (parts < 2 || parts > 12 || parts % 2 != 0) return false;
    return TableFindKeyValues(Table, KeyTexts(DataSet, LinkParts, Provider));
}
}  // namespace

// The position of the field's line in LookupFields selects the link line. The name must match in
// case as well.
AnsiString GetLookupLinkLine(TDataSet* DataSet, std::string_view FieldName) {
    TStrings* fields = LinesOf(DataSet, &GetLookupFields);
    TStrings* links = LinesOf(DataSet, &GetLookupLinks);
    if (!fields || !links) return {};
    for (int i = 0; i < fields->Count(); ++i)
        if (Part(*Parts(fields->Strings(i), ';'), 0) == FieldName) return LinkLineAt(links, i);
    return {};
}

AnsiString GetLookupResultFieldName(TDataSet* DataSet, std::string_view FieldName) {
    TStrings* fields = LinesOf(DataSet, &GetLookupFields);
    if (!fields) return {};
    for (int i = 0; i < fields->Count(); ++i) {
        auto parts = Parts(fields->Strings(i), ';');
        if (Part(*parts, 0) == FieldName) return Part(*parts, 3);
    }
    return {};
}

void GetLookupDefinition(TField* Field, AnsiString& Database, AnsiString& Table, AnsiString& ResultField,
                         AnsiString& LinkLine) {
    // A field without a data set leaves all four results untouched. If no line of at least five
    // parts names the field, Database becomes the data set's own and the other three are emptied.
    TDataSet* dataSet = Field->DataSet();
    if (!dataSet) return;
    TStrings* fields = GetLookupFields(dataSet);
    for (int i = 0; fields && i < fields->Count(); ++i) {
        auto parts = Parts(fields->Strings(i), ';');
        if (Part(*parts, 0) != Field->FieldName() || parts->Count() < 5) continue;
        Database = parts->Strings(1);
        Table = parts->Strings(2);
        ResultField = parts->Strings(3);
        LinkLine = LinkLineAt(GetLookupLinks(dataSet), i);
        return;
    }
    Database = GetDatabaseName(dataSet);
    Table.clear();
    ResultField.clear();
    LinkLine.clear();
}

bool IsExtensionlessLookupLine(const TStrings& Parts) {
    return Parts.Count() >= 6 && Parts.Strings(Parts.Count() - 1) == "N";
}

AnsiString TableNameWithoutExtension(std::string_view Name) {
    // The cut is at the first dot: "CUST.DB" gives "CUST".
    size_t dot = Name.find('.');
    return AnsiString(dot == std::string_view::npos ? Name : Name.substr(0, dot));
}

bool LookupTableMatchesLine(TwwTable* Table, const TStrings& Parts) {
    // The name goes through the same conversion as when the table was opened; otherwise a line
    // ending in "N" would never match its own table.
    return Table->DatabaseName() == Part(Parts, 1) && Table->TableName() == LookupTableName(Parts);
}

// The pointer leads into the data set itself and is valid only as long as it lives. Data sets of
// other classes keep no such list and give null.
TwwLookupTables* GetLookupTables(TDataSet* DataSet) {
    if (auto* table = dynamic_cast<TwwTable*>(DataSet)) return &table->LookupTables();
    if (auto* query = dynamic_cast<TwwQuery*>(DataSet)) return &query->LookupTables();
    if (auto* qbe = dynamic_cast<TwwQBE*>(DataSet)) return &qbe->LookupTables();
    if (auto* proc = dynamic_cast<TwwStoredProc*>(DataSet)) return &proc->LookupTables();
    return nullptr;
}

// Fills the lookup fields of the current record. For each line it finds or opens the table that
// serves it, searches by the link values and copies the result field's text. Lines that agree in
// database, table and link line share one open table.
void CalcLookupFields(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks,
                      TwwLookupTables& Tables) {
    if (!LookupFields) return;
    // A new record has new link values, so earlier positions no longer count. Within this call the
    // mark is set again once a table has been searched.
    for (TwwTable* table : Tables) table->SetLookupPositioned(false);
    for (int i = 0; i < LookupFields->Count(); ++i) {
        auto parts = Parts(LookupFields->Strings(i), ';');
        if (parts->Count() < 5) continue;
        const AnsiString linkLine = LinkLineAt(LookupLinks, i);
        TwwTable* table = nullptr;
        for (TwwTable* t : Tables)
            if (LookupTableMatchesLine(t, *parts) && EqualsIgnoreCase(t->LookupLinkLine(), linkLine)) {
                table = t;
                break;
            }
        if (!table) {
            // The data set becomes the owner, so the table lives no longer than the data set does.
            auto* made = NewComponent<TwwTable>(DataSet);
            try {
                made->SetDatabaseName(parts->Strings(1));
                made->SetTableName(LookupTableName(*parts));
                // A five-part line names its index directly; a longer one lists the index's
                // fields, from which the index name is looked up.
                if (parts->Count() < 6) made->SetIndexName(parts->Strings(4));
                else made->SetIndexName(made->FindIndexForFieldsAnyCase(LookupIndexFields(*parts)));
                made->SetReadOnly(true);
                made->Open();
            } catch (const Exception&) {
                // The field stays empty this time; the next record tries again.
                made->Free();
                continue;
            }
            // The table joins the list only after it has opened, so a failed one is never found
            // there.
            Tables.push_back(made);
            made->SetLookupPositioned(false);
            made->SetLookupLinkLine(linkLine);
            table = made;
        } else if (!table->Active()) {
            table->Open();
        }
        auto linkParts = Parts(linkLine, ';');
        if (!OwnLinkFieldsPresent(DataSet, *linkParts)) {
            HideLookupField(DataSet, parts->Strings(0));
            return;
        }
        bool found;
        // A second line with the same table and link line reuses the position and the result of
        // the first search.
        if (table->LookupPositioned()) {
            found = table->LookupFound();
        } else {
            table->SetInLookupSearch(true);
            // The flag is cleared when this block is left, even if the search raises.
            TwwFinally done([table] { table->SetInLookupSearch(false); });
            found = FindLookupRecord(table, DataSet, *linkParts);
            table->SetLookupFound(found);
        }
        TField* own = DataSet->FieldByName(parts->Strings(0));
        if (found) {
            TField* result = table->FieldByName(parts->Strings(3));
            // A blob gives its content as a string; other fields give their Text.
            own->SetText(result->IsBlob() ? result->AsString() : result->Text());
        } else {
            // Without a match the field is emptied, so that it does not show another record's
            // value.
            own->SetText("");
        }
        table->SetLookupPositioned(true);
    }
}

bool FindLookupRecord(TDataSet* LookupTable, TDataSet* DataSet, const TStrings& LinkParts) {
    auto* table = dynamic_cast<TwwTable*>(LookupTable);
    if (!table) throw EInvalidCast("Invalid class typecast");
    // A table without an index is searched by the first link pair alone, as an exact match without
    // regard to case; further pairs are not compared. With an index, all pairs form the key.
    if (table->IndexFieldCount() == 0) {
        if (LinkParts.Count() < 2) return false;
        return TableLocateFieldValue(table, DataSet->FieldByName(LinkParts.Strings(0))->AsString(),
                                     LinkParts.Strings(1), mtExactMatch, false);
    }
    return FindByKeyTexts(table, DataSet, LinkParts, nullptr);
}

bool PositionLookupTable(TDataSet* DataSet, TDataSet* LookupTable, std::string_view FieldName,
                         AnsiString& LinkFieldName) {
    auto* table = dynamic_cast<TwwTable*>(LookupTable);
    if (!table) throw EInvalidCast("Invalid class typecast");
    TStrings* fields = GetLookupFields(DataSet);
    TStrings* links = GetLookupLinks(DataSet);
    // Lines for fields that no longer exist are deleted from the data set's own lists before the
    // search, so this call can change them.
    DropMissingFieldEntries(DataSet, fields, links, GetControlType(DataSet));
    if (!fields) return false;
    const AnsiString wanted = UpperCase(FieldName);
    for (int i = 0; i < fields->Count(); ++i) {
        auto parts = Parts(fields->Strings(i), ';');
        if (UpperCase(Part(*parts, 0)) != wanted) continue;
        // Names are compared without extension, so a table opened as "CUST" still matches a line
        // for "CUST.DB". A table under another name keeps its index.
        if (UpperCase(TableNameWithoutExtension(table->TableName())) ==
            UpperCase(TableNameWithoutExtension(Part(*parts, 2)))) {
            if (parts->Count() < 6) {
                if (Part(*parts, 4) != table->IndexName()) table->SetIndexName(Part(*parts, 4));
            } else {
                table->SetInIndexChange(true);
                // The mark covers just the index change and is removed even when setting the index
                // raises.
                TwwFinally done([table] { table->SetInIndexChange(false); });
                table->SetIndexForFields(LookupIndexFields(*parts));
            }
        }
        auto linkParts = Parts(LinkLineAt(links, i), ';');
        if (!OwnLinkFieldsPresent(DataSet, *linkParts)) {
            HideLookupField(DataSet, parts->Strings(0));
            return false;
        }
        // The first own link field is reported before the search, so the caller has it even when
        // no record matches.
        LinkFieldName = Part(*linkParts, 0);
        return FindLookupRecord(table, DataSet, *linkParts);
    }
    return false;
}

// The lookup table that serves a field is found as CalcLookupFields opened
// it: under the name without extension when its line ends in "N".
bool ResolveLookupDisplay(TField* Field, AnsiString& KeyText, TField*& ResultField) {
    // The field itself is the default result, so the caller has a field to show even when no
    // lookup serves it.
    ResultField = Field;
    TDataSet* dataSet = Field->DataSet();
    TwwLookupTables* tables = dataSet ? GetLookupTables(dataSet) : nullptr;
    TStrings* fields = dataSet ? GetLookupFields(dataSet) : nullptr;
    if (!tables || !fields) return false;
    for (int i = 0; i < fields->Count(); ++i) {
        auto parts = Parts(fields->Strings(i), ';');
        if (Part(*parts, 0) != Field->FieldName() || parts->Count() < 5) continue;
        const AnsiString linkLine = LinkLineAt(GetLookupLinks(dataSet), i);
        // Only tables already in the list are considered; none is opened here. If CalcLookupFields
        // has not opened one for this line, the answer is false.
        for (TwwTable* table : *tables) {
            if (!LookupTableMatchesLine(table, *parts) ||
                !EqualsIgnoreCase(table->LookupLinkLine(), linkLine))
                continue;
            ResultField = table->FieldByName(parts->Strings(3));
            // KeyText is the value of the first own link field, and it alone forms the search key.
            KeyText = dataSet->FieldByName(Part(*Parts(linkLine, ';'), 0))->AsString();
            return TableFindKeyValues(table, {KeyText});
        }
        return false;
    }
    return false;
}

TField* FindLookupResultField(TDataSet* DataSet, TField* Field, const TwwFieldValueProvider& Provider) {
    // Calculated fields are resolved through the LookupFields lines and the tables already open;
    // other fields use their own LookupDataSet. Both ways move the lookup data set to the matching
    // record, and the field returned shows that record's value.
    if (Field->Calculated()) {
        TwwLookupTables* tables = GetLookupTables(DataSet);
        TStrings* fields = GetLookupFields(DataSet);
        if (FindingLookupResult || !tables || !fields) return nullptr;
        auto linkParts = Parts(GetLookupLinkLine(DataSet, Field->FieldName()), ';');
        for (int i = 0; i < fields->Count(); ++i) {
            auto parts = Parts(fields->Strings(i), ';');
            if (!EqualsIgnoreCase(Part(*parts, 0), Field->FieldName())) continue;
            const AnsiString linkLine = LinkLineAt(GetLookupLinks(DataSet), i);
            for (TwwTable* table : *tables) {
                if (!LookupTableMatchesLine(table, *parts) ||
                    !EqualsIgnoreCase(table->LookupLinkLine(), linkLine))
                    continue;
                // While the flag is set, a nested call for a calculated field returns null instead
                // of moving lookup tables in the middle of this search.
                FindingLookupResult = true;
                TwwFinally done([] { FindingLookupResult = false; });
                if (!FindLookupRecordByProvider(DataSet, table, *linkParts, Provider)) return nullptr;
                return table->FieldByName(GetLookupResultFieldName(DataSet, Field->FieldName()));
            }
        }
        return nullptr;
    }
    TDataSet* lookup = Field->LookupDataSet();
    if (!lookup) return nullptr;
    TStringList linkParts;
    int own = 1, other = 1;
    // The two field lists are woven into pairs: key fields "A;B" and lookup fields "X;Y" become A,
    // X, B, Y. The shorter list ends the pairing.
    while (own > 0 && other > 0) {
        AnsiString key = NextToken(Field->KeyFields(), ";", own);
        AnsiString lookupKey = NextToken(Field->LookupKeyFields(), ";", other);
        if (key.empty() || lookupKey.empty()) break;
        linkParts.Add(key);
        linkParts.Add(lookupKey);
    }
    if (!FindLookupRecordByProvider(DataSet, lookup, linkParts, Provider)) return nullptr;
    return lookup->FieldByName(Field->LookupResultField());
}

bool FindLookupRecordByProvider(TDataSet* DataSet, TDataSet* LookupDataSet, const TStrings& LinkParts,
                                const TwwFieldValueProvider& Provider) {
    // A TwwTable is searched by its key with every pair. Other data sets are searched with Locate
    // on the first pair only.
    if (auto* table = dynamic_cast<TwwTable*>(LookupDataSet))
        return FindByKeyTexts(table, DataSet, LinkParts, Provider);
    if (LinkParts.Count() < 2) return false;
    if (Provider)
        return LookupDataSet->Locate(LinkParts.Strings(1), Provider(LinkParts.Strings(0))->AsString(), {});
    TField* own = DataSet->FieldByName(LinkParts.Strings(0));
    // A null own value is searched as null and not as an empty string, which could match a
    // different record.
    return LookupDataSet->Locate(LinkParts.Strings(1),
                                 own->IsNull() ? TVariant::Null() : TVariant(own->AsString()), {});
}

// ---------------------------------------------------------------- ControlType lines

void GetFieldControlType(TComponent* Component, std::string_view FieldName, AnsiString& Kind,
                         AnsiString& Params) {
    GetFieldControlType(GetControlType(Component), FieldName, Kind, Params);
}

void GetFieldControlType(TStrings* lines, std::string_view FieldName, AnsiString& Kind, AnsiString& Params) {
    Kind.clear();
    Params.clear();
    // Asked for every cell a grid paints: the line is cut where it stands,
    // the last line of the field counting.
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const AnsiString line = lines->Strings(i);
        const size_t first = line.find(';');
        if (std::string_view(line).substr(0, first) != FieldName) continue;
        const size_t second = first == AnsiString::npos ? first : line.find(';', first + 1);
        // "NAME;CheckBox;Y;N" gives the kind "CheckBox" and the parameters "Y;N". Without a second
        // semicolon the count passed to substr is larger than the line, so the kind runs to its
        // end.
        Kind = first == AnsiString::npos ? AnsiString() : line.substr(first + 1, second - first - 1);
        // The parameters are cut after 255 characters.
        Params = second == AnsiString::npos ? AnsiString() : line.substr(second + 1, 255);
    }
}

// These kinds are served by a separate control on the form, whose name is the third part of the
// ControlType line.
bool IsSeparateControlKind(std::string_view Kind) {
    return EqualsIgnoreCase(Kind, "CustomEdit") || EqualsIgnoreCase(Kind, "LookupCombo") ||
           EqualsIgnoreCase(Kind, "Combo") || EqualsIgnoreCase(Kind, "RichEdit");
}

bool FindFieldCustomControl(TComponent* Component, TComponent* Form, TField* Field, TWinControl*& Control) {
    if (!Component || !Field || !Form) return false;
    TStrings* lines = GetControlType(Component);
    TStrings* dataSetLines = Field->DataSet() ? GetControlType(Field->DataSet()) : nullptr;
    // The data set's lines replace the component's own only if there are any; an empty list in the
    // data set does not hide the component's settings.
    if (GetControlInfoInDataSet(Component) && dataSetLines && dataSetLines->Count() > 0) lines = dataSetLines;
    for (int i = 0; lines && i < lines->Count(); ++i) {
        auto parts = Parts(lines->Strings(i), ';');
        if (parts->Count() < 2 || !EqualsIgnoreCase(parts->Strings(0), Field->FieldName()) ||
            !IsSeparateControlKind(parts->Strings(1)))
            continue;
        // The first fitting line decides. If the form has no windowed control of that name the
        // search ends, and Control keeps its old value.
        auto* found = dynamic_cast<TWinControl*>(Form->FindComponent(Part(*parts, 2)));
        if (!found) return false;
        Control = found;
        return true;
    }
    return false;
}

void DropMissingFieldEntries(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks,
                             TStrings* ControlType) {
    // Going backwards keeps the indexes of the lines still to be checked valid after a deletion.
    for (int i = LookupFields ? LookupFields->Count() - 1 : -1; i >= 0; --i) {
        if (DataSetHasField(DataSet, Part(*Parts(LookupFields->Strings(i), ';'), 0))) continue;
        LookupFields->Delete(i);
        // The links stay line for line with their lookup lines.
        if (LookupLinks && i < LookupLinks->Count()) LookupLinks->Delete(i);
    }
    for (int i = ControlType ? ControlType->Count() - 1 : -1; i >= 0; --i)
        if (!DataSetHasField(DataSet, Part(*Parts(ControlType->Strings(i), ';'), 0))) ControlType->Delete(i);
}

bool IsCalcOrLookupField(TField* Field) { return Field->Calculated() || Field->Lookup(); }

// The engine's data sets are the TDBDataSet family here.
bool IsCalcLookupOrNonBDEField(TField* Field) {
    if (IsCalcOrLookupField(Field)) return true;
    TDataSet* dataSet = Field->DataSet();
    return dataSet && !IsClassNamed(dataSet, "TBDEDataSet") && !IsClassNamed(dataSet, "TDBDataSet");
}

// Passes a field's value to a parameter in the binary layout of its type. Buffer belongs to the
// caller and holds the bytes handed to SetData; it is resized and overwritten at each call.
void CopyFieldToParam(TField* Field, TParam* Param, std::vector<char>& Buffer) {
    auto put = [&Buffer](const auto& Value) {
        Buffer.resize(sizeof Value);
        std::memcpy(Buffer.data(), &Value, sizeof Value);
    };
    if (!Field) {
        // Without a field the parameter gets a single zero byte, and its data type stays as it
        // was.
        Buffer.assign(1, '\0');
        Param->SetData(Buffer.data());
        return;
    }
    Param->SetDataType(Field->DataType());
    // Null numbers and dates clear the parameter. A null ftString or blob field goes on to the
    // switch, where text types are passed as an empty string.
    if (Field->IsNull() && !Field->IsBlob() && Field->DataType() != ftString) {
        Param->Clear();
        return;
    }
    switch (Field->DataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString: {
        // Text is limited to 32767 characters, and the closing zero comes on top of that.
        AnsiString text = Field->AsString().substr(0, 32767);
        Buffer.assign(text.begin(), text.end());
        Buffer.push_back('\0');
        break;
    }
    case ftSmallint: put(static_cast<int16_t>(Field->AsInteger())); break;
    case ftWord: put(static_cast<uint16_t>(Field->AsInteger())); break;
    case ftInteger:
    case ftAutoInc: put(static_cast<int32_t>(Field->AsInteger())); break;
    case ftBoolean: put(static_cast<uint16_t>(Field->AsBoolean() ? 0xFFFF : 0)); break;
    // The parameter keeps a BCD value as its number, as it keeps a float.
    case ftFloat:
    case ftCurrency:
    case ftBCD: put(Field->AsFloat()); break;
    // Dates go over as the day number of the time stamp and times as its milliseconds since
    // midnight. Date-times become the whole stamp in milliseconds, held in a double.
    case ftDate: put(static_cast<int32_t>(DateTimeToTimeStamp(Field->AsDateTime()).Date)); break;
    case ftTime: put(static_cast<int32_t>(DateTimeToTimeStamp(Field->AsDateTime()).Time)); break;
    case ftDateTime:
        put(static_cast<double>(TimeStampToMSecs(DateTimeToTimeStamp(Field->AsDateTime()))));
        break;
    // For other types the parameter already has the field's data type, but no data is passed.
    default: return;
    }
    Param->SetData(Buffer.data());
}

// ---------------------------------------------------------------- picture masks

namespace {
// The line of a field in PictureMasks (names compared without regard to case), or -1.
int PictureMaskLine(TStrings* Lines, std::string_view FieldName) {
    const AnsiString wanted = LowerCase(FieldName);
    for (int i = 0; Lines && i < Lines->Count(); ++i)
        if (LowerCase(Part(*Parts(Lines->Strings(i), '\t'), 0)) == wanted) return i;
    return -1;
}
}  // namespace

void GetFieldPictureMask(TComponent* Component, std::string_view FieldName, bool UseTableChecks,
                         AnsiString& Mask, bool& AutoFill, bool& GridFlag) {
    // A field without a line gets no mask and both flags true. Once a line exists, a missing flag
    // reads as false, since only "T" counts.
    Mask.clear();
    AutoFill = true;
    GridFlag = true;
    TStrings* lines = GetPictureMasks(Component);
    int line = PictureMaskLine(lines, FieldName);
    if (line >= 0) {
        auto parts = Parts(lines->Strings(line), '\t');
        Mask = Part(*parts, 1);
        AutoFill = Part(*parts, 2) == "T";
        GridFlag = Part(*parts, 3) == "T";
    }
    auto* table = dynamic_cast<TwwTable*>(Component);
    if (!table || !UseTableChecks) return;
    AnsiString picture = table->GetParadoxPicture(FieldName);
    if (picture.empty()) return;
    // The empty mask passed here does not stay empty: SetFieldPictureMask puts the table's own
    // picture in its place when the field exists, so the stored line ends up with that picture.
    if (!Mask.empty()) SetFieldPictureMask(Component, FieldName, "", AutoFill, GridFlag, true, true, false);
    // The picture kept in the table takes precedence over the mask in the list.
    Mask = picture;
}

// Rewrites or adds the line "field, mask, AutoFill, GridFlag", separated by TABs. The three Take
// flags tell which values come from the arguments; the others are kept from the existing line.
// Without an existing line the arguments are used whatever the flags say.
void SetFieldPictureMask(TComponent* Component, std::string_view FieldName, const AnsiString& Mask,
                         bool AutoFill, bool GridFlag, bool TakeMask, bool TakeAutoFill, bool TakeGridFlag) {
    TStrings* lines = GetPictureMasks(Component);
    if (!lines) return;
    AnsiString mask = Mask;
    if (auto* table = dynamic_cast<TwwTable*>(Component)) {
        AnsiString picture = GetTablePictureForField(table, FieldName);
        if (!picture.empty()) mask = picture;
    }
    int line = PictureMaskLine(lines, FieldName);
    if (line >= 0) {
        auto parts = Parts(lines->Strings(line), '\t');
        // This comes after the table's picture was taken, so with TakeMask false the stored mask
        // wins over that picture.
        if (!TakeMask) mask = Part(*parts, 1);
        if (!TakeAutoFill) AutoFill = Part(*parts, 2) == "T";
        if (!TakeGridFlag) GridFlag = Part(*parts, 3) == "T";
    }
    const AnsiString text =
        AnsiString(FieldName) + "\t" + mask + "\t" + BoolToTF(AutoFill) + "\t" + BoolToTF(GridFlag);
    if (line >= 0) {
        // An empty mask removes the line together with its flags, and no new line is ever added
        // for one.
        if (mask.empty()) lines->Delete(line);
        else lines->Put(line, text);
    } else if (!mask.empty()) {
        lines->Add(text);
    }
}

AnsiString GetTablePictureForField(TDataSet* DataSet, std::string_view FieldName) {
    auto* table = dynamic_cast<TwwTable*>(DataSet);
    if (!table || !DataSetHasField(table, FieldName)) return {};
    return table->GetParadoxPicture(FieldName);
}

AnsiString BoolToTF(bool Value) { return Value ? "T" : "F"; }

bool TextMatchesPicture(const AnsiString& Mask, const AnsiString& Text) {
    // Empty text passes with any mask; whether a value is required is not decided here.
    if (Text.empty()) return true;
    TwwPictureValidator validator(Mask, false);
    // CheckPicture gets a copy because it may change the text it checks.
    AnsiString text = Text;
    return validator.CheckPicture(text, false) == prComplete;
}

void ValidateFieldsWithMasks(TDataSet* DataSet, const TwwInvalidValueEvent& OnInvalidValue) {
    for (TField* field : std::vector<TField*>(DataSet->Fields()->List())) {
        AnsiString mask;
        bool autoFill, gridFlag;
        GetFieldPictureMask(DataSet, field->FieldName(), true, mask, autoFill, gridFlag);
        // Fields that cannot be modified are passed over, since the user could not correct them.
        if (mask.empty() || TextMatchesPicture(mask, field->AsString()) || !field->CanModify()) continue;
        field->FocusControl();
        if (Assigned(OnInvalidValue)) OnInvalidValue(DataSet, field);
        // DatabaseError raises, so checking stops at the first bad field. The focus and the event
        // come before it because nothing after this line runs.
        DatabaseError(DefaultIntl->UserMessages()->PictureValidateError() + field->DisplayName());
    }
}

bool PictureMaskKeyPress(TCustomEdit* Edit, const AnsiString& Mask, bool AutoFill, char& Key) {
    // Control characters are left to the edit's normal handling. The casts are needed because a
    // plain char may be signed, and accented letters would then compare as less than 32.
    if (static_cast<unsigned char>(Key) < 32 || static_cast<unsigned char>(Key) == 255) return false;
    const AnsiString old = Edit->Text();
    const int start = Edit->SelStart(), length = Edit->SelLength(), size = static_cast<int>(old.size());
    // The mask is applied to typing at the end only.
    if (start < size - length) return false;
    AnsiString text =
        old.substr(0, static_cast<size_t>(start)) + Key + old.substr(static_cast<size_t>(start + length));
    TwwPictureValidator validator(Mask, AutoFill);
    const TwwPicResult result = validator.CheckPicture(text, AutoFill);
    // What the key and the auto-filled literals added.
    const int growth = static_cast<int>(text.size()) - size;
    switch (result) {
    case prComplete:
        Edit->SetText(text);
        // Equal size and length mean that the whole text was selected or the edit was empty, so
        // the caret goes to the end.
        Edit->SetSelStart(size == length ? static_cast<int>(text.size())
                          : growth > 0   ? start + growth
                                         : start + 1);
        Edit->SetSelLength(0);
        break;
    case prIncomplete:
        Edit->SetText(text);
        Edit->SetSelStart(size == length ? static_cast<int>(text.size())
                          : length > 0   ? start + 1
                                         : start + growth);
        break;
    case prError:
        // A rejected key leaves the text unchanged.
        if (start + length >= size) MessageBeep(0);
        break;
    default: break;
    }
    // The key is consumed after acceptance and rejection alike; otherwise the edit would insert it
    // a second time or despite the mask.
    Key = '\0';
    return true;
}

bool TextFitsFieldType(TFieldType Type, std::string_view Text) {
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return IsIntegerText(Text);
    case ftFloat:
    case ftCurrency:
    case ftBCD: return IsFloatText(Text);
    case ftDate: return IsDateText(Text);
    case ftTime: return IsTimeText(Text);
    // A date without a time is accepted for a date-time field.
    case ftDateTime: return IsDateTimeText(Text) || IsDateText(Text);
    default: return true;
    }
}

bool IsIntegerFieldType(TFieldType Type) {
    return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftLargeint ||
           Type == ftAutoInc;
}

bool IsFloatFieldType(TFieldType Type) { return Type == ftFloat || Type == ftCurrency || Type == ftBCD; }

AnsiString FirstFieldOf(const AnsiString& Fields) {
    int position = 1;
    return NextToken(Fields, ";", position);
}

bool TextFitsField(TField* Field, std::string_view Text) {
    return TextFitsFieldType(Field->DataType(), Text);
}

bool TextFitsFieldStrict(TField* Field, std::string_view Text) {
    if (!Field) return false;
    // Empty text is refused for number and date types before the parsers are asked, whereas
    // TextFitsField leaves that case to them. Text and the remaining types accept it.
    if (Text.empty()) {
        switch (Field->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftAutoInc: return false;
        default: break;
        }
    }
    return TextFitsField(Field, Text);
}

bool IsCharacterKey(unsigned Key) {
    return Key == 8 || Key == 32 || Key == 46 || (Key >= 48 && Key <= 111) || Key > 145;
}

// A negative key state means that the key is down, so Alt is also noticed when the caller's Shift
// does not carry it.
bool AltHeld(TShiftState Shift) { return Shift.Contains(ssAlt) || GetKeyState(VK_MENU) < 0; }

void WarnUser(const AnsiString& Text) { MessageDlg(Text, mtWarning, {mbOK}, 0); }

// ---------------------------------------------------------------- index search and locate

TwwHourGlass::TwwHourGlass() {
    if (Screen) Screen->SetCursor(crHourGlass);
}

TwwHourGlass::~TwwHourGlass() {
    // The cursor goes back to crDefault, not to the one shown before, so the end of an inner
    // hourglass also ends an outer one.
    if (Screen) Screen->SetCursor(crDefault);
}

bool IsSQLBasedTable(TDataSet* DataSet) {
    auto* data = dynamic_cast<TDBDataSet*>(DataSet);
    // A table without a database object counts as local.
    return data && data->Database() && data->Database()->IsSQLBased();
}

namespace {
bool CurrentIndexDescending(TTable* Table) {
    // With IndexFieldNames in use there is no index name to look up, and the order is taken as
    // ascending.
    if (!Table->IndexFieldNames().empty()) return false;
    TIndexDef* def = Table->IndexDefs()->FindDef(Table->IndexName());
    return def && def->Options().Contains(ixDescending);
}

// The key values for a search at Position: the current values of the index
// fields before it, then the text.
TKeyValues KeyUpTo(TTable* Table, int Position, const AnsiString& Text) {
    // For an index on COUNTRY and CITY, position 1 and text "Par" give the current COUNTRY
    // followed by "Par". Each value is then converted for its field.
    TKeyValues values;
    for (int i = 0; i < Position; ++i) values.push_back(Table->IndexFields(i)->AsString());
    values.push_back(Text);
    for (int i = 0; i <= Position; ++i)
        values[static_cast<size_t>(i)] =
            KeyValueForField(Table->IndexFields(i), values[static_cast<size_t>(i)]);
    return values;
}

bool IndexFieldMatches(TField* Field, const AnsiString& Text) {
    if (Field->DataType() == ftFloat || Field->DataType() == ftCurrency) {
        if (Text.empty()) return Field->AsString().empty();
        long double wanted;
        // Floats are compared by value, so "1.50" matches 1.5. Other numbers must match as text,
        // while text fields match by their beginning without regard to case: "sm" finds "Smith".
        return !Field->IsNull() && TryStrToFloat(Text, wanted) &&
               Field->AsFloat() == static_cast<double>(wanted);
    }
    if (IsNumericFieldType(Field->DataType())) return Field->AsString() == Text;
    if (Text.empty()) return false;
    return AnsiLowerCase(Field->AsString()).compare(0, Text.size(), AnsiLowerCase(Text)) == 0;
}
}  // namespace

// Moves a table to the first record that fits the typed text, in one of four ways tried in order:
// a narrowing range, a range on a server table, Locate, or a nearest-key search. Position is the
// zero-based index field being typed. The result comes from comparing that field on the record
// reached, so a nearest record that does not fit gives false.
bool IncrementalIndexSearch(TDataSet* DataSet, const AnsiString& Text, int Position) {
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (!table) return false;
    auto* wwTable = dynamic_cast<TwwTable*>(table);
    const bool narrow = wwTable && wwTable->NarrowSearch();
    const bool sync = wwTable && wwTable->SyncSQLByRange();
    if (table->IndexFieldCount() == 0) {
        MessageDlg("Table " + table->Name() + ": Table index not found", mtWarning, {mbOK}, 0);
        return false;
    }
    TField* field = table->IndexFields(Position);
    if (!field || !TextFitsField(field, Text)) return false;
    const TFieldCategory category = FieldCategory(field->DataType());
    const bool textType = category == TFieldCategory::Text || category == TFieldCategory::Boolean;
    if (narrow) {
        TwwHourGlass hourGlass;
        TControlsDisabled disabled(table);
        if (textType && !Text.empty()) {
            TField* first = table->IndexFields(0);
            AnsiString upper = Text;
            // The upper bound is the text filled up to the field's size: "Sm" in a field of 5 gets
            // three fill characters, so the range takes in values that begin with "Sm".
            if (static_cast<int>(upper.size()) < first->Size())
                upper += AnsiString(static_cast<size_t>(first->Size()) - upper.size(),
                                    static_cast<char>(wwTable->NarrowSearchUpperChar()));
            // In a descending index the higher value comes first, so the bounds change places.
            if (CurrentIndexDescending(table)) table->SetRange({upper}, {Text});
            else table->SetRange({Text}, {upper});
        } else if (textType) {
            // Clearing the search text shows all rows again.
            wwTable->ClearRange();
        } else {
            wwTable->SetRangeFromKey({KeyValueForField(field, Text)});
        }
    } else if (IsSQLBasedTable(table) && sync && !table->MasterSource()) {
        TwwHourGlass hourGlass;
        TControlsDisabled disabled(table);
        if (Text.empty()) wwTable->ClearRange();
        else if (Position <= 3) wwTable->SetRangeFromKey(KeyUpTo(table, Position, Text));
    } else if (DefaultIntl->UseLocateMethodForSearch()) {
        TField* first = table->FindField(FirstFieldOf(table->IndexFieldNames().empty()
                                                          ? GetIndexFieldsOfIndex(table, table->IndexName())
                                                          : table->IndexFieldNames()));
        TLocateOptions options{loPartialKey};
        // Case is ignored only if the index can serve such a search for its first field.
        if (first && table->MapsToIndex({first}, true)) options.Include(loCaseInsensitive);
        if (Text.empty()) {
            table->First();
        } else if (Position == 0) {
            table->Locate(table->IndexFields(0)->FieldName(), Text, options);
        } else {
            AnsiString names;
            TVariant values = TVariant::Array(0, Position);
            bool anyNull = false;
            for (int i = 0; i <= Position; ++i) {
                TField* key = table->IndexFields(i);
                anyNull = anyNull || key->IsNull();
                names += (i ? ";" : "") + key->FieldName();
                // The fields before Position keep the current record's values, so the search stays
                // within the group the user is in.
                values[i] = i < Position ? TVariant(key->AsString()) : TVariant(Text);
            }
            // With a null among the key fields no search is made, and the record stays where it
            // is.
            if (!anyNull) table->Locate(names, values, options);
        }
    } else if (Position <= 3) {
        table->FindNearest(KeyUpTo(table, Position, Text));
    }
    return IndexFieldMatches(field, Text);
}

void SelectIndexDef(TDataSet* DataSet, TIndexDef* IndexDef) {
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (!table) return;
    auto* wwTable = dynamic_cast<TwwTable*>(table);
    // Tables that are not SQL-based, and those that do not synchronise by range, need only the new
    // index name.
    if (!IsSQLBasedTable(table) || (wwTable && !wwTable->SyncSQLByRange())) {
        table->SetIndexName(IndexDef->Name());
        return;
    }
    if (SameText(table->IndexName(), IndexDef->Name())) return;
    // A server keeps no order of its own: the table opens again on the new
    // index, on a range that starts at the record that was current.
    TwwHourGlass hourGlass;
    // The key values must be read before the table closes, since the current record is lost with
    // it.
    TKeyValues values;
    int position = 1;
    while (position > 0) {
        AnsiString name = NextToken(IndexDef->Fields(), ";", position);
        if (!name.empty()) values.push_back(table->FieldByName(name)->AsString());
    }
    TControlsDisabled disabled(table);
    table->Close();
    table->SetIndexName(IndexDef->Name());
    table->Open();
    table->SetRange(values, {});
}

void SelectIndexForFields(TDataSet* Table, std::string_view Fields) {
    auto* table = dynamic_cast<TTable*>(Table);
    if (!table) throw EInvalidCast("Invalid class typecast");
    table->UpdateIndexDefs();
    TIndexDefs* defs = table->IndexDefs();
    // An index whose fields match exactly is preferred; only then is one accepted that differs in
    // case. If neither exists the current index stays.
    for (bool exact : {true, false}) {
        for (int i = 0; i < defs->Count(); ++i) {
            const AnsiString& fields = defs->Items(i)->Fields();
            if (exact ? fields == Fields : EqualsIgnoreCase(fields, Fields)) {
                table->SetIndexName(defs->Items(i)->Name());
                return;
            }
        }
    }
}

bool TableHasIndexFields(TDataSet* DataSet) {
    auto* table = dynamic_cast<TwwTable*>(DataSet);
    return table && table->IndexFieldCount() > 0;
}

bool TableUsesQuery(TDataSet* DataSet) {
    auto* table = dynamic_cast<TwwTable*>(DataSet);
    return table && table->Query()->Count() > 0;
}

bool LocateFieldValue(TDataSet* DataSet, const AnsiString& Text, const AnsiString& FieldName,
                      bool CaseSensitive, int MatchKind) {
    TField* field = DataSet->FindField(FieldName);
    // If the current record already holds the whole value the cursor does not move, so a repeated
    // call stays on the same record among duplicates.
    if (field && !DataSet->IsEmpty()) {
        const AnsiString value = field->AsString();
        if (CaseSensitive ? value == Text : AnsiLowerCase(value) == AnsiLowerCase(Text)) return true;
    }
    return FindFieldValue(true, DataSet, FieldName, Text, MatchKind, CaseSensitive, false);
}

bool IsLowOnMemory() { return false; }

bool IsSearchableFieldType(TFieldType Type) {
    return Type != ftBytes && Type != ftVarBytes && Type != ftBlob && Type != ftGraphic;
}

AnsiString GetAliasPath(std::string_view Alias) {
    TStringList params;
    Session().GetAliasParams(Alias, params);
    for (int i = 0; i < params.Count(); ++i)
        if (LowerCase(params.Names(i)) == "path") return params.ValueFromIndex(i);
    return {};
}

bool PrepareAnswerTable(TDataSet* DataSet, TDbfCursor* AnswerCursor, const AnsiString& AnswerName) {
    if (AnswerName.empty()) return false;
    AnsiString name = AnswerName;
    // A name may begin with an alias between colons. If DATA stands for "C:\DATA", ":DATA:ANSWER"
    // becomes "C:\DATA\ANSWER". Without a second colon the path is empty and the name is refused.
    if (name[0] == ':') {
        size_t second = name.find(':', 1);
        AnsiString path =
            second == AnsiString::npos ? AnsiString() : GetAliasPath(name.substr(1, second - 1));
        if (path.empty()) {
            MessageDlg("Invalid Alias in QBE", mtError, {mbOK}, 0);
            return false;
        }
        AnsiString rest = name.substr(second + 1);
        // A backslash is added only if neither side brings one.
        bool joined = path.back() == '\\' || (!rest.empty() && rest[0] == '\\') || rest.empty();
        name = rest.empty() ? path : path + (joined ? "" : "\\") + rest;
    }
    try {
        // Throwing inside the try block gives a missing cursor the same message and result as a
        // failed write.
        if (!AnswerCursor) throw EDatabaseError("no answer");
        // The rows of the answer become a table of their own under the name.
        const bool hasFolder = name.find_first_of("\\/:") != AnsiString::npos;
        // A bare name goes to the folder of the data set's database; a name with a folder is
        // mapped to a path directly.
        const std::string path =
            hasFolder ? MapPath(name) : Session().FolderOf(GetDatabaseName(DataSet)) + "/" + ToUtf8(name);
        const TDbfTable& source = AnswerCursor->Table();
        std::vector<TDbfFieldSpec> fields;
        for (int i = 0; i < source.FieldCount(); ++i) {
            const TDbfFieldDef& def = source.Field(i);
            fields.push_back({def.Name, def.Type, def.Length, def.Decimals});
        }
        TDbfTable::Create(path, fields, {});
        std::shared_ptr<TDbfTable> answer = TDbfTable::Open(path);
        std::vector<char> record(static_cast<size_t>(answer->RecordLength()));
        for (bool on = AnswerCursor->First(); on; on = AnswerCursor->Next()) {
            answer->BlankRecord(record.data());
            for (int i = 0; i < source.FieldCount(); ++i) {
                // Memo content is written through the new table's own memo routine, because a memo
                // field does not hold its text in the record itself.
                if (source.Field(i).Type == 'M')
                    answer->SetMemo(record.data(), i, source.GetMemo(AnswerCursor->Record(), i));
                else answer->SetText(record.data(), i, source.GetText(AnswerCursor->Record(), i));
            }
            answer->Append(record.data());
        }
        answer->Flush();
        return true;
    } catch (const Exception&) {
        MessageDlg("No se puede crear la tabla de respuesta " + name, mtWarning, {mbOK}, 0);
        return false;
    }
}

TwwOnFilterOptions GetFilterOptions(TDataSet* DataSet) {
    const TPropInfo* info = Prop(DataSet, "OnFilterOptions");
    if (info) return TwwOnFilterOptions::FromBits(static_cast<uint32_t>(info->GetOrd(DataSet)));
    // A data set without the option property is judged by its Filtered state.
    return DataSet->Filtered() ? TwwOnFilterOptions{ofoEnabled} : TwwOnFilterOptions{};
}

void SetFilterEnabled(TDataSet* DataSet, bool Enabled) {
    const TPropInfo* info = Prop(DataSet, "OnFilterOptions");
    if (!info) return;
    // The current options are read first so that only ofoEnabled changes and the others survive.
    TwwOnFilterOptions options = GetFilterOptions(DataSet);
    if (Enabled) options.Include(ofoEnabled);
    else options.Exclude(ofoEnabled);
    info->SetOrd(DataSet, options.Bits());
}

bool PollEscapeKey(TDataSet* DataSet) {
    TMsg msg;
    // One key message is taken out of the queue whatever key it is, so keys other than Escape
    // typed during a long filter run are lost. The null window accepts messages for all windows of
    // this thread.
    if (!PeekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return false;
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
    // Escape does more than report: it also switches the filter off.
    SetFilterEnabled(DataSet, false);
    return true;
}

int GetFilterMemoSize() { return DefaultIntl->FilterMemoSize(); }

int ReadBlobForFilter(TDataSet* DataSet, const char* Record, AnsiString& Destination, int WantedLength,
                      TField* Field) {
    // The area is sized at each read from the cap in force.
    Destination.clear();
    // Field numbers start at 1, and a field with none, such as a calculated one, has nothing in
    // the record.
    if (WantedLength <= 0 || !DataSet->Handle() || Field->FieldNo() <= 0) return 0;
    const TDbfTable& table = DataSet->Handle()->Table();
    const int index = Field->FieldNo() - 1;
    // The value comes from the record buffer passed in, not from the data set's current record.
    AnsiString value =
        table.Field(index).Type == 'M' ? table.GetMemo(Record, index) : table.GetText(Record, index);
    // The shorter limit wins: 1000 characters wanted under a cap of 500 give at most 500.
    const size_t count =
        std::min(value.size(), static_cast<size_t>(std::min(WantedLength, GetFilterMemoSize())));
    Destination.assign(value, 0, count);
    return static_cast<int>(count);
}

bool IsRichTextField(TField* Field, bool LookAtData) {
    if (!Field || !Field->IsBlob()) return false;
    if (TStrings* lines = Field->DataSet() ? GetControlType(Field->DataSet()) : nullptr) {
        // Comparing only the beginning of the line accepts further parts after "RichEdit". The
        // field name must match in case.
        const AnsiString prefix = Field->FieldName() + ";RichEdit";
        for (int i = 0; i < lines->Count(); ++i)
            if (lines->Strings(i).compare(0, prefix.size(), prefix) == 0) return true;
    }
    // The content is read only on request, since that means loading the blob.
    if (!LookAtData) return false;
    AnsiString head = Field->AsString().substr(0, 5);
    head.resize(5, ' ');
    return head == "{\\rtf";
}

void RichTextToPlainText(TComponent* Owner, AnsiString& Buffer, std::unique_ptr<TMemoryStream>& StreamSlot,
                         TCustomRichEdit*& RichEditSlot) {
    // The stream and the rich edit are made at the first call and reused through the caller's
    // slots. The stream belongs to its slot, the edit to Owner, so the edit's slot must not be
    // used once Owner is gone.
    if (!StreamSlot) StreamSlot = std::make_unique<TMemoryStream>();
    StreamSlot->SetSize(0);
    StreamSlot->Write(Buffer.data(), static_cast<int64_t>(Buffer.size()));
    if (!RichEditSlot) {
        auto* edit = NewComponent<TRichEdit>(Owner);
        edit->SetVisible(false);
        // The edit needs a parent window before it can have a window of its own to convert in.
        if (auto* parent = dynamic_cast<TWinControl*>(Owner)) edit->SetParent(parent);
        RichEditSlot = edit;
    }
    // With PlainText on, the RTF codes would be loaded as ordinary text.
    RichEditSlot->SetPlainText(false);
    // Writing left the stream at its end, and loading from there would read nothing.
    StreamSlot->SetPosition(0);
    RichEditSlot->Lines()->LoadFromStream(*StreamSlot);
    Buffer = RichEditSlot->Text();
}

AnsiString ScanFilterToken(std::string_view Text, int& Position) {
    const int length = static_cast<int>(Text.size());
    // Position counts from 1 and moves past each token, so repeated calls walk through the text:
    // "AMOUNT>=10" gives "AMOUNT", ">", "=" and "10". An empty result means that no further token
    // can be read.
    if (Position < 1 || Position > length) return {};
    auto at = [&](int P) { return Text[static_cast<size_t>(P) - 1]; };
    while (Position <= length && (at(Position) == ' ' || at(Position) == '\t')) ++Position;
    if (Position > length) return {};
    const char c = at(Position);
    if (c == '"' || c == '\'') {
        int close = Position + 1;
        while (close <= length && at(close) != c) ++close;
        // For a quote that is never closed the result is empty and Position stays on the quote.
        if (close > length) return {};
        // The token keeps its quotes, which lets the caller tell a literal from a word.
        AnsiString token(
            Text.substr(static_cast<size_t>(Position) - 1, static_cast<size_t>(close - Position + 1)));
        Position = close + 1;
        return token;
    }
    auto isWordChar = [](char C) {
        // Lower-case letters are not word characters, so the caller must pass upper-case text;
        // otherwise each such letter becomes a token of its own.
        return C == '$' || C == '.' || C == '_' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z');
    };
    int end = Position;
    while (end <= length && isWordChar(at(end))) ++end;
    // A character that begins no word is a token by itself, which also makes sure that the scan
    // moves on.
    if (end == Position) ++end;
    AnsiString token(Text.substr(static_cast<size_t>(Position) - 1, static_cast<size_t>(end - Position)));
    Position = end;
    return token;
}

int CompareBookmarksOf(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    return DataSet->CompareBookmarks(Bookmark1, Bookmark2);
}

// ---------------------------------------------------------------- drawing and window routines

void DrawEllipsisButton(TCanvas* Canvas, const TRect& R, TButtonState State, TControlState ControlState,
                        bool Transparent, bool Flat, bool) {
    const bool down = State == bsDown;
    uint32_t flags = BF_RECT;
    // A control painting a copy of itself does not get the flat look of a pressed button.
    if (down && !IsPaintCopy(ControlState)) flags |= BF_FLAT;
    // Without BF_MIDDLE the inside is not filled, and what lies behind the button shows through.
    if (!Transparent) flags |= BF_MIDDLE;
    if (!Flat) {
        TRect edge = R;
        Canvas->DrawEdge(edge, EDGE_RAISED, flags);
    }
    const int width = R.Width(), height = R.Height();
    // The dots grow with the button: a width of 17 gives dots of 2 pixels, spaced 4 pixels apart
    // around the middle. Narrow buttons still get 1 pixel.
    const int size = std::max(1, (width + 1) / 8);
    int y = R.Top + (height + 1) / 2;
    int x = R.Left + width / 2;
    // The dots move one pixel down and right when the button is pressed.
    if (!down) {
        --x;
        --y;
    }
    for (int left : {x, x - 2 * size, x + 2 * size}) Canvas->PatBlt(left, y, size, size, BLACKNESS);
}

void DrawComboArrowButton(TCanvas* Canvas, const TRect& R, TButtonState State, TControlState ControlState,
                          bool Enabled) {
    uint32_t flags = DFCS_SCROLLCOMBOBOX;
    // A disabled control's arrow is the inactive one and never pressed: the
    // arrow takes one of three looks.
    if (!Enabled) flags |= DFCS_INACTIVE;
    else if (State != bsUp && !IsPaintCopy(ControlState)) flags |= DFCS_PUSHED | DFCS_FLAT;
    TRect box = R;
    Canvas->DrawFrameControl(box, DFC_SCROLL, flags);
}

void DrawFocusRectangle(TCanvas* Canvas, const TRect& R) {
    const TBrushStyle brushStyle = Canvas->Brush()->Style();
    const TColor penColor = Canvas->Pen()->Color();
    const TColorRef textColor = Canvas->GetTextColor();
    // The clear brush keeps Rectangle from filling over what has been drawn. The style and colours
    // changed here are put back at the end, because the caller goes on using the same canvas.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetColor(clHighlight);
    Canvas->Rectangle(R);
    Canvas->SetTextColor(clHighlight);
    Canvas->DrawFocusRect(R);
    Canvas->Brush()->SetStyle(brushStyle);
    Canvas->Pen()->SetColor(penColor);
    Canvas->SetTextColor(static_cast<TColor>(textColor));
}

bool SingleLineFillsRect(HDC DC, const TRect& R, uint32_t Format) {
    TRect line = R;
    // DT_CALCRECT only measures: it sets the rectangle to the size of one blank and draws nothing.
    DC->DrawText(" ", line, Format | DT_CALCRECT);
    // With a text height of 13 and a border of 1 the sum is 18, so a rectangle up to 18 pixels
    // high counts as holding a single line.
    return line.Height() + 2 * GetSystemMetrics(SM_CYBORDER) + 3 >= R.Height();
}

void DrawCellText(TCanvas* Canvas, const TRect& R, int Left, int Top, const AnsiString& Text,
                  TAlignment Alignment, int Options) {
    const int width = R.Width(), height = R.Height();
    TRect text;
    // Left and Top are offsets inside the cell. The text rectangle is built from the cell's own
    // origin and moved to its place on the canvas afterwards.
    switch (Alignment) {
    case taRightJustify: text = TRect(Left, Top, width - 2, height - 1); break;
    case taCenter: text = TRect(Left < 4 ? 0 : 2, Top, width, height - 1); break;
    default: text = TRect(Left, Top, width, height - 1); break;
    }
    OffsetRect(text, R.Left, R.Top);
    Canvas->Refresh();
    Canvas->Brush()->SetStyle(bsSolid);
    // The fill covers the whole cell, not just the text rectangle, so the margins get the
    // background colour too.
    if (!(Options & dctNoFill)) Canvas->FillRect(R);
    Canvas->SetBkMode(TRANSPARENT);
    uint32_t format = DT_EXPANDTABS | DT_NOPREFIX;
    if (Alignment == taRightJustify) format |= DT_RIGHT;
    else if (Alignment == taCenter) format |= DT_CENTER;
    // Without DT_NOPREFIX an "&" underlines the next character instead of being drawn.
    if (Options & dctPrefix) format &= ~static_cast<uint32_t>(DT_NOPREFIX);
    if (Options & dctWordWrap) format |= DT_WORDBREAK;
    // DT_VCENTER works only together with DT_SINGLELINE.
    if (Options & dctSingleVCenter) format |= DT_VCENTER | DT_SINGLELINE;
    // Wrapping in a cell one line high would show the line's first word only.
    if (SingleLineFillsRect(Canvas, text, format) || (Options & dctEndEllipsis))
        format &= ~static_cast<uint32_t>(DT_WORDBREAK);
    if (Options & dctEndEllipsis) format |= DT_END_ELLIPSIS;
    Canvas->DrawText(Text, text, format);
}

void ReleasePressedControl() {
    TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
    if (!form) return;
    TWinControl* target = nullptr;
    // The form is looked at first, then its direct children until one is marked as pressed.
    // Controls nested deeper are not searched.
    if (form->ControlState().Contains(csLButtonDown)) {
        target = form;
    } else {
        for (int i = 0; i < form->ControlCount() && !target; ++i) {
            auto* child = dynamic_cast<TWinControl*>(form->Controls(i));
            if (child && child->ControlState().Contains(csLButtonDown)) target = child;
        }
    }
    // The posted button-up message lets the control end its press in the normal way when it next
    // handles messages.
    if (target) PostMessage(target->Handle(), WM_LBUTTONUP, 0, 0);
}

void PostKeyWithModifier(HWND Window, WORD Key, WORD Modifier) {
    uint8_t saved[256], pressed[256];
    GetKeyboardState(saved);
    std::memcpy(pressed, saved, sizeof pressed);
    // The high bit marks a key as down. Masking with 0xFF keeps the index within the 256 entries.
    pressed[Modifier & 0xFF] = 0x81;
    pressed[Key & 0xFF] = 0x81;
    SetKeyboardState(pressed);
    PostMessage(Window, WM_KEYDOWN, Key, 1);
    PostMessage(Window, WM_KEYUP, Key, 1);
    // The saved state goes back so that the modifier does not appear held from here on.
    SetKeyboardState(saved);
}

void GetWorkArea(TRect& R) { R = WorkAreaRect(); }

void ClearWindowStyleBit(TWinControl* Control) {
    HWND window = Control->Handle();
    // Without WS_CLIPCHILDREN the window's own painting also covers the area under its children.
    SetWindowLong(window, GWL_STYLE,
                  GetWindowLong(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
}

bool HasChildOutsideClient(TWinControl* Control) {
    if (!Control) return false;
    const TRect client = Control->ClientRect();
    for (int i = 0; i < Control->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Control->Controls(i));
        if (!child || !child->HandleAllocated() || !IsWindowVisible(child->Handle())) continue;
        // Only the child's top left corner is tested; one that starts inside and runs past the
        // edge does not count.
        if (!PtInRect(client, TPoint(child->Left(), child->Top()))) return true;
    }
    return false;
}

bool IsThemed(TControl*) { return false; }

int IntMax(int A, int B) { return A > B ? A : B; }
int IntMin(int A, int B) { return A < B ? A : B; }
int ClampInt(int Value, int Low, int High) { return Value < Low ? Low : Value > High ? High : Value; }
// 96 is the base resolution: 10 pixels become 15 at 144 pixels per inch.
int ScaleByPixelsPerInch(int Value, int PixelsPerInch) { return Value * PixelsPerInch / 96; }
int RectWidth(const TRect& R) { return R.Right - R.Left; }
int RectHeight(const TRect& R) { return R.Bottom - R.Top; }

bool GridOptionSet(TWinControl* Grid, std::string_view Option) {
    const TPropInfo* info = Grid ? GetPropInfo(Grid, "Options") : nullptr;
    if (!info || info->Kind() != tkSet || !info->PropType().ElementType) return false;
    const std::vector<AnsiString>& names = info->PropType().ElementType->EnumNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualsIgnoreCase(names[i], Option)) return (info->GetOrd(Grid) >> i) & 1;
    return false;
}

void HandKeyToGrid(TWinControl* Grid, WORD& Key) {
    // The focus is asked for only when the grid can take it, and the key is passed on only if the
    // grid then has it.
    if (Grid->Visible() && Grid->CanFocus()) Grid->SetFocus();
    if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, Key, 0);
    // The key is cleared even if the grid did not get it, so the calling control does not act on
    // it as well.
    Key = 0;
}

// Watches left button presses while a drop-down is open and posts CM_CANCELMODE to Control when
// one lands outside both the list and the control. The caller receives the hook handle and has to
// remove the hook before Control is destroyed, since the callback uses Control at each press.
HHOOK InstallDropDownMouseHook(TWinControl* Control, std::function<TWinControl*()> DropDown,
                               std::function<bool()> Watching) {
    // The callback needs the handle that SetWindowsHookEx has yet to return, so both share it
    // through this pointer.
    auto hook = std::make_shared<HHOOK>(nullptr);
    *hook = SetWindowsHookEx(WH_MOUSE, [=](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        // The next hook runs first, and its result is returned in every case, so the press is
        // observed but never swallowed.
        const LRESULT result = CallNextHookEx(*hook, Code, WParam, LParam);
        if (WParam != WM_LBUTTONDOWN && WParam != WM_NCLBUTTONDOWN) return result;
        TWinControl* list = DropDown();
        // The list and the watching state are asked for anew at each press, because the drop-down
        // can come and go while the hook stays.
        if (!Watching() || !Control->HandleAllocated() || !list || !list->HandleAllocated()) return result;
        const auto* mouse = LParamToPointer<TMouseHookStruct>(LParam);
        TRect listRect, controlRect;
        GetWindowRect(list->Handle(), listRect);
        GetWindowRect(Control->Handle(), controlRect);
        if (!PtInRect(listRect, mouse->pt) && !PtInRect(controlRect, mouse->pt))
            PostMessage(Control->Handle(), CM_CANCELMODE, 0, 0);
        return result;
    });
    return *hook;
}

namespace {

// The using declaration makes the protected KeyPress accessible. It still names TWinControl's
// member, so the pointer taken below can be used on any TWinControl without a cast.
struct TKeyPressAccess : TWinControl {
    using TWinControl::KeyPress;
};

}  // namespace

void GridKeyPress(TWinControl* Grid, char& Key) { (Grid->*(&TKeyPressAccess::KeyPress))(Key); }
