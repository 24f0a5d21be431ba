/*
 * Lets a user search a data set by criteria on its fields, then narrows the data set to the
 * matching records. Execute hands the modal form a copy of the criteria list; the form moves its
 * controls' contents into that copy field by field, and on OK ApplyCriteria takes the copy back
 * and ApplyFilter carries it out. That happens either locally, through a filter expression, an
 * index range and a record callback, or by writing conditions into the data set's SQL statement
 * and reopening it. FGuard marks state changes the dialog makes itself, so that they are not taken
 * for the user closing the data set.
 */
#include "dataaware/wwfltdlg.h"

#include <algorithm>
#include <cmath>

#include "dataaware/Wwdbcomb.h"
#include "dataaware/Wwfltdum.h"
#include "dataaware/Wwfltvw.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwcommon.h"
#include "dataaware/wwdbdatetimepicker.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_ENUM(TwwFilterDialogOption, "fdCaseSensitive", "fdShowCaseSensitive", "fdShowOKCancel",
                      "fdShowViewSummary", "fdShowFieldOrder", "fdShowValueRangeTab", "fdShowNonMatching",
                      "fdHidePartialAnywhere", "fdDisableDateTimePicker", "fdSizeable", "fdTabsAtTop")
ZELMOR_IMPLEMENT_ENUM(TwwFilterMatchType, "fdMatchStart", "fdMatchAny", "fdMatchExact", "fdMatchEnd",
                      "fdMatchRange", "fdMatchNone")
ZELMOR_IMPLEMENT_ENUM(TwwFilterMethod, "fdByFilter", "fdByQueryModify", "fdByQueryParams")
ZELMOR_IMPLEMENT_ENUM(TwwDefaultFilterBy, "fdSmartFilter", "fdFilterByRange", "fdFilterByValue")
ZELMOR_IMPLEMENT_ENUM(TwwFilterDialogSort, "fdSortByFieldNo", "fdSortByFieldName")
ZELMOR_IMPLEMENT_ENUM(TwwFilterFieldsFetchType, "fmUseTTable", "fmUseSQL", "fmUseTFields")
ZELMOR_IMPLEMENT_ENUM(TwwFilterOptimization, "fdNone", "fdUseAllIndexes", "fdUseActiveIndex")
ZELMOR_IMPLEMENT_ENUM(TwwQueryFormatDateMode, "qfdMonthDayYear", "qfdDayMonthYear", "qfdYearMonthDay")
ZELMOR_IMPLEMENT_ENUM(TwwDatasetFilterType, "fdUseOnFilter", "fdUseFilterProp", "fdUseBothFilterTypes")
ZELMOR_IMPLEMENT_ENUM(TwwOnFilterPropertyOption, "fdClearWhenNoCriteria", "fdClearWhenCloseDataSet")
ZELMOR_IMPLEMENT_ENUM(TwwFilterDialogRoundingMethod, "fdrmFixed", "fdrmRelative")

ZELMOR_IMPLEMENT_CLASS(TwwFieldOperators, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwFilterDialogRounding, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwFilterPropertyOptions, TPersistent)
ZELMOR_IMPLEMENT_COLLECTION_ITEM(TwwSQLTablesCollectionItem, TCollectionItem)
ZELMOR_IMPLEMENT_CLASS(TwwSQLTablesCollection, TOwnedCollection)
ZELMOR_IMPLEMENT_CLASS(TwwFilterDataLink, TDataLink)
ZELMOR_IMPLEMENT_COMPONENT(TwwFilterDialog, TwwCustomDialog)

namespace {

const TCharSet BlanksAndTabs(" \t");

// Works on a copy because the two trim helpers change their argument in place. Line breaks are not
// in the set, so they stay.
AnsiString Trimmed(const AnsiString& Text) {
    AnsiString S = Text;
    TrimLeadingChars(S, BlanksAndTabs);
    TrimTrailingChars(S, BlanksAndTabs);
    return S;
}

// "O'Brien" with a single quote as Quote gives "O''Brien"; text without the quote comes back
// unchanged.
AnsiString Doubled(const AnsiString& Text, char Quote) {
    AnsiString Q(1, Quote);
    return ReplaceCharWithText(Text, Quote, Q + Q);
}

// A literal of the statement: in double quotes when the text holds a single
// quote (as the form of "O'Brien" has it), else in single quotes; the quote
// that closes the literal is doubled inside it.
AnsiString SQLQuoted(const AnsiString& Text) {
    // The text 5'6" holds both kinds: the single quote selects the double-quoted form, in which
    // the inner double quote is written twice, giving "5'6""".
    if (Text.find('\'') != AnsiString::npos) return "\"" + Doubled(Text, '"') + "\"";
    // Nothing needs doubling here, since a text with a single quote has left by the line above.
    return "'" + Text + "'";
}

// Types whose columns take no upper-case function and values no upper-casing.
bool IsUncasedType(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc: return true;
    default: return false;
    }
}

// Decides which range bounds are written as numbers, in both condition builders. ftBoolean is
// absent and is not among the text or date types either, so a range on a Boolean field adds no
// condition.
bool IsTypedForRange(TFieldType T) {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftFloat || T == ftCurrency ||
           T == ftBCD || T == ftAutoInc;
}

// Tests only whether the text converts; the value is thrown away. The empty text is no number, so
// it ends up as a quoted literal in NumberOrLiteral.
bool IsNumberText(const AnsiString& Text) {
    double V;
    return !Text.empty() && TryStrToFloat(Text, V);
}

// A number goes bare into the text only when it reads as one (after
// OnEncodeValue may have changed it); anything else is a quoted literal.
AnsiString NumberOrLiteral(const AnsiString& Text, bool Expression) {
    // With 12 the result is 12 in both forms. With O'Neil the expression form gives 'O''Neil', and
    // the statement form, through SQLQuoted, gives "O'Neil" in double quotes.
    if (IsNumberText(Text)) return Text;
    return Expression ? "'" + Doubled(Text, '\'') + "'" : SQLQuoted(Text);
}

}  // namespace

// Governs value matches in both builders. Ranges go by IsTypedForRange, whose list is different
// (it has ftBCD and lacks ftBoolean), so a change to one list does not carry over to the other.
bool IsUnquotedNumberType(TFieldType Type) {
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// The settings objects
// ---------------------------------------------------------------------------

void TwwFieldOperators::DescribeProperties(TPropertyTable& T) {
    using C = TwwFieldOperators;
    T.Property("OrChar", &C::OrChar, &C::SetOrChar);
    T.Property("AndChar", &C::AndChar, &C::SetAndChar);
    T.Property("NullChar", &C::NullChar, &C::SetNullChar);
}

// Copies straight into the fields and not through Store, so no warning box appears while only some
// of the three words have been copied. A source of another class is left to the base class.
void TwwFieldOperators::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwFieldOperators*>(Source)) {
        FOr = S->FOr;
        FAnd = S->FAnd;
        FNull = S->FNull;
        return;
    }
    TPersistent::Assign(Source);
}

// Field has to be one of the three members, because the check afterwards compares the members
// themselves. A clash is reported but the new value stays: with "or" held for FOr, storing "OR" in
// FAnd shows the warning, as case is ignored, and both are kept. Storing an unchanged value
// returns before the check, so it does not warn again.
void TwwFieldOperators::Store(AnsiString& Field, const AnsiString& Value) {
    AnsiString V = Trimmed(Value);
    if (Field == V) return;
    Field = V;
    if (AnsiSameText(FOr, FAnd) || AnsiSameText(FOr, FNull) || AnsiSameText(FAnd, FNull))
        MessageDlg("Operators do not have a unique value.", mtWarning, {mbOK}, 0);
}

void TwwFilterDialogRounding::DescribeProperties(TPropertyTable& T) {
    using C = TwwFilterDialogRounding;
    T.Property("Epsilon", &C::Epsilon, &C::SetEpsilon);
    T.Property("RoundingMethod", &C::RoundingMethod, &C::SetRoundingMethod).Default(fdrmFixed);
}

void TwwFilterDialogRounding::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwFilterDialogRounding*>(Source)) {
        FEpsilon = S->FEpsilon;
        FMethod = S->FMethod;
        return;
    }
    TPersistent::Assign(Source);
}

void TwwFilterPropertyOptions::DescribeProperties(TPropertyTable& T) {
    using C = TwwFilterPropertyOptions;
    T.Property("DatasetFilterType", &C::DatasetFilterType, &C::SetDatasetFilterType).Default(fdUseOnFilter);
    T.Property("UseLikeOperator", &C::UseLikeOperator, &C::SetUseLikeOperator).Default(false);
    T.Property("LikeWildcardChar", &C::LikeWildcardChar, &C::SetLikeWildcardChar);
    T.Property("LikeSupportsUpperKeyword", &C::LikeSupportsUpperKeyword, &C::SetLikeSupportsUpperKeyword)
        .Default(false);
    T.Property("UseBracketsAroundFields", &C::UseBracketsAroundFields, &C::SetUseBracketsAroundFields)
        .Default(true);
}

// A setting added to this class has to be added to this copy as well, or assigning the options
// would silently leave it behind.
void TwwFilterPropertyOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwFilterPropertyOptions*>(Source)) {
        FType = S->FType;
        FUseLike = S->FUseLike;
        FWildcard = S->FWildcard;
        FLikeUpper = S->FLikeUpper;
        FBrackets = S->FBrackets;
        return;
    }
    TPersistent::Assign(Source);
}

void TwwSQLTablesCollectionItem::DescribeProperties(TPropertyTable& T) {
    using C = TwwSQLTablesCollectionItem;
    T.Property("TableName", &C::TableName, &C::SetTableName);
    T.Property("TableAliasName", &C::TableAliasName, &C::SetTableAliasName);
}

AnsiString TwwSQLTablesCollectionItem::DisplayName() const {
    // The alias is preferred over the table name. The item at index 0 with alias "c" shows as "0 -
    // c", and one with neither shows the placeholder.
    AnsiString Name = !FTableAliasName.empty() ? FTableAliasName
                      : !FTableName.empty()    ? FTableName
                                               : AnsiString("<Unassigned>");
    return IntToStr(Index()) + " - " + Name;
}

// Passes the state of the link on to the dialog, which acts on closing and ignores opening.
void TwwFilterDataLink::ActiveChanged() {
    TDataLink::ActiveChanged();
    if (FDialog) FDialog->DataSetActiveChanged(Active());
}

// ---------------------------------------------------------------------------
// TwwFilterDialog
// ---------------------------------------------------------------------------

TwwFilterDialog::TwwFilterDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), FDataLink(std::make_unique<TwwFilterDataLink>(this)),
      FOriginalSQL(std::make_unique<TStringList>()), FSelectedFields(std::make_unique<TStringList>()),
      FFieldOperators(std::make_unique<TwwFieldOperators>()),
      FRounding(std::make_unique<TwwFilterDialogRounding>()),
      FFilterPropertyOptions(std::make_unique<TwwFilterPropertyOptions>()),
      FSQLTables(std::make_unique<TwwSQLTablesCollection>(this)) {}

// Members are destroyed after this body has run. Detaching here means that whatever the link
// reports while it lets go still finds a complete dialog.
TwwFilterDialog::~TwwFilterDialog() {
    if (FDataLink) FDataLink->SetDataSource(nullptr);
}

void TwwFilterDialog::DescribeProperties(TPropertyTable& T) {
    using C = TwwFilterDialog;
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("Options", &C::Options, &C::SetOptions)
        .Default(TwwFilterDialogOptions{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary,
                                        fdShowFieldOrder, fdShowValueRangeTab});
    T.Property("SortBy", &C::SortBy, &C::SetSortBy).Default(fdSortByFieldNo);
    T.Property("Caption", &C::Caption, &C::SetCaption);
    T.Property("FilterMethod", &C::FilterMethod, &C::SetFilterMethod).Default(fdByFilter);
    T.Property("DefaultMatchType", &C::DefaultMatchType, &C::SetDefaultMatchType).Default(fdMatchStart);
    T.Property("DefaultFilterBy", &C::DefaultFilterBy, &C::SetDefaultFilterBy).Default(fdSmartFilter);
    T.Property("DefaultField", &C::DefaultField, &C::SetDefaultField);
    T.Property("SelectedFields", &C::SelectedFields, &C::SetSelectedFields);
    T.Property("FieldsFetchMethod", &C::FieldsFetchMethod, &C::SetFieldsFetchMethod).Default(fmUseTTable);
    T.Property("FieldOperators", &C::FieldOperators, &C::SetFieldOperators);
    T.Property("Rounding", &C::Rounding, &C::SetRounding);
    T.Property("FilterPropertyOptions", &C::FilterPropertyOptions, &C::SetFilterPropertyOptions);
    T.Property("OnFilterPropertyOptions", &C::OnFilterPropertyOptions, &C::SetOnFilterPropertyOptions)
        .Default(TwwOnFilterPropertyOptions{fdClearWhenNoCriteria, fdClearWhenCloseDataSet});
    T.Property("FilterOptimization", &C::FilterOptimization, &C::SetFilterOptimization).Default(fdNone);
    T.Property("UpperRangePadChar", &C::UpperRangePadChar, &C::SetUpperRangePadChar).Default(122);
    T.Property("DlgHeight", &C::DlgHeight, &C::SetDlgHeight).Default(267);
    T.Property("QueryFormatDateMode", &C::QueryFormatDateMode, &C::SetQueryFormatDateMode)
        .Default(qfdMonthDayYear);
    T.Property("SQLTables", &C::SQLTables, &C::SetSQLTables);
    T.Property("SQLUpperString", &C::SQLUpperString, &C::SetSQLUpperString);
    T.Property("SQLPropertyName", &C::SQLPropertyName, &C::SetSQLPropertyName);
    T.Event("OnInitDialog", &C::OnInitDialog);
    T.Event("OnExecuteSQL", &C::OnExecuteSQL);
    T.Event("OnEncodeValue", &C::OnEncodeValue);
    T.Event("OnEncodeDateTime", &C::OnEncodeDateTime);
    T.Event("OnSelectField", &C::OnSelectField);
    T.Event("OnInitTempDataSet", &C::OnInitTempDataSet);
    T.Event("OnAcceptFilterRecord", &C::OnAcceptFilterRecord);
    T.Event("OnDialogSummary", &C::OnDialogSummary);
}

// Null both without a data source and with a source that has no data set; callers test this one
// result for the two cases.
TDataSet* TwwFilterDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

// A table has no statement to rewrite, so the method is set back to local filtering, directly in
// the field and thus without SetFilterMethod's warning box. The test is made at this assignment; a
// data set given to the source later does not pass through here. FreeNotification makes
// Notification run when the source is destroyed.
void TwwFilterDialog::SetDataSource(TDataSource* Value) {
    if (Value && dynamic_cast<TTable*>(Value->DataSet())) FFilterMethod = fdByFilter;
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TwwFilterDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomDialog::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (FDataLink && AComponent == DataSource()) FDataLink->SetDataSource(nullptr);
    // The helper form may be destroyed before the dialog. With the pointer cleared, DummyForm
    // creates a new one on its next call and does not return a dead one.
    if (AComponent == FDummyForm) FDummyForm = nullptr;
}

// Created on first use and owned by the dialog. It is the object that judges records, for the
// callback set by InstallCallback as well as for RecordAccepted and CriterionAccepts, so they
// share one set of rules.
TwwDummyForm* TwwFilterDialog::DummyForm() {
    if (!FDummyForm) {
        FDummyForm = TForm::CreateNew<TwwDummyForm>(this);
        FDummyForm->Dialog = this;
    }
    return FDummyForm;
}

// A query method is accepted for a TQuery, for a data set whose statement owner publishes the
// statement property, and for a TSimpleDataSet. Asking for fdByQueryModify on a plain table leaves
// fdByFilter in force and shows the box. Without a data source or data set there is nothing to
// check against, so the value is taken as given.
void TwwFilterDialog::SetFilterMethod(TwwFilterMethod Value) {
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSource() || !DataSet || dynamic_cast<TQuery*>(DataSet) ||
        IsPublishedProp(GetSQLOwner(DataSet), GetSQLPropertyName()) ||
        DataSet->IsClassNamed("TSimpleDataSet")) {
        FFilterMethod = Value;
        return;
    }
    FFilterMethod = fdByFilter;
    if (Value != fdByFilter)
        MessageDlg(
            "Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset",
            mtWarning, {mbOK}, 0);
}

// A name set by the application wins over the choice by class, which is what allows a data set of
// another kind to be used when its statement sits in a differently named property.
AnsiString TwwFilterDialog::GetSQLPropertyName() {
    if (!FSQLPropertyName.empty()) return FSQLPropertyName;
    TDataSet* DataSet = GetPrimaryDataSet();
    if (DataSet && (DataSet->IsClassNamed("TClientDataSet") || DataSet->IsClassNamed("TADODataSet") ||
                    DataSet->IsClassNamed("TSimpleDataSet")))
        return "CommandText";
    return "SQL";
}

// A null argument stands for the primary data set. A TSimpleDataSet keeps its statement on an
// inner component, which is returned when it can be found; otherwise the data set itself is the
// owner. The result is null when there is no data set at all.
TComponent* TwwFilterDialog::GetSQLOwner(TDataSet* DataSet) {
    if (!DataSet) DataSet = GetPrimaryDataSet();
    if (DataSet && DataSet->IsClassNamed("TSimpleDataSet"))
        if (auto* Inner = dynamic_cast<TComponent*>(GetDataSetProp(DataSet))) return Inner;
    return DataSet;
}

void TwwFilterDialog::DoInitDialog() {
    if (Assigned(OnInitDialog)) OnInitDialog(FForm);
}

void TwwFilterDialog::DoSelectField(const AnsiString& FieldName, AnsiString& PictureMask, TStrings* List) {
    if (Assigned(OnSelectField)) OnSelectField(this, FieldName, PictureMask, List);
}

void TwwFilterDialog::DoInitTempDataSet(TDataSet* DataSet, TDataSet* TempDataSet) {
    if (Assigned(OnInitTempDataSet)) OnInitTempDataSet(this, DataSet, TempDataSet);
}

// Without a handler both flags keep the values the caller gave them, so the caller has to set them
// before the call.
void TwwFilterDialog::DoAcceptFilterRecord(TDataSet* DataSet, bool& Accept, bool& DefaultFiltering) {
    if (Assigned(OnAcceptFilterRecord)) OnAcceptFilterRecord(this, DataSet, Accept, DefaultFiltering);
}

// Acts when the data set closes, unless the dialog is closing it itself (FGuard) or the option is
// off. The list is emptied last, because the test for switching the filter off needs to see
// whether there were criteria. With the query methods the criteria survive the closing.
void TwwFilterDialog::DataSetActiveChanged(bool Active) {
    if (Active || FGuard || !FOnFilterOptions.Contains(fdClearWhenCloseDataSet)) return;
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!FFieldInfo.empty() && DataSet && FFilterMethod == fdByFilter) SetFilterEnabled(DataSet, false);
    if (FFilterMethod == fdByFilter) FFieldInfo.clear();
}

// With a handler the built-in summary is off until the handler sets DoDefault to true; without one
// it is shown. Criteria is passed by reference, so a handler can change the list that the form is
// editing.
void TwwFilterDialog::ShowSummary(TwwFieldInfoList& Criteria) {
    bool DoDefault = true;
    if (Assigned(OnDialogSummary)) {
        DoDefault = false;
        OnDialogSummary(this, Criteria, DoDefault);
    }
    if (DoDefault) ShowFilterSummary(this, Criteria);
}

// fdByQueryModify needs table and column names for the statement; the other two methods take the
// data set's own fields. Both builders empty FCatalog first, which ends the life of pointers
// handed out by CatalogEntry.
void TwwFilterDialog::RebuildFieldCatalog() {
    if (FFilterMethod == fdByQueryModify) BuildSQLFieldCatalog();
    else BuildFieldCatalog();
}

// Entries keep the order of the data set's fields. The table name stays empty, so ColumnReference
// would write such a column without a qualifier.
void TwwFilterDialog::BuildFieldCatalog() {
    FCatalog.clear();
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSet) return;
    for (int I = 0; I < DataSet->FieldCount(); ++I) {
        TField* F = DataSet->Fields()->Fields(I);
        FCatalog.push_back({F->FieldName(), F->FieldName(), "", F->DataType(), F->DisplayLabel(), F->Size()});
    }
}

namespace {

// The statement's text as lines: a string-list property, or a string one split.
bool ReadSQLText(TComponent* Owner, const AnsiString& PropName, TStrings* Into) {
    // Cleared before the checks, so a false answer leaves an empty list and not the caller's
    // earlier lines.
    Into->Clear();
    if (!Owner || !IsPublishedProp(Owner, PropName)) return false;
    // Data sets differ in how they hold the statement: a class property is copied as a string
    // list, anything else is read as one string and split into lines. A class property that is no
    // string list answers true with an empty list.
    if (PropType(Owner, PropName) == tkClass) {
        if (auto* L = dynamic_cast<TStrings*>(GetObjectProp(Owner, PropName))) Into->Assign(L);
        return true;
    }
    Into->SetText(GetStrProp(Owner, PropName));
    return true;
}

// Compares in upper case, so callers may pass a token as it was written. The semicolon counts too:
// it ends the statement and must not be read as an alias.
bool IsClauseWord(const AnsiString& Token) {
    static const char* const Words[] = {"WHERE", "GROUP", "HAVING", "UNION", "PLAN",  "ORDER", "FOR",
                                        "JOIN",  "LEFT",  "RIGHT",  "INNER", "OUTER", "ON",    ";"};
    const AnsiString Upper = AnsiUpperCase(Token);
    return std::any_of(std::begin(Words), std::end(Words), [&](const char* W) { return Upper == W; });
}

// The tables of the FROM list, each with its alias; a clause word after a
// table is no alias.
std::vector<std::pair<AnsiString, AnsiString>> FromListTables(TStrings* SQL) {
    // Positions are 1-based, as the scanner uses them. For "select * from customer, orders where X
    // = 1" the result is {customer, customer} and {orders, orders}: without an alias the name
    // serves as one, the comma leads on to the next table, and WHERE stops the list. Without a
    // FROM the result is empty.
    std::vector<std::pair<AnsiString, AnsiString>> Tables;
    int Line = 0, Pos = 1;
    bool Found = false;
    for (; Line < SQL->Count() && !Found; ++Line) {
        AnsiString Text = AnsiUpperCase(SQL->Strings(Line));
        Pos = 1;
        for (AnsiString T = ScanFilterToken(Text, Pos); !T.empty(); T = ScanFilterToken(Text, Pos))
            if (T == "FROM") {
                Found = true;
                break;
            }
    }
    if (!Found) return Tables;
    // The loop's increment ran once more after FROM was found, so Line is one too far. Pos still
    // stands just behind FROM, and the two have to agree before Next goes on from there.
    --Line;
    // The tokens after FROM across lines, as written (not upper-cased).
    auto Next = [&]() -> AnsiString {
        while (Line < SQL->Count()) {
            AnsiString T = ScanFilterToken(AnsiUpperCase(SQL->Strings(Line)), Pos);
            // Pos is the 1-based place after the token, so its 0-based start is Pos - 1 less its
            // length. In "from Customer" the name ends with Pos at 14 and has 8 characters: 14 - 1
            // - 8 = 5, where the C stands.
            if (!T.empty()) {
                // The same stretch of the line as written.
                return AnsiString(SQL->Strings(Line).substr(size_t(Pos) - 1 - T.size(), T.size()));
            }
            ++Line;
            Pos = 1;
        }
        return {};
    };
    for (;;) {
        AnsiString T = Next();
        if (T.empty()) break;
        AnsiString Name = T, Alias = T;
        bool Quoted = T.front() == '"' || T.front() == '\'';
        AnsiString After = Next();
        if (Quoted) {
            // Name loses its surrounding quotes. The table's alias is then the token after the
            // quoted name, and one more token has to be read to see whether a comma follows.
            Name = T.substr(1, T.size() - 2);
            Alias = After;
            After = Next();
        } else if (!After.empty() && After != "," && !IsClauseWord(After)) {
            Tables.push_back({Name, After});
            break;
        }
        Tables.push_back({Name, Alias});
        if (After != ",") break;
    }
    return Tables;
}

}  // namespace

// Two sources: with fmUseTFields the data set's own fields, refined by their Origin; otherwise the
// field definitions of each table in the statement, read through temporary tables. An entry's
// FieldName is what the user's criteria refer to, while SQLFieldName and TableName are what goes
// into the statement.
void TwwFilterDialog::BuildSQLFieldCatalog() {
    FCatalog.clear();
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSet) return;
    if (FFieldsFetchMethod == fmUseTFields) {
        DataSet->UpdateFieldDefs();
        for (int I = 0; I < DataSet->FieldCount(); ++I) {
            TField* F = DataSet->Fields()->Fields(I);
            TwwDBFieldInfo E{F->FieldName(), F->FieldName(), "", F->DataType(), F->DisplayLabel(), F->Size()};
            // The first configured table is the default owner of every field here; a qualified
            // Origin below replaces it.
            if (FSQLTables->Count() > 0) {
                TwwSQLTablesCollectionItem* Item = FSQLTables->Item(0);
                E.TableName = Item->TableAliasName().empty() ? Item->TableName() : Item->TableAliasName();
            }
            const AnsiString Origin = IsPublishedProp(F, "Origin") ? GetStrProp(F, "Origin") : AnsiString();
            if (!Origin.empty()) {
                auto Parts = std::make_unique<TStringList>();
                SplitToList(Origin, '.', *Parts);
                // The last part of the origin is the column and the one before it the table.
                // "orders.CUST_NO" and "db.orders.CUST_NO" both give column CUST_NO of table
                // orders; a bare "CUST_NO" keeps the default table.
                E.SQLFieldName = Parts->Strings(Parts->Count() - 1);
                if (Parts->Count() > 1) E.TableName = Parts->Strings(Parts->Count() - 2);
            }
            // Type and size of the field definition take precedence over those of the field
            // object. The size matters later, as it is the length to which an upper bound is
            // padded.
            if (TFieldDef* D = DataSet->FieldDefs()->Find(F->FieldName())) {
                E.DataType = D->DataType();
                E.Size = D->Size();
            }
            FCatalog.push_back(E);
        }
        return;
    }
    auto SQL = std::make_unique<TStringList>();
    ReadSQLText(GetSQLOwner(DataSet), GetSQLPropertyName(), SQL.get());
    std::vector<std::pair<AnsiString, AnsiString>> Tables;
    // Configured tables replace the FROM list entirely; the statement is not searched for tables
    // when there is at least one item. Items without a table name are passed over.
    if (FSQLTables->Count() > 0) {
        for (int I = 0; I < FSQLTables->Count(); ++I) {
            TwwSQLTablesCollectionItem* Item = FSQLTables->Item(I);
            if (Item->TableName().empty()) continue;
            Tables.push_back({Item->TableName(),
                              Item->TableAliasName().empty() ? Item->TableName() : Item->TableAliasName()});
        }
    } else {
        Tables = FromListTables(SQL.get());
    }
    // Statements of this engine's data sets are read through tables of the same database.
    for (const auto& [Name, Alias] : Tables) {
        auto Temp = std::unique_ptr<TTable>(new TTable(nullptr));
        Temp->SetDatabaseName(GetDatabaseName(DataSet));
        SetSessionName(Temp.get(), GetSessionName(DataSet));
        Temp->SetTableName(Name);
        Temp->SetReadOnly(true);
        // The application can adjust the temporary table here, after the standard settings have
        // been made and before its field definitions are read.
        DoInitTempDataSet(DataSet, Temp.get());
        Temp->UpdateFieldDefs();
        for (int I = 0; I < Temp->FieldDefs()->Count(); ++I) {
            TFieldDef* D = Temp->FieldDefs()->Items(I);
            // The first table that has a column of this name keeps it. If customer and orders both
            // hold CUST_NO and customer comes first, conditions on CUST_NO are written against
            // customer's alias.
            bool Taken = std::any_of(FCatalog.begin(), FCatalog.end(), [&](const TwwDBFieldInfo& E) {
                return AnsiSameText(E.FieldName, D->Name());
            });
            if (Taken) continue;
            AnsiString Label = D->Name();
            // When the data set shows this column, its label is used, so the list of fields reads
            // the same as the application's other controls.
            if (TField* F = DataSet->FindField(D->Name())) Label = F->DisplayLabel();
            FCatalog.push_back({D->Name(), D->Name(), Alias, D->DataType(), Label, D->Size()});
        }
    }
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

namespace {

// Pos is moved on by the scanner and passes the length when the text is used up. An empty token
// before that point is not the end, so it is dropped and the scan goes on.
std::vector<AnsiString> ValueTokens(const AnsiString& Value) {
    std::vector<AnsiString> Tokens;
    int Pos = 1;
    for (;;) {
        AnsiString T;
        T = ScanToken(Value, Pos, 1 | 2 | 4, TCharSet());
        if (T.empty() && Pos > int(Value.size())) break;
        if (!T.empty()) Tokens.push_back(T);
        if (Pos > int(Value.size())) break;
    }
    return Tokens;
}

}  // namespace

// The search starts at the second token, so a value that begins with an operator word treats it as
// text. The first operator met wins and the value is split at that one alone: with "or" and "and"
// configured, "a or b and c" yields "or", and the pieces are "a" and "b and c".
AnsiString TwwFilterDialog::FindValueOperator(const AnsiString& Value) const {
    std::vector<AnsiString> Tokens = ValueTokens(Value);
    for (size_t I = 1; I < Tokens.size(); ++I) {
        if (AnsiSameText(Tokens[I], FFieldOperators->OrChar())) return FFieldOperators->OrChar();
        if (AnsiSameText(Tokens[I], FFieldOperators->AndChar())) return FFieldOperators->AndChar();
    }
    return {};
}

// Callers start with Position 0 and call until it is -1, with the same value and operator
// throughout. For "CA or NY" the tokens are CA, or, NY: the first call returns CA and sets
// Position to 2, the second returns NY and sets -1. An empty operator returns the whole value
// untouched.
AnsiString TwwFilterDialog::NextValuePiece(const AnsiString& Value, const AnsiString& Operator,
                                           int& Position) const {
    if (Operator.empty()) {
        Position = -1;
        return Value;
    }
    std::vector<AnsiString> Tokens = ValueTokens(Value);
    // Position counts tokens here: the first token of the piece.
    AnsiString Piece;
    size_t I = size_t(std::max(0, Position));
    for (; I < Tokens.size(); ++I) {
        if (AnsiSameText(Tokens[I], Operator)) {
            // An operator word at the start of a piece is the piece itself, not a separator: "or
            // or x" gives the pieces "or" and "x". This also guarantees that each call moves
            // forward by at least one token.
            if (Piece.empty()) {
                Piece = Tokens[I];
                ++I;
            }
            break;
        }
        // The tokens are put together again with one blank between them, so longer runs of blanks
        // inside a divided value are not kept.
        Piece += Piece.empty() ? Tokens[I] : " " + Tokens[I];
    }
    if (I < Tokens.size() && AnsiSameText(Tokens[I], Operator)) ++I;
    Position = I >= Tokens.size() ? -1 : int(I);
    return Piece;
}

// The parts carry no leading zeros: 4 March 2001 becomes 3/4/2001, 4/3/2001 or 2001/3/4 according
// to the mode. OnEncodeDateTime runs last and may replace the text entirely. No quotes are added
// here; the callers do that.
AnsiString TwwFilterDialog::SQLDateText(TDateTime Value, TFieldType Type, const AnsiString& FieldName) {
    int Y, M, D;
    DecodeDate(Value, Y, M, D);
    AnsiString Text;
    switch (FQueryFormatDateMode) {
    case qfdMonthDayYear: Text = IntToStr(M) + "/" + IntToStr(D) + "/" + IntToStr(Y); break;
    case qfdDayMonthYear: Text = IntToStr(D) + "/" + IntToStr(M) + "/" + IntToStr(Y); break;
    case qfdYearMonthDay: Text = IntToStr(Y) + "/" + IntToStr(M) + "/" + IntToStr(D); break;
    }
    if (Assigned(OnEncodeDateTime)) OnEncodeDateTime(Value, Type, FieldName, Text);
    return Text;
}

// Neither padded nor exact to the millisecond: five past nine and seven seconds gives 9:5:7,
// whatever the milliseconds were.
AnsiString TwwFilterDialog::SQLTimeText(TDateTime Value, TFieldType Type, const AnsiString& FieldName) {
    int H, N, S, MS;
    DecodeTime(Value, H, N, S, MS);
    AnsiString Text = IntToStr(H) + ":" + IntToStr(N) + ":" + IntToStr(S);
    if (Assigned(OnEncodeDateTime)) OnEncodeDateTime(Value, Type, FieldName, Text);
    return Text;
}

AnsiString TwwFilterDialog::SQLDateTimeText(TDateTime Value, TFieldType Type, const AnsiString& FieldName) {
    // The handler is taken away while the two halves are made. Otherwise it would be called for
    // the date and for the time and then again for the joined text; like this it sees the whole
    // text once.
    TwwEncodeDateTimeEvent Saved = OnEncodeDateTime;
    OnEncodeDateTime = nullptr;
    AnsiString Text = SQLDateText(Value, Type, FieldName) + " " + SQLTimeText(Value, Type, FieldName);
    OnEncodeDateTime = Saved;
    if (Assigned(OnEncodeDateTime)) OnEncodeDateTime(Value, Type, FieldName, Text);
    return Text;
}

// Raises an upper bound so that longer values starting with it still fall inside. With a field of
// 5 characters and the default pad character 122 ("z"), "Sm" becomes "Smzzz" and "Smith" is within
// the bound, whereas it would sort after a bare "Sm". A pad character of 0 turns this off, and a
// text that fills the field is returned as it is.
AnsiString TwwFilterDialog::ExtendUpperBound(const AnsiString& Text, int Size) const {
    if (FUpperRangePadChar == 0 || int(Text.size()) >= Size) return Text;
    return Text + AnsiString(size_t(Size) - Text.size(), char(FUpperRangePadChar));
}

// Criteria may come with a display name alone. A line "LAST;Last Name" in SelectedFields turns
// "Last Name" into LAST; if no line fits, the display name is used as the field name. A name once
// filled in is not looked up again.
void TwwFilterDialog::ResolveFieldName(TwwFieldInfo& Info) {
    if (!Info.FieldName.empty()) return;
    Info.FieldName = Info.DisplayName;
    for (int I = 0; I < FSelectedFields->Count(); ++I) {
        AnsiString Line = FSelectedFields->Strings(I);
        size_t Semi = Line.find(';');
        if (Semi == AnsiString::npos) continue;
        if (AnsiSameText(Line.substr(Semi + 1), Info.DisplayName)) {
            Info.FieldName = Line.substr(0, Semi);
            return;
        }
    }
}

// Fills in Info.FieldName on the way. The pointer goes into FCatalog and holds until the catalog
// is rebuilt; null means the field is unknown, which the caller has to report.
const TwwDBFieldInfo* TwwFilterDialog::CatalogEntry(TwwFieldInfo& Info) {
    ResolveFieldName(Info);
    for (const TwwDBFieldInfo& E : FCatalog)
        if (AnsiSameText(E.FieldName, Info.FieldName)) return &E;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The statement's condition lines
// ---------------------------------------------------------------------------

bool TwwFilterDialog::DateCondition(const AnsiString& Column, TFieldType Type, const AnsiString& Piece,
                                    const AnsiString& FieldName, AnsiString& Condition) {
    // False leaves Condition untouched and means that the column holds no date or that the piece
    // does not read as one; the caller then goes on to its other forms. The quotes are added
    // around whatever text the encoding functions return.
    TDateTime V;
    if ((Type != ftDate && Type != ftTime && Type != ftDateTime) || !TryStrToDateTime(Piece, V)) return false;
    if (Type == ftDate) Condition = Column + "='" + SQLDateText(V, Type, FieldName) + "'";
    else if (Type == ftTime) Condition = "   " + Column + "='" + SQLTimeText(V, Type, FieldName) + "'";
    else Condition = "   " + Column + "='" + SQLDateTimeText(V, Type, FieldName) + "'";
    return true;
}

// For the value "CA or NY" and a Make that writes STATE='CA' for CA, the result is (STATE='CA' or
// STATE='NY'). The parentheses hold the alternatives together when an "and" or a "not" is put
// before them. An empty result means that no piece produced a condition.
AnsiString TwwFilterDialog::JoinConditions(const AnsiString& Value, const AnsiString& Operator,
                                           const std::function<bool(AnsiString, AnsiString&)>& Make) {
    AnsiString Text;
    int Written = 0;
    for (int Pos = 0; Pos != -1;) {
        AnsiString Piece = NextValuePiece(Value, Operator, Pos);
        Piece = Trimmed(Piece);
        if (Piece.empty()) continue;
        AnsiString Condition;
        if (!Make(Piece, Condition)) continue;
        // Written counts the pieces Make accepted, so an empty or refused piece leaves no stray
        // connector. An operator other than the or word means "and"; with no operator there is one
        // piece and no connector.
        if (Written++ > 0) Text += AnsiSameText(Operator, FFieldOperators->OrChar()) ? " or " : " and ";
        Text += Condition;
    }
    return Written > 0 ? "(" + Text + ")" : AnsiString();
}

namespace {

// A criterion's lines after those before it; one that adds no condition adds no connector either.
void AddCriterionLines(TStrings* Lines, const std::vector<AnsiString>& Own, bool& First) {
    if (Own.empty()) return;
    // Empty strings occur when the first criterion gets an empty connector; they would only be
    // blank lines in the statement.
    for (const AnsiString& Line : Own)
        if (!Line.empty()) Lines->Add(Line);
    First = false;
}

}  // namespace

namespace {

// A column with a blank or a minus sign is put in double quotes, and so is a table name with a
// period. Table c with LAST NAME gives c."LAST NAME"; table orders.dbf with STATE gives
// "orders.dbf".STATE.
AnsiString ColumnReference(const TwwDBFieldInfo& E) {
    bool Odd = E.SQLFieldName.find_first_of(" -") != AnsiString::npos;
    AnsiString Q = Odd ? "\"" : "";
    AnsiString Column = Q + E.SQLFieldName + Q;
    if (E.TableName.empty()) return Column;
    if (E.TableName.find('.') == AnsiString::npos) return E.TableName + "." + Column;
    return "\"" + E.TableName + "\"." + Column;
}

// The connector before a criterion's condition; the first condition written has none but its negation.
AnsiString Connector(bool First, bool Negated) {
    if (Negated) return First ? "  not" : "  and not";
    return First ? "" : " and";
}

}  // namespace

bool TwwFilterDialog::BuildSQLLines(TStrings* Lines) {
    Lines->Clear();
    bool First = true;
    for (TwwFieldInfo& Info : FFieldInfo) {
        const TwwDBFieldInfo* Entry = CatalogEntry(Info);
        if (!Entry) {
            MessageDlg("TwwFilterDialog: Field not found (" + Info.FieldName + ")", mtWarning, {mbOK}, 0);
            return false;
        }
        const TFieldType Type = Entry->DataType;
        AnsiString Column = ColumnReference(*Entry);
        std::vector<AnsiString> Own;
        if (Info.MatchType == fdMatchRange) {
            // The steps depend on their order: the bound is padded or put into the statement's
            // date format, then OnEncodeValue may change it, and the quotes come last, around the
            // final text. A date bound that does not convert is quoted as typed.
            auto Bound = [&](AnsiString Text, bool Upper) {
                if (Type == ftString || Type == ftFixedChar || Type == ftWideString) {
                    if (Upper) Text = ExtendUpperBound(Text, Entry->Size);
                } else if (Type == ftDate || Type == ftTime || Type == ftDateTime) {
                    TDateTime V;
                    if (TryStrToDateTime(Text, V))
                        Text = Type == ftDate   ? SQLDateText(V, Type, Entry->FieldName)
                               : Type == ftTime ? SQLTimeText(V, Type, Entry->FieldName)
                                                : SQLDateTimeText(V, Type, Entry->FieldName);
                }
                if (Assigned(OnEncodeValue)) OnEncodeValue(Type, Entry->SQLFieldName, Text);
                if (IsTypedForRange(Type)) return NumberOrLiteral(Text, false);
                return "'" + Doubled(Text, '\'') + "'";
            };
            // Types outside this group, such as memos and Booleans, produce no range condition;
            // the criterion then adds nothing and the next one is joined as if it were not there.
            const bool Ordered = IsTypedForRange(Type) || Type == ftString || Type == ftFixedChar ||
                                 Type == ftWideString || Type == ftDate || Type == ftTime ||
                                 Type == ftDateTime;
            if (Ordered) {
                if (!Info.MinValue.empty())
                    Own.push_back("   " + Column + " >= " + Bound(Info.MinValue, false));
                if (!Info.MaxValue.empty()) {
                    // The inner "and" belongs only between two bounds; with one bound missing the
                    // range is open on that side.
                    if (!Info.MinValue.empty()) Own.push_back(" and");
                    Own.push_back("   " + Column + " <= " + Bound(Info.MaxValue, true));
                }
            }
            // Put in front afterwards, once it is known that there is a condition to connect. No
            // negation is passed for a range; the form records non-matching with value criteria
            // only.
            if (!Own.empty()) Own.insert(Own.begin(), Connector(First, false));
        } else if (Info.MatchType == fdMatchStart || Info.MatchType == fdMatchAny ||
                   Info.MatchType == fdMatchExact) {
            const AnsiString Operator = FindValueOperator(Info.FilterValue);
            const bool Upper = !Info.CaseSensitive && !IsUncasedType(Type);
            AnsiString Value = Info.FilterValue;
            // Case is ignored by putting both sides in upper case: the column through the
            // configured function, or Upper by default, and the value here. Operator words in the
            // value are changed too, but the split compares without regard to case, so "ca or ny"
            // becomes "CA OR NY" and still gives two pieces.
            if (Upper) {
                Column =
                    (FSQLUpperString.empty() ? AnsiString("Upper") : FSQLUpperString) + "(" + Column + ")";
                Value = AnsiUpperCase(Value);
            }
            const AnsiString Text =
                JoinConditions(Value, Operator, [&](AnsiString Piece, AnsiString& Condition) {
                    // Tested before the wildcards are added, since a null word with "%" behind it
                    // would no longer be recognised.
                    if (AnsiSameText(Piece, FFieldOperators->NullChar())) {
                        Condition = Column + " is NULL";
                    } else {
                        if (Info.MatchType == fdMatchStart) Piece += "%";
                        else if (Info.MatchType == fdMatchAny) Piece = "%" + Piece + "%";
                        if (!Info.CaseSensitive) Piece = AnsiUpperCase(Piece);
                        // The handler gets the piece with its wildcards and without quotes, and
                        // quoting follows, so a quote brought in by the handler is still treated
                        // correctly.
                        if (Assigned(OnEncodeValue)) OnEncodeValue(Type, Entry->FieldName, Piece);
                        // The forms are tried in this order: number, date, equality, LIKE. The
                        // date branch has an empty body because DateCondition has already written
                        // the condition when it answers true.
                        if (IsUnquotedNumberType(Type)) {
                            Condition = Column + "=" + NumberOrLiteral(Piece, false);
                        } else if (DateCondition(Column, Type, Piece, Entry->FieldName, Condition)) {
                        } else if (Info.MatchType == fdMatchExact && Type != ftBlob && Type != ftMemo &&
                                   Type != ftOraBlob && Type != ftOraClob) {
                            Condition = Column + "=" + SQLQuoted(Piece);
                        } else {
                            // Exact matches on memo and blob columns end here as well. No wildcard
                            // was added to their piece, so LIKE compares with the text as entered.
                            Condition = Column + " like " + SQLQuoted(Piece);
                        }
                    }
                    return true;
                });
            if (!Text.empty()) {
                // The connector goes on a line of its own before the parenthesised text, so "not"
                // applies to the group as a whole: not (A or B).
                Own.push_back(Connector(First, Info.NonMatching));
                Own.push_back(Text);
            }
        }
        AddCriterionLines(Lines, Own, First);
    }
    return true;
}

// Places the conditions in the statement by the first clause keyword found outside parentheses.
// None: "Where" and the lines go to the end. Another clause, such as ORDER: they go in front of
// it. A WHERE: they are added with "And" after its own conditions. Without a statement or without
// lines nothing is changed.
void TwwFilterDialog::InsertWhereLines(TStrings* Lines) {
    TDataSet* DataSet = GetPrimaryDataSet();
    TComponent* Owner = GetSQLOwner(DataSet);
    const AnsiString PropName = GetSQLPropertyName();
    auto SQL = std::make_unique<TStringList>();
    if (!ReadSQLText(Owner, PropName, SQL.get()) || SQL->Count() == 0 || Lines->Count() == 0) return;
    // Parameter values are copied first and put back after the statement has been assigned, so
    // they survive whatever the assignment does to the parameter list. This applies only to a list
    // of class TParams.
    std::unique_ptr<TParams> SavedParams;
    if (TParams* P = GetParamsProp(DataSet); P && P->IsClassNamed("TParams")) {
        SavedParams = std::make_unique<TParams>(nullptr);
        SavedParams->Assign(P);
    }
    static const char* const Keywords[] = {"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR"};
    auto IsKeyword = [](const AnsiString& T) {
        return std::any_of(std::begin(Keywords), std::end(Keywords), [&](const char* K) { return T == K; });
    };
    // The first clause keyword from a line and position on: its line, the
    // position the scan for it started at, and the position after it. A
    // keyword inside parentheses belongs to a subquery, not to the statement.
    struct THit {
        int Line = -1, ScanStart = 0, After = 0;
        AnsiString Word;
    };
    // Depth starts at 0 in each call and is carried from line to line, so the starting point must
    // lie outside parentheses. A closing parenthesis without an opening one does not take it below
    // 0. A Line of -1 in the answer means that no keyword was found.
    auto FindKeyword = [&](int FromLine, int FromPos) {
        THit Hit;
        int Depth = 0;
        for (int L = FromLine; L < SQL->Count(); ++L) {
            AnsiString Text = AnsiUpperCase(SQL->Strings(L));
            int Pos = L == FromLine ? FromPos : 1;
            for (;;) {
                int Start = Pos;
                AnsiString T = ScanFilterToken(Text, Pos);
                if (T.empty()) break;
                if (T == "(") ++Depth;
                else if (T == ")" && Depth > 0) --Depth;
                else if (Depth == 0 && IsKeyword(T)) return THit{L, Start, Pos, T};
            }
        }
        return Hit;
    };
    THit Clause = FindKeyword(0, 1);
    if (Clause.Line < 0) {
        SQL->Add("Where");
        for (int I = 0; I < Lines->Count(); ++I) SQL->Add(Lines->Strings(I));
    } else if (Clause.Word != "WHERE") {
        const AnsiString Line = SQL->Strings(Clause.Line);
        // In "select * from t order by n" the scan has passed ORDER with After at 22, so the
        // keyword starts at 22 - 5 = 17. The 16 characters before it are trimmed to "select * from
        // t", and "order by n" moves to a line of its own.
        const int KeywordStart = Clause.After - int(Clause.Word.size());  // 1-based
        AnsiString Before = Line.substr(0, size_t(std::max(0, KeywordStart - 1)));
        TrimLeadingChars(Before, BlanksAndTabs);
        TrimTrailingChars(Before, BlanksAndTabs);
        int At = Clause.Line;
        // When the clause already begins its line, "Where" is inserted above and the line stays
        // whole. Otherwise the line is divided, and At moves on to the inserted "Where" so that
        // the conditions land directly below it in both cases.
        if (Before.empty()) {
            SQL->Insert(At, "Where");
        } else {
            SQL->SetStrings(At, Before);
            SQL->Insert(++At, "Where");
            SQL->Insert(At + 1, Line.substr(size_t(KeywordStart - 1)));
        }
        for (int I = 0; I < Lines->Count(); ++I) SQL->Insert(At + 1 + I, Lines->Strings(I));
    } else {
        // Looks for the clause that ends the WHERE. With "where a=1 order by n" on one line, the
        // cut falls right behind a=1, and " order by n" becomes a line after the new conditions.
        THit End = FindKeyword(Clause.Line, Clause.After);
        int CutLine = End.Line;
        size_t Cut;
        // Nothing follows the WHERE, so the conditions go behind the last line, and Rest is empty.
        if (CutLine < 0) {
            CutLine = SQL->Count() - 1;
            Cut = SQL->Strings(CutLine).size();
        } else {
            Cut = size_t(End.ScanStart - 1);
        }
        const AnsiString Line = SQL->Strings(CutLine);
        AnsiString Head = Line.substr(0, Cut), Rest = Line.substr(Cut);
        int At = CutLine;
        // If only blanks precede the clause, the line is removed and "And" takes its index;
        // otherwise its first part stays and At moves one further.
        if (Trimmed(Head).empty()) SQL->Delete(At);
        else SQL->SetStrings(At++, Head);
        SQL->Insert(At++, "And");
        for (int I = 0; I < Lines->Count(); ++I) SQL->Insert(At++, Lines->Strings(I));
        if (!Rest.empty()) SQL->Insert(At, Rest);
    }
    // The parameters are put back on failure too, before the exception goes on to the caller.
    try {
        AssignStringsProp(Owner, SQL.get(), PropName);
    } catch (...) {
        if (SavedParams) AssignParamsProp(DataSet, SavedParams.get());
        throw;
    }
    if (SavedParams) AssignParamsProp(DataSet, SavedParams.get());
}

// The order is fixed: read the statement, close, put back the statement of before the first
// search, add the conditions, let OnExecuteSQL have its say, open. With no criteria
// InsertWhereLines changes nothing, so the data set opens with the saved statement unrestricted.
void TwwFilterDialog::RewriteSQL() {
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSet) return;
    TComponent* Owner = GetSQLOwner(DataSet);
    const AnsiString PropName = GetSQLPropertyName();
    auto SQL = std::make_unique<TStringList>();
    const bool HasText = ReadSQLText(Owner, PropName, SQL.get());
    // Closing is part of the rewriting. While FGuard is set DataSetActiveChanged ignores it; the
    // flag is also cleared when closing fails, because a flag left set would hide later closings
    // by the user.
    FGuard = true;
    try {
        DataSet->Close();
    } catch (...) {
        FGuard = false;
        throw;
    }
    FGuard = false;
    if (HasText) {
        // The first run saves the statement, later runs start from the saved one. Without this a
        // second search would be added to the conditions of the first and could only narrow its
        // result.
        if (FOriginalSQL->Count() > 0) AssignStringsProp(Owner, FOriginalSQL.get(), PropName);
        else FOriginalSQL->Assign(SQL.get());
    }
    auto Lines = std::make_unique<TStringList>();
    if (!BuildSQLLines(Lines.get())) return;
    if (HasText) InsertWhereLines(Lines.get());
    // Called when the statement is complete but not yet open, so a handler can still set
    // parameters or change the text.
    if (dynamic_cast<TQuery*>(DataSet) && Assigned(OnExecuteSQL)) OnExecuteSQL(FForm, DataSet);
    try {
        DataSet->Open();
    } catch (...) {
        // Read again from the data set, so the box shows the statement that failed, including
        // changes made by a handler. The exception goes on afterwards.
        ReadSQLText(Owner, PropName, SQL.get());
        AnsiString Text = "Unable to Execute SQL:\r";
        for (int I = 0; I < SQL->Count(); ++I) Text += SQL->Strings(I) + "\r";
        MessageDlg(Text, mtWarning, {mbOK}, 0);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Local filtering
// ---------------------------------------------------------------------------

bool TwwFilterDialog::BuildFilterLines(TDataSet* DataSet, TStrings* Lines) {
    // The counterpart of BuildSQLLines for the data set's Filter text. It takes fields from the
    // data set instead of the catalog, writes names in brackets when so configured, and takes its
    // wildcard from the options. A criterion that has no form in an expression is left out and
    // neither counts nor connects.
    Lines->Clear();
    TwwFilterPropertyOptions* P = FFilterPropertyOptions.get();
    bool First = true;
    for (TwwFieldInfo& Info : FFieldInfo) {
        ResolveFieldName(Info);
        TField* Field = DataSet->FindField(Info.FieldName);
        AnsiString Column = P->UseBracketsAroundFields() ? "[" + Info.FieldName + "]" : Info.FieldName;
        if (!Field) {
            MessageDlg("Field Name not found in referenced tables. \r" + Column, mtWarning, {mbOK}, 0);
            return false;
        }
        const TFieldType Type = Field->DataType();
        // The callback alone judges blobs, lookups and calculated fields.
        if (Field->IsBlob() || IsCalcOrLookupField(Field)) continue;
        std::vector<AnsiString> Own;
        if (Info.MatchType == fdMatchRange) {
            const bool Text = Type == ftString || Type == ftFixedChar || Type == ftWideString;
            const bool Dates = Type == ftDate || Type == ftTime || Type == ftDateTime;
            const bool Number = IsTypedForRange(Type);
            auto Bound = [&](AnsiString B, bool Upper) {
                // Same sequence as for the statement: pad, date text, OnEncodeValue, quotes. The
                // difference is in the literal, which is put in single quotes here with inner
                // single quotes doubled.
                if (Text && Upper) B = ExtendUpperBound(B, Field->Size());
                TDateTime V;
                if (Dates && TryStrToDateTime(B, V))
                    B = Type == ftDate   ? SQLDateText(V, Type, Info.FieldName)
                        : Type == ftTime ? SQLTimeText(V, Type, Info.FieldName)
                                         : SQLDateTimeText(V, Type, Info.FieldName);
                if (Assigned(OnEncodeValue)) OnEncodeValue(Type, Column, B);
                if (Number) return NumberOrLiteral(B, true);
                return "'" + Doubled(B, '\'') + "'";
            };
            if (Text || Dates || Number) {
                if (!Info.MinValue.empty())
                    Own.push_back("(" + Column + " >= " + Bound(Info.MinValue, false) + ")");
                if (!Info.MaxValue.empty()) {
                    if (!Info.MinValue.empty()) Own.push_back(" and");
                    Own.push_back("(" + Column + " <= " + Bound(Info.MaxValue, true) + ")");
                }
            }
            // The connector is added after the bounds have been made, so a type without range
            // conditions leaves no lone "and".
            if (!Own.empty()) Own.insert(Own.begin(), Connector(First, false));
        } else if (Info.MatchType == fdMatchStart || Info.MatchType == fdMatchAny ||
                   Info.MatchType == fdMatchExact) {
            const AnsiString Operator = FindValueOperator(Info.FilterValue);
            AnsiString Value = Info.FilterValue;
            AnsiString Col = Column;
            // The upper-case function is used only where LIKE is in use and the data set's filter
            // language is said to know it; in other cases column and value stay as they are and
            // the data set's own comparison decides about case.
            if (P->UseLikeOperator() && P->LikeSupportsUpperKeyword() && !Info.CaseSensitive &&
                !IsUncasedType(Type)) {
                Col = (FSQLUpperString.empty() ? AnsiString("Upper") : FSQLUpperString) + "(" + Column + ")";
                Value = AnsiUpperCase(Value);
            }
            const AnsiString Text =
                JoinConditions(Value, Operator, [&](AnsiString Piece, AnsiString& Condition) {
                    if (AnsiSameText(Piece, FFieldOperators->NullChar())) {
                        Condition = Col + " is NULL";
                    } else {
                        // Without LIKE the pattern is an equality with "*": a start match on "Sm"
                        // gives [NAME]='Sm*'. With LIKE and "%" as the configured character it
                        // gives [NAME] like 'Sm%'.
                        const AnsiString Wild =
                            P->UseLikeOperator() ? P->LikeWildcardChar() : AnsiString("*");
                        if (Info.MatchType == fdMatchStart) Piece += Wild;
                        else if (Info.MatchType == fdMatchAny) Piece = Wild + Piece + Wild;
                        // Comes before the cut and the quoting, so a text that a handler makes
                        // longer is still cut to the field and one with quotes is still doubled.
                        if (Assigned(OnEncodeValue)) OnEncodeValue(Type, Col, Piece);
                        // Cut to the field's width before the quotes are doubled: a cut
                        // between the two would leave one alone and end the literal early.
                        if (dynamic_cast<TStringField*>(Field) && Field->Size() > 0 &&
                            int(Piece.size()) > Field->Size())
                            Piece.resize(size_t(Field->Size()));
                        // A start match that fills the field loses its wildcard in the cut:
                        // "Smith*" in a field of 5 becomes 'Smith'. Nothing can follow a value of
                        // full width, so the meaning stays the same.
                        const AnsiString Literal = "'" + Doubled(Piece, '\'') + "'";
                        if (IsUnquotedNumberType(Type)) {
                            Condition = Col + "=" + NumberOrLiteral(Piece, true);
                        } else if (DateCondition(Col, Type, Piece, Info.FieldName, Condition)) {
                        } else if (Info.MatchType == fdMatchExact) {
                            Condition = Col + "=" + Literal;
                        } else if (P->UseLikeOperator()) {
                            Condition = Col + " like " + Literal;
                        } else if (Info.MatchType == fdMatchStart) {
                            Condition = Col + "=" + Literal;
                        } else {
                            // A match anywhere has no form without LIKE: the callback judges it.
                            return false;
                        }
                    }
                    return true;
                });
            if (!Text.empty()) {
                Own.push_back(Connector(First, Info.NonMatching));
                Own.push_back(Text);
            }
        }
        AddCriterionLines(Lines, Own, First);
    }
    return true;
}

// A blank before each line keeps the last word of one from running into the first word of the
// next. No lines give an empty text.
AnsiString TwwFilterDialog::FilterExpression(TStrings* Lines) {
    AnsiString Text;
    for (int I = 0; I < Lines->Count(); ++I) Text += " " + Lines->Strings(I);
    return Text;
}

// Sets the Filter text and opens the data set. If that fails, the filter is emptied, the data set
// is opened without it, the text is shown and false tells ApplyLocalFilter to stop.
bool TwwFilterDialog::ApplyFilterExpression(TDataSet* DataSet) {
    auto Lines = std::make_unique<TStringList>();
    if (!BuildFilterLines(DataSet, Lines.get())) return true;
    const AnsiString Expression = FilterExpression(Lines.get());
    TCursor Saved = Screen->Cursor();
    try {
        Screen->SetCursor(crHourGlass);
        FGuard = true;
        // Filtering is off while the text changes, so the new expression takes effect in one step
        // when it is switched on again.
        DataSet->SetFiltered(false);
        DataSet->SetFilter(Expression);
        DataSet->SetFiltered(true);
        // Removes the callback of an earlier search before the data set is opened;
        // ApplyLocalFilter installs it again after the expression has been accepted.
        if (FFilterPropertyOptions->DatasetFilterType() == fdUseBothFilterTypes)
            InstallCallback(DataSet, false);
        DataSet->Open();
        FGuard = false;
        Screen->SetCursor(Saved);
    } catch (const std::exception&) {
        Screen->SetCursor(Saved);
        // A second failure is swallowed on purpose of order: the box about the first one must
        // still be shown. FGuard stays set until this attempt is over.
        try {
            DataSet->SetFiltered(false);
            DataSet->SetFilter("");
            DataSet->Open();
        } catch (const std::exception&) {
        }
        FGuard = false;
        AnsiString Text = "Unable to Execute Filter:\r";
        for (int I = 0; I < Lines->Count(); ++I) Text += Lines->Strings(I) + "\r";
        MessageDlg(Text, mtWarning, {mbOK}, 0);
        return false;
    }
    return true;
}

// Takes the old callback away in either case and installs a new one when On is set. A handler the
// data set already had is replaced, not chained. The lambdas refer to this dialog, so it has to
// live as long as the callback is installed.
void TwwFilterDialog::InstallCallback(TDataSet* DataSet, bool On) {
    FCallbackOn = On;
    DummyForm()->Forget();
    if (auto* Table = dynamic_cast<TwwTable*>(DataSet)) {
        Table->SetOnFilter(nullptr);
        if (On)
            Table->SetOnFilter([this](TwwTable* T, bool& Accept) { Accept = DummyForm()->FilterRecord(T); });
        return;
    }
    DataSet->OnFilterRecord = nullptr;
    if (On)
        DataSet->OnFilterRecord = [this](TDataSet* D, bool& Accept) {
            Accept = DummyForm()->FilterRecord(D);
        };
}

// Lets an index do part of the work by setting a range for the first criterion that can use one;
// after that it returns. A table linked to a master is left alone. Only a range set here earlier
// is removed, which FRangeApplied keeps track of.
void TwwFilterDialog::ApplyIndexRange(TDataSet* DataSet) {
    auto* Table = dynamic_cast<TwwTable*>(DataSet);
    if (!Table || GetMasterSource(Table)) return;
    if (FRangeApplied) {
        FGuard = true;
        Table->ClearRange();
        FGuard = false;
        FRangeApplied = false;
    }
    if (FFilterOptimization == fdNone) return;
    for (TwwFieldInfo& Info : FFieldInfo) {
        ResolveFieldName(Info);
        // A negated value or one with several pieces does not describe a single stretch of an
        // index, so such criteria are left to the callback.
        if (Info.NonMatching || !FindValueOperator(Info.FilterValue).empty()) continue;
        TField* Field = Table->FindField(Info.FieldName);
        if (!Field) continue;
        if (FFilterOptimization == fdUseActiveIndex) {
            // With fdUseActiveIndex the index is not changed: the criterion must be on its first
            // field, and without an index in use no criterion can qualify.
            if (Table->IndexName().empty() && Table->IndexFieldNames().empty()) return;
            if (!AnsiSameText(Table->GetFirstIndexField(), Info.FieldName)) continue;
        } else {
            const bool Range = Info.MatchType == fdMatchRange;
            // A value criterion asks first with its own case setting and then with the opposite
            // one; a range asks with false and then true. The answer "?" means that no index fits,
            // and the next criterion is tried.
            AnsiString Index =
                Table->GetIndexNameForFields(Info.FieldName, Range ? false : Info.CaseSensitive);
            if (Index == "?")
                Index = Table->GetIndexNameForFields(Info.FieldName, Range ? true : !Info.CaseSensitive);
            if (Index == "?") continue;
            Table->SetIndexName(Index);
        }
        const bool IsText = Field->DataType() == ftString || Field->DataType() == ftFixedChar ||
                            Field->DataType() == ftWideString;
        AnsiString Low, High;
        // An exact match uses the same key at both ends. A start match on "Sm" in a text field of
        // 5 runs from "Sm" to "Smzzz" with the default pad character. In a range either end may be
        // empty.
        if (Info.MatchType == fdMatchExact && !Info.FilterValue.empty()) {
            Low = High = Info.FilterValue;
        } else if (Info.MatchType == fdMatchStart && !Info.FilterValue.empty() && IsText) {
            Low = Info.FilterValue;
            High = ExtendUpperBound(Info.FilterValue, Field->Size());
        } else if (Info.MatchType == fdMatchRange && (!Info.MinValue.empty() || !Info.MaxValue.empty())) {
            Low = Info.MinValue;
            if (!Info.MaxValue.empty())
                High = IsText ? ExtendUpperBound(Info.MaxValue, Field->Size()) : Info.MaxValue;
        } else {
            continue;
        }
        FGuard = true;
        // FGuard must be cleared on failure as well; left set, it would make DataSetActiveChanged
        // ignore the next real closing.
        try {
            // Without an upper bound only the starting key is given, so the range is left open at
            // its end.
            if (High.empty()) Table->SetRangeFromKey({Low});
            else Table->SetRange({Low}, {High});
        } catch (...) {
            FGuard = false;
            throw;
        }
        FGuard = false;
        FRangeApplied = true;
        return;
    }
}

// The setting selects the means: the expression alone, the expression followed by the callback, or
// the callback alone. An expression that failed stops here, since the data set has already been
// opened without a filter.
void TwwFilterDialog::ApplyLocalFilter() {
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSet) return;
    const TwwDatasetFilterType Kind = FFilterPropertyOptions->DatasetFilterType();
    if (Kind == fdUseFilterProp || Kind == fdUseBothFilterTypes) {
        if (!ApplyFilterExpression(DataSet)) return;
        if (Kind == fdUseFilterProp) return;
    }
    if (!DataSet->Active()) DataSet->Open();
    // The old callback is off while the range is changed, so records are not judged by it during
    // that step.
    InstallCallback(DataSet, false);
    ApplyIndexRange(DataSet);
    // With an empty list and this option, filtering ends here, with the callback removed. Without
    // the option the callback is installed even when there are no criteria.
    if (FFieldInfo.empty() && FOnFilterOptions.Contains(fdClearWhenNoCriteria)) {
        DataSet->SetFiltered(false);
        return;
    }
    InstallCallback(DataSet, true);
    const bool HasOnFilter = IsPublishedProp(DataSet, "OnFilter");
    if (!HasOnFilter || DataSet->IsClassNamed("TClientDataSet")) {
        FGuard = true;
        // Switched off and then on, so that there is a change even if Filtered was already true. A
        // data set that publishes OnFilter is not switched here, apart from a TClientDataSet.
        DataSet->SetFiltered(false);
        DataSet->SetFiltered(true);
        FGuard = false;
    }
}

// Chooses the way by the data set first and the method second: one without a statement is filtered
// locally whatever FFilterMethod says. Of the others, fdByFilter goes the local way and both query
// methods rewrite the statement.
void TwwFilterDialog::ApplyFilter() {
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSet) return;
    // Repaints the owner before the work starts, so the area the modal form covered does not stay
    // blank while records are read.
    if (auto* Owner = dynamic_cast<TCustomForm*>(this->Owner())) Owner->Update();
    SetFilterEnabled(DataSet, true);
    if (!dynamic_cast<TQuery*>(DataSet) && !IsPublishedProp(GetSQLOwner(DataSet), GetSQLPropertyName())) {
        ApplyLocalFilter();
        return;
    }
    if (FFilterMethod == fdByFilter) {
        if (TCustomForm* Form = GetOwnerFormOf(this)) Form->Update();
        ApplyLocalFilter();
    } else {
        TCursor Saved = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
        try {
            RewriteSQL();
        } catch (...) {
            Screen->SetCursor(Saved);
            throw;
        }
        Screen->SetCursor(Saved);
    }
}

// Replaces the list and applies it. Criteria must not be FFieldInfo itself, which is emptied
// before Criteria is read; Execute passes the form's own copy. A display name that matches a
// field's label sets the field name, otherwise the name given is kept.
void TwwFilterDialog::ApplyCriteria(const TwwFieldInfoList& Criteria) {
    TDataSet* DataSet = GetPrimaryDataSet();
    FFieldInfo.clear();
    for (TwwFieldInfo Info : Criteria) {
        if (DataSet) {
            AnsiString Name = FieldNameByDisplayLabel(DataSet, Info.DisplayName);
            if (!Name.empty()) Info.FieldName = Name;
        }
        FFieldInfo.push_back(Info);
    }
    ApplyFilter();
}

bool TwwFilterDialog::RecordAccepted(TDataSet* DataSet) { return DummyForm()->FilterRecord(DataSet); }

bool TwwFilterDialog::CriterionAccepts(TDataSet* DataSet, TwwFieldInfo& Info) {
    return DummyForm()->CriterionAccepts(DataSet, Info);
}
// True means the user confirmed, not that records were found or that anything changed. False
// covers a missing data set, a closed one under local filtering, and cancelling.
bool TwwFilterDialog::Execute() {
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSource() || !DataSet) return false;
    // Local filtering works on the records of an open data set, whereas the query methods open it
    // themselves, so the demand is made for fdByFilter alone.
    if (FFilterMethod == fdByFilter && !DataSet->Active()) {
        MessageDlg("Dataset must be active to perform local filtering (FilterMethod=fdByFilter).", mtError,
                   {mbOK}, 0);
        return false;
    }
    // A warning only; the dialog still opens. With equal words FindValueOperator tests the or word
    // first, so such values are read as alternatives.
    if (AnsiSameText(FFieldOperators->OrChar(), FFieldOperators->AndChar()))
        MessageDlg("And and Or Operators have the same value.", mtWarning, {mbOK}, 0);
    const TCursor Saved = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    TwwFilterDlg* F = nullptr;
    bool Ok = false, Changed = false;
    TwwFieldInfoList Working;
    try {
        F = TForm::CreateNew<TwwFilterDlg>(Application);
        FForm = F;
        F->Start(this);
        if (FOptions.Contains(fdSizeable)) F->SetBorderStyle(bsSizeable);
        F->SetCaption(FCaption);
        Screen->SetCursor(Saved);
        Ok = F->ShowModal() == mrOk;
        Changed = F->CriteriaChanged;
        // Copied out before the form is freed, since the list belongs to the form.
        Working = F->Working;
    } catch (...) {
        Screen->SetCursor(Saved);
        FForm = nullptr;
        if (F) F->Free();
        throw;
    }
    // Cleared before the form is freed and before the criteria are applied, so that an event
    // raised from there is not handed a dead form.
    FForm = nullptr;
    F->Free();
    // Confirming without a change does nothing when the filter is already in force, which saves
    // reading the records again. If filtering had been switched off, the same criteria are applied
    // anew.
    if (Ok && (Changed || !GetFilterOptions(DataSet).Contains(ofoEnabled))) ApplyCriteria(Working);
    return Ok;
}

// ---------------------------------------------------------------------------
// TwwFilterDlg
// ---------------------------------------------------------------------------

ZELMOR_IMPLEMENT_CLASS(TwwFilterDlg, TForm)

namespace {

// Converts from 96 pixels per inch to the screen's: at 144, a value of 22 gives 33.
int Px(int Value) { return MulDiv(Value, Screen->PixelsPerInch(), 96); }

// Creates a control owned by the form, so it is freed with it, and sets the parent last, when name
// and bounds are in place.
template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name, int L, int T0, int W, int H) {
    auto* C = NewComponent<T>(Owner);
    C->SetName(Name);
    C->SetBounds(L, T0, W, H);
    C->SetParent(Parent);
    return C;
}

// A label such as "Last~Name" is listed as "Last Name". Criteria are recorded under the blanked
// form, so names must pass through here before they are compared with the list.
AnsiString Blanked(const AnsiString& Label) { return ReplaceChar(Label, '~', ' '); }

}  // namespace

// Builds the form entirely in code. The captions given here are replaced by ApplyTexts, and the OK
// and Cancel buttons do not exist until Start has run.
TwwFilterDlg::TwwFilterDlg(TComponent* AOwner, TCreateNew Tag) : TForm(AOwner, Tag) {
    SetName("wwFilterDlg");
    SetCaption("Super Search");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Lets the form see keys before the focused control, which KeyDown relies on to move through
    // the field list while an editor has the focus.
    SetKeyPreview(true);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(506);
    SetClientHeight(291);
    Constraints()->SetMinWidth(460);
    Constraints()->SetMinHeight(274);

    FieldListPanel = Make<TPanel>(this, this, "FieldListPanel", 0, 0, 185, 291);
    FieldListPanel->SetAlign(alLeft);
    FieldListPanel->SetCaption("");
    FieldListPanel->SetBevelOuter(bvNone);
    FieldsLbl = Make<TLabel>(this, FieldListPanel, "FieldsLbl", 8, 4, 100, 13);
    FieldsLbl->SetCaption("Fields");
    FieldTabSet = Make<TTabControl>(this, FieldListPanel, "FieldTabSet", 8, 20, 170, 200);
    // The tab order carries meaning: index 0 lists the fields, index 1 only those with a
    // criterion. FillFieldList, FormShow and KeyDown go by these numbers.
    FieldTabSet->Tabs()->Add("&All");
    FieldTabSet->Tabs()->Add("&Searched");
    FieldTabSet->SetTabIndex(0);
    FieldTabSet->OnChanging = [this](TObject* S, bool& Allow) { FieldTabSetChanging(S, Allow); };
    FieldsListBox = Make<TListBox>(this, FieldTabSet, "FieldsListBox", 0, 0, 160, 170);
    FieldsListBox->SetAlign(alClient);
    FieldsListBox->OnClick = [this](TObject* S) { FieldsListBoxClick(S); };
    FieldOrder = Make<TRadioGroup>(this, FieldListPanel, "FieldOrder", 8, 224, 170, 60);
    // Item 0 is the one for which FillFieldList sorts by name.
    FieldOrder->Items()->Add("Alpha&betic");
    FieldOrder->Items()->Add("&Logical");
    FieldOrder->OnClick = [this](TObject* S) { FieldOrderClick(S); };

    OKCancelPanel = Make<TPanel>(this, this, "OKCancelPanel", 416, 0, 90, 291);
    OKCancelPanel->SetAlign(alRight);
    OKCancelPanel->SetCaption("");
    OKCancelPanel->SetBevelOuter(bvNone);

    FieldCriteriaPanel = Make<TPanel>(this, this, "FieldCriteriaPanel", 185, 0, 231, 291);
    FieldCriteriaPanel->SetAlign(alClient);
    FieldCriteriaPanel->SetCaption("");
    FieldCriteriaPanel->SetBevelOuter(bvNone);
    FieldCriteria = Make<TLabel>(this, FieldCriteriaPanel, "FieldCriteria", 4, 4, 200, 13);
    ButtonPanel = Make<TPanel>(this, FieldCriteriaPanel, "ButtonPanel", 0, 255, 231, 36);
    ButtonPanel->SetAlign(alBottom);
    ButtonPanel->SetCaption("");
    ButtonPanel->SetBevelOuter(bvNone);
    ViewButton = Make<TButton>(this, ButtonPanel, "ViewButton", 4, 6, 100, 25);
    ViewButton->SetCaption("View Su&mmary");
    ViewButton->OnClick = [this](TObject* S) { ViewButtonClick(S); };
    ClearSearchButton = Make<TButton>(this, ButtonPanel, "ClearSearchButton", 110, 6, 100, 25);
    ClearSearchButton->SetCaption("&New Search");
    ClearSearchButton->SetEnabled(false);
    ClearSearchButton->OnClick = [this](TObject* S) { ClearSearchButtonClick(S); };

    SelectNotebook = Make<TPageControl>(this, FieldCriteriaPanel, "SelectNotebook", 2, 20, 227, 230);
    SelectNotebook->SetTabPosition(tpBottom);
    TabSheet1 = NewComponent<TTabSheet>(this);
    TabSheet1->SetName("TabSheet1");
    TabSheet1->SetCaption("By &Value");
    TabSheet1->SetPageControl(SelectNotebook);
    TabSheet2 = NewComponent<TTabSheet>(this);
    TabSheet2->SetName("TabSheet2");
    TabSheet2->SetCaption("By &Range");
    TabSheet2->SetPageControl(SelectNotebook);

    FieldValueLbl = Make<TLabel>(this, TabSheet1, "FieldValueLbl", 4, 4, 150, 13);
    FieldValueLbl->SetCaption("Field Value");
    FilterValueEdit = Make<TwwDBEdit>(this, TabSheet1, "FilterValueEdit", 4, 20, 150, 21);
    FilterValueEdit->OnChange = [this](TObject* S) { ControlChange(S); };
    // Lies exactly over FilterValueEdit. Load shows one of the two and points FValueControl at it.
    FilterValueCombo = Make<TwwDBComboBox>(this, TabSheet1, "FilterValueCombo", 4, 20, 150, 21);
    FilterValueCombo->SetVisible(false);
    FilterValueCombo->OnChange = [this](TObject* S) { ControlChange(S); };
    FilterValueClearButton = Make<TButton>(this, TabSheet1, "FilterValueClearButton", 158, 20, 50, 21);
    FilterValueClearButton->SetCaption("Clear");
    FilterValueClearButton->SetEnabled(false);
    FilterValueClearButton->OnClick = [this](TObject*) { SetValueText(""); };
    MatchTypeGroup = Make<TRadioGroup>(this, TabSheet1, "MatchTypeGroup", 4, 46, 204, 72);
    MatchTypeGroup->SetCaption("Search Type");
    // Commit and Load translate by position: 0 is exact, 1 is at the beginning, 2 is anywhere.
    // FormShow may delete the last one, so it has to stay last.
    MatchTypeGroup->Items()->Add("&Exact Match");
    MatchTypeGroup->Items()->Add("&Partial Match at Beginning");
    MatchTypeGroup->Items()->Add("Partial Match Any&where");
    Panel1 = Make<TPanel>(this, TabSheet1, "Panel1", 4, 122, 204, 41);
    Panel1->SetCaption("");
    Panel1->SetBevelOuter(bvNone);
    CaseSensitive = Make<TCheckBox>(this, Panel1, "CaseSensitive", 4, 3, 190, 17);
    CaseSensitive->SetCaption("Case Sensitive");
    Nonmatching = Make<TCheckBox>(this, Panel1, "Nonmatching", 4, 21, 190, 17);
    Nonmatching->SetCaption("Non-matching records");

    StartingRangeLbl = Make<TLabel>(this, TabSheet2, "StartingRangeLbl", 4, 4, 150, 13);
    StartingRangeLbl->SetCaption("Starting Range");
    MinValueEdit = Make<TEdit>(this, TabSheet2, "MinValueEdit", 4, 20, 150, 21);
    MinValueEdit->OnChange = [this](TObject* S) { ControlChange(S); };
    // Shares its place with MinValueEdit; ChooseRangeControls shows one of them according to the
    // field's type. The upper bound is arranged in the same way.
    MinDateEdit = Make<TwwDBDateTimePicker>(this, TabSheet2, "MinDateEdit", 4, 20, 150, 21);
    MinDateEdit->SetVisible(false);
    MinDateEdit->OnChange = [this](TObject* S) { ControlChange(S); };
    MinValueClearButton = Make<TButton>(this, TabSheet2, "MinValueClearButton", 158, 20, 50, 21);
    MinValueClearButton->SetCaption("Clear");
    MinValueClearButton->SetEnabled(false);
    MinValueClearButton->OnClick = [this](TObject*) { SetRangeText(false, ""); };
    EndingRangeLbl = Make<TLabel>(this, TabSheet2, "EndingRangeLbl", 4, 48, 150, 13);
    EndingRangeLbl->SetCaption("Ending Range");
    MaxValueEdit = Make<TEdit>(this, TabSheet2, "MaxValueEdit", 4, 64, 150, 21);
    MaxValueEdit->OnChange = [this](TObject* S) { ControlChange(S); };
    MaxDateEdit = Make<TwwDBDateTimePicker>(this, TabSheet2, "MaxDateEdit", 4, 64, 150, 21);
    MaxDateEdit->SetVisible(false);
    MaxDateEdit->OnChange = [this](TObject* S) { ControlChange(S); };
    MaxValueClearButton = Make<TButton>(this, TabSheet2, "MaxValueClearButton", 158, 64, 50, 21);
    MaxValueClearButton->SetCaption("Clear");
    MaxValueClearButton->SetEnabled(false);
    MaxValueClearButton->OnClick = [this](TObject*) { SetRangeText(true, ""); };

    // Set here so that the three pointers are valid before the first field is loaded.
    FValueControl = FilterValueEdit;
    FMinControl = MinValueEdit;
    FMaxControl = MaxValueEdit;
    // Each caption's underlined letter goes to the control that now takes its value.
    FieldValueLbl->SetFocusControl(FValueControl);
    StartingRangeLbl->SetFocusControl(FMinControl);
    EndingRangeLbl->SetFocusControl(FMaxControl);
    OnShow = [this](TObject* S) { FormShow(S); };
    // The notebook is sized by hand to leave room for the button panel. At the initial 231 by 291
    // this gives a width of 227 and a height of 291 - 20 - 36 - 5 = 230, the bounds it was created
    // with.
    FieldCriteriaPanel->OnResize = [this](TObject*) {
        SelectNotebook->SetBounds(
            SelectNotebook->Left(), SelectNotebook->Top(), FieldCriteriaPanel->Width() - 4,
            FieldCriteriaPanel->Height() - SelectNotebook->Top() - ButtonPanel->Height() - 5);
    };
}

// Has to run before the form is shown. Working is a copy, so cancelling leaves the dialog's
// criteria as they were. The catalog is rebuilt here, before the list takes pointers to its
// entries, and must not be rebuilt while the form is open.
void TwwFilterDlg::Start(TwwFilterDialog* D) {
    Dialog = D;
    DataSet = D->GetPrimaryDataSet();
    Working = D->FieldInfo();
    FCurrent = nullptr;
    D->RebuildFieldCatalog();
    OKBtn = CreateDialogButton(this, bkOK);
    OKBtn->SetParent(OKCancelPanel);
    // The button does not close the form by itself: OKBtnClick sets the result once Commit has
    // accepted the input.
    OKBtn->SetModalResult(mrNone);
    OKBtn->SetDefault(true);
    OKBtn->SetEnabled(false);
    OKBtn->SetBounds(Px(7), Px(22), OKBtn->Width(), OKBtn->Height());
    OKBtn->SetTabOrder(2);
    OKBtn->OnClick = [this](TObject* S) { OKBtnClick(S); };
    OKBtn->SetVisible(true);
    CancelBtn = CreateDialogButton(this, bkCancel);
    CancelBtn->SetParent(OKCancelPanel);
    CancelBtn->SetBounds(Px(7), Px(62), CancelBtn->Width(), CancelBtn->Height());
    CancelBtn->SetTabOrder(3);
    CancelBtn->SetVisible(true);
}

// Tells which fields take input that must convert and get restricted match types. The comparison
// from ftSmallint to ftBCD relies on the order of the enumeration. Time fields count only when the
// statement is rewritten. Null answers false.
bool TwwFilterDlg::IsTypedField(const TwwDBFieldInfo* E) const {
    if (!E) return false;
    const TFieldType T = E->DataType;
    return (T >= ftSmallint && T <= ftBCD) || T == ftDate || T == ftDateTime || T == ftAutoInc ||
           (T == ftTime && Dialog->FilterMethod() == fdByQueryModify);
}

// For a combo box with a map list the stored value is returned, not the text on display, so
// criteria hold what the field holds.
AnsiString TwwFilterDlg::ValueText() const {
    if (FValueControl == FilterValueCombo) {
        AnsiString Text = FilterValueCombo->Text();
        return FilterValueCombo->MapList() ? FilterValueCombo->DisplayToValue(Text) : Text;
    }
    return FilterValueEdit->Text();
}

// The reverse of ValueText: a stored value is turned into its display text before it is put into a
// mapped combo box.
void TwwFilterDlg::SetValueText(const AnsiString& Text) {
    if (FValueControl == FilterValueCombo)
        FilterValueCombo->SetText(FilterValueCombo->MapList() ? FilterValueCombo->ValueToDisplay(Text)
                                                              : Text);
    else FilterValueEdit->SetText(Text);
}

// The bound as text. A date-time editor is read as a date, with the time added for date-time
// fields if it is not midnight. For the upper bound a midnight the user wrote out is kept too,
// recognised by the time separator in the text, because a date alone and a date with 0:00 are
// different upper limits.
AnsiString TwwFilterDlg::RangeText(bool Upper) const {
    auto* Picker = dynamic_cast<TwwDBDateTimePicker*>(RangeControl(Upper));
    if (!Picker) return RangeControl(Upper)->Text();
    // An empty editor means no bound, so this is settled before the editor's date is asked for.
    if (Trim(Picker->Text()).empty()) return {};
    const TDateTime Date = Picker->Date();
    const TDateTime Time = Picker->Time();
    bool WithTime = false;
    if (FCurrent && FCurrent->DataType == ftDateTime)
        WithTime = Upper
                       ? Time != 0 || Picker->Text().find(FormatSettings().TimeSeparator) != AnsiString::npos
                       : Time != 0;
    return WithTime ? DateToStr(Date) + " " + TimeToStr(Time) : DateToStr(Date);
}

void TwwFilterDlg::SetRangeText(bool Upper, const AnsiString& Text) {
    auto* Picker = dynamic_cast<TwwDBDateTimePicker*>(RangeControl(Upper));
    if (!Picker) {
        RangeControl(Upper)->SetText(Text);
        return;
    }
    TDateTime Value = 0;
    // Empty text and text that does not read as a date both end as 0, which clears what the
    // previous field left behind.
    if (Trim(Text).empty() || !TryStrToDateTime(Trim(Text), Value)) Value = 0;
    Picker->SetDateTime(Value);
}

// Keeps four things in step: the pointers FMinControl and FMaxControl, the visible editors, the
// editors' data type and the labels' shortcut targets. It depends on FCurrent and so must run
// before bounds are written. Time fields use the plain editors, as does a form without a current
// field.
void TwwFilterDlg::ChooseRangeControls() {
    const TFieldType T = FCurrent ? FCurrent->DataType : ftUnknown;
    const bool Pickers =
        (T == ftDate || T == ftDateTime) && !Dialog->Options().Contains(fdDisableDateTimePicker);
    if (Pickers) {
        // Both editors edit what the field holds: a date, or a date and a time.
        const TwwDTEditDataType Kind = T == ftDateTime ? wwDTEdtDateTime : wwDTEdtDate;
        MinDateEdit->SetUnboundDataType(Kind);
        MaxDateEdit->SetUnboundDataType(Kind);
    }
    FMinControl = Pickers ? static_cast<TCustomEdit*>(MinDateEdit) : MinValueEdit;
    FMaxControl = Pickers ? static_cast<TCustomEdit*>(MaxDateEdit) : MaxValueEdit;
    StartingRangeLbl->SetFocusControl(FMinControl);
    EndingRangeLbl->SetFocusControl(FMaxControl);
    MinDateEdit->SetVisible(Pickers);
    MaxDateEdit->SetVisible(Pickers);
    MinValueEdit->SetVisible(!Pickers);
    MaxValueEdit->SetVisible(!Pickers);
}

// Criteria are found by the display name, ignoring case, so there is at most one that can be
// edited for a label. The index holds until Working is changed.
int TwwFilterDlg::FindCriterion(const AnsiString& DisplayName) const {
    for (size_t I = 0; I < Working.size(); ++I)
        if (AnsiSameText(Working[I].DisplayName, DisplayName)) return int(I);
    return -1;
}

void TwwFilterDlg::FillFieldList() {
    const AnsiString Keep = FieldsListBox->ItemIndex() >= 0
                                ? FieldsListBox->Items()->Strings(FieldsListBox->ItemIndex())
                                : AnsiString();
    FieldsListBox->Items()->Clear();
    FItems.clear();
    const bool Searched = FieldTabSet->TabIndex() == 1;
    std::vector<std::pair<AnsiString, const TwwDBFieldInfo*>> Rows;
    auto Add = [&](const AnsiString& Name, const TwwDBFieldInfo* E) {
        AnsiString Shown = Blanked(Name);
        // The first field with a label gets the row and later ones are left out, since criteria
        // are identified by their label and could not be told apart.
        for (auto& R : Rows)
            if (R.first == Shown) return;
        if (Searched && FindCriterion(Shown) < 0) return;
        Rows.push_back({Shown, E});
    };
    TwwDBFieldInfoList& Catalog = Dialog->FieldCatalog();
    if (Dialog->SelectedFields()->Count() > 0) {
        for (int I = 0; I < Dialog->SelectedFields()->Count(); ++I) {
            AnsiString Line = Dialog->SelectedFields()->Strings(I);
            size_t Semi = Line.find(';');
            // "LAST;Last Name" lists the field LAST as "Last Name". A line without a semicolon is
            // a field name alone and keeps the catalog's label. A name the catalog does not have
            // adds no row.
            AnsiString Name = Line.substr(0, Semi),
                       Display = Semi == AnsiString::npos ? "" : Line.substr(Semi + 1);
            for (TwwDBFieldInfo& E : Catalog)
                if (AnsiSameText(E.FieldName, Name)) {
                    // Changes the catalog entry itself, so the label given here is also found by
                    // later readers of the catalog.
                    if (!Display.empty()) E.DisplayLabel = Display;
                    Add(E.DisplayLabel, &E);
                    break;
                }
        }
    } else {
        for (TwwDBFieldInfo& E : Catalog)
            if (IsSearchableFieldType(E.DataType)) Add(E.DisplayLabel, &E);
    }
    // In the other order the rows stay as they came, from SelectedFields or from the catalog. The
    // sort is stable, so names that compare equal keep that sequence.
    if (FieldOrder->ItemIndex() == 0)
        std::stable_sort(Rows.begin(), Rows.end(),
                         [](const auto& A, const auto& B) { return AnsiCompareText(A.first, B.first) < 0; });
    for (auto& R : Rows) {
        FieldsListBox->Items()->Add(R.first);
        FItems.push_back(R.second);
    }
    // If the remembered field is no longer listed, IndexOf gives -1 and nothing is selected.
    FieldsListBox->SetItemIndex(FieldsListBox->Items()->IndexOf(Keep));
}

// Moves the controls' contents into Working as the criterion of FCurrent, and has to run before
// anything changes the current field. False means that the input does not fit the field: its page
// is shown, the focus is set to it and the caller must stay where it is. Without a current field
// it stores nothing and answers true.
bool TwwFilterDlg::Commit() {
    const TwwFilterMatchType Match = MatchTypeGroup->ItemIndex() == 0   ? fdMatchExact
                                     : MatchTypeGroup->ItemIndex() == 2 ? fdMatchAny
                                                                        : fdMatchStart;
    if (FCurrent) {
        const AnsiString Display = FieldCriteria->Caption();
        const bool MappedCombo = FValueControl == FilterValueCombo && FilterValueCombo->MapList();
        // The list may already show the newly clicked field while the controls still hold the old
        // one's values. A refusal moves the selection back to the field being edited.
        auto Reselect = [&] { FieldsListBox->SetItemIndex(FieldsListBox->Items()->IndexOf(Display)); };
        // Text from a mapped combo box stands for a value of its list and is not checked once the
        // form is active.
        if (OnValuePage() && IsTypedField(FCurrent) && !(MappedCombo && FActivated)) {
            const AnsiString Value = ValueText();
            const AnsiString Or = Dialog->FieldOperators()->OrChar();
            const AnsiString Op = Dialog->FindValueOperator(Value);
            for (int Pos = 0; Pos != -1;) {
                AnsiString Piece =
                    Trim(Dialog->NextValuePiece(Value, AnsiSameText(Op, Or) ? Op : AnsiString(), Pos));
                // The null word stands for an empty field and would not convert, so it is let
                // through.
                if (Piece.empty() || AnsiSameText(Piece, Dialog->FieldOperators()->NullChar())) continue;
                if (!TextFitsFieldType(FCurrent->DataType, Piece)) {
                    SelectNotebook->SetActivePage(TabSheet1);
                    if (FValueControl->CanFocus()) FValueControl->SetFocus();
                    FilterValueEdit->SelectAll();
                    Reselect();
                    return false;
                }
            }
        }
        // Both bounds are checked whichever page is in front; a refusal brings the range page
        // forward so that the faulty entry can be seen.
        for (bool Upper : {false, true}) {
            AnsiString Bound = Trim(RangeText(Upper));
            if (!Bound.empty() && !TextFitsFieldType(FCurrent->DataType, Bound)) {
                SelectNotebook->SetActivePage(TabSheet2);
                TCustomEdit* E = RangeControl(Upper);
                if (E->CanFocus()) E->SetFocus();
                E->SelectAll();
                Reselect();
                return false;
            }
        }
        // While the form is being set up nothing is recorded. Afterwards only the page in front
        // counts: a criterion is either a value or a range, and what was typed on the other page
        // is not kept.
        if (FActivated) {
            TwwFieldInfo Info;
            Info.FieldName = FCurrent->FieldName;
            Info.DisplayName = Display;
            bool Empty;
            if (OnValuePage()) {
                Info.MatchType = Match;
                Info.FilterValue = ValueText();
                Info.CaseSensitive = CaseSensitive->Checked();
                Info.NonMatching = Nonmatching->Checked();
                Empty = Info.FilterValue.empty();
            } else {
                Info.MatchType = fdMatchRange;
                Info.MinValue = RangeText(false);
                Info.MaxValue = RangeText(true);
                Empty = Info.MinValue.empty() && Info.MaxValue.empty();
            }
            const int At = FindCriterion(Display);
            // Emptying the controls is how a criterion is removed; an empty entry for a field
            // without a criterion is ignored.
            if (At >= 0 && Empty) {
                Working.erase(Working.begin() + At);
                CriteriaChanged = true;
            } else if (At >= 0) {
                // Compared before it is overwritten, so just passing through a field does not
                // count as a change and Execute can skip applying the same criteria again.
                if (!(Working[size_t(At)] == Info)) CriteriaChanged = true;
                Working[size_t(At)] = Info;
            } else if (!Empty) {
                Working.push_back(Info);
                CriteriaChanged = true;
            }
        }
        ClearSearchButton->SetEnabled(!Working.empty());
    }
    return true;
}

// Shows the selected field with its criterion, or with defaults if it has none. Values of the
// previous field are overwritten, which is why Commit goes first. With no row selected it returns
// and leaves controls and FCurrent alone.
void TwwFilterDlg::Load() {
    const int Item = FieldsListBox->ItemIndex();
    if (Item < 0 || Item >= int(FItems.size())) return;
    // While FLoading is set, changes made to the controls here are not taken for input and do not
    // enable the OK button.
    FLoading = true;
    FCurrent = FItems[size_t(Item)];
    // Comes before SetRangeText, which writes to whichever editors are chosen here.
    ChooseRangeControls();
    const AnsiString Display = FieldsListBox->Items()->Strings(Item);
    const int At = FindCriterion(Display);
    const TwwFieldInfo* Info = At >= 0 ? &Working[size_t(At)] : nullptr;
    CaseSensitive->SetChecked(Info ? Info->CaseSensitive : Dialog->Options().Contains(fdCaseSensitive));
    Nonmatching->SetChecked(Info ? Info->NonMatching : false);
    AnsiString Mask;
    auto List = std::make_unique<TStringList>();
    // The handler can supply a picture mask and a list of values for the field. The list starts
    // empty each time, so values offered for the previous field do not remain.
    if (Assigned(Dialog->OnSelectField)) {
        Dialog->DoSelectField(FCurrent->FieldName, Mask, List.get());
        FilterValueEdit->Picture()->SetPictureMask(Mask);
        FilterValueCombo->Picture()->SetPictureMask(Mask);
        FilterValueCombo->Items()->Assign(List.get());
        FilterValueCombo->SetShowButton(List->Count() > 0);
        FilterValueCombo->SetShowMatchText(List->Count() > 0);
    }
    const TwwFilterMatchType Match = Info ? Info->MatchType : Dialog->DefaultMatchType();
    // The combo box appears when there are values to offer. A match anywhere takes a fragment of
    // text, so it uses the plain editor, with the picture mask off further down.
    const bool Combo = Match != fdMatchAny && FilterValueCombo->Items()->Count() > 0;
    FValueControl = Combo ? static_cast<TWinControl*>(FilterValueCombo) : FilterValueEdit;
    FieldValueLbl->SetFocusControl(FValueControl);
    FilterValueCombo->SetVisible(Combo);
    FilterValueEdit->SetVisible(!Combo);
    FilterValueEdit->SetUsePictureMask(Match != fdMatchAny);
    const int Items = MatchTypeGroup->Items()->Count();
    int Index = Match == fdMatchExact ? 0 : Match == fdMatchAny ? 2 : 1;
    // If FormShow has removed the third choice, index 2 does not exist and the match at the
    // beginning is selected instead.
    MatchTypeGroup->SetItemIndex(Index < Items ? Index : 1);
    // Both pages are written in each case, so the page without a criterion does not show what was
    // entered for another field.
    if (!Info) {
        SetValueText("");
        SetRangeText(false, "");
        SetRangeText(true, "");
    } else if (Info->MatchType == fdMatchRange) {
        SetRangeText(false, Info->MinValue);
        SetRangeText(true, Info->MaxValue);
        SetValueText("");
    } else {
        SetValueText(Info->FilterValue);
        SetRangeText(false, "");
        SetRangeText(true, "");
    }
    FieldCriteria->SetCaption(Display);
    const bool LocalCallback = Dialog->FilterMethod() == fdByFilter &&
                               Dialog->FilterPropertyOptions()->DatasetFilterType() == fdUseOnFilter;
    // Without the record callback and outside a TTable, numbers and dates are offered for exact
    // comparison only: the choice is set to index 0 and locked.
    if (IsTypedField(FCurrent) && !dynamic_cast<TTable*>(DataSet) && !LocalCallback) {
        MatchTypeGroup->SetItemIndex(0);
        MatchTypeGroup->SetEnabled(false);
        CaseSensitive->SetEnabled(false);
    } else {
        MatchTypeGroup->SetEnabled(true);
        CaseSensitive->SetEnabled(true);
        const TFieldType T = FCurrent->DataType;
        // In a statement the case-insensitive form puts the upper-case function around the column.
        // For memo and blob columns the box is checked and locked, so BuildSQLLines leaves the
        // function out.
        if (Dialog->FilterMethod() == fdByQueryModify &&
            (T == ftBlob || T == ftMemo || T == ftOraBlob || T == ftOraClob)) {
            CaseSensitive->SetChecked(true);
            CaseSensitive->SetEnabled(false);
        }
    }
    // Cleared first, because UpdateButtons returns at once while it is set.
    FLoading = false;
    UpdateButtons();
}

// An existing criterion decides the page by its kind; without one DefaultFilterBy does, and its
// smart setting picks the range for numbers and dates but not for Booleans. If the tabs are
// hidden, DefaultFilterBy alone counts. It reads the caption that Load has set, so it follows
// Load.
void TwwFilterDlg::ChoosePage() {
    if (!FCurrent) return;
    const int At = FindCriterion(FieldCriteria->Caption());
    bool Range;
    if (At >= 0) Range = Working[size_t(At)].MatchType == fdMatchRange;
    else if (Dialog->DefaultFilterBy() == fdFilterByRange) Range = true;
    else if (Dialog->DefaultFilterBy() == fdFilterByValue) Range = false;
    else Range = IsTypedField(FCurrent) && FCurrent->DataType != ftBoolean;
    if (!Dialog->Options().Contains(fdShowValueRangeTab))
        Range = Dialog->DefaultFilterBy() == fdFilterByRange;
    SelectNotebook->SetActivePage(Range ? TabSheet2 : TabSheet1);
}

// Store the old field, then show the new one. After a refusal nothing is loaded, so the entry in
// error stays on screen.
bool TwwFilterDlg::CommitAndLoad() {
    if (!Commit()) return false;
    Load();
    return true;
}

void TwwFilterDlg::UpdateButtons() {
    if (FLoading) return;
    FilterValueClearButton->SetEnabled(!ValueText().empty());
    MinValueClearButton->SetEnabled(!FMinControl->Text().empty());
    MaxValueClearButton->SetEnabled(!FMaxControl->Text().empty());
    ClearSearchButton->SetEnabled(!Working.empty() || !ValueText().empty() || !FMinControl->Text().empty() ||
                                  !FMaxControl->Text().empty());
}

// The editors are connected in the constructor and can report a change before Start has created
// the OK button, hence the test.
void TwwFilterDlg::ControlChange(TObject*) {
    UpdateButtons();
    if (!FLoading && OKBtn) OKBtn->SetEnabled(true);
}

// Runs late in FormShow, when the match choices are final, but before DoInitDialog, so a handler
// can still replace these texts.
void TwwFilterDlg::ApplyTexts() {
    TwwFilterDialogIntl* T = DefaultIntl->FilterDialog();
    Font()->SetStyle(DefaultIntl->DialogFontStyle());
    FieldTabSet->Font()->SetStyle(DefaultIntl->DialogFontStyle());
    ViewButton->SetCaption(T->BtnViewSummary());
    ViewButton->SetHint(T->BtnViewSummaryHint());
    ClearSearchButton->SetCaption(T->BtnNewSearch());
    ClearSearchButton->SetHint(T->BtnNewSearchHint());
    FieldOrder->SetCaption(T->FieldOrderLabel());
    FieldOrder->SetHint(T->FieldOrderHint());
    FieldOrder->Items()->SetStrings(0, T->AlphabeticLabel());
    FieldOrder->Items()->SetStrings(1, T->LogicalLabel());
    FieldTabSet->Tabs()->SetStrings(0, T->AllFieldsLabel());
    FieldTabSet->Tabs()->SetStrings(1, T->SearchedFieldsLabel());
    FieldTabSet->SetHint(T->AllSearchedTabHint());
    StartingRangeLbl->SetCaption(T->StartingRangeLabel());
    MinValueEdit->SetHint(T->StartingRangeHint());
    MinDateEdit->SetHint(T->StartingRangeHint());
    EndingRangeLbl->SetCaption(T->EndingRangeLabel());
    MaxValueEdit->SetHint(T->EndingRangeHint());
    MaxDateEdit->SetHint(T->EndingRangeHint());
    MinValueClearButton->SetCaption(T->BtnClearMin());
    MaxValueClearButton->SetCaption(T->BtnClearMax());
    FilterValueClearButton->SetCaption(T->BtnClearFilterValue());
    TabSheet1->SetCaption(T->ByValueLabel());
    TabSheet2->SetCaption(T->ByRangeLabel());
    FieldValueLbl->SetCaption(T->FieldValueLabel());
    FilterValueEdit->SetHint(T->FieldValueHint());
    FilterValueCombo->SetHint(T->FieldValueHint());
    MatchTypeGroup->SetCaption(T->SearchTypeLabel());
    MatchTypeGroup->SetHint(T->SearchTypeHint());
    MatchTypeGroup->Items()->SetStrings(0, T->MatchExactLabel());
    MatchTypeGroup->Items()->SetStrings(1, T->MatchStartLabel());
    // The third choice may have been deleted by FormShow; writing to a missing item has to be
    // avoided.
    if (MatchTypeGroup->Items()->Count() > 2) MatchTypeGroup->Items()->SetStrings(2, T->MatchAnyLabel());
    CaseSensitive->SetCaption(T->CaseSensitiveLabel());
    CaseSensitive->SetHint(T->CaseSensitiveHint());
    Nonmatching->SetCaption(T->NonMatchingLabel());
    Nonmatching->SetHint(T->NonMatchingHint());
    FieldsLbl->SetCaption(T->FieldsLabel());
}

// Adapts the form to the options, then fills and loads it. FActivated is set near the end, so the
// setup steps record no criteria and FieldOrderClick does nothing until then.
void TwwFilterDlg::FormShow(TObject*) {
    const TwwFilterDialogOptions O = Dialog->Options();
    TwwFilterPropertyOptions* P = Dialog->FilterPropertyOptions();
    if (!O.Contains(fdShowOKCancel)) {
        // The buttons are moved below the visible area, not hidden, and the form becomes narrower
        // by the space they took.
        OKBtn->SetTop(1000);
        CancelBtn->SetTop(1000);
        SetWidth(Width() - OKBtn->Width() - 8);
        OKCancelPanel->SetWidth(10);
    }
    // A filter expression without LIKE has no form for a match anywhere; BuildFilterLines refuses
    // such pieces. Where the callback also runs, the choice stays, because the callback can judge
    // it.
    if (O.Contains(fdHidePartialAnywhere) ||
        (Dialog->FilterMethod() == fdByFilter && P->DatasetFilterType() == fdUseFilterProp &&
         !P->UseLikeOperator())) {
        MatchTypeGroup->Items()->Delete(2);
        MatchTypeGroup->SetHeight(MatchTypeGroup->Height() - 10);
    }
    FieldOrder->SetVisible(O.Contains(fdShowFieldOrder));
    if (!O.Contains(fdShowViewSummary)) {
        ViewButton->SetVisible(false);
        ClearSearchButton->SetLeft(ViewButton->Left());
    }
    TabSheet1->SetTabVisible(O.Contains(fdShowValueRangeTab));
    TabSheet2->SetTabVisible(O.Contains(fdShowValueRangeTab));
    // Case can be ignored in an expression only through LIKE with the upper-case function. Without
    // both the check box would have no effect there, so it is not shown.
    const bool ExpressionOnly =
        (P->DatasetFilterType() == fdUseFilterProp || P->DatasetFilterType() == fdUseBothFilterTypes) &&
        (!P->UseLikeOperator() || !P->LikeSupportsUpperKeyword());
    CaseSensitive->SetVisible(O.Contains(fdShowCaseSensitive) && !ExpressionOnly);
    if (!O.Contains(fdShowNonMatching)) {
        Nonmatching->SetVisible(false);
        if (CaseSensitive->Visible()) Panel1->SetHeight(Px(26));
        else Panel1->SetVisible(false);
    } else if (CaseSensitive->Visible()) {
        Panel1->SetHeight(41);
    } else {
        Panel1->SetHeight(26);
        Nonmatching->SetTop(5);
    }
    SetHeight(Px(Dialog->DlgHeight()));
    FieldOrder->SetItemIndex(Dialog->SortBy() == fdSortByFieldName ? 0 : 1);
    // A new search starts on the tab with the fields, at the default field if it is listed and
    // otherwise at the first row. With criteria present it starts on the searched fields, at the
    // first of them.
    if (Working.empty()) {
        FieldTabSet->SetTabIndex(0);
        FillFieldList();
        int I = FieldsListBox->Items()->Count() > 0 ? 0 : -1;
        for (int J = 0; J < FieldsListBox->Items()->Count(); ++J)
            if (AnsiSameText(FieldsListBox->Items()->Strings(J), Blanked(Dialog->DefaultField()))) I = J;
        FieldsListBox->SetItemIndex(I);
    } else {
        FieldTabSet->SetTabIndex(1);
        FillFieldList();
        FieldsListBox->SetItemIndex(FieldsListBox->Items()->Count() > 0 ? 0 : -1);
    }
    CommitAndLoad();
    ChoosePage();
    FocusEntry();
    if (O.Contains(fdTabsAtTop)) {
        SelectNotebook->SetTabPosition(tpTop);
        FieldTabSet->SetTabPosition(tpTop);
    }
    ApplyTexts();
    Dialog->DoInitDialog();
    // Confirming on a closed data set counts as a change even if nothing was edited, so that the
    // criteria are applied and the data set is opened.
    CriteriaChanged = DataSet && !DataSet->Active();
    FActivated = true;
    // Done last, because loading the first field or a handler of OnInitDialog may have enabled the
    // button on the way.
    OKBtn->SetEnabled(false);
}

void TwwFilterDlg::FieldsListBoxClick(TObject*) {
    if (CommitAndLoad()) ChoosePage();
}

void TwwFilterDlg::ViewButtonClick(TObject*) {
    // The entry on screen is stored first, so the summary includes it.
    if (!Commit()) return;
    if (Working.empty())
        MessageDlg(DefaultIntl->UserMessages()->FilterDlgNoCriteria(), mtInformation, {mbOK}, 0);
    else Dialog->ShowSummary(Working);
    FocusEntry();
}

void TwwFilterDlg::ClearSearchButtonClick(TObject*) {
    Working.clear();
    // Confirming after this applies an empty list, which removes the restriction. The flag is
    // needed because the emptied controls are written with FLoading set and do not report a
    // change; the OK button is enabled by hand below for the same reason.
    CriteriaChanged = true;
    FLoading = true;
    SetValueText("");
    SetRangeText(false, "");
    SetRangeText(true, "");
    FLoading = false;
    ClearSearchButton->SetEnabled(false);
    MatchTypeGroup->SetItemIndex(1);
    // The tab of searched fields would have no rows now, so the list goes back to the other tab.
    if (FieldTabSet->TabIndex() != 0) {
        FieldTabSet->SetTabIndex(0);
        FillFieldList();
    }
    OKBtn->SetEnabled(true);
}

void TwwFilterDlg::FieldTabSetChanging(TObject*, bool& AllowChange) {
    if (!Commit()) {
        AllowChange = false;
        return;
    }
    // The event comes before the change, so TabIndex still names the tab being left: 0 means that
    // the searched fields are to be shown.
    const bool ToSearched = FieldTabSet->TabIndex() == 0;
    if (ToSearched && Working.empty()) {
        MessageDlg(DefaultIntl->UserMessages()->FilterDlgNoCriteria(), mtInformation, {mbOK}, 0);
        AllowChange = false;
        return;
    }
    // The list is refilled for the tab about to show, its selection kept.
    FieldTabSet->SetTabIndex(ToSearched ? 1 : 0);
    // FillFieldList reads TabIndex to choose its rows, so the new index is set for the duration of
    // the refill and put back at the end; the control then makes the change itself.
    FillFieldList();
    // The field in use may have no criterion and so be missing from the new list; the first row
    // takes its place.
    if (FieldsListBox->ItemIndex() < 0 && FieldsListBox->Items()->Count() > 0) FieldsListBox->SetItemIndex(0);
    Load();
    ChoosePage();
    FieldTabSet->SetTabIndex(ToSearched ? 0 : 1);
}

void TwwFilterDlg::FieldOrderClick(TObject*) {
    // Setting the radio group's index in FormShow can raise this event before the list is ready.
    // Later the selection is kept by its text, so the loaded field stays valid and need not be
    // loaded again.
    if (!FActivated) return;
    FillFieldList();
}

void TwwFilterDlg::OKBtnClick(TObject*) {
    // The form stays open when the current entry is refused; the modal result that closes it is
    // set only after a successful Commit.
    if (!Commit()) return;
    SetModalResult(mrOk);
}

// Adds two things to the keyboard: Delete in the list of searched fields removes the selected
// criterion, and the arrow and page keys move through the field list even while an editor has the
// focus.
void TwwFilterDlg::KeyDown(WORD& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    if (ActiveControl() == FieldsListBox && FieldTabSet->TabIndex() == 1 && Key == VK_DELETE) {
        const int At = FindCriterion(FieldCriteria->Caption());
        if (At >= 0) {
            Working.erase(Working.begin() + At);
            CriteriaChanged = true;
            OKBtn->SetEnabled(true);
        }
        // Without a current field Commit has nothing to store. If the list is now empty, Load
        // returns early and the controls still show the removed criterion, which would otherwise
        // be recorded again.
        FCurrent = nullptr;
        FillFieldList();
        FieldsListBox->SetItemIndex(FieldsListBox->Items()->Count() > 0 ? 0 : -1);
        Load();
        ChoosePage();
        Key = 0;
        return;
    }
    // With Alt the arrow keys are left to the focused control.
    const bool Arrow = (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt);
    if (!Arrow && Key != VK_PRIOR && Key != VK_NEXT) return;
    // A date-time editor with a date steps its parts with these keys.
    if (auto* Picker = dynamic_cast<TwwDBDateTimePicker*>(ActiveControl()); Picker && !Picker->Text().empty())
        return;
    const int Count = FieldsListBox->Items()->Count();
    if (Count == 0) return;
    // Rows per page: with a client height of 170 and rows of 13 pixels it is 13. The inner max
    // prevents a division by zero, the outer one a step of zero.
    const int Page = std::max(1, FieldsListBox->ClientHeight() / std::max(1, FieldsListBox->ItemHeight()));
    int I = FieldsListBox->ItemIndex();
    if (Key == VK_UP) --I;
    else if (Key == VK_DOWN) ++I;
    else if (Key == VK_PRIOR) I -= Page;
    else I += Page;
    // Also covers a list without a selection: Up from -1 gives -2, which becomes row 0. Count is
    // at least 1 here, so the limits are in order.
    I = std::clamp(I, 0, Count - 1);
    // Marks the key as used, so the focused control does not act on it too.
    Key = 0;
    if (I == FieldsListBox->ItemIndex()) return;
    const int Old = FieldsListBox->ItemIndex();
    // Load takes the field from the selection, so the row is changed before CommitAndLoad and set
    // back if the entry is refused.
    FieldsListBox->SetItemIndex(I);
    if (!CommitAndLoad()) {
        FieldsListBox->SetItemIndex(Old);
        return;
    }
    ChoosePage();
    FocusEntry();
}

// Puts the focus on the editor in use on the page in front, the lower bound for a range, provided
// the control can take it at that moment.
void TwwFilterDlg::FocusEntry() {
    TWinControl* Entry = OnValuePage() ? FValueControl : static_cast<TWinControl*>(FMinControl);
    if (Entry->CanFocus()) Entry->SetFocus();
}
