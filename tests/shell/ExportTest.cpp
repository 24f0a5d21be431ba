// The export into the exchange folder, stage by stage.
#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

#include "ShellFixture.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "shell/AppState.h"
#include "shell/Export.h"
#include "shell/SchoolTables.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

namespace {

// The exchange as the management program left it: rows our data matches,
// rows it does not, and rows that differ from ours only in case.
TDatosIntercambio IntercambioDelOtro() {
    TDatosIntercambio d;
    d["AsigNomt"] = {{{"NOMBRE", "Mates"}, {"COD", "MAT"}, {"CODLARGO", "M"}},
                     {{"NOMBRE", "Filosof\xED"
                                 "a"},
                      {"COD", "FIL"},
                      {"CODLARGO", "FILO"}},
                     {{"NOMBRE", "Antigua"}, {"COD", "OLD"}, {"CODLARGO", "OLD"}}};
    d["Cursost"] = {{{"ABREV", "1BD"}, {"TURNO", "X"}, {"NIVEL", "BACH"}, {"CURSO", "1"}},
                    {{"ABREV", "1BN"}, {"TURNO", "N"}, {"NIVEL", "BACH"}, {"CURSO", "1"}}};
    d["Asigcurt"] = {{{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "FIL"}, {"HORAS", 3.0}},
                     {{"NIVEL", "BACH"}, {"CURSO", "1"}, {"ASIG", "GRI"}, {"HORAS", 2.0}}};
    d["grupost"] = {{{"ABREV", "ZZZA"}, {"GRUPO", "A"}}};
    d["proft"] = {{{"ABREV", "JLP"}, {"NOMBRE", "Antiguo"}, {"DEPART", "Antiguo"}}};
    d["aulat"] = {{{"ABREV", "LAB"}, {"NOMBRE", "Antiguo"}, {"EDIFICIO", "A"}}};
    d["alumnost"] = {{{"EXPED", "501"},
                      {"NOMBRE", "Antiguo"},
                      {"TURNO", "D"},
                      {"NIVEL", "ESO"},
                      {"CURSO", "4"},
                      {"GRUPO", "C"},
                      {"ASIG1", "OLD"},
                      {"DIV1", "9"}}};
    return d;
}

}  // namespace

class Export : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        std::filesystem::create_directories(Maquina(Datos));
        Estado->ApuntaBaseDatos(Datos);
        CreaTablasNuevas(NombreBaseDatos);
        Anade(NombreBaseDatos, "nomasg",
              {{{"ABREV", "MAT"}, {"ABREV8", "MATEMAT"}, {"NOMBRE", "Matem\xE1ticas"}},
               {{"ABREV", "fil"},
                {"ABREV8", "FILOSOF"},
                {"NOMBRE", "Filosof\xED"
                           "a"}},
               {{"ABREV", "MAT"}, {"ABREV8", "MATE2"}, {"NOMBRE", "Matem\xE1ticas II"}}});
        Anade(NombreBaseDatos, "cursos",
              {{{"ABREV", "1BD"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "1"}, {"TNC", "DBACH1"}},
               {{"ABREV", "1bn"}, {"TURNO", "N"}, {"NIVEL", "BACH"}, {"CURSO", "1"}, {"TNC", "NBACH1"}}});
        Anade(NombreBaseDatos, "asigcur",
              {{{"TNC", "DBACH1"}, {"ASIG", "FIL"}, {"HORAS", 3.5}},
               {{"TNC", "DBACH1"}, {"ASIG", "LAT"}, {"HORAS", 4.0}},
               {{"TNC", "NBACH1"}, {"ASIG", "FIL"}, {"HORAS", 2.5}}});
        Anade(NombreBaseDatos, "tipgrup",
              {{{"TNC", "DBACH1"}, {"TNCG", "DBACH1B"}, {"GRUPO", "B"}},
               {{"TNC", "DBACH1"}, {"TNCG", "DBACH1A"}, {"GRUPO", "A"}},
               {{"TNC", "DBACH1"}, {"TNCG", "DBACH1A"}, {"GRUPO", "A"}},
               {{"TNC", "QQQ"}, {"TNCG", "QQQA"}, {"GRUPO", "A"}}});
        Anade(NombreBaseDatos, "prof",
              {{{"ABREV", "JLP"}, {"NOMBRE", "L\xF3pez, Jos\xE9"}, {"DEPART", "Cl\xE1sicas"}},
               {{"ABREV", "jlp"}, {"NOMBRE", "Lara, Juan"}, {"DEPART", "Lengua"}}});
        Anade(NombreBaseDatos, "aulas", {{{"ABREV", "LAB"}, {"NOMBRE", "Laboratorio"}, {"EDIFICIO", "B"}}});
        Anade(NombreBaseDatos, "alum",
              {{{"EXPED", "501"},
                {"NOMBRE", "Ib\xE1\xF1"
                           "ez, Ana"},
                {"TNC", "DBACH1"},
                {"GRUPO", "A"},
                {"OPCION", "H"},
                {"REPITE", true},
                {"ASIG1", "FIL"},
                {"DIV1", "2"}},
               {{"EXPED", "502"},
                {"NOMBRE", "Ruiz, Pablo"},
                {"TNC", "NBACH1"},
                {"GRUPO", "B"},
                {"ASIG1", "LAT"}},
               {{"EXPED", "503"}, {"NOMBRE", "Sin curso"}, {"TNC", "NADA"}}});
        Anade(NombreBaseDatos, "conex", {{{"TNC", "DBACH1"}, {"CON", "a"}}});
        EscribeIntercambio(IntercambioDelOtro(), Qtemp);
    }

    // The export as the screen runs it: the logic, which shows nothing,
    // then the routine that tells its outcome.
    TResultadoExportar Exporta() {
        const size_t antes = Dialogs.Asked().size();
        TResultadoExportar r = ExportaDatos();
        EXPECT_EQ(Dialogs.Asked().size(), antes) << "the export logic shows nothing";
        AvisaResultadoExportar(r);
        return r;
    }
};

const std::vector<AnsiString> TodasLasTablas = {"AsigNomt.DBF", "CURSOSt.DBF", "ASIGCURt.DBF", "GRUPOST.DBF",
                                                "PROFT.DBF",    "AULAT.DBF",   "ALUMNOST.DBF"};

TEST_F(Export, EveryStageMergesWithoutDeletingAndCaseCounts) {
    const TResultadoExportar r = Exporta();
    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    EXPECT_EQ(r.Escritas, TodasLasTablas);
    EXPECT_TRUE(Dialogs.Asked().empty());

    // grupos: one row per group key of tipgrup whose course exists, in key order.
    std::vector<TFilaLeida> g = Filas(NombreBaseDatos, "grupos");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0]["TNCG"], "DBACH1A");
    EXPECT_EQ(g[0]["ABREV"], "1BDA");
    EXPECT_EQ(g[0]["N"], "1");
    EXPECT_EQ(g[1]["TNCG"], "DBACH1B");
    EXPECT_EQ(g[1]["TURNO"], "D");

    // Subject names: the later of two school rows with one key wins; a code
    // in other letters is another code.
    std::vector<TFilaLeida> n = Filas(Qtemp, "AsigNomt");
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0]["NOMBRE"], "Matem\xE1ticas II");
    EXPECT_EQ(n[0]["CODLARGO"], "MATE2");
    EXPECT_EQ(n[1]["NOMBRE"], "Filosof\xED"
                              "a");
    EXPECT_EQ(n[1]["CODLARGO"], "FILO");
    EXPECT_EQ(n[2]["COD"], "OLD");
    EXPECT_EQ(n[3]["COD"], "fil");

    std::vector<TFilaLeida> c = Filas(Qtemp, "Cursost");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]["TURNO"], "D");
    EXPECT_EQ(c[1]["ABREV"], "1BN");  // untouched: our course is "1bn"
    EXPECT_EQ(c[2]["ABREV"], "1bn");
    // Both shifts write the level's rows; the later course's hours remain.
    std::vector<TFilaLeida> a = Filas(Qtemp, "Asigcurt");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0]["ASIG"], "FIL");
    EXPECT_EQ(a[0]["HORAS"], "2,5");
    EXPECT_EQ(a[1]["ASIG"], "GRI");
    EXPECT_EQ(a[1]["HORAS"], "2");
    EXPECT_EQ(a[2]["ASIG"], "LAT");
    EXPECT_EQ(a[2]["NIVEL"], "BACH");

    std::vector<TFilaLeida> gt = Filas(Qtemp, "grupost");
    ASSERT_EQ(gt.size(), 2u);
    EXPECT_EQ(gt[0]["ABREV"], "1BDA");
    EXPECT_EQ(gt[1]["GRUPO"], "B");

    std::vector<TFilaLeida> p = Filas(Qtemp, "proft");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0]["NOMBRE"], "L\xF3pez, Jos\xE9");
    EXPECT_EQ(p[1]["ABREV"], "jlp");
    EXPECT_EQ(Filas(Qtemp, "aulat")[0]["EDIFICIO"], "B");

    // A known student keeps the course the exchange gives it; a new one takes
    // ours, or none when its course is not among ours.
    std::vector<TFilaLeida> s = Filas(Qtemp, "alumnost");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]["NIVEL"], "ESO");
    EXPECT_EQ(s[0]["GRUPO"], "A");
    EXPECT_EQ(s[0]["ASIG1"], "FIL");
    EXPECT_EQ(s[0]["DIV1"], "2");
    EXPECT_EQ(s[0]["REPITE"], "True");
    EXPECT_EQ(s[1]["TURNO"], "N");
    EXPECT_EQ(s[1]["NIVEL"], "BACH");
    EXPECT_EQ(s[1]["REPITE"], "False");
    EXPECT_EQ(s[2]["TURNO"], "");
    EXPECT_EQ(s[2]["NOMBRE"], "Sin curso");

    for (const char* f : {"TIPGRUP.DBF", "TIPGRUP.MDX", "CONEX.DBF", "CONEX.MDX"}) {
        std::filesystem::path origen = Maquina(AnsiString(Datos) + "\\" + f);
        EXPECT_EQ(ReadBytes(Maquina(Qtemp) / f), ReadBytes(origen)) << f;
        EXPECT_FALSE(ReadBytes(origen).empty());
    }
}

// A key new to the exchange that two school rows carry: the first row adds
// it, the second updates the row just added instead of adding another, in
// every stage that merges but the students' (a student's file number
// carried twice is not exported at all: the test below).
TEST_F(Export, ASecondSchoolRowWithAKeyTheMergeAddedUpdatesThatRow) {
    Anade(NombreBaseDatos, "nomasg",
          {{{"ABREV", "GEO"}, {"NOMBRE", "Geo uno"}}, {{"ABREV", "GEO"}, {"NOMBRE", "Geo dos"}}});
    Anade(NombreBaseDatos, "prof",
          {{{"ABREV", "ZZZ"}, {"NOMBRE", "Prof uno"}}, {{"ABREV", "ZZZ"}, {"NOMBRE", "Prof dos"}}});
    Anade(NombreBaseDatos, "aulas",
          {{{"ABREV", "AU1"}, {"NOMBRE", "Aula uno"}}, {{"ABREV", "AU1"}, {"NOMBRE", "Aula dos"}}});
    Anade(NombreBaseDatos, "cursos",
          {{{"ABREV", "2BD"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "2"}, {"TNC", "DBACH2"}},
           {{"ABREV", "2BD"}, {"TURNO", "T"}, {"NIVEL", "BACH"}, {"CURSO", "2"}, {"TNC", "TBACH2"}}});
    // LAT, new to the exchange, in both shifts of the level: the night's hours remain.
    Anade(NombreBaseDatos, "asigcur", {{{"TNC", "NBACH1"}, {"ASIG", "LAT"}, {"HORAS", 5.0}}});

    ASSERT_EQ(Exporta().Fin, TFinExportar::Hecha);
    struct {
        const char* Tabla;
        const char* Clave;
        const char* Valor;
        const char* Campo;
        const char* Espera;
    } casos[] = {
        {"AsigNomt", "COD", "GEO", "NOMBRE", "Geo dos"}, {"proft", "ABREV", "ZZZ", "NOMBRE", "Prof dos"},
        {"aulat", "ABREV", "AU1", "NOMBRE", "Aula dos"}, {"Cursost", "ABREV", "2BD", "TURNO", "T"},
        {"Asigcurt", "ASIG", "LAT", "HORAS", "5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Tabla);
        std::vector<TFilaLeida> conClave;
        for (auto& f : Filas(Qtemp, c.Tabla))
            if (f[c.Clave] == c.Valor) conClave.push_back(f);
        ASSERT_EQ(conClave.size(), 1u);
        EXPECT_EQ(conClave[0][c.Campo], c.Espera);
    }
}

// A student's file number that two of our students carry, or two rows of
// the exchange, cannot tell whose row is whose: those students are not
// written, the rows the exchange has for them stay as they were, and the
// user learns which file numbers and why. Every other student is merged.
TEST_F(Export, AFileNumberCarriedTwiceIsNeverWrittenIntoAnyonesRow) {
    std::vector<TFilaIntercambio> suyos = IntercambioDelOtro()["alumnost"];
    suyos.push_back({{"EXPED", "777"}, {"NOMBRE", "Fila uno"}, {"GRUPO", "A"}});
    suyos.push_back({{"EXPED", "888"}, {"NOMBRE", "Mora, Luis"}, {"GRUPO", "A"}});
    suyos.push_back({{"EXPED", "777"}, {"NOMBRE", "Fila dos"}, {"GRUPO", "B"}});
    suyos.push_back({{"EXPED", "888"},
                     {"NOMBRE", "Mora, Lu\xED"
                                "s"},
                     {"GRUPO", "B"}});
    EscribeIntercambio({{"alumnost", suyos}}, Qtemp);
    Anade(NombreBaseDatos, "alum",
          {{{"EXPED", "900"}, {"NOMBRE", "Alumno uno"}, {"GRUPO", "C"}},
           {{"EXPED", "888"}, {"NOMBRE", "Mora, Luis"}, {"GRUPO", "C"}},
           {{"EXPED", "900"}, {"NOMBRE", "Alumno dos"}, {"GRUPO", "D"}},
           {{"EXPED", "777"}, {"NOMBRE", "Solo uno"}, {"GRUPO", "E"}},
           {{"EXPED", "888"},
            {"NOMBRE", "Mora, Lu\xED"
                       "s"},
            {"GRUPO", "D"}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha);
    ASSERT_EQ(r.SinExportar.size(), 3u);
    EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
    EXPECT_EQ(
        Dialogs.Texts().back(),
        "No se han exportado los alumnos de estos 3 expedientes (EXPED), porque cada uno lo lleva m\xE1s de "
        "un alumno y la exportaci\xF3n no sabr\xED"
        "a en qu\xE9 fila de ALUMNOST.DBF escribir cada uno:\n"
        "\"900\": 2 alumnos en Zelmor\n"
        "\"888\": 2 alumnos en Zelmor y 2 filas en ALUMNOST.DBF\n"
        "\"777\": 2 filas en ALUMNOST.DBF\n"
        "D\xE9 a cada alumno un expediente propio y vuelva a exportar; sus filas de ALUMNOST.DBF siguen como "
        "estaban.");
    std::vector<std::string> filas;
    for (auto& f : Filas(Qtemp, "alumnost"))
        filas.push_back(f["EXPED"] + " " + f["NOMBRE"] + " " + f["GRUPO"]);
    EXPECT_EQ(filas, (std::vector<std::string>{"501 Ib\xE1\xF1"
                                               "ez, Ana A",
                                               "777 Fila uno A", "888 Mora, Luis A", "777 Fila dos B",
                                               "888 Mora, Lu\xED"
                                               "s B",
                                               "502 Ruiz, Pablo B", "503 Sin curso "}));
}

TEST_F(Export, AStageWhoseExchangeFileIsMissingIsSkipped) {
    struct {
        const char* Falta;
        std::vector<const char*> SinCambio;  // exchange tables left as they were
    } casos[] = {
        {"ASIGCURt.DBF", {"Cursost"}}, {"CURSOSt.DBF", {"Asigcurt"}}, {"AsigNomt.DBF", {}},
        {"GRUPOST.DBF", {}},           {"ALUMNOST.DBF", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Falta);
        std::filesystem::remove_all(Maquina(Qtemp));
        EscribeIntercambio(IntercambioDelOtro(), Qtemp);
        std::filesystem::remove(Maquina(Qtemp) / caso.Falta);

        const TResultadoExportar r = Exporta();
        EXPECT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
        EXPECT_TRUE(Dialogs.Asked().empty());
        EXPECT_EQ(std::count(r.Escritas.begin(), r.Escritas.end(), AnsiString(caso.Falta)), 0);

        EXPECT_FALSE(std::filesystem::exists(Maquina(Qtemp) / caso.Falta));
        for (const char* t : caso.SinCambio)
            EXPECT_EQ(Filas(Qtemp, t).size(), IntercambioDelOtro()[t].size()) << t;
        EXPECT_EQ(Filas(Qtemp, "proft").size(), 2u);
        EXPECT_TRUE(std::filesystem::exists(Maquina(Qtemp) / "CONEX.DBF"));
    }
}

TEST_F(Export, MissingFolderBadTablesAndFailedCopiesAreTold) {
    // No exchange folder: groups are rebuilt, nothing else is written, the user is told.
    std::filesystem::remove_all(Maquina(Qtemp));
    TResultadoExportar r = Exporta();
    EXPECT_EQ(r.Fin, TFinExportar::NadaExportado);
    EXPECT_EQ(r.Error, "No se encuentra la carpeta de intercambio C:\\QTEMP.");
    EXPECT_EQ(Dialogs.Texts().back(),
              "No se ha exportado nada. No se encuentra la carpeta de intercambio C:\\QTEMP.");
    EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
    EXPECT_FALSE(std::filesystem::exists(Maquina(Qtemp)));
    EXPECT_EQ(Cuenta(NombreBaseDatos, "grupos"), 2);

    // A table without a field the export writes: nothing at all is written.
    EscribeIntercambio(IntercambioDelOtro(), Qtemp);
    CreaTablaLibre(Qtemp, "PROFT.DBF", {{"ABREV", ftString, 4}, {"NOMBRE", ftString, 40}},
                   {{{"ABREV", "JLP"}, {"NOMBRE", "Antiguo"}}});
    r = Exporta();
    EXPECT_EQ(r.Fin, TFinExportar::NadaExportado);
    EXPECT_TRUE(r.Escritas.empty());
    EXPECT_NE(r.Error.find("PROFT.DBF no tiene el campo DEPART"), std::string::npos);
    EXPECT_EQ(Dialogs.Texts().back(), "No se ha exportado nada. " + r.Error);
    EXPECT_NE(Dialogs.Texts().back().find("PROFT.DBF no tiene el campo DEPART"), std::string::npos);
    EXPECT_EQ(Filas(Qtemp, "AsigNomt").size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(Maquina(Qtemp) / "TIPGRUP.DBF"));

    // A copy that cannot be made is named.
    std::filesystem::remove_all(Maquina(Qtemp));
    EscribeIntercambio(IntercambioDelOtro(), Qtemp);
    std::filesystem::create_directories(Maquina(Qtemp) / "CONEX.MDX" / "ocupado");
    r = Exporta();
    EXPECT_EQ(r.Fin, TFinExportar::CopiasFallidas);
    EXPECT_EQ(r.NoCopiados, std::vector<AnsiString>{"CONEX.MDX"});
    EXPECT_EQ(r.Escritas, TodasLasTablas);
    EXPECT_EQ(Dialogs.Texts().back(), "No se ha podido copiar en C:\\QTEMP: CONEX.MDX.");
    EXPECT_TRUE(std::filesystem::exists(Maquina(Qtemp) / "CONEX.DBF"));
}

// A stage that fails midway (here on the students of the data folder, cut
// short by a full disk) stops the export, and the user learns which tables
// were written before it.
TEST_F(Export, AStageThatFailsMidwayStopsTheExportAndSaysWhatWasWritten) {
    const std::filesystem::path alumnos = Maquina(Datos) / "alum.dbf";
    std::filesystem::resize_file(alumnos, std::filesystem::file_size(alumnos) - 20);
    const TResultadoExportar r = Exporta();
    EXPECT_EQ(r.Fin, TFinExportar::Detenida);
    EXPECT_EQ(r.Fallidas, std::vector<AnsiString>{"ALUMNOST.DBF"});
    EXPECT_EQ(r.Escritas, std::vector<AnsiString>(TodasLasTablas.begin(), TodasLasTablas.end() - 1));
    EXPECT_FALSE(r.Error.empty());
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    const AnsiString texto = Dialogs.Texts().back();
    EXPECT_EQ(texto.rfind("La exportaci\xF3n se ha detenido al escribir ALUMNOST.DBF: ", 0), 0u) << texto;
    EXPECT_NE(texto.find(". Se hab\xED"
                         "an escrito en C:\\QTEMP: AsigNomt.DBF, CURSOSt.DBF, ASIGCURt.DBF, GRUPOST.DBF, "
                         "PROFT.DBF, AULAT.DBF. ALUMNOST.DBF puede haber quedado a medias; no se ha escrito "
                         "nada m\xE1s."),
              std::string::npos)
        << texto;
    EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
    EXPECT_EQ(Filas(Qtemp, "proft").size(), 2u) << "what was written stays";
    EXPECT_FALSE(std::filesystem::exists(Maquina(Qtemp) / "TIPGRUP.DBF")) << "nothing after the failure";
}

// The warnings as the user reads them, for outcomes the folders above do not
// reach: a stage that stops first, an error that ends in its own full stop,
// several copies that failed. An export that ended well is not told.
TEST(ExportMessages, EachOutcomeIsToldInItsOwnWords) {
    using R = TResultadoExportar;
    struct {
        R Resultado;
        const char* Texto;
    } casos[] = {
        {R{}, ""},
        {R{TFinExportar::NadaExportado,
           "C:\\QTEMP",
           "No se encuentra la carpeta de intercambio C:\\QTEMP.",
           {},
           {},
           {},
           {},
           {},
           {},
           ""},
         "No se ha exportado nada. No se encuentra la carpeta de intercambio C:\\QTEMP."},
        {R{TFinExportar::Detenida, "C:\\QTEMP", "Disco lleno", {"AsigNomt.DBF"}, {}, {}, {}, {}, {}, ""},
         "La exportaci\xF3n se ha detenido al escribir AsigNomt.DBF: Disco lleno. No se hab\xED"
         "a escrito ninguna otra tabla en C:\\QTEMP. AsigNomt.DBF puede haber quedado a medias; no se ha "
         "escrito nada m\xE1s."},
        {R{TFinExportar::Detenida,
           "C:\\QTEMP",
           "Disco lleno.",
           {"CURSOSt.DBF", "ASIGCURt.DBF"},
           {"AsigNomt.DBF"},
           {},
           {},
           {},
           {},
           ""},
         "La exportaci\xF3n se ha detenido al escribir CURSOSt.DBF, ASIGCURt.DBF: Disco lleno. Se hab\xED"
         "an escrito en C:\\QTEMP: AsigNomt.DBF. CURSOSt.DBF, ASIGCURt.DBF puede haber quedado a medias; no "
         "se "
         "ha escrito nada m\xE1s."},
        {R{TFinExportar::CopiasFallidas,
           "C:\\QTEMP",
           "",
           {},
           {},
           {"TIPGRUP.DBF", "CONEX.MDX"},
           {},
           {},
           {},
           ""},
         "No se ha podido copiar en C:\\QTEMP: TIPGRUP.DBF, CONEX.MDX."},
        // Students left out are told after what else went wrong; a blank
        // file number is named as such.
        {R{TFinExportar::CopiasFallidas, "C:\\QTEMP", "", {}, {}, {"CONEX.MDX"}, {{"", 3, 0}}, {}, {}, ""},
         "No se ha podido copiar en C:\\QTEMP: CONEX.MDX.\n\nNo se han exportado los alumnos de este "
         "expediente (EXPED), porque lo lleva m\xE1s de un alumno y la exportaci\xF3n no sabr\xED"
         "a en qu\xE9 fila de ALUMNOST.DBF escribir cada uno:\nen blanco: 3 alumnos en Zelmor\nD\xE9 a cada "
         "alumno un expediente propio y vuelva a exportar; sus filas de ALUMNOST.DBF siguen como estaban."},
        // A row whose code does not fit is named with the field it does
        // not fit; a text written cut is named with its whole text.
        {R{TFinExportar::Hecha,
           "C:\\QTEMP",
           "",
           {},
           {},
           {},
           {},
           {{"ALUMNOST.DBF", "EXPED", 6, "0010019", "alum, fila 12 (Gil, Ana)"}},
           {{"ALUMNOST.DBF", 3, "NOMBRE", 10,
             "Gonz\xE1lez Ruiz, Mar\xED"
             "a"}},
           ""},
         "No se ha exportado esta fila, porque un c\xF3"
         "digo suyo no cabe en su campo de la carpeta de intercambio y, cortado, podr\xED"
         "a ser el de otra (tabla, campo, c\xF3"
         "digo y fila de Zelmor):\nALUMNOST.DBF, EXPED (6 caracteres): \"0010019\" (alum, fila 12 (Gil, "
         "Ana))\nAcorte el c\xF3"
         "digo, o ensanche el campo en la carpeta de intercambio, y vuelva a exportar.\n\nUn texto era m\xE1"
         "s largo que su campo de la carpeta de intercambio y se ha escrito cortado (tabla, fila, campo y "
         "texto completo):\nALUMNOST.DBF, fila 3, NOMBRE (10 caracteres): \"Gonz\xE1lez Ruiz, Mar\xED"
         "a\""},
        // Each after the file numbers carried twice, in the order they come.
        {R{TFinExportar::Hecha,
           "C:\\QTEMP",
           "",
           {},
           {},
           {},
           {{"77", 2, 0}},
           {{"CURSOSt.DBF", "NIVEL", 4, "BACH1", "cursos, fila 2, con sus asignaturas"},
            {"ASIGCURt.DBF", "ASIG", 3, "FILO", "asigcur, fila 9"}},
           {},
           ""},
         "No se han exportado los alumnos de este expediente (EXPED), porque lo lleva m\xE1s de un alumno y "
         "la exportaci\xF3n no sabr\xED"
         "a en qu\xE9 fila de ALUMNOST.DBF escribir cada uno:\n\"77\": 2 alumnos en Zelmor\nD\xE9 a cada "
         "alumno un expediente propio y vuelva a exportar; sus filas de ALUMNOST.DBF siguen como "
         "estaban.\n\nNo se han exportado estas 2 filas, porque un c\xF3"
         "digo de cada una no cabe en su campo de la carpeta de intercambio y, cortado, podr\xED"
         "a ser el de otra (tabla, campo, c\xF3"
         "digo y fila de Zelmor):\nCURSOSt.DBF, NIVEL (4 caracteres): \"BACH1\" (cursos, fila 2, con sus "
         "asignaturas)\nASIGCURt.DBF, ASIG (3 caracteres): \"FILO\" (asigcur, fila 9)\nAcorte esos c\xF3"
         "digos, o ensanche esos campos en la carpeta de intercambio, y vuelva a exportar."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Texto);
        EXPECT_EQ(MensajeExportar(caso.Resultado), caso.Texto);
        TScriptedDialogs dialogos;
        AvisaResultadoExportar(caso.Resultado);
        if (*caso.Texto == '\0') {
            EXPECT_TRUE(dialogos.Asked().empty());
            continue;
        }
        ASSERT_EQ(dialogos.Asked().size(), 1u);
        EXPECT_EQ(dialogos.Asked()[0].Text, caso.Texto);
        EXPECT_EQ(dialogos.Asked()[0].Caption, TituloAtencion);
    }
}

namespace {

// The management program's tables in its DOS code pages, as python3-dbf
// writes them: the students in 850 (one of them with a file number that
// only code page 850 spells the way we do), the subject names in 437.
const char* const IntercambioDos = R"(
import dbf, os, sys
d = sys.argv[1]
def tabla(nombre, campos, filas, codepage):
    t = dbf.Table(os.path.join(d, nombre), campos, codepage=codepage, dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for f in filas:
        t.append(f)
    t.close()
tabla('AsigNomt.DBF', 'NOMBRE C(40); COD C(4); CODLARGO C(8)', [('Mates', 'MAT', 'M')], 'cp437')
asig = '; '.join('ASIG%d C(4); DIV%d C(1)' % (i, i) for i in range(1, 21))
tabla('ALUMNOST.DBF', 'EXPED C(20); NOMBRE C(50); TURNO C(1); NIVEL C(5); CURSO C(3); GRUPO C(2); '
      'OPCION C(1); REPITE L; ' + asig,
      [{'exped': 'N\u00ba7', 'nombre': 'Antiguo', 'turno': 'D', 'nivel': 'BACH', 'curso': '1'}], 'cp850')
)";

// What python3-dbfread reads of exchange tables, each decoded by its own
// mark: "# table codepage" and the first three fields of its rows.
const char* const LectorDbfread = R"(
import os, sys, dbfread
out = []
for path in sys.argv[1:]:
    t = dbfread.DBF(path, char_decode_errors='strict')
    out.append('# %s %s' % (os.path.basename(path), t.encoding))
    for r in t:
        out.append('|'.join(str(r[k]).rstrip(' ') for k in list(r)[:3]))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";

std::string LeeConDbfread(const std::vector<std::filesystem::path>& Tablas) {
    std::string orden = PythonWith("dbfread") + " -c " + ShellWord(LectorDbfread), salida;
    for (const auto& t : Tablas) orden += " " + ShellWord(t.string());
    EXPECT_EQ(RunCommand(orden, salida), 0) << salida;
    return salida;
}

}  // namespace

// Tables of the DOS code pages get our texts in their own code page, and
// keep saying so; their keys are found in it. A table without a mark gets
// the program's texts and the mark that says so. Another reader, decoding
// each table by its mark, reads every name as we hold it.
TEST_F(Export, TablesOfTheDosCodePagesGetOurTextsInTheirOwnCodePage) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    const std::filesystem::path guion = Root / "dos.py";
    std::ofstream(guion) << IntercambioDos;
    std::string salida;
    ASSERT_EQ(RunCommand(python + " " + ShellWord(guion.string()) + " " + ShellWord(Maquina(Qtemp).string()),
                         salida),
              0)
        << salida;
    EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
               {{"JLP", "Antiguo", "Antiguo"}});
    Anade(NombreBaseDatos, "alum",
          {{{"EXPED", "N\xBA"
                      "7"},
            {"NOMBRE", "G\xFC"
                       "ell Nu\xF1"
                       "ez, \xCD\xF1igo"},
            {"TNC", "DBACH1"}}});

    const TResultadoExportar r = Exporta();
    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);

    const std::filesystem::path q = Maquina(Qtemp);
    EXPECT_EQ(LeeConDbfread({q / "AsigNomt.DBF", q / "ALUMNOST.DBF", q / "PROFT.DBF"}),
              ToUtf8("# AsigNomt.DBF cp437\n"
                     "Matem\xE1ticas II|MAT|MATE2\n"
                     "Filosof\xED"
                     "a|fil|FILOSOF\n"
                     "# ALUMNOST.DBF cp850\n"
                     "N\xBA"
                     "7|G\xFC"
                     "ell Nu\xF1"
                     "ez, \xCD\xF1igo|D\n"
                     "501|Ib\xE1\xF1"
                     "ez, Ana|D\n"
                     "502|Ruiz, Pablo|N\n"
                     "503|Sin curso|\n"
                     "# PROFT.DBF cp1252\n"
                     "JLP|L\xF3pez, Jos\xE9|Cl\xE1sicas\n"
                     "jlp|Lara, Juan|Lengua\n"));
    EXPECT_EQ(MarcaIdioma(q / "PROFT.DBF"), 0x57);
    EXPECT_EQ(MarcaIdioma(q / "ALUMNOST.DBF"), 0x02);
    EXPECT_EQ(MarcaIdioma(q / "AsigNomt.DBF"), 0x01);
    EXPECT_EQ(Filas(Qtemp, "alumnost")[0]["NOMBRE"], "G\x81"
                                                     "ell Nu\xA4"
                                                     "ez, \xD6\xA4igo")
        << "the bytes of code page 850";
}

// A table of a code page the program does not write, or a text of ours
// that the code page of its exchange table has not, would come out
// changed: nothing is exported, and the user learns which.
TEST_F(Export, ACodePageNotWrittenOrATextItLacksStopsTheExportBeforeAnything) {
    EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
               {{"JLP", "x", "x"}}, {}, 0xC9);
    EXPECT_EQ(Exporta().Fin, TFinExportar::NadaExportado);
    EXPECT_EQ(Dialogs.Texts().back(),
              "No se ha exportado nada. La tabla de intercambio C:\\QTEMP\\PROFT.DBF "
              "est\xE1 escrita en la p\xE1gina de c\xF3"
              "digos 1251, que Zelmor no sabe leer. Zelmor lee las p\xE1ginas de c\xF3"
              "digos 437, 850 y 1252 (Windows).");

    EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
               {{"JLP", "L\xA2pez", "Cl\xA0sicas"}}, {}, 0x02);
    Anade(NombreBaseDatos, "prof",
          {{{"N", 7},
            {"ABREV", "OBR"},
            {"NOMBRE", "O\x92"
                       "Brien, Sean"}}});
    const std::string antes = ReadBytes(Maquina(Qtemp) / "PROFT.DBF");

    const TResultadoExportar r = Exporta();

    EXPECT_EQ(r.Fin, TFinExportar::NadaExportado);
    EXPECT_EQ(Dialogs.Texts().back(),
              "No se ha exportado nada. En la tabla prof, fila 7 (O\x92"
              "Brien, Sean), el campo NOMBRE vale \"O\x92"
              "Brien, Sean\": lleva un car\xE1"
              "cter (el n.\xBA 2) que la tabla de intercambio "
              "C:\\QTEMP\\PROFT.DBF no puede guardar, porque est\xE1 en la p\xE1gina de c\xF3"
              "digos 850. "
              "C\xE1mbielo y vuelva a exportar.");
    EXPECT_EQ(ReadBytes(Maquina(Qtemp) / "PROFT.DBF"), antes);
    EXPECT_EQ(Filas(Qtemp, "AsigNomt").size(), 3u) << "no stage before it written either";
    EXPECT_FALSE(std::filesystem::exists(Maquina(Qtemp) / "TIPGRUP.DBF"));
}

// A student new to the exchange takes the shift, level and year of the
// first course of its course key, as a key search on the TNC tag finds it,
// when a later course row carries the same key.
TEST_F(Export, ANewStudentTakesTheFirstCourseOfItsKey) {
    Anade(NombreBaseDatos, "cursos",
          {{{"ABREV", "3BX"}, {"TURNO", "T"}, {"NIVEL", "BACX"}, {"CURSO", "3"}, {"TNC", "DBACH1"}}});
    Anade(NombreBaseDatos, "alum", {{{"EXPED", "504"}, {"NOMBRE", "Nueva, Rosa"}, {"TNC", "DBACH1"}}});

    const TResultadoExportar r = Exporta();
    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<TFilaLeida> nuevos;
    for (TFilaLeida& f : Filas(Qtemp, "alumnost"))
        if (f["EXPED"] == "504") nuevos.push_back(f);
    ASSERT_EQ(nuevos.size(), 1u);
    EXPECT_EQ(nuevos[0]["TURNO"], "D");
    EXPECT_EQ(nuevos[0]["NIVEL"], "BACH");
    EXPECT_EQ(nuevos[0]["CURSO"], "1");
}

// The look before the writing writes nothing, whatever table of its stage
// it opens: of the courses' two tables, one in code page 850 and one whose
// header names none, the second takes our code page's mark only when the
// export writes into it. A course text code page 850 lacks stops the
// export in the look, and both files are as they were.
TEST_F(Export, TheLookBeforeTheWritingLeavesEveryTableOfItsStageAsItWas) {
    EscribeDbf("C:\\QTEMP\\CURSOSt.DBF",
               {{"ABREV", 'C', 4}, {"TURNO", 'C', 1}, {"NIVEL", 'C', 4}, {"CURSO", 'C', 3}},
               {{"1BD", "X", "BACH", "1"}}, {}, 0x02);
    EscribeDbf("C:\\QTEMP\\ASIGCURt.DBF",
               {{"NIVEL", 'C', 4}, {"CURSO", 'C', 3}, {"ASIG", 'C', 4}, {"HORAS", 'N', 5, 2}},
               {{"BACH", "1", "FIL", "3.00"}}, {}, 0);
    Anade(NombreBaseDatos, "cursos",
          {{{"ABREV", "2B\x80"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "2"}, {"TNC", "DBACH2"}}});
    const std::filesystem::path q = Maquina(Qtemp);
    const std::string cursos = ReadBytes(q / "CURSOSt.DBF"), asignaturas = ReadBytes(q / "ASIGCURt.DBF");

    EXPECT_EQ(Exporta().Fin, TFinExportar::NadaExportado);
    EXPECT_EQ(ReadBytes(q / "CURSOSt.DBF"), cursos);
    EXPECT_EQ(ReadBytes(q / "ASIGCURt.DBF"), asignaturas);
    EXPECT_EQ(MarcaIdioma(q / "ASIGCURt.DBF"), 0);
}

namespace {

// An exchange folder as the management program may keep it, written by
// python3-dbf: narrower fields than ours (a file number of 6, names of 12
// and 10, codes of 3, a level of 4, the students' year of 1), one student
// 001001 already there.
const char* const IntercambioEstrecho = R"(
import dbf, os, sys
d, codepage = sys.argv[1], sys.argv[2]
def tabla(nombre, campos, filas):
    t = dbf.Table(os.path.join(d, nombre), campos, codepage=codepage, dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for f in filas:
        t.append(f)
    t.close()
tabla('AsigNomt.DBF', 'NOMBRE C(40); COD C(3); CODLARGO C(8)', [('Mates', 'MAT', 'M')])
tabla('CURSOSt.DBF', 'ABREV C(3); TURNO C(1); NIVEL C(4); CURSO C(3)', [('1BD', 'X', 'BACH', '1')])
tabla('ASIGCURt.DBF', 'NIVEL C(4); CURSO C(3); ASIG C(3); HORAS N(5,2)', [('BACH', '1', 'FIL', 3)])
tabla('PROFT.DBF', 'ABREV C(3); NOMBRE C(10); DEPART C(40)', [('JLP', 'Antiguo', 'Antiguo')])
asig = '; '.join('ASIG%d C(4); DIV%d C(1)' % (i, i) for i in range(1, 21))
tabla('ALUMNOST.DBF', 'EXPED C(6); NOMBRE C(12); TURNO C(1); NIVEL C(4); CURSO C(1); GRUPO C(2); '
      'OPCION C(1); REPITE L; ' + asig, [{'exped': '001001', 'nombre': 'Ruiz, Eva'}])
tabla('GRUPOST.DBF', 'ABREV C(4); TURNO C(1); NIVEL C(4); CURSO C(3); GRUPO C(2)', [])
)";

// Folder made anew, with the tables of IntercambioEstrecho in code page
// Pagina ("cp1252", "cp437"), as python3-dbf writes them.
::testing::AssertionResult EscribeEstrecho(const std::string& Python, const std::filesystem::path& Carpeta,
                                           const char* Pagina) {
    std::filesystem::remove_all(Carpeta);
    std::filesystem::create_directories(Carpeta);
    const std::filesystem::path guion = Carpeta.parent_path() / "estrecho.py";
    std::ofstream(guion) << IntercambioEstrecho;
    std::string salida;
    if (RunCommand(Python + " " + ShellWord(guion.string()) + " " + ShellWord(Carpeta.string()) + " " +
                       Pagina,
                   salida) != 0)
        return ::testing::AssertionFailure() << salida;
    return ::testing::AssertionSuccess();
}

}  // namespace

// The exchange's fields are narrower than ours. A code that does not fit
// its field is never written cut (cut, 0010019 would be 001001, another
// student's; a level ESO12 would be ESO1, another course's): its row is
// left out and named, a course with its subjects, a group of it, a student
// new to the exchange with the course whose level does not fit, and one
// whose course's year fits the courses' table but not the students' (the
// course is written); a student the exchange knows keeps its course there
// and is written. Each export again finds the same rows, adds no copy and
// takes no number for repeated. A name longer than its field is written
// cut and named, with the list of them all in the data folder.
TEST_F(Export, ACodeThatDoesNotFitIsLeftOutAndATextCutIsNamed) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    ASSERT_TRUE(EscribeEstrecho(python, Maquina(Qtemp), "cp1252"));
    Anade(NombreBaseDatos, "nomasg",
          {{{"N", 4},
            {"ABREV", "GEOG"},
            {"NOMBRE", "Geograf\xED"
                       "a"}}});
    Anade(
        NombreBaseDatos, "cursos",
        {{{"N", 3}, {"ABREV", "2E"}, {"TURNO", "D"}, {"NIVEL", "ESO12"}, {"CURSO", "2"}, {"TNC", "DESO122"}},
         {{"N", 4}, {"ABREV", "4E"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "10"}, {"TNC", "DESO10"}}});
    // A group of that course (the export makes the groups from the types in groups).
    Anade(NombreBaseDatos, "tipgrup",
          {{{"N", 1}, {"NALUM", 1}, {"TNC", "DESO122"}, {"TNCG", "DESO122A"}, {"GRUPO", "A"}}});
    Anade(NombreBaseDatos, "asigcur",
          {{{"N", 4}, {"TNC", "DBACH1"}, {"ASIG", "GRIE"}, {"HORAS", 2.0}},
           {{"N", 5}, {"TNC", "DESO122"}, {"ASIG", "MAT"}, {"HORAS", 4.0}}});
    Anade(NombreBaseDatos, "prof", {{{"N", 3}, {"ABREV", "ABCD"}, {"NOMBRE", "Sanz, Rosa"}}});
    Anade(
        NombreBaseDatos, "alum",
        {{{"N", 4}, {"EXPED", "0010019"}, {"NOMBRE", "Gil, Ana"}, {"TNC", "DBACH1"}},
         {{"N", 5}, {"EXPED", "001001"}, {"NOMBRE", "Ruiz Moreno, Eva"}, {"TNC", "DESO122"}, {"GRUPO", "B"}},
         {{"N", 6}, {"EXPED", "600"}, {"NOMBRE", "Sol, Luz"}, {"TNC", "DESO122"}},
         {{"N", 7}, {"EXPED", "700"}, {"NOMBRE", "Paz, Eva"}, {"TNC", "DESO10"}}});
    const std::vector<std::string> fuera = {
        "AsigNomt.DBF COD 3 GEOG nomasg, fila 4 (Geograf\xED"
        "a)",
        "ASIGCURt.DBF ASIG 3 GRIE asigcur, fila 4",
        "CURSOSt.DBF NIVEL 4 ESO12 cursos, fila 3, con sus asignaturas",
        "GRUPOST.DBF NIVEL 4 ESO12 grupos, fila 3",
        "PROFT.DBF ABREV 3 ABCD prof, fila 3 (Sanz, Rosa)",
        "ALUMNOST.DBF EXPED 6 0010019 alum, fila 4 (Gil, Ana)",
        "ALUMNOST.DBF NIVEL 4 ESO12 alum, fila 6 (Sol, Luz); su curso: cursos, fila 3",
        "ALUMNOST.DBF CURSO 1 10 alum, fila 7 (Paz, Eva); su curso: cursos, fila 4",
    };
    const std::vector<std::string> cortados = {
        "PROFT.DBF 1 NOMBRE 10 L\xF3pez, Jos\xE9",
        "ALUMNOST.DBF 1 NOMBRE 12 Ruiz Moreno, Eva",
    };

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const TResultadoExportar r = Exporta();
        ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
        EXPECT_TRUE(r.SinExportar.empty()) << "001001 is one student's alone";
        std::vector<std::string> vistos;
        for (const auto& c : r.NoCaben)
            vistos.push_back(c.Fichero + " " + c.Campo + " " + std::to_string(c.Ancho) + " " + c.Codigo +
                             " " + c.Fila);
        EXPECT_EQ(vistos, fuera);
        vistos.clear();
        for (const auto& c : r.Cortados)
            vistos.push_back(c.Fichero + " " + std::to_string(c.Fila) + " " + c.Campo + " " +
                             std::to_string(c.Ancho) + " " + c.Texto);
        EXPECT_EQ(vistos, cortados);
        EXPECT_EQ(Dialogs.Texts().back(), MensajeExportar(r));
        EXPECT_NE(Dialogs.Texts().back().find("ALUMNOST.DBF, EXPED (6 caracteres): \"0010019\" (alum, fila 4 "
                                              "(Gil, Ana))"),
                  std::string::npos);
        EXPECT_NE(Dialogs.Texts().back().find("ALUMNOST.DBF, fila 1, NOMBRE (12 caracteres): \"Ruiz Moreno, "
                                              "Eva\""),
                  std::string::npos);
        // The whole list in the data folder, the message naming its file.
        EXPECT_FALSE(r.ListaCortados.empty());
        EXPECT_NE(Dialogs.Texts().back().find(r.ListaCortados), std::string::npos);
        const std::string lista = ReadBytes(Maquina(Datos) / FicheroCortadosExportar);
        EXPECT_NE(lista.find(ToUtf8("PROFT.DBF, fila 1, NOMBRE (10 caracteres): \"L\xF3pez, Jos\xE9\"")),
                  std::string::npos)
            << lista;

        // What another reader finds: no number cut, none twice; 001001
        // the same row with the course it had, its name cut; the course
        // that does not fit, its subjects and its new student not there.
        EXPECT_EQ(LeeConDbfread({Maquina(Qtemp) / "ALUMNOST.DBF", Maquina(Qtemp) / "CURSOSt.DBF",
                                 Maquina(Qtemp) / "ASIGCURt.DBF", Maquina(Qtemp) / "AsigNomt.DBF"}),
                  ToUtf8("# ALUMNOST.DBF cp1252\n"
                         "001001|Ruiz Moreno,|\n"
                         "501|Ib\xE1\xF1"
                         "ez, Ana|D\n"
                         "502|Ruiz, Pablo|N\n"
                         "503|Sin curso|\n"
                         "# CURSOSt.DBF cp1252\n"
                         "1BD|D|BACH\n"
                         "1bn|N|BACH\n"
                         "4E|D|ESO\n"
                         "# ASIGCURt.DBF cp1252\n"
                         "BACH|1|FIL\n"
                         "BACH|1|LAT\n"
                         "# AsigNomt.DBF cp1252\n"
                         "Matem\xE1ticas II|MAT|MATE2\n"
                         "Filosof\xED"
                         "a|fil|FILOSOF\n"));
    }
}

// Only what a field takes of a text is written, and only that is asked of
// the table's code page: a character code page 437 lacks past the field's
// width stops nothing (the text is written cut, and named), one at its last
// place stops the export before anything is written.
TEST_F(Export, OnlyWhatTheFieldTakesOfATextIsAskedOfItsCodePage) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    ZELMOR_NEED_TOOL(!PythonWith("dbfread").empty(), "python3-dbfread");
    ASSERT_TRUE(EscribeEstrecho(python, Maquina(Qtemp), "cp437"));
    // "\xC1" and "\xD3" one place past PROFT's NOMBRE of 10 and ALUMNOST's of 12.
    Anade(NombreBaseDatos, "prof",
          {{{"N", 3},
            {"ABREV", "RSA"},
            {"NOMBRE", "Sanz Ruiz,\xC1"
                       "lvaro"}}});
    Anade(NombreBaseDatos, "alum",
          {{{"N", 4},
            {"EXPED", "700"},
            {"NOMBRE", "Ruiz Moreno,\xD3"
                       "scar"},
            {"TNC", "DBACH1"}}});

    TResultadoExportar r = Exporta();
    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> cortados;
    for (const auto& c : r.Cortados) cortados.push_back(c.Fichero + " " + c.Campo + " " + c.Texto);
    EXPECT_EQ(cortados, (std::vector<std::string>{"PROFT.DBF NOMBRE L\xF3pez, Jos\xE9",
                                                  "PROFT.DBF NOMBRE Sanz Ruiz,\xC1"
                                                  "lvaro",
                                                  "ALUMNOST.DBF NOMBRE Ruiz Moreno,\xD3"
                                                  "scar"}));
    EXPECT_EQ(LeeConDbfread({Maquina(Qtemp) / "PROFT.DBF", Maquina(Qtemp) / "ALUMNOST.DBF"}),
              ToUtf8("# PROFT.DBF cp437\n"
                     "JLP|L\xF3pez, Jos|Cl\xE1sicas\n"
                     "jlp|Lara, Juan|Lengua\n"
                     "RSA|Sanz Ruiz,|\n"
                     "# ALUMNOST.DBF cp437\n"
                     "001001|Ruiz, Eva|\n"
                     "501|Ib\xE1\xF1"
                     "ez, Ana|D\n"
                     "502|Ruiz, Pablo|N\n"
                     "503|Sin curso|\n"
                     "700|Ruiz Moreno,|D\n"));

    // The same letter one place before: it would be written.
    {
        TTempTable prof = OpenTempTable(NombreBaseDatos, "prof");
        prof->Last();
        prof->Edit();
        prof->FieldByName("NOMBRE")->SetAsString("Sanz Ruiz\xC1"
                                                 "lvaro");
        prof->Post();
    }
    const std::string antes = ReadBytes(Maquina(Qtemp) / "PROFT.DBF");
    r = Exporta();
    EXPECT_EQ(r.Fin, TFinExportar::NadaExportado);
    EXPECT_EQ(Dialogs.Texts().back(),
              "No se ha exportado nada. En la tabla prof, fila 3 (Sanz Ruiz\xC1"
              "lvaro), el campo NOMBRE vale \"Sanz Ruiz\xC1"
              "lvaro\": lleva un car\xE1"
              "cter (el n.\xBA 10) que la tabla de intercambio C:\\QTEMP\\PROFT.DBF no puede guardar, porque "
              "est\xE1 en la p\xE1gina de c\xF3"
              "digos 437. C\xE1mbielo y vuelva a exportar.");
    EXPECT_EQ(ReadBytes(Maquina(Qtemp) / "PROFT.DBF"), antes);
}

// Every text the export writes into a table of code page 437 is looked at
// before anything is written, wherever it comes from and whichever table of
// its stage is in that code page: a student's course (shift, level, year)
// comes from cursos, a group's from the groups, a subject row's level from
// its course, its subject from asigcur. A character the code page lacks
// ("\xC1") writes nothing at all, naming the row of ours it is in as the
// user finds it (by its first texts when it has no number).
TEST_F(Export, EveryTextWrittenIntoADosCodePageIsLookedAtBeforeAnything) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    // Of our course 1BD (TNC DBACH1, the students' key, left as it was)
    // another program made the level "B\xC1" "CH".
    const AnsiString bach = "BACH", conAcento = "B\xC1"
                                                "CH";
    const AnsiString enCursos = "En la tabla cursos, fila 1, el campo NIVEL vale \"B\xC1"
                                "CH\": lleva un car\xE1"
                                "cter (el n.\xBA 2) que la tabla de intercambio ";
    const AnsiString enPagina = " no puede guardar, porque est\xE1 en la p\xE1gina de c\xF3"
                                "digos 437. C\xE1mbielo y vuelva a exportar.";
    struct {
        const char* Tabla;  // the one exchange table in code page 437
        AnsiString Nivel;   // our course's level
        std::function<void()> Prepara;
        AnsiString Mensaje;
    } casos[] = {
        // A new student of the course: its shift, level and year are the course's.
        {"ALUMNOST.DBF", conAcento, [] {}, enCursos + "C:\\QTEMP\\ALUMNOST.DBF" + enPagina},
        // The groups of the course, rebuilt by the export itself.
        {"GRUPOST.DBF", conAcento,
         [] {
             EscribeDbf("C:\\QTEMP\\GRUPOST.DBF",
                        {{"ABREV", 'C', 4},
                         {"TURNO", 'C', 1},
                         {"NIVEL", 'C', 5},
                         {"CURSO", 'C', 3},
                         {"GRUPO", 'C', 1}},
                        {}, {}, 0x01);
         },
         "En la tabla grupos, fila 1, el campo NIVEL vale \"B\xC1"
         "CH\": lleva un car\xE1"
         "cter (el n.\xBA 2) que la tabla de intercambio C:\\QTEMP\\GRUPOST.DBF" +
             enPagina},
        // The two tables of the courses' stage, each alone in the code
        // page: the course's level goes into both, a subject's code only
        // into ASIGCURt (a row of asigcur without its number N).
        {"CURSOSt.DBF", conAcento, [] {}, enCursos + "C:\\QTEMP\\CURSOSt.DBF" + enPagina},
        {"ASIGCURt.DBF", bach,
         [] {
             Anade(NombreBaseDatos, "asigcur", {{{"TNC", "DBACH1"}, {"ASIG", "\xC1RA"}, {"HORAS", 1.0}}});
         },
         "En la tabla asigcur, fila sin n\xFAmero (TNC \"DBACH1\", ASIG \"\xC1RA\"), el campo ASIG vale "
         "\"\xC1RA\": lleva un car\xE1"
         "cter (el n.\xBA 1) que la tabla de intercambio C:\\QTEMP\\ASIGCURt.DBF" +
             enPagina},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Tabla);
        ASSERT_TRUE(EscribeEstrecho(python, Maquina(Qtemp), "cp1252"));
        const std::filesystem::path tabla = Maquina(Qtemp) / c.Tabla;
        if (std::filesystem::exists(tabla)) {
            // The same table again, in code page 437.
            const std::filesystem::path dos = Root / "dos";
            ASSERT_TRUE(EscribeEstrecho(python, dos, "cp437"));
            std::filesystem::copy_file(dos / c.Tabla, tabla,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        c.Prepara();
        ASSERT_EQ(MarcaIdioma(tabla), 0x01);
        {
            TTempTable cursos = OpenTempTable(NombreBaseDatos, "cursos");
            cursos->First();
            cursos->Edit();
            cursos->FieldByName("N")->SetAsInteger(1);
            cursos->FieldByName("NIVEL")->SetAsString(c.Nivel);
            cursos->Post();
        }
        std::map<std::string, std::string> antes;
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Qtemp)))
            antes[e.path().filename()] = ReadBytes(e.path());

        const TResultadoExportar r = Exporta();

        EXPECT_EQ(r.Fin, TFinExportar::NadaExportado);
        EXPECT_EQ(Dialogs.Texts().back(), "No se ha exportado nada. " + c.Mensaje);
        std::map<std::string, std::string> despues;
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Qtemp)))
            despues[e.path().filename()] = ReadBytes(e.path());
        EXPECT_TRUE(despues == antes) << "nothing written into the exchange folder";
    }
}

namespace {

// The program's clock, still but for the engine's waits: at each one
// Espera runs (another program's write goes on there).
class TRelojExportar : public TManualClock {
public:
    std::function<void()> Espera;
    void Sleep(uint32_t MSecs) override {
        if (Espera) std::exchange(Espera, nullptr)();
        Advance(MSecs);
    }
};

}  // namespace

// Between the export's look at the texts it writes and its writing of them,
// another program changes what the look found: python3-dbf marks PROFT.DBF
// as code page 850, or writes into prof a name whose "\x92" code page 850
// lacks, in a table of 850 from the start. The moment is the export's wait
// at nomasg, the first table its writing reads, where that program's
// append is half written. The text is not written changed: the export
// stops at PROFT.DBF, naming the text, and what PROFT.DBF holds reads back
// without a character lost.
TEST_F(Export, ATextTheCodePageLacksOnlyOnceTheLookIsDoneIsNeverWrittenChanged) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    const std::string proft = (Maquina(Qtemp) / "PROFT.DBF").string();
    const std::string prof = (Maquina(Datos) / "prof.dbf").string();
    const AnsiString enPagina =
        "\": lleva un car\xE1"
        "cter (el n.\xBA 2) que la tabla de intercambio C:\\QTEMP\\PROFT.DBF no puede "
        "guardar, porque est\xE1 en la p\xE1gina de c\xF3"
        "digos 850. C\xE1mbielo y vuelva a exportar.";
    // PROFT.DBF as the management program writes it, in the code page Idioma names.
    auto escribeProft = [](uint8_t Idioma, int AnchoNombre = 40) {
        EscribeDbf("C:\\QTEMP\\PROFT.DBF",
                   {{"ABREV", 'C', 4}, {"NOMBRE", 'C', AnchoNombre}, {"DEPART", 'C', 40}},
                   {{"JLP", "Antiguo", "Antiguo"}}, {}, Idioma);
    };
    struct TCaso {
        const char* Nombre;
        std::function<void()> Prepara, Cambia;
        AnsiString Texto;  // the text not written, as told
    };
    const TCaso casos[] = {
        {"PROFT.DBF marked as code page 850",
         [&] {
             escribeProft(0x57);
             Anade(NombreBaseDatos, "prof",
                   {{{"N", 7},
                     {"ABREV", "OBR"},
                     {"NOMBRE", "O\x92"
                                "Brien, Sean"}}});
         },
         [&] { OtherWriterWritesNow("python3-dbf", proft, {"codepage:cp850"}); },
         "En la tabla prof, fila 7 (O\x92"
         "Brien, Sean), el campo NOMBRE vale \"O\x92"
         "Brien, Sean" +
             enPagina},
        {"a name of prof changed", [&] { escribeProft(0x02); },
         [&] {
             OtherWriterWritesNow("python3-dbf", prof,
                                  {"update:2:NOMBRE=O\x92"
                                   "Brien Juan"});
         },
         "el campo NOMBRE vale \"O\x92"
         "Brien Juan" +
             enPagina},
        // Its name, too long for the names of PROFT.DBF, was cut before its
        // department was refused: the row is not written, and nor is its
        // name told cut.
        {"PROFT.DBF marked as code page 850, a name too long set first",
         [&] {
             escribeProft(0x57, 12);
             Anade(NombreBaseDatos, "prof",
                   {{{"N", 8},
                     {"ABREV", "FER"},
                     {"NOMBRE", "Fern\xE1ndez de la Cruz y Mart\xED"
                                "nez de Ubago, Ana"},
                     {"DEPART", "O\x92"
                                "Neill"}}});
         },
         [&] { OtherWriterWritesNow("python3-dbf", proft, {"codepage:cp850"}); },
         "el campo DEPART vale \"O\x92"
         "Neill" +
             enPagina},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        std::filesystem::remove_all(Maquina(Qtemp));
        EscribeIntercambio(IntercambioDelOtro(), Qtemp);
        OpenTempTable(NombreBaseDatos, "prof")->EmptyTable();
        Anade(NombreBaseDatos, "prof",
              {{{"ABREV", "JLP"}, {"NOMBRE", "L\xF3pez, Jos\xE9"}, {"DEPART", "Cl\xE1sicas"}},
               {{"ABREV", "jlp"}, {"NOMBRE", "Lara, Juan"}, {"DEPART", "Lengua"}}});
        caso.Prepara();
        // Another program's append to nomasg, half written.
        {
            const std::string nomasg = (Maquina(Datos) / "nomasg.dbf").string();
            const std::string b = ReadBytes(nomasg);
            const auto* h = reinterpret_cast<const uint8_t*>(b.data());
            const size_t cabecera = size_t(h[8] | h[9] << 8), registro = size_t(h[10] | h[11] << 8);
            const size_t cuenta = size_t(h[4] | h[5] << 8 | h[6] << 16);
            std::ofstream(nomasg, std::ios::binary | std::ios::trunc)
                << b.substr(0, cabecera + cuenta * registro) << " " << std::string(registro / 2, 'x');
        }
        TRelojExportar reloj;
        reloj.Espera = caso.Cambia;
        TClock* antes = SetClock(&reloj);
        const TResultadoExportar r = Exporta();
        SetClock(antes);

        EXPECT_FALSE(reloj.Espera) << "the export never waited";
        EXPECT_EQ(r.Fin, TFinExportar::Detenida);
        EXPECT_EQ(r.Fallidas, std::vector<AnsiString>{"PROFT.DBF"});
        EXPECT_NE(r.Error.find(caso.Texto), std::string::npos) << r.Error;
        EXPECT_NE(MensajeExportar(r).find(caso.Texto), std::string::npos) << MensajeExportar(r);
        EXPECT_TRUE(r.Cortados.empty()) << MensajeExportar(r);
        std::string leido;
        ASSERT_EQ(OtherWriterReads("python3-dbf", proft, {"ABREV", "NOMBRE"}, leido), 0) << leido;
        EXPECT_EQ(leido.find('?'), std::string::npos) << leido;
        EXPECT_EQ(MarcaIdioma(proft), 0x02);
    }
}

// After an export, python3-dbf sets the code page of every exchange table
// to 850 (tables the export wrote, which carry our mark). The next export
// takes each table with that code page: none is refused as damaged, each
// keeps code page 850, and the texts are written in it.
TEST_F(Export, AnExchangeTableWhoseCodePageAnotherProgramSetKeepsTakingTheExport) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TResultadoExportar r = Exporta();
    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    const std::filesystem::path q = Maquina(Qtemp);
    for (const AnsiString& t : TodasLasTablas)
        OtherWriterWritesNow("python3-dbf", (q / t.c_str()).string(), {"codepage:cp850"});

    r = Exporta();
    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    for (const AnsiString& t : TodasLasTablas) EXPECT_EQ(MarcaIdioma(q / t.c_str()), 0x02) << t;
    std::vector<std::string> nombres;
    for (TFilaLeida& f : Filas(Qtemp, "alumnost")) nombres.push_back(f["NOMBRE"]);
    EXPECT_NE(std::find(nombres.begin(), nombres.end(),
                        "Ib\xA0\xA4"
                        "ez, Ana"),
              nombres.end())
        << "the bytes of code page 850";
}

// A course's subjects are found in ASIGCURt.DBF by the whole of its level
// and year: a level ESO1 of year 2 is another course than a level ESO of
// year 12, and their rows stay apart. A level that fits CURSOSt.DBF but not
// ASIGCURt.DBF (ESO12 in a field of 4) leaves the course out with its
// subjects, never written cut into either table.
TEST_F(Export, ASubjectRowIsFoundByTheCoursesWholeLevelAndYear) {
    CreaTablaLibre(
        Qtemp, "ASIGCURt.DBF",
        {{"NIVEL", ftString, 4}, {"CURSO", ftString, 3}, {"ASIG", ftString, 4}, {"HORAS", ftFloat, 0}},
        {{{"NIVEL", "ESO1"}, {"CURSO", "2"}, {"ASIG", "MAT"}, {"HORAS", 3.0}}});
    Anade(NombreBaseDatos, "cursos",
          {{{"N", 3}, {"ABREV", "1E"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "12"}, {"TNC", "DESO12"}},
           {{"N", 4},
            {"ABREV", "2E"},
            {"TURNO", "D"},
            {"NIVEL", "ESO12"},
            {"CURSO", "1"},
            {"TNC", "DESO121"}}});
    Anade(NombreBaseDatos, "asigcur",
          {{{"TNC", "DESO12"}, {"ASIG", "MAT"}, {"HORAS", 4.0}},
           {{"TNC", "DESO121"}, {"ASIG", "MAT"}, {"HORAS", 5.0}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> fuera;
    for (const auto& c : r.NoCaben)
        fuera.push_back(c.Fichero + " " + c.Campo + " " + c.Codigo + " " + c.Fila);
    EXPECT_EQ(fuera,
              std::vector<std::string>{"ASIGCURt.DBF NIVEL ESO12 cursos, fila 4, con sus asignaturas"});
    std::vector<std::string> filas;
    for (auto& f : Filas(Qtemp, "Asigcurt"))
        if (f["ASIG"] == "MAT") filas.push_back(f["NIVEL"] + "|" + f["CURSO"] + "|" + f["HORAS"]);
    EXPECT_EQ(filas, (std::vector<std::string>{"ESO1|2|3", "ESO|12|4"}));
    for (auto& f : Filas(Qtemp, "Cursost")) EXPECT_NE(f["NIVEL"], "ESO12");
}

// Every subject row of asigcur goes out, the table's first as much as its
// last: a course's subjects are the exchange's rows of its level and year.
TEST_F(Export, EverySubjectRowOfTheCourseGoesOutFromTheFirstToTheLast) {
    OpenTempTable(NombreBaseDatos, "asigcur")->EmptyTable();
    Anade(NombreBaseDatos, "asigcur",
          {{{"TNC", "DBACH1"}, {"ASIG", "MAT"}, {"HORAS", 3.0}},
           {{"TNC", "DBACH1"}, {"ASIG", "LAT"}, {"HORAS", 4.0}},
           {{"TNC", "NBACH1"}, {"ASIG", "ING"}, {"HORAS", 1.5}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> filas;
    for (auto& f : Filas(Qtemp, "Asigcurt"))
        filas.push_back(f["NIVEL"] + "|" + f["CURSO"] + "|" + f["ASIG"] + "|" + f["HORAS"]);
    std::sort(filas.begin(), filas.end());
    EXPECT_EQ(filas, (std::vector<std::string>{"BACH|1|FIL|3", "BACH|1|GRI|2", "BACH|1|ING|1,5",
                                               "BACH|1|LAT|4", "BACH|1|MAT|3"}));
}

// A name the import cut to our field where the cut fell after a blank: our
// name is the exchange's cut, its trailing blank gone, and the exchange
// keeps its whole name. A name the user changed here is written.
TEST_F(Export, ANameTheImportCutAtABlankKeepsItsWholeTextInTheExchange) {
    const AnsiString entero = "Fern\xE1ndez de la Cruz y Mart\xED"
                              "nez de Lara y Soto, Ana";
    const AnsiString cortado = "Fern\xE1ndez de la Cruz y Mart\xED"
                               "nez de Lara",
                     cambiado = "Fern\xE1ndez de la Cruz y Mart\xED"
                                "nez de Lar";
    ASSERT_EQ(entero.substr(0, 40), cortado + " ");
    CreaTablaLibre(Qtemp, "PROFT.DBF",
                   {{"ABREV", ftString, 4}, {"NOMBRE", ftString, 60}, {"DEPART", ftString, 40}},
                   {{{"ABREV", "JLP"}, {"NOMBRE", entero}, {"DEPART", "Antiguo"}},
                    {{"ABREV", "jlp"}, {"NOMBRE", entero}, {"DEPART", "Antiguo"}}});
    {
        TTempTable prof = OpenTempTable(NombreBaseDatos, "prof");
        for (prof->First(); !prof->Eof(); prof->Next()) {
            prof->Edit();
            prof->FieldByName("NOMBRE")->SetAsString(
                prof->FieldByName("ABREV")->AsString() == "JLP" ? cortado : cambiado);
            prof->Post();
        }
    }

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> nombres;
    for (auto& f : Filas(Qtemp, "proft")) nombres.push_back(f["ABREV"] + " " + f["NOMBRE"]);
    EXPECT_EQ(nombres, (std::vector<std::string>{"JLP " + entero, "jlp " + cambiado}));
}

// ALUMNOST.DBF in code page 437, with a file number of 6: the export looks
// at its texts before it writes, and what it leaves out is told once all
// the same: a file number that does not fit, once for each of its rows
// (two students carrying one such number are left out for that, not as
// carried twice), and a file number two students carry.
TEST_F(Export, WhatATableOfADosCodePageLeavesOutIsToldOnce) {
    static const std::vector<std::string> huecos = [] {
        std::vector<std::string> v;
        for (const char* prefijo : {"ASIG", "DIV"})
            for (const AnsiString& n : Numerados(prefijo, HuecosAsignatura)) v.push_back(n);
        return v;
    }();
    std::vector<TCampoDbf> campos = {{"EXPED", 'C', 6},  {"NOMBRE", 'C', 50}, {"TURNO", 'C', 1},
                                     {"NIVEL", 'C', 5},  {"CURSO", 'C', 3},   {"GRUPO", 'C', 2},
                                     {"OPCION", 'C', 1}, {"REPITE", 'L', 1}};
    for (const std::string& h : huecos) campos.push_back({h.c_str(), 'C', h[0] == 'A' ? 4 : 1});
    EscribeDbf("C:\\QTEMP\\ALUMNOST.DBF", campos, {{"501", "Antiguo"}}, {}, 0x01);
    Anade(NombreBaseDatos, "alum",
          {{{"N", 4}, {"EXPED", "0010019"}, {"NOMBRE", "Gil, Ana"}},
           {{"N", 5}, {"EXPED", "900"}, {"NOMBRE", "Uno"}},
           {{"N", 6}, {"EXPED", "900"}, {"NOMBRE", "Dos"}},
           {{"N", 7}, {"EXPED", "0010020"}, {"NOMBRE", "Tres"}},
           {{"N", 8}, {"EXPED", "0010020"}, {"NOMBRE", "Cuatro"}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> fuera;
    for (const auto& c : r.NoCaben) fuera.push_back(c.Codigo + " " + c.Fila);
    EXPECT_EQ(fuera,
              (std::vector<std::string>{"0010019 alum, fila 4 (Gil, Ana)", "0010020 alum, fila 7 (Tres)",
                                        "0010020 alum, fila 8 (Cuatro)"}));
    std::vector<std::string> repetidos;
    for (const auto& s : r.SinExportar) repetidos.push_back(s.Exped + " " + std::to_string(s.Nuestros));
    EXPECT_EQ(repetidos, std::vector<std::string>{"900 2"});
}

// A row left out is named by its number and, when it has one, its name:
// a teacher whose name is blank is "prof, fila 4", with no empty brackets
// after it for the user to puzzle over.
TEST_F(Export, ARowLeftOutWithoutANameIsNamedByItsNumberAlone) {
    EscribeDbf("C:\\QTEMP\\PROFT.DBF", {{"ABREV", 'C', 3}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
               {{"JLP", "Antiguo", "Antiguo"}});
    Anade(NombreBaseDatos, "prof",
          {{{"N", 3}, {"ABREV", "ABCD"}, {"NOMBRE", "Sanz, Rosa"}},
           {{"N", 4}, {"ABREV", "WXYZ"}},
           {{"N", 5}, {"ABREV", "QRST"}, {"NOMBRE", "   "}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> fuera;
    for (const auto& c : r.NoCaben) fuera.push_back(c.Codigo + " " + c.Fila);
    EXPECT_EQ(fuera, (std::vector<std::string>{"ABCD prof, fila 3 (Sanz, Rosa)", "WXYZ prof, fila 4",
                                               "QRST prof, fila 5"}));
    EXPECT_NE(MensajeExportar(r).find("PROFT.DBF, ABREV (3 caracteres): \"WXYZ\" (prof, fila 4)\n"),
              std::string::npos)
        << MensajeExportar(r);
}

// Each text written cut is told with the row it went into, whatever rows
// are written after it.
TEST_F(Export, ATextCutIsToldWithTheRowItWentInto) {
    CreaTablaLibre(Qtemp, "PROFT.DBF",
                   {{"ABREV", ftString, 4}, {"NOMBRE", ftString, 10}, {"DEPART", ftString, 40}},
                   {{{"ABREV", "JLP"}, {"NOMBRE", "Antiguo"}}});
    Anade(NombreBaseDatos, "prof",
          {{{"N", 3}, {"ABREV", "ZZZ"}, {"NOMBRE", "Sanz Gil, Rosa"}},
           {{"N", 4}, {"ABREV", "YYY"}, {"NOMBRE", "Paz, Eva"}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::map<std::string, std::string> fila;
    const std::vector<TFilaLeida> proft = Filas(Qtemp, "proft");
    for (size_t i = 0; i < proft.size(); ++i) fila[proft[i].at("ABREV")] = std::to_string(i + 1);
    std::vector<std::string> cortados;
    for (const auto& c : r.Cortados) cortados.push_back(std::to_string(c.Fila) + " " + c.Texto);
    std::sort(cortados.begin(), cortados.end());
    EXPECT_EQ(cortados, (std::vector<std::string>{fila["JLP"] + " L\xF3pez, Jos\xE9",
                                                  fila["ZZZ"] + " Sanz Gil, Rosa"}));
    EXPECT_NE(fila["YYY"], fila["ZZZ"]);
}

// A text goes into an exchange field of another name (our long code of a
// subject into CODLARGO): it is measured against the field it goes into,
// so one longer than that field is written cut and named, and one that
// just fills it is neither.
TEST_F(Export, ATextIsCutToTheFieldItGoesIntoWhateverOurFieldIsCalled) {
    CreaTablaLibre(Qtemp, "AsigNomt.DBF",
                   {{"NOMBRE", ftString, 40}, {"COD", ftString, 4}, {"CODLARGO", ftString, 5}});
    OpenTempTable(NombreBaseDatos, "nomasg")->EmptyTable();
    Anade(NombreBaseDatos, "nomasg",
          {{{"N", 1},
            {"ABREV", "FIL"},
            {"ABREV8", "FILOSOF"},
            {"NOMBRE", "Filosof\xED"
                       "a"}},
           {{"N", 2}, {"ABREV", "LAT"}, {"ABREV8", "LATIN"}, {"NOMBRE", "Lat\xEDn"}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::vector<std::string> cortados;
    for (const auto& c : r.Cortados)
        cortados.push_back(c.Fichero + " " + c.Campo + " " + std::to_string(c.Ancho) + " " + c.Texto);
    EXPECT_EQ(cortados, std::vector<std::string>{"AsigNomt.DBF CODLARGO 5 FILOSOF"});
    EXPECT_EQ(Columna(Qtemp, "AsigNomt", "CODLARGO"), (std::vector<std::string>{"FILOS", "LATIN"}));
}

// A row of ours without its number (another program added it) is named by
// its first three texts that are not blank.
TEST_F(Export, ARowWithoutItsNumberIsNamedByItsFirstThreeTexts) {
    EscribeDbf("C:\\QTEMP\\CURSOSt.DBF",
               {{"ABREV", 'C', 3}, {"TURNO", 'C', 1}, {"NIVEL", 'C', 5}, {"CURSO", 'C', 3}}, {}, {}, 0x01);
    Anade(NombreBaseDatos, "cursos",
          {{{"TURNO", "T"},
            {"NIVEL", "B\xC1"
                      "CH"},
            {"CURSO", "2"},
            {"TNC", "TBACH2"}}});

    EXPECT_EQ(Exporta().Fin, TFinExportar::NadaExportado);
    EXPECT_NE(Dialogs.Texts().back().find("En la tabla cursos, fila sin n\xFAmero (TURNO \"T\", NIVEL \"B\xC1"
                                          "CH\", CURSO \"2\"), el campo NIVEL"),
              std::string::npos)
        << Dialogs.Texts().back();
}

// An exchange table the export cannot write into is told as such, whatever
// its code page, before anything is written; a value only the import would
// refuse (a code longer than ours) stops nothing. Files the data
// folder lacks are not copied, and that is no failure.
TEST_F(Export, ATableTheExportCannotWriteIsToldAndOnlyThat) {
    struct {
        const char* Caso;
        std::vector<TCampoDbf> Campos;
        uint8_t Idioma;
        const char* Error;  // "" when the export goes
    } casos[] = {
        {"no DEPART, code page 850",
         {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}},
         0x02,
         "La tabla de intercambio C:\\QTEMP\\PROFT.DBF no tiene el campo DEPART."},
        {"DEPART a date",
         {{"ABREV", 'C', 4}, {"NOMBRE", 'C', 40}, {"DEPART", 'D', 8}},
         0x57,
         "El campo DEPART de la tabla de intercambio C:\\QTEMP\\PROFT.DBF no puede guardar un texto."},
        {"no ABREV",
         {{"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}},
         0x57,
         "La tabla de intercambio C:\\QTEMP\\PROFT.DBF no tiene el campo ABREV."},
        {"a code longer than ours", {{"ABREV", 'C', 10}, {"NOMBRE", 'C', 40}, {"DEPART", 'C', 40}}, 0x57, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        std::filesystem::remove_all(Maquina(Qtemp));
        EscribeIntercambio(IntercambioDelOtro(), Qtemp);
        EscribeDbf("C:\\QTEMP\\PROFT.DBF", c.Campos,
                   {{"JLP", "Antiguo", "Antiguo"}, {"ABCDEFGHIJ", "Antiguo", "Antiguo"}}, {}, c.Idioma);
        for (const auto& e : std::filesystem::directory_iterator(Maquina(Datos)))
            if (AnsiUpperCase(e.path().stem().string()) == "CONEX") std::filesystem::remove(e.path());

        const TResultadoExportar r = Exporta();

        if (*c.Error) {
            EXPECT_EQ(r.Fin, TFinExportar::NadaExportado);
            EXPECT_EQ(r.Error, c.Error);
            continue;
        }
        EXPECT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
        EXPECT_TRUE(r.NoCopiados.empty());
        EXPECT_EQ(Filas(Qtemp, "proft").size(), 3u);
        EXPECT_FALSE(std::filesystem::exists(Maquina(Qtemp) / "CONEX.DBF"));
        EXPECT_TRUE(std::filesystem::exists(Maquina(Qtemp) / "TIPGRUP.DBF"));
    }
}

// The teachers' exchange table keeps their names and departments in memo
// fields: the export takes it, and another dBase program reads there the
// texts of our rows, the row added for a teacher it did not have included.
TEST_F(Export, NamesGoIntoTheMemoFieldsOfAnExchangeTable) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    CreaTablaLibre(Qtemp, "PROFT.DBF", {{"ABREV", ftString, 4}, {"NOMBRE", ftMemo, 0}, {"DEPART", ftMemo, 0}},
                   {{{"ABREV", "JLP"}, {"NOMBRE", "Antiguo"}, {"DEPART", "Antiguo"}}});

    const TResultadoExportar r = Exporta();

    ASSERT_EQ(r.Fin, TFinExportar::Hecha) << MensajeExportar(r);
    std::string leido;
    ASSERT_EQ(OtherWriterReads("python3-dbf", (Maquina(Qtemp) / "PROFT.DBF").string(),
                               {"ABREV", "NOMBRE", "DEPART"}, leido),
              0)
        << leido;
    EXPECT_EQ(leido, "JLP|L\xC3\xB3pez, Jos\xC3\xA9|Cl\xC3\xA1sicas\njlp|Lara, Juan|Lengua\n");
}
