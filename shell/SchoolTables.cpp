#include "shell/SchoolTables.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "organizer/TablasTipos.h"
#include "platform/db/Database.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"

namespace {

TCampoEscolar TextoEscolar(const AnsiString& Nombre, int Ancho) { return {Nombre, ftString, Ancho}; }
TCampoEscolar Numero(const AnsiString& Nombre) { return {Nombre, ftSmallint, 0}; }
TCampoEscolar Logico(const AnsiString& Nombre) { return {Nombre, ftBoolean, 0}; }

// The thirty per-group limits of a course or of a subject of a course.
void AnadeMaximosPorGrupo(std::vector<TCampoEscolar>& Campos) {
    for (const auto& n : Numerados("NMAXAL", MaximosGrupo)) Campos.push_back(Numero(n));
}

// Subject slots: ASIGn, then DIVn when Divisiones, then CONn when Conexiones.
void AnadeHuecos(std::vector<TCampoEscolar>& Campos, bool Divisiones, bool Conexiones) {
    std::vector<AnsiString> asig = Numerados("ASIG", HuecosAsignatura),
                            div = Numerados("DIV", HuecosAsignatura),
                            con = Numerados("CON", HuecosAsignatura);
    for (size_t i = 0; i < asig.size(); ++i) {
        Campos.push_back(TextoEscolar(asig[i], 4));
        if (Divisiones) Campos.push_back(TextoEscolar(div[i], 1));
        if (Conexiones) Campos.push_back(TextoEscolar(con[i], 3));
    }
}

std::vector<TTablaEscolar> Disenos() {
    std::vector<TTablaEscolar> t;

    t.push_back(
        {"nomasg",
         {Numero("N"), TextoEscolar("ABREV", 4), TextoEscolar("ABREV8", 8), TextoEscolar("NOMBRE", 40)},
         {"N", "ABREV"}});

    TTablaEscolar cursos{"cursos",
                         {Numero("N"), TextoEscolar("ABREV", 3), TextoEscolar("TURNO", 1),
                          TextoEscolar("NIVEL", 5), TextoEscolar("CURSO", 3), TextoEscolar("TNC", 9),
                          Numero("NGRUP"), Numero("MAXALUM")},
                         {"N", "TNC", "ABREV"}};
    AnadeMaximosPorGrupo(cursos.Campos);
    t.push_back(cursos);

    t.push_back({"grupos",
                 {Numero("N"), TextoEscolar("ABREV", 4), TextoEscolar("TURNO", 1), TextoEscolar("NIVEL", 5),
                  TextoEscolar("CURSO", 3), TextoEscolar("GRUPO", 1), TextoEscolar("TNC", 9),
                  TextoEscolar("TNCG", 11)},
                 {"N", "TNC", "TNCG"}});
    t.push_back(
        {"prof",
         {Numero("N"), TextoEscolar("ABREV", 4), TextoEscolar("NOMBRE", 40), TextoEscolar("DEPART", 40)},
         {"N", "ABREV"}});
    t.push_back(
        {"aulas",
         {Numero("N"), TextoEscolar("ABREV", 4), TextoEscolar("NOMBRE", 40), TextoEscolar("EDIFICIO", 1)},
         {"N", "ABREV"}});

    TTablaEscolar asigcur{"asigcur",
                          {Numero("N"),
                           TextoEscolar("TNC", 9),
                           TextoEscolar("ASIG", 4),
                           {"HORAS", ftFloat, 0},
                           Logico("CUENTA"),
                           Logico("MOSTRAR"),
                           Numero("CONTADOR"),
                           Numero("NDIV"),
                           Numero("MAXALUM"),
                           Numero("NPROF"),
                           Numero("BLOPT"),
                           Numero("NASALUM"),
                           Numero("TIPO")},
                          {"N", "TNC", "ASIG", "CONTADOR"}};
    AnadeMaximosPorGrupo(asigcur.Campos);
    t.push_back(asigcur);

    TTablaEscolar alum{"alum",
                       {Numero("N"), TextoEscolar("EXPED", 20), TextoEscolar("NOMBRE", 50),
                        TextoEscolar("GRUPO", 2), TextoEscolar("TNC", 9), TextoEscolar("OPCION", 1),
                        Logico("REPITE"), Logico("ANULAR")},
                       {"N", "EXPED", "NOMBRE", "TNC"}};
    AnadeHuecos(alum.Campos, true, false);
    t.push_back(alum);

    const std::vector<TCampoEscolar> cabezaTipos = {Numero("N"), Numero("NALUM"), TextoEscolar("TNC", 9),
                                                    TextoEscolar("OPCION", 1), Logico("REPITE")};
    TTablaEscolar tipos{"tipos", cabezaTipos, {"N", "TNC", "NALUM"}};
    AnadeHuecos(tipos.Campos, false, false);
    t.push_back(tipos);

    TTablaEscolar tipos2{"tipos2", cabezaTipos, {"N", "TNC", "NALUM"}, true};
    for (const char* n : {"ASIGS", "ASIGSCOL", "ASIGSCU", "ASIGSCUCOL"})
        tipos2.Campos.push_back(TextoEscolar(n, 254));
    tipos2.Campos.push_back(Logico("SELEC"));
    AnadeHuecos(tipos2.Campos, false, false);
    t.push_back(tipos2);

    const std::vector<TCampoEscolar> cabezaTipGrup = {Numero("N"),
                                                      Numero("NALUM"),
                                                      TextoEscolar("TNC", 9),
                                                      TextoEscolar("TNCG", 11),
                                                      TextoEscolar("GRUPO", 2),
                                                      TextoEscolar("OPCION", 1),
                                                      Logico("REPITE")};
    TTablaEscolar tipgrup{"tipgrup", cabezaTipGrup, {"N", "TNC", "TNCG", "NALUM"}};
    AnadeHuecos(tipgrup.Campos, true, true);
    t.push_back(tipgrup);

    TTablaEscolar tipgrup2{"tipgrup2", cabezaTipGrup, {"N", "TNC", "TNCG", "NALUM"}, true};
    for (const char* n : {"ASIGSDCM", "ASIGSDCM1", "ASIGSDCM2", "ASIGSDCM3"})
        tipgrup2.Campos.push_back({n, ftMemo, 0});
    AnadeHuecos(tipgrup2.Campos, true, true);
    t.push_back(tipgrup2);

    t.push_back({"conex",
                 {TextoEscolar("TNC", 9), TextoEscolar("TNCCON", 12), TextoEscolar("CON", 3),
                  TextoEscolar("GRUPO", 2), TextoEscolar("ASIGDIV", 6), Numero("NALUM1"), Numero("NALUM2"),
                  Numero("NCON")},
                 {"TNC", "TNCCON"},
                 true});
    return t;
}

// The kind of the engine our layouts ask for; the engine decides its width.
TDbfKind ClaseDbf(TFieldType Tipo) {
    switch (Tipo) {
    case ftSmallint: return TDbfKind::SmallInt;
    case ftFloat: return TDbfKind::Float;
    case ftBoolean: return TDbfKind::Boolean;
    case ftMemo: return TDbfKind::Memo;
    default: return TDbfKind::String;
    }
}

AnsiString DescribeCampo(char Tipo, int Ancho, int Decimales) {
    AnsiString d = AnsiString(1, Tipo) + " " + IntToStr(Ancho);
    return Decimales ? d + "," + IntToStr(Decimales) : d;
}

// The first field of the layout that the stored fields lack or hold in
// another type or width, told; "" when they hold every one. Their order is
// free, since every reader takes fields by name.
AnsiString FaltaDelDiseno(const std::vector<TDbfFieldDef>& Campos, const TTablaEscolar& Diseno) {
    for (const auto& c : Diseno.Campos) {
        auto f = std::find_if(Campos.begin(), Campos.end(),
                              [&](const TDbfFieldDef& F) { return SameText(F.Name, c.Nombre); });
        if (f == Campos.end()) return "le falta el campo " + c.Nombre;
        TDbfFieldSpec e = DbfFieldSpecFor(c.Nombre, ClaseDbf(c.Tipo), c.Ancho);
        // dBase readers take F for N: both are numbers written as digits.
        char tipo = f->Type == 'F' ? 'N' : f->Type;
        if (tipo != e.Type || f->Length != e.Length || f->Decimals != e.Decimals)
            return "el campo " + c.Nombre + " es " + DescribeCampo(f->Type, f->Length, f->Decimals) +
                   " y debe ser " + DescribeCampo(e.Type, e.Length, e.Decimals);
    }
    return {};
}

// Why the stored fields cannot serve as the table's, or "" when they can:
// every field of the layout is there, of its type and width. Fields of the
// table's own besides (another dBase program added one) are kept and left
// alone: nothing of ours reads or writes them, and every row keeps their
// values. Only a file that holds exactly the fields of another of the
// twelve tables is that table's, copied over this one.
AnsiString DiferenciaDeDiseno(const std::vector<TDbfFieldDef>& Campos, const TTablaEscolar& Diseno) {
    AnsiString falta = FaltaDelDiseno(Campos, Diseno);
    if (!falta.empty()) return "no tiene los campos que le corresponden (" + falta + ")";
    for (const auto& otra : TablasEscolares())
        if (&otra != &Diseno && otra.Campos.size() == Campos.size() && FaltaDelDiseno(Campos, otra).empty())
            return "tiene los campos de la tabla " + AnsiString(otra.Nombre) + ", no los suyos";
    return {};
}

const AnsiString Danada = "estaba da\xF1"
                          "ada";
const AnsiString FinalDanado = "ten\xED"
                               "a da\xF1"
                               "ado el final de su fichero";

// The name the N-th copy of a file kept aside takes beside it:
// "<file>.bak", then "<file>.2.bak", "<file>.3.bak" ...
std::string NombreAparte(const std::string& Fichero, int N) {
    return Fichero + (N == 1 ? std::string(".bak") : "." + std::to_string(N) + ".bak");
}

// Whether something has the name Ruta: a file (in any letter case), a
// folder, a link that leads nowhere.
bool NombreOcupado(const std::string& Ruta, TDbfFileSystem& Fs) {
    std::error_code ec;
    return Fs.Exists(Ruta) || std::filesystem::exists(std::filesystem::symlink_status(Ruta, ec)) ||
           !DbfFindOtherCase(Fs, DbfFolderOf(Ruta), DbfNameOf(Ruta)).empty();
}

// Moves files of a table (its data file first, then the memo and index
// files that go with it) out of their names, each to the name of its copy
// kept aside, under the first number none of their names has yet: no copy
// an earlier mending kept is ever written over. A move takes a name only
// where nothing has it: a file another program puts there in the moment
// between the choice and the move is left as it is, and the file takes
// the next number. Gives the names taken, in the same order.
std::vector<std::string> ApartaFicheros(const std::vector<std::string>& Ficheros, TDbfFileSystem& Fs) {
    int n = 1;
    while (std::any_of(Ficheros.begin(), Ficheros.end(),
                       [&](const std::string& F) { return NombreOcupado(NombreAparte(F, n), Fs); }))
        ++n;
    std::vector<std::string> apartados;
    for (const std::string& f : Ficheros)
        for (int m = n;; ++m) {
            const std::string nombre = NombreAparte(f, m);
            bool movido = false;
            try {
                movido = !NombreOcupado(nombre, Fs) && DbfRenameNew(Fs, f, nombre);
            } catch (const EDatabaseError&) {
                DatabaseError("No se puede apartar el fichero " + DbfShownPath(f) + ".");
            }
            if (!movido) continue;
            // The others follow the number the data file took.
            if (apartados.empty()) n = m;
            apartados.push_back(nombre);
            break;
        }
    return apartados;
}

// The data file of a table as it is now, found as the engine finds it.
std::string FicheroDeTabla(TTable& Tabla, TDbfFileSystem& Fs) {
    const std::string ruta = TDbfTable::Find(Tabla.TablePath(), &Fs);
    if (ruta.empty()) DatabaseError("No existe la tabla " + Tabla.TableName() + ".");
    return ruta;
}

// A stored table damaged only at the end of its file (cut short, or a
// header that counts more or fewer records than the file holds) keeps
// every whole record its header counts. A look under the table's claim
// measures it again first, and where it is still so, the rows it keeps go
// into a new file that takes the table's name, while the file as it was
// goes aside (Copia: its name) whole, with what a program that still has
// it open writes into it later (TDbfTable::RepairEnd). Tells how many rows
// it kept; "" where nothing was mended: the look found the table whole
// (another program's write was under way, and is over), or another
// program put a table in its name while its file was aside (Copia then
// names where that file went). Another program writing the table refuses
// the mending, and so does a header that cannot be read any more (another
// program's write landed since the look): nothing is done then.
AnsiString ReparaFinal(TTable& Tabla, TDbfFileSystem& Fs, std::string& Copia) {
    const std::string ruta = FicheroDeTabla(Tabla, Fs);
    std::optional<uint32_t> mendada;
    try {
        mendada = TDbfTable::RepairEnd(
            ruta, [&](const std::string& Antes) { Copia = ApartaFicheros({Antes}, Fs).front(); }, &Fs);
    } catch (const EDBEngineError& E) {
        if (E.ErrorCode() != dbeTableExists || Copia.empty()) throw;
        return {};
    }
    if (!mendada) return {};
    auto dbf = TDbfTable::Open(ruta, dbfReadOnly, &Fs);
    const uint32_t n = TDbfCursor(dbf).RecordCount();
    AnsiString conservadas = n == 0   ? AnsiString("no quedaba ninguna fila entera")
                             : n == 1 ? AnsiString("se ha conservado su \xFA"
                                                   "nica fila entera")
                                      : "se han conservado sus " + IntToStr(int(n)) + " filas enteras";
    return "La tabla " + Tabla.TableName() + " " + FinalDanado + ": " + conservadas +
           " y el fichero anterior se ha guardado como " + DbfNameOf(Copia) + ".";
}

// Measures the table's file (Fin) and tells why its fields cannot serve
// as the layout's ("" when they can). Fields the table holds as the layout
// asks, though another program wrote the field list again (one added, or
// added and removed) with our mark left on a header that no longer fits
// it, are taken as the table's own (AcceptStructure): the file serves as
// it is. The engine alone cannot tell such a file from one with a flipped
// byte in its field list, and refuses both; the layout tells them apart,
// for every field the program reads.
AnsiString TomaCamposDelDiseno(const std::string& Ruta, const TTablaEscolar& Diseno, TDbfTableEnd& Fin,
                               TDbfFileSystem* Fs = nullptr) {
    Fin = TDbfTable::MeasureEnd(Ruta, Fs);
    // The layout first: another dBase program that removes or changes a
    // field leaves a sound file that is not the table's.
    AnsiString diferencia = DiferenciaDeDiseno(Fin.Fields, Diseno);
    if (!diferencia.empty()) return diferencia;
    if (Fin.Rewritten) TDbfTable::AcceptStructure(Ruta, Fs);
    return {};
}

// Whether the table's fields, as a look at its file finds them now, serve
// as the layout's: false for a header that cannot be read.
bool SirveAhora(const std::string& Ruta, const TTablaEscolar& Diseno, TDbfFileSystem& Fs) {
    try {
        return DiferenciaDeDiseno(TDbfTable::MeasureEnd(Ruta, &Fs).Fields, Diseno).empty();
    } catch (const EDBEngineError& E) {
        if (E.ErrorCode() != dbeDamaged) throw;
        return false;
    }
}

// Makes the table of Diseno where no table of its name is; false, and
// the table's definitions cleared, where another program has put one there
// since the look (TTable::CreateNewTable), which is left as it is.
bool CreaDondeNoHay(TTable& Tabla, const TTablaEscolar& Diseno, TDbfFileSystem& Fs) {
    DefineTabla(Tabla, Diseno);
    try {
        Tabla.CreateNewTable(&Fs);
        return true;
    } catch (const EDBEngineError& E) {
        if (E.ErrorCode() != dbeTableExists) throw;
        Tabla.FieldDefs()->Clear();
        Tabla.IndexDefs()->Clear();
        return false;
    }
}

// The files of a table that cannot serve (its data file, with the memo
// and index files that go with it, so that its notes are kept with its
// rows) go aside under the table's claim, each to a name of its own, and
// the table is made anew, empty, while the claim still holds the file set
// aside; gives the name of the data file's copy, and Memos that of its
// memo file's ("" for none). Under the claim the file is looked at once
// more first: one whose fields serve after all (another program's write
// was half way at the look before, and is over now) is left as it is, and
// "" says so. Where another program puts a table in the freed name before
// the new one is made, that table stays, and Creada says none was made.
std::string GuardaAparte(TTable& Tabla, const TTablaEscolar& Diseno, TDbfFileSystem& Fs, bool& Creada,
                         std::string& Memos) {
    const std::string ruta = FicheroDeTabla(Tabla, Fs);
    const std::unique_ptr<TDbfFile> retenida = TDbfTable::Claim(ruta, &Fs);
    if (SirveAhora(ruta, Diseno, Fs)) return {};
    const std::string nombre = DbfNameOf(ruta), base = nombre.substr(0, nombre.rfind('.'));
    const std::string memo = DbfFindFile(Fs, DbfFolderOf(ruta), base + ".dbt");
    const std::string indice = DbfFindFile(Fs, DbfFolderOf(ruta), base + ".mdx");
    std::vector<std::string> ficheros = {ruta};
    for (const std::string& f : {memo, indice})
        if (!f.empty()) ficheros.push_back(f);
    const std::vector<std::string> copias = ApartaFicheros(ficheros, Fs);
    if (!memo.empty()) Memos = copias[1];
    Creada = CreaDondeNoHay(Tabla, Diseno, Fs);
    return copias.front();
}

// The looks at a table that another program's writes may undo, each landing
// between a look and what the opening does on it, before the opening takes
// that program as writing the table now.
constexpr int VueltasArreglo = 4;

// What the user is told before the opening acts on damage a look found
// (Que: what is wrong, "El fichero de la tabla alum no se puede leer"): it
// may be another program's write under way.
AnsiString TextoPareceDanada(const AnsiString& Que) {
    return Que + ": puede que otro programa lo est\xE9 copiando o escribiendo todav\xED"
                 "a. Si es as\xED, espere a "
                 "que termine antes de pulsar Aceptar. Despu\xE9s se volver\xE1 a mirar la tabla y, si sigue "
                 "igual, se arreglar\xE1, guardando aparte su fichero tal como est\xE9.";
}

// Makes a stored table serve, adding to Hechos what it did, for the user,
// as soon as it is done: its end mended, or its files kept aside and the
// table made anew, empty. Each of these is done on the table as a look
// right before it finds it: where the file is no longer so when the opening
// acts (another program's append, pack or copy over it landed after the
// look: the table opens damaged, a mending finds its header unreadable, the
// look under the claim finds fields that serve or an end that is whole),
// the table is looked at again, and never mended, set aside or made anew
// for what the earlier look saw. Damage a look finds (an end that is not
// where the header says, a header that cannot be read) is never acted on
// at that moment: a copy into the folder that stalled after the header and
// its first rows looks so for seconds. The user is told first, in a box
// (the pause: the program waits until it is closed), and only a look under
// the table's claim after it decides.
void ArreglaTabla(TTable& Tabla, const TTablaEscolar& Diseno, TDbfFileSystem& Fs,
                  std::vector<AnsiString>& Hechos) {
    bool avisada = false;
    auto avisa = [&](const AnsiString& Que) {
        if (avisada) return;
        // A program of ours that is writing the table holds its claim: the
        // table is being written, and there is no damage to tell of.
        TDbfTable::Claim(FicheroDeTabla(Tabla, Fs), &Fs);
        Aviso(TextoPareceDanada(Que));
        avisada = true;
    };
    for (int vuelta = 1;; ++vuelta) {
        AnsiString defecto;
        bool mirada = false;
        try {
            TDbfTableEnd fin;
            defecto = TomaCamposDelDiseno(Tabla.TablePath(), Diseno, fin, &Fs);
            mirada = true;
            if (defecto.empty()) {
                bool sirve = !fin.Damaged();
                if (!sirve) {
                    avisa("El final del fichero de la tabla " + Tabla.TableName() +
                          " no es el que dice su cabecera");
                    std::string copia;  // the table's former file, kept aside
                    const AnsiString hecho = ReparaFinal(Tabla, Fs, copia);
                    sirve = !hecho.empty();
                    if (sirve) Hechos.push_back(hecho);
                    // The table another program has just put in its place
                    // is looked at as any other.
                    else if (!copia.empty())
                        Hechos.push_back("La tabla " + Tabla.TableName() + " " + FinalDanado +
                                         ": su fichero se ha guardado como " + DbfNameOf(copia) +
                                         " y otro programa ha puesto otro en su lugar.");
                }
                if (sirve) {
                    Tabla.Open();
                    Tabla.Close();
                    return;
                }
            }
        } catch (const EDBEngineError& E) {
            if (E.ErrorCode() != dbeDamaged) throw;
            // Damage found by the look itself; after a look that found the
            // table serving, the file has changed since.
            if (!mirada) defecto = Danada;
        }
        if (!defecto.empty()) {
            if (defecto == Danada) avisa("El fichero de la tabla " + Tabla.TableName() + " no se puede leer");
            bool creada = false;
            std::string memos;
            const std::string copia = GuardaAparte(Tabla, Diseno, Fs, creada, memos);
            const AnsiString guardada =
                DbfNameOf(copia) +
                (memos.empty() ? AnsiString() : " (y sus memos como " + AnsiString(DbfNameOf(memos)) + ")");
            if (!copia.empty() && creada) {
                Hechos.push_back("La tabla " + Tabla.TableName() + " " + defecto +
                                 ". Se ha creado vac\xED"
                                 "a y el fichero anterior se ha guardado como " +
                                 guardada + ".");
                return;
            }
            // The table another program has just put in its place is
            // looked at as any other.
            if (!copia.empty())
                Hechos.push_back("La tabla " + Tabla.TableName() + " " + defecto +
                                 ": su fichero se ha guardado como " + guardada +
                                 " y otro programa ha puesto otro en su lugar.");
        }
        if (vuelta == VueltasArreglo)
            throw EDBEngineError(dbeBusy, "Otro programa est\xE1 escribiendo la tabla " + Tabla.TableName() +
                                              " en este momento.");
    }
}

AnsiString Parrafos(const std::vector<AnsiString>& Textos) {
    AnsiString t;
    for (const auto& x : Textos) t += (t.empty() ? "" : "\n\n") + x;
    return t;
}

// Every name a table's files take must be free for a file: something else
// there (a folder) would stop CreaTablas half-way, after it had changed
// other tables.
void CompruebaNombresLibres(const AnsiString& Carpeta) {
    for (const auto& t : TablasEscolares())
        for (const char* ext : {".dbf", ".mdx", ".dbt"}) {
            AnsiString nombre = AnsiString(t.Nombre) + ext;
            std::string ruta = MapPath(Carpeta + nombre);
            std::error_code ec;
            if (ruta.empty() || !std::filesystem::exists(ruta, ec)) continue;
            if (std::filesystem::is_regular_file(ruta, ec)) continue;
            DatabaseError("En la carpeta " + ShownPath(Carpeta) +
                          " hay una carpeta u otra cosa que no es un fichero con el " + "nombre " + nombre +
                          ", que es de la tabla " + t.Nombre + ".");
        }
}

}  // namespace

AnsiString ListaConY(const std::vector<AnsiString>& Nombres) {
    AnsiString l;
    for (size_t i = 0; i < Nombres.size(); ++i)
        l += (i == 0 ? "" : i + 1 == Nombres.size() ? " y " : ", ") + Nombres[i];
    return l;
}

const std::vector<TTablaEscolar>& TablasEscolares() {
    static const std::vector<TTablaEscolar> tablas = Disenos();
    return tablas;
}

const TTablaEscolar& TablaEscolar(std::string_view Nombre) {
    for (const auto& t : TablasEscolares())
        if (SameText(t.Nombre, Nombre)) return t;
    DatabaseError("No hay tabla escolar " + AnsiString(Nombre));
}

bool EsFicheroDeTablaEscolar(std::string_view Nombre) {
    static const std::set<AnsiString> nombres = [] {
        std::set<AnsiString> n;
        for (const auto& t : TablasEscolares())
            for (const char* ext : {".dbf", ".mdx", ".dbt"}) n.insert(AnsiString(t.Nombre) + ext);
        return n;
    }();
    return nombres.count(LowerCase(Nombre)) != 0;
}

bool EtiquetaDescendente(std::string_view Campo) { return Campo == "NALUM" || Campo == "CONTADOR"; }

void DefineTabla(TTable& Tabla, const TTablaEscolar& Diseno) {
    Tabla.FieldDefs()->Clear();
    for (const auto& c : Diseno.Campos) Tabla.FieldDefs()->Add(c.Nombre, c.Tipo, c.Ancho);
    Tabla.IndexDefs()->Clear();
    for (const char* e : Diseno.Etiquetas)
        Tabla.IndexDefs()->Add(e, e, EtiquetaDescendente(e) ? TIndexOptions{ixDescending} : TIndexOptions{});
}

void CreaTabla(const AnsiString& DatabaseName, const TTablaEscolar& Diseno, const AnsiString& TableName) {
    TTempTable t = NewTempTable(DatabaseName, TableName.empty() ? AnsiString(Diseno.Nombre) : TableName);
    DefineTabla(*t, Diseno);
    t->CreateTable();
}

bool OtroProgramaEscribe(const Exception& E) {
    const auto* motor = dynamic_cast<const EDBEngineError*>(&E);
    return motor && (motor->ErrorCode() == dbeInUse || motor->ErrorCode() == dbeBusy);
}

AnsiString TextoEscribiendo(const AnsiString& Tabla, const AnsiString& Carpeta) {
    return "Otro programa est\xE1 escribiendo la tabla " + Tabla +
           " en este momento: no se ha abierto la carpeta " + Carpeta +
           ". Vuelva a abrirla dentro de un momento, cuando haya terminado.";
}

void CreaTablas(const AnsiString& DatabaseName, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    const AnsiString carpeta = CarpetaDeBase(DatabaseName);
    const AnsiString mostrada = ShownPath(ExcludeTrailingBackslash(carpeta));
    CompruebaNombresLibres(carpeta);
    // The working tables may hold another program's types work: they are
    // made anew only under their claim, held until they are.
    const std::unique_ptr<TReservaTrabajo> reserva = TReservaTrabajo::Intenta(DatabaseName);
    std::vector<AnsiString> faltan, hechos;
    for (const auto& d : TablasEscolares()) {
        TTempTable t = NewTempTable(DatabaseName, d.Nombre);
        if (d.DeTrabajo) {
            if (!reserva) continue;
            if (t->Exists()) t->DeleteTable();
            DefineTabla(*t, d);
            t->CreateTable();
            continue;
        }
        // A table another program made since the look is taken as the
        // stored table it is, never written over.
        if (!t->Exists() && CreaDondeNoHay(*t, d, fs)) {
            faltan.push_back(d.Nombre);
            continue;
        }
        try {
            ArreglaTabla(*t, d, fs, hechos);
        } catch (const Exception& E) {
            // What the file shows now is half of another program's
            // write: it is neither damaged nor the table's yet.
            if (OtroProgramaEscribe(E)) hechos.push_back(TextoEscribiendo(d.Nombre, mostrada));
            else if (hechos.empty()) throw;
            else hechos.push_back(E.Message() + " No se ha abierto la carpeta " + mostrada + ".");
            // What was mended before is told with it.
            throw EAperturaDetenida(Parrafos(hechos));
        }
    }
    // A mended table is not worked on before the user has been told.
    if (!hechos.empty()) {
        hechos.push_back("No se ha abierto la carpeta " + mostrada +
                         ": vuelva a abrirla para trabajar con las tablas tal como han quedado.");
        throw EAperturaDetenida(Parrafos(hechos));
    }
    if (!reserva)
        Aviso(AnsiString(TextoTrabajoOcupado) +
              " Sus tablas de trabajo (tipos2, tipgrup2 y conex) se han dejado como estaban.");
    AvisaTablasQueFaltaban(faltan);
}

void AvisaTablasQueFaltaban(const std::vector<AnsiString>& Tablas) {
    // A table that vanished is not a new school year's empty one: the user
    // must know which rows are gone.
    if (Tablas.size() == 1)
        Aviso("No estaba la tabla " + Tablas[0] +
              ": se ha creado vac\xED"
              "a.");
    if (Tablas.size() > 1)
        Aviso("No estaban las tablas " + ListaConY(Tablas) +
              ": se han creado vac\xED"
              "as.");
}

AnsiString CampoQueFalta(const std::vector<TDbfFieldDef>& Campos, const TTablaEscolar& Diseno) {
    for (const auto& c : Diseno.Campos)
        if (std::none_of(Campos.begin(), Campos.end(),
                         [&](const TDbfFieldDef& F) { return SameText(F.Name, c.Nombre); }))
            return c.Nombre;
    return {};
}

TTablasRetenidas::TTablasRetenidas(const AnsiString& Carpeta, TDbfFileSystem& Fs, AnsiString Despues)
    : FCarpeta(ExcludeTrailingBackslash(Carpeta)), FDespues(std::move(Despues)), FFs(Fs) {}

void TTablasRetenidas::Retiene(const std::vector<AnsiString>& Tablas) {
    const std::string maquina = MapPath(FCarpeta);
    for (const auto& t : TablasEscolares()) {
        const AnsiString nombre = t.Nombre;
        if (FRetenidas.count(nombre) ||
            (!Tablas.empty() && std::find(Tablas.begin(), Tablas.end(), nombre) == Tablas.end()))
            continue;
        const std::string ruta = TDbfTable::Find(maquina + "/" + t.Nombre, &FFs);
        if (ruta.empty()) continue;
        try {
            if (auto f = TDbfTable::Claim(ruta, &FFs)) FRetenidas[nombre] = std::move(f);
        } catch (const EDBEngineError& E) {
            if (E.ErrorCode() != dbeInUse) throw;
            throw EDatabaseError(E.Message() + " en la carpeta " + ShownPath(FCarpeta) + ": " + FDespues);
        }
    }
}

void TTablasRetenidas::Suelta(const AnsiString& Tabla) { FRetenidas.erase(Tabla); }

void TomaCamposCambiados(const AnsiString& DatabaseName) {
    for (const auto& d : TablasEscolares()) {
        try {
            TTempTable t = NewTempTable(DatabaseName, d.Nombre);
            if (!t->Exists()) continue;
            TDbfTableEnd fin;
            TomaCamposDelDiseno(t->TablePath(), d, fin);
        } catch (const Exception&) {
            // Left as it is: its own opening says what is wrong with it.
        }
    }
    if (const AnsiString medias = ProcesosAMedias(DatabaseName); !medias.empty()) Aviso(medias);
}

AnsiString ProcesosAMedias(const AnsiString& DatabaseName) {
    const std::string carpeta = MapPath(ExcludeTrailingBackslash(CarpetaDeBase(DatabaseName)));
    return carpeta.empty() ? AnsiString() : Parrafos(TDbfTable::TakeHalfBatchNotices(carpeta));
}

AnsiString CamposQueNoSirven(const AnsiString& DatabaseName, const std::vector<AnsiString>& Tablas) {
    for (const auto& d : TablasEscolares()) {
        if (!Tablas.empty() && std::none_of(Tablas.begin(), Tablas.end(),
                                            [&](const AnsiString& T) { return SameText(T, d.Nombre); }))
            continue;
        try {
            TTempTable t = NewTempTable(DatabaseName, d.Nombre);
            if (!t->Exists()) continue;
            AnsiString diferencia = DiferenciaDeDiseno(TDbfTable::MeasureEnd(t->TablePath()).Fields, d);
            if (!diferencia.empty()) return "La tabla " + AnsiString(d.Nombre) + " " + diferencia + ".";
        } catch (const Exception&) {
        }
    }
    return {};
}

std::string BytesDeTabla(const std::string& Dbf, TDbfFileSystem& Fs) {
    auto bytesDe = [&](const std::string& Ruta) {
        const std::unique_ptr<TDbfFile> f = Fs.Open(Ruta, false);
        std::string bytes(size_t(f->Size()), '\0');
        bytes.resize(f->Read(0, bytes.data(), bytes.size()));
        return bytes;
    };
    std::string bytes = bytesDe(Dbf);
    const std::string nombre = DbfNameOf(Dbf);
    const std::string memo = DbfFindFile(Fs, DbfFolderOf(Dbf), nombre.substr(0, nombre.rfind('.')) + ".dbt");
    if (!memo.empty()) bytes += bytesDe(memo);
    return bytes;
}

bool CreaTablaNueva(const AnsiString& DatabaseName, const TTablaEscolar& Diseno, TDbfFileSystem* Fs) {
    TTempTable t = NewTempTable(DatabaseName, Diseno.Nombre);
    return !t->Exists() && CreaDondeNoHay(*t, Diseno, Fs ? *Fs : TDbfFileSystem::Native());
}

void CreaTablasNuevas(const AnsiString& DatabaseName) {
    for (const auto& d : TablasEscolares()) CreaTabla(DatabaseName, d);
}

AnsiString CarpetaDeBase(const AnsiString& DatabaseName) {
    if (TDatabase* db = Session().FindDatabase(DatabaseName))
        return IncludeTrailingBackslash(db->Directory());
    return IncludeTrailingBackslash(DatabaseName);
}

std::vector<AnsiString> Numerados(std::string_view Prefijo, int Cuantos) {
    std::vector<AnsiString> v;
    for (int i = 1; i <= Cuantos; ++i) v.push_back(AnsiString(Prefijo) + IntToStr(i));
    return v;
}

AnsiString ClaveCurso(const AnsiString& Turno, const AnsiString& Nivel, const AnsiString& Curso) {
    return Turno + Nivel + Curso;
}

AnsiString FiltroCurso(const AnsiString& TNC) { return "TNC=" + QuotedStr(TNC); }

void FiltraPorCurso(TDataSet& Tabla, const AnsiString& TNC) { FilterEqual(Tabla, "TNC", TNC); }
