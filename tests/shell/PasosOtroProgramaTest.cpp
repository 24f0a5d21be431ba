// Leaving a step while another program writes the tables its screen writes
// as it closes (the other program a process of its own): the screen stays
// the step's, open, until its close goes through; the types screen asks
// whether to drop its work, and keeps it when told not to.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "TiposFixture.h"
#include "buttons/fcShapeBtn.h"
#include "dataaware/Wwtable.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/ui/Menus.h"
#include "shell/AppState.h"
#include "shell/StepMachine.h"
#include "shell/forms/AsigCur.h"
#include "shell/forms/Colocar.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Exportar.h"
#include "shell/forms/Tipos.h"
#include "tests/support/OutsideTools.h"

namespace {

class PasosOtroPrograma : public TiposFixture {
protected:
    // The other program takes the folder's table for writing.
    void Toma(const char* Tabla) { Pide("toma " + NewTempTable(Carpeta, Tabla)->TablePath()); }
};

}  // namespace

// The merge refused: the user keeps the work, and the screen stays open as
// the step's with its tables and views; the next move, once the other
// program has let go, stores the work and goes on.
TEST_F(PasosOtroPrograma, ATypesScreenWhoseMergeIsRefusedStaysOpenUntilItsWorkIsStored) {
    AbreCarpeta();
    ArrancaOtroPrograma();
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    const auto tipos = FilasDe(Carpeta, "tipos");
    const auto tipgrup = FilasDe(Carpeta, "tipgrup");
    const int trabajo = FilasDelCurso("tipos2");
    ASSERT_GT(trabajo, 0);

    Toma("tipos");
    Responde("No");
    Pulsa(F->BAnterior);
    Ui.RunUntilIdle();
    ASSERT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(Mensajes[0],
              "No se han podido guardar los tipos del curso: La tabla tipos est\xE1 siendo usada por otro "
              "usuario\n\n\xBF"
              "Descartar los cambios hechos en los tipos? Si responde No, la pantalla sigue abierta y se "
              "volver\xE1n a guardar al cerrarla.");
    EXPECT_EQ(Estado->Paso, PasoTipos);
    EXPECT_EQ(F->PantallaDelPaso(), T);
    EXPECT_EQ(TiposForm, T);
    EXPECT_TRUE(T->Visible());
    EXPECT_EQ(AsigCurForm, nullptr);
    EXPECT_TRUE(T->TTipos->Active());
    EXPECT_EQ(FilasDelCurso("tipos2"), trabajo);
    EXPECT_EQ(FilasDe(Carpeta, "tipos"), tipos);
    EXPECT_EQ(FilasDe(Carpeta, "tipgrup"), tipgrup);

    Pide("suelta");
    Pulsa(F->BAnterior);
    Ui.RunUntilIdle();
    EXPECT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(Estado->Paso, PasoAsignaturasCurso);
    EXPECT_EQ(TiposForm, nullptr);
    EXPECT_NE(AsigCurForm, nullptr);
    EXPECT_EQ(F->PantallaDelPaso(), AsigCurForm);
    EXPECT_EQ(FilasDelCurso("tipos"), trabajo);
}

// The subjects screen writes its figures as it closes; refused, the screen
// stays the step's with its tables open, and no other screen opens beside
// it; the next move writes them and goes on.
TEST_F(PasosOtroPrograma, AScreenWhoseCloseFailsStaysTheStepUntilItCloses) {
    AbreCarpeta();
    const AnsiString tnc = Estado->TNCSeleccionado;
    int grupos = -1;
    {
        TTempTable cursos = OpenTempTable(Carpeta, "cursos");
        for (cursos->First(); !cursos->Eof(); cursos->Next())
            if (cursos->FieldByName("TNC")->AsString() == tnc)
                grupos = cursos->FieldByName("NGRUP")->AsInteger();
        TTempTable asigcur = OpenTempTable(Carpeta, "asigcur");
        for (asigcur->First(); !asigcur->Eof(); asigcur->Next()) {
            asigcur->Edit();
            asigcur->FieldByName("NDIV")->SetAsInteger(99);
            asigcur->Post();
        }
    }
    ASSERT_GT(grupos, 0);
    ArrancaOtroPrograma();
    Pulsa(F->BIrA);
    Ui.Then([this] { Ui.Type("4"); });
    Ui.RunUntilIdle();
    TAsigCurForm* A = AsigCurForm;
    ASSERT_NE(A, nullptr);

    Toma("asigcur");
    Responde("OK");
    Pulsa(F->BSiguiente);
    Ui.RunUntilIdle();
    ASSERT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(Mensajes[0], "La tabla asigcur est\xE1 siendo usada por otro usuario.");
    EXPECT_EQ(Estado->Paso, PasoAsignaturasCurso);
    EXPECT_EQ(F->PantallaDelPaso(), A);
    EXPECT_TRUE(A->Visible());
    EXPECT_TRUE(A->TAsigCurCom->Active());
    EXPECT_EQ(TiposForm, nullptr);

    Pide("suelta");
    Pulsa(F->BSiguiente);
    Ui.RunUntilIdle();
    EXPECT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(Estado->Paso, PasoTipos);
    EXPECT_EQ(AsigCurForm, nullptr);
    EXPECT_NE(TiposForm, nullptr);
    EXPECT_EQ(F->PantallaDelPaso(), TiposForm);
    int comunes = 0;
    for (const auto& f : FilasDe(Carpeta, "asigcur")) {
        if (f.at("TNC") != tnc || f.at("TIPO") == "1") continue;
        ++comunes;
        EXPECT_EQ(f.at("NDIV"), std::to_string(grupos)) << f.at("ASIG");
    }
    EXPECT_GT(comunes, 0);
}

// python3-dbf gives the students' table and the stored types a field of its
// own while the types screen is open (in place, our mark left on a header
// that no longer fits it): the screen's work opens them as the opening of
// the folder takes them, with no box. The types are computed from the
// students, a type goes into a group, and the close stores the course's
// types; the other program's field and values stay.
TEST_F(PasosOtroPrograma, FieldsAnotherProgramAddsWhileTheTypesScreenIsOpenLeaveItsWorkGoing) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    AbreCarpeta();
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    std::map<std::string, std::string> antes;
    for (const char* tabla : {"alum", "tipos"}) {
        const std::string dbf = NewTempTable(Carpeta, tabla)->TablePath();
        std::string dijo;
        ASSERT_EQ(OtherWriterChangesLayout("python3-dbf", dbf, {"add:EXTRA C 10"}, dijo), 0) << dijo;
        ASSERT_EQ(OtherWriterReads("python3-dbf", dbf, {"EXTRA"}, antes[tabla]), 0) << antes[tabla];
    }
    CalculaTipos(T);
    TipoAGrupo(T, "A");
    ASSERT_FALSE(T->TTipGrup->IsEmpty());
    const int trabajo = FilasDelCurso("tipos2");
    ASSERT_GT(trabajo, 0);
    Pulsa(F->BAnterior);
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_TRUE(Mensajes.empty()) << Mensajes.front();
    EXPECT_EQ(TiposForm, nullptr) << "the screen closed";
    EXPECT_EQ(FilasDelCurso("tipos"), trabajo) << "the course's types are stored";
    std::string despues;
    ASSERT_EQ(OtherWriterReads("python3-dbf", NewTempTable(Carpeta, "alum")->TablePath(), {"EXTRA"}, despues),
              0);
    EXPECT_EQ(despues, antes["alum"]);
}

// The placing dialog, and then the export's, each open while python3-dbf
// gives the students' table another field of its own: their work takes the
// table as the opening of the folder takes it, and tells only its own end.
TEST_F(PasosOtroPrograma,
       FieldsAnotherProgramAddsWhileTheFolderIsOpenLeaveThePlacingAndTheExportTheirTables) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    AbreCarpeta();
    PonIntercambio();
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    TipoAGrupo(T, "A");
    const std::string alum = NewTempTable(Carpeta, "alum")->TablePath();
    auto agrega = [&](const char* Campo) {
        std::string dijo;
        ASSERT_EQ(
            OtherWriterChangesLayout("python3-dbf", alum, {std::string("add:") + Campo + " C 10"}, dijo), 0)
            << dijo;
    };
    Pulsa(F->BSiguiente);
    Luego([&](TCustomForm* D) {
        ASSERT_NE(dynamic_cast<TColocarForm*>(D), nullptr);
        agrega("EXTRA");
        Ui.Click(D, "BColocar");
    });
    Responde();
    Ui.RunUntilIdle();
    ASSERT_EQ(Ui.StepsLeft(), 0u);
    ASSERT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(Mensajes[0].rfind("Proceso terminado", 0), 0u) << Mensajes[0];
    EXPECT_EQ(Estado->Paso, PasoAlumnosConGrupos);

    // "7 - Exportar" of the step menu.
    Luego([&](TCustomForm* D) {
        ASSERT_NE(dynamic_cast<TExportarForm*>(D), nullptr);
        agrega("OTRO");
        Ui.Click(D, "BOK");
    });
    Clock.Advance(1000);
    F->MIExportar->Click();
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_EQ(Mensajes.size(), 1u) << Mensajes.back();
    EXPECT_EQ(ExportarForm, nullptr) << "the export's dialog closed";
    // Every student placed went into the exchange folder with his group.
    auto conGrupo = [](const TFilasTabla& Filas) {
        std::map<std::string, std::string> m;
        for (const auto& f : Filas)
            if (!f.at("GRUPO").empty()) m[f.at("EXPED")] = f.at("GRUPO");
        return m;
    };
    const std::map<std::string, std::string> colocados = conGrupo(FilasDe(Carpeta, "alum"));
    EXPECT_FALSE(colocados.empty());
    EXPECT_EQ(conGrupo(FilasDe("C:\\QTEMP", "ALUMNOST")), colocados);
}
