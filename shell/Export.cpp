#include "shell/Export.h"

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
#include "shell/RecordRules.h"

namespace {

// The code page an open exchange table's texts are in.
int PaginaDe(const TTable& Tabla) { return DbfCodePageOf(Tabla.Handle()->Table().LanguageDriver()); }

// An exchange table opened for writing. One whose header says nothing of
// its code page is marked as holding the program's own texts, which the
// export writes into it.
TTempTable AbreDestino(const AnsiString& Intercambio, const char* Tabla) {
    TTempTable t = OpenTempTable(Intercambio, Tabla);
    TDbfTable& dbf = t->Handle()->Table();
    if (dbf.LanguageDriver() == 0) dbf.SetLanguageDriver(DbfLanguageAnsi);
    return t;
}

// A text field of an exchange table read and written in the program's texts.
AnsiString Lee(const TField* Campo, int Pagina) { return CodePageToAnsi(Campo->AsString(), Pagina); }
void Escribe(TField* Campo, const AnsiString& Valor, int Pagina) {
    Campo->SetAsString(AnsiToCodePage(Valor, Pagina));
}

// The merge of a school table into an exchange table: each school row
// updates the first exchange row with its key (texts compared exactly, case
// counting) or, when none has it, adds a row. Exchange rows are never
// deleted. The exchange table is read once; the first row of every key is
// remembered, rows added by the merge included.
class TMezcla {
public:
    TMezcla(TTable& Intercambio, std::vector<const char*> Claves)
        : FTabla(Intercambio), FPagina(PaginaDe(Intercambio)) {
        for (const char* c : Claves) FClaves.push_back(FTabla.FieldByName(c));
        for (FTabla.First(); !FTabla.Eof(); FTabla.Next())
            FPrimera.emplace(ClaveActual(), FTabla.GetBookmark());
    }

    // Puts the table in edit on the row with the key, or appends a row: true
    // when the row was there.
    bool Abre(const std::vector<AnsiString>& Valores) {
        auto it = FPrimera.find(Une(Valores));
        if (it != FPrimera.end()) {
            FTabla.GotoBookmark(it->second);
            FTabla.Edit();
            return true;
        }
        FTabla.Append();
        return false;
    }

    void Guarda() {
        FTabla.Post();
        FPrimera.emplace(ClaveActual(), FTabla.GetBookmark());
    }

    TField* Campo(const char* Nombre) const { return FTabla.FieldByName(Nombre); }
    // A text field of the row, in the program's texts.
    AnsiString Texto(const char* Nombre) const { return Lee(Campo(Nombre), FPagina); }
    void PonTexto(const char* Nombre, const AnsiString& Valor) { Escribe(Campo(Nombre), Valor, FPagina); }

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

    TTable& FTabla;
    int FPagina;
    std::vector<TField*> FClaves;
    std::unordered_map<AnsiString, TBookmark> FPrimera;
};

// A name the import cut to our field is the exchange's whole name, cut: it
// goes back only when the user changed it here.
bool EsCorteDe(const AnsiString& Nuestro, const AnsiString& Suyo, int Ancho) {
    return Ancho > 0 && Suyo.size() > size_t(Ancho) && TrimRight(Suyo.substr(0, size_t(Ancho))) == Nuestro;
}

void Textos(TDataSet& De, TMezcla& A, std::initializer_list<std::pair<const char*, const char*>> Pares) {
    for (const auto& [de, a] : Pares) {
        TField* origen = De.FieldByName(de);
        const AnsiString valor = origen->AsString();
        if (origen->DataType() == ftString && EsCorteDe(valor, A.Texto(a), origen->Size())) continue;
        A.PonTexto(a, valor);
    }
}

bool Existe(const AnsiString& Intercambio, const char* Tabla) {
    return FileExists(FicheroIntercambio(Intercambio, TablaIntercambio(Tabla)));
}

void ExportaNombres(const AnsiString& Datos, const AnsiString& Intercambio) {
    TTempTable de = OpenTempTable(Datos, "nomasg");
    TTempTable a = AbreDestino(Intercambio, "AsigNomt");
    TMezcla m(*a, {"COD"});
    for (de->First(); !de->Eof(); de->Next()) {
        if (!m.Abre({de->FieldByName("ABREV")->AsString()})) Textos(*de, m, {{"ABREV", "COD"}});
        Textos(*de, m, {{"NOMBRE", "NOMBRE"}, {"ABREV8", "CODLARGO"}});
        m.Guarda();
    }
}

struct TAsignaturaCurso {
    AnsiString TNC, Asig;
    double Horas;
};

void ExportaCursos(const AnsiString& Datos, const AnsiString& Intercambio) {
    std::vector<TAsignaturaCurso> asignaturas;
    {
        TTempTable t = OpenTempTable(Datos, "asigcur");
        for (t->First(); !t->Eof(); t->Next())
            asignaturas.push_back({t->FieldByName("TNC")->AsString(), t->FieldByName("ASIG")->AsString(),
                                   t->FieldByName("HORAS")->AsFloat()});
    }
    TTempTable cursos = OpenTempTable(Datos, "cursos");
    TTempTable cursost = AbreDestino(Intercambio, "Cursost");
    TTempTable asigcurt = AbreDestino(Intercambio, "Asigcurt");
    TMezcla mc(*cursost, {"ABREV"});
    TMezcla ma(*asigcurt, {"NIVEL", "CURSO", "ASIG"});
    for (cursos->First(); !cursos->Eof(); cursos->Next()) {
        if (!mc.Abre({cursos->FieldByName("ABREV")->AsString()})) Textos(*cursos, mc, {{"ABREV", "ABREV"}});
        Textos(*cursos, mc, {{"TURNO", "TURNO"}, {"NIVEL", "NIVEL"}, {"CURSO", "CURSO"}});
        mc.Guarda();
        // The key as the exchange row holds it now (cut to its widths): the
        // course's subjects are the rows of asigcur with that key.
        AnsiString nivel = mc.Texto("NIVEL"), curso = mc.Texto("CURSO");
        AnsiString clave = ClaveCurso(mc.Texto("TURNO"), nivel, curso);
        for (const auto& s : asignaturas) {
            if (s.TNC != clave) continue;
            if (!ma.Abre({nivel, curso, s.Asig})) {
                ma.PonTexto("NIVEL", nivel);
                ma.PonTexto("CURSO", curso);
                ma.PonTexto("ASIG", s.Asig);
            }
            ma.Campo("HORAS")->SetAsFloat(s.Horas);
            ma.Guarda();
        }
    }
}

void ExportaGrupos(const AnsiString& Datos, const AnsiString& Intercambio) {
    TTempTable de = OpenTempTable(Datos, "grupos");
    TTempTable a = AbreDestino(Intercambio, "grupost");
    const int pagina = PaginaDe(*a);
    a->EmptyTable();
    for (de->First(); !de->Eof(); de->Next()) {
        a->Append();
        for (const char* c : {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO"})
            Escribe(a->FieldByName(c), de->FieldByName(c)->AsString(), pagina);
        a->Post();
    }
}

void ExportaLista(const AnsiString& Datos, const char* Tabla, const AnsiString& Intercambio,
                  const char* TablaInt, const char* Tercero) {
    TTempTable de = OpenTempTable(Datos, Tabla);
    TTempTable a = AbreDestino(Intercambio, TablaInt);
    TMezcla m(*a, {"ABREV"});
    for (de->First(); !de->Eof(); de->Next()) {
        if (!m.Abre({de->FieldByName("ABREV")->AsString()})) Textos(*de, m, {{"ABREV", "ABREV"}});
        Textos(*de, m, {{"NOMBRE", "NOMBRE"}, {Tercero, Tercero}});
        m.Guarda();
    }
}

struct TCursoClave {
    AnsiString Turno, Nivel, Curso;
};

void ExportaAlumnos(const AnsiString& Datos, const AnsiString& Intercambio,
                    std::vector<TExpedienteSinExportar>& SinExportar) {
    // The first course of each key, as a key search on the TNC tag finds it.
    std::unordered_map<AnsiString, TCursoClave> cursos;
    {
        TTempTable t = OpenTempTable(Datos, "cursos");
        for (t->First(); !t->Eof(); t->Next())
            cursos.emplace(t->FieldByName("TNC")->AsString(),
                           TCursoClave{t->FieldByName("TURNO")->AsString(),
                                       t->FieldByName("NIVEL")->AsString(),
                                       t->FieldByName("CURSO")->AsString()});
    }
    TTempTable de = OpenTempTable(Datos, "alum");
    TTempTable a = AbreDestino(Intercambio, "alumnost");
    // A file number carried twice on either side is left out whole.
    std::unordered_map<AnsiString, TExpedienteSinExportar> cuantos;
    std::vector<AnsiString> orden;
    for (de->First(); !de->Eof(); de->Next()) {
        const AnsiString exped = de->FieldByName("EXPED")->AsString();
        TExpedienteSinExportar& c = cuantos[exped];
        if (c.Nuestros++ == 0) orden.push_back(exped);
    }
    const int pagina = PaginaDe(*a);
    for (a->First(); !a->Eof(); a->Next()) {
        auto it = cuantos.find(Lee(a->FieldByName("EXPED"), pagina));
        if (it != cuantos.end()) ++it->second.Suyos;
    }
    for (const AnsiString& exped : orden) {
        TExpedienteSinExportar& c = cuantos[exped];
        if (c.Nuestros > 1 || c.Suyos > 1) SinExportar.push_back({exped, c.Nuestros, c.Suyos});
    }
    auto fuera = [&](const AnsiString& Exped) {
        const TExpedienteSinExportar& c = cuantos[Exped];
        return c.Nuestros > 1 || c.Suyos > 1;
    };

    TMezcla m(*a, {"EXPED"});
    std::vector<AnsiString> huecos = Numerados("ASIG", HuecosAsignatura),
                            div = Numerados("DIV", HuecosAsignatura);
    huecos.insert(huecos.end(), div.begin(), div.end());
    for (de->First(); !de->Eof(); de->Next()) {
        if (fuera(de->FieldByName("EXPED")->AsString())) continue;
        // A student known to the exchange keeps the course it has there.
        if (!m.Abre({de->FieldByName("EXPED")->AsString()})) {
            Textos(*de, m, {{"EXPED", "EXPED"}});
            auto it = cursos.find(de->FieldByName("TNC")->AsString());
            if (it != cursos.end()) {
                m.PonTexto("TURNO", it->second.Turno);
                m.PonTexto("NIVEL", it->second.Nivel);
                m.PonTexto("CURSO", it->second.Curso);
            }
        }
        Textos(*de, m, {{"NOMBRE", "NOMBRE"}, {"GRUPO", "GRUPO"}, {"OPCION", "OPCION"}});
        m.Campo("REPITE")->SetAsBoolean(de->FieldByName("REPITE")->AsBoolean());
        for (const auto& h : huecos) m.PonTexto(h.c_str(), de->FieldByName(h)->AsString());
        m.Guarda();
    }
}

// The message for the first text of the school tables that an exchange
// table of a DOS code page could not hold; "" when there is none.
AnsiString CompruebaCaracteres(const AnsiString& Datos, const AnsiString& Intercambio, const char* Tabla,
                               const std::vector<const char*>& Escolares) {
    const AnsiString fichero = FicheroIntercambio(Intercambio, TablaIntercambio(Tabla));
    int pagina;
    {
        TTempTable t = OpenTempTable(Intercambio, Tabla);
        pagina = PaginaDe(*t);
    }
    if (pagina == 1252) return {};
    for (const char* escolar : Escolares) {
        TTempTable t = OpenTempTable(Datos, escolar);
        for (t->First(); !t->Eof(); t->Next())
            for (int i = 0; i < t->FieldCount(); ++i) {
                TField* f = t->Fields()->Fields(i);
                if (f->DataType() != ftString) continue;
                size_t perdido;
                const AnsiString valor = f->AsString();
                AnsiToCodePage(valor, pagina, &perdido);
                if (perdido == AnsiString::npos) continue;
                return "En la fila " + t->FieldByName("N")->AsString() + " de la tabla " + escolar +
                       ", el campo " + f->FieldName() + " vale \"" + valor + "\": lleva un car\xE1" +
                       "cter (el n.\xBA " + IntToStr(int(perdido + 1)) + ") que la tabla de intercambio " +
                       fichero + " no puede guardar, porque est\xE1 en la p\xE1gina de c\xF3" + "digos " +
                       IntToStr(pagina) + ". C\xE1mbielo y vuelva a exportar.";
            }
    }
    return {};
}

AnsiString Lista(const std::vector<AnsiString>& Nombres) {
    AnsiString lista;
    for (const AnsiString& n : Nombres) lista += (lista.empty() ? "" : ", ") + n;
    return lista;
}

AnsiString ExportacionDetenida(const AnsiString& Intercambio, const std::vector<AnsiString>& Fallidas,
                               const std::vector<AnsiString>& Escritas, const AnsiString& Error) {
    AnsiString texto = "La exportaci\xF3n se ha detenido al escribir " + Lista(Fallidas) + ": " + Error;
    if (!texto.empty() && texto.back() != '.') texto += '.';
    texto += Escritas.empty() ? " No se hab\xED"
                                "a escrito ninguna otra tabla en " +
                                    Intercambio + "."
                              : " Se hab\xED"
                                "an escrito en " +
                                    Intercambio + ": " + Lista(Escritas) + ".";
    return texto + " " + Lista(Fallidas) + " puede haber quedado a medias; no se ha escrito nada m\xE1s.";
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
        std::vector<const char*> Escolares;  // the school tables it writes from
        std::function<void()> Escribe;
    };
    const std::vector<TEtapa> etapas = {
        {{"AsigNomt"}, {"nomasg"}, [&] { ExportaNombres(DatabaseName, Intercambio); }},
        // Courses without their subjects (or the reverse) would leave the
        // exchange half-told: the stage needs both tables.
        {{"Cursost", "Asigcurt"}, {"cursos", "asigcur"}, [&] { ExportaCursos(DatabaseName, Intercambio); }},
        {{"grupost"}, {"grupos"}, [&] { ExportaGrupos(DatabaseName, Intercambio); }},
        {{"proft"}, {"prof"}, [&] { ExportaLista(DatabaseName, "prof", Intercambio, "proft", "DEPART"); }},
        {{"aulat"},
         {"aulas"},
         [&] { ExportaLista(DatabaseName, "aulas", Intercambio, "aulat", "EDIFICIO"); }},
        {{"alumnost"}, {"alum"}, [&] { ExportaAlumnos(DatabaseName, Intercambio, r.SinExportar); }},
    };
    auto presente = [&](const TEtapa& Etapa) {
        for (const char* t : Etapa.Tablas)
            if (!Existe(Intercambio, t)) return false;
        return true;
    };

    r.Error = CompruebaIntercambio(Intercambio, TUsoIntercambio::Exportar);
    // A text that a table of a DOS code page cannot hold would come out
    // changed: nothing is written until the user has changed it.
    try {
        for (const TEtapa& etapa : etapas) {
            if (!r.Error.empty()) break;
            if (!presente(etapa)) continue;
            for (const char* t : etapa.Tablas) {
                r.Error = CompruebaCaracteres(DatabaseName, Intercambio, t, etapa.Escolares);
                if (!r.Error.empty()) break;
            }
        }
    } catch (const Exception& E) {
        r.Error = E.Message();
    }
    if (!r.Error.empty()) {
        r.Fin = TFinExportar::NadaExportado;
        return r;
    }
    for (const TEtapa& etapa : etapas) {
        if (!presente(etapa)) continue;
        std::vector<AnsiString> ficheros;
        for (const char* t : etapa.Tablas) ficheros.push_back(TablaIntercambio(t).Fichero);
        try {
            etapa.Escribe();
        } catch (const Exception& E) {
            r.Fin = TFinExportar::Detenida;
            r.Fallidas = std::move(ficheros);
            r.Error = E.Message();
            return r;
        }
        r.Escritas.insert(r.Escritas.end(), ficheros.begin(), ficheros.end());
    }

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
        texto = "No se ha podido copiar en " + R.Intercambio + ": " + Lista(R.NoCopiados) + ".";
        break;
    }
    if (R.SinExportar.empty()) return texto;
    if (!texto.empty()) texto += "\n\n";
    const AnsiString alumnost = TablaIntercambio("alumnost").Fichero;
    texto +=
        R.SinExportar.size() == 1
            ? AnsiString(
                  "No se han exportado los alumnos de este expediente (EXPED), porque lo lleva m\xE1s de "
                  "un alumno y la exportaci\xF3n no sabr\xED"
                  "a en qu\xE9 fila de ") +
                  alumnost + " escribir cada uno:"
            : "No se han exportado los alumnos de estos " + IntToStr(int(R.SinExportar.size())) +
                  " expedientes (EXPED), porque cada uno lo lleva m\xE1s de un alumno y la "
                  "exportaci\xF3n no sabr\xED"
                  "a en qu\xE9 fila de " +
                  alumnost + " escribir cada uno:";
    for (const auto& s : R.SinExportar) {
        texto += "\n" + (s.Exped.empty() ? AnsiString("en blanco") : "\"" + s.Exped + "\"") + ": ";
        if (s.Nuestros > 1) texto += IntToStr(s.Nuestros) + " alumnos en Zelmor";
        if (s.Nuestros > 1 && s.Suyos > 1) texto += " y ";
        if (s.Suyos > 1) texto += IntToStr(s.Suyos) + " filas en " + alumnost;
    }
    return texto + "\nD\xE9 a cada alumno un expediente propio y vuelva a exportar; sus filas de " +
           alumnost + " siguen como estaban.";
}

void AvisaResultadoExportar(const TResultadoExportar& R) {
    const AnsiString texto = MensajeExportar(R);
    if (!texto.empty()) Aviso(texto);
}
