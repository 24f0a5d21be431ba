// The class library's data-aware memo, check box and image: they show the
// current record's field and write what the user changed back into it.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwdbedit.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/ui/Grids.h"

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
    // A control of the form bound to a field of the table, at X, Y.
    template <class T>
    T* Bound(const char* Field, int X, int Y, int Width, int Height) {
        auto* Control = NewComponent<T>(Frm);
        Control->SetBounds(X, Y, Width, Height);
        Control->SetParent(Frm);
        Control->SetDataSource(Source);
        Control->SetDataField(Field);
        return Control;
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
// shows the row as it is, and the table holds nothing of it. The memo, the
// library's edit, the grid's cell editor with a character, Backspace and
// Delete, and the grid's check box toggled by Space.
TEST_F(DBControlsTest, AKeyWhoseEditIsRefusedIsNamedAndGoesNowhere) {
    auto* Memo = Bound<TDBMemo>("OBS", 0, 0, 200, 40);
    auto* Edit = Bound<TwwDBEdit>("TEXTO", 0, 50, 100, 20);
    Table->Close();
    Table->ControlType()->Add("SINO;CheckBox;S;N");
    Table->Open();
    auto* Grid = NewComponent<TwwDBGrid>(Frm);
    Grid->SetBounds(0, 80, 290, 110);
    Grid->SetUseTFields(false);
    for (const char* Line : {"N\t4\tN\tF", "TEXTO\t10\tTexto\tF", "SINO\t2\tSi\tF"})
        Grid->Selected()->Add(Line);
    Grid->SetDataSource(Source);
    Grid->SetParent(Frm);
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
        if (C.Control == Grid) {
            Grid->SetFocus();
            Grid->SetSelectedIndex(C.Col - Grid->IndicatorOffset());
            Idle();
        } else {
            C.Control->SetFocus();
            Idle();
        }
        const size_t Asked = Answers.Texts().size();
        Keys(C.Keys);
        ASSERT_EQ(Answers.Texts().size(), Asked + 1) << "one box";
        const AnsiString Box = Answers.Texts().back();
        const AnsiString Unsaved = AnsiString(" No se han guardado estos valores: ") + C.Unsaved + ".";
        EXPECT_EQ(Box.rfind("No se puede editar: la fila de la tabla fichas (", 0), 0u) << Box;
        ASSERT_GE(Box.size(), Unsaved.size()) << Box;
        EXPECT_EQ(Box.substr(Box.size() - Unsaved.size()), Unsaved) << Box;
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
