// An import into a folder that another program is using: the other
// program's rows are never swapped away with the tables, and two imports
// never work on one folder at once.
#include <functional>
#include <utility>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/Import.h"
#include "shell/SchoolTables.h"
#include "shell/TableSwap.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Peer.h"

namespace fs = std::filesystem;

namespace {

const char* const EnUso = "C:\\PROG\\viejo";

// A student typed into the students' screen and posted.
void TecleaAlumno(TTable& Alum, int N) {
    Alum.Append();
    Alum.FieldByName("EXPED")->SetAsString("tecleado" + std::to_string(N));
    Alum.Post();
}

// What a step raised; "ok" when it did not.
std::string LoQuePasa(const std::function<void()>& Paso) {
    try {
        Paso();
    } catch (const Exception& E) {
        return E.Message();
    }
    return "ok";
}

}  // namespace

class ImportTwoPrograms : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        EscribeIntercambio(IntercambioMinimo(), Qtemp);
        CarpetaEnUso();
    }

    // The folder in use, made anew: its tables with one student of its own.
    void CarpetaEnUso() {
        fs::remove_all(Maquina(EnUso));
        fs::create_directories(Maquina(EnUso));
        CreaTablasNuevas(EnUso);
        Anade(EnUso, "alum", {{{"EXPED", "antiguo"}}});
    }
};

// Program 1 is typing students in; program 2's import is refused before it
// touches anything, naming the table, and program 1 goes on.
TEST_F(ImportTwoPrograms, TheImportIsRefusedWhileAnotherProgramWritesATableOfTheFolder) {
    TPeer uno([&](TPeer& P) {
        TTempTable alum = OpenTempTable(EnUso, "alum");
        for (int i = 1; i <= 8; ++i) TecleaAlumno(*alum, i);
        P.Say("tecleando");
        P.Hear();
        P.Say(LoQuePasa([&] {
            for (int i = 9; i <= 20; ++i) TecleaAlumno(*alum, i);
            alum.reset();
        }));
    });
    ASSERT_EQ(uno.Hear(), "tecleando");
    const auto antes = FicherosYBytes(Maquina(EnUso));
    EXPECT_EQ(LoQuePasa([&] { ImportaEnCarpeta(Qtemp, EnUso); }),
              "La tabla alum est\xE1 siendo usada por otro usuario en la carpeta C:\\PROG\\viejo: vuelva a "
              "importar cuando el otro programa haya dejado de modificarla.");
    EXPECT_EQ(FicherosYBytes(Maquina(EnUso)), antes);
    uno.Say("sigue");
    EXPECT_EQ(uno.Hear(), "ok");
    EXPECT_EQ(uno.Finish(), 0);
    EXPECT_EQ(Cuenta(EnUso, "alum"), 21);

    // Once program 1 has let the table go, the import goes.
    ImportaEnCarpeta(Qtemp, EnUso);
    EXPECT_EQ(Columna(EnUso, "alum", "EXPED"), std::vector<std::string>{"1001"});
}

// Program 1 has the students open but writes nothing while program 2
// imports; what it posts afterwards is refused, told, and never goes into
// the table the import set aside.
TEST_F(ImportTwoPrograms, AnotherProgramsLaterPostsAreRefusedNotLostWithTheOldTable) {
    TPeer uno([&](TPeer& P) {
        TTempTable alum = OpenTempTable(EnUso, "alum");
        P.Say(std::to_string(alum->RecordCount()));
        P.Hear();
        P.Say(LoQuePasa([&] { TecleaAlumno(*alum, 1); }));
        P.Say(LoQuePasa([&] {
            alum->Cancel();
            alum.reset();
        }));
    });
    ASSERT_EQ(uno.Hear(), "1");
    ImportaEnCarpeta(Qtemp, EnUso);
    const auto importada = FicherosYBytes(Maquina(EnUso));
    uno.Say("teclea");
    EXPECT_EQ(uno.Hear(),
              "La tabla alum ha sido sustituida por otro programa mientras estaba abierta: el "
              "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla. No se han guardado estos "
              "valores: EXPED \xABtecleado1\xBB.");
    EXPECT_EQ(uno.Hear(), "ok");
    EXPECT_EQ(uno.Finish(), 0);
    EXPECT_EQ(FicherosYBytes(Maquina(EnUso)), importada);
    EXPECT_EQ(Columna(EnUso, "alum", "EXPED"), std::vector<std::string>{"1001"});
}

// While program 1 imports into a new folder, program 2 neither lists it,
// opens it, removes it nor imports into it; once program 1 is gone without
// finishing, its leftovers go.
TEST_F(ImportTwoPrograms, AFolderAnotherProgramImportsIntoIsLeftToIt) {
    const AnsiString nueva = "C:\\PROG\\nueva";
    TPeer uno([&](TPeer& P) {
        fs::create_directories(Maquina(nueva));
        auto reserva = std::make_unique<TReservaImportacion>(nueva, TDbfFileSystem::Native());
        fs::create_directories(Maquina(nueva) / "~importando");
        std::ofstream(Maquina(nueva) / "~importando" / "alum.dbf") << "a medias";
        P.Say("importando");
        P.Hear();
        reserva.reset();
        P.Say("fin");
    });
    ASSERT_EQ(uno.Hear(), "importando");
    const auto antes = FicherosYBytes(Maquina(nueva));
    EXPECT_EQ(ListaCarpetasDatos(Programa), std::vector<AnsiString>{"viejo"});
    EXPECT_EQ(SeleccionaCarpeta(*Estado, "nueva", PreguntaConversion), TApertura::Rechazada);
    EXPECT_EQ(Dialogs.Texts().back(),
              "No se puede abrir la carpeta C:\\PROG\\nueva. Otro programa est\xE1 "
              "importando datos en la carpeta C:\\PROG\\nueva: espere a que termine.");
    EXPECT_EQ(LoQuePasa([&] { ImportaEnCarpeta(Qtemp, nueva); }),
              "Otro programa est\xE1 importando datos en la carpeta C:\\PROG\\nueva: espere a que termine.");
    EXPECT_EQ(FicherosYBytes(Maquina(nueva)), antes);

    uno.Say("termina");
    EXPECT_EQ(uno.Hear(), "fin");
    EXPECT_EQ(uno.Finish(), 0);
    EXPECT_EQ(ListaCarpetasDatos(Programa), std::vector<AnsiString>{"viejo"});
    EXPECT_FALSE(fs::exists(Maquina(nueva)));
}

// A reservation file left in the folder (its holder was killed) that fails
// to open: where it says the file is gone (its holder let go in between),
// the reservation tries again and takes it; any other failure is told as it
// is, not as other programs using the folder.
TEST_F(ImportTwoPrograms, AReservationFileThatFailsToOpenIsTriedAgainOnlyWhereItWentMeanwhile) {
    struct TOpenFails : TFaultyFiles {
        int Failures = 1;
        int Code = dbeNotFound;
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            if (Failures > 0 && DbfNameOf(Path) == "~importando.enuso") {
                --Failures;
                throw EDBEngineError(Code, "No se puede abrir " + Path + ": fallo puesto por la prueba");
            }
            return TFaultyFiles::Open(Path, Writable);
        }
    };
    std::ofstream(Maquina(EnUso) / "~importando.enuso") << "";
    {
        TOpenFails gone;
        EXPECT_EQ(LoQuePasa([&] { TReservaImportacion reserva(EnUso, gone); }), "ok");
        EXPECT_EQ(gone.Failures, 0);
    }
    std::ofstream(Maquina(EnUso) / "~importando.enuso") << "";
    TOpenFails refused;
    refused.Code = dbeIO;
    EXPECT_EQ(LoQuePasa([&] { TReservaImportacion reserva(EnUso, refused); }),
              "No se puede abrir " + (Maquina(EnUso) / "~importando.enuso").string() +
                  ": fallo puesto por la prueba");
}

// A reservation file whose holder keeps letting go as it is opened: the
// reservation tries four times, then tells the user that other programs are
// using the folder.
TEST_F(ImportTwoPrograms, AReservationGivesUpAfterItsFourthAttempt) {
    struct TGoneOnOpen : TFaultyFiles {
        int Failures = 0;
        std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
            if (Failures > 0 && DbfNameOf(Path) == "~importando.enuso") {
                --Failures;
                throw EDBEngineError(dbeNotFound, "No se encuentra " + Path);
            }
            return TFaultyFiles::Open(Path, Writable);
        }
    };
    const struct {
        int Failures;
        std::string Resultado;
    } casos[] = {
        {3, "ok"},
        {4, "No se puede reservar la carpeta C:\\PROG\\viejo para importar: otros programas la est\xE1n "
            "usando."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Failures);
        std::ofstream(Maquina(EnUso) / "~importando.enuso") << "";
        TGoneOnOpen ficheros;
        ficheros.Failures = caso.Failures;
        EXPECT_EQ(LoQuePasa([&] { TReservaImportacion reserva(EnUso, ficheros); }), caso.Resultado);
        EXPECT_EQ(ficheros.Failures, 0);
    }
}

// A folder another program is importing into is listed when it holds more
// than the import: the folder in use with its tables stays in the list, and a
// new folder holding nothing but the import's folders does not come in.
TEST_F(ImportTwoPrograms, AFolderWithItsTablesStaysListedWhileAnotherProgramImportsIntoIt) {
    const AnsiString nueva = "C:\\PROG\\nueva";
    TPeer uno([&](TPeer& P) {
        std::vector<std::unique_ptr<TReservaImportacion>> reservas;
        for (const AnsiString& carpeta : {AnsiString(EnUso), nueva}) {
            fs::create_directories(Maquina(carpeta) / "~importando");
            fs::create_directories(Maquina(carpeta) / "~anteriores");
            reservas.push_back(std::make_unique<TReservaImportacion>(carpeta, TDbfFileSystem::Native()));
            std::ofstream(Maquina(carpeta) / "~importando" / "alum.dbf") << "a medias";
        }
        P.Say("importando");
        P.Hear();
        P.Say("fin");
    });
    ASSERT_EQ(uno.Hear(), "importando");
    EXPECT_EQ(ListaCarpetasDatos(Programa), std::vector<AnsiString>{"viejo"});
    uno.Say("termina");
    EXPECT_EQ(uno.Hear(), "fin");
    EXPECT_EQ(uno.Finish(), 0);
}

namespace {

// The machine's files, where Hook runs once as the import reserves the
// folder (makes its reservation file, "~importando.enuso"): after its look
// at the exchange, before it fills a table of ours from it.
class TAlReservar : public TFaultyFiles {
public:
    std::function<void()> Hook;
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        if (DbfNameOf(Path) == "~importando.enuso" && Hook) std::exchange(Hook, nullptr)();
        return TFaultyFiles::CreateNew(Path);
    }
};

}  // namespace

// Another program writes the exchange's students' table between the
// import's look at the exchange and its filling of our tables: python3-dbf
// or Perl XBase appends a student the look never saw; a pack is caught half
// way, its lowered count written and no row moved yet (the filling would
// take one of the two students); cp of another table over it is caught
// with its header and first row written. The import is refused, naming
// the table, and the folder keeps its tables as they were.
TEST_F(ImportTwoPrograms, AnExchangeTableWrittenMeanwhileRefusesTheImportAndNamesIt) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    TDatosIntercambio datos = IntercambioMinimo();
    for (const char* exped : {"1002", "1003"})
        datos["alumnost"].push_back(
            {{"EXPED", exped}, {"NOMBRE", "Otro"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "4"}});
    auto cabecera = [](const std::string& Dbf, uint32_t& Cuenta, uint64_t& Largo, uint64_t& Registro) {
        const std::string b = ReadBytes(Dbf);
        const auto* h = reinterpret_cast<const uint8_t*>(b.data());
        Cuenta = uint32_t(h[4] | h[5] << 8 | h[6] << 16) | uint32_t(h[7]) << 24;
        Largo = uint64_t(h[8] | h[9] << 8);
        Registro = uint64_t(h[10] | h[11] << 8);
    };
    struct TCaso {
        std::string Nombre;
        std::vector<std::string> Antes;  // python3-dbf's steps before the import
        std::function<void(const std::string& Dbf)> Escribe;
    };
    std::vector<TCaso> casos;
    for (const char* escritor : OtherWriters)
        casos.push_back(
            {std::string(escritor) + " appends a student", {}, [escritor](const std::string& Dbf) {
                 OtherWriterWritesNow(escritor, Dbf,
                                      {"append:EXPED=2002,NOMBRE=Nuevo,TURNO=D,NIVEL=ESO,CURSO=4"});
             }});
    casos.push_back(
        {"a pack caught with its lowered count written", {"delete:1"}, [&](const std::string& Dbf) {
             uint32_t cuenta;
             uint64_t largo, registro;
             cabecera(Dbf, cuenta, largo, registro);
             const uint32_t menos = cuenta - 1;
             TDbfFileSystem::Native().Open(Dbf, true)->Write(4, &menos, 4);
         }});
    casos.push_back({"cp caught with the header and the first row", {}, [&](const std::string& Dbf) {
                         uint32_t cuenta;
                         uint64_t largo, registro;
                         cabecera(Dbf, cuenta, largo, registro);
                         TDbfFileSystem::Native().Open(Dbf, true)->Truncate(largo + registro);
                     }});
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        fs::remove_all(Maquina(Qtemp));
        EscribeIntercambio(datos, Qtemp);
        const std::string dbf = TDbfTable::Find((Maquina(Qtemp) / "alumnost").string());
        ASSERT_FALSE(dbf.empty());
        if (!caso.Antes.empty()) OtherWriterWritesNow("python3-dbf", dbf, caso.Antes);
        const auto antes = FicherosYBytes(Maquina(EnUso));
        TAlReservar ficheros;
        bool escrito = false;
        ficheros.Hook = [&] {
            caso.Escribe(dbf);
            escrito = true;
        };

        EXPECT_EQ(LoQuePasa([&] { ImportaEnCarpeta(Qtemp, EnUso, &ficheros); }),
                  "La tabla de intercambio C:\\QTEMP\\ALUMNOST.DBF ha cambiado mientras se importaba: otro "
                  "programa la estaba escribiendo. Vuelva a importar cuando haya terminado.");

        EXPECT_TRUE(escrito);
        EXPECT_EQ(FicherosYBytes(Maquina(EnUso)), antes);
        EXPECT_EQ(Columna(EnUso, "alum", "EXPED"), std::vector<std::string>{"antiguo"});
    }
}

// Any exchange table the import reads, not the students' alone, that another
// program adds a row to between the import's look and its filling refuses the
// import, naming that table: the subjects, courses or teachers would otherwise
// come in with a row the check never saw, beside students checked against the
// table as it was.
TEST_F(ImportTwoPrograms, EachExchangeTableWrittenMeanwhileRefusesTheImportAndNamesIt) {
    const struct {
        const char* Tabla;
        TFilaIntercambio Fila;
        const char* Fichero;
    } casos[] = {
        {"AsigNomt", {{"NOMBRE", "Lengua"}, {"COD", "LEN"}}, "C:\\QTEMP\\AsigNomt.DBF"},
        {"Cursost",
         {{"ABREV", "3ES"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "3"}},
         "C:\\QTEMP\\CURSOSt.DBF"},
        {"Asigcurt", {{"NIVEL", "ESO"}, {"CURSO", "4"}, {"ASIG", "LEN"}}, "C:\\QTEMP\\ASIGCURt.DBF"},
        {"proft", {{"ABREV", "JLP"}}, "C:\\QTEMP\\PROFT.DBF"},
        {"alumnost",
         {{"EXPED", "2002"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "4"}},
         "C:\\QTEMP\\ALUMNOST.DBF"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Tabla);
        fs::remove_all(Maquina(Qtemp));
        EscribeIntercambio(IntercambioMinimo(), Qtemp);
        CarpetaEnUso();
        const auto antes = FicherosYBytes(Maquina(EnUso));
        TAlReservar ficheros;
        bool escrito = false;
        ficheros.Hook = [&] {
            Anade(Qtemp, caso.Tabla, {caso.Fila});
            escrito = true;
        };

        EXPECT_EQ(LoQuePasa([&] { ImportaEnCarpeta(Qtemp, EnUso, &ficheros); }),
                  std::string("La tabla de intercambio ") + caso.Fichero +
                      " ha cambiado mientras se importaba: otro programa la estaba escribiendo. Vuelva a "
                      "importar cuando haya terminado.");

        EXPECT_TRUE(escrito);
        EXPECT_TRUE(FicherosYBytes(Maquina(EnUso)) == antes) << "the folder's tables changed";
        EXPECT_EQ(Columna(EnUso, "alum", "EXPED"), std::vector<std::string>{"antiguo"});
    }
}

// An exchange whose teachers' table keeps the names in memo fields (another
// dBase program made it so): that program rewrites a teacher's name in its
// memo block, where it fits, between the import's look and its filling. The
// data file is untouched, yet the import is refused as for any other write:
// it would otherwise bring in the name the look never saw.
TEST_F(ImportTwoPrograms, ANameRewrittenInAnExchangeMemoFileMeanwhileRefusesTheImport) {
    CreaTablaLibre(Qtemp, "PROFT.DBF", {{"ABREV", ftString, 4}, {"NOMBRE", ftMemo, 0}, {"DEPART", ftMemo, 0}},
                   {{{"ABREV", "MGR"},
                     {"NOMBRE", "Garc\xED"
                                "a Ruiz, Mar\xED"
                                "a"},
                     {"DEPART", "Matem\xE1ticas"}}});
    std::string memo;
    for (const auto& e : fs::directory_iterator(Maquina(Qtemp)))
        if (AnsiSameText(e.path().filename().string(), "PROFT.DBT")) memo = e.path().string();
    ASSERT_FALSE(memo.empty()) << "the teachers' table has no memo file";
    const size_t donde = ReadBytes(memo).find("Garc\xED"
                                              "a");
    ASSERT_NE(donde, std::string::npos);
    const std::string dbf = ReadBytes(TDbfTable::Find((Maquina(Qtemp) / "proft").string()));
    const auto antes = FicherosYBytes(Maquina(EnUso));
    TAlReservar ficheros;
    ficheros.Hook = [&] { TDbfFileSystem::Native().Open(memo, true)->Write(donde, "Gomez", 5); };

    EXPECT_EQ(LoQuePasa([&] { ImportaEnCarpeta(Qtemp, EnUso, &ficheros); }),
              "La tabla de intercambio C:\\QTEMP\\PROFT.DBF ha cambiado mientras se importaba: otro programa "
              "la estaba escribiendo. Vuelva a importar cuando haya terminado.");

    EXPECT_FALSE(ficheros.Hook) << "the other program's write never landed";
    EXPECT_EQ(ReadBytes(TDbfTable::Find((Maquina(Qtemp) / "proft").string())), dbf)
        << "only the memo was written";
    EXPECT_TRUE(FicherosYBytes(Maquina(EnUso)) == antes) << "the folder's tables changed";
    EXPECT_EQ(Columna(EnUso, "alum", "EXPED"), std::vector<std::string>{"antiguo"});
}

namespace {

// The machine's files, where Hook runs once as the import's first look at
// the exchange opens the students' table, the last it takes: the other
// exchange tables are taken as they were, and the check of the exchange
// reads them after the hook.
class TAlMirarAlumnos : public TFaultyFiles {
public:
    std::function<void()> Hook;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        if (AnsiSameText(DbfNameOf(Path), "ALUMNOST.DBF") && Hook) std::exchange(Hook, nullptr)();
        return TFaultyFiles::Open(Path, Writable);
    }
};

}  // namespace

// A copy over the exchange's courses table, caught with only its header
// written, between the import's first look at the exchange and its check:
// the check finds the table unreadable, and the user is told that another
// program was writing it (and to import again), never that the exchange
// cannot be read.
TEST_F(ImportTwoPrograms, AnExchangeTableCaughtHalfCopiedDuringTheCheckIsToldAsWrittenMeanwhile) {
    const std::string dbf = TDbfTable::Find((Maquina(Qtemp) / "cursost").string());
    ASSERT_FALSE(dbf.empty());
    const auto antes = FicherosYBytes(Maquina(EnUso));
    TAlMirarAlumnos ficheros;
    ficheros.Hook = [&] {
        const std::string b = ReadBytes(dbf);
        const auto* h = reinterpret_cast<const uint8_t*>(b.data());
        TDbfFileSystem::Native().Open(dbf, true)->Truncate(uint64_t(h[8] | h[9] << 8));
    };

    EXPECT_EQ(LoQuePasa([&] { ImportaEnCarpeta(Qtemp, EnUso, &ficheros); }),
              "La tabla de intercambio C:\\QTEMP\\CURSOSt.DBF ha cambiado mientras se importaba: otro "
              "programa la estaba escribiendo. Vuelva a importar cuando haya terminado.");

    EXPECT_FALSE(ficheros.Hook) << "the other program's write never landed";
    EXPECT_TRUE(FicherosYBytes(Maquina(EnUso)) == antes) << "the folder's tables changed";
    EXPECT_EQ(Columna(EnUso, "alum", "EXPED"), std::vector<std::string>{"antiguo"});
}
