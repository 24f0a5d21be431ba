// The lookup combo with its own drop-down grid, under synthetic keys and
// mouse on a clock the test moves: where the list opens and how tall it is,
// what a click outside, a click in the list and Escape do to the value, the
// typing search with its pause and the completion of the text, the writes of
// a linked lookup field, and the value operations over a school-size table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwdblook.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/Timers.h"
#include "platform/win/WindowManager.h"

namespace {

// The combo with the drop-down grid of its base (the published combo
// replaces it by a dialog).
class TTestLookupCombo : public TwwDBCustomLookupCombo {
public:
    using TwwDBCustomLookupCombo::TwwDBCustomLookupCombo;
};

const std::vector<std::pair<const char*, const char*>> Subjects = {{"MAT", "Matem\xE1ticas"},
                                                                   {"LEN", "Lengua"},
                                                                   {"HIS", "Historia"},
                                                                   {"FIS", "F\xEDsica"},
                                                                   {"ING", "Ingl\xE9s"},
                                                                   {"BIO", "Biolog\xED"
                                                                           "a"}};

class LookupCombo : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        MakeSubjects("asg", Subjects.size());
        CreateTable("pick", {{"ID", ftFloat}, {"ASIG", ftString, 5}, {"NOTA", ftString, 10}});
        AddRows("pick", {{{"ID", "1"}, {"ASIG", "HIS"}}, {{"ID", "2"}, {"ASIG", ""}}});
        Dialog = TForm::CreateNew(Application);
        Dialog->SetBounds(100, 100, 400, 300);
        Other = NewComponent<TEdit>(Dialog);
        Other->SetParent(Dialog);
        Other->SetBounds(10, 200, 100, 24);
        Lookup = NewWwTable("asg", "CODE");
        Lookup->Open();
        Pick = NewWwTable("pick");
        PickSource = NewComponent<TwwDataSource>(Dialog);
        PickSource->SetDataSet(Pick);
    }
    void TearDown() override {
        if (Dialog) Dialog->Free();
        GridFixture::TearDown();
    }
    // The subjects: CODE, NAME; a text tag on CODE, a case-insensitive tag on
    // NAME and a descending one on NAME. Rows past the named subjects are
    // "S0007", "Subject 0007" and so on.
    void MakeSubjects(const AnsiString& Name, size_t Count) {
        CreateTable(
            Name, {{"CODE", ftString, 5}, {"NAME", ftString, 20}},
            {{"CODE", "CODE"}, {"NAMEI", "NAME", {ixCaseInsensitive}}, {"NAMED", "NAME", {ixDescending}}});
        std::vector<std::vector<std::pair<const char*, AnsiString>>> rows;
        for (size_t i = 0; i < Count; ++i) {
            if (i < Subjects.size()) {
                rows.push_back({{"CODE", Subjects[i].first}, {"NAME", Subjects[i].second}});
                continue;
            }
            const AnsiString number = AnsiString(4 - std::to_string(i).size(), '0') + std::to_string(i);
            rows.push_back({{"CODE", "S" + number}, {"NAME", "Subject " + number}});
        }
        AddRows(Name, rows);
    }
    // A combo on the dialog over pick.ASIG, showing the subject's name.
    TTestLookupCombo* NewCombo(int Left, int Top, int Width = 150) {
        auto* combo = NewComponent<TTestLookupCombo>(Dialog);
        combo->SetParent(Dialog);
        combo->SetBounds(Left, Top, Width, 24);
        combo->Selected()->Add("NAME\t20\tNombre");
        combo->SetLookupTable(Lookup);
        combo->SetLookupField("CODE");
        combo->SetUseTFields(false);
        return combo;
    }
    void ShowBound(TTestLookupCombo* Combo) {
        Pick->Open();
        Combo->SetDataSource(PickSource);
        Combo->SetDataField("ASIG");
        Dialog->Show();
        Combo->SetFocus();
        Idle();
    }
    TRect ListRect(TTestLookupCombo* Combo) {
        TRect r;
        GetWindowRect(Combo->LookupList()->Handle(), r);
        return r;
    }
    // The list's height for a number of rows, without titles or row lines.
    static int ListHeight(TTestLookupCombo* Combo, int Rows) {
        return Rows * Combo->LookupList()->DefaultRowHeight() + 2;
    }
    // pick's own fields as persistent fields, for the lookup and calculated ones beside them.
    void AddPickFields() {
        for (const char* name : {"ID", "ASIG", "NOTA"}) {
            TField* field = name == AnsiString("ID") ? static_cast<TField*>(NewComponent<TFloatField>(Form))
                                                     : static_cast<TField*>(NewComponent<TStringField>(Form));
            field->SetFieldName(name);
            field->SetDataSet(Pick);
        }
    }
    void Wait(uint32_t MSecs) {
        Clock.Advance(MSecs);
        Idle();
    }

    TForm* Dialog = nullptr;
    TEdit* Other = nullptr;
    TwwTable* Lookup = nullptr;
    TwwTable* Pick = nullptr;
    TwwDataSource* PickSource = nullptr;
};

// ---------------------------------------------------------------- placement

struct TPlaceCase {
    const char* Name;
    int RowsInTable;
    int DropDownCount;
    bool FixedHeight;
    int GapBelow;  // room between the combo's bottom and the work area's; -1 (not PastList): the combo at the
                   // top
    bool PastList;  // GapBelow counts from the room the list needs below the combo
    int Rows;       // rows the list shows
    int Where;      // 1 below, -1 above
    bool NarrowSearch;
    bool SyncSQLByRange;
};

class LookupPlacement : public LookupCombo, public ::testing::WithParamInterface<TPlaceCase> {};

TEST_P(LookupPlacement, OpensBelowOrAboveSizedByDropDownCount) {
    const TPlaceCase& c = GetParam();
    if (static_cast<size_t>(c.RowsInTable) != Subjects.size()) {
        Lookup->Close();
        MakeSubjects("asg", static_cast<size_t>(c.RowsInTable));
        Lookup->Open();
    }
    const TRect work = WorkAreaRect();
    if (c.GapBelow >= 0 || c.PastList) Dialog->SetTop(work.Bottom - std::max(c.GapBelow, 0) - 200);
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetDropDownCount(c.DropDownCount);
    if (c.FixedHeight) combo->LookupList()->SetOptions(TwwDBLookupListOptions{loFixedDropDownHeight});
    Lookup->SetNarrowSearch(c.NarrowSearch);
    Lookup->SetSyncSQLByRange(c.SyncSQLByRange);
    ShowBound(combo);
    if (c.GapBelow >= 0 || c.PastList) {
        // Place the combo's bottom that far above the work area's bottom; a
        // list below overlaps the combo's last pixel row.
        const int gap = c.PastList ? ListHeight(combo, c.Rows) - 1 + c.GapBelow : c.GapBelow;
        const TPoint origin = combo->ClientToScreen(TPoint(0, 0));
        Dialog->SetTop(Dialog->Top() + (work.Bottom - gap) - (origin.y + combo->Height()));
        Idle();
    }
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible()) << c.Name;
    const TPoint origin = combo->ClientToScreen(TPoint(0, 0));
    const TRect r = ListRect(combo);
    const int h = ListHeight(combo, c.Rows);
    EXPECT_EQ(r.Height(), h) << c.Name;
    EXPECT_EQ(r.Left, origin.x) << c.Name;
    if (c.Where > 0) EXPECT_EQ(r.Top, origin.y + combo->Height() - 1) << c.Name;
    else EXPECT_EQ(r.Top, origin.y - h + 1) << c.Name;
    EXPECT_GE(r.Width(), combo->Width() - 4) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupPlacement,
    ::testing::Values(
        TPlaceCase{"three of six rows, room below", 6, 3, false, -1, false, 3, 1, false, false},
        TPlaceCase{"a short table shrinks the list", 6, 8, false, -1, false, 6, 1, false, false},
        TPlaceCase{"a fixed height keeps every row", 6, 8, true, -1, false, 8, 1, false, false},
        TPlaceCase{"no room below: above", 6, 3, false, 10, false, 3, -1, false, false},
        TPlaceCase{"just room below", 6, 3, false, 200, false, 3, 1, false, false},
        TPlaceCase{"the list ends on the work area's bottom", 6, 3, false, 0, true, 3, 1, false, false},
        TPlaceCase{"a pixel short below: above", 6, 3, false, -1, true, 3, -1, false, false},
        TPlaceCase{"fits neither way: below", 6, 60, true, -1, false, 60, 1, false, false},
        TPlaceCase{"0 counts as one row", 6, 0, false, -1, false, 1, 1, false, false},
        TPlaceCase{"narrowing keeps every row", 6, 8, false, -1, false, 8, 1, true, false},
        TPlaceCase{"ranges only on a server: a local table shrinks", 6, 8, false, -1, false, 6, 1, false,
                   true}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

struct TWidthCase {
    TAlignment Alignment;
    int DropDownWidth;
};

class LookupListWidth : public LookupCombo, public ::testing::WithParamInterface<TWidthCase> {};

// A list is never narrower than the combo less 4 pixels nor wider than the
// screen beside it; a right-aligned one ends at the combo's right edge.
TEST_P(LookupListWidth, TheListIsAtLeastTheComboLessFour) {
    const TWidthCase& c = GetParam();
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetDropDownAlignment(c.Alignment);
    combo->SetDropDownWidth(c.DropDownWidth);
    ShowBound(combo);
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    const int x0 = combo->ClientToScreen(TPoint(0, 0)).x;
    const int room = c.Alignment == taRightJustify ? x0 + 150 - 2 : GetSystemMetrics(SM_CXSCREEN) - x0 - 2;
    const int width = std::max(150 - 4, std::min(room, c.DropDownWidth));
    const TRect r = ListRect(combo);
    EXPECT_EQ(r.Width(), width);
    EXPECT_EQ(r.Left - x0, c.Alignment == taRightJustify ? 150 - width + 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookupListWidth,
                         ::testing::Values(TWidthCase{taLeftJustify, 50}, TWidthCase{taRightJustify, 50},
                                           TWidthCase{taLeftJustify, 300}, TWidthCase{taRightJustify, 300},
                                           TWidthCase{taRightJustify, 5000}));

// A list too narrow for its columns but the last is taller by a horizontal
// scroll bar: from the width at which those columns reach its right edge.
TEST_F(LookupCombo, AListTooNarrowForItsColumnsMakesRoomForAScrollBar) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->Selected()->Clear();
    combo->Selected()->Add("CODE\t30\tC\xF3"
                           "digo");
    combo->Selected()->Add("NAME\t20\tNombre");
    combo->SetDropDownCount(3);
    ShowBound(combo);
    Keys("{F4}{Esc}");
    TwwPopupGrid* list = combo->LookupList();
    ASSERT_EQ(list->ColumnCount(), 2);
    const int reach = combo->ColumnsWidth(1) + 2 * list->GridLineWidth() + combo->GetButtonWidth() + 1;
    ASSERT_GT(reach, combo->Width());
    for (const int past : {0, 1}) {
        combo->SetDropDownWidth(reach + past);
        Keys("{F4}");
        ASSERT_TRUE(combo->ListVisible());
        const TRect r = ListRect(combo);
        EXPECT_EQ(r.Width(), reach + past);
        EXPECT_EQ(r.Height() - ListHeight(combo, 3), past ? 0 : GetSystemMetrics(SM_CYHSCROLL) + 3) << past;
        Keys("{Esc}");
    }
}

TEST_F(LookupCombo, ANarrowComboNeverShowsItsList) {
    TTestLookupCombo* combo = NewCombo(10, 10, 20);
    ShowBound(combo);
    Keys("{F4}");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->MouseHook(), nullptr);
}

// Without a border the edit is multi-line and the button one pixel taller
// than its holder, from -1.
TEST_F(LookupCombo, WithoutABorderTheEditIsMultiLineAndTheButtonStandsHigher) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetBorderStyle(bsNone);
    ShowBound(combo);
    EXPECT_NE(GetWindowLong(combo->Handle(), GWL_STYLE) & ES_MULTILINE, 0);
    EXPECT_EQ(combo->Button()->Top(), -1);
    EXPECT_EQ(combo->Button()->Height(), combo->ButtonHolder()->Height() + 1);
    EXPECT_TRUE(dynamic_cast<TwwLookupComboButton*>(combo->Button()));
}

// A borderless combo that wraps or hides its text is multi-line in full, yet
// Enter with the list closed never puts a line break into its text, even
// where the combo stands tall enough to show a second line.
TEST_F(LookupCombo, EnterWithTheListClosedAddsNoLineBreakToAMultiLineCombo) {
    for (const bool wrap : {true, false}) {
        TTestLookupCombo* combo = NewCombo(10, wrap ? 10 : 80);
        combo->SetBorderStyle(bsNone);
        combo->SetAutoSize(false);
        combo->SetHeight(60);
        if (wrap) combo->SetWordWrap(true);
        else combo->SetPasswordChar('*');
        ShowBound(combo);
        combo->SelectAll();
        Keys("h{Enter}");
        EXPECT_FALSE(combo->ListVisible()) << wrap;
        EXPECT_EQ(combo->Text(), "h") << wrap;
    }
}

// An unfocused combo whose display field is right-aligned shows the text
// flush right, just left of the button; focused, it shows it where it types.
TEST_F(LookupCombo, ARightAlignedDisplayFieldIsPaintedBesideTheButton) {
    Lookup->FieldByName("NAME")->SetAlignment(taRightJustify);
    TTestLookupCombo* combo = NewCombo(10, 10);
    ShowBound(combo);
    Other->SetFocus();
    Idle();
    // The form's picture is in window coordinates.
    const TSurface& picture = Ui().Picture(Dialog);
    TRect window;
    GetWindowRect(Dialog->Handle(), window);
    const TPoint at(combo->ClientOrigin().x - window.Left, combo->ClientOrigin().y - window.Top);
    const uint32_t ink = ColorRefToPixel(ColorToRGB(clWindowText)) & 0xFFFFFFu;
    int first = combo->ClientWidth(), last = -1;
    for (int y = 0; y < combo->ClientHeight(); ++y)
        for (int x = 0; x < combo->ButtonHolder()->Left(); ++x)
            if ((picture.GetPixel(at.x + x, at.y + y) & 0xFFFFFFu) == ink) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, 0);
    EXPECT_LE(last, combo->ButtonHolder()->Left() - 2);
    EXPECT_GE(last, combo->ButtonHolder()->Left() - 6);
    EXPECT_GT(first, combo->ClientWidth() / 3);
}

// The button's press opens a closed list and closes an open one; in
// csDropDownList a click on the text opens it as well.
TEST_F(LookupCombo, TheButtonAndAClickOnAListStyleTextOpenTheList) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    ShowBound(combo);
    Other->SetFocus();
    Idle();
    Ui().Click(combo->Button());
    Idle();
    EXPECT_TRUE(combo->Focused());
    EXPECT_TRUE(combo->ListVisible());
    Ui().Click(combo->Button());
    Idle();
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->MouseHook(), nullptr);

    combo->SetStyle(csDropDownList);
    Ui().Click(combo, TPoint(5, 5));
    Idle();
    EXPECT_TRUE(combo->ListVisible());
}

// Closing the list of a combo that is itself hidden takes the list off the
// screen and leaves its showing state false too, the combo still hidden.
TEST_F(LookupCombo, ClosingTheListOfAHiddenComboLeavesTheListNotShowing) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    ShowBound(combo);
    Ui().Click(combo->Button());
    Idle();
    ASSERT_TRUE(combo->ListVisible());
    ASSERT_TRUE(combo->LookupList()->Showing());
    combo->SetVisible(false);
    combo->CloseUp(true);
    Idle();
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_FALSE(combo->LookupList()->Showing());
    EXPECT_FALSE(IsWindowVisible(combo->LookupList()->Handle()));
    EXPECT_FALSE(combo->Visible()) << "the combo stays hidden";
}

// The list opens on the field's value wherever the lookup table stands (a
// form's code or another control on the same table may have moved it): the
// value's record is the list's current one, in view and marked, though the
// list shows fewer rows than the table holds.
TEST_F(LookupCombo, TheListOpensOnTheFieldsValueWhereverTheLookupTableStands) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetDropDownCount(3);
    ShowBound(combo);
    ASSERT_EQ(combo->Text(), "Historia");
    Lookup->Last();
    Idle();
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(Lookup->FieldByName("CODE")->AsString(), "HIS");
    TwwPopupGrid* list = combo->LookupList();
    int marked = -1;
    for (int row = 0; row < 3; ++row)
        if (list->IsCellHighlighted(0, row, {})) marked = row;
    EXPECT_EQ(marked, list->DataLink()->ActiveRecord());
}

// ---------------------------------------------------------------- closing

TEST_F(LookupCombo, AClickOutsideKeepsTheFoundRecordAndEscapeRestoresTheEntryValue) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    ShowBound(combo);
    ASSERT_EQ(combo->Text(), "Historia");
    Keys("{F4}{Down}");
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_NE(combo->MouseHook(), nullptr);
    const AnsiString moved = combo->DisplayValue();
    EXPECT_NE(moved, "Historia");
    Ui().Click(Other->ClientToScreen(TPoint(3, 3)));
    Idle();
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->MouseHook(), nullptr);
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), combo->LookupValue());
    EXPECT_EQ(combo->Text(), moved);

    // Escape on a new move takes the value back to what it was on entry.
    combo->SetFocus();
    Idle();
    const AnsiString entryValue = combo->LookupValue();
    Keys("{F4}{Down}{Down}");
    ASSERT_TRUE(combo->ListVisible());
    ASSERT_NE(combo->LookupValue(), entryValue);
    Keys("{Esc}");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->LookupValue(), entryValue);
    EXPECT_EQ(combo->Text(), moved);
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), entryValue);
}

// Escape on a combo bound to no field takes back the text and value it had
// on entry in one change, whether or not a key handler of the form takes the
// Escape character itself: a change handler never sees the text empty on the
// way, and the combo never stays empty.
TEST_F(LookupCombo, EscapeOnAnUnboundComboRestoresTheEntryTextInOneChange) {
    for (bool Taken : {false, true}) {
        SCOPED_TRACE(Taken ? "Escape taken by the key handler" : "Escape left to the combo");
        TTestLookupCombo* combo = NewCombo(10, 10);
        if (Taken)
            combo->OnKeyPress = [](TObject*, char& Key) {
                if (Key == '\x1b') Key = 0;
            };
        Dialog->Show();
        combo->SetFocus();
        Idle();
        Keys("{F4}{Down}{Enter}");
        const AnsiString chosen = combo->Text(), value = combo->LookupValue();
        ASSERT_FALSE(chosen.empty());
        Other->SetFocus();
        combo->SetFocus();
        Idle();
        Keys("x");
        ASSERT_EQ(combo->Text(), "x");
        std::vector<AnsiString> seen;
        combo->OnChange = [&](TObject*) { seen.push_back(combo->Text()); };
        Keys("{Esc}");
        EXPECT_EQ(combo->Text(), chosen);
        EXPECT_EQ(combo->LookupValue(), value);
        EXPECT_EQ(seen, std::vector<AnsiString>{chosen});
        combo->Free();
        Idle();
    }
}

TEST_F(LookupCombo, AClickInTheListTakesThatRecord) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    int closeUps = 0;
    bool changed = false;
    combo->OnCloseUp = [&](TObject*, TDataSet*, TDataSet* Fill, bool Modified) {
        ++closeUps;
        changed = Modified;
        EXPECT_EQ(Fill, Pick);
    };
    ShowBound(combo);
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    TwwPopupGrid* list = combo->LookupList();
    // The list is in name order: the second row's record.
    Lookup->First();
    Lookup->Next();
    const AnsiString code = Lookup->FieldByName("CODE")->AsString();
    const AnsiString name = Lookup->FieldByName("NAME")->AsString();
    const TRect cell = list->CellRect(0, 1);
    Ui().Click(list->ClientToScreen(TPoint(cell.Left + 5, (cell.Top + cell.Bottom) / 2)));
    Idle();
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->LookupValue(), code);
    EXPECT_EQ(combo->Text(), name);
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), code);
    EXPECT_EQ(closeUps, 1);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(combo->Focused());
}

// With titles shown, a column whose title is wider than its texts counts
// its title's width in the width the list asks for.
TEST_F(LookupCombo, AColumnWiderByItsTitleWidensTheList) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    ShowBound(combo);
    combo->Selected()->Clear();
    const int none = combo->ColumnsWidth(0);
    const AnsiString title = "Nombre completo de la asignatura";
    combo->Selected()->Add("NAME\t2\t" + title);
    TwwPopupGrid* list = combo->LookupList();
    TCanvas* canvas = list->Canvas();
    canvas->Font()->Assign(list->TitleFont());
    const int titleWidth = canvas->TextWidth(title);
    canvas->Font()->Assign(list->Font());
    ASSERT_LT(2 * canvas->TextWidth("0") + list->GridLineWidth(), titleWidth);
    list->SetOptions(TwwDBLookupListOptions{loTitles});
    EXPECT_EQ(combo->ColumnsWidth(0), none + titleWidth);
    list->SetOptions(TwwDBLookupListOptions{});
    EXPECT_EQ(combo->ColumnsWidth(0), none + 2 * canvas->TextWidth("0") + list->GridLineWidth());
}

TEST_F(LookupCombo, WithoutALookupTableTheListDoesNotOpen) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetLookupTable(nullptr);
    Dialog->Show();
    combo->SetFocus();
    Idle();
    Answers.Then(mrOk);
    Keys("{F4}");
    EXPECT_FALSE(combo->ListVisible());
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_EQ(Answers.Texts()[0], "No lookup table specified!");
}

// The lookup table closed under a focused combo whose list never showed,
// as a form closes its tables when it goes: the list sizes no column it no
// longer has, and keeps no field of the closed table (the focus leaving
// the combo afterwards reads none).
TEST_F(LookupCombo, ClosingTheLookupTableUnderAComboLeavesItNoColumnOrField) {
    for (const bool Columnas : {false, true}) {
        SCOPED_TRACE(Columnas ? "a column of its own" : "the lookup field's column");
        TTestLookupCombo* combo = NewCombo(10, 10);
        if (!Columnas) combo->Selected()->Clear();
        ShowBound(combo);
        EXPECT_NO_THROW(Lookup->Close());
        EXPECT_EQ(combo->LookupList()->DisplayField(), nullptr);
        Other->SetFocus();
        Idle();
        combo->Free();
        Lookup->Open();
    }
}

// ---------------------------------------------------------------- search

TEST_F(LookupCombo, QuickKeysMakeOneSearchAfterThePauseAndTheMatchIsCompleted) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetShowMatchText(true);
    ShowBound(combo);
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    combo->SelectAll();
    Keys("l");
    Wait(150);
    Keys("e");
    Wait(150);
    // 150 ms after the second key: no search yet, the first key's timer was restarted.
    EXPECT_EQ(combo->Text(), "le");
    EXPECT_TRUE(combo->SearchTimer()->Enabled());
    Wait(50);
    EXPECT_FALSE(combo->SearchTimer()->Enabled());
    EXPECT_EQ(combo->Text(), "Lengua");
    EXPECT_EQ(combo->SelStart(), 2);
    EXPECT_EQ(combo->SelLength(), 4);
    EXPECT_EQ(combo->LookupValue(), "LEN");
    Keys("{Enter}");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "LEN");
}

// A search value longer than a string field is cut by the field's size,
// whatever the control shows.
TEST_F(LookupCombo, ASearchValueIsCutByItsOwnLength) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    std::vector<AnsiString> asked;
    combo->OnPerformCustomSearch = [&](TObject*, TDataSet*, const AnsiString&, const AnsiString& Value, bool,
                                       bool& Found) {
        asked.push_back(Value);
        Found = true;
    };
    Dialog->Show();
    ASSERT_TRUE(combo->Text().empty());
    combo->SearchLookupTable("MATEMAT", "CODE", false, false, false);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "MATEM");
}

// ---------------------------------------------------------------- keys

TEST_F(LookupCombo, WithTheListClosedShowMatchTextCompletesAtOnce) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetShowMatchText(true);
    ShowBound(combo);
    combo->SelectAll();
    Keys("ma");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(combo->Text(), "Matem\xE1ticas");
    EXPECT_EQ(combo->SelStart(), 2);
    EXPECT_EQ(combo->SelLength(), 9);
    EXPECT_EQ(combo->LookupValue(), "MAT");
    Keys("{Tab}");
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "MAT");
}

TEST_F(LookupCombo, AutoDropDownOpensTheListOnTheTypedText) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetAutoDropDown(true);
    ShowBound(combo);
    combo->SelectAll();
    Keys("f");
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_EQ(Lookup->FieldByName("CODE")->AsString(), "FIS");
    EXPECT_EQ(combo->Text(), "f");
    EXPECT_FALSE(combo->OpenedByTyping());
}

// A combo showing the lookup field itself writes a code typed with the list
// closed into the field before the list opens, so the list opens on it.
TEST_F(LookupCombo, ACodeTypedBeforeTheListOpensIsWrittenAndFound) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->Selected()->Clear();
    combo->Selected()->Add("CODE\t5\tC\xF3"
                           "digo");
    combo->SetLookupField("CODE");
    ShowBound(combo);
    ASSERT_EQ(combo->Text(), "HIS");
    combo->SelectAll();
    Keys("FIS");
    ASSERT_FALSE(combo->ListVisible());
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "FIS");
    EXPECT_EQ(Lookup->FieldByName("CODE")->AsString(), "FIS");
}

// With its list open a list-only combo takes typing: Delete and Backspace edit the text searched.
TEST_F(LookupCombo, DeleteAndBackspaceEditTheSearchOfAnOpenListOnlyCombo) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetStyle(csDropDownList);
    ShowBound(combo);
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    combo->SelectAll();
    Keys("lxy{Back}{Left}{Del}");
    EXPECT_TRUE(combo->ListVisible());
    EXPECT_EQ(combo->Text(), "l");
}

// The scroll bar's arrows scroll the open list by one row: the record that
// comes into view is the current one, on the row it comes in on.
TEST_F(LookupCombo, TheScrollBarArrowsScrollTheListByOneRow) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetDropDownCount(3);
    ShowBound(combo);
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    TwwPopupGrid* list = combo->LookupList();
    Lookup->First();
    Idle();
    ASSERT_EQ(list->DataLink()->ActiveRecord(), 0);
    // In name order: Biolog\xEDa, F\xEDsica, Historia, Ingl\xE9s, Lengua, Matem\xE1ticas.
    struct TStep {
        int Code;
        const char* Current;
        int Row;
    };
    for (const TStep& s : {TStep{SB_LINEDOWN, "Ingl\xE9s", 2}, TStep{SB_LINEDOWN, "Lengua", 2},
                           TStep{SB_LINEUP, "F\xEDsica", 0},
                           TStep{SB_LINEUP,
                                 "Biolog\xED"
                                 "a",
                                 0}}) {
        list->Perform(WM_VSCROLL, static_cast<WPARAM>(s.Code), 0);
        Idle();
        EXPECT_EQ(Lookup->FieldByName("NAME")->AsString(), s.Current) << s.Code;
        EXPECT_EQ(list->DataLink()->ActiveRecord(), s.Row) << s.Code;
    }
}

// With titles the list is tall enough for its title and every row it shows, whole.
TEST_F(LookupCombo, WithTitlesTheLastRowShowsWhole) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetDropDownCount(3);
    combo->LookupList()->SetOptions(TwwDBLookupListOptions{loTitles});
    ShowBound(combo);
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    TwwPopupGrid* list = combo->LookupList();
    const TRect last = list->CellRect(0, 3);
    EXPECT_EQ(list->CellRect(0, 4), TRect());
    EXPECT_EQ(last.Bottom, list->ClientHeight());
}

TEST_F(LookupCombo, TabWithTheListOpenTakesTheHighlightedRecord) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    ShowBound(combo);
    Keys("{F4}{Down}");
    ASSERT_TRUE(combo->ListVisible());
    const AnsiString moved = combo->LookupValue();
    Keys("{Tab}");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), moved);
    EXPECT_NE(moved, "HIS");
}

struct TClearCase {
    const char* Name;
    TwwDBLookupComboStyle Style;
    bool AllowClearKey;
    const char* Keys;
    const char* Stored;  // after the record is posted
};

class LookupClearing : public LookupCombo, public ::testing::WithParamInterface<TClearCase> {};

TEST_P(LookupClearing, DeleteAndBackspaceClearOnlyWhenAllowed) {
    const TClearCase& c = GetParam();
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetStyle(c.Style);
    combo->SetAllowClearKey(c.AllowClearKey);
    ShowBound(combo);
    combo->SelectAll();
    Keys(c.Keys);
    combo->UpdateRecord();
    if (Pick->State() == dsEdit) Pick->Post();
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), c.Stored) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupClearing,
    ::testing::Values(TClearCase{"list style keeps its value", csDropDownList, false, "{Del}{Back}", "HIS"},
                      TClearCase{"list style clears with AllowClearKey", csDropDownList, true, "{Del}", ""},
                      TClearCase{"whole text deleted with AllowClearKey", csDropDown, true, "{Back}", ""}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

TEST_F(LookupCombo, RefusingANewTextRestoresTheValueAndFiresNoCloseUp) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    int closeUps = 0;
    std::vector<AnsiString> offered;
    combo->OnCloseUp = [&](TObject*, TDataSet*, TDataSet*, bool) { ++closeUps; };
    combo->OnTextNotFound = [&](TObject*, TDataSet*, const AnsiString& Text, bool& Accept) {
        offered.push_back(Text);
        Accept = false;
    };
    ShowBound(combo);
    Keys("{F4}");
    combo->SelectAll();
    Keys("zz");
    Wait(200);
    EXPECT_FALSE(combo->Found());
    Keys("{Enter}");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(offered, std::vector<AnsiString>{"zz"});
    EXPECT_EQ(closeUps, 0);
    EXPECT_EQ(combo->Text(), "Historia");
    EXPECT_EQ(combo->LookupValue(), "HIS");
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "HIS");
    EXPECT_EQ(combo->MouseHook(), nullptr);
}

// Leaving the combo with its list closed asks OnTextNotFound about a typed
// text the lookup table lacks, and a refusal brings the value back; a text
// cleared away is no text to ask about.
TEST_F(LookupCombo, LeavingWithTheListClosedAsksAboutATypedTextOnly) {
    struct TCase {
        const char* Keys;
        std::vector<AnsiString> Offered;
    };
    for (const TCase& c : {TCase{"zz", {"zz"}}, TCase{"{Del}", {}}}) {
        SCOPED_TRACE(c.Keys);
        TTestLookupCombo* combo = NewCombo(10, 10);
        std::vector<AnsiString> offered;
        combo->OnTextNotFound = [&](TObject*, TDataSet*, const AnsiString& Text, bool& Accept) {
            offered.push_back(Text);
            Accept = false;
        };
        ShowBound(combo);
        combo->SelectAll();
        Keys(c.Keys);
        ASSERT_FALSE(combo->ListVisible());
        Other->SetFocus();
        Idle();
        EXPECT_EQ(offered, c.Offered);
        if (!c.Offered.empty()) {
            EXPECT_EQ(combo->Text(), "Historia");
        }
        combo->Free();
    }
}

// A press on another edit closes the open list of a combo holding a text the
// lookup table lacks, and OnTextNotFound asks about it; the box that asks
// takes the button's release, so the edit never sees it. The combo lets the
// edit go: moving the mouse afterwards, button up, drags no selection there.
TEST_F(LookupCombo, TheQuestionAboutANewTextLeavesNoPressedEditBehind) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    std::vector<AnsiString> offered;
    combo->OnTextNotFound = [&](TObject*, TDataSet*, const AnsiString& Text, bool& Accept) {
        offered.push_back(Text);
        Accept = false;
    };
    Other->SetText("Sin asignatura");
    ShowBound(combo);
    Keys("{F4}");
    combo->SelectAll();
    Keys("zz");
    Wait(200);
    ASSERT_TRUE(combo->ListVisible());
    ASSERT_FALSE(combo->Found());
    const TPoint pressed = Other->ClientToScreen(TPoint(2, 12));
    InputMouseMove(pressed);
    InputMouseButton(0, true, pressed);
    Idle();
    ASSERT_EQ(offered, std::vector<AnsiString>{"zz"});
    ASSERT_TRUE(Other->Focused());
    Ui().MoveTo(Other->ClientToScreen(TPoint(95, 12)));
    Idle();
    EXPECT_EQ(Other->SelLength(), 0);
    EXPECT_FALSE(Other->ControlState().Contains(csLButtonDown));
}

// The drop-down grid belongs to a lookup combo; no other owner makes one.
TEST_F(LookupCombo, ADropDownGridWantsALookupComboAsOwner) {
    EXPECT_THROW(NewComponent<TwwPopupGrid>(Dialog), EInvalidCast);
}

struct TPlainCase {
    bool CaseSensitive;
    bool Found;
    const char* Value;
};

class LookupPlainTable : public LookupCombo, public ::testing::WithParamInterface<TPlainCase> {};

// A lookup table of the class library (no library table) is searched record
// by record; the typed text finds its record without regard to case unless
// ssoCaseSensitive asks for it.
TEST_P(LookupPlainTable, TypedTextIsSoughtRecordByRecord) {
    const TPlainCase& c = GetParam();
    TTable* plain = NewTable("asg", "CODE");
    plain->Open();
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetLookupTable(plain);
    if (c.CaseSensitive) combo->SetSeqSearchOptions(TwwSeqSearchOptions{ssoEnabled, ssoCaseSensitive});
    ShowBound(combo);
    ASSERT_TRUE(combo->UsesSequentialSearch());
    EXPECT_EQ(combo->Text(), "Historia");
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    combo->SelectAll();
    Keys("le");
    Wait(200);
    EXPECT_EQ(combo->Found(), c.Found);
    EXPECT_EQ(combo->LookupValue(), c.Value);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookupPlainTable,
                         ::testing::Values(TPlainCase{false, true, "LEN"}, TPlainCase{true, false, "HIS"}));

// A whole name typed is found like its beginning, and Enter takes its record.
TEST_F(LookupCombo, AWholeNameTypedFindsItsRecordRecordByRecord) {
    TTable* plain = NewTable("asg", "CODE");
    plain->Open();
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetLookupTable(plain);
    ShowBound(combo);
    ASSERT_TRUE(combo->UsesSequentialSearch());
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    combo->SelectAll();
    Keys("lengua");
    Wait(200);
    EXPECT_TRUE(combo->Found());
    EXPECT_EQ(combo->LookupValue(), "LEN");
    Keys("{Enter}");
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "LEN");
}

// A lookup table of the class library opened in its natural order is put in
// the order of the lookup field as soon as the combo shows its value, so the
// list runs by code.
TEST_F(LookupCombo, APlainLookupTableIsSortedByTheLookupField) {
    TTable* plain = NewTable("asg");
    plain->Open();
    ASSERT_EQ(Column(plain, "CODE"), (TNames{"MAT", "LEN", "HIS", "FIS", "ING", "BIO"}));
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetOrderByDisplay(false);
    combo->SetLookupTable(plain);
    ShowBound(combo);
    EXPECT_EQ(plain->IndexFieldNames(), "CODE");
    EXPECT_EQ(Column(plain, "CODE"), (TNames{"BIO", "FIS", "HIS", "ING", "LEN", "MAT"}));
}

// ---------------------------------------------------------------- key fields

TEST_F(LookupCombo, WithoutItsFirstKeyFieldTheListCountsNoKeyFields) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    Dialog->Show();
    TwwPopupGrid* list = combo->LookupList();
    list->SetLookupField("CODE;NAME");
    EXPECT_EQ(list->KeyFieldCount(), 2);
    EXPECT_THROW(list->SetLookupField("NOPE;NAME"), EInvalidOperation);
    EXPECT_EQ(list->KeyFieldCount(), 0);
    EXPECT_EQ(list->KeyField(), nullptr);
    // Resolving again without raising: the second name is there, the first is not.
    list->UpdateKeyFields(false);
    EXPECT_EQ(list->KeyFieldCount(), 0);
    EXPECT_EQ(list->KeyField2(), list->LookupTable()->FindField("NAME"));
    list->LayoutChanged();
    EXPECT_EQ(list->ColumnCount(), 0);
    try {
        list->UpdateKeyFields(true);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Field 'NOPE;NAME' not found");
    }
}

// A lookup on two key fields marks in its list only the record that holds
// both: the group B of 1ESO, not the group A of the same course. So does a
// combo on a lookup field whose two key fields are the student's own.
TEST_F(LookupCombo, TwoKeyFieldsMarkOnlyTheRecordHoldingBoth) {
    CreateTable("grp", {{"CURSO", ftString, 5}, {"GRUPO", ftString, 2}, {"NOMBRE", ftString, 10}},
                {{"CG", "CURSO;GRUPO"}});
    AddRows("grp", {{{"CURSO", "1ESO"}, {"GRUPO", "A"}, {"NOMBRE", "1ESO A"}},
                    {{"CURSO", "1ESO"}, {"GRUPO", "B"}, {"NOMBRE", "1ESO B"}},
                    {{"CURSO", "2ESO"}, {"GRUPO", "A"}, {"NOMBRE", "2ESO A"}}});
    CreateTable("alg", {{"ID", ftFloat}, {"CURSO", ftString, 5}, {"GRUPO", ftString, 2}});
    AddRows("alg", {{{"ID", "1"}, {"CURSO", "1ESO"}, {"GRUPO", "B"}}});
    TwwTable* groups = NewWwTable("grp", "CG");
    groups->Open();
    TwwTable* students = NewWwTable("alg");
    for (const char* name : {"ID", "CURSO", "GRUPO"}) {
        TField* field = name == AnsiString("ID") ? static_cast<TField*>(NewComponent<TFloatField>(Form))
                                                 : static_cast<TField*>(NewComponent<TStringField>(Form));
        field->SetFieldName(name);
        field->SetDataSet(students);
    }
    auto* group = NewComponent<TStringField>(Form);
    group->SetFieldName("NOMBRE");
    group->SetSize(10);
    group->SetFieldKind(fkLookup);
    group->SetKeyFields("CURSO;GRUPO");
    group->SetLookupDataSet(groups);
    group->SetLookupKeyFields("CURSO;GRUPO");
    group->SetLookupResultField("NOMBRE");
    group->SetDataSet(students);
    students->Open();
    auto* source = NewComponent<TwwDataSource>(Dialog);
    source->SetDataSet(students);
    Dialog->Show();
    for (const char* dataField : {"CURSO", "NOMBRE"}) {
        SCOPED_TRACE(dataField);
        auto* combo = NewComponent<TTestLookupCombo>(Dialog);
        combo->SetParent(Dialog);
        combo->SetBounds(10, 10, 150, 24);
        combo->Selected()->Add("CURSO\t5\tCurso");
        combo->Selected()->Add("GRUPO\t2\tGrupo");
        combo->SetLookupTable(groups);
        combo->SetLookupField("CURSO;GRUPO");
        combo->SetUseTFields(false);
        combo->SetDataSource(source);
        combo->SetDataField(dataField);
        combo->SetFocus();
        Idle();
        Keys("{F4}");
        ASSERT_TRUE(combo->ListVisible());
        TwwPopupGrid* list = combo->LookupList();
        ASSERT_EQ(list->KeyFieldCount(), 2);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(list->IsCellHighlighted(0, row, {}), row == 1) << row;
        Keys("{Esc}");
        EXPECT_FALSE(combo->ListVisible());
        combo->Free();
    }
}

// ---------------------------------------------------------------- linked fields

class LinkedLookup : public LookupCombo {
protected:
    // pick with a lookup field NOMBRE (its key field ASIG) over the subjects.
    void MakeLinkedPick(bool ReadOnlyTable = false) {
        AddPickFields();
        auto* names = NewComponent<TStringField>(Form);
        names->SetFieldName("NOMBRE");
        names->SetFieldKind(fkLookup);
        names->SetKeyFields("ASIG");
        TwwTable* subjects = NewWwTable("asg", "CODE");
        subjects->Open();
        names->SetLookupDataSet(subjects);
        names->SetLookupKeyFields("CODE");
        names->SetLookupResultField("NAME");
        names->SetDataSet(Pick);
        Pick->SetReadOnly(ReadOnlyTable);
        Pick->Open();
    }
    TTestLookupCombo* LinkedCombo() {
        TTestLookupCombo* combo = NewCombo(10, 10);
        combo->SetDataSource(PickSource);
        combo->SetDataField("NOMBRE");
        Dialog->Show();
        combo->SetFocus();
        Idle();
        return combo;
    }
};

TEST_F(LinkedLookup, ChoosingARecordWritesTheOwnKeyField) {
    MakeLinkedPick();
    TTestLookupCombo* combo = LinkedCombo();
    EXPECT_EQ(combo->LookupField(), "CODE");
    EXPECT_EQ(combo->Text(), "Historia");
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    Keys("{Down}{Enter}");
    EXPECT_FALSE(combo->ListVisible());
    const AnsiString code = Pick->FieldByName("ASIG")->AsString();
    EXPECT_NE(code, "HIS");
    EXPECT_EQ(code, combo->LookupValue());
    EXPECT_EQ(combo->Text(), Pick->FieldByName("NOMBRE")->AsString());
}

struct TWriteCase {
    const char* Name;
    bool ReadOnlyTable, ReadOnlyCombo, NoEdit;
    const char* NewValue;
    bool Changed;
    const char* Stored;
};

class LinkedWrites : public LinkedLookup, public ::testing::WithParamInterface<TWriteCase> {};

TEST_P(LinkedWrites, AChangeIsReportedOnlyWhenAFieldWasWritten) {
    const TWriteCase& c = GetParam();
    MakeLinkedPick(c.ReadOnlyTable);
    TTestLookupCombo* combo = LinkedCombo();
    if (c.ReadOnlyCombo) combo->SetReadOnly(true);
    if (c.NoEdit) PickSource->SetAutoEdit(false);
    combo->LookupList()->StoreLookupValue(c.NewValue);
    bool changed = !c.Changed;
    combo->WriteLinkedFields(changed);
    EXPECT_EQ(changed, c.Changed) << c.Name;
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), c.Stored) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedWrites,
    ::testing::Values(TWriteCase{"written", false, false, false, "MAT", true, "MAT"},
                      TWriteCase{"same value", false, false, false, "HIS", false, "HIS"},
                      TWriteCase{"read-only table", true, false, false, "MAT", false, "HIS"},
                      TWriteCase{"read-only combo", false, true, false, "MAT", false, "HIS"},
                      TWriteCase{"will not edit", false, false, true, "MAT", false, "HIS"}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

// A calculated field without a link line has no own key fields: nothing is written.
TEST_F(LookupCombo, ACalculatedFieldWithoutLinksWritesNothing) {
    AddPickFields();
    auto* calc = NewComponent<TStringField>(Form);
    calc->SetFieldName("CALC");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(Pick);
    Pick->Open();
    TTestLookupCombo* combo = NewCombo(10, 10);
    combo->SetDataSource(PickSource);
    combo->SetDataField("CALC");
    ASSERT_TRUE(combo->IsLinkedLookupField());
    combo->LookupList()->StoreLookupValue("MAT");
    bool changed = true;
    combo->WriteLinkedFields(changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Pick->State(), dsBrowse);
}

// ---------------------------------------------------------------- in a grid

// The combo as the cell control of pick.ASIG in a grid, as the program's
// type editor places its lookup combo (invisible until the grid shows it).
class LookupInGrid : public LookupCombo {
protected:
    void SetUp() override {
        LookupCombo::SetUp();
        Pick->ControlType()->Add("ASIG;CustomEdit;CAsig;F");
        Pick->Open();
        Grid = NewComponent<TwwDBGrid>(Dialog);
        Grid->SetParent(Dialog);
        Grid->SetBounds(0, 40, 380, 150);
        Grid->SetUseTFields(false);
        for (const char* line : {"ID\t4\tId\tF", "ASIG\t6\tAsig\tF", "NOTA\t10\tNota\tF"})
            Grid->Selected()->Add(line);
        Grid->SetDataSource(PickSource);
        Combo = NewCombo(10, 10);
        Combo->SetName("CAsig");
        Combo->SetVisible(false);
        Dialog->Show();
        Grid->SetFocus();
        Idle();
        Grid->SetSelectedIndex(1);
        Idle();
    }
    AnsiString CurrentColumn() { return Grid->GetColumnFieldName(Grid->Col()); }
    // The grid shows its editor always, and the combo has the focus.
    void AlwaysShowTheEditor() {
        Grid->SetOptions(Grid->Options() + TwwDBGridOptions{dgAlwaysShowEditor});
        Idle();
        Keys("l");
        ASSERT_TRUE(Combo->Focused());
    }
    // The subject's cell current, its combo holding "Lengua" with the
    // selection given.
    void LenguaInTheSubjectCell(int SelStart, int SelLength) {
        Grid->SetSelectedIndex(1);
        Idle();
        Combo->SetFocus();
        Combo->SetText("Lengua");
        Combo->SetSelStart(SelStart);
        Combo->SetSelLength(SelLength);
    }

    TwwDBGrid* Grid = nullptr;
    TTestLookupCombo* Combo = nullptr;
};

TEST_F(LookupInGrid, TabMovesToTheNextCellAlsoAfterADialogsGridWasFreed) {
    Keys("m");
    ASSERT_TRUE(Combo->Focused());
    ASSERT_EQ(Combo->Parent(), Grid);
    auto* dialogGrid = NewComponent<TwwDBGrid>(Dialog);
    dialogGrid->SetParent(Dialog);
    dialogGrid->Free();
    EXPECT_TRUE(Combo->Focused());
    Keys("{Tab}");
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(CurrentColumn(), "NOTA");
}

// Right in a grid that always shows its editor goes to the next cell only
// from the end of the text with nothing selected, or with the whole text
// selected; on the completed part of a text it takes the completion.
TEST_F(LookupInGrid, RightTakesTheCompletionAndThenMovesOn) {
    AlwaysShowTheEditor();
    if (HasFatalFailure()) return;
    struct TStep {
        int SelStart, SelLength;
        const char* Column;
    };
    for (const TStep& s : {TStep{2, 4, "ASIG"}, TStep{0, 6, "NOTA"}, TStep{6, 0, "NOTA"}}) {
        LenguaInTheSubjectCell(s.SelStart, s.SelLength);
        Keys("{Right}");
        EXPECT_EQ(CurrentColumn(), s.Column) << s.SelStart << "+" << s.SelLength;
    }
}

// Left in a grid that always shows its editor goes to the cell before only
// from the start of the text with nothing selected, or with the whole text
// selected; a part selected from the start keeps the key in the text.
TEST_F(LookupInGrid, LeftMovesBackOnlyFromTheStartOrWithTheWholeTextSelected) {
    AlwaysShowTheEditor();
    if (HasFatalFailure()) return;
    struct TStep {
        int SelStart, SelLength;
        const char* Column;
    };
    for (const TStep& s : {TStep{2, 0, "ASIG"}, TStep{0, 3, "ASIG"}, TStep{0, 0, "ID"}, TStep{0, 6, "ID"}}) {
        LenguaInTheSubjectCell(s.SelStart, s.SelLength);
        // Straight to the combo, as the grid passes on the keys of its cell.
        SendMessage(Combo->Handle(), WM_KEYDOWN, VK_LEFT, 0);
        Idle();
        EXPECT_EQ(CurrentColumn(), s.Column) << s.SelStart << "+" << s.SelLength;
    }
}

// Left and Home typed in the combo reach the grid through its keyboard hook:
// from the start of the text, or with the whole text selected, the grid goes
// to the cell before or to the first; elsewhere in the text they stay in it.
TEST_F(LookupInGrid, LeftAndHomeTypedInTheComboLeaveItOnlyFromTheStart) {
    AlwaysShowTheEditor();
    if (HasFatalFailure()) return;
    struct TStep {
        const char* Key;
        int SelStart, SelLength;
        const char* Column;
    };
    for (const TStep& s :
         {TStep{"{Left}", 2, 0, "ASIG"}, TStep{"{Left}", 0, 0, "ID"}, TStep{"{Left}", 0, 6, "ID"},
          TStep{"{Home}", 3, 0, "ASIG"}, TStep{"{Home}", 0, 0, "ID"}}) {
        LenguaInTheSubjectCell(s.SelStart, s.SelLength);
        Keys(s.Key);
        EXPECT_EQ(CurrentColumn(), s.Column) << s.Key << " " << s.SelStart << "+" << s.SelLength;
    }
    // Under a mask the caret at the start stands over the first position,
    // selected: Left leaves from there as well.
    Combo->SetEditMask("cccccc;1;_");
    LenguaInTheSubjectCell(0, 1);
    Keys("{Left}");
    EXPECT_EQ(CurrentColumn(), "ID");
}

// While another column is current the combo is hidden, yet the grid shows
// each subject cell as the name its code finds in the lookup table (the
// combo's first Selected column), row by row, not the bare code.
TEST_F(LookupInGrid, TheHiddenComboShowsEachCodeAsItsSubjectsName) {
    Pick->Last();
    Pick->Edit();
    Pick->FieldByName("ASIG")->SetAsString("ING");
    Pick->Post();
    // Bound as the grid binds a combo that publishes its data source and field.
    Combo->SetDataSource(PickSource);
    Combo->SetDataField("ASIG");
    Grid->SetSelectedIndex(2);
    Idle();
    ASSERT_FALSE(Combo->Visible());
    Pick->First();
    for (const char* shown : {"Historia", "Ingl\xE9s"}) {
        EXPECT_EQ(Grid->GetCellDisplayText(1), shown) << Pick->FieldByName("ASIG")->AsString();
        Pick->Next();
    }
}

struct TEnterCase {
    bool EnterToTab;
    const char* Column;  // where the grid stands after Enter
};

class LookupEnterInGrid : public LookupInGrid, public ::testing::WithParamInterface<TEnterCase> {};

TEST_P(LookupEnterInGrid, EnterGivesTheGridTheFocusAndMovesOnlyUnderEnterToTab) {
    if (GetParam().EnterToTab) Grid->SetKeyOptions(TwwDBGridKeyOptions{dgEnterToTab});
    Keys("m");
    ASSERT_TRUE(Combo->Focused());
    Keys("{Enter}");
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(CurrentColumn(), GetParam().Column);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookupEnterInGrid,
                         ::testing::Values(TEnterCase{false, "ASIG"}, TEnterCase{true, "NOTA"}));

// Escape with the list closed throws the typed text away: on a grid's cell
// the grid takes the focus back, on the same cell, while a combo on a form
// keeps it, for the user to type again.
TEST_F(LookupInGrid, EscapeWithTheListClosedLeavesTheCellButNotAFormsCombo) {
    // Bound as the grid binds a combo that publishes its data source and field.
    Combo->SetDataSource(PickSource);
    Combo->SetDataField("ASIG");
    Keys("m");
    ASSERT_TRUE(Combo->Focused());
    ASSERT_FALSE(Combo->ListVisible());
    Keys("{Esc}");
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(CurrentColumn(), "ASIG");
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "HIS");

    TTestLookupCombo* OnForm = NewCombo(10, 10);
    ShowBound(OnForm);
    Keys("m");
    ASSERT_TRUE(OnForm->Focused());
    ASSERT_FALSE(OnForm->ListVisible());
    Keys("{Esc}");
    EXPECT_TRUE(OnForm->Focused());
    EXPECT_EQ(OnForm->Text(), "Historia");
}

// A key the combo hands to the grid reaches the grid's OnKeyDown once, as
// the grid's own key; a key the grid has taken is not reported again.
TEST_F(LookupInGrid, AKeyHandedToTheGridReachesItsOnKeyDownOnce) {
    Keys("m");
    ASSERT_TRUE(Combo->Focused());
    std::vector<WORD> heard;
    Grid->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { heard.push_back(Key); };
    // Straight to the combo, as the grid passes on the keys of its cell.
    SendMessage(Combo->Handle(), WM_KEYDOWN, VK_NEXT, 0);
    Idle();
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(heard, (std::vector<WORD>{VK_NEXT}));
}

// ---------------------------------------------------------------- school size

class SchoolLookup : public LookupCombo {
protected:
    void SetUp() override {
        LookupCombo::SetUp();
        Lookup->Close();
        MakeSubjects("asg", 4000);
        Lookup->Open();
    }
};

TEST_F(SchoolLookup, TheValueIsFoundAndTheKeysMoveFromIt) {
    TTestLookupCombo* combo = NewCombo(10, 10);
    Pick->Open();
    Pick->Edit();
    Pick->FieldByName("ASIG")->SetAsString("S3217");
    Pick->Post();
    ShowBound(combo);
    EXPECT_EQ(combo->Text(), "Subject 3217");
    Keys("{F4}");
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(Lookup->FieldByName("CODE")->AsString(), "S3217");
    Keys("{Down}");
    EXPECT_EQ(combo->LookupValue(), "S3218");
    EXPECT_EQ(combo->Text(), "Subject 3218");
    // Typing far away in the open list finds the record after the pause.
    combo->SelectAll();
    Keys("Subject 0815");
    Wait(200);
    EXPECT_EQ(combo->LookupValue(), "S0815");
    Keys("{Enter}");
    EXPECT_EQ(Pick->FieldByName("ASIG")->AsString(), "S0815");
}

}  // namespace
