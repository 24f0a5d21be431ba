#include "shell/Export.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/db/DbfLanguage.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/Import.h"
#include "shell/RecordRules.h"

namespace {

// The code page an open exchange table's texts are in.
int PaginaDe(const TTable& Tabla) { return DbfCodePageOf(Tabla.Handle()->Table().LanguageDriver()); }

// A text field of an exchange table read and written in the program's texts.
AnsiString Lee(const TField* Campo, int Pagina) { return CodePageToAnsi(Campo->AsString(), Pagina); }
void Escribe(TField* Campo, const AnsiString& Valor, int Pagina) {
    Campo->SetAsString(AnsiToCodePage(Valor, Pagina));
}

// The export goes through its stages twice: first without writing, to look
// at every text it would write (can the exchange table's code page hold
// it?), then writing. Both go the same way: the same rows are left out, the
// same rows found or added.
struct TPasada {
    bool Escribe;
    TResultadoExportar& R;  // what the writing leaves out and cuts is told here
};

// A text of ours the export writes, and where it comes from: the user is
// told of a character it cannot write by the school row and field.
struct TValor {
    AnsiString Texto;
    AnsiString Fila;  // as TFilaEscolar::Describe names it
    const char* Campo;
};

// A row of a school table, as the export takes its texts.
class TFilaEscolar {
public:
    TFilaEscolar(TDataSet& Tabla, const char* Nombre) : FTabla(Tabla), FNombre(Nombre), FFila(Nombra()) {}
    TField* Campo(const char* Nombre) const { return FTabla.FieldByName(Nombre); }
    AnsiString Texto(const char* Nombre) const { return Campo(Nombre)->AsString(); }
    TValor Valor(const char* Nombre) const { return {Texto(Nombre), FFila, Nombre}; }
    // The row as the user finds it: "alum, fila 12 (Gil, Ana)".
    const AnsiString& Describe() const { return FFila; }

private:
    AnsiString Nombra() const {
        AnsiString d = AnsiString(FNombre) + ", fila ";
        const AnsiString n = Texto("N");
        if (!n.empty()) {
            d += n;
            TField* nombre = FTabla.FindField("NOMBRE");
            if (nombre && !nombre->AsString().empty()) d += " (" + nombre->AsString() + ")";
            return d;
        }
        // A row without its number (another program added it) is named by
        // its first texts: "asigcur, fila sin n\xFAmero (TNC "DBACH1", ASIG "FIL")".
        AnsiString textos;
        int vistos = 0;
        for (const TField* campo : FTabla.Fields()->List()) {
            if (vistos == 3) break;
            if (campo->DataType() != ftString || campo->AsString().empty()) continue;
            textos += (vistos++ ? ", " : "") + campo->FieldName() + " \"" + campo->AsString() + "\"";
        }
        return d + "sin n\xFAmero" + (textos.empty() ? AnsiString() : " (" + textos + ")");
    }

    TDataSet& FTabla;
    const char* FNombre;
    AnsiString FFila;
};

// An exchange table as a stage writes it. A text longer than its field is
// cut (the writing tells it); a code is never written cut: Cabe tells the
// row that holds one to stay out. In the look before the writing nothing is
// written, and a text the table's code page lacks stops the export.
class TDestino {
public:
    TDestino(const AnsiString& Intercambio, const char* Tabla, TPasada& Pasada)
        : FTabla(OpenTempTable(Intercambio, Tabla)), FPasada(Pasada),
          FFichero(TablaIntercambio(Tabla).Fichero),
          FRuta(FicheroIntercambio(Intercambio, TablaIntercambio(Tabla))) {
        // One whose header says nothing of its code page is marked as
        // holding the program's own texts, which the export writes into it.
        TDbfTable& dbf = FTabla->Handle()->Table();
        if (FPasada.Escribe && dbf.LanguageDriver() == 0) dbf.SetLanguageDriver(DbfLanguageAnsi);
        FPagina = PaginaDe(*FTabla);
    }

    TTable& Tabla() const { return *FTabla; }
    bool Escribiendo() const { return FPasada.Escribe; }
    int Pagina() const { return FPagina; }
    // The characters a text field takes; 0 for a field of another kind (no
    // text is cut to it).
    int Ancho(const char* Campo) const {
        const TDbfTable& dbf = FTabla->Handle()->Table();
        const int i = dbf.FieldIndex(Campo);
        return i >= 0 && dbf.Field(i).Type == 'C' ? dbf.Field(i).Length : 0;
    }
    // Whether the codes fit their fields, each given as field and value.
    // When one does not, the row stays out and the writing tells it.
    // Fila is the row as the user finds it.
    bool Cabe(const std::vector<std::pair<const char*, AnsiString>>& Codigos, const AnsiString& Fila) {
        for (const auto& [campo, codigo] : Codigos) {
            const int ancho = Ancho(campo);
            if (ancho == 0 || codigo.size() <= size_t(ancho)) continue;
            if (FPasada.Escribe) FPasada.R.NoCaben.push_back({FFichero, campo, ancho, codigo, Fila});
            return false;
        }
        return true;
    }

    // A fresh row, not written until Guarda.
    void Nueva() {
        FNueva = true;
        if (FPasada.Escribe) FTabla->Append();
    }
    // The row's text of a field in the program's texts; "" in a fresh row
    // of the look, which writes none.
    AnsiString Texto(const char* Campo) const {
        return FNueva && !FPasada.Escribe ? AnsiString() : Lee(FTabla->FieldByName(Campo), FPagina);
    }
    void PonTexto(const char* Campo, const TValor& Valor) {
        const int ancho = Ancho(Campo);
        const bool cortado = ancho > 0 && Valor.Texto.size() > size_t(ancho);
        // Only what the field takes is written: a character past its width
        // never reaches the table, and only that is asked of its code page.
        // The writing asks again what the look asked: another program may
        // have changed the table's code page, or our text, since.
        size_t perdido;
        AnsiToCodePage(cortado ? Valor.Texto.substr(0, size_t(ancho)) : Valor.Texto, FPagina, &perdido);
        if (perdido != AnsiString::npos) {
            // The row goes unwritten, whatever else of it was set, and so do
            // its texts told as cut.
            if (FPasada.Escribe) {
                FTabla->Cancel();
                std::erase_if(FPasada.R.Cortados, [](const TTextoCortado& C) { return C.Fila == 0; });
            }
            throw EDatabaseError("En la tabla " + Valor.Fila + ", el campo " + Valor.Campo + " vale \"" +
                                 Valor.Texto + "\": lleva un car\xE1" + "cter (el n.\xBA " +
                                 IntToStr(int(perdido + 1)) + ") que la tabla de intercambio " + FRuta +
                                 " no puede guardar, porque est\xE1 en la p\xE1gina de c\xF3" + "digos " +
                                 IntToStr(FPagina) + ". C\xE1mbielo y vuelva a exportar.");
        }
        if (!FPasada.Escribe) return;
        if (cortado) FPasada.R.Cortados.push_back({FFichero, 0, Campo, ancho, Valor.Texto});
        Escribe(FTabla->FieldByName(Campo), Valor.Texto, FPagina);
    }
    void PonNumero(const char* Campo, double Valor) {
        if (FPasada.Escribe) FTabla->FieldByName(Campo)->SetAsFloat(Valor);
    }
    void PonLogico(const char* Campo, bool Valor) {
        if (FPasada.Escribe) FTabla->FieldByName(Campo)->SetAsBoolean(Valor);
    }
    // Writes the row; the texts cut in it are told with its record number.
    void Guarda() {
        FNueva = false;
        if (!FPasada.Escribe) return;
        FTabla->Post();
        const uint32_t fila = TDataSet::RecNoOfBookmark(FTabla->GetBookmark());
        for (auto& c : FPasada.R.Cortados)
            if (c.Fila == 0) c.Fila = fila;
    }

protected:
    TTempTable FTabla;
    TPasada& FPasada;
    AnsiString FFichero, FRuta;
    int FPagina = 1252;
    bool FNueva = false;
};

// The merge of a school table into an exchange table: each school row
// updates the first exchange row with its key (texts compared exactly, case
// counting) or, when none has it, adds a row. Exchange rows are never
// deleted. The exchange table is read once; the first row of every key is
// remembered by a row bookmark, rows added by the merge included, and its
// update goes ahead only while the file holds that row as read (another
// program that packed the exchange table meanwhile has put another row at
// its number).
class TMezcla : public TDestino {
public:
    TMezcla(const AnsiString& Intercambio, const char* Tabla, std::vector<const char*> Claves,
            TPasada& Pasada)
        : TDestino(Intercambio, Tabla, Pasada) {
        for (const char* c : Claves) FClaves.push_back(FTabla->FieldByName(c));
        for (FTabla->First(); !FTabla->Eof(); FTabla->Next())
            FPrimera.emplace(ClaveActual(), FTabla->GetRowBookmark());
    }

    // Puts the table in edit on the row with the key, or starts a fresh
    // row: true when the row was there.
    bool Abre(const std::vector<AnsiString>& Valores) {
        auto it = FPrimera.find(Une(Valores));
        if (it == FPrimera.end()) {
            Nueva();
            return false;
        }
        FTabla->GotoBookmark(it->second);
        FNueva = false;
        if (Escribiendo()) FTabla->Edit();
        return true;
    }

    // The row is written; the key's first row is the one written now when it
    // had none, and its bookmark carries the row as written: a later school
    // row of the same key goes back to it as it is now.
    void Guarda() {
        TDestino::Guarda();
        if (!Escribiendo()) return;
        const TBookmark escrita = FTabla->GetRowBookmark();
        auto [it, nueva] = FPrimera.emplace(ClaveActual(), escrita);
        if (!nueva && TDataSet::RecNoOfBookmark(it->second) == TDataSet::RecNoOfBookmark(escrita))
            it->second = escrita;
    }

private:
    static AnsiString Une(const std::vector<AnsiString>& Valores) {
        AnsiString k;
        for (const auto& v : Valores) k += v + '\0';
        return k;
    }
    AnsiString ClaveActual() const {
        std::vector<AnsiString> v;
        for (TField* f : FClaves) v.push_back(Lee(f, FPagina));
        return Une(v);
    }

    std::vector<TField*> FClaves;
    std::unordered_map<AnsiString, TBookmark> FPrimera;
};

// A name the import cut to our field is the exchange's whole name, cut: it
// goes back only when the user changed it here.
bool EsCorteDe(const AnsiString& Nuestro, const AnsiString& Suyo, int Ancho) {
    return Ancho > 0 && Suyo.size() > size_t(Ancho) && TrimRight(Suyo.substr(0, size_t(Ancho))) == Nuestro;
}

void Textos(const TFilaEscolar& De, TDestino& A,
            std::initializer_list<std::pair<const char*, const char*>> Pares) {
    for (const auto& [de, a] : Pares) {
        const TField* origen = De.Campo(de);
        const TValor valor = De.Valor(de);
        if (origen->DataType() == ftString && EsCorteDe(valor.Texto, A.Texto(a), origen->Size())) continue;
        A.PonTexto(a, valor);
    }
}

bool Existe(const AnsiString& Intercambio, const char* Tabla) {
    return FileExists(FicheroIntercambio(Intercambio, TablaIntercambio(Tabla)));
}

void ExportaNombres(const AnsiString& Datos, const AnsiString& Intercambio, TPasada& P) {
    TTempTable de = OpenTempTable(Datos, "nomasg");
    TMezcla m(Intercambio, "AsigNomt", {"COD"}, P);
    for (de->First(); !de->Eof(); de->Next()) {
        const TFilaEscolar f(*de, "nomasg");
        if (!m.Cabe({{"COD", f.Texto("ABREV")}}, f.Describe())) continue;
        if (!m.Abre({f.Texto("ABREV")})) Textos(f, m, {{"ABREV", "COD"}});
        Textos(f, m, {{"NOMBRE", "NOMBRE"}, {"ABREV8", "CODLARGO"}});
        m.Guarda();
    }
}

struct TAsignaturaCurso {
    AnsiString TNC;
    TValor Asig;
    double Horas;
    AnsiString Fila;  // as the user finds it
};

void ExportaCursos(const AnsiString& Datos, const AnsiString& Intercambio, TPasada& P) {
    std::vector<TAsignaturaCurso> asignaturas;
    {
        TTempTable t = OpenTempTable(Datos, "asigcur");
        for (t->First(); !t->Eof(); t->Next()) {
            const TFilaEscolar f(*t, "asigcur");
            asignaturas.push_back(
                {f.Texto("TNC"), f.Valor("ASIG"), f.Campo("HORAS")->AsFloat(), f.Describe()});
        }
    }
    TTempTable cursos = OpenTempTable(Datos, "cursos");
    TMezcla mc(Intercambio, "Cursost", {"ABREV"}, P);
    TMezcla ma(Intercambio, "Asigcurt", {"NIVEL", "CURSO", "ASIG"}, P);
    for (cursos->First(); !cursos->Eof(); cursos->Next()) {
        const TFilaEscolar f(*cursos, "cursos");
        const AnsiString turno = f.Texto("TURNO"), nivel = f.Texto("NIVEL"), curso = f.Texto("CURSO");
        // The course's subjects are found by its shift, level and year: a
        // course whose codes do not fit goes out whole, with its subjects.
        const AnsiString fila = f.Describe() + ", con sus asignaturas";
        if (!mc.Cabe({{"ABREV", f.Texto("ABREV")}, {"TURNO", turno}, {"NIVEL", nivel}, {"CURSO", curso}},
                     fila) ||
            !ma.Cabe({{"NIVEL", nivel}, {"CURSO", curso}}, fila))
            continue;
        if (!mc.Abre({f.Texto("ABREV")})) Textos(f, mc, {{"ABREV", "ABREV"}});
        Textos(f, mc, {{"TURNO", "TURNO"}, {"NIVEL", "NIVEL"}, {"CURSO", "CURSO"}});
        mc.Guarda();
        // Written whole, the key is the exchange row's as it stands now: the
        // course's subjects are the rows of asigcur with that key.
        const AnsiString clave = ClaveCurso(turno, nivel, curso);
        for (const auto& s : asignaturas) {
            if (s.TNC != clave) continue;
            if (!ma.Cabe({{"ASIG", s.Asig.Texto}}, s.Fila)) continue;
            if (!ma.Abre({nivel, curso, s.Asig.Texto})) {
                ma.PonTexto("NIVEL", f.Valor("NIVEL"));
                ma.PonTexto("CURSO", f.Valor("CURSO"));
                ma.PonTexto("ASIG", s.Asig);
            }
            ma.PonNumero("HORAS", s.Horas);
            ma.Guarda();
        }
    }
}

void ExportaGrupos(const AnsiString& Datos, const AnsiString& Intercambio, TPasada& P) {
    TTempTable de = OpenTempTable(Datos, "grupos");
    TDestino a(Intercambio, "grupost", P);
    if (P.Escribe) a.Tabla().EmptyTable();
    for (de->First(); !de->Eof(); de->Next()) {
        const TFilaEscolar f(*de, "grupos");
        // Each of these names the group: cut, it would name another (a level
        // ESO12 cut to ESO1 is another course's), so a group whose code does
        // not fit is left out and named.
        std::vector<std::pair<const char*, AnsiString>> claves;
        for (const char* c : {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO"})
            claves.emplace_back(c, f.Texto(c));
        if (!a.Cabe(claves, f.Describe())) continue;
        a.Nueva();
        for (const char* c : {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO"}) a.PonTexto(c, f.Valor(c));
        a.Guarda();
    }
}

void ExportaLista(const AnsiString& Datos, const char* Tabla, const AnsiString& Intercambio,
                  const char* TablaInt, const char* Tercero, TPasada& P) {
    TTempTable de = OpenTempTable(Datos, Tabla);
    TMezcla m(Intercambio, TablaInt, {"ABREV"}, P);
    for (de->First(); !de->Eof(); de->Next()) {
        const TFilaEscolar f(*de, Tabla);
        if (!m.Cabe({{"ABREV", f.Texto("ABREV")}}, f.Describe())) continue;
        if (!m.Abre({f.Texto("ABREV")})) Textos(f, m, {{"ABREV", "ABREV"}});
        Textos(f, m, {{"NOMBRE", "NOMBRE"}, {Tercero, Tercero}});
        m.Guarda();
    }
}

struct TCursoClave {
    TValor Turno, Nivel, Curso;
};

void ExportaAlumnos(const AnsiString& Datos, const AnsiString& Intercambio, TPasada& P) {
    // The first course of each key, as a key search on the TNC tag finds it.
    std::unordered_map<AnsiString, TCursoClave> cursos;
    {
        TTempTable t = OpenTempTable(Datos, "cursos");
        for (t->First(); !t->Eof(); t->Next()) {
            const TFilaEscolar f(*t, "cursos");
            cursos.emplace(f.Texto("TNC"), TCursoClave{f.Valor("TURNO"), f.Valor("NIVEL"), f.Valor("CURSO")});
        }
    }
    TTempTable de = OpenTempTable(Datos, "alum");
    TMezcla m(Intercambio, "alumnost", {"EXPED"}, P);
    const int ancho = m.Ancho("EXPED");
    auto cabe = [&](const AnsiString& Exped) { return ancho == 0 || Exped.size() <= size_t(ancho); };
    // A file number carried twice on either side is left out whole. One
    // that does not fit the exchange is left out for that, and no exchange
    // row can carry it.
    std::unordered_map<AnsiString, TExpedienteSinExportar> cuantos;
    std::vector<AnsiString> orden;
    for (de->First(); !de->Eof(); de->Next()) {
        const AnsiString exped = de->FieldByName("EXPED")->AsString();
        if (!cabe(exped)) continue;
        TExpedienteSinExportar& c = cuantos[exped];
        if (c.Nuestros++ == 0) orden.push_back(exped);
    }
    TTable& a = m.Tabla();
    for (a.First(); !a.Eof(); a.Next()) {
        auto it = cuantos.find(Lee(a.FieldByName("EXPED"), m.Pagina()));
        if (it != cuantos.end()) ++it->second.Suyos;
    }
    for (const AnsiString& exped : orden) {
        TExpedienteSinExportar& c = cuantos[exped];
        if (P.Escribe && (c.Nuestros > 1 || c.Suyos > 1))
            P.R.SinExportar.push_back({exped, c.Nuestros, c.Suyos});
    }
    auto fuera = [&](const AnsiString& Exped) {
        const TExpedienteSinExportar& c = cuantos[Exped];
        return c.Nuestros > 1 || c.Suyos > 1;
    };

    std::vector<AnsiString> huecos = Numerados("ASIG", HuecosAsignatura),
                            div = Numerados("DIV", HuecosAsignatura);
    huecos.insert(huecos.end(), div.begin(), div.end());
    for (de->First(); !de->Eof(); de->Next()) {
        const TFilaEscolar f(*de, "alum");
        const AnsiString exped = f.Texto("EXPED");
        if (!m.Cabe({{"EXPED", exped}}, f.Describe()) || fuera(exped)) continue;
        // A student known to the exchange keeps the course it has there. A
        // new one takes our course's shift, level and year: the codes the
        // exchange tells a course by, so never written cut (cut, a level
        // could be another course's); a student whose course's codes do not
        // fit is left out.
        auto it = cursos.find(f.Texto("TNC"));
        const bool nuevo = cuantos[exped].Suyos == 0;
        if (nuevo && it != cursos.end() &&
            !m.Cabe({{"TURNO", it->second.Turno.Texto},
                     {"NIVEL", it->second.Nivel.Texto},
                     {"CURSO", it->second.Curso.Texto}},
                    f.Describe() + "; su curso: " + it->second.Nivel.Fila))
            continue;
        if (!m.Abre({exped})) {
            Textos(f, m, {{"EXPED", "EXPED"}});
            if (it != cursos.end()) {
                m.PonTexto("TURNO", it->second.Turno);
                m.PonTexto("NIVEL", it->second.Nivel);
                m.PonTexto("CURSO", it->second.Curso);
            }
        }
        Textos(f, m, {{"NOMBRE", "NOMBRE"}, {"GRUPO", "GRUPO"}, {"OPCION", "OPCION"}});
        m.PonLogico("REPITE", f.Campo("REPITE")->AsBoolean());
        for (const auto& h : huecos) m.PonTexto(h.c_str(), f.Valor(h.c_str()));
        m.Guarda();
    }
}

AnsiString ListaConComas(const std::vector<AnsiString>& Nombres) {
    AnsiString lista;
    for (const AnsiString& n : Nombres) lista += (lista.empty() ? "" : ", ") + n;
    return lista;
}

AnsiString ExportacionDetenida(const AnsiString& Intercambio, const std::vector<AnsiString>& Fallidas,
                               const std::vector<AnsiString>& Escritas, const AnsiString& Error) {
    AnsiString texto =
        "La exportaci\xF3n se ha detenido al escribir " + ListaConComas(Fallidas) + ": " + Error;
    if (!texto.empty() && texto.back() != '.') texto += '.';
    texto += Escritas.empty() ? " No se hab\xED"
                                "a escrito ninguna otra tabla en " +
                                    Intercambio + "."
                              : " Se hab\xED"
                                "an escrito en " +
                                    Intercambio + ": " + ListaConComas(Escritas) + ".";
    return texto + " " + ListaConComas(Fallidas) +
           " puede haber quedado a medias; no se ha escrito nada m\xE1s.";
}

AnsiString MensajeRepetidos(const std::vector<TExpedienteSinExportar>& SinExportar) {
    const AnsiString alumnost = TablaIntercambio("alumnost").Fichero;
    AnsiString texto =
        SinExportar.size() == 1
            ? AnsiString(
                  "No se han exportado los alumnos de este expediente (EXPED), porque lo lleva m\xE1s de "
                  "un alumno y la exportaci\xF3n no sabr\xED"
                  "a en qu\xE9 fila de ") +
                  alumnost + " escribir cada uno:"
            : "No se han exportado los alumnos de estos " + IntToStr(int(SinExportar.size())) +
                  " expedientes (EXPED), porque cada uno lo lleva m\xE1s de un alumno y la "
                  "exportaci\xF3n no sabr\xED"
                  "a en qu\xE9 fila de " +
                  alumnost + " escribir cada uno:";
    for (const auto& s : SinExportar) {
        texto += "\n" + (s.Exped.empty() ? AnsiString("en blanco") : "\"" + s.Exped + "\"") + ": ";
        if (s.Nuestros > 1) texto += IntToStr(s.Nuestros) + " alumnos en Zelmor";
        if (s.Nuestros > 1 && s.Suyos > 1) texto += " y ";
        if (s.Suyos > 1) texto += IntToStr(s.Suyos) + " filas en " + alumnost;
    }
    return texto + "\nD\xE9 a cada alumno un expediente propio y vuelva a exportar; sus filas de " +
           alumnost + " siguen como estaban.";
}

// "ALUMNOST.DBF, EXPED (6 caracteres): "0010019" (alum, fila 12 (Gil, Ana))".
AnsiString LineaNoCabe(const TCodigoSinExportar& C) {
    return C.Fichero + ", " + C.Campo + " (" + IntToStr(C.Ancho) + " caracteres): \"" + C.Codigo + "\" (" +
           C.Fila + ")";
}

AnsiString MensajeNoCaben(const std::vector<TCodigoSinExportar>& NoCaben) {
    const bool una = NoCaben.size() == 1;
    AnsiString texto = una ? AnsiString("No se ha exportado esta fila, porque un c\xF3"
                                        "digo suyo no cabe en su campo de la carpeta de intercambio y, "
                                        "cortado, podr\xED"
                                        "a ser el de otra (tabla, campo, c\xF3"
                                        "digo y fila de Zelmor):")
                           : "No se han exportado estas " + IntToStr(int(NoCaben.size())) +
                                 " filas, porque un c\xF3"
                                 "digo de cada una no cabe en su campo de la carpeta de intercambio y, "
                                 "cortado, podr\xED"
                                 "a ser el de otra (tabla, campo, c\xF3"
                                 "digo y fila de Zelmor):";
    for (const auto& c : NoCaben) texto += "\n" + LineaNoCabe(c);
    return texto + (una ? "\nAcorte el c\xF3"
                          "digo, o ensanche el campo en la carpeta de intercambio, y vuelva a exportar."
                        : "\nAcorte esos c\xF3"
                          "digos, o ensanche esos campos en la carpeta de intercambio, y vuelva a exportar.");
}

TListaAviso ListaCortadosExportar(const std::vector<TTextoCortado>& Cortados) {
    TListaAviso l{
        FicheroCortadosExportar,
        Cortados.size() == 1
            ? AnsiString("Un texto era m\xE1s largo que su campo de la carpeta de intercambio y se ha "
                         "escrito cortado (tabla, fila, campo y texto completo):")
            : "Estos " + IntToStr(int(Cortados.size())) +
                  " textos eran m\xE1s largos que sus campos de la carpeta de intercambio y se han "
                  "escrito cortados (tabla, fila, campo y texto completo):",
        {}};
    for (const auto& c : Cortados) l.Lineas.push_back(LineaCortado(c));
    return l;
}

}  // namespace

bool CopiaFichero(const AnsiString& Destino, const AnsiString& Origen) {
    return CopyFile(Origen, Destino, false);
}

TResultadoExportar ExportaDatos(const AnsiString& DatabaseName, const AnsiString& Intercambio) {
    TResultadoExportar r;
    r.Intercambio = Intercambio;
    RehaceGrupos(DatabaseName);

    // Each stage writes its exchange tables whole; a stage that fails
    // midway (a file the machine will not write, a full disk) stops the
    // export, and the user learns which tables were written before it.
    struct TEtapa {
        std::vector<const char*> Tablas;
        std::function<void(TPasada&)> Escribe;
    };
    const std::vector<TEtapa> etapas = {
        {{"AsigNomt"}, [&](TPasada& P) { ExportaNombres(DatabaseName, Intercambio, P); }},
        // Courses without their subjects (or the reverse) would leave the
        // exchange half-told: the stage needs both tables.
        {{"Cursost", "Asigcurt"}, [&](TPasada& P) { ExportaCursos(DatabaseName, Intercambio, P); }},
        {{"grupost"}, [&](TPasada& P) { ExportaGrupos(DatabaseName, Intercambio, P); }},
        {{"proft"},
         [&](TPasada& P) { ExportaLista(DatabaseName, "prof", Intercambio, "proft", "DEPART", P); }},
        {{"aulat"},
         [&](TPasada& P) { ExportaLista(DatabaseName, "aulas", Intercambio, "aulat", "EDIFICIO", P); }},
        {{"alumnost"}, [&](TPasada& P) { ExportaAlumnos(DatabaseName, Intercambio, P); }},
    };
    auto presente = [&](const TEtapa& Etapa) {
        for (const char* t : Etapa.Tablas)
            if (!Existe(Intercambio, t)) return false;
        return true;
    };
    // Every character of Windows-1252 has its place in a table of it: only
    // a stage that writes into a table of a DOS code page needs the look.
    auto enPaginaDos = [&](const TEtapa& Etapa) {
        for (const char* t : Etapa.Tablas)
            if (PaginaDe(*OpenTempTable(Intercambio, t)) != 1252) return true;
        return false;
    };

    r.Error = CompruebaIntercambio(Intercambio, TUsoIntercambio::Exportar);
    // A text that a table of a DOS code page cannot hold would come out
    // changed: each such stage is gone through once without writing, and
    // nothing is written until the user has changed every such text.
    try {
        TPasada mirada{false, r};
        for (const TEtapa& etapa : etapas) {
            if (!r.Error.empty()) break;
            if (presente(etapa) && enPaginaDos(etapa)) etapa.Escribe(mirada);
        }
    } catch (const Exception& E) {
        r.Error = E.Message();
    }
    if (!r.Error.empty()) {
        r.Fin = TFinExportar::NadaExportado;
        return r;
    }
    TPasada escritura{true, r};
    for (const TEtapa& etapa : etapas) {
        if (!presente(etapa)) continue;
        std::vector<AnsiString> ficheros;
        for (const char* t : etapa.Tablas) ficheros.push_back(TablaIntercambio(t).Fichero);
        try {
            etapa.Escribe(escritura);
        } catch (const Exception& E) {
            r.Fin = TFinExportar::Detenida;
            r.Fallidas = std::move(ficheros);
            r.Error = E.Message();
            break;
        }
        r.Escritas.insert(r.Escritas.end(), ficheros.begin(), ficheros.end());
    }
    // The texts cut by a stage that stopped are told too: what was posted of it stays.
    r.ListaCortados = EscribeLista(ExcludeTrailingBackslash(CarpetaDeBase(DatabaseName)),
                                   ListaCortadosExportar(r.Cortados));
    if (r.Fin == TFinExportar::Detenida) return r;

    const AnsiString datos = CarpetaDeBase(DatabaseName);
    for (const char* fichero : {"TIPGRUP.DBF", "TIPGRUP.MDX", "CONEX.DBF", "CONEX.MDX"}) {
        if (!FileExists(datos + fichero)) continue;
        if (!CopiaFichero(IncludeTrailingBackslash(Intercambio) + fichero, datos + fichero))
            r.NoCopiados.push_back(fichero);
    }
    if (!r.NoCopiados.empty()) r.Fin = TFinExportar::CopiasFallidas;
    return r;
}

AnsiString MensajeExportar(const TResultadoExportar& R) {
    AnsiString texto;
    switch (R.Fin) {
    case TFinExportar::Hecha: break;
    case TFinExportar::NadaExportado: texto = "No se ha exportado nada. " + R.Error; break;
    case TFinExportar::Detenida:
        texto = ExportacionDetenida(R.Intercambio, R.Fallidas, R.Escritas, R.Error);
        break;
    case TFinExportar::CopiasFallidas:
        texto = "No se ha podido copiar en " + R.Intercambio + ": " + ListaConComas(R.NoCopiados) + ".";
        break;
    }
    // Then what was left out or cut, each in a paragraph of its own.
    auto parrafo = [&](const AnsiString& Parrafo) { texto += (texto.empty() ? "" : "\n\n") + Parrafo; };
    if (!R.SinExportar.empty()) parrafo(MensajeRepetidos(R.SinExportar));
    if (!R.NoCaben.empty()) parrafo(MensajeNoCaben(R.NoCaben));
    if (!R.Cortados.empty()) parrafo(MensajeLista(ListaCortadosExportar(R.Cortados), R.ListaCortados));
    return texto;
}

void AvisaResultadoExportar(const TResultadoExportar& R) {
    const AnsiString texto = MensajeExportar(R);
    if (!texto.empty()) Aviso(texto);
}
