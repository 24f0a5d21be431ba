// The write-back by bookmarks that the placing, the organizer and the
// renumbering share (Sincroniza): the rows are read with the bookmark of
// their record and the row as read, and written back by it later. Another
// program (python3-dbf, Perl XBase) deletes the first student and packs the
// students' table between the two, in the tick of our last write: every
// student then stands a record earlier, and each bookmark names another
// student's record. The write-back, an edit of every student or a deletion
// of the second, is refused, outside a batch as inside one (the placing's),
// and the table stays as that program left it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "organizer/TablasTipos.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "tests/organizer/TiposEscuela.h"
#include "tests/support/OutsideTools.h"

namespace {

class EscrituraPorMarca : public TiposEscuela {};

// The bytes of a table that hold its rows: its count, its fields and its
// records (the header's session bytes left out).
std::string Filas(const std::string& Dbf) {
    std::ifstream in(Dbf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() < 32 ? bytes : bytes.substr(4, 4) + bytes.substr(32);
}

}  // namespace

TEST_F(EscrituraPorMarca, AWriteBackAfterAnotherProgramPackedIsRefused) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    for (const char* escritor : OtherWriters)
        for (const bool borrando : {false, true})
            for (const bool enLote : {false, true}) {
                SCOPED_TRACE(std::string(escritor) + (borrando ? ", a deletion" : ", an edit") +
                             (enLote ? ", in a batch" : ", outside a batch"));
                TearDown();
                SetUp();
                const std::string dbf = TDbfTable::Find((Carpeta() / "alum").string());
                ASSERT_FALSE(dbf.empty());
                const size_t alumnos = Alumnos().size();
                std::optional<TTableHold> lote;
                if (enLote) lote.emplace(Base, std::vector<AnsiString>{}, std::vector<AnsiString>{"alum"});
                std::string despues;
                {
                    auto alum = OpenTempTable(Base, "alum");
                    FilterEqual(*alum, "TNC", Curso);
                    const auto antes = LeeAlumnos(*alum);
                    ASSERT_GE(antes.size(), 3u);
                    auto cambiados = antes;
                    if (borrando) cambiados.erase(cambiados.begin() + 1);
                    else
                        for (auto& f : cambiados) f.GRUPO = "Z";
                    OtherWriterWritesInOurTick(escritor, dbf, {"delete:1", "pack"});
                    despues = Filas(dbf);
                    // The table read again meanwhile (as a screen does): every
                    // record now shows the student the pack put there.
                    alum->First();
                    try {
                        Sincroniza(*alum, antes, cambiados);
                        if (lote) lote->End();
                        ADD_FAILURE() << "the write-back went ahead";
                    } catch (const EDBEngineError& e) {
                        EXPECT_EQ(e.ErrorCode(), enLote ? dbeInterrupted : dbeRowChanged) << e.Message();
                    }
                }
                lote.reset();
                EXPECT_TRUE(Filas(dbf) == despues) << "a row of the other program's table changed";
                for (const auto& f : Alumnos()) EXPECT_NE(f.GRUPO, "Z") << f.NOMBRE;
                EXPECT_EQ(Alumnos().size(), alumnos - 1);
            }
}

// The same pack, taken in by the students' table before the write-back,
// where the write-back changes or deletes the course's last student alone:
// her record now holds the next course's first student, whom the filter on
// the course leaves out. The write-back is refused in Spanish as a changed
// row is, naming her as read, and nothing is written.
TEST_F(EscrituraPorMarca, AWriteBackToARecordThatNowHoldsAnotherCoursesStudentIsRefusedInSpanish) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    for (const char* escritor : OtherWriters)
        for (const bool borrando : {false, true}) {
            SCOPED_TRACE(std::string(escritor) + (borrando ? ", a deletion" : ", an edit"));
            TearDown();
            SetUp();
            const std::string dbf = TDbfTable::Find((Carpeta() / "alum").string());
            ASSERT_FALSE(dbf.empty());
            const size_t alumnos = Alumnos().size();
            std::string despues, dicho;
            {
                auto alum = OpenTempTable(Base, "alum");
                FilterEqual(*alum, "TNC", Curso);
                const auto antes = LeeAlumnos(*alum);
                ASSERT_EQ(antes.back().NOMBRE, "Alumno 15 de cuarto");
                auto cambiados = antes;
                if (borrando) cambiados.pop_back();
                else cambiados.back().GRUPO = "Z";
                OtherWriterWritesInOurTick(escritor, dbf, {"delete:1", "pack"});
                despues = Filas(dbf);
                alum->First();
                try {
                    Sincroniza(*alum, antes, cambiados);
                    ADD_FAILURE() << "the write-back went ahead";
                } catch (const EDBEngineError& e) {
                    EXPECT_EQ(e.ErrorCode(), dbeRowChanged);
                    dicho = e.Message();
                }
            }
            EXPECT_EQ(
                dicho,
                "No se ha guardado el cambio: la fila de la tabla alum (EXPED E015, NOMBRE Alumno 15 de "
                "cuarto, GRUPO X) ha cambiado desde que se ley\xF3; otro programa la ha modificado o ha "
                "puesto otra fila en su lugar. Se muestran las filas como est\xE1n ahora.");
            EXPECT_TRUE(Filas(dbf) == despues) << "a row of the other program's table changed";
            for (const auto& f : Alumnos()) EXPECT_NE(f.GRUPO, "Z") << f.NOMBRE;
            EXPECT_EQ(Alumnos().size(), alumnos - 1);
        }
}
