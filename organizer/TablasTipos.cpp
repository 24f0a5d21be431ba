#include "organizer/TablasTipos.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "organizer/FilasOrganizar.h"
#include "platform/db/DB.h"
#include "platform/db/DbfTable.h"
#include "platform/db/DbfWorkLock.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"

void QuitaFiltro(TDataSet& Tabla) { Tabla.SetFiltered(false); }

TTempTable AbreDelCurso(const AnsiString& DatabaseName, const AnsiString& Tabla, const AnsiString& TNC,
                        const AnsiString& Indice) {
    TTempTable t = OpenTempTable(DatabaseName, Tabla, Indice);
    FilterEqual(*t, "TNC", TNC);
    return t;
}

namespace {

// How one field of a table is read into a row and written from it, and
// whether two rows hold the same in it. LeeRegistro reads it straight from
// a record of the engine's table, as Lee reads it through the data set's
// field, when the column is of a kind in Columnas.
template <class Fila>
struct TCampo {
    AnsiString Nombre;
    std::function<void(const TField&, Fila&)> Lee;
    std::function<void(TField&, const Fila&)> Escribe;
    std::function<bool(const Fila&, const Fila&)> Igual;
    const char* Columnas = "";
    std::function<void(const TDbfTable&, const char*, int, Fila&)> LeeRegistro;
};

template <class Fila, class T>
std::function<bool(const Fila&, const Fila&)> MismoMiembro(T Fila::*M) {
    return [M](const Fila& A, const Fila& B) { return A.*M == B.*M; };
}

// Character and memo columns: the text as the data set's fields give it.
constexpr const char* ColumnasTexto = "CM";
// Numeric columns: the number, 0 when blank.
constexpr const char* ColumnasNumero = "NF";

template <class Fila>
TCampo<Fila> Texto(const AnsiString& Nombre, AnsiString Fila::*M) {
    return {Nombre,
            [M](const TField& F, Fila& R) { R.*M = F.AsString(); },
            [M](TField& F, const Fila& R) { F.SetAsString(R.*M); },
            MismoMiembro(M),
            ColumnasTexto,
            [M](const TDbfTable& T, const char* Registro, int I, Fila& R) { R.*M = T.GetText(Registro, I); }};
}
template <class Fila>
TCampo<Fila> Entero(const AnsiString& Nombre, int Fila::*M) {
    return {Nombre,
            [M](const TField& F, Fila& R) { R.*M = EnteroDeTabla(F.AsFloat()); },
            [M](TField& F, const Fila& R) { F.SetAsInteger(R.*M); },
            MismoMiembro(M),
            ColumnasNumero,
            [M](const TDbfTable& T, const char* Registro, int I, Fila& R) {
                R.*M = EnteroDeTabla(T.GetNumber(Registro, I));
            }};
}
// A whole number that also remembers whether its record held none.
template <class Fila>
TCampo<Fila> EnteroOVacio(const AnsiString& Nombre, int Fila::*M, bool Fila::*Vacio) {
    return {Nombre,
            [M, Vacio](const TField& F, Fila& R) {
                R.*M = EnteroDeTabla(F.AsFloat());
                R.*Vacio = F.IsNull();
            },
            [M](TField& F, const Fila& R) { F.SetAsInteger(R.*M); },
            [M, Vacio](const Fila& A, const Fila& B) { return A.*M == B.*M && A.*Vacio == B.*Vacio; },
            ColumnasNumero,
            [M, Vacio](const TDbfTable& T, const char* Registro, int I, Fila& R) {
                bool vacio = false;
                R.*M = EnteroDeTabla(T.GetNumber(Registro, I, &vacio));
                R.*Vacio = vacio;
            }};
}
template <class Fila>
TCampo<Fila> Real(const AnsiString& Nombre, double Fila::*M) {
    return {
        Nombre,
        [M](const TField& F, Fila& R) { R.*M = F.AsFloat(); },
        [M](TField& F, const Fila& R) { F.SetAsFloat(R.*M); },
        MismoMiembro(M),
        ColumnasNumero,
        [M](const TDbfTable& T, const char* Registro, int I, Fila& R) { R.*M = T.GetNumber(Registro, I); }};
}
template <class Fila>
TCampo<Fila> Logico(const AnsiString& Nombre, bool Fila::*M) {
    return {
        Nombre,
        [M](const TField& F, Fila& R) { R.*M = F.AsBoolean(); },
        [M](TField& F, const Fila& R) { F.SetAsBoolean(R.*M); },
        MismoMiembro(M),
        "L",
        [M](const TDbfTable& T, const char* Registro, int I, Fila& R) { R.*M = T.GetBoolean(Registro, I); }};
}
template <class Fila, size_t K>
void Textos(std::vector<TCampo<Fila>>& C, const char* Prefijo, std::array<AnsiString, K> Fila::*M,
            int Desde = 1) {
    for (size_t i = 0; i < K; ++i) {
        AnsiString nombre = AnsiString(Prefijo) +
                            (Desde == 0 && i == 0 ? AnsiString() : IntToStr(static_cast<int>(i) + Desde));
        C.push_back({nombre, [M, i](const TField& F, Fila& R) { (R.*M)[i] = F.AsString(); },
                     [M, i](TField& F, const Fila& R) { F.SetAsString((R.*M)[i]); },
                     [M, i](const Fila& A, const Fila& B) { return (A.*M)[i] == (B.*M)[i]; }, ColumnasTexto,
                     [M, i](const TDbfTable& T, const char* Registro, int I, Fila& R) {
                         (R.*M)[i] = T.GetText(Registro, I);
                     }});
    }
}

const std::vector<TCampo<TFilaSubtipo>>& CamposSubtipo() {
    static const auto c = [] {
        using F = TFilaSubtipo;
        std::vector<TCampo<F>> v = {Entero("N", &F::N),
                                    Entero("NALUM", &F::NALUM),
                                    Texto("TNC", &F::TNC),
                                    Texto("OPCION", &F::OPCION),
                                    Logico("REPITE", &F::REPITE),
                                    Texto("ASIGS", &F::ASIGS),
                                    Texto("ASIGSCOL", &F::ASIGSCOL),
                                    Texto("ASIGSCU", &F::ASIGSCU),
                                    Texto("ASIGSCUCOL", &F::ASIGSCUCOL),
                                    Logico("SELEC", &F::SELEC)};
        Textos(v, "ASIG", &F::ASIG);
        return v;
    }();
    return c;
}

const std::vector<TCampo<TFilaEnGrupo>>& CamposTipGrup() {
    static const auto c = [] {
        using F = TFilaEnGrupo;
        std::vector<TCampo<F>> v = {Entero("N", &F::N),          Entero("NALUM", &F::NALUM),
                                    Texto("TNC", &F::TNC),       Texto("TNCG", &F::TNCG),
                                    Texto("GRUPO", &F::GRUPO),   Texto("OPCION", &F::OPCION),
                                    Logico("REPITE", &F::REPITE)};
        Textos(v, "ASIGSDCM", &F::ASIGSDCM, 0);
        Textos(v, "ASIG", &F::ASIG);
        Textos(v, "DIV", &F::DIV);
        Textos(v, "CON", &F::CON);
        return v;
    }();
    return c;
}

const std::vector<TCampo<TFilaAlumno>>& CamposAlumno() {
    static const auto c = [] {
        using F = TFilaAlumno;
        std::vector<TCampo<F>> v = {Texto("EXPED", &F::EXPED),   Texto("NOMBRE", &F::NOMBRE),
                                    Texto("GRUPO", &F::GRUPO),   Texto("TNC", &F::TNC),
                                    Texto("OPCION", &F::OPCION), Logico("REPITE", &F::REPITE),
                                    Logico("ANULAR", &F::ANULAR)};
        Textos(v, "ASIG", &F::ASIG);
        Textos(v, "DIV", &F::DIV);
        return v;
    }();
    return c;
}

// What the classification reads of a student.
const std::vector<TCampo<TFilaAlumno>>& CamposAsignaturasAlumno() {
    static const auto c = [] {
        using F = TFilaAlumno;
        std::vector<TCampo<F>> v = {Logico("ANULAR", &F::ANULAR)};
        Textos(v, "ASIG", &F::ASIG);
        return v;
    }();
    return c;
}

const std::vector<TCampo<TFilaAsignatura>>& CamposAsigCur() {
    static const auto c = [] {
        using F = TFilaAsignatura;
        return std::vector<TCampo<F>>{
            Texto("ASIG", &F::ASIG), Real("HORAS", &F::HORAS), Logico("CUENTA", &F::CUENTA),
            EnteroOVacio("CONTADOR", &F::CONTADOR, &F::CONTADORVacio), Entero("TIPO", &F::TIPO)};
    }();
    return c;
}

// The fields of the list that the data set has.
template <class Fila>
std::vector<std::pair<TField*, const TCampo<Fila>*>> Enlaza(TDataSet& Tabla,
                                                            const std::vector<TCampo<Fila>>& Campos) {
    std::vector<std::pair<TField*, const TCampo<Fila>*>> r;
    for (const auto& c : Campos)
        if (TField* f = Tabla.FindField(c.Nombre)) r.emplace_back(f, &c);
    return r;
}

// The rows straight from the engine's records, along a cursor of the data
// set's own (its order, range and filters) that leaves the data set where it
// is: what reading each through the data set's fields gives, at a fraction
// of the work. False, and nothing read, when a field of the list is no plain
// column of a kind its reading knows (a calculated field, a number kept as
// text): those are read through the fields.
template <class Fila>
bool LeeRegistros(TDataSet& Tabla, const std::vector<std::pair<TField*, const TCampo<Fila>*>>& Enlaces,
                  std::vector<Fila>& Filas) {
    std::unique_ptr<TDbfCursor> cursor = Tabla.CloneCursor();
    if (!cursor) return false;
    const TDbfTable& tabla = cursor->Table();
    std::vector<std::pair<int, const TCampo<Fila>*>> columnas;
    for (const auto& [campo, c] : Enlaces) {
        const int i = campo->FieldKind() == fkData ? tabla.FieldIndex(campo->FieldName()) : -1;
        if (i < 0 || !std::strchr(c->Columnas, tabla.Field(i).Type)) return false;
        columnas.emplace_back(i, c);
    }
    // Room for every row at once (up to a thousand): the rows, tens of texts
    // each, are not moved as the list grows.
    Filas.reserve(std::min<size_t>(tabla.PhysicalCount(), 1024));
    for (bool hay = cursor->First(); hay; hay = cursor->Next()) {
        Fila& f = Filas.emplace_back();
        const char* registro = cursor->Record();
        for (const auto& [i, c] : columnas) c->LeeRegistro(tabla, registro, i, f);
        f.Marca = TDataSet::RowBookmarkOf(cursor->RecNo(), registro, size_t(tabla.RecordLength()));
    }
    return true;
}

template <class Fila>
std::vector<Fila> Lee(TDataSet& Tabla, const std::vector<TCampo<Fila>>& Campos) {
    const auto enlaces = Enlaza(Tabla, Campos);
    std::vector<Fila> filas;
    if (LeeRegistros(Tabla, enlaces, filas)) return filas;
    for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
        // Read in its place: a row holds tens of texts.
        Fila& f = filas.emplace_back();
        for (const auto& [campo, c] : enlaces) c->Lee(*campo, f);
        f.Marca = Tabla.GetRowBookmark();
    }
    return filas;
}

// A row bookmark placed by its record's number alone, which the rows read
// from one table do not share: hashing the whole row it carries (hundreds of
// bytes in a working copy) would place them no better. Bookmarks are still
// compared whole.
struct THashMarca {
    size_t operator()(const TMarcaFila& Marca) const { return TDataSet::RecNoOfBookmark(Marca); }
};

template <class Fila>
void Escribe(TDataSet& Tabla, const std::vector<TCampo<Fila>>& Campos, const std::vector<Fila>& Antes,
             std::vector<Fila>& Despues) {
    const auto enlaces = Enlaza(Tabla, Campos);
    std::unordered_map<TMarcaFila, const Fila*, THashMarca> quedan, antes;
    for (const auto& d : Despues)
        if (!d.Marca.empty()) quedan.emplace(d.Marca, &d);
    for (const auto& a : Antes) {
        antes.emplace(a.Marca, &a);
        if (!quedan.count(a.Marca)) {
            Tabla.GotoBookmark(a.Marca);
            Tabla.Delete();
        }
    }
    // A row rewritten gets only the fields that changed (renumbering the
    // stored rows changes N alone); the record holds the others already.
    auto graba = [&](const Fila& f, const Fila* Era) {
        for (const auto& [campo, c] : enlaces)
            if (!Era || !c->Igual(*Era, f)) c->Escribe(*campo, f);
        Tabla.Post();
    };
    for (auto& d : Despues) {
        if (d.Marca.empty()) {
            Tabla.Append();
            graba(d, nullptr);
            d.Marca = Tabla.GetRowBookmark();
            continue;
        }
        auto a = antes.find(d.Marca);
        if (a != antes.end() && *a->second == d) continue;
        Tabla.GotoBookmark(d.Marca);
        Tabla.Edit();
        graba(d, a != antes.end() ? a->second : nullptr);
    }
}

}  // namespace

std::vector<TFilaSubtipo> LeeSubtipos(TDataSet& Tabla) { return Lee(Tabla, CamposSubtipo()); }
std::vector<TFilaEnGrupo> LeeTipGrup(TDataSet& Tabla) { return Lee(Tabla, CamposTipGrup()); }
std::vector<TFilaAlumno> LeeAlumnos(TDataSet& Tabla) { return Lee(Tabla, CamposAlumno()); }
std::vector<TFilaAlumno> LeeAsignaturasAlumnos(TDataSet& Tabla) {
    return Lee(Tabla, CamposAsignaturasAlumno());
}
std::vector<TFilaAsignatura> LeeAsigCur(TDataSet& Tabla) { return Lee(Tabla, CamposAsigCur()); }

void Sincroniza(TDataSet& Tabla, const std::vector<TFilaSubtipo>& Antes, std::vector<TFilaSubtipo>& Despues) {
    Escribe(Tabla, CamposSubtipo(), Antes, Despues);
}
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaEnGrupo>& Antes, std::vector<TFilaEnGrupo>& Despues) {
    Escribe(Tabla, CamposTipGrup(), Antes, Despues);
}
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaAlumno>& Antes, std::vector<TFilaAlumno>& Despues) {
    Escribe(Tabla, CamposAlumno(), Antes, Despues);
}
void Sincroniza(TDataSet& Tabla, const std::vector<TFilaAsignatura>& Antes,
                std::vector<TFilaAsignatura>& Despues) {
    Escribe(Tabla, CamposAsigCur(), Antes, Despues);
}

void AnadeConexiones(TDataSet& Tabla, const std::vector<TFilaConex>& Filas) {
    // Each field looked up by its name once, where the first row is written.
    std::array<TField*, 7> campos{};
    auto campo = [&](size_t I, const char* Nombre) {
        if (!campos[I]) campos[I] = Tabla.FieldByName(Nombre);
        return campos[I];
    };
    for (const auto& c : Filas) {
        Tabla.Append();
        campo(0, "TNC")->SetAsString(c.TNC);
        campo(1, "TNCCON")->SetAsString(c.TNCCON);
        campo(2, "CON")->SetAsString(c.CON);
        campo(3, "GRUPO")->SetAsString(c.GRUPO);
        campo(4, "ASIGDIV")->SetAsString(c.ASIGDIV);
        campo(5, "NALUM1")->SetAsInteger(c.NALUM1);
        campo(6, "NALUM2")->SetAsInteger(c.NALUM2);
        Tabla.Post();
    }
}

int CuentaFilas(TDataSet& Tabla) { return Tabla.RecordCount(); }

int MayorN(const AnsiString& DatabaseName, const AnsiString& TableName) {
    // On the engine's table itself: the data set's fields would be made for
    // one value.
    auto table = TDbfTable::Open(NewTempTable(DatabaseName, TableName)->TablePath(), dbfReadOnly);
    TDbfCursor cursor(table);
    cursor.SetOrder(table->OrderForFields("N"));
    return cursor.Last() ? EnteroDeTabla(table->GetNumber(cursor.Record(), table->FieldIndex("N"))) : 0;
}

void EnUnLote(const AnsiString& DatabaseName, const std::vector<AnsiString>& Escritas,
              const std::vector<AnsiString>& Leidas, const std::function<void()>& Trabajo) {
    TTableHold lote(DatabaseName, Escritas, Leidas);
    Trabajo();
    lote.End();
}

const char* const TextoTrabajoOcupado =
    "Otro programa est\xE1 organizando los grupos o colocando a los alumnos "
    "de un curso en esta carpeta de datos.";

std::unique_ptr<TReservaTrabajo> TReservaTrabajo::Intenta(const AnsiString& DatabaseName) {
    std::unique_ptr<TReservaTrabajo> r(new TReservaTrabajo);
    for (const char* t : {"tipos2", "tipgrup2", "conex"}) {
        const std::string dbf = TDbfTable::Find(NewTempTable(DatabaseName, t)->TablePath());
        if (dbf.empty()) continue;
        std::unique_ptr<TDbfWorkLock> c = TDbfWorkLock::TryTake(dbf);
        if (!c) return nullptr;
        r->FReservas.push_back(std::move(c));
    }
    return r;
}

std::unique_ptr<TReservaTrabajo> TReservaTrabajo::Toma(const AnsiString& DatabaseName) {
    if (auto r = Intenta(DatabaseName)) return r;
    DatabaseError(AnsiString(TextoTrabajoOcupado) + " Podr\xE1 hacerse aqu\xED cuando termine all\xED.");
}

TReservaTrabajo::~TReservaTrabajo() = default;

bool TReservaTrabajo::Intacta() const {
    for (const auto& c : FReservas)
        if (!c->Intact()) return false;
    return true;
}
