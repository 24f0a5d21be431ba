// The screens' work that is one batch, refused because another dBase
// program (python3-dbf) changed a row of it between our reading and our
// write (in the tick of our last look: the file keeps its time and size):
// the screen says that none of its changes was kept, every table of the
// work is byte for byte as it was, the screen shows the rows as they are,
// and the same work done again goes through.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TiposFixture.h"
#include "buttons/fcShapeBtn.h"
#include "dataaware/Wwtable.h"
#include "organizer/FilasTipos.h"
#include "organizer/TablasTipos.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/ui/Buttons.h"
#include "shell/AppState.h"
#include "shell/StepMachine.h"
#include "shell/forms/Colocar.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Tipos.h"
#include "tests/organizer/OtroEscritor.h"
#include "tests/support/OutsideTools.h"

using namespace otro_escritor;

namespace {

const std::string NoGuardado = "No se ha guardado ning\xFAn cambio de este proceso";

class LotesPantallas : public TiposFixture {
protected:
    void SetUp() override {
        TiposFixture::SetUp();
        AbreCarpeta();
    }
    std::filesystem::path Datos() const { return Programa / "ejemplo"; }
    // The table as our screens share it, kept open by the test.
    std::shared_ptr<TDbfTable> Abierta(const char* Tabla) {
        return TDbfTable::Open(NewTempTable(Carpeta, Tabla)->TablePath());
    }
    // The files of the tables now and Antes: the same, but for the index of
    // the table the other program changed, made again for its rows.
    void IgualesSalvo(const std::map<std::string, std::string>& Antes, const std::vector<const char*>& Tablas,
                      const char* Cambiada) {
        const auto ahora = Ficheros(Datos(), Tablas);
        EXPECT_EQ(ahora.size(), Antes.size());
        for (const auto& [fichero, bytes] : Antes) {
            if (fichero == std::string(Cambiada) + ".mdx") continue;
            EXPECT_TRUE(ahora.count(fichero) && ahora.at(fichero) == bytes) << fichero << " changed";
        }
    }
    // The types screen with its types counted and the first type with
    // students in group A.
    TTiposForm* TiposConUnoEnA() {
        TTiposForm* T = AbreTipos();
        if (!T) return nullptr;
        CalculaTipos(T);
        TipoAGrupo(T, "A");
        return T;
    }
};

}  // namespace

// The close of the types screen merges its work: refused, the user is asked
// whether to drop it with the reason, keeps it, and the screen stays the
// step's; the next close stores it.
TEST_F(LotesPantallas, ATypesScreenWhoseMergeIsRefusedKeepsItsWorkAndStoresItAtTheNextClose) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    ASSERT_NE(TiposConUnoEnA(), nullptr);
    Pulsa(F->BAnterior);
    Ui.RunUntilIdle();
    ASSERT_TRUE(Mensajes.empty());
    ASSERT_GT(FilasDelCurso("tipgrup"), 0);

    // Counted anew from nothing: the close deletes the course's stored rows
    // of tipgrup, one of which the other program changes.
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    Mensajes.clear();
    auto tipgrup = Abierta("tipgrup");
    CambiaSinQueSeVea("python3-dbf", *tipgrup, RegistroCon(*tipgrup, "TNC", Estado->TNCSeleccionado),
                      "OPCION=Z");
    const std::vector<const char*> mezcla = {"tipos", "tipgrup", "tipos2", "tipgrup2"};
    const auto antes = Ficheros(Datos(), mezcla);
    Responde("No");
    Pulsa(F->BAnterior);
    Ui.RunUntilIdle();
    ASSERT_EQ(Mensajes.size(), 1u);
    const std::string pregunta = "No se han podido guardar los tipos del curso: " + NoGuardado;
    EXPECT_EQ(Mensajes[0].substr(0, pregunta.size()), pregunta) << Mensajes[0];
    EXPECT_NE(Mensajes[0].find("en la tabla tipgrup "), std::string::npos) << Mensajes[0];
    EXPECT_EQ(Estado->Paso, PasoTipos);
    EXPECT_EQ(TiposForm, T);
    EXPECT_TRUE(T->Visible());
    EXPECT_TRUE(T->TTipos->Active());
    IgualesSalvo(antes, mezcla, "tipgrup");
    tipgrup.reset();

    Pulsa(F->BAnterior);
    Ui.RunUntilIdle();
    EXPECT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(TiposForm, nullptr);
    EXPECT_EQ(FilasDelCurso("tipgrup"), 0);
    EXPECT_EQ(FilasDelCurso("tipos"), FilasDelCurso("tipos2"));
}

// "&Calcular Tipos" counting again on top ("Borrar tipos?" No): refused,
// the error is told and the screen's tables are open on the subtypes as
// they are; counted again, every count is doubled.
TEST_F(LotesPantallas, ACountRefusedLeavesTheTypesScreenOnItsRowsAndGoesThroughAgain) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    auto alumnos = [&] {
        int n = 0;
        for (const auto& f : FilasDe(Carpeta, "tipos2")) n += std::stoi(f.at("NALUM"));
        return n;
    };
    const int contados = alumnos();
    ASSERT_GT(contados, 0);
    auto tipos2 = Abierta("tipos2");
    CambiaSinQueSeVea("python3-dbf", *tipos2, UltimoRegistro(*tipos2), "OPCION=Z");
    const std::vector<const char*> recuento = {"tipos2", "tipgrup2", "conex", "asigcur"};
    const auto antes = Ficheros(Datos(), recuento);
    Responde("No");  // "Borrar tipos?"
    Responde();
    Pulsa(T->BCalcularTipos);
    Ui.RunUntilIdle();
    ASSERT_EQ(Mensajes.size(), 2u);
    EXPECT_EQ(Mensajes[1].substr(0, NoGuardado.size()), NoGuardado) << Mensajes[1];
    EXPECT_NE(Mensajes[1].find("en la tabla tipos2 "), std::string::npos) << Mensajes[1];
    for (TwwTable* t : {T->TTipos, T->TTipGrup, T->TConex}) EXPECT_TRUE(t->Active()) << t->Name();
    EXPECT_EQ(T->TTipos->RecordCount(), static_cast<int>(FilasDe(Carpeta, "tipos2").size()));
    IgualesSalvo(antes, recuento, "tipos2");
    tipos2.reset();

    Responde("No");
    Pulsa(T->BCalcularTipos);
    Ui.RunUntilIdle();
    EXPECT_EQ(Mensajes.size(), 3u);
    EXPECT_EQ(alumnos(), 2 * contados);
}

// The placing dialog's "&Colocar": refused, the error is told, the students
// and tipgrup2 are as they were; placed again from step 6, every student of
// the type put into group A is there.
TEST_F(LotesPantallas, APlacingRefusedChangesNoStudentAndGoesThroughAgain) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    ASSERT_NE(TiposConUnoEnA(), nullptr);
    const std::vector<const char*> colocar = {"alum", "tipgrup2"};
    std::map<std::string, std::string> antes;
    std::shared_ptr<TDbfTable> alum;
    std::string exped;
    Pulsa(F->BSiguiente);
    Luego([&](TCustomForm* D) {
        ASSERT_NE(dynamic_cast<TColocarForm*>(D), nullptr);
        // The course's first student that the row of group A covers: the
        // first the placing puts there.
        TFilaEnGrupo fila;
        for (const auto& f : LeeTipGrup(*OpenTempTable(Carpeta, "tipgrup")))
            if (f.TNC == Estado->TNCSeleccionado) fila = f;
        ASSERT_EQ(fila.GRUPO, "A");
        alum = Abierta("alum");
        TDbfCursor c(alum);
        auto texto = [&](const std::string& Campo) {
            return alum->GetText(c.Record(), alum->FieldIndex(Campo));
        };
        uint32_t registro = 0;
        for (bool hay = c.First(); hay && !registro; hay = c.Next()) {
            THuecos asig;
            for (int i = 0; i < HuecosAsig; ++i) asig[size_t(i)] = texto("ASIG" + std::to_string(i + 1));
            if (texto("TNC") == Estado->TNCSeleccionado && texto("ANULAR") != "T" && texto("GRUPO") != "A" &&
                IncluyeAsignaturas(fila.ASIG, AsignaturasDe(asig))) {
                registro = c.RecNo();
                exped = texto("EXPED");
            }
        }
        ASSERT_GT(registro, 0u);
        CambiaSinQueSeVea("python3-dbf", *alum, registro, "REPITE=T");
        antes = Ficheros(Datos(), colocar);
        Ui.Click(D, "BColocar");
    });
    // The tables as the error is told (the students' screen of step 7,
    // which comes next, numbers the students' rows as it opens).
    Responde("OK", [&] { IgualesSalvo(antes, colocar, "alum"); });
    Ui.RunUntilIdle();
    ASSERT_EQ(Ui.StepsLeft(), 0u);
    ASSERT_EQ(Mensajes.size(), 1u);
    EXPECT_EQ(Mensajes[0].substr(0, NoGuardado.size()), NoGuardado) << Mensajes[0];
    EXPECT_NE(Mensajes[0].find("en la tabla alum "), std::string::npos) << Mensajes[0];
    EXPECT_EQ(Estado->Paso, PasoAlumnosConGrupos);
    alum.reset();

    // Back to step 6, and "&Colocar" again.
    Pulsa(F->BAnterior);
    Luego([&](TCustomForm* D) {
        ASSERT_NE(dynamic_cast<TColocarForm*>(D), nullptr);
        Ui.Click(D, "BColocar");
    });
    Responde();
    Ui.RunUntilIdle();
    ASSERT_EQ(Mensajes.size(), 2u);
    EXPECT_EQ(Mensajes[1].rfind("Proceso terminado", 0), 0u) << Mensajes[1];
    int suyas = 0;
    for (const auto& f : FilasDe(Carpeta, "alum"))
        if (f.at("EXPED") == exped) {
            ++suyas;
            EXPECT_EQ(f.at("GRUPO"), "A");
            EXPECT_EQ(f.at("REPITE"), "True");
        }
    EXPECT_EQ(suyas, 1);
}
