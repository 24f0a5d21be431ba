// The write-back by bookmarks that the placing, the organizer and the
// renumbering share (Sincroniza): the rows are read with bookmarks that carry
// the row as read with its record's number, and written back by them later.
// Another program (python3-dbf, Perl XBase) deletes a student and packs the
// students' table between the two, in the tick of our last write: every
// student after her then stands a record earlier, and each bookmark's record
// holds another student. Outside a batch the write-back finds each student it
// read where the pack moved her and writes her alone; a write-back that
// reaches a student the other program deleted is refused. A batch (the
// placing's) whose table the pack shrank under it is refused whole. What is
// refused writes nothing: the table stays as that program left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "organizer/TablasTipos.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "tests/organizer/TiposEscuela.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

namespace {

class EscrituraPorMarca : public TiposEscuela {
protected:
    // The school made afresh; gives the file of its students' table.
    std::string EscuelaNueva() {
        TearDown();
        SetUp();
        const std::string dbf = TDbfTable::Find((Carpeta() / "alum").string());
        EXPECT_FALSE(dbf.empty());
        return dbf;
    }
};

// NOMBRE and GRUPO of the students, in their order, but those named in Sin;
// the students of the course Curso with GRUPO Grupo where it is given.
std::vector<std::string> Resumen(const std::vector<TFilaAlumno>& Filas,
                                 const std::vector<AnsiString>& Sin = {}, const AnsiString& Curso = "",
                                 const AnsiString& Grupo = "") {
    std::vector<std::string> r;
    for (const auto& f : Filas)
        if (std::find(Sin.begin(), Sin.end(), f.NOMBRE) == Sin.end())
            r.push_back(f.NOMBRE + " [" + (!Grupo.empty() && f.TNC == Curso ? Grupo : f.GRUPO) + "]");
    return r;
}

}  // namespace

// The first student deleted and packed away. The write-back changes every
// student of the course the other program left, or deletes the second one:
// outside a batch each change reaches its student where she is now, and no
// other student is changed or deleted; one that changes the first student
// too is refused. In a batch every one is refused whole, and nothing is
// written.
TEST_F(EscrituraPorMarca, AWriteBackAfterAnotherProgramPackedReachesEachStudentWhereSheIsNow) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    enum class TCambio { Editar, Borrar, EditarLaBorrada };
    const struct {
        const char* Que;
        TCambio Cambio;
    } casos[] = {{"an edit", TCambio::Editar},
                 {"a deletion", TCambio::Borrar},
                 {"an edit of the student it deleted too", TCambio::EditarLaBorrada}};
    const AnsiString primera = "Alumno 0 de cuarto", segunda = "Alumno 1 de cuarto";
    for (const char* escritor : OtherWriters)
        for (const auto& caso : casos)
            for (const bool enLote : {false, true}) {
                SCOPED_TRACE(std::string(escritor) + ", " + caso.Que +
                             (enLote ? ", in a batch" : ", outside a batch"));
                const std::string dbf = EscuelaNueva();
                const auto todos = Alumnos();
                ASSERT_EQ(todos[0].NOMBRE, primera);
                std::optional<TTableHold> lote;
                if (enLote) lote.emplace(Base, std::vector<AnsiString>{}, std::vector<AnsiString>{"alum"});
                std::string despues;
                std::optional<int> error;
                {
                    auto alum = OpenTempTable(Base, "alum");
                    FilterEqual(*alum, "TNC", Curso);
                    const auto antes = LeeAlumnos(*alum);
                    ASSERT_GE(antes.size(), 3u);
                    ASSERT_EQ(antes[1].NOMBRE, segunda);
                    auto cambiados = antes;
                    if (caso.Cambio == TCambio::Borrar) cambiados.erase(cambiados.begin() + 1);
                    else
                        for (size_t i = caso.Cambio == TCambio::Editar ? 1 : 0; i < cambiados.size(); ++i)
                            cambiados[i].GRUPO = "Z";
                    OtherWriterWritesInOurTick(escritor, dbf, {"delete:1", "pack"});
                    despues = TableRowBytes(dbf);
                    // The table read again meanwhile (as a screen does): every
                    // record now shows the student the pack put there.
                    alum->First();
                    try {
                        Sincroniza(*alum, antes, cambiados);
                        if (lote) lote->End();
                    } catch (const EDBEngineError& e) {
                        error = e.ErrorCode();
                    }
                }
                lote.reset();
                if (enLote || caso.Cambio == TCambio::EditarLaBorrada) {
                    EXPECT_EQ(error, enLote ? dbeInterrupted : dbeRowChanged);
                    EXPECT_TRUE(TableRowBytes(dbf) == despues)
                        << "a row of the other program's table changed";
                    EXPECT_EQ(Resumen(Alumnos()), Resumen(todos, {primera}));
                } else if (caso.Cambio == TCambio::Editar) {
                    EXPECT_EQ(error, std::nullopt);
                    EXPECT_EQ(Resumen(Alumnos()), Resumen(todos, {primera}, Curso, "Z"));
                } else {
                    EXPECT_EQ(error, std::nullopt);
                    EXPECT_EQ(Resumen(Alumnos()), Resumen(todos, {primera, segunda}));
                }
            }
}

// The course's last student, and the next course's first, whom the filter
// on the course leaves out, in the record after hers. Where the other
// program deleted the first student and packed, the write-back, a change or
// a deletion of the course's last student alone, reaches her a record
// earlier, and the next course's first student, who took her record, is left
// as she was. Where it deleted the last student herself and packed, her
// record holds the next course's first student and no record holds her: the
// write-back is refused in Spanish as a changed row is, naming her as read
// and saying that where she is cannot be told, and nothing is written.
TEST_F(EscrituraPorMarca, AWriteBackOfTheCoursesLastStudentAfterAPackNeverReachesTheNextCoursesFirst) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    const struct {
        const char* Que;
        std::vector<std::string> Pasos;
        bool Llega;
    } casos[] = {{"the first student packed away", {"delete:1", "pack"}, true},
                 {"the last student packed away", {"delete:16", "pack"}, false}};
    const AnsiString primera = "Alumno 0 de cuarto", ultima = "Alumno 15 de cuarto";
    for (const char* escritor : OtherWriters)
        for (const auto& caso : casos)
            for (const bool borrando : {false, true}) {
                SCOPED_TRACE(std::string(escritor) + ", " + caso.Que +
                             (borrando ? ", a deletion" : ", an edit"));
                const std::string dbf = EscuelaNueva();
                const auto todos = Alumnos();
                ASSERT_EQ(todos[15].NOMBRE, ultima);
                ASSERT_EQ(todos[16].NOMBRE, "Bach 0");
                std::string despues, dicho;
                {
                    auto alum = OpenTempTable(Base, "alum");
                    FilterEqual(*alum, "TNC", Curso);
                    const auto antes = LeeAlumnos(*alum);
                    ASSERT_EQ(antes.back().NOMBRE, ultima);
                    auto cambiados = antes;
                    if (borrando) cambiados.pop_back();
                    else cambiados.back().GRUPO = "Z";
                    OtherWriterWritesInOurTick(escritor, dbf, caso.Pasos);
                    despues = TableRowBytes(dbf);
                    alum->First();
                    try {
                        Sincroniza(*alum, antes, cambiados);
                    } catch (const EDBEngineError& e) {
                        EXPECT_EQ(e.ErrorCode(), dbeRowChanged);
                        dicho = e.Message();
                    }
                }
                const auto ahora = Alumnos();
                if (caso.Llega) {
                    EXPECT_EQ(dicho, "");
                    auto esperados = todos;
                    if (!borrando) esperados[15].GRUPO = "Z";
                    EXPECT_EQ(Resumen(ahora),
                              Resumen(esperados, borrando ? std::vector<AnsiString>{primera, ultima}
                                                          : std::vector<AnsiString>{primera}));
                } else {
                    EXPECT_EQ(
                        dicho,
                        "No se encuentra la fila de la tabla alum (EXPED E015, NOMBRE Alumno 15 de cuarto, "
                        "GRUPO X): ha cambiado desde que se ley\xF3 (otro programa la ha modificado o ha "
                        "puesto "
                        "otra fila en su lugar), o ya no est\xE1 entre las que se muestran.");
                    EXPECT_TRUE(TableRowBytes(dbf) == despues)
                        << "a row of the other program's table changed";
                    EXPECT_EQ(Resumen(ahora), Resumen(todos, {ultima}));
                }
                const auto bach = std::find_if(ahora.begin(), ahora.end(),
                                               [](const TFilaAlumno& F) { return F.NOMBRE == "Bach 0"; });
                ASSERT_NE(bach, ahora.end());
                EXPECT_EQ(Resumen({*bach}), Resumen({todos[16]})) << "the next course's first student";
            }
}

// Another dBase program spelled the first student's logicals its own way
// ('Y' and 'N', which every reader takes for true and false). A write-back
// that changes her group writes GRUPO alone: every other byte of her record
// stays as that program left it.
TEST_F(EscrituraPorMarca, AWriteBackWritesOnlyTheFieldsItChanged) {
    const std::string dbf = EscuelaNueva();
    // Each field's place and width in a record, after its deletion flag.
    std::map<std::string, std::pair<size_t, size_t>> campos;
    size_t registro = 0;
    {
        const auto tabla = TDbfTable::Open(dbf, dbfReadOnly);
        registro = size_t(tabla->RecordLength());
        for (const char* nombre : {"REPITE", "ANULAR", "GRUPO"}) {
            const int i = tabla->FieldIndex(nombre);
            ASSERT_GE(i, 0) << nombre;
            campos[nombre] = {size_t(tabla->Field(i).Offset), size_t(tabla->Field(i).Length)};
        }
    }
    std::string bytes = ReadBytes(dbf);
    ASSERT_GT(bytes.size(), 32u);
    const size_t cabecera = TableHeaderLength(bytes);
    for (const char* logico : {"REPITE", "ANULAR"}) {
        char& b = bytes[cabecera + campos[logico].first];
        b = b == 'T' ? 'Y' : 'N';
    }
    std::ofstream(dbf, std::ios::binary | std::ios::trunc) << bytes;
    {
        auto alum = OpenTempTable(Base, "alum");
        FilterEqual(*alum, "TNC", Curso);
        const auto antes = LeeAlumnos(*alum);
        ASSERT_EQ(antes[0].NOMBRE, "Alumno 0 de cuarto");
        auto cambiados = antes;
        cambiados[0].GRUPO = "Z";
        Sincroniza(*alum, antes, cambiados);
    }
    const std::string ahora = ReadBytes(dbf);
    ASSERT_GE(ahora.size(), cabecera + registro);
    const auto [grupo, ancho] = campos["GRUPO"];
    std::string esperado = bytes.substr(cabecera, registro);
    esperado.replace(grupo, ancho, "Z" + std::string(ancho - 1, ' '));
    EXPECT_EQ(ahora.substr(cabecera, registro), esperado);
}

// The rows are read along a cursor of their own: the table stays on the
// record it stood on, under the course's filter too.
TEST_F(EscrituraPorMarca, ReadingTheRowsLeavesTheTableOnItsRecord) {
    EscuelaNueva();
    auto alum = OpenTempTable(Base, "alum");
    FilterEqual(*alum, "TNC", Curso);
    alum->First();
    alum->Next();
    ASSERT_FALSE(alum->Eof());
    const AnsiString nombre = alum->FieldByName("NOMBRE")->AsString();
    const int registro = alum->RecNo();
    const auto filas = LeeAlumnos(*alum);
    ASSERT_GE(filas.size(), 2u);
    EXPECT_FALSE(alum->Eof());
    EXPECT_EQ(alum->RecNo(), registro);
    EXPECT_EQ(alum->FieldByName("NOMBRE")->AsString(), nombre);
    EXPECT_EQ(filas[1].NOMBRE, nombre);
}
