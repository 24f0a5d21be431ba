/*
 * Gives each shell test its own temporary machine and application state, and builds, reads back
 * and compares the tables the tests run on. SetUp must run first, since it makes the machine that
 * the Windows paths of the helpers are meant to lie on; TearDown undoes it in reverse. Ordinary
 * tables go through the program's own table class: CreaTablaLibre defines one and hands its rows
 * to Anade, and Filas, Columna and Cuenta open it anew to read it. EscribeDbf goes round that
 * class and lays out the bytes itself, so a test can hold forms the class would not write.
 */
#include "ShellFixture.h"

#include <fstream>

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

void ShellFixture::SetUp() {
    FMaquina.emplace("shell");
    Root = FMaquina->Root();
    DriveC = FMaquina->DriveC();
    std::filesystem::create_directories(DriveC / "PROG");
    // Made with no owner, so nothing else frees it: TearDown must.
    Estado = NewComponent<TAppState>(nullptr);
    Estado->CarpetaPrograma = Programa;
}

void ShellFixture::TearDown() {
    // The state goes before the machine whose folders it names. The test for null matters because
    // GoogleTest runs TearDown even when SetUp threw before the state existed.
    if (Estado) Estado->Free();
    Estado = nullptr;
    FMaquina.reset();
}

std::filesystem::path ShellFixture::Maquina(const AnsiString& Windows) { return MapPath(Windows); }

std::vector<TFilaLeida> ShellFixture::Filas(const AnsiString& Base, const AnsiString& Tabla) {
    std::vector<TFilaLeida> filas;
    TTempTable t = OpenTempTable(Base, Tabla);
    for (t->First(); !t->Eof(); t->Next()) {
        TFilaLeida f;
        for (int i = 0; i < t->FieldCount(); ++i) {
            TField* c = t->Fields()->Fields(i);
            f[c->FieldName()] = c->AsString();
        }
        filas.push_back(f);
    }
    return filas;
}

std::vector<std::string> ShellFixture::Columna(const AnsiString& Base, const AnsiString& Tabla,
                                               const char* Campo, const AnsiString& Etiqueta) {
    std::vector<std::string> v;
    TTempTable t = OpenTempTable(Base, Tabla, Etiqueta);
    // The field is looked up once per row, so on an empty table a misspelt Campo goes unnoticed
    // and the result is just empty.
    for (t->First(); !t->Eof(); t->Next()) v.push_back(t->FieldByName(Campo)->AsString());
    return v;
}

int ShellFixture::Cuenta(const AnsiString& Base, const AnsiString& Tabla) {
    // The temporary table lives until the whole expression is done, so the count is read while it
    // is still open.
    return OpenTempTable(Base, Tabla)->RecordCount();
}

std::filesystem::path ShellFixture::CarpetaConAlumnos(const AnsiString& Carpeta, int Alumnos) {
    const std::filesystem::path maquina = Maquina(Carpeta);
    std::filesystem::create_directories(maquina);
    CreaTablasNuevas(Carpeta);
    std::vector<TFilaIntercambio> alumnos;
    // N and EXPED carry the same number, one as a number and one as text: for Alumnos = 2 the rows
    // are 1/"1" and 2/"2". Zero gives an empty table.
    for (int i = 1; i <= Alumnos; ++i) alumnos.push_back({{"N", i}, {"EXPED", std::to_string(i)}});
    Anade(Carpeta, "alum", alumnos);
    return maquina / "alum.dbf";
}

void ShellFixture::Anade(const AnsiString& Base, const AnsiString& Tabla,
                         const std::vector<TFilaIntercambio>& Filas) {
    TTempTable t = OpenTempTable(Base, Tabla);
    for (const auto& fila : Filas) {
        t->Append();
        // A row may name just some of the fields; the others stay as Append left them. Here Filas
        // is the parameter, which hides the method of that name.
        for (const auto& [campo, valor] : fila) t->FieldByName(campo)->SetValue(valor);
        t->Post();
    }
}

void ShellFixture::CreaTablaLibre(const AnsiString& Carpeta, const AnsiString& Nombre, const TCampos& Campos,
                                  const std::vector<TFilaIntercambio>& Filas,
                                  const std::vector<const char*>& Etiquetas) {
    TTempTable t = NewTempTable(Carpeta, Nombre);
    t->FieldDefs()->Clear();
    for (const auto& [nombre, tipo, ancho] : Campos) t->FieldDefs()->Add(nombre, tipo, ancho);
    t->IndexDefs()->Clear();
    // Each tag takes the name of the field it sorts by, so the entries of Etiquetas must also be
    // in Campos.
    for (const char* e : Etiquetas) t->IndexDefs()->Add(e, e, {});
    t->CreateTable();
    // Rows come last, through a second table object that Anade opens by folder and name, so the
    // file and its tags must already exist.
    Anade(Carpeta, Nombre, Filas);
}

uint8_t ShellFixture::MarcaIdioma(const std::filesystem::path& Fichero) {
    std::ifstream f(Fichero, std::ios::binary);
    f.seekg(29);
    // With a missing file, or one under 30 bytes, get() returns EOF and the result is 255, not 0.
    return uint8_t(f.get());
}

void ShellFixture::EscribeDbf(const AnsiString& Fichero, const std::vector<TCampoDbf>& Campos,
                              const std::vector<std::vector<std::string>>& Filas,
                              const std::set<size_t>& Borradas, uint8_t Idioma) {
    // Stores the low 16 bits, low byte first, as the DBF header wants: 300 becomes 2C 01. The row
    // count uses it too, so a table here may have up to 65535 rows.
    auto pon16 = [](std::string& b, size_t at, size_t v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    // Starts at 1 for the deletion mark that precedes each row: widths 4, 40 and 60 make a row of
    // 105 bytes.
    size_t largo = 1;
    for (const auto& c : Campos) largo += size_t(c.Ancho);
    std::string b(32, '\0');
    b[0] = 0x03;
    // The date of last update is fixed, so the same arguments give the same bytes on any day.
    b[1] = char(124);
    b[2] = 1;
    b[3] = 1;
    pon16(b, 4, Filas.size());
    // Offset of the first row: 32 bytes of header, 32 per field and 1 for the closing '\r'. Three
    // fields give 129.
    pon16(b, 8, 32 * Campos.size() + 33);
    pon16(b, 10, largo);
    b[29] = char(Idioma);
    for (const auto& c : Campos) {
        std::string d(32, '\0');
        // The name replaces as many zeros as it has letters, which keeps the descriptor at 32
        // bytes. It may have up to 10 letters: byte 10 stays zero to end it and byte 11 is the
        // type.
        d.replace(0, std::string(c.Nombre).size(), c.Nombre);
        d[11] = c.Tipo;
        d[16] = char(c.Ancho);
        d[17] = char(c.Decimales);
        b += d;
    }
    b += '\r';
    for (size_t f = 0; f < Filas.size(); ++f) {
        b += Borradas.count(f) ? '*' : ' ';
        for (size_t i = 0; i < Campos.size(); ++i) {
            // A row may be shorter than the field list; the values it lacks are written as blanks.
            std::string v = i < Filas[f].size() ? Filas[f][i] : std::string();
            size_t ancho = size_t(Campos[i].Ancho);
            // Cutting comes before padding, or ancho - v.size() would wrap round to a huge count.
            // At width 4, "12" is stored as "  12" in an N field and "12  " in a C field, and
            // "12345" as "1234".
            v.resize(std::min(v.size(), ancho));
            bool derecha = Campos[i].Tipo == 'N' || Campos[i].Tipo == 'F';
            b += derecha ? std::string(ancho - v.size(), ' ') + v : v + std::string(ancho - v.size(), ' ');
        }
    }
    b += '\x1A';
    // The folder is mapped to the machine, while the file name is added as given, in UTF-8, so
    // PROFT.DBF keeps its capitals.
    std::filesystem::path ruta = Maquina(ExtractFilePath(Fichero)) / ToUtf8(ExtractFileName(Fichero));
    std::filesystem::create_directories(ruta.parent_path());
    std::ofstream(ruta, std::ios::binary | std::ios::trunc) << b;
}

void ShellFixture::CreaCarpetaM2(const AnsiString& Carpeta) {
    std::filesystem::create_directories(Maquina(Carpeta));
    // TNC joins TURNO, NIVEL and CURSO: "D", "BACH" and "1" give "DBACH1". The subjects and
    // students below refer to a course by it, so the values must agree.
    CreaTablaLibre(
        Carpeta, "cursos",
        {{"N", ftSmallint, 0},
         {"ABREV", ftString, 3},
         {"TURNO", ftString, 1},
         {"NIVEL", ftString, 5},
         {"CURSO", ftString, 3},
         {"TNC", ftString, 9}},
        {{{"N", 1}, {"ABREV", "1B"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "1"}, {"TNC", "DBACH1"}},
         {{"N", 2}, {"ABREV", "2B"}, {"TURNO", "D"}, {"NIVEL", "BACH"}, {"CURSO", "2"}, {"TNC", "DBACH2"}}},
        {"N", "TNC"});
    CreaTablaLibre(Carpeta, "asigcur",
                   {{"N", ftSmallint, 0},
                    {"TNC", ftString, 9},
                    {"ASIG", ftString, 4},
                    {"HORAS", ftFloat, 0},
                    {"CUENTA", ftBoolean, 0},
                    {"MOSTRAR", ftBoolean, 0},
                    {"CONTADOR", ftSmallint, 0}},
                   {{{"N", 1},
                     {"TNC", "DBACH1"},
                     {"ASIG", "FIL"},
                     {"HORAS", 3.5},
                     {"CUENTA", true},
                     {"MOSTRAR", false},
                     {"CONTADOR", 7}},
                    {{"N", 2},
                     {"TNC", "DBACH1"},
                     {"ASIG", "LAT"},
                     {"HORAS", 4.0},
                     {"CUENTA", false},
                     {"MOSTRAR", true},
                     {"CONTADOR", 2}}},
                   {"N"});
    TCampos alum = {{"N", ftSmallint, 0},    {"EXPED", ftString, 20}, {"NOMBRE", ftString, 50},
                    {"GRUPO", ftString, 2},  {"TNC", ftString, 9},    {"OPCION", ftString, 1},
                    {"REPITE", ftBoolean, 0}};
    // Kept static because TCampos holds bare pointers: the names must outlive the alum list that
    // points into them.
    static const std::vector<AnsiString> huecos = [] {
        std::vector<AnsiString> v = Numerados("ASIG", 20), d = Numerados("DIV", 20);
        v.insert(v.end(), d.begin(), d.end());
        return v;
    }();
    // The first 20 names are the ASIG fields, 4 wide like ASIG in asigcur; the other 20 are the
    // DIV fields, 1 wide.
    for (size_t i = 0; i < huecos.size(); ++i) alum.emplace_back(huecos[i].c_str(), ftString, i < 20 ? 4 : 1);
    // The old students' table lost its index file long ago.
    CreaTablaLibre(Carpeta, "alum", alum,
                   {{{"N", 1},
                     {"EXPED", "77"},
                     {"NOMBRE", "Ca\xF1"
                                "ete, Rosa"},
                     {"GRUPO", "A"},
                     {"TNC", "DBACH1"},
                     {"OPCION", "C"},
                     {"REPITE", true},
                     {"ASIG1", "FIL"},
                     {"DIV1", "1"},
                     {"ASIG2", "LAT"}},
                    {{"N", 2},
                     {"EXPED", "78"},
                     {"NOMBRE", "Sol\xED"
                                "s, Pedro"},
                     {"GRUPO", "B"},
                     {"TNC", "DBACH1"},
                     {"OPCION", "H"},
                     {"ASIG1", "FIL"},
                     {"DIV1", "2"}},
                    {{"N", 3}, {"EXPED", "79"}, {"NOMBRE", "Vera, Ana"}, {"TNC", "DBACH2"}}});
}

// The rows fit together: the student's TURNO, NIVEL and CURSO are those of the one course, and
// ASIG1 is the subject's COD. Accents are Windows-1252 bytes, and a literal is split after one
// when the next letter, such as "a", would be read as part of the hex escape.
TDatosIntercambio ShellFixture::IntercambioMinimo() {
    return {
        {"AsigNomt", {{{"NOMBRE", "Matem\xE1ticas"}, {"COD", "MAT"}, {"CODLARGO", "MATEMAT"}}}},
        {"Cursost", {{{"ABREV", "4ES"}, {"TURNO", "D"}, {"NIVEL", "ESO"}, {"CURSO", "4"}}}},
        {"Asigcurt", {{{"NIVEL", "ESO"}, {"CURSO", "4"}, {"ASIG", "MAT"}, {"HORAS", 4.0}}}},
        {"proft",
         {{{"ABREV", "MGR"},
           {"NOMBRE", "Garc\xED"
                      "a Ruiz, Mar\xED"
                      "a"},
           {"DEPART", "Matem\xE1ticas"}}}},
        {"alumnost",
         {{{"EXPED", "1001"},
           {"NOMBRE", "Pe\xF1"
                      "a Ortiz, Luc\xED"
                      "a"},
           {"TURNO", "D"},
           {"NIVEL", "ESO"},
           {"CURSO", "4"},
           {"OPCION", "A"},
           {"REPITE", false},
           {"ASIG1", "MAT"}}}},
    };
}

std::map<std::string, std::string> ShellFixture::FicherosYBytes(const std::filesystem::path& Carpeta) {
    std::map<std::string, std::string> h;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Carpeta)) {
        // The entry is made before the kind is known, so a folder appears too, with empty bytes
        // just like an empty file. Keys are relative paths, so copies of a tree in two places
        // compare equal.
        std::string& bytes = h[std::filesystem::relative(e.path(), Carpeta).string()];
        if (!e.is_directory()) bytes = ReadBytes(e.path());
    }
    return h;
}

void ShellFixture::PythonCreaComo(const std::string& From, const std::string& To) {
    // With -c, argv[0] is "-c" itself, so From and To are argv[1] and argv[2]. new() copies the
    // structure alone, hence the loop over the rows.
    const char* script = "import sys, dbf\n"
                         "src = dbf.Table(sys.argv[1])\n"
                         "src.open(dbf.READ_ONLY)\n"
                         "dst = src.new(sys.argv[2])\n"
                         "dst.open(dbf.READ_WRITE)\n"
                         "for r in src:\n"
                         "    dst.append(r)\n"
                         "dst.close()\n"
                         "src.close()\n";
    std::string said;
    // Python's error output is joined to said, so a failure shows its traceback. ASSERT_EQ leaves
    // just this method; a caller that needs the table must check for the failure itself.
    ASSERT_EQ(RunCommand("(" + PythonWith("dbf") + " -c " + ShellWord(script) + " " + ShellWord(From) + " " +
                             ShellWord(To) + " 2>&1)",
                         said),
              0)
        << said;
}
