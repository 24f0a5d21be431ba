// The types screen's report views as a sample form over a small school
// whose types the types engine computed: the form as the screen has it,
// its lines, totals and pixels by formula, and the road the program takes
// through the views (reopening, collapsing, the current line, selection
// and its enumeration, the pickers).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "OvcTestSupport.h"
#include "forms/TiposVistas.h"
#include "organizer/TablasTipos.h"
#include "platform/db/Fields.h"
#include "platform/sys/Sound.h"
#include "shell/AppState.h"
#include "tests/support/TempMachine.h"
#include "tests/support/TestResources.h"

namespace {

// Each test gets its own machine directory, application state, sample school and open form. The
// constructor registers the component classes before SetUp opens the form, and the tests reach
// everything through F.
class TiposVistas : public ScreenTest {
protected:
    TiposVistas() : ScreenTest(kTestResources) { RegisterTiposVistas(); }
    // The order matters: the machine and its data folder come first, then the state that points at
    // them, then the tables written there, and only then the form that shows them. RunUntilIdle
    // lets the form settle before a test reads lines or pixels.
    void SetUp() override {
        Machine.emplace("tiposvistas");
        std::filesystem::create_directories(Machine->Root() / "c" / "PROG" / "datos");
        State = NewComponent<TAppState>(nullptr);
        State->ApuntaBaseDatos("C:\\PROG\\datos\\");
        MakeTiposSchool();
        F = Open<TTiposVistasForm>();
        F->Show();
        Ui.RunUntilIdle();
    }
    // Undoes SetUp backwards, so the form goes before the state and the state before the machine
    // under both. The null checks cover a SetUp that stopped halfway, for instance when
    // MakeTiposSchool throws: gtest still runs TearDown then.
    void TearDown() override {
        if (F) F->Free();
        if (State) State->Free();
        Machine.reset();
    }
    // The rows of a table by record number: field to text.
    std::map<int, std::map<std::string, AnsiString>> Records(const char* Table) {
        // Record numbers are counted here from 1 in the order First and Next give, so a lookup by
        // an engine item holds only while the view's table numbers its records the same way.
        std::map<int, std::map<std::string, AnsiString>> rows;
        auto t = OpenTempTable("Zelmor", Table);
        int recno = 1;
        for (t->First(); !t->Eof(); t->Next(), ++recno)
            for (int i = 0; i < t->FieldCount(); ++i)
                rows[recno][t->Fields()->Fields(i)->FieldName()] = t->Fields()->Fields(i)->AsString();
        return rows;
    }
    // The views' items are record numbers carried in a pointer, not addresses. They may be
    // compared or converted back, as here, but must not be dereferenced.
    static intptr_t Rec(void* Item) { return reinterpret_cast<intptr_t>(Item); }
    // A pixel of the list body, at a point of its client area.
    uint32_t BodyPixel(TOvcDbReportView* V, int X, int Y) {
        // Goes from the list's client area to the screen and back to the form's outer corner, Left
        // and Top. The X11 test below subtracts ClientOrigin instead, because its helpers take
        // points of the client area.
        TPoint p = V->ListBox()->ClientToScreen(TPoint(X, Y));
        return PixelOf(Ui, F, p.x - F->Left(), p.y - F->Top());
    }
    TPoint LineCenter(TOvcDbReportView* V, int Line, int X) {
        return TPoint(X, (Line - V->ListBox()->TopIndex()) * V->ListBox()->RowHeight() + 7);
    }

    std::optional<TTempMachine> Machine;
    TAppState* State = nullptr;
    TTiposVistasForm* F = nullptr;
};

TEST_F(TiposVistas, TheFormHasTheScreensViews) {
    struct VF {
        const char* Name;
        const char* Field;
        int Width;
        bool Group, Totals, Resize, Hint;
    };
    struct Expected {
        TOvcDbReportView* View;
        const char* Name;
        const char* Title;
        std::vector<VF> Fields;
    };
    // The texts are names looked up at run time, so odd spellings such as Coliumas have to stay
    // exactly as they are. The order of the fields counts too, since they are compared by
    // position.
    std::vector<Expected> expected = {
        {F->ODBRVTipos,
         "A",
         "Simple",
         {{"A_ODBRVTiposASIGSCU", "ODBRVTiposASIGSCU", 18, true, false, false, true},
          {"A_ODBRVTiposNALUM", "ODBRVTiposNALUM", 29, false, true, true, false},
          {"A_ODBRVTiposASIGS", "ODBRVTiposASIGS", 447, false, false, true, true}}},
        {F->ODBRVTipos,
         "Coliumas",
         "Columnas",
         {{"Coliumas_ODBRVTiposASIGSCUCOL", "ODBRVTiposASIGSCUCOL", 19, true, false, false, true},
          {"Coliumas_ODBRVTiposNALUM", "ODBRVTiposNALUM", 29, false, true, true, false},
          {"Coliumas_ODBRVTiposASIGSCOL", "ODBRVTiposASIGSCOL", 800, false, false, true, true}}},
        {F->ODBRVTipGrup,
         "C_1",
         "Solo Conex en Columnas",
         {{"C_1_ODBRVTipGrupGRUPO", "ODBRVTipGrupGRUPO", 18, true, false, false, true},
          {"C_1_ODBRVTipGrupNALUM", "ODBRVTipGrupNALUM", 31, false, true, true, false},
          {"C_1_ODBRVTipGrupASIGSDC3", "ODBRVTipGrupASIGSDC3", 2000, false, false, true, true}}},
        {F->ODBRVConex,
         "A",
         "A",
         {{"A_ODBRVConexCON", "ODBRVConexCON", 18, true, false, false, true},
          {"A_ODBRVConexGRUPO", "ODBRVConexGRUPO", 14, false, false, true, true},
          {"A_ODBRVConexASIGDIV", "ODBRVConexASIGDIV", 39, false, false, true, true},
          {"A_ODBRVConexNALUM1", "ODBRVConexNALUM1", 29, false, false, true, false}}}};
    for (const Expected& e : expected) {
        auto* view = static_cast<TOvcRVView*>(e.View->FindView(e.Name));
        EXPECT_EQ(view->Title(), e.Title);
        // An assertion, not an expectation: the loop below fetches the view's fields by the index
        // of the expected ones and must not run past them.
        ASSERT_EQ(view->ViewFields()->Count(), int(e.Fields.size())) << e.Name;
        for (size_t i = 0; i < e.Fields.size(); ++i) {
            TOvcRvViewField* vf = view->GetViewField(int(i));
            const VF& x = e.Fields[i];
            EXPECT_EQ(vf->Name(), x.Name);
            EXPECT_EQ(vf->FieldName(), x.Field);
            EXPECT_EQ(vf->GetWidth(), x.Width) << x.Name;
            EXPECT_EQ(vf->GetPrintWidth(), 1440);
            EXPECT_EQ(vf->GroupBy(), x.Group) << x.Name;
            EXPECT_EQ(vf->ComputeTotals(), x.Totals) << x.Name;
            EXPECT_EQ(vf->AllowResize(), x.Resize) << x.Name;
            EXPECT_EQ(vf->ShowHint(), x.Hint) << x.Name;
            // A field name that matches none of the report's fields would still read back
            // correctly above; the bound field shows that the name was resolved.
            EXPECT_NE(vf->BoundField(), nullptr) << x.Name;
        }
    }
    Texts titles;
    for (int i = 0; i < F->ODBRVTipGrup->Views()->Count(); ++i)
        titles.push_back(F->ODBRVTipGrup->GetView(i)->Title());
    EXPECT_EQ(titles,
              (Texts{"Simple", "Asig en columnas", "Conex y Asig en Columnas", "Solo Conex en Columnas"}));
    for (TOvcDbReportView* v : {F->ODBRVTipos, F->ODBRVTipGrup, F->ODBRVConex}) {
        EXPECT_EQ(v->Font()->Name(), "Terminal");
        EXPECT_EQ(v->Font()->Charset(), OEM_CHARSET);
        EXPECT_EQ(v->Font()->Height(), -12);
        EXPECT_EQ(v->ListBox()->RowHeight(), 15);
        EXPECT_EQ(v->GroupColor(), TColor(12713983));
        EXPECT_EQ(v->Options()->ListColor(), TColor(11658238));
        EXPECT_TRUE(v->RefreshOnMove());
        EXPECT_FALSE(v->UseRecordCount());
        EXPECT_EQ(v->KeyTimeout(), 1000);
        EXPECT_EQ(v->Controller(), F->OvcController1);
    }
    EXPECT_TRUE(F->ODBRVTipos->MultiSelect());
    EXPECT_EQ(F->ODBRVTipos->GridLines(), glBoth);
    EXPECT_FALSE(F->ODBRVTipGrup->MultiSelect());
    EXPECT_EQ(F->ODBRVTipGrup->GridLines(), glNone);
    EXPECT_EQ(F->ODBRVTipGrup->ActiveView(), "C_1");
    EXPECT_EQ(F->ODBRVTipGrup->WidthSection(), "TiposForm.ODBRVTipGrup.C_1");
}

TEST_F(TiposVistas, LinesTotalsAndCaptionsComeFromTheTables) {
    TOvcDbReportView* v = F->ODBRVTipos;
    auto rows = Records("tipos2");
    // One group line per type (ASIGSCU), each with its subtypes' students.
    std::map<AnsiString, int> types;
    // Adds up the students of the rows that share an ASIGSCU: two subtypes of 3 and 2 students
    // make a type of 5. NALUM must hold a number in every row, as stoi throws on a blank text.
    for (auto& [recno, row] : rows) types[row["ASIGSCU"]] += std::stoi(row["NALUM"]);
    TOvcRvEngine& e = v->Engine();
    // Holds only while the groups are collapsed, when the view has just its group lines. The loop
    // below relies on it to ask for a group on each line, so a wrong count ends the test here.
    ASSERT_EQ(e.GetLines(), int(types.size()));
    for (int line = 0; line < e.GetLines(); ++line) {
        TOvcRvIndexGroup* g = e.GetGroupRef(line);
        AnsiString key = v->GetFieldAsString(g->GetData(), 7);  // ASIGSCU
        // Column 1 is NALUM, the one field of this view with totals. The engine's sum over the
        // group's rows is compared with the sum made above straight from the table.
        EXPECT_EQ(v->DoGetGroupString(1, g), IntToStr(types[key])) << key;
    }
    // Item lines exist only inside expanded groups, so without this the next loop would find
    // nothing to compare.
    v->ExpandAll(true);
    for (int line = 0; line < e.GetLines(); ++line) {
        if (e.GetIsGroup(line)) continue;
        void* item = e.GetData(line);
        EXPECT_EQ(v->GetFieldAsString(item, 0), rows[int(Rec(item))]["N"]) << "field 0 is N";
    }
    TOvcRVHeader* h = v->Header();
    EXPECT_EQ(h->GetSection(0)->Caption(), "");
    EXPECT_EQ(h->GetSection(1)->Caption(), "Alum");
    EXPECT_EQ(h->GetSection(2)->Caption(), "Asignaturas");
    EXPECT_EQ(h->GetSection(0)->ImageIndex(), 0) << "sorted on the type, ascending";
    EXPECT_EQ(v->GetField(7)->Caption(), "      Tipo");
    // The types in groups: field 4 is GRUPO, the long texts are report fields.
    TOvcDbReportView* g = F->ODBRVTipGrup;
    auto groups = Records("tipgrup2");
    g->ExpandAll(true);
    std::set<AnsiString> seen;
    for (int line = 0; line < g->Engine().GetLines(); ++line) {
        if (g->Engine().GetIsGroup(line)) continue;
        void* item = g->Engine().GetData(line);
        EXPECT_EQ(g->GetFieldAsString(item, 4), groups[int(Rec(item))]["GRUPO"]);
        seen.insert(g->GetFieldAsString(item, 4));
    }
    // The two groups are the ones MakeTiposSchool moves students into. Comparing the whole set
    // also catches a view without item lines, for which the loop above would pass without checking
    // anything.
    EXPECT_EQ(seen, (std::set<AnsiString>{"A", "B"}));
    EXPECT_EQ(g->Header()->GetSection(2)->Caption(), "Asignatura.Division:Conexion");
    EXPECT_EQ(g->GetField(4)->Caption(), "        Alumnos en el grupo");
    std::set<AnsiString> connections;
    for (auto& [recno, row] : Records("conex")) connections.insert(row["CON"]);
    // The view groups by its first field, CON, and is still collapsed here, so its lines are the
    // distinct connections however many rows share one.
    EXPECT_EQ(F->ODBRVConex->Engine().GetLines(), int(connections.size())) << "a line per connection";
}

TEST_F(TiposVistas, TheLinesAreDrawnWhereTheWidthsSay) {
    TOvcDbReportView* v = F->ODBRVTipos;
    // Opens the first group alone, which puts an expanded group, an item and a collapsed group on
    // screen together for the pixels below.
    v->SetExpanded(v->Engine().GetGroupRef(0), true);
    Ui.RunUntilIdle();
    const uint32_t group = PixelOfColor(v->GroupColor()), list = PixelOfColor(v->Options()->ListColor());
    const uint32_t text = PixelOfColor(clBtnText);
    const int rh = 15;
    // Line 0 is an expanded group: its box shows a minus and no stroke.
    const int cx = 1 + 2 + (rh - 4) / 2, cy = 2 + (rh - 4) / 2;
    // With rows of 15 the box has a side of 11, from x 3 to 13 and y 2 to 12, and its centre is
    // (8, 7). Both signs cover the centre; only a plus has ink two pixels higher, at y 5.
    EXPECT_EQ(BodyPixel(v, cx, cy), text);
    EXPECT_NE(BodyPixel(v, cx, cy - 2), text);
    // The box is square, the strokes in its middle: its raised frame's dark
    // edge closes it on the right as far from them as on the bottom.
    const uint32_t dark = PixelOfColor(cl3DDkShadow);
    EXPECT_EQ(BodyPixel(v, 1 + 2 + (rh - 4) - 1, cy), dark) << "the box's right edge";
    EXPECT_EQ(BodyPixel(v, cx, 2 + (rh - 4) - 1), dark) << "the box's bottom edge";
    EXPECT_EQ(BodyPixel(v, 600, 3), group) << "the group line's colour";
    // Line 2 is collapsed (the next group): a plus.
    int next = 1;
    while (!v->Engine().GetIsGroup(next)) ++next;
    // The loop above counts the items of the first group instead of assuming one. With a single
    // item next is 2 and the pixel read is at y 2 * 15 + 7 - 2 = 35. The sample needs a second
    // type for the loop to find a group.
    EXPECT_EQ(BodyPixel(v, cx, next * rh + cy - 2), text) << "the stroke of the plus";
    // Line 1 is an item: the group column is painted in the group colour,
    // the columns end in grid lines at the right edge of each cell.
    const int y = rh + 5;
    EXPECT_EQ(BodyPixel(v, 5, y), group);
    // A pixel of a grid line may have either of two tones, so both are accepted.
    auto grid = [&](uint32_t P) { return P == 0xFFFFFF || P == 0xC0C0C0; };
    const int cell1Right = 1 + 18 - 1 + 1 + 29 - 1;  // cells from x 1, each its width less the margin
    // The first cell takes 17 pixels from x 1 and the second 28 after a one pixel step, so
    // cell1Right is 47. The grid line is at 46, and 45, read next, already has the list colour.
    EXPECT_TRUE(grid(BodyPixel(v, cell1Right - 1, y))) << "the vertical grid line";
    EXPECT_EQ(BodyPixel(v, cell1Right - 2, rh + 2), list);
    EXPECT_TRUE(grid(BodyPixel(v, 600, 2 * rh - 1))) << "the horizontal grid line";
    const int cell2Right = cell1Right + 1 + 447 - 1;
    EXPECT_TRUE(grid(BodyPixel(v, cell2Right - 1, y)));
    // The third cell ends at 47 + 1 + 447 - 1 = 494, with its grid line at 493. Beyond it, at 497,
    // the line goes on in the plain list colour.
    EXPECT_EQ(BodyPixel(v, cell2Right + 3, y), list);
    // The texts lie on their line's colour: the middle of a space inside
    // the group text (after the type's caption) and inside an item's
    // subjects shows the background, not a box in the last brush used.
    TCanvas* canvas = v->ListBox()->Canvas();
    // The widths must be measured in the font the view draws with; another font would put the
    // points below on a letter instead of a space.
    canvas->Font()->Assign(v->Font());
    const int space = canvas->TextWidth(" ");
    const AnsiString caption = v->GetField(7)->Caption();
    const int textLeft = 1 + 18 - 1 + 1;
    // The group text starts at x 19, where the second cell begins. Half a space past the caption
    // lands in the gap before what follows it.
    EXPECT_EQ(BodyPixel(v, textLeft + canvas->TextWidth(caption) + space / 2, cy), group)
        << "a space in the group text";
    const AnsiString subjects = v->GetFieldAsString(v->Engine().GetData(1), 5);  // ASIGS
    const size_t gap = subjects.find(' ');
    // Without a space substr would take the whole text and the point would fall behind it, where
    // the background shows in any case and proves nothing.
    ASSERT_NE(gap, AnsiString::npos) << subjects;
    // The third cell starts at 48 and its text two pixels further in, at 50. The point is half a
    // space past the end of the first word.
    EXPECT_EQ(BodyPixel(v, cell1Right + 1 + 2 + canvas->TextWidth(subjects.substr(0, gap)) + space / 2, y),
              list)
        << "a space in an item's text";
    // The view without grid lines has none.
    TOvcDbReportView* g = F->ODBRVTipGrup;
    g->ExpandAll(true);
    Ui.RunUntilIdle();
    // The second column is 31 wide here, so a grid line would stand at x 48, the last pixel before
    // the cell's end at 49. The list colour there shows that none was drawn.
    EXPECT_EQ(BodyPixel(g, 1 + 18 - 1 + 1 + 31 - 2, rh + 5), PixelOfColor(g->Options()->ListColor()));
}

TEST_F(TiposVistas, TheProgramsRoadThroughTheViews) {
    TOvcDbReportView* v = F->ODBRVTipos;
    // Collapsing leaves one line per type; a group line has no current
    // item, and its group gives its first row.
    v->ExpandAll(true);
    // The groups were expanded just before, so the count taken next is of types only if Rebuild
    // really collapses them.
    TTiposVistasForm::Rebuild(F->TTipos, v);
    const int types = v->Engine().GetLines();
    v->ListBox()->SetItemIndex(1);
    EXPECT_EQ(v->GetCurrentItem(), nullptr);
    ASSERT_NE(v->GetCurrentGroup(), nullptr);
    TOvcRvIndexGroup* group = v->GetCurrentGroup();
    void* first = group->GetData();
    EXPECT_EQ(first, v->Engine().GetData(1)) << "the group's first row";
    v->ExpandAll(true);
    EXPECT_EQ(v->Engine().GetData(v->Engine().GetOffsetOfGroup(group)), first) << "the first row shown in it";
    v->ExpandAll(false);
    // A new row appears after the table is opened again.
    {
        auto t = OpenTempTable("Zelmor", "tipos2");
        // The row is written through another table object than the form's, so the view learns of
        // it only when Rebuild reopens TTipos. Its ASIGSCU is new to the sample, which makes a
        // type of its own and one more line.
        t->Append();
        t->FieldByName("N")->SetAsInteger(900);
        t->FieldByName("NALUM")->SetAsInteger(2);
        t->FieldByName("TNC")->SetAsString("DESO4");
        t->FieldByName("ASIGSCU")->SetAsString("zzz nuevo");
        t->Post();
    }
    TTiposVistasForm::Rebuild(F->TTipos, v);
    EXPECT_EQ(v->Engine().GetLines(), types + 1);
    F->TTipos->Locate("N", 900, {});
    Ui.RunUntilIdle();
    // Rebuild left the groups collapsed, and a group line has no current item. An item here
    // therefore means that moving the table brought the focus to the row's own line inside its
    // group.
    ASSERT_NE(v->GetCurrentItem(), nullptr) << "the focus follows the table";
    EXPECT_EQ(v->GetFieldAsString(v->GetCurrentItem(), 0), "900");
    // The pickers.
    Texts items;
    for (int i = 0; i < F->OvcViewComboBox1->GetList()->Count(); ++i)
        items.push_back(F->OvcViewComboBox1->GetList()->Get(i));
    EXPECT_EQ(items, (Texts{"Simple", "Columnas"}));
    EXPECT_EQ(F->OvcViewComboBox2->Text(), "Solo Conex en Columnas");
    // The pickers show titles while ActiveView gives the name, so the view chosen as Columnas
    // reads back as Coliumas. The picker follows a change made in the code as well as one made by
    // hand.
    v->SetActiveViewByTitle("Columnas");
    EXPECT_EQ(v->ActiveView(), "Coliumas");
    EXPECT_EQ(F->OvcViewComboBox1->Text(), "Columnas");
    // A letter in a grouped view beeps.
    v->SetFocus();
    Ui.RunUntilIdle();
    // Set up after the focus has settled, so that it hears just what the key causes. The
    // comparison asks for exactly one beep.
    TBeepRecorder beeps;
    Ui.Type("a");
    Ui.RunUntilIdle();
    EXPECT_EQ(beeps.Beeps(), (std::vector<unsigned>{MB_ICONHAND}));
}

TEST_F(TiposVistas, TheSubtypesSelectedAreExactlyThoseMarked) {
    TOvcDbReportView* v = F->ODBRVTipos;
    v->ExpandAll(true);
    Ui.RunUntilIdle();
    TOvcRVListBox* lb = v->ListBox();
    TOvcRvEngine& e = v->Engine();
    std::vector<int> items;
    for (int line = 0; line < e.GetLines(); ++line)
        if (!e.GetIsGroup(line)) items.push_back(line);
    ASSERT_GE(items.size(), 3u);
    const int textX = 200;
    // A plain click selects the line and leaves the anchor from which the Shift click below
    // extends the range.
    Ui.Click(lb, LineCenter(v, items[0], textX));
    Ui.RunUntilIdle();
    // A second between clicks, longer than the usual double-click time, keeps the next one a click
    // of its own.
    Clock.Advance(1000);
    Ui.KeyDown(VK_SHIFT);
    Ui.Click(lb, LineCenter(v, items[1], textX));
    Ui.KeyUp(VK_SHIFT);
    Ui.RunUntilIdle();
    EXPECT_TRUE(e.GetSelected(items[0]) && e.GetSelected(items[1])) << "a range from the anchor";
    Clock.Advance(1000);
    Ui.KeyDown(VK_CONTROL);
    Ui.Click(lb, LineCenter(v, items[2], textX));
    Ui.KeyUp(VK_CONTROL);
    Ui.RunUntilIdle();
    Clock.Advance(1000);
    // A whole group with Ctrl, then one of its rows off again with Ctrl.
    int groupLine = e.GetLines() - 1;
    while (!e.GetIsGroup(groupLine)) --groupLine;
    Ui.KeyDown(VK_CONTROL);
    Ui.Click(lb, LineCenter(v, groupLine, textX));
    Ui.RunUntilIdle();
    Clock.Advance(1000);
    // The last group may have no item after it, and then there is no row to take off. The later
    // check of that row depends on the same flag.
    const bool groupHasRow = groupLine + 1 < e.GetLines() && !e.GetIsGroup(groupLine + 1);
    if (groupHasRow) Ui.Click(lb, LineCenter(v, groupLine + 1, textX));
    Ui.KeyUp(VK_CONTROL);
    Ui.RunUntilIdle();
    // What shows selected, and the records under it.
    std::vector<int> shown;
    std::set<AnsiString> expected;
    for (int line = e.GetLines() - 1; line >= 0; --line)
        if (!e.GetIsGroup(line) && e.GetSelected(line)) {
            shown.push_back(line);
            expected.insert(v->GetFieldAsString(e.GetData(line), 0));
        }
    // With nothing selected the comparisons below would match empty lists and pass.
    ASSERT_FALSE(shown.empty());
    if (groupHasRow) {
        EXPECT_FALSE(e.GetSelected(groupLine + 1)) << "the row taken off reads unselected";
    }
    std::vector<AnsiString> visited;
    // Takes the place of the form's own handler, so it has to call that handler itself or SELEC
    // would never be set. N is read from the table, not from the item, which shows that the view
    // moved TTipos to the row before the call. The lambda holds locals by reference, so nothing
    // may enumerate once the test has ended.
    v->OnEnumerate = [&](TObject* Sender, bool& Stop, void* UserData) {
        visited.push_back(F->TTipos->FieldByName("N")->AsString());
        F->ODBRVTiposEnumerate(Sender, Stop, UserData);
    };
    v->EnumerateSelected(nullptr);
    std::vector<AnsiString> inOrder;
    for (int line : shown) inOrder.push_back(v->GetFieldAsString(e.GetData(line), 0));
    EXPECT_EQ(visited, inOrder) << "each shown selected, the later line first, the table on it";
    std::set<AnsiString> marked;
    for (auto& [recno, row] : Records("tipos2"))
        if (row["SELEC"] == "True") marked.insert(row["N"]);
    // Equal sets rule out both a selected row left unmarked and a marked row that was not
    // selected, such as the one taken off with Ctrl.
    EXPECT_EQ(marked, expected);
}

}  // namespace

namespace {

// The sample in a real X window.
class TiposVistasX11 : public X11ScreenTest {
protected:
    TiposVistasX11() : X11ScreenTest(kTestResources) { RegisterTiposVistas(); }
};

// This fixture has no machine, state or form of its own, so the test makes them and frees the form
// in the inner block, then the state; the machine goes last, when the function ends.
TEST_F(TiposVistasX11, ARealClickOnAGroupsBoxExpandsIt) {
    TDisplay& Xd = X();
    TTempMachine machine("tiposx11");
    std::filesystem::create_directories(machine.Root() / "c" / "PROG" / "datos");
    auto* state = NewComponent<TAppState>(nullptr);
    state->ApuntaBaseDatos("C:\\PROG\\datos\\");
    MakeTiposSchool();
    {
        auto* F = Open<TTiposVistasForm>();
        F->Show();
        Application->ProcessMessages();
        // Paints at once what is still pending; the pixel is read back from the window itself and
        // would otherwise show its earlier contents.
        UpdateWindow(F->Handle());
        TOvcDbReportView* v = F->ODBRVTipos;
        TOvcRvIndexGroup* first = v->Engine().GetGroupRef(0);
        ASSERT_FALSE(first->Expanded());
        // The box of the first line: two pixels into the first cell, two below the top.
        const int side = v->ListBox()->RowHeight() - 4;
        // With rows of 15 the side is 11 and the point (8, 7), the same centre the drawing test
        // uses.
        TPoint box = v->ListBox()->ClientToScreen(TPoint(1 + 2 + side / 2, 2 + side / 2));
        const TPoint origin = F->ClientOrigin();
        const int x = box.x - origin.x, y = box.y - origin.y;
        uint32_t before = 0, after = 0;
        // Two pixels above the centre lies the upright stroke of the plus. The same point is read
        // again after the click, when the minus leaves it empty.
        ASSERT_TRUE(X11ReadBack(Xd, F->Handle(), x, y - 2, before));
        Clock.Advance(1000);
        ASSERT_TRUE(X11SendButton(Xd, F->Handle(), true, 1, x, y));
        ASSERT_TRUE(X11SendButton(Xd, F->Handle(), false, 1, x, y));
        Application->ProcessMessages();
        UpdateWindow(F->Handle());
        EXPECT_TRUE(first->Expanded());
        EXPECT_FALSE(v->Engine().GetIsGroup(1)) << "its rows follow its line";
        ASSERT_TRUE(X11ReadBack(Xd, F->Handle(), x, y - 2, after));
        EXPECT_EQ(before, PixelOfColor(clBtnText)) << "a plus";
        EXPECT_NE(after, PixelOfColor(clBtnText)) << "a minus now";
        F->Free();
    }
    state->Free();
}

}  // namespace
