// The twelve tables as CreaTablas leaves them, whatever state the folder was in.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "FaultyFiles.h"
#include "ShellFixture.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/sys/Files.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/Peer.h"

namespace {

bool EsNumero(TFieldType T) { return FieldCategory(T) == TFieldCategory::Number; }

void Escribe(const std::filesystem::path& Fichero, const std::string& Bytes) {
    std::ofstream(Fichero, std::ios::binary | std::ios::trunc) << Bytes;
}

}  // namespace

class SchoolTables : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        std::filesystem::create_directories(Maquina(Datos));
        Estado->ApuntaBaseDatos(Datos);
    }
    // A stored table made in another layout, holding one row.
    static void CreaConOtroDiseno(const char* Tabla,
                                  const std::function<void(std::vector<TCampoEscolar>&)>& Cambia) {
        TTablaEscolar d = TablaEscolar(Tabla);
        Cambia(d.Campos);
        NewTempTable(NombreBaseDatos, Tabla)->DeleteTable();
        CreaTabla(NombreBaseDatos, d);
        Anade(NombreBaseDatos, Tabla, {{{d.Campos[0].Nombre, 1}}});
    }
    static void CambiaCampo(std::vector<TCampoEscolar>& Campos, const char* Nombre, TFieldType Tipo,
                            int Ancho) {
        for (auto& c : Campos)
            if (c.Nombre == Nombre) c = {Nombre, Tipo, Ancho};
    }
    // CreaTablas as a folder's opening runs it (on the files of Fs, the
    // machine's when null): what stopped it, "" when it went to its end.
    static AnsiString Abre(TDbfFileSystem* Fs = nullptr) {
        try {
            CreaTablas(NombreBaseDatos, Fs);
        } catch (const EAperturaDetenida& E) {
            return E.Message();
        }
        return {};
    }
    // Every stored table with one row more, the working tables too.
    void LlenaTodas() {
        for (const auto& t : TablasEscolares())
            Anade(NombreBaseDatos, t.Nombre,
                  {{{t.Campos[0].Nombre, t.Campos[0].Tipo == ftString ? TVariant("x") : TVariant(1)}}});
    }
};

TEST_F(SchoolTables, NewTablesHaveTheirFieldsKindsWidthsAndTags) {
    CreaTablas(NombreBaseDatos);
    const std::map<std::string, int> campos = {
        {"nomasg", 4}, {"cursos", 38}, {"grupos", 8},  {"prof", 4},     {"aulas", 4},     {"asigcur", 43},
        {"alum", 48},  {"tipos", 25},  {"tipos2", 30}, {"tipgrup", 67}, {"tipgrup2", 71}, {"conex", 8}};
    int descendentes = 0;
    for (const auto& d : TablasEscolares()) {
        TTempTable t = OpenTempTable(NombreBaseDatos, d.Nombre);
        ASSERT_EQ(t->FieldCount(), campos.at(d.Nombre)) << d.Nombre;
        for (int i = 0; i < t->FieldCount(); ++i) {
            TField* f = t->Fields()->Fields(i);
            const TCampoEscolar& c = d.Campos[size_t(i)];
            EXPECT_EQ(f->FieldName(), c.Nombre) << d.Nombre;
            if (c.Tipo == ftString) {
                EXPECT_EQ(f->DataType(), ftString) << c.Nombre;
                EXPECT_EQ(f->Size(), c.Ancho) << c.Nombre;
            } else if (c.Tipo == ftSmallint || c.Tipo == ftFloat) {
                EXPECT_TRUE(EsNumero(f->DataType())) << c.Nombre;
            } else {
                EXPECT_EQ(f->DataType(), c.Tipo) << c.Nombre;
            }
        }
        t->UpdateIndexDefs();
        ASSERT_EQ(size_t(t->IndexDefs()->Count()), d.Etiquetas.size()) << d.Nombre;
        for (size_t k = 0; k < d.Etiquetas.size(); ++k) {
            TIndexDef* x = t->IndexDefs()->Items(int(k));
            EXPECT_EQ(x->Name(), d.Etiquetas[k]);
            EXPECT_EQ(x->Fields(), d.Etiquetas[k]);
            descendentes += x->Options().Contains(ixDescending);
        }
    }
    EXPECT_EQ(descendentes, 5);
    // Slots interleave; the working texts take the widest character field.
    TTempTable alum = OpenTempTable(NombreBaseDatos, "alum");
    EXPECT_EQ(alum->Fields()->Fields(8)->FieldName(), "ASIG1");
    EXPECT_EQ(alum->Fields()->Fields(9)->FieldName(), "DIV1");
    EXPECT_EQ(alum->Fields()->Fields(10)->FieldName(), "ASIG2");
    TTempTable tipgrup = OpenTempTable(NombreBaseDatos, "tipgrup");
    EXPECT_EQ(tipgrup->Fields()->Fields(7)->FieldName(), "ASIG1");
    EXPECT_EQ(tipgrup->Fields()->Fields(8)->FieldName(), "DIV1");
    EXPECT_EQ(tipgrup->Fields()->Fields(9)->FieldName(), "CON1");
    EXPECT_EQ(OpenTempTable(NombreBaseDatos, "tipos2")->FieldByName("ASIGSCUCOL")->Size(), 254);
    EXPECT_TRUE(FileExists(AnsiString(Datos) + "\\tipgrup2.dbt"));
}

TEST_F(SchoolTables, DescendingTagsListTheLargestFirst) {
    CreaTablasNuevas(NombreBaseDatos);
    Anade(NombreBaseDatos, "tipos", {{{"NALUM", 3}}, {{"NALUM", 12}}, {{"NALUM", 7}}});
    Anade(NombreBaseDatos, "asigcur", {{{"CONTADOR", 1}}, {{"CONTADOR", 40}}, {{"CONTADOR", 9}}});
    EXPECT_EQ(Columna(NombreBaseDatos, "tipos", "NALUM", "NALUM"),
              (std::vector<std::string>{"12", "7", "3"}));
    EXPECT_EQ(Columna(NombreBaseDatos, "asigcur", "CONTADOR", "CONTADOR"),
              (std::vector<std::string>{"40", "9", "1"}));
}

struct TCasoCreaTablas {
    const char* Nombre;
    // Changes the folder (whose twelve tables hold one row each) before CreaTablas runs again.
    std::function<void(const std::filesystem::path& Carpeta)> Prepara;
    std::vector<const char*> Pierden;  // stored tables made anew, empty
    const char* Aviso;                 // a piece of what the user is told, "" for nothing
    bool Aparta;                       // the lost table's former data file is kept as .dbf.bak
    // Damage a look found: told in a box before anything is done on it.
    bool Danada = false;
};

TEST_F(SchoolTables, CreaTablasKeepsStoredRowsEmptiesWorkingTablesAndRecreatesOnlyLostData) {
    namespace fs = std::filesystem;
    const TCasoCreaTablas casos[] = {
        {"all twelve there", [](const fs::path&) {}, {}, "", false},
        {"index of alum lost", [](const fs::path& c) { fs::remove(c / "alum.mdx"); }, {}, "", false},
        {"data of alum lost",
         [](const fs::path& c) { fs::remove(c / "alum.dbf"); },
         {"alum"},
         "No estaba la tabla alum: se ha creado vac\xED"
         "a.",
         false},
        {"data of two tables lost",
         [](const fs::path& c) {
             fs::remove(c / "prof.dbf");
             fs::remove(c / "aulas.dbf");
         },
         {"prof", "aulas"},
         "No estaban las tablas prof y aulas: se han creado vac\xED"
         "as.",
         false},
        {"data of alum damaged",
         [](const fs::path& c) { fs::resize_file(c / "alum.dbf", 40); },
         {"alum"},
         "La tabla alum estaba da\xF1"
         "ada. Se ha creado vac\xED"
         "a y el fichero anterior se ha guardado como "
         "alum.dbf.bak.",
         true,
         true},
        {"the subject names' file copied over alum",
         [](const fs::path& c) {
             fs::copy_file(c / "nomasg.dbf", c / "alum.dbf", fs::copy_options::overwrite_existing);
         },
         {"alum"},
         "La tabla alum no tiene los campos que le corresponden (le falta el campo EXPED)",
         true},
        // Every field of tipos is in tipos2: only the fields left over tell them apart.
        {"the working subtypes' file copied over tipos",
         [](const fs::path& c) {
             fs::copy_file(c / "tipos2.dbf", c / "tipos.dbf", fs::copy_options::overwrite_existing);
         },
         {"tipos"},
         "La tabla tipos tiene los campos de la tabla tipos2, no los suyos. Se ha creado vac\xED"
         "a y el fichero anterior se ha guardado como tipos.dbf.bak.",
         true},
        {"names too narrow",
         [](const fs::path&) {
             CreaConOtroDiseno("alum", [](auto& c) { CambiaCampo(c, "NOMBRE", ftString, 40); });
         },
         {"alum"},
         "(el campo NOMBRE es C 40 y debe ser C 50)",
         true},
        {"hours without decimals",
         [](const fs::path&) {
             CreaConOtroDiseno("asigcur", [](auto& c) { CambiaCampo(c, "HORAS", ftSmallint, 0); });
         },
         {"asigcur"},
         "(el campo HORAS es N 6 y debe ser N 20,4)",
         true},
        {"the same fields in another order",
         [](const fs::path&) {
             CreaConOtroDiseno("alum", [](auto& c) { std::reverse(c.begin(), c.end()); });
         },
         {},
         "",
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        for (const auto& e : fs::directory_iterator(Maquina(Datos))) fs::remove(e.path());
        CreaTablasNuevas(NombreBaseDatos);
        LlenaTodas();
        caso.Prepara(Maquina(Datos));
        std::map<std::string, uintmax_t> antes;
        for (const char* t : caso.Pierden)
            if (fs::exists(Maquina(Datos) / (std::string(t) + ".dbf")))
                antes[t] = fs::file_size(Maquina(Datos) / (std::string(t) + ".dbf"));
        size_t avisos = Dialogs.Asked().size();

        const AnsiString detenida = Abre();

        // A table set aside stops the opening, which tells it; a missing
        // one is told in a box, and the opening goes on.
        EXPECT_EQ(!detenida.empty(), caso.Aparta) << detenida;
        std::vector<AnsiString> textos = Dialogs.Texts();
        textos.erase(textos.begin(), textos.begin() + long(avisos));
        if (caso.Danada) {
            ASSERT_FALSE(textos.empty());
            EXPECT_EQ(textos.front().rfind("El fichero de la tabla alum no se puede leer: puede que", 0), 0u)
                << textos.front();
            textos.erase(textos.begin());
        }
        if (!detenida.empty()) textos.push_back(detenida);
        ASSERT_EQ(textos.size(), *caso.Aviso ? 1u : 0u);
        if (*caso.Aviso) {
            EXPECT_NE(textos.back().find(caso.Aviso), std::string::npos) << textos.back();
        }
        if (Dialogs.Asked().size() > avisos) {
            EXPECT_EQ(Dialogs.Asked().back().Caption, TituloAtencion);
        }
        // The types screen's work (tipos2, tipgrup2, conex) starts empty;
        // every other table keeps its row.
        for (const auto& t : TablasEscolares()) {
            TTempTable x = OpenTempTable(NombreBaseDatos, t.Nombre);
            EXPECT_EQ(x->FieldCount(), int(t.Campos.size())) << t.Nombre;
            bool pierde = std::find_if(caso.Pierden.begin(), caso.Pierden.end(), [&](const char* p) {
                              return AnsiString(p) == t.Nombre;
                          }) != caso.Pierden.end();
            const AnsiString nombre = t.Nombre;
            const bool deTrabajo = nombre == "tipos2" || nombre == "tipgrup2" || nombre == "conex";
            EXPECT_EQ(x->RecordCount(), deTrabajo || pierde ? 0 : 1) << t.Nombre;
        }
        for (const char* t : caso.Pierden) {
            fs::path bak = Maquina(Datos) / (std::string(t) + ".dbf.bak");
            EXPECT_EQ(fs::exists(bak), caso.Aparta) << t;
            if (caso.Aparta) {
                EXPECT_EQ(fs::file_size(bak), antes.at(t)) << t;
            }
        }
        // The index of a table that kept its rows serves again.
        bool alumPierde = std::find_if(caso.Pierden.begin(), caso.Pierden.end(), [](const char* p) {
                              return AnsiString(p) == "alum";
                          }) != caso.Pierden.end();
        Anade(NombreBaseDatos, "alum", {{{"NOMBRE", "Zapata"}}, {{"NOMBRE", "Arroyo"}}});
        std::vector<std::string> nombres = Columna(NombreBaseDatos, "alum", "NOMBRE", "NOMBRE");
        EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end()));
        EXPECT_EQ(nombres.size(), alumPierde ? 2u : 3u);
    }
}

// Why a screen's tables cannot be shown: only the tables named are looked
// at, by their names in any letter case (as a screen's table gives them:
// "NomAsg"), and with none named every table of the folder is.
TEST_F(SchoolTables, TheFieldsThatDoNotServeAreLookedForInTheTablesNamedInAnyLetterCase) {
    namespace fs = std::filesystem;
    CreaTablasNuevas(NombreBaseDatos);
    fs::copy_file(Maquina(Datos) / "aulas.dbf", Maquina(Datos) / "nomasg.dbf",
                  fs::copy_options::overwrite_existing);
    const AnsiString falta =
        "La tabla nomasg no tiene los campos que le corresponden (le falta el campo ABREV8).";
    const struct {
        std::vector<AnsiString> Tablas;
        AnsiString Dice;
    } casos[] = {
        {{}, falta},
        {{"nomasg"}, falta},
        {{"NomAsg"}, falta},
        {{"prof", "NOMASG"}, falta},
        {{"prof", "aulas"}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Tablas.empty() ? AnsiString("none named") : c.Tablas.back());
        EXPECT_EQ(CamposQueNoSirven(NombreBaseDatos, c.Tablas), c.Dice);
    }
}

// Another dBase program adds, removes or retypes a field of the students'
// table: the file is sound, so the user is told what differs from the
// table's layout, never that the table was damaged (python3-dbf changes the
// file in place and keeps the mark our header carries; Perl XBase writes a
// new file without it, nor the flag of its index). A layout that still holds
// every field of the table's own (a field added, or added and removed
// again) keeps every row and its tags, without a word.
TEST_F(SchoolTables, ALayoutAnotherProgramChangedIsToldByWhatDiffersNeverAsDamage) {
    for (const char* escritor : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(escritor), escritor);
    namespace fs = std::filesystem;
    struct TCaso {
        const char* Nombre;
        std::vector<std::string> Cambios;
        const char* Diferencia;  // "" when the layout is the table's again
    };
    const TCaso casos[] = {
        {"a field added", {"add:EXTRA C 10"}, ""},
        {"a field removed", {"drop:OPCION"}, "le falta el campo OPCION"},
        {"a field added, one of ours removed", {"add:EXTRA C 10", "drop:OPCION"}, "le falta el campo OPCION"},
        {"a field's type changed", {"retype:REPITE C 1"}, "el campo REPITE es C 1 y debe ser L 1"},
        {"a field added and removed again", {"add:EXTRA C 10", "drop:EXTRA"}, ""},
    };
    for (const char* escritor : OtherWriters)
        for (const TCaso& caso : casos) {
            SCOPED_TRACE(std::string(escritor) + ", " + caso.Nombre);
            for (const auto& e : fs::directory_iterator(Maquina(Datos))) fs::remove_all(e.path());
            CreaTablasNuevas(NombreBaseDatos);
            std::vector<TFilaIntercambio> alumnos;
            for (int i = 1; i <= 12; ++i)
                alumnos.push_back(
                    {{"N", i}, {"NOMBRE", "Alumno " + std::to_string(100 - i)}, {"TNC", "DESO4"}});
            Anade(NombreBaseDatos, "alum", alumnos);
            const fs::path alum = Maquina(Datos) / "alum.dbf";
            std::string dijo;
            ASSERT_EQ(OtherWriterChangesLayout(escritor, alum.string(), caso.Cambios, dijo), 0) << dijo;
            const std::string escrito = ReadBytes(alum);
            const size_t avisos = Dialogs.Asked().size();

            const AnsiString detenida = Abre();

            EXPECT_EQ(Dialogs.Asked().size(), avisos) << Dialogs.Texts().back();
            EXPECT_EQ(detenida.find("da\xF1"), std::string::npos) << detenida;
            if (*caso.Diferencia) {
                EXPECT_EQ(detenida,
                          "La tabla alum no tiene los campos que le corresponden (" +
                              AnsiString(caso.Diferencia) +
                              "). Se ha creado vac\xED"
                              "a y el fichero anterior se ha guardado como alum.dbf.bak.\n\nNo se ha "
                              "abierto la carpeta C:\\PROG\\datos: vuelva a abrirla para trabajar con "
                              "las tablas tal como han quedado.");
                EXPECT_EQ(ReadBytes(Maquina(Datos) / "alum.dbf.bak"), escrito);
                EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 0);
            } else {
                EXPECT_EQ(detenida, "");
                EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 12);
            }
            // The table serves: a new row, the name tag in order, the index whole.
            Anade(NombreBaseDatos, "alum", {{{"N", 13}, {"NOMBRE", "Alumno 00"}}});
            const std::vector<std::string> nombres = Columna(NombreBaseDatos, "alum", "NOMBRE", "NOMBRE");
            EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end()));
            EXPECT_EQ(nombres.size(), *caso.Diferencia ? 1u : 13u);
            EXPECT_EQ(TDbfTable::Open(alum.string())->CheckTags(), std::vector<AnsiString>{});
        }
}

// A students' table damaged only at the end of its file keeps every whole
// row its header counts when the folder opens: once the user has been told
// of the damage, the rows it keeps go into a new file, which ends after
// them, its former file kept as alum.dbf.bak, and the opening stops telling
// how many rows it kept. A header that counts fewer rows than
// the file holds whole keeps those it counts: the records past them are no
// rows. Only a header that cannot be read makes the table anew, empty.
TEST_F(SchoolTables, ATableDamagedAtItsEndKeepsEveryWholeRowItsHeaderCounts) {
    namespace fs = std::filesystem;
    const fs::path dbf = Maquina(Datos) / "alum.dbf";
    struct TCaso {
        const char* Nombre;
        std::function<void(std::string& Bytes, size_t Cabecera, size_t Registro)> Dana;
        int Filas;          // kept, of 540
        const char* Aviso;  // a piece of what the user is told
    };
    auto cuenta = [](std::string& B, uint32_t N) {
        for (int i = 0; i < 4; ++i) B[4 + size_t(i)] = char(N >> (8 * i));
    };
    const TCaso casos[] = {
        {"700 bytes cut off", [](std::string& B, size_t, size_t) { B.resize(B.size() - 700); }, 536,
         "La tabla alum ten\xED"
         "a da\xF1"
         "ado el final de su fichero: se han conservado sus 536 filas enteras y el fichero anterior se ha "
         "guardado como alum.dbf.bak."},
        {"a count 10 above", [&](std::string& B, size_t, size_t) { cuenta(B, 550); }, 540,
         "se han conservado sus 540 filas enteras"},
        {"a count 5 below", [&](std::string& B, size_t, size_t) { cuenta(B, 535); }, 535,
         "se han conservado sus 535 filas enteras"},
        {"a part of a record after the last, with no end mark",
         [](std::string& B, size_t, size_t R) {
             B.pop_back();
             B += " " + std::string(R / 3, 'x');
         },
         540, "se han conservado sus 540 filas enteras"},
        {"cut inside the first row", [](std::string& B, size_t C, size_t) { B.resize(C + 20); }, 0,
         "no quedaba ninguna fila entera"},
        {"cut inside the header", [](std::string& B, size_t C, size_t) { B.resize(C - 40); }, 0,
         "La tabla alum estaba da\xF1"
         "ada. Se ha creado vac\xED"
         "a"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        for (const auto& e : fs::directory_iterator(Maquina(Datos))) fs::remove(e.path());
        CreaTablasNuevas(NombreBaseDatos);
        {
            auto t = TDbfTable::Open(dbf.string());
            std::vector<char> fila(size_t(t->RecordLength()));
            for (int n = 1; n <= 540; ++n) {
                t->BlankRecord(fila.data());
                t->SetNumber(fila.data(), t->FieldIndex("N"), n);
                t->SetText(fila.data(), t->FieldIndex("NOMBRE"), "Alumno " + std::to_string(n));
                t->Append(fila.data());
            }
        }
        std::string bytes = ReadBytes(dbf);
        const size_t cabecera = TableHeaderLength(bytes);
        const size_t registro = TableRecordLength(bytes);
        caso.Dana(bytes, cabecera, registro);
        Escribe(dbf, bytes);
        const size_t avisos = Dialogs.Asked().size();

        const AnsiString detenida = Abre();

        // Told first, in a box: the damage may be another program's write under way.
        ASSERT_EQ(Dialogs.Asked().size(), avisos + 1);
        EXPECT_NE(Dialogs.Texts().back().find(": puede que otro programa lo est\xE9 copiando"),
                  std::string::npos)
            << Dialogs.Texts().back();
        EXPECT_NE(detenida.find(caso.Aviso), std::string::npos) << detenida;
        EXPECT_EQ(ReadBytes(dbf.string() + ".bak"), bytes);
        std::vector<std::string> esperadas;
        for (int n = 1; n <= caso.Filas; ++n) esperadas.push_back("Alumno " + std::to_string(n));
        EXPECT_EQ(Columna(NombreBaseDatos, "alum", "NOMBRE"), esperadas);
        EXPECT_EQ(fs::file_size(dbf), cabecera + size_t(caso.Filas) * registro + 1) << "cut after its rows";
        // The mended table takes rows and keeps its tags whole.
        Anade(NombreBaseDatos, "alum", {{{"N", 999}, {"NOMBRE", "Zapata"}}});
        EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), caso.Filas + 1);
        EXPECT_EQ(TDbfTable::Open(dbf.string())->CheckTags(), std::vector<AnsiString>{});
    }
}

// Another program of ours is typing students in when the folder opens and
// the students' table looks damaged (its end cut inside a row, or a field
// of its header not the layout's): the table is neither copied, mended nor
// set aside, since that program holds it; the opening stops and says so.
TEST_F(SchoolTables, ATableAnotherProgramHoldsIsNeitherMendedNorSetAside) {
    namespace fs = std::filesystem;
    struct TCaso {
        const char* Nombre;
        std::function<void(std::string& Bytes)> Dana;
    };
    const TCaso casos[] = {
        {"its end cut inside a row", [](std::string& B) { B.resize(B.size() - 30); }},
        {"a field renamed in its header",
         [](std::string& B) { B.replace(B.find(std::string("EXPED\0", 6)), 5, "EXPEX"); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        for (const auto& e : fs::directory_iterator(Maquina(Datos))) fs::remove(e.path());
        CreaTablasNuevas(NombreBaseDatos);
        Anade(NombreBaseDatos, "alum", {{{"EXPED", "1"}}, {{"EXPED", "2"}}});
        TPeer otro([](TPeer& P) {
            TTempTable alum = OpenTempTable(Datos, "alum");
            alum->Append();
            alum->FieldByName("EXPED")->SetAsString("3");
            alum->Post();
            P.Say("escribiendo");
            P.Hear();
        });
        ASSERT_EQ(otro.Hear(), "escribiendo");
        const fs::path dbf = Maquina(Datos) / "alum.dbf";
        std::string bytes = ReadBytes(dbf);
        caso.Dana(bytes);
        Escribe(dbf, bytes);
        const size_t avisos = Dialogs.Asked().size();

        EXPECT_EQ(Abre(),
                  "Otro programa est\xE1 escribiendo la tabla alum en este momento: no se ha abierto la "
                  "carpeta C:\\PROG\\datos. Vuelva a abrirla dentro de un momento, cuando haya terminado.");

        EXPECT_EQ(Dialogs.Asked().size(), avisos);
        EXPECT_EQ(ReadBytes(dbf), bytes);
        for (const auto& e : fs::directory_iterator(Maquina(Datos)))
            EXPECT_EQ(e.path().string().find(".bak"), std::string::npos) << e.path();
        otro.Say("fin");
        EXPECT_EQ(otro.Finish(), 0);
    }
}

// The opening keeps the file of a damaged students' table aside, under the
// first name nothing has (alum.dbf.bak), as it mends the table or makes it
// anew; in the moment between its choice of that name and its move,
// another program writes a file of that very name. That file stays as the
// other program wrote it; the table's file goes to the next name
// (alum.dbf.2.bak), whole, and the opening names that one. A table made
// anew sends its index aside with it, under that same number.
TEST_F(SchoolTables, AFileAnotherProgramWritesUnderTheNameOfTheCopyAsideStays) {
    namespace fs = std::filesystem;
    const fs::path dbf = Maquina(Datos) / "alum.dbf";
    struct TCaso {
        const char* Nombre;
        std::function<void()> Dana;
        const char* Aviso;
        const char* Indice;  // where the index went aside, null where it stays
    };
    const TCaso casos[] = {
        {"its end cut inside a row", [&] { fs::resize_file(dbf, fs::file_size(dbf) - 30); },
         "se han conservado sus 2 filas enteras y el fichero anterior se ha guardado como alum.dbf.2.bak.",
         nullptr},
        {"a field of another width",
         [] { CreaConOtroDiseno("alum", [](auto& c) { CambiaCampo(c, "NOMBRE", ftString, 40); }); },
         "Se ha creado vac\xED"
         "a y el fichero anterior se ha guardado como alum.dbf.2.bak.",
         "alum.mdx.2.bak"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        for (const auto& e : fs::directory_iterator(Maquina(Datos))) fs::remove(e.path());
        CreaTablasNuevas(NombreBaseDatos);
        Anade(NombreBaseDatos, "alum", {{{"EXPED", "1"}}, {{"EXPED", "2"}}, {{"EXPED", "3"}}});
        caso.Dana();
        const std::string antes = ReadBytes(dbf);
        TAntesDeOcupar ficheros;
        ficheros.Es = [](const std::string& Ruta) { return Ruta.ends_with(".bak"); };
        ficheros.Hook = [](const std::string& Nombre) { Escribe(Nombre, "de otro programa"); };

        const AnsiString detenida = Abre(&ficheros);

        ASSERT_FALSE(ficheros.Hook) << "no file went aside";
        EXPECT_NE(detenida.find(caso.Aviso), std::string::npos) << detenida;
        EXPECT_EQ(ReadBytes(Maquina(Datos) / "alum.dbf.bak"), "de otro programa");
        EXPECT_TRUE(ReadBytes(Maquina(Datos) / "alum.dbf.2.bak") == antes) << "the table's file, aside";
        EXPECT_FALSE(fs::exists(Maquina(Datos) / "alum.mdx.bak"));
        if (caso.Indice) {
            EXPECT_TRUE(fs::exists(Maquina(Datos) / caso.Indice));
        }
    }
}

// A students' table another dBase program made with notes of its own (a
// memo field, its memo file beside it) lacks fields of its layout: the
// opening sets it aside and makes it anew, empty. Its memo file goes aside
// with it, under the same number (alum.dbt.bak), and the opening says so:
// put back under their names, the two files are the table python3-dbf
// wrote, every note read.
TEST_F(SchoolTables, ATableSetAsideKeepsItsNotesWithIt) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    namespace fs = std::filesystem;
    const fs::path carpeta = Maquina(Datos);
    for (const auto& e : fs::directory_iterator(carpeta)) fs::remove(e.path());
    CreaTablasNuevas(NombreBaseDatos);
    const char* script =
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1], 'N N(6,0); EXPED C(20); NOMBRE C(50); NOTAS M', "
        "dbf_type='db3')\n"
        "t.open(dbf.READ_WRITE)\n"
        "t.append({'n': 1, 'exped': '71', 'nombre': 'Ana', 'notas': 'viene de otro centro'})\n"
        "t.append({'n': 2, 'exped': '72', 'nombre': 'Blas', 'notas': 'repite curso'})\n"
        "t.close()\n";
    NewTempTable(NombreBaseDatos, "alum")->DeleteTable();
    std::string dicho;
    ASSERT_EQ(RunCommand("(" + PythonWith("dbf") + " -c " + ShellWord(script) + " " +
                             ShellWord((carpeta / "alum.dbf").string()) + " 2>&1)",
                         dicho),
              0)
        << dicho;
    const std::string dbf = ReadBytes(carpeta / "alum.dbf"), dbt = ReadBytes(carpeta / "alum.dbt");

    const AnsiString detenida = Abre();

    EXPECT_NE(
        detenida.find("La tabla alum no tiene los campos que le corresponden (le falta el campo GRUPO). Se "
                      "ha creado vac\xED"
                      "a y el fichero anterior se ha guardado como alum.dbf.bak (y sus memos como "
                      "alum.dbt.bak)."),
        std::string::npos)
        << detenida;
    EXPECT_EQ(Cuenta(NombreBaseDatos, "alum"), 0);
    EXPECT_TRUE(ReadBytes(carpeta / "alum.dbf.bak") == dbf);
    EXPECT_TRUE(ReadBytes(carpeta / "alum.dbt.bak") == dbt);
    const fs::path puesta = carpeta / "puesta";
    fs::create_directories(puesta);
    fs::copy_file(carpeta / "alum.dbf.bak", puesta / "alum.dbf");
    fs::copy_file(carpeta / "alum.dbt.bak", puesta / "alum.dbt");
    std::string leidas;
    EXPECT_EQ(OtherWriterReads("python3-dbf", (puesta / "alum.dbf").string(), {"EXPED", "NOTAS"}, leidas), 0)
        << leidas;
    EXPECT_EQ(leidas, "71|viene de otro centro\n72|repite curso\n");
}

TEST_F(SchoolTables, CourseFilterNamesExactlyItsKeyEvenWithApostrophesOrStars) {
    CreaTablasNuevas(NombreBaseDatos);
    Anade(NombreBaseDatos, "alum",
          {{{"TNC", "DESO1"}}, {{"TNC", "O'N1"}}, {{"TNC", "DES*"}}, {{"TNC", "DESO2"}}, {{"TNC", "O'N1"}}});
    EXPECT_EQ(ClaveCurso("D", "ESO", "1"), "DESO1");
    for (const char* clave : {"O'N1", "DES*", "DESO1", "NADA"}) {
        TTempTable t = NewTempTable(NombreBaseDatos, "alum");
        FiltraPorCurso(*t, clave);
        t->Open();
        int filas = 0;
        for (t->First(); !t->Eof(); t->Next()) {
            EXPECT_EQ(t->FieldByName("TNC")->AsString(), clave);
            ++filas;
        }
        EXPECT_EQ(filas, AnsiString(clave) == "O'N1" ? 2 : AnsiString(clave) == "NADA" ? 0 : 1) << clave;
    }
}
