// The class library's data-aware memo, check box and image: they show the
// current record's field and write what the user changed back into it.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwdbedit.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Grids.h"
#include "tests/support/OutsideTools.h"

namespace {

class DBControlsTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("fichas",
                    {{"N", ftFloat},
                     {"OBS", ftMemo},
                     {"SINO", ftString, 1},
                     {"FOTO", ftGraphic},
                     {"TEXTO", ftString, 10},
                     {"OTRO", ftString, 5}},
                    {{"N", "N"}});
        AddRows("fichas", {{{"N", "1"}, {"OBS", "Primera"}, {"SINO", "S"}, {"TEXTO", "Primera"}},
                           {{"N", "2"}, {"SINO", "N"}}});
        Frm = NewPlainForm("FichaForm", 300, 200);
        Shown = Frm;
        Table = NewWwTable("fichas", "N");
        Source = NewComponent<TwwDataSource>(Frm);
        Source->SetDataSet(Table);
        Table->Open();
    }
    // A control of the form bound to a field of the table (or of From's), at X, Y.
    template <class T>
    T* Bound(const char* Field, int X, int Y, int Width, int Height, TDataSource* From = nullptr) {
        auto* Control = NewComponent<T>(Frm);
        Control->SetBounds(X, Y, Width, Height);
        Control->SetParent(Frm);
        Control->SetDataSource(From ? From : Source);
        Control->SetDataField(Field);
        return Control;
    }
    // A grid of the form at Y over From, showing its selected lines.
    TwwDBGrid* GridOver(TDataSource* From, std::initializer_list<const char*> Lines, int Y) {
        auto* Grid = NewComponent<TwwDBGrid>(Frm);
        Grid->SetBounds(0, Y, 290, 110);
        Grid->SetUseTFields(false);
        for (const char* Line : Lines) Grid->Selected()->Add(Line);
        Grid->SetDataSource(From);
        Grid->SetParent(Frm);
        return Grid;
    }
    // Gives Control the focus; the grid's, on its cell of the column Col.
    void Focus(TWinControl* Control, int Col) {
        Control->SetFocus();
        if (auto* Grid = dynamic_cast<TwwDBGrid*>(Control))
            Grid->SetSelectedIndex(Col - Grid->IndicatorOffset());
        Idle();
    }
    // One box since Asked, refusing to edit a row of TableName and naming
    // Unsaved ("FIELD «text»") as not saved.
    void ExpectRefusalNaming(size_t Asked, const std::string& TableName, const std::string& Unsaved) {
        ASSERT_EQ(Answers.Texts().size(), Asked + 1) << "one box";
        const AnsiString Box = Answers.Texts().back();
        const AnsiString Named = " No se han guardado estos valores: " + Unsaved + ".";
        EXPECT_EQ(Box.rfind("No se puede editar: la fila de la tabla " + TableName + " (", 0), 0u) << Box;
        ASSERT_GE(Box.size(), Named.size()) << Box;
        EXPECT_EQ(Box.substr(Box.size() - Named.size()), Named) << Box;
    }
    TForm* Frm = nullptr;
    TwwTable* Table = nullptr;
    TwwDataSource* Source = nullptr;
};

}  // namespace

TEST_F(DBControlsTest, TheMemoAndTheCheckBoxFollowAndWriteTheirFields) {
    auto* Memo = Bound<TDBMemo>("OBS", 0, 0, 200, 60);
    auto* Box = NewComponent<TDBCheckBox>(Frm);
    Box->SetBounds(0, 80, 100, 17);
    Box->SetParent(Frm);
    Box->SetValueChecked("S;Y");
    Box->SetValueUnchecked("N");
    Box->SetDataSource(Source);
    Box->SetDataField("SINO");
    auto* Image = Bound<TDBImage>("FOTO", 0, 100, 50, 50);
    Frm->Show();
    Idle();
    EXPECT_EQ(Memo->Text(), "Primera");
    EXPECT_TRUE(Box->Checked());
    EXPECT_TRUE(Image->Picture()->Empty());
    Table->Next();
    EXPECT_EQ(Memo->Text(), "");
    EXPECT_FALSE(Box->Checked());
    Memo->SetFocus();
    Ui().Type("Segunda");
    Idle();
    EXPECT_EQ(Table->State(), dsEdit) << "typing puts the record in edit mode";
    Ui().Click(Box);
    Idle();
    EXPECT_TRUE(Box->Checked());
    EXPECT_EQ(Table->FieldByName("OBS")->AsString(), "Segunda") << "leaving the memo wrote it";
    Memo->SetFocus();
    Idle();
    Table->Post();
    EXPECT_EQ(Table->FieldByName("SINO")->AsString(), "S") << "the first of the checked values";
    Memo->SetReadOnly(true);
    EXPECT_TRUE(Memo->ReadOnly());
}

// A key typed into a control whose edit the data set refuses (another data
// set of ours changed the row the window shows, so that the view holds
// another row there now): the refusal names the field's text as the key
// would have left it, as not saved, and the key goes nowhere: the control
// shows the row as it is, and the table holds nothing of it. The memo with a
// character, Return (a line break of two characters) and Delete, the
// library's edit, the grid's cell editor with a character, Backspace and
// Delete, and the grid's check box toggled by Space.
TEST_F(DBControlsTest, AKeyWhoseEditIsRefusedIsNamedAndGoesNowhere) {
    auto* Memo = Bound<TDBMemo>("OBS", 0, 0, 200, 40);
    auto* Edit = Bound<TwwDBEdit>("TEXTO", 0, 50, 100, 20);
    Table->Close();
    Table->ControlType()->Add("SINO;CheckBox;S;N");
    Table->Open();
    TwwDBGrid* Grid = GridOver(Source, {"N\t4\tN\tF", "TEXTO\t10\tTexto\tF", "SINO\t2\tSi\tF"}, 80);
    Frm->Show();
    Idle();
    TwwTable* Other = NewWwTable("fichas", "N");
    Other->Open();
    const int Texto = GridColOf(Grid, "TEXTO"), SiNo = GridColOf(Grid, "SINO");
    const struct {
        TWinControl* Control;
        int Col;  // the grid's cell
        const char* Keys;
        const char* Unsaved;
    } Cases[] = {
        {Memo, 0, "{C+End}X", "OBS \xABPrimeraX\xBB"},
        {Memo, 0, "{C+Home}{Right}{Enter}", "OBS \xABP\r\nrimera\xBB"},
        {Memo, 0, "{C+Home}{Del}", "OBS \xABrimera\xBB"},
        {Edit, 0, "{End}X", "TEXTO \xABPrimeraX\xBB"},
        {Grid, Texto, "{F2}{Home}X", "TEXTO \xABXPrimera\xBB"},
        {Grid, Texto, "{F2}{End}{Back}", "TEXTO \xABPrimer\xBB"},
        {Grid, Texto, "{F2}{Home}{Del}", "TEXTO \xABrimera\xBB"},
        {Grid, SiNo, "{Space}", "SINO \xABN\xBB"},
    };
    int Round = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Control->ClassName()) + " " + C.Keys);
        Table->First();
        Other->First();
        Other->Edit();
        Other->FieldByName("OTRO")->SetAsString("v" + std::to_string(++Round));
        Other->Post();
        Focus(C.Control, C.Col);
        const size_t Asked = Answers.Texts().size();
        Keys(C.Keys);
        ExpectRefusalNaming(Asked, "fichas", C.Unsaved);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Table->FieldByName("OTRO")->AsString(), "v" + std::to_string(Round)) << "the row as it is";
        EXPECT_EQ(Table->FieldByName("OBS")->AsString(), "Primera");
        EXPECT_EQ(Memo->Text(), "Primera");
        EXPECT_EQ(Edit->Text(), "Primera");
        EXPECT_EQ(Table->FieldByName("TEXTO")->AsString(), "Primera");
        EXPECT_EQ(Table->FieldByName("SINO")->AsString(), "S");
        TInplaceEdit* Editor = Grid->InplaceEditor();
        if (Editor && Editor->Visible()) {
            EXPECT_EQ(Editor->Text(), "Primera");
        }
        Other->Refresh();
        EXPECT_EQ(Other->FieldByName("OBS")->AsString(), "Primera") << "nothing written";
        EXPECT_EQ(Other->FieldByName("TEXTO")->AsString(), "Primera") << "nothing written";
        EXPECT_EQ(Other->FieldByName("SINO")->AsString(), "S") << "nothing written";
    }
}

// Another program (python3-dbf) changes the row the window shows, and
// another table object of ours takes the change in, so that the edit a
// change asks for is refused as it begins. A key typed into an edit with an
// edit mask (which types over the position at the caret), Delete, a paste,
// cut or clear (by its keys or by its message) in the library's edit, in
// the grid's cell editor (plain and masked) and in the class library's memo
// (which pastes every line), and a click or Space on the
// class library's check box: the refusal names the text the change would
// have left as not saved, the file holds the rows as the other program left
// them, and no row, control or editor shows that text.
TEST_F(DBControlsTest, AMaskedKeyAPasteACutAndACheckBoxWhoseEditIsRefusedAreNamed) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    CreateTable("grupos",
                {{"N", ftFloat},
                 {"NOMBRE", ftString, 10},
                 {"GRUPO", ftString, 4},
                 {"ACTIVO", ftString, 1},
                 {"SI", ftBoolean},
                 {"OTRO", ftString, 5}},
                {{"N", "N"}});
    AddRows("grupos", {{{"N", "1"}, {"NOMBRE", "Primera"}, {"GRUPO", "AB12"}, {"ACTIVO", "S"}, {"SI", "T"}},
                       {{"N", "2"}, {"NOMBRE", "Segunda"}, {"GRUPO", "CD34"}, {"ACTIVO", "N"}, {"SI", "F"}}});
    TwwTable* Grupos = NewWwTable("grupos", "N");
    auto* Fuente = NewComponent<TwwDataSource>(Frm);
    Fuente->SetDataSet(Grupos);
    Grupos->Open();
    Grupos->FieldByName("GRUPO")->SetEditMask("LL-99;0;_");
    auto* Masked = Bound<TwwDBEdit>("GRUPO", 0, 0, 100, 20, Fuente);
    auto* Plain = Bound<TwwDBEdit>("NOMBRE", 110, 0, 100, 20, Fuente);
    auto* Borderless = Bound<TwwDBEdit>("NOMBRE", 110, 24, 100, 20, Fuente);
    Borderless->SetBorderStyle(bsNone);
    auto* Memo = Bound<TDBMemo>("NOMBRE", 220, 0, 100, 40, Fuente);
    TDBCheckBox* Boxes[] = {Bound<TDBCheckBox>("ACTIVO", 0, 24, 100, 17, Fuente),
                            Bound<TDBCheckBox>("SI", 0, 44, 100, 17, Fuente)};
    for (TDBCheckBox* Box : Boxes) {
        Box->SetValueChecked("S");
        Box->SetValueUnchecked("N");
    }
    TwwDBGrid* Grid = GridOver(Fuente, {"N\t4\tN\tF", "NOMBRE\t10\tNombre\tF", "GRUPO\t6\tGrupo\tF"}, 70);
    Frm->Show();
    Idle();
    ASSERT_EQ(Masked->EditText(), "AB-12");
    const int Nombre = GridColOf(Grid, "NOMBRE"), Grupo = GridColOf(Grid, "GRUPO");
    const struct {
        TWinControl* Control;
        int Col;                // the grid's cell
        const char* Clipboard;  // for a paste
        const char* Keys;       // "" for a click on the control
        const char* Unsaved;
        UINT Message;  // then posted to the control, the grid's to its cell editor (0: none)
    } Cases[] = {
        {Masked, 0, "", "{Home}X", "GRUPO \xABXB12\xBB", 0},
        {Masked, 0, "", "{Home}{Right}{Right}7",
         "GRUPO \xAB"
         "AB72\xBB",
         0},
        {Masked, 0, "", "{End}{Back}",
         "GRUPO \xAB"
         "AB1\xBB",
         0},
        {Masked, 0, "", "{Home}{Del}",
         "GRUPO \xAB"
         " B12\xBB",
         0},
        {Masked, 0, "XY", "{Home}{C+V}", "GRUPO \xABXY12\xBB", 0},
        {Masked, 0, "78", "{Home}{Right}{Right}{S+Ins}",
         "GRUPO \xAB"
         "AB78\xBB",
         0},
        {Masked, 0, "XY", "{Home}", "GRUPO \xABXY12\xBB", WM_PASTE},
        {Masked, 0, "", "{Home}{S+Right}{S+Right}{C+X}", "GRUPO \xAB  12\xBB", 0},
        {Masked, 0, "", "{Home}{S+Right}{S+Right}{S+Del}", "GRUPO \xAB  12\xBB", 0},
        {Masked, 0, "", "{Home}{S+Right}{S+Right}", "GRUPO \xAB  12\xBB", WM_CUT},
        {Masked, 0, "", "{Home}{S+Right}{S+Right}", "GRUPO \xAB  12\xBB", WM_CLEAR},
        {Plain, 0, "Sol", "{End}{C+V}", "NOMBRE \xABPrimeraSol\xBB", 0},
        {Plain, 0, "Soledad\r\nLuz", "{Home}{S+Ins}", "NOMBRE \xABSolPrimera\xBB", 0},
        {Plain, 0, "Sol", "{End}", "NOMBRE \xABPrimeraSol\xBB", WM_PASTE},
        {Borderless, 0, "Luz\r\nSol", "{Home}{S+End}{C+V}", "NOMBRE \xABLuz\xBB", 0},
        {Plain, 0, "", "{Home}{S+Right}{S+Right}{C+X}", "NOMBRE \xABimera\xBB", 0},
        {Plain, 0, "", "{Home}{S+Right}{S+Right}{S+Del}", "NOMBRE \xABimera\xBB", 0},
        {Plain, 0, "", "{Home}{S+Right}{S+Right}", "NOMBRE \xABimera\xBB", WM_CUT},
        {Plain, 0, "", "{Home}{S+Right}{S+Right}", "NOMBRE \xABimera\xBB", WM_CLEAR},
        {Plain, 0, "", "{Home}{Del}", "NOMBRE \xABrimera\xBB", 0},
        {Grid, Nombre, "Sol", "{F2}{End}{C+V}", "NOMBRE \xABPrimeraSol\xBB", 0},
        {Grid, Nombre, "Soledad\r\nLuz", "{F2}{Home}{S+Ins}", "NOMBRE \xABSolPrimera\xBB", 0},
        {Grid, Nombre, "", "{F2}{Home}{S+Right}{S+Right}{C+X}", "NOMBRE \xABimera\xBB", 0},
        {Grid, Nombre, "", "{F2}{Home}{S+Right}{S+Right}{S+Del}", "NOMBRE \xABimera\xBB", 0},
        {Grid, Nombre, "Sol", "{F2}{End}", "NOMBRE \xABPrimeraSol\xBB", WM_PASTE},
        {Grid, Nombre, "", "{F2}{Home}{S+Right}{S+Right}", "NOMBRE \xABimera\xBB", WM_CUT},
        {Grid, Nombre, "", "{F2}{Home}{S+Right}{S+Right}", "NOMBRE \xABimera\xBB", WM_CLEAR},
        {Grid, Grupo, "XY", "{F2}{Home}{C+V}", "GRUPO \xABXY12\xBB", 0},
        {Grid, Grupo, "", "{F2}{Home}{S+Right}{S+Right}{C+X}", "GRUPO \xAB  12\xBB", 0},
        {Grid, Grupo, "", "{F2}{Home}{S+Right}{S+Right}", "GRUPO \xAB  12\xBB", WM_CLEAR},
        {Grid, Grupo, "", "{F2}{End}{Back}",
         "GRUPO \xAB"
         "AB1\xBB",
         0},
        {Memo, 0, "Sol", "{C+End}{C+V}", "NOMBRE \xABPrimeraSol\xBB", 0},
        {Memo, 0, "Sol\r\nLuz", "{C+Home}{S+Ins}", "NOMBRE \xABSol\r\nLuzPrimera\xBB", 0},
        {Memo, 0, "Sol", "{C+End}", "NOMBRE \xABPrimeraSol\xBB", WM_PASTE},
        {Memo, 0, "", "{C+Home}{S+Right}{S+Right}{C+X}", "NOMBRE \xABimera\xBB", 0},
        {Memo, 0, "", "{C+Home}{S+Right}{S+Right}{S+Del}", "NOMBRE \xABimera\xBB", 0},
        {Memo, 0, "", "{C+Home}{S+Right}{S+Right}", "NOMBRE \xABimera\xBB", WM_CUT},
        {Memo, 0, "", "{C+Home}{S+Right}{S+Right}", "NOMBRE \xABimera\xBB", WM_CLEAR},
        {Memo, 0, "", "{C+Home}{Del}", "NOMBRE \xABrimera\xBB", 0},
        {Boxes[0], 0, "", "", "ACTIVO \xABN\xBB", 0},
        {Boxes[0], 0, "", "{Space}", "ACTIVO \xABN\xBB", 0},
        {Boxes[1], 0, "", "{Space}",
         "SI \xAB"
         "False\xBB",
         0},
    };
    const std::string Dbf = (Data / "grupos.dbf").string();
    int Round = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Control->ClassName()) + " " + C.Keys +
                     (C.Message ? ", then the message" : ""));
        Grupos->First();
        OtherWriterWritesNow("python3-dbf", Dbf, {"update:1:OTRO=v" + std::to_string(++Round)});
        std::string Left;
        ASSERT_EQ(
            OtherWriterReads("python3-dbf", Dbf, {"N", "NOMBRE", "GRUPO", "ACTIVO", "SI", "OTRO"}, Left), 0)
            << Left;
        TwwTable* Other = NewWwTable("grupos", "N");
        Other->Open();
        EXPECT_EQ(Other->FieldByName("OTRO")->AsString(), "v" + std::to_string(Round)) << "taken in";
        Other->Free();
        ClipboardSetText(C.Clipboard);
        Focus(C.Control, C.Col);
        const size_t Asked = Answers.Texts().size();
        const AnsiString MaskedShows = Masked->EditText();
        if (*C.Keys) Keys(C.Keys);
        else {
            Ui().Click(C.Control);
            Idle();
        }
        if (C.Message) {
            PostMessage(C.Control == Grid ? Grid->InplaceEditor()->Handle() : C.Control->Handle(), C.Message,
                        0, 0);
            Idle();
        }
        ExpectRefusalNaming(Asked, "grupos", C.Unsaved);
        // Nothing written, and the text on no row: the data set's rows, the
        // controls and the cell's editor show the rows as they are.
        EXPECT_EQ(Grupos->State(), dsBrowse);
        std::string Now;
        ASSERT_EQ(OtherWriterReads("python3-dbf", Dbf, {"N", "NOMBRE", "GRUPO", "ACTIVO", "SI", "OTRO"}, Now),
                  0)
            << Now;
        EXPECT_EQ(Now, Left) << "nothing written";
        EXPECT_EQ(Grupos->FieldByName("OTRO")->AsString(), "v" + std::to_string(Round)) << "the row as it is";
        EXPECT_EQ(Masked->EditText(), MaskedShows);
        EXPECT_EQ(Plain->Text(), "Primera");
        EXPECT_EQ(Borderless->Text(), "Primera");
        EXPECT_EQ(Memo->Text(), "Primera");
        EXPECT_TRUE(Boxes[0]->Checked());
        EXPECT_TRUE(Boxes[1]->Checked());
        TInplaceEdit* Editor = Grid->InplaceEditor();
        if (Editor && Editor->Visible()) {
            EXPECT_EQ(Editor->Text(), C.Col == Grupo ? "AB12" : "Primera");
        }
        const struct {
            const char* Field;
            std::vector<AnsiString> Values;
        } Rows[] = {{"NOMBRE", {"Primera", "Segunda"}},
                    {"GRUPO", {"AB12", "CD34"}},
                    {"ACTIVO", {"S", "N"}},
                    {"SI", {"True", "False"}}};
        for (const auto& R : Rows) EXPECT_EQ(Column(Grupos, R.Field), R.Values) << R.Field;
    }
}

// The library's edit on a field with an edit mask shows the stored text with
// the mask's literals, whether or not the mask stores them, as much when the
// focus is elsewhere as when it is in the edit; the text it gives back and
// the stored value stay as they were.
TEST_F(DBControlsTest, AMaskedEditShowsItsFieldAlikeWithAndWithoutTheFocus) {
    auto* Masked = Bound<TwwDBEdit>("TEXTO", 0, 0, 100, 20);
    auto* Elsewhere = Bound<TwwDBEdit>("OTRO", 0, 30, 100, 20);
    Frm->Show();
    Idle();
    const struct {
        const char* Mask;
        const char* Stored;
    } Cases[] = {
        {"LL-99;0;_", "AB12"},  // the literals not stored
        {"LL-99;1;_", "AB-12"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Mask);
        Focus(Elsewhere, 0);
        Table->First();
        Table->Edit();
        Table->FieldByName("TEXTO")->SetAsString(C.Stored);
        Table->Post();
        Table->FieldByName("TEXTO")->SetEditMask(C.Mask);
        Idle();
        const struct {
            TWinControl* Focused;
            const char* Where;
        } Foci[] = {{Elsewhere, "unfocused"}, {Masked, "focused"}, {Elsewhere, "left"}};
        for (const auto& F : Foci) {
            SCOPED_TRACE(F.Where);
            Focus(F.Focused, 0);
            EXPECT_EQ(Masked->EditText(), "AB-12");
            EXPECT_EQ(Masked->Text(), C.Stored);
            EXPECT_EQ(Table->State(), dsBrowse);
            EXPECT_EQ(Table->FieldByName("TEXTO")->AsString(), C.Stored);
        }
    }
}

// A field asked to take the focus (as a refused post asks it) puts it on the
// first of its controls that can take it: a hidden one, or one disabled, is
// passed over.
TEST_F(DBControlsTest, AFieldPutsTheFocusOnTheFirstOfItsControlsThatTakesIt) {
    auto* Hidden = Bound<TwwDBEdit>("TEXTO", 0, 0, 100, 20);
    auto* Disabled = Bound<TwwDBEdit>("TEXTO", 0, 30, 100, 20);
    auto* Visible = Bound<TwwDBEdit>("TEXTO", 0, 60, 100, 20);
    auto* Elsewhere = Bound<TwwDBEdit>("OTRO", 0, 90, 100, 20);
    Hidden->SetVisible(false);
    Disabled->SetEnabled(false);
    Frm->Show();
    Idle();
    Focus(Elsewhere, 0);
    Table->FieldByName("TEXTO")->FocusControl();
    Idle();
    EXPECT_TRUE(Visible->Focused());
    EXPECT_EQ(Frm->ActiveControl(), Visible);
}

// A post refused because a value does not match its field's picture mask
// puts the focus on that field's edit, wherever the user was typing, so that
// the correction is typed where it belongs; the record stays in edit.
TEST_F(DBControlsTest, APostRefusedByAPictureMaskFocusesTheEditOfTheField) {
    auto* Typing = Bound<TwwDBEdit>("TEXTO", 0, 0, 100, 20);
    auto* Masked = Bound<TwwDBEdit>("OTRO", 0, 30, 100, 20);
    TStringList Masks;
    Masks.Add("OTRO\t###\tF\tF");
    Table->SetPictureMasks(&Masks);
    Frm->Show();
    Idle();
    Focus(Typing, 0);
    Table->Edit();
    Table->FieldByName("OTRO")->SetAsString("ab");
    EXPECT_THROW(Table->Post(), EDatabaseError);
    Idle();
    EXPECT_TRUE(Masked->Focused());
    EXPECT_EQ(Frm->ActiveControl(), Masked);
    EXPECT_EQ(Table->State(), dsEdit);
}

// The check box shows each value of its field: the texts of ValueChecked
// (any of them, ";" between) checked, those of ValueUnchecked unchecked,
// any other text grayed; a logical field by its value, and an empty one
// unchecked, or grayed where the box allows it. Grayed by the user, the box
// empties its field.
TEST_F(DBControlsTest, TheCheckBoxShowsEachValueOfItsFieldAndAGrayedBoxEmptiesIt) {
    CreateTable("marcas", {{"N", ftFloat}, {"SINO", ftString, 1}, {"SI", ftBoolean}}, {{"N", "N"}});
    AddRows("marcas", {{{"N", "1"}, {"SINO", "S"}, {"SI", "T"}},
                       {{"N", "2"}, {"SINO", "Y"}, {"SI", "F"}},
                       {{"N", "3"}, {"SINO", "N"}},
                       {{"N", "4"}, {"SINO", "X"}}});
    TwwTable* Marcas = NewWwTable("marcas", "N");
    auto* Fuente = NewComponent<TwwDataSource>(Frm);
    Fuente->SetDataSet(Marcas);
    Marcas->Open();
    auto* Texto = Bound<TDBCheckBox>("SINO", 0, 0, 100, 17, Fuente);
    Texto->SetValueChecked("S;Y");
    Texto->SetValueUnchecked("N");
    auto* Logico = Bound<TDBCheckBox>("SI", 0, 20, 100, 17, Fuente);
    Frm->Show();
    Idle();
    const struct {
        bool AllowGrayed;
        std::vector<TCheckBoxState> Texto, Logico;  // row by row
    } Cases[] = {
        {false,
         {cbChecked, cbChecked, cbUnchecked, cbGrayed},
         {cbChecked, cbUnchecked, cbUnchecked, cbUnchecked}},
        {true, {cbChecked, cbChecked, cbUnchecked, cbGrayed}, {cbChecked, cbUnchecked, cbGrayed, cbGrayed}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.AllowGrayed);
        Texto->SetAllowGrayed(C.AllowGrayed);
        Logico->SetAllowGrayed(C.AllowGrayed);
        std::vector<TCheckBoxState> Texts, Logicals;
        for (Marcas->First(); !Marcas->Eof(); Marcas->Next()) {
            Texts.push_back(Texto->State());
            Logicals.push_back(Logico->State());
        }
        EXPECT_EQ(Texts, C.Texto);
        EXPECT_EQ(Logicals, C.Logico);
    }
    // Row 2: unchecked, a click grays it (AllowGrayed), and the field is empty.
    Marcas->First();
    Marcas->Next();
    ASSERT_EQ(Logico->State(), cbUnchecked);
    Ui().Click(Logico);
    Idle();
    EXPECT_EQ(Logico->State(), cbGrayed);
    Texto->SetFocus();
    Idle();
    Marcas->Post();
    EXPECT_TRUE(Marcas->FieldByName("SI")->IsNull());
    EXPECT_EQ(Column(Marcas, "SI"), (std::vector<AnsiString>{"True", "", "", ""}));
}

// A click on a box over a logical field writes the other value: a true row
// becomes false and a false one true.
TEST_F(DBControlsTest, AClickOnTheCheckBoxWritesTheOtherValueToALogicalField) {
    CreateTable("marcas", {{"N", ftFloat}, {"SI", ftBoolean}}, {{"N", "N"}});
    AddRows("marcas", {{{"N", "1"}, {"SI", "T"}}, {{"N", "2"}, {"SI", "F"}}});
    TwwTable* Marcas = NewWwTable("marcas", "N");
    auto* Fuente = NewComponent<TwwDataSource>(Frm);
    Fuente->SetDataSet(Marcas);
    Marcas->Open();
    auto* Logico = Bound<TDBCheckBox>("SI", 0, 0, 100, 17, Fuente);
    auto* Numero = Bound<TwwDBEdit>("N", 0, 20, 100, 20, Fuente);
    Frm->Show();
    Idle();
    for (Marcas->First(); !Marcas->Eof(); Marcas->Next()) {
        Ui().Click(Logico);
        Numero->SetFocus();
        Idle();
        Marcas->Post();
    }
    EXPECT_EQ(Column(Marcas, "SI"), (std::vector<AnsiString>{"False", "True"}));
}

// Any key that changes the memo's text, a space among them, first puts the
// record in edit mode; the memo never holds a change its record does not.
TEST_F(DBControlsTest, EveryKeyThatChangesTheMemoPutsItsRecordInEditMode) {
    auto* Memo = Bound<TDBMemo>("OBS", 0, 0, 200, 60);
    Frm->Show();
    Idle();
    for (const char* Key : {" ", "x", "{Enter}", "{Back}"}) {
        SCOPED_TRACE(Key);
        Table->First();
        Memo->SetFocus();
        Keys("{C+End}");
        Keys(Key);
        EXPECT_EQ(Table->State(), dsEdit);
        Table->Cancel();
        Idle();
        EXPECT_EQ(Memo->Text(), "Primera");
    }
}

// The image shows its field's bitmap at the bitmap's own size in the
// control's top-left corner, or, with Stretch, over the whole control.
TEST_F(DBControlsTest, TheImageShowsItsBitmapAtItsSizeOrStretchedOverTheControl) {
    auto* Image = Bound<TDBImage>("FOTO", 10, 10, 40, 40);
    Image->SetColor(clWhite);
    TBitmap Red(4, 4);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(TRect(0, 0, 4, 4));
    TMemoryStream Bmp;
    Red.SaveToStream(Bmp);
    Bmp.SetPosition(0);
    Table->First();
    Table->Edit();
    static_cast<TBlobField*>(Table->FieldByName("FOTO"))->LoadFromStream(Bmp);
    Table->Post();
    Frm->Show();
    Idle();
    ASSERT_FALSE(Image->Picture()->Empty());
    for (bool Stretch : {false, true}) {
        SCOPED_TRACE(Stretch);
        Image->SetStretch(Stretch);
        Idle();
        const TSurface& Shown = Ui().Picture(Frm);
        TPoint Corner = Image->ClientToScreen(TPoint(0, 0));
        auto At = [&](int X, int Y) {
            return Shown.GetPixel(Corner.x - Frm->Left() + X, Corner.y - Frm->Top() + Y) & 0xFFFFFF;
        };
        EXPECT_EQ(At(0, 0), 0xFF0000u);
        EXPECT_EQ(At(3, 3), 0xFF0000u);
        EXPECT_EQ(At(20, 20), Stretch ? 0xFF0000u : 0xFFFFFFu);
        EXPECT_EQ(At(39, 39), Stretch ? 0xFF0000u : 0xFFFFFFu);
    }
}

// A grid's bitmap column draws the field's picture in its cells; "Fit Height"
// scales it to the row's height and keeps its shape, so a square picture
// shows as a square at the cell's left, however wide the column. The
// picture is read from its plain bytes or behind the 8 bytes of a graphic
// field's own header alike; a record without one shows none.
TEST_F(DBControlsTest, AGridsBitmapColumnFitsThePictureToTheRowsHeight) {
    TBitmap Red(4, 4);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(TRect(0, 0, 4, 4));
    TMemoryStream Bmp;
    Red.SaveToStream(Bmp);
    const AnsiString Plain(static_cast<const char*>(Bmp.Memory()), static_cast<size_t>(Bmp.Size()));
    AnsiString Header("\x01\x00\x00\x01", 4);
    for (int Shift = 0; Shift < 32; Shift += 8) Header += static_cast<char>((Plain.size() >> Shift) & 0xFF);
    Table->Close();
    Table->ControlType()->Add("FOTO;Bitmap;Fit Height");
    Table->Open();
    TwwDBGrid* Grid = GridOver(Source, {"N\t4\tN\tF", "FOTO\t20\tFoto\tF"}, 80);
    Frm->Show();
    const int Foto = GridColOf(Grid, "FOTO");
    for (const AnsiString& Bytes : {Plain, Header + Plain}) {
        SCOPED_TRACE(Bytes.size());
        Table->First();
        Table->Edit();
        Table->FieldByName("FOTO")->SetAsString(Bytes);
        Table->Post();
        Grid->Invalidate();
        Idle();
        auto RedRun = [&](int Row, bool Across) {
            const TRect Cell = CellOf(Grid, Foto, Row);
            int N = 0;
            if (Across) {
                for (int X = Cell.Left; X < Cell.Right; ++X)
                    N += Px(Grid, X, (Cell.Top + Cell.Bottom) / 2) == 0xFF0000u;
            } else {
                for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) N += Px(Grid, Cell.Left + 2, Y) == 0xFF0000u;
            }
            return N;
        };
        const TRect Cell = CellOf(Grid, Foto, 1);
        const int High = RedRun(1, false), Wide = RedRun(1, true);
        EXPECT_GE(High, Cell.Height() - 1) << "the row's height";
        EXPECT_EQ(Wide, High + 1) << "square, its last line under the row's line";
        EXPECT_LT(Wide, Cell.Width() / 2);
        EXPECT_EQ(RedRun(2, true), 0) << "the second record has no picture";
    }
}

// A picture that "Fit Height" narrows to two pixels or less at the row's
// height shows nothing: a sliver of colour beside the text would read as a
// mark in the cell. Three pixels and more show.
TEST_F(DBControlsTest, AGridsBitmapColumnShowsNoSliverOfAPictureTooNarrowForTheRow) {
    Table->Close();
    Table->ControlType()->Add("FOTO;Bitmap;Fit Height");
    Table->Open();
    TwwDBGrid* Grid = GridOver(Source, {"N\t4\tN\tF", "FOTO\t20\tFoto\tF"}, 80);
    Frm->Show();
    Idle();
    const int Foto = GridColOf(Grid, "FOTO");
    const TRect Cell = CellOf(Grid, Foto, 1);
    // Each picture is as tall as the row, so it keeps its own width.
    for (const int Width : {1, 2, 4}) {
        SCOPED_TRACE(Width);
        TBitmap Red(Width, Cell.Height());
        Red.Canvas()->Brush()->SetColor(clRed);
        Red.Canvas()->FillRect(TRect(0, 0, Width, Cell.Height()));
        TMemoryStream Bmp;
        Red.SaveToStream(Bmp);
        Table->First();
        Table->Edit();
        Table->FieldByName("FOTO")->SetAsString(
            AnsiString(static_cast<const char*>(Bmp.Memory()), static_cast<size_t>(Bmp.Size())));
        Table->Post();
        Grid->Invalidate();
        Idle();
        int Shown = 0;
        for (int X = Cell.Left; X < Cell.Right; ++X)
            Shown += Px(Grid, X, (Cell.Top + Cell.Bottom) / 2) == 0xFF0000u;
        if (Width > 2) EXPECT_GE(Shown, 3);
        else EXPECT_EQ(Shown, 0);
    }
}
