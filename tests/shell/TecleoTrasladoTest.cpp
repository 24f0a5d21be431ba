// Step 7, the students of the course with their groups, while python3-dbf
// moves the student the grid shows first to another course: in the tick of
// our last write (neither the file's time nor its size tells it), after it,
// or with the table's view having taken the change in before the click
// (another data set read the table). The user clicks her "Gru" cell, types
// "A" and Down, or Return (which goes on to the next cell, as Tab) and Down:
// one box says that the group was not saved, the "A" shows on no row and
// goes into no file, her row stays as python3-dbf left it and the next
// student's as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TiposFixture.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "shell/AppState.h"
#include "shell/StepMachine.h"
#include "shell/forms/Alum.h"
#include "shell/forms/Controla.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ui/KeyScript.h"

namespace fs = std::filesystem;

namespace {

// Every student as python3-dbf reads the file, in stored order.
std::vector<std::string> AlumnosSegunOtro(const fs::path& Alum) {
    std::string leido;
    EXPECT_EQ(OtherWriterReads("python3-dbf", Alum.string(), {"EXPED", "TNC", "GRUPO", "NOMBRE", "N"}, leido),
              0)
        << leido;
    std::vector<std::string> filas;
    std::istringstream lineas(leido);
    for (std::string l; std::getline(lineas, l);) filas.push_back(l);
    return filas;
}

// The line of the student of the file number ("" when none).
std::string LineaDe(const std::vector<std::string>& Filas, const std::string& Exped) {
    for (const std::string& f : Filas)
        if (f.rfind(Exped + "|", 0) == 0) return f;
    return {};
}

// When python3-dbf moves her, as the program sees it.
enum class TTraslado {
    EnNuestroTick,  // in the tick of our last write: the view cannot tell
    Despues,        // after it: the file's time tells, at the next look
    YaVisto,        // and another data set read the table before the click
};

}  // namespace

class TecleoTraslado : public TiposFixture {
protected:
    // The sample school anew, its first course's students with their
    // groups (step 7, through the placing dialog cancelled).
    TAlumForm* AbrePaso7() {
        fs::remove_all(Programa / "ejemplo");
        AbreCarpeta();
        Luego([this](TCustomForm* D) { Ui.Click(D, "BCancelar"); });
        Clock.Advance(1000);
        F->MIColocar->Click();
        Ui.RunUntilIdle();
        EXPECT_EQ(Estado->Paso, PasoAlumnosConGrupos);
        return dynamic_cast<TAlumForm*>(F->PantallaDelPaso());
    }
    // Another course than the one selected.
    std::string OtroCurso() {
        TTempTable cursos = OpenTempTable(Carpeta, "cursos");
        for (cursos->First(); !cursos->Eof(); cursos->Next())
            if (cursos->FieldByName("TNC")->AsString() != Estado->TNCSeleccionado)
                return cursos->FieldByName("TNC")->AsString();
        ADD_FAILURE() << "one course only";
        return {};
    }
};

TEST_F(TecleoTraslado, AGroupTypedForAStudentAnotherProgramMovedIsNamedAndShowsNowhere) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TScriptedDialogs& cajas = Answers();
    const struct {
        TTraslado Cuando;
        const char* Teclas;  // after her cell's click
    } casos[] = {
        {TTraslado::EnNuestroTick, "A{Down}"}, {TTraslado::EnNuestroTick, "A{Enter}{Down}"},
        {TTraslado::Despues, "A{Down}"},       {TTraslado::Despues, "A{Enter}{Down}"},
        {TTraslado::YaVisto, "A{Down}"},       {TTraslado::YaVisto, "A{Enter}{Down}"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Teclas) + ", moved " +
                     (c.Cuando == TTraslado::EnNuestroTick ? "in our tick"
                      : c.Cuando == TTraslado::Despues     ? "after it"
                                                           : "and seen before the click"));
        TAlumForm* A = AbrePaso7();
        ASSERT_NE(A, nullptr);
        TwwTable* T = A->TAlum;
        const fs::path alum = Programa / "ejemplo" / "alum.dbf";
        T->First();
        const std::string ella = T->FieldByName("EXPED")->AsString();
        T->Next();
        const std::string siguiente = T->FieldByName("EXPED")->AsString();
        T->First();
        Ui.RunUntilIdle();
        const std::vector<std::string> antes = AlumnosSegunOtro(alum);
        ASSERT_NE(RegistroDelAlumno(alum, ella), 0u);
        const std::vector<std::string> traslado = {"update:" + std::to_string(RegistroDelAlumno(alum, ella)) +
                                                   ":TNC=" + OtroCurso()};
        if (c.Cuando == TTraslado::EnNuestroTick)
            OtherWriterWritesInOurTick("python3-dbf", alum.string(), traslado);
        else OtherWriterWritesNow("python3-dbf", alum.string(), traslado);
        if (c.Cuando == TTraslado::YaVisto) OpenTempTable(Carpeta, "alum")->First();
        const std::vector<std::string> dejadas = AlumnosSegunOtro(alum);
        ASSERT_NE(LineaDe(dejadas, ella), LineaDe(antes, ella));
        const size_t vistas = cajas.Texts().size();

        PulsaCelda(A->DBGridAlum, "GRUPO", 1);
        Ui.RunUntilIdle();
        ASSERT_EQ(T->FieldByName("EXPED")->AsString(), ella) << "her row, as the grid shows it";
        PlayKeys(Ui, c.Teclas);
        Ui.RunUntilIdle();

        const std::vector<AnsiString> textos = cajas.Texts();
        ASSERT_EQ(textos.size(), vistas + 1) << "one box";
        EXPECT_EQ(textos.back().rfind(c.Cuando == TTraslado::YaVisto
                                          ? "No se puede editar: la fila de la tabla alum ("
                                          : "No se ha guardado el cambio: la fila de la "
                                            "tabla alum (",
                                      0),
                  0u)
            << textos.back();
        EXPECT_NE(textos.back().find(" No se han guardado estos valores: GRUPO \xAB"
                                     "A\xBB."),
                  AnsiString::npos)
            << textos.back();
        // The "A" on no row: the rows of the window, and the cell's editor.
        EXPECT_EQ(T->State(), dsBrowse);
        TInplaceEdit* editor = A->DBGridAlum->InplaceEditor();
        if (editor && editor->Visible()) {
            EXPECT_NE(editor->Text(), "A") << T->FieldByName("EXPED")->AsString();
        }
        T->DisableControls();
        for (T->First(); !T->Eof(); T->Next()) {
            EXPECT_NE(T->FieldByName("GRUPO")->AsString(), "A") << T->FieldByName("EXPED")->AsString();
            EXPECT_NE(T->FieldByName("EXPED")->AsString(), ella) << "she is in another course now";
        }
        T->EnableControls();
        // The file as python3-dbf left it: her row its own, the next
        // student's untouched, and no "A" anywhere.
        const std::vector<std::string> despues = AlumnosSegunOtro(alum);
        EXPECT_EQ(LineaDe(despues, ella), LineaDe(dejadas, ella));
        EXPECT_EQ(LineaDe(despues, siguiente), LineaDe(antes, siguiente));
        EXPECT_EQ(despues, dejadas);

        Clock.Advance(1000);
        F->Profesores1->Click();
        Ui.RunUntilIdle();
    }
}
