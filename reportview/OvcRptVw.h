/*
 * Joins an index engine to a window: field, view and view field objects describe the columns, two
 * settings objects hold options, and a header, a list body and a footer do the drawing for one
 * control. The control derives from the engine's class, so data changes go in through Engine() and
 * come back as the overridden Do... notices. Cell values take the opposite way, through the
 * virtual GetFieldAs... methods, which a descendant may override. The visible parts, views, view
 * fields and options are friends of the control and work on its private state directly. Changes of
 * lines are bracketed by DoLinesWillChange and DoLinesChanged, and updates by BeginUpdate and
 * EndUpdate.
 */
#pragma once
// The report view: the engine of reportview/OvcRVIdx.h as a windowed
// control. A header strip with one button per column, a list body that shows
// the active view's lines, and a footer with the grand totals. It owns the
// report fields and views, activates one view at a time, keeps the focus on
// an item across changes of the lines, toggles groups from keys and clicks,
// searches by key, tells view pickers about its views, draws its columns,
// scrolls them sideways, shows the full text of a cut cell as a hint and
// prints the active view.
//
// TOvcReportView is the published form whose items are whatever pointers
// its user adds; the data-aware view (OvcDbRpV.h) and the in-memory data view
// (OvcDRpVw.h) stand on TOvcCustomReportView.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Alignment.h"
#include "platform/ui/ExtCtrls.h"
#include "reportview/OvcBtnHd.h"
#include "reportview/OvcColor.h"
#include "reportview/OvcRVIdx.h"
#include "reportview/OvcVLB.h"

class TBitmap;
class THintWindow;
class TImageList;
class TOvcCustomReportView;

// The order makes the values combine as bits: glVertical is 1, glHorizontal is 2 and glBoth is 3,
// which is 1 | 2. A name inserted in between would end that.
enum TOvcRVGridLines : uint8_t { glNone, glVertical, glHorizontal, glBoth };
ZELMOR_DECLARE_ENUM(TOvcRVGridLines);
enum TRVPrintMode : uint8_t { pmCurrent, pmExpandAll, pmCollapseAll };
ZELMOR_DECLARE_ENUM(TRVPrintMode);
// A registered method gets the control and one of these values but not the view concerned, so it
// has to ask the sender, for example for ActiveView() after rvViewSelect.
enum TRvChangeEvent : uint8_t { rvViewCreate, rvViewDestroy, rvViewSelect, rvDestroying };
enum TRvCurrentPosition : uint8_t {
    rvpMoveToFirst,
    rvpMoveToLast,
    rvpMoveToNext,
    rvpMoveToPrevious,
    rvpScrollToTop,
    rvpScrollToBottom
};

// --- report fields, views and view fields ---

class TOvcRvField : public TOvcAbstractRvField {
    ZELMOR_CLASS(TOvcRvField, TOvcAbstractRvField)
public:
    static void DescribeProperties(TPropertyTable& T);
    explicit TOvcRvField(TComponent* AOwner);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    int32_t DefaultPrintWidth() const { return FDefaultPrintWidth; }
    // Stores the number and tells nobody. View fields whose own print width is -1 meet the new
    // default the next time their width is asked for.
    void SetDefaultPrintWidth(int32_t Value) { FDefaultPrintWidth = Value; }
    int32_t DefaultWidth() const { return FDefaultWidth; }
    // Like the print default this is a bare store, so columns already laid out are not told about
    // it here.
    void SetDefaultWidth(int32_t Value) { FDefaultWidth = Value; }
    // The band printing put its column in.
    int32_t PrintBand = 0;
    void Assign(TPersistent* Source) override;
    void SetName(const AnsiString& NewName) override;
    AnsiString GetDisplayText() const override;

protected:
    AnsiString GetBaseName() const override { return "RvField"; }
    // The in-memory data view's field class keeps these (OvcDRpVw.h).
    bool FFlag1 = false;
    bool FFlag2 = false;
    uint8_t FDataType = 0;
    AnsiString FFormat;

private:
    TAlignment FAlignment = taLeftJustify;
    AnsiString FCaption;
    // A twip is 1/1440 of an inch, so a column prints one inch wide unless something else is set.
    int32_t FDefaultPrintWidth = 1440;
    int32_t FDefaultWidth = 50;
};

class TOvcRvViewField : public TOvcAbstractRvViewField {
    ZELMOR_CLASS(TOvcRvViewField, TOvcAbstractRvViewField)
public:
    static void DescribeProperties(TPropertyTable& T);
    explicit TOvcRvViewField(TComponent* AOwner);
    ~TOvcRvViewField() override;
    // Runs, in the VCL manner, before the destructor, while the object is still complete and
    // virtual calls still reach the most derived class. Work that needs the whole object belongs
    // here and not in the destructor.
    void BeforeDestruction() override;
    bool AllowResize() const { return FAllowResize; }
    void SetAllowResize(bool Value) { FAllowResize = Value; }
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // -1 stands for the report field's default (50 pixels, 1440 twips without one).
    int32_t GetWidth() const;
    void SetWidth(int32_t Value);
    // The raw setting, which may be -1, for saving and comparing; layout needs GetWidth. With -1
    // stored and a report field default of 80, this gives -1 and GetWidth gives 80.
    int32_t StoredWidth() const { return FWidth; }
    int32_t GetPrintWidth() const;
    void SetPrintWidth(int32_t Value);
    // The raw setting in twips. With -1 stored and a report field default of 2880, this gives -1
    // while GetPrintWidth gives 2880, two inches.
    int32_t StoredPrintWidth() const { return FPrintWidth; }
    // The cast is unchecked, so it holds only while the report fields are of TOvcRvField or a
    // class derived from it. A null from GetField comes through as null.
    TOvcRvField* Field() const { return static_cast<TOvcRvField*>(GetField()); }
    TOvcCustomReportView* OwnerReportView() const;
    void Assign(TPersistent* Source) override;
    AnsiString GetDisplayText() const override;
    void SaveToStorage(TOvcAbstractStore* Store, const AnsiString& Section) override;
    void LoadFromStorage(TOvcAbstractStore* Store, const AnsiString& Section) override;

protected:
    AnsiString GetBaseName() const override { return "RvViewField"; }

private:
    bool FAllowResize = true;
    bool FOwnerDraw = false;
    int32_t FPrintWidth = -1;
    int32_t FWidth = -1;
    bool FShowHint = true;
    // A name and not a view pointer, so it cannot dangle while objects are going away, and it is
    // the form that SetActiveView takes.
    AnsiString FReactivate;  // the active view to bring back after the destruction
};

class TOvcRVView : public TOvcAbstractRvView {
    ZELMOR_CLASS(TOvcRVView, TOvcAbstractRvView)
public:
    static void DescribeProperties(TPropertyTable& T);
    explicit TOvcRVView(TComponent* AOwner);
    ~TOvcRVView() override;
    void BeforeDestruction() override;
    int32_t DefaultSortColumn() const { return FDefaultSortColumn; }
    // Changes only the view's stored default. The order in force is the engine's and is changed
    // through the control's SetSortColumn.
    void SetDefaultSortColumn(int32_t Value) { FDefaultSortColumn = Value; }
    bool DefaultSortDescending() const { return FDefaultSortDescending; }
    void SetDefaultSortDescending(bool Value) { FDefaultSortDescending = Value; }
    bool ShowFooter() const { return FShowFooter; }
    // Showing or hiding a strip changes the layout of the control, so unlike the group flags below
    // this is more than a store.
    void SetShowFooter(bool Value);
    bool ShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool Value);
    bool ShowGroupCounts() const { return FShowGroupCounts; }
    // Stores the flag without a repaint, so group lines already on the screen keep their text
    // until they are drawn again.
    void SetShowGroupCounts(bool Value) { FShowGroupCounts = Value; }
    bool ShowGroupTotals() const { return FShowGroupTotals; }
    void SetShowGroupTotals(bool Value) { FShowGroupTotals = Value; }
    const AnsiString& Title() const { return FTitle; }
    void SetTitle(const AnsiString& Value);
    const AnsiString& Filter() const { return FFilter; }
    // This version only keeps the text. It is virtual so that a descendant can act when the filter
    // changes.
    virtual void SetFilter(const AnsiString& Value) { FFilter = Value; }
    // Hides the base method of the same name to return the concrete type. The cast is unchecked,
    // so a view must hold only TOvcRvViewField objects or descendants.
    TOvcRvViewField* GetViewField(int Index) const {
        return static_cast<TOvcRvViewField*>(TOvcAbstractRvView::GetViewField(Index));
    }
    TOvcCustomReportView* OwnerReportView() const;
    // A view's name is also its key: SetActiveView looks for it and the control keeps a copy in
    // FActiveViewName, so renaming a view concerns the control as well.
    void SetName(const AnsiString& NewName) override;
    void Assign(TPersistent* Source) override;
    void SaveToStorage(TOvcAbstractStore* Store, const AnsiString& Section) override;
    void LoadFromStorage(TOvcAbstractStore* Store, const AnsiString& Section) override;

protected:
    AnsiString GetBaseName() const override { return "RvView"; }

private:
    int32_t FDefaultSortColumn = 0;
    bool FDefaultSortDescending = false;
    bool FShowFooter = false;
    bool FShowHeader = true;
    bool FShowGroupCounts = false;
    bool FShowGroupTotals = false;
    AnsiString FTitle;
    AnsiString FFilter;
};

// --- options and printing settings ---

class TOvcRVOptions : public TPersistent {
    ZELMOR_CLASS(TOvcRVOptions, TPersistent)
public:
    static void DescribeProperties(TPropertyTable& T);
    // Only stores the pointer, so the object can be made while the control is still being
    // constructed. The accessors that work through the owner need its parts to exist first.
    explicit TOvcRVOptions(TOvcCustomReportView* Owner) : FOwner(Owner) {}
    int32_t HeaderLines() const { return FHeaderLines; }
    void SetHeaderLines(int32_t Value);
    // Apart from the header line count this class has no field for its settings. This pair and the
    // ones below have to read and write the control or its parts through FOwner, so there is no
    // second copy to keep in step.
    TOvcBHDrawingStyle HeaderDrawingStyle() const;
    void SetHeaderDrawingStyle(TOvcBHDrawingStyle Value);
    TOvcBHDrawingStyle FooterDrawingStyle() const;
    void SetFooterDrawingStyle(TOvcBHDrawingStyle Value);
    bool HeaderWordWrap() const;
    void SetHeaderWordWrap(bool Value);
    int32_t HeaderTextMargin() const;
    void SetHeaderTextMargin(int32_t Value);
    int32_t FooterTextMargin() const;
    void SetFooterTextMargin(int32_t Value);
    bool ListAutoRowHeight() const;
    void SetListAutoRowHeight(bool Value);
    int32_t ListRowHeight() const;
    void SetListRowHeight(int32_t Value);
    bool ListRowHeightStored() const;
    TBorderStyle ListBorderStyle() const;
    void SetListBorderStyle(TBorderStyle Value);
    TColor ListColor() const;
    void SetListColor(TColor Value);
    TOvcColors* ListSelectColor() const;
    void SetListSelectColor(TOvcColors* Value);
    int32_t WheelDelta() const;
    void SetWheelDelta(int32_t Value);

private:
    TOvcCustomReportView* FOwner;
    int32_t FHeaderLines = 1;
};

class TOvcRvPrintProps : public TPersistent {
    ZELMOR_CLASS(TOvcRvPrintProps, TPersistent)
public:
    static void DescribeProperties(TPropertyTable& T);
    TOvcRvPrintProps();
    ~TOvcRvPrintProps() override;
    int32_t PrintColumnMargin() const { return FPrintColumnMargin; }
    void SetPrintColumnMargin(int32_t Value) { FPrintColumnMargin = Value; }
    // Lends the font. It stays the property of this object, so a caller must not delete it or keep
    // the pointer longer than the object lives.
    TFont* PrintFont() const { return FPrintFont.get(); }
    void SetPrintFont(TFont* Value);
    int32_t PrintFooterLines() const { return FPrintFooterLines; }
    void SetPrintFooterLines(int32_t Value) { FPrintFooterLines = Value; }
    int32_t PrintHeaderLines() const { return FPrintHeaderLines; }
    void SetPrintHeaderLines(int32_t Value) { FPrintHeaderLines = Value; }
    int32_t PrintLineWidth() const { return FPrintLineWidth; }
    void SetPrintLineWidth(int32_t Value) { FPrintLineWidth = Value; }
    bool AutoScaleColumns() const { return FAutoScaleColumns; }
    void SetAutoScaleColumns(bool Value) { FAutoScaleColumns = Value; }
    bool PrintGridLines() const { return FPrintGridLines; }
    void SetPrintGridLines(bool Value) { FPrintGridLines = Value; }
    void Assign(TPersistent* Source) override;

private:
    int32_t FPrintColumnMargin = 72;
    std::unique_ptr<TFont> FPrintFont;
    int32_t FPrintFooterLines = 0;
    int32_t FPrintHeaderLines = 0;
    int32_t FPrintLineWidth = 12;
    bool FAutoScaleColumns = false;
    bool FPrintGridLines = false;
};

// --- the visible parts ---

class TOvcRVHeader;
class TOvcRVFooter;

class TOvcRVListBox : public TOvcVirtualListBox {
    ZELMOR_CLASS(TOvcRVListBox, TOvcVirtualListBox)
public:
    explicit TOvcRVListBox(TComponent* AOwner);
    // FLine is a unique_ptr to TBitmap, which this header only names in a forward declaration. The
    // destructor therefore has to be defined where the full class is known.
    ~TOvcRVListBox() override;
    TOvcCustomReportView* ReportView() const { return FReportView; }
    TOvcRVGridLines GridLines() const { return FGridLines; }
    void SetGridLines(TOvcRVGridLines Value);
    // The report view decides it at any time (its engine follows).
    void SetMultiSelect(bool Value) override { FMultiSelect = Value; }
    // The fill colour below the last line.
    TColor ListFillColor() const { return FillColor(); }
    void SetListFillColor(TColor Value) { SetFillColor(Value); }
    int32_t FocusLine() const { return FFocusedIndex; }
    // Where the first column after the group columns starts on the line drawn last.
    int32_t DataStart() const { return FDataStart; }
    // The hint text for a point of the body ("" when the text there fits).
    AnsiString GetStringAtPos(TPoint Point);
    void Click() override;
    // Draws one line into the line bitmap and copies it to Rect on the canvas.
    void InternalDrawItem(int32_t Line, const TRect& Rect);
    bool InClick() const { return FInClick; }
    // A public way to the protected vlbCalcFontFields, so that code outside the class can have the
    // row measures worked out again.
    void RecalcRows() { vlbCalcFontFields(); }
    TPoint LastMouse() const { return FLastMouse; }

protected:
    // Gives the control the protected handlers and the private press and click state of its list
    // body, so changes to those have to be checked against the control too.
    friend class TOvcCustomReportView;
    void Paint() override;
    void vlbCalcFontFields() override;
    // The list asks about and reports selection by line number, while the control's public calls
    // deal in item pointers. A number has to be turned into its item at the time of the call,
    // because opening a group or adding an item shifts the lines.
    bool DoOnIsSelected(int32_t Index) override;
    void DoOnSelect(int32_t Index, bool Selected) override;
    void SimulatedClick() override;
    void WMKeyDown(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void WMLButtonDown(TMessage& Message) override;
    // Selected: the line's own selection, which owner-drawn cells are told.
    void DrawItem(TCanvas* C, bool Selected, void* Item, TColor Back);
    void DrawGroupItem(TCanvas* C, TOvcRvIndexGroup* Group, int32_t Column, bool Expanded, bool Selected);
    void DrawItemG(TCanvas* C, TOvcRvIndexGroup* Group, bool Selected);
    // The text of a group line's own cell (as drawn, without the count).
    AnsiString GroupText(TOvcRvIndexGroup* Group, int Column, bool WithCount);

private:
    TOvcCustomReportView* FReportView;
    TOvcRVGridLines FGridLines = glNone;
    // One bitmap serves line after line, so drawing is not reentrant: a second InternalDrawItem
    // started from inside a draw event would paint over the line still being composed.
    std::unique_ptr<TBitmap> FLine;
    // A by-product of painting: it is 0 until a line has been drawn and describes that one line,
    // not the list as a whole.
    int32_t FDataStart = 0;
    bool FInClick = false;
    bool FSimulatedClick = false;
    int32_t FPressLine = -1;  // the focused line before the press
    // Kept beside the line number because the number can stand for another item once the lines
    // change. It serves to recognise the item and does not own it.
    void* FPressItem = nullptr;
    // The start value lies outside the client area, so the first real position inside the body
    // differs from it.
    TPoint FLastMouse{-1, -1};
};

class TOvcRVHeader : public TOvcButtonHeader {
    ZELMOR_CLASS(TOvcRVHeader, TOvcButtonHeader)
public:
    explicit TOvcRVHeader(TComponent* AOwner);
    TOvcCustomReportView* ReportView() const { return FReportView; }
    void Reload();
    void SetSortGlyph();
    bool SizerShown() const { return FSizerShown; }
    int SizerX() const { return FSizerX; }
    void DblClick() override;

protected:
    void Paint() override;
    void DoOnClick() override;
    void DoOnSizing(int32_t Section, int32_t Width) override;
    void DoOnSized(int32_t Section, int32_t Width) override;

private:
    friend class TOvcCustomReportView;
    void DrawSizer(int X);
    TOvcCustomReportView* FReportView;
    // FSizerX means something only while this is true. Since 0 is also a possible position, the
    // flag has to be tested and not the coordinate.
    bool FSizerShown = false;
    int FSizerX = 0;
};

class TOvcRVFooter : public TOvcButtonHeader {
    ZELMOR_CLASS(TOvcRVFooter, TOvcButtonHeader)
public:
    explicit TOvcRVFooter(TComponent* AOwner);
    void Reload();
    void UpdateSections();

protected:
    void Paint() override;

private:
    friend class TOvcCustomReportView;
    // Caption, width and alignment of the section of view field I.
    void Describe(int I, AnsiString& Caption, int& Width, TAlignment& Alignment);
    TOvcCustomReportView* FReportView;
};

// --- the control ---

using TOvcDrawViewFieldEvent = TEvent<void(TObject* Sender, TCanvas* Canvas, void* Data,
                                           int32_t ViewFieldIndex, const TRect& Rect, const AnsiString& S)>;
using TOvcDrawViewFieldExEvent =
    TEvent<void(TObject* Sender, TCanvas* Canvas, TOvcRvField* Field, TOvcRvViewField* ViewField,
                uint32_t& TextFlags, bool IsSelected, bool IsGroupLine, void* Data, const TRect& Rect,
                const AnsiString& FullText, const AnsiString& Text, bool& DefaultDrawing)>;
using TOvcRVGetFieldAsStringEvent =
    TEvent<void(TObject* Sender, void* Data, int32_t FieldIndex, AnsiString& Str)>;
using TOvcRVGetGroupStringEvent =
    TEvent<void(TObject* Sender, int32_t FieldIndex, TOvcRvIndexGroup* GroupRef, AnsiString& Str)>;
using TOvcGetPrintHeaderFooterEvent = TEvent<void(
    TObject* Sender, bool IsHeader, int32_t Line, AnsiString& LeftString, AnsiString& CenterString,
    AnsiString& RightString, TFontStyles& LeftAttr, TFontStyles& CenterAttr, TFontStyles& RightAttr)>;
using TOvcPrintStatusEvent = TEvent<void(TObject* Sender, int32_t Page, bool& Abort)>;
using TOvcRVEnumEvent = TEvent<void(TObject* Sender, void* Data, bool& Stop, void* UserData)>;
using TOvcKeySearchEvent = TEvent<void(TObject* Sender, int32_t SortColumn, const AnsiString& KeyString)>;
using TOvcRvSignalBusyEvent = TEvent<void(TObject* Sender, bool BusyFlag)>;
using TRvChangeMethod = std::function<void(TOvcCustomReportView* Sender, TRvChangeEvent Event)>;

class TOvcCustomReportView : public TOvcAbstractReportView {
    ZELMOR_CLASS(TOvcCustomReportView, TOvcAbstractReportView)
public:
    // FieldClass: the report field class of the descendant (GetFieldClassType).
    explicit TOvcCustomReportView(TComponent* AOwner,
                                  const TClassInfo* FieldClass = &TOvcRvField::StaticClassInfo());
    ~TOvcCustomReportView() override;
    void BeforeDestruction() override;

    // --- fields and views ---
    TOvcAbstractRvFields* Fields() const { return FFields; }
    // Ignores its argument. The collection belongs to the control and cannot be swapped from
    // outside; only its contents change, through Fields().
    void SetFields(TOvcAbstractRvFields*) {}
    TOvcAbstractRvViews* Views() const { return FViews; }
    // Ignores its argument for the same reason as SetFields.
    void SetViews(TOvcAbstractRvViews*) {}
    TOvcRVView* GetView(int Index) const { return static_cast<TOvcRVView*>(FViews->Item(Index)); }
    TOvcRvField* GetField(int Index) const { return static_cast<TOvcRvField*>(FFields->Item(Index)); }
    // The same as GetField: Index is a position among all report fields, not among the columns of
    // the active view. For the latter, go through the view's GetViewField and its Field().
    TOvcRvField* GetColumn(int Index) const { return GetField(Index); }
    const AnsiString& ActiveView() const { return FActiveViewName; }
    void SetActiveView(const AnsiString& ViewName);
    // Null until a view has been activated, so callers have to test the result.
    TOvcRVView* ActiveViewObject() const { return FActiveView; }
    const AnsiString& ActiveTitle() const { return FActiveTitle; }
    void SetActiveViewByTitle(const AnsiString& Title);
    // Titles are display text and names are the keys, so this turns the one into the other for
    // calls such as SetActiveView.
    AnsiString ViewNameByTitle(const AnsiString& Title) const;
    void ReplaceView(const AnsiString& ViewName, TOvcRVView* View);
    void AssignStructure(TOvcCustomReportView* Source);
    void RebuildIndexes();
    void SaveViewToStorage(TOvcAbstractStore* Store, TOvcRVView* View);
    void LoadColumnWidths();
    void StoreColumnWidths();
    const AnsiString& WidthSection() const { return FWidthSection; }
    bool IsGrouped() const;
    bool IsEmpty() const { return Engine().IsEmpty(); }

    // --- updating ---
    void BeginUpdate() { InternalBeginUpdate(true); }
    void EndUpdate() { InternalEndUpdate(true); }
    // WithIndex is passed as true by the public BeginUpdate and EndUpdate. An internal pair has to
    // give the same value at both ends, or only one half would include the index.
    void InternalBeginUpdate(bool WithIndex);
    void InternalEndUpdate(bool WithIndex);
    // The depth is a count, so updates nest: two begins and two ends take it through 1, 2, 1 and
    // 0, and the lock is released only at the last end. A begin left without its end keeps the
    // control locked.
    bool LockUpdate() const { return FUpdateDepth > 0; }

    // --- the current line ---
    void* GetCurrentItem();
    TOvcRvIndexGroup* GetCurrentGroup();
    void SetCurrentItem(void* Data);
    void GotoNearest(void* Data);
    void Navigate(TRvCurrentPosition Position);
    void CenterCurrentLine();
    void* ItemAtPos(TPoint Point);
    // Null in gives null out, so the result of GetCurrentGroup can be passed on without a test.
    void* GetGroupElement(TOvcRvIndexGroup* GroupRef) { return GroupRef ? GroupRef->GetData() : nullptr; }
    void MakeGroupVisible(TOvcRvIndexGroup* GroupRef);

    // --- values and enumeration ---
    virtual AnsiString GetFieldAsString(void* Data, int32_t FieldIndex) {
        return DoGetFieldAsString(Data, FieldIndex);
    }
    // The GetFieldAs... methods are the outer layer that callers use, and by default they forward
    // to the DoGet... methods. Overriding DoGetFieldAsFloat therefore also changes the date and
    // boolean forms below, unless those are overridden too.
    virtual double GetFieldAsFloat(void* Data, int32_t FieldIndex) {
        return DoGetFieldAsFloat(Data, FieldIndex);
    }
    // A date and time travels as a plain double, as in the VCL: the whole part counts days and the
    // fraction is the time of day, so .75 means 18:00.
    virtual double GetFieldAsDateTime(void* Data, int32_t FieldIndex) {
        return DoGetFieldAsFloat(Data, FieldIndex);
    }
    // Whatever differs from zero is true: 1, -1 and 0.5 give true and 0 gives false. A NaN also
    // gives true, since it compares unequal to 0.
    virtual bool GetFieldAsBoolean(void* Data, int32_t FieldIndex) {
        return DoGetFieldAsFloat(Data, FieldIndex) != 0;
    }
    // UserData is for the caller's own state and arrives as the last argument of OnEnumerate,
    // whose Stop argument lets the handler end the walk.
    virtual void Enumerate(void* UserData);
    virtual void EnumerateSelected(void* UserData);
    virtual void EnumerateEx(bool Backwards, bool SelectedOnly, void* StartAfter, void* UserData);
    // Suits a plain yes or no better than comparing GetSelectionCount with 0, because one selected
    // item settles the answer while a count needs the whole walk.
    virtual bool GetHaveSelection();
    virtual int32_t GetSelectionCount();
    virtual AnsiString DoGetFieldAsString(void* Data, int32_t FieldIndex);
    virtual AnsiString DoGetGroupString(int32_t FieldIndex, TOvcRvIndexGroup* GroupRef);
    virtual void DoKeySearch(int32_t SortColumn, const AnsiString& KeyString);
    // FullText is the whole cell text and Text the form to be drawn, which may be cut to fit.
    // TextFlags comes by value while OnDrawViewFieldEx takes a reference, so what a handler
    // changes there does not reach the caller.
    virtual void DoDrawViewField(TCanvas* Canvas, void* Data, const AnsiString& Text,
                                 const AnsiString& FullText, const TRect& Rect, int32_t ViewFieldIndex,
                                 bool IsGroupLine, bool IsSelected, uint32_t TextFlags,
                                 TOvcRvViewField* ViewField, TOvcRvField* Field);

    // --- sorting ---
    int32_t SortColumn() const;
    void SetSortColumn(int32_t Value);
    // The engine keeps the direction in the sign of its sort column: 3 sorts ascending and -3
    // descending by the same column. Zero has no sign and so reads as ascending.
    bool SortDescending() const { return Engine().SortColumn() < 0; }
    void SetSortDescending(bool Value);

    // --- change notifications (one method per receiver) ---
    void RegisterChangeNotification(TObject* Receiver, TRvChangeMethod Method);
    // The receiver is the key for removal, and a receiver has to unregister before it is
    // destroyed, because the stored method would otherwise be called for an object that is gone.
    void UnRegisterChangeNotification(TObject* Receiver);
    void DoChangeNotification(TRvChangeEvent Event);

    // --- columns and scrolling ---
    void ScaleColumnWidths();
    void ScaleColumn(int Index);
    void ResizeColumn();
    TOvcRvField* ColumnFromOffset(int X);
    int32_t HScrollPos() const { return FHScrollPos; }
    int32_t HExtent() const { return FHExtent; }
    void HScrollPrim(int32_t Delta);
    void RecalcWidth();
    void SetWidthChanged(bool Value);
    bool WidthChanged() const { return FWidthChanged; }

    // --- printing ---
    void Print(TRVPrintMode Mode, bool SelectedOnly);
    void ScaleColumnWidthsForPrint();
    int32_t PrintPage() const { return FPrintPage; }
    void SetPrintPage(int32_t Page) { FPrintPage = Page; }

    // --- properties ---
    bool AutoCenter() const { return FAutoCenter; }
    void SetAutoCenter(bool Value) { FAutoCenter = Value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool ColumnResize() const;
    void SetColumnResize(bool Value);
    TOvcAbstractStore* FieldWidthStore() const { return FFieldWidthStore; }
    void SetFieldWidthStore(TOvcAbstractStore* Value);
    TOvcRVGridLines GridLines() const;
    void SetGridLines(TOvcRVGridLines Value);
    TColor GroupColor() const { return FGroupColor; }
    void SetGroupColor(TColor Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool KeySearch() const { return FKeySearch; }
    void SetKeySearch(bool Value) { FKeySearch = Value; }
    int32_t KeyTimeout() const { return FKeyTimeout; }
    void SetKeyTimeout(int32_t Value) { FKeyTimeout = Value; }
    bool MultiSelect() const { return Engine().MultiSelect; }
    // The getter reads the engine's flag, but the list body has a copy of its own, set by
    // TOvcRVListBox::SetMultiSelect. A change has to reach both, or clicks and selection would
    // follow different rules.
    void SetMultiSelect(bool Value);
    TOvcRVOptions* Options() const { return FOptions.get(); }
    void SetOptions(TOvcRVOptions* Value) { FOptions->Assign(Value); }
    TOvcRvPrintProps* PrinterProperties() const { return FPrinterProperties.get(); }
    // Copies the values with Assign. The caller keeps its object, and pointers obtained from
    // PrinterProperties() stay good.
    void SetPrinterProperties(TOvcRvPrintProps* Value) { FPrinterProperties->Assign(Value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool SmoothScroll() const;
    void SetSmoothScroll(bool Value);
    // The hover trigger is tied to the controller it was registered with, so a new controller
    // concerns FHoverTrigger and FHoverController as well.
    void SetController(TOvcController* Value) override;

    // --- the parts ---
    TOvcRVListBox* ListBox() const { return FListBox; }
    TOvcRVHeader* Header() const { return FHeader; }
    TOvcRVFooter* Footer() const { return FFooter; }
    TPanel* HeaderPanel() const { return FHeaderPanel; }
    TPanel* FooterPanel() const { return FFooterPanel; }
    THintWindow* HintWindow() const { return FHintWindow; }
    bool HintSuppressed() const { return FHintSuppressed; }
    void HideHint();
    void HoverTimerEvent();
    bool Focused() const;
    void SetFocus() override;

    TOvcDrawViewFieldEvent OnDrawViewField;
    TOvcDrawViewFieldExEvent OnDrawViewFieldEx;
    TOvcRVGetFieldAsStringEvent OnGetFieldAsString;
    TOvcRVGetGroupStringEvent OnGetGroupString;
    TOvcGetPrintHeaderFooterEvent OnGetPrintHeaderFooter;
    TOvcRVEnumEvent OnEnumerate;
    TOvcKeySearchEvent OnKeySearch;
    TOvcPrintStatusEvent OnPrintStatus;
    TOvcRvSignalBusyEvent OnSignalBusy;
    TNotifyEvent OnSortingChanged;
    TNotifyEvent OnViewSelect;

    void Click() override;
    void DblClick() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // The keys that reach the list body.
    void ListKeyPress(TObject* Sender, char& Key);
    void ListDblClick(TObject* Sender);
    void ColumnsChanged();

    // The engine's notices.
    void DoEnumEvent(void* Data, bool& Stop, void* UserData) override;
    void FieldGoing(TOvcAbstractRvField* Field) override;
    void DoLinesChanged(int LineDelta, int StartLine) override;
    // Comes before the engine changes its lines, the last moment at which the old line numbers
    // still match the items. What must survive the change is carried over in FRemembered and
    // FRememberedLine until DoLinesChanged.
    void DoLinesWillChange() override;
    void DoSortingChanged() override;

protected:
    // The events a published report view keeps in its list body (OnKeyDown,
    // OnKeyUp, OnMouseDown, OnMouseMove, OnMouseUp).
    static void PublishListBodyEvents(TPropertyTable& T);
    // GetHaveSelection and GetSelectionCount walk the selection through this
    // hook, whatever enumeration event a descendant has.
    bool EnumHooked() const { return static_cast<bool>(FEnumHook); }
    // The flag carries no count, so each call with true needs one with false after it, on failure
    // paths too, or a busy display would stay on.
    virtual void DoBusy(bool BusyFlag);
    // Cannot serve the base constructor, since a virtual call made there does not reach a
    // descendant's override; that is why the constructor takes FieldClass. A descendant with its
    // own field class has to name it in both places.
    virtual const TClassInfo* GetFieldClassType() const;
    virtual const TClassInfo* GetViewClassType() const;
    void Loaded() override;
    // In the VCL manner this is where the control hears that another component is being freed. It
    // matters for pointers it does not own, such as FFieldWidthStore, which would dangle
    // otherwise.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void WMHScroll(TMessage& Message) override;

    // Views and view fields reach back into the control while they are destroyed, so that code
    // needs a way to tell a single removal from the end of the whole control.
    bool FDestroying = false;

private:
    // These classes use the control's private members directly, so a change to one of those has to
    // be checked against them too.
    friend class TOvcRVListBox;
    friend class TOvcRVHeader;
    friend class TOvcRVFooter;
    friend class TOvcRVView;
    friend class TOvcRvViewField;
    friend class TOvcRVOptions;
    void PlaceParts();
    void SetFocusLine(int32_t Line);
    void ShowPendingGroup();
    void SetSortArrows();
    void ReloadHeaderFooter();
    void RefreshFooter();
    void AddHoverTrigger();
    void RemoveHoverTrigger();
    // Print chooses between the two width systems, pixels for the screen and twips for paper, so a
    // result for one must not be stored as the other.
    int32_t ScaleWidth(TCanvas* Canvas, int Index, bool Print);
    AnsiString GroupCellText(TOvcRvIndexGroup* Group, int Column);

    AnsiString FActiveViewName;
    AnsiString FActiveTitle;
    bool FAutoCenter = false;
    TBorderStyle FBorderStyle = bsSingle;
    // Names the same view as FActiveViewName and FActiveTitle, so the three have to change
    // together. The pointer does not own the view.
    TOvcRVView* FActiveView = nullptr;
    TOvcAbstractStore* FFieldWidthStore = nullptr;
    TColor FGroupColor = clBtnFace;
    bool FHideSelection = false;
    // -1 means that no trigger is registered.
    int32_t FHoverTrigger = -1;
    // Kept apart from the current controller because a trigger handle is good only with the
    // controller that issued it, and the controller may have changed by the time the trigger is
    // removed.
    TOvcController* FHoverController = nullptr;
    bool FKeySearch = false;
    int32_t FKeyTimeout = 1000;
    int32_t FPrintPage = 0;
    std::unique_ptr<TOvcRvPrintProps> FPrinterProperties;
    std::unique_ptr<TOvcRVOptions> FOptions;
    TScrollStyle FScrollBars = ssVertical;
    bool FWidthChanged = false;
    struct TNotification {
        // Identifies the entry. Two std::function objects cannot be compared with each other, so
        // the method itself could not be used to find what to remove.
        TObject* Receiver;
        TRvChangeMethod Method;
    };
    std::vector<TNotification> FNotifications;
    AnsiString FWidthSection;
    bool FHintSuppressed = false;
    THintWindow* FHintWindow = nullptr;
    TPoint FLastMouse{-1, -1};
    AnsiString FKeySearchText;
    // Unsigned, so an elapsed time stays right when the 32-bit tick wraps: 5 minus 4294967291
    // gives 10.
    uint32_t FKeySearchTick = 0;
    TPanel* FHeaderPanel = nullptr;
    TPanel* FFooterPanel = nullptr;
    // Together with FHScroll this is FScrollBars split into two flags. True and false match the
    // initial ssVertical, and the three have to stay in step.
    bool FVScroll = true;
    bool FHScroll = false;
    int32_t FHScrollPos = 0;
    int32_t FHExtent = 0;
    TOvcRVHeader* FHeader = nullptr;
    TOvcRVFooter* FFooter = nullptr;
    TOvcRVListBox* FListBox = nullptr;
    int32_t FUpdateDepth = 0;
    void* FRemembered = nullptr;
    // The line is kept as well as the item because the item itself may be gone after the change.
    // -1 means no line.
    int32_t FRememberedLine = -1;
    // A posted message is handled only after the current code has returned. The pointer is good
    // only while the engine still has that group, so changes of the lines in between matter.
    TOvcRvIndexGroup* FShowGroup = nullptr;  // waiting for the posted OM_SHOWGROUP
    std::unique_ptr<TFont> FSpareFont;
    // Left to the language, members are destroyed in reverse order of declaration, so the views go
    // before the fields they refer to. Swapping this line with the next would turn that round.
    std::unique_ptr<TOvcAbstractRvFields> FOwnedFields;
    std::unique_ptr<TOvcAbstractRvViews> FOwnedViews;
    // Gets no item, only the chance to stop, which is enough to count or to find out whether
    // anything is selected. While it is set, a running enumeration is the control's own and not
    // the user's.
    std::function<void(bool& Stop)> FEnumHook;
};

// Adds no state of its own. The engine sees the items as untyped pointers and cannot destroy the
// objects behind them, so the caller keeps each one alive for as long as it is in the list.
class TOvcReportView : public TOvcCustomReportView {
    ZELMOR_CLASS(TOvcReportView, TOvcCustomReportView)
public:
    static void DescribeProperties(TPropertyTable& T);
    explicit TOvcReportView(TComponent* AOwner);
    void AddData(void* Data) { Engine().AddDataPrim(Data); }
    // The engine cannot notice that the object behind a pointer was modified. Call this after a
    // change, with the same pointer, so that the item's place and text can be brought up to date.
    void ChangeData(void* Data) { Engine().ChangeDataPrim(Data); }
    // Call this before freeing the object, because while the pointer is in the index its values
    // may be asked for again for sorting or painting.
    void RemoveData(void* Data) { Engine().RemoveDataPrim(Data); }
    // Empties the index only; the objects behind the pointers remain the caller's to free.
    void Clear() { Engine().ClearIndex(); }
};

// The sort arrows and the grid brush, made when the library starts.
void CreateReportViewResources();
// The counterpart of CreateReportViewResources. Pointers to the shared arrows and brush must not
// be used after this call.
void FreeReportViewResources();
TImageList* ReportViewArrows();
TBitmap* ReportViewBrush();
// A brush of the grid pattern, aligned on the device origin.
TBrush* ReportViewGridBrush();
