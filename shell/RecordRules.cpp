#include "shell/RecordRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"

void RenumeraN(TTable& Tabla, const AnsiString& Campo) {
    TControlsDisabled parado(&Tabla);
    Tabla.SetIndexFieldNames(Campo);
    TField* n = Tabla.FieldByName("N");
    int numero = 0;
    try {
        for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
            Tabla.Edit();
            n->SetAsInteger(++numero);
            Tabla.Post();
        }
    } catch (...) {
        // A refused write (the table written by another program) leaves no
        // edit behind, which every later move would post, and be refused, again.
        Tabla.Cancel();
        Tabla.SetIndexFieldNames("N");
        Tabla.First();
        throw;
    }
    Tabla.SetIndexFieldNames("N");
    Tabla.First();
}

namespace {

// The grid table the menu may work on: none once its screen is gone.
TTable* TablaDelMenu(TAppState& Estado) {
    TTable* t = Estado.TablaActual();
    return t && t->Active() ? t : nullptr;
}

int NDeLaFila(TDataSet& Tabla) {
    TField* n = Tabla.FindField("N");
    return n && !Tabla.IsEmpty() ? n->AsInteger() : 0;
}

// A line of a grid as the clipboard takes it: the fields of the screen's
// list, in its order (not the file's: the line comes back by position into
// a grid of the same list), and the row's values.
struct TLinea {
    struct TCampo {
        AnsiString Nombre;
        TFieldType Tipo;
        int Ancho;  // the characters of a text field; 0 for the others, whose kind fixes their size
    };
    std::vector<TCampo> Campos;
    std::vector<TVariant> Valores;
};

// A field's value as the row holds it. A number of more digits than a
// double keeps (an account number of another program's) goes as the digits
// its column holds, so that the row put back or the message that names it
// has every one of them.
TVariant ValorDe(TDataSet& Tabla, TField* f) {
    TVariant v = f->Value();
    if (f->FieldKind() != fkData || FieldCategory(f->DataType()) != TFieldCategory::Number || f->IsNull())
        return v;
    const double n = f->AsFloat();
    if (std::fabs(n) < 1e15) return v;
    std::string_view texto = Tabla.GetPlainText(f);
    while (!texto.empty() && texto.front() == ' ') texto.remove_prefix(1);
    if (texto.empty() || texto.find_first_not_of("+-.0123456789") != std::string_view::npos) return v;
    // A column of binary numbers that happens to hold digits is no such text.
    const double leido = std::strtod(std::string(texto).c_str(), nullptr);
    if (!(std::fabs(leido - n) <= std::fabs(n) * 1e-9)) return v;
    return TVariant(AnsiString(texto));
}

TLinea LineaDe(TDataSet& Tabla, bool ConValores) {
    TLinea l;
    for (int i = 0; i < Tabla.FieldCount(); ++i) {
        TField* f = Tabla.Fields()->Fields(i);
        l.Campos.push_back({f->FieldName(), f->DataType(), f->DataType() == ftString ? f->Size() : 0});
        if (ConValores) l.Valores.push_back(ValorDe(Tabla, f));
    }
    return l;
}

void PonValores(TDataSet& Tabla, const TLinea& Linea) {
    const int campos = std::min(Tabla.FieldCount(), static_cast<int>(Linea.Valores.size()));
    for (int i = 0; i < campos; ++i)
        Tabla.Fields()->Fields(i)->SetValue(Linea.Valores[static_cast<size_t>(i)]);
}

void CopiaPorPosicion(TDataSet& De, TDataSet& A) { PonValores(A, LineaDe(De, true)); }

// NLinea is the grid menu's insert's alone: forgotten however it ends.
struct TOlvidaNLinea {
    TAppState& Estado;
    explicit TOlvidaNLinea(TAppState& E) : Estado(E) {}
    TOlvidaNLinea(const TOlvidaNLinea&) = delete;
    TOlvidaNLinea& operator=(const TOlvidaNLinea&) = delete;
    ~TOlvidaNLinea() { Estado.NLinea.reset(); }
};

// What is being typed into the current row, settled as leaving the row
// settles it, before a command of the menu acts on the row: the grid's
// pending cell text goes into its field (its links hear it only while the
// controls are enabled), and the row is posted (an untouched one dropped).
// A post refused raises, naming the values it did not save, and the command
// does nothing. KeepNew: a row being inserted gets its text but stays
// unposted (the cut takes it as typed, never writing it).
void AsientaFila(TTable& Tabla, bool KeepNew) {
    if (KeepNew && Tabla.State() == dsInsert) Tabla.UpdateRecord();
    else Tabla.CheckBrowseMode();
}

}  // namespace

void InsertaLinea(TAppState& Estado) {
    TTable* t = TablaDelMenu(Estado);
    if (!t) return;
    AsientaFila(*t, false);
    Estado.NLinea = NDeLaFila(*t);
    TOlvidaNLinea olvida{Estado};
    t->Insert();
}

void NumeraLineaNueva(const TAppState& Estado, TDataSet& Tabla) {
    TField* n = Tabla.FieldByName("N");
    if (Estado.NLinea) return n->SetAsInteger(*Estado.NLinea);
    double mayor = 0;
    if (std::unique_ptr<TDbfCursor> filas = Tabla.CloneCursor()) {
        const TDbfTable& tabla = filas->Table();
        const int campo = tabla.FieldIndex("N");
        for (bool hay = filas->First(); hay; hay = filas->Next())
            mayor = std::max(mayor, tabla.GetNumber(filas->Record(), campo));
    }
    n->SetAsInteger(static_cast<int>(mayor) + 1);
}

namespace {

// The clipboard made anew on the database with the line's fields, open and empty.
void CreaDeposito(TAppState& Estado, const AnsiString& DatabaseName, const TLinea& Linea) {
    TTable* deposito = Estado.CreaTablaDeposito();
    deposito->Close();
    deposito->SetDatabaseName(DatabaseName);
    deposito->SetTableType(ttDefault);
    deposito->SetTableName("Deposito.dbf");
    deposito->FieldDefs()->Clear();
    for (const auto& c : Linea.Campos) deposito->FieldDefs()->Add(c.Nombre, c.Tipo, c.Ancho);
    deposito->IndexDefs()->Clear();
    deposito->CreateTable();
    deposito->Open();
}

// The clipboard made anew holding the line alone. Its write session ends
// with it: the clipboard file is the folder's, one for every program on
// it, and a session kept open would refuse the next cut of every other
// user (dbeInUse) for as long as this program kept the clipboard open.
void GuardaEnDeposito(TAppState& Estado, const AnsiString& DatabaseName, const TLinea& Linea) {
    CreaDeposito(Estado, DatabaseName, Linea);
    TTable* deposito = Estado.TablaDeposito();
    deposito->Append();
    PonValores(*deposito, Linea);
    deposito->Post();
    deposito->Handle()->Table().Flush();
}

// The line the clipboard holds, if it holds one; none when it cannot be read.
std::optional<TLinea> LineaDelDeposito(TAppState& Estado) {
    TTable* deposito = Estado.TablaDeposito();
    try {
        if (!deposito || !deposito->Active() || deposito->IsEmpty()) return std::nullopt;
        deposito->First();
        return LineaDe(*deposito, true);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The clipboard back as it was before a cut that did not go through: its
// line written again (the file may have been made anew before the write
// failed), or, when that fails too, whatever its file holds opened again.
void RestauraDeposito(TAppState& Estado, const AnsiString& DatabaseName, const std::optional<TLinea>& Antes,
                      bool Abierto) {
    if (Antes) {
        try {
            GuardaEnDeposito(Estado, DatabaseName, *Antes);
            return;
        } catch (const Exception&) {
        }
    }
    TTable* deposito = Estado.TablaDeposito();
    if (!Abierto || !deposito) return;
    try {
        if (deposito->State() == dsInsert) deposito->Cancel();
        deposito->Open();
    } catch (const Exception&) {
    }
}

// A row deleted puts back into its table with the values it had (as a new
// row: dBase has no way to take a deletion back).
void DevuelveFila(TTable& Tabla, const TLinea& Linea) {
    Tabla.Insert();
    try {
        PonValores(Tabla, Linea);
        Tabla.Post();
    } catch (...) {
        if (Tabla.State() == dsInsert) Tabla.Cancel();
        throw;
    }
}

// The line's values as the user typed them, for a message that must let
// him type them again: every field with a value.
AnsiString ValoresDe(const TLinea& Linea) {
    std::vector<std::pair<AnsiString, AnsiString>> valores;
    for (size_t i = 0; i < Linea.Campos.size() && i < Linea.Valores.size(); ++i) {
        const TVariant& v = Linea.Valores[i];
        if (v.IsNull() || v.IsEmpty()) continue;
        AnsiString texto = v.AsString();
        if (!texto.empty()) valores.emplace_back(Linea.Campos[i].Nombre, std::move(texto));
    }
    return TDataSet::ValuesText(valores);
}

// The line cut goes into the clipboard. Should the clipboard refuse it
// (Deposito.dbf written by another program, a full disk), the cut is
// undone: the clipboard gets back the line it held, a row already deleted
// (Borrada) goes back into its table, and the user is told; were the row
// refused there too, the message names its values, so that no row is lost
// unseen.
void GuardaLineaSuprimida(TAppState& Estado, TTable& Tabla, const TLinea& Linea, bool Borrada) {
    TTable* deposito = Estado.TablaDeposito();
    const bool abierto = deposito && deposito->Active();
    const std::optional<TLinea> antes = LineaDelDeposito(Estado);
    try {
        GuardaEnDeposito(Estado, Tabla.DatabaseName(), Linea);
        return;
    } catch (const Exception& E) {
        const AnsiString porQue = E.Message();
        RestauraDeposito(Estado, Tabla.DatabaseName(), antes, abierto);
        const AnsiString tabla = DbfTableName(Tabla.TablePath());
        const AnsiString guardar = "no se ha podido guardar en Deposito.dbf, donde se guarda la l\xEDnea "
                                   "suprimida para recuperarla (" +
                                   porQue + ")";
        if (!Borrada) DatabaseError("No se ha suprimido la l\xEDnea: " + guardar + ".");
        try {
            DevuelveFila(Tabla, Linea);
        } catch (const Exception& Devuelta) {
            DatabaseError("Se ha borrado la fila de la tabla " + tabla + ", pero " + guardar +
                          " ni devolver a su tabla (" + Devuelta.Message() +
                          "). Sus valores eran: " + ValoresDe(Linea) +
                          ". Escr\xED"
                          "bala de nuevo.");
        }
        DatabaseError("No se ha suprimido la l\xEDnea: " + guardar + ". La fila sigue en la tabla " + tabla +
                      ".");
    }
}

}  // namespace

void AbreDeposito(TAppState& Estado) {
    TTable* actual = Estado.TablaActual();
    CreaDeposito(Estado, actual->DatabaseName(), LineaDe(*actual, false));
}

bool DepositoDistinto(TAppState& Estado) {
    TTable* actual = Estado.TablaActual();
    TTable* deposito = Estado.TablaDeposito();
    if (!actual || !deposito || !deposito->Active()) return true;
    if (actual->FieldCount() != deposito->FieldCount()) return true;
    for (int i = 0; i < actual->FieldCount(); ++i) {
        TField* a = actual->Fields()->Fields(i);
        TField* d = deposito->Fields()->Fields(i);
        if (a->DataType() != d->DataType() || a->DataSize() != d->DataSize()) return true;
    }
    return false;
}

void SuprimeLinea(TAppState& Estado) {
    TTable* t = TablaDelMenu(Estado);
    if (!t) return;
    AsientaFila(*t, true);
    if (t->IsEmpty()) {
        Estado.RecuperaActivo = false;
        return;
    }
    TControlsDisabled parado(t);
    // The line is taken first and goes into the clipboard only once its row
    // is deleted: a deletion refused (the row changed, the table written by
    // another program, a disk error) raises here, and the clipboard keeps
    // the line it held, the table as it was. A row being typed in is in no
    // file yet: it is dropped only once the clipboard holds it.
    const TLinea linea = LineaDe(*t, true);
    const bool nueva = t->State() == dsInsert;
    if (!nueva) t->Delete();
    GuardaLineaSuprimida(Estado, *t, linea, !nueva);
    if (nueva) t->Cancel();
    Estado.RecuperaActivo = true;
}

void RecuperaLinea(TAppState& Estado) {
    TTable* t = TablaDelMenu(Estado);
    TTable* deposito = Estado.TablaDeposito();
    // No line moved yet, or the clipboard went with the folder it lived in.
    if (!t || !deposito || !deposito->Active() || deposito->IsEmpty() || DepositoDistinto(Estado)) return;
    AsientaFila(*t, false);
    Estado.NLinea = NDeLaFila(*t);
    TOlvidaNLinea olvida{Estado};
    deposito->First();
    deposito->Edit();
    if (TField* n = deposito->FindField("N")) n->SetAsInteger(*Estado.NLinea);
    // The clipboard keeps its line as it was moved: the N is the new row's,
    // and the clipboard's edit is dropped however the insert ends.
    try {
        t->Insert();
        CopiaPorPosicion(*deposito, *t);
        t->Post();
    } catch (...) {
        deposito->Cancel();
        throw;
    }
    deposito->Cancel();
    t->Refresh();
}

void PonClaveCurso(TDataSet& Cursos) {
    Cursos.FieldByName("TNC")->SetAsString(ClaveCurso(Cursos.FieldByName("TURNO")->AsString(),
                                                      Cursos.FieldByName("NIVEL")->AsString(),
                                                      Cursos.FieldByName("CURSO")->AsString()));
}

void SeleccionaCurso(TAppState& Estado, TDataSet& Cursos) {
    bool fila = Cursos.Active() && !Cursos.IsEmpty();
    auto texto = [&](const char* campo) {
        return fila ? Cursos.FieldByName(campo)->AsString() : AnsiString();
    };
    Estado.Turno = texto("TURNO");
    Estado.Nivel = texto("NIVEL");
    Estado.Curso = texto("CURSO");
    Estado.TNCSeleccionado = texto("TNC");
}

namespace {

// Runs Cambia on every student the table shows, each changed row posted
// before the next; the table ends on its first row.
template <class F>
void CadaAlumno(TDataSet& Alumnos, F Cambia) {
    TControlsDisabled parado(&Alumnos);
    for (Alumnos.First(); !Alumnos.Eof(); Alumnos.Next()) {
        Alumnos.Edit();
        if (Cambia(Alumnos)) Alumnos.Post();
        else Alumnos.Cancel();
    }
    Alumnos.First();
}

}  // namespace

void LimpiaGruposYDivisiones(TDataSet& Alumnos) {
    CadaAlumno(Alumnos, [](TDataSet& a) {
        a.FieldByName("GRUPO")->SetAsString("");
        for (const auto& d : Numerados("DIV", HuecosAsignatura)) a.FieldByName(d)->SetAsString("");
        return true;
    });
}

void LimpiaAnular(TDataSet& Alumnos) {
    CadaAlumno(Alumnos, [](TDataSet& a) {
        a.FieldByName("ANULAR")->SetAsBoolean(false);
        return true;
    });
}

void InvierteAnular(TDataSet& Alumnos) {
    CadaAlumno(Alumnos, [](TDataSet& a) {
        TField* f = a.FieldByName("ANULAR");
        f->SetAsBoolean(!f->AsBoolean());
        return true;
    });
}

void AnulaConAsignatura(TDataSet& Alumnos, const AnsiString& Asig) {
    if (Asig.empty()) return;
    CadaAlumno(Alumnos, [&](TDataSet& a) {
        for (const auto& hueco : Numerados("ASIG", HuecosAsignatura)) {
            if (a.FieldByName(hueco)->AsString() != Asig) continue;
            a.FieldByName("ANULAR")->SetAsBoolean(true);
            return true;
        }
        return false;
    });
}

namespace {

// A list of subject codes that answers "is it there" without regard to case.
class TListaAsignaturas {
public:
    bool Contiene(const AnsiString& Codigo) const { return FClaves.count(AnsiUpperCase(Codigo)) != 0; }
    void Anade(const AnsiString& Codigo) {
        if (FClaves.insert(AnsiUpperCase(Codigo)).second) FCodigos.push_back(Codigo);
    }
    const std::vector<AnsiString>& Codigos() const { return FCodigos; }

private:
    std::vector<AnsiString> FCodigos;
    std::unordered_set<AnsiString> FClaves;
};

std::vector<AnsiString> AsignaturasDe(TDataSet& Alumno) {
    std::vector<AnsiString> v;
    for (const auto& hueco : Numerados("ASIG", HuecosAsignatura)) {
        AnsiString a = Alumno.FieldByName(hueco)->AsString();
        if (!a.empty()) v.push_back(a);
    }
    return v;
}

}  // namespace

int ClasificaAsignaturas(const AnsiString& DatabaseName, const AnsiString& TNC) {
    TTempTable asigcur = NewTempTable(DatabaseName, "asigcur");
    FiltraPorCurso(*asigcur, TNC);
    asigcur->SetIndexName("N");
    asigcur->Open();
    asigcur->Last();
    int ultimoN = asigcur->IsEmpty() ? 0 : asigcur->FieldByName("N")->AsInteger();

    // The subjects the course's students take, and those every one of them
    // takes; students marked ANULAR stay out of both.
    TListaAsignaturas tomadas, comunes;
    {
        TTempTable alum = NewTempTable(DatabaseName, "alum");
        FiltraPorCurso(*alum, TNC);
        alum->Open();
        if (alum->IsEmpty()) {
            for (asigcur->First(); !asigcur->Eof(); asigcur->Next())
                tomadas.Anade(asigcur->FieldByName("ASIG")->AsString());
        } else {
            std::vector<AnsiString> comun;
            bool primero = true;
            for (alum->First(); !alum->Eof(); alum->Next()) {
                if (alum->FieldByName("ANULAR")->AsBoolean()) continue;
                std::vector<AnsiString> suyas = AsignaturasDe(*alum);
                for (const auto& a : suyas) tomadas.Anade(a);
                if (primero) {
                    comun = suyas;
                    primero = false;
                    continue;
                }
                std::erase_if(comun, [&](const AnsiString& c) {
                    return std::find(suyas.begin(), suyas.end(), c) == suyas.end();
                });
            }
            for (const auto& c : comun) comunes.Anade(c);
        }
    }

    // A row for every subject taken that the course lacks.
    asigcur->SetIndexName("ASIG");
    std::set<AnsiString> presentes;
    for (asigcur->First(); !asigcur->Eof(); asigcur->Next())
        presentes.insert(asigcur->FieldByName("ASIG")->AsString());
    int siguiente = ultimoN;
    for (const auto& a : tomadas.Codigos()) {
        if (presentes.count(a)) continue;
        asigcur->Append();
        asigcur->FieldByName("TNC")->SetAsString(TNC);
        asigcur->FieldByName("ASIG")->SetAsString(a);
        asigcur->FieldByName("HORAS")->SetAsFloat(0);
        asigcur->FieldByName("CUENTA")->SetAsBoolean(true);
        asigcur->FieldByName("MOSTRAR")->SetAsBoolean(true);
        asigcur->FieldByName("TIPO")->SetAsInteger(TipoOptativa);
        asigcur->FieldByName("N")->SetAsInteger(++siguiente);
        asigcur->Post();
    }

    // Classes in code order; only the optional subjects are numbered.
    int numero = 0;
    for (asigcur->First(); !asigcur->Eof(); asigcur->Next()) {
        AnsiString a = asigcur->FieldByName("ASIG")->AsString();
        asigcur->Edit();
        if (comunes.Contiene(a)) {
            asigcur->FieldByName("TIPO")->SetAsInteger(TipoComun);
        } else if (tomadas.Contiene(a)) {
            asigcur->FieldByName("TIPO")->SetAsInteger(TipoOptativa);
            asigcur->FieldByName("N")->SetAsInteger(++numero);
        } else {
            asigcur->FieldByName("TIPO")->SetAsInteger(TipoNoUsada);
        }
        asigcur->Post();
    }
    return siguiente;
}

void FiltraPorClase(TDataSet& Tabla, const AnsiString& TNC, int Tipo) {
    FiltraPorCurso(Tabla, TNC);
    Tabla.SetFilter(FiltroCurso(TNC) + " and TIPO=" + IntToStr(Tipo));
}

void PropagaEnBloque(TDataSet& Optativas, TField& Cambiado) {
    int bloque = Optativas.FieldByName("BLOPT")->AsInteger();
    if (bloque == 0) return;
    TVariant valor =
        Cambiado.DataType() == ftBoolean ? TVariant(Cambiado.AsBoolean()) : TVariant(Cambiado.AsInteger());
    TControlsDisabled parado(&Optativas);
    // Detached while the block follows, or every post would start it again.
    TFieldNotifyEvent manejador = Cambiado.OnChange;
    Cambiado.OnChange = {};
    try {
        // The changed row is stored first: a row still being inserted has
        // no place in the table that a bookmark could name, and the walk
        // below would post it on its way anyhow.
        Optativas.CheckBrowseMode();
        TBookmark fila = Optativas.GetBookmark();
        TField* blopt = Optativas.FieldByName("BLOPT");
        for (Optativas.First(); !Optativas.Eof(); Optativas.Next()) {
            if (blopt->AsInteger() != bloque) continue;
            Optativas.Edit();
            Cambiado.SetValue(valor);
            Optativas.Post();
        }
        Optativas.GotoBookmark(fila);
    } catch (...) {
        Cambiado.OnChange = manejador;
        throw;
    }
    Cambiado.OnChange = manejador;
}

int AcotaGrupos(int NGrup) { return std::clamp(NGrup, 0, 30); }

bool GruposDelCurso(const AnsiString& DatabaseName, const AnsiString& TNC, int& NGrup) {
    TTempTable cursos = OpenTempTable(DatabaseName, "cursos", "TNC");
    if (!cursos->FindKey({TVarRec(TNC)})) return false;
    NGrup = cursos->FieldByName("NGRUP")->AsInteger();
    return true;
}

void FijaCifrasAlCerrar(TDataSet& Comunes, TDataSet& NoUsadas, int NGrup) {
    // A negative or oversized count typed in the courses screen must not
    // turn into negative or impossible figures.
    int grupos = AcotaGrupos(NGrup);
    for (TDataSet* t : {&Comunes, &NoUsadas}) {
        TControlsDisabled parado(t);
        for (t->First(); !t->Eof(); t->Next()) {
            t->Edit();
            t->FieldByName("NDIV")->SetAsInteger(grupos);
            t->FieldByName("MAXALUM")->SetAsInteger(0);
            t->FieldByName("NPROF")->SetAsInteger(grupos);
            t->Post();
        }
    }
}

void RehaceGrupos(const AnsiString& DatabaseName) {
    struct TCurso {
        AnsiString Abrev, Turno, Nivel, Curso;
    };
    // The first course of each key, as a key search on the TNC tag finds it.
    std::unordered_map<AnsiString, TCurso> cursos;
    {
        TTempTable t = OpenTempTable(DatabaseName, "cursos");
        for (t->First(); !t->Eof(); t->Next())
            cursos.emplace(t->FieldByName("TNC")->AsString(),
                           TCurso{t->FieldByName("ABREV")->AsString(), t->FieldByName("TURNO")->AsString(),
                                  t->FieldByName("NIVEL")->AsString(), t->FieldByName("CURSO")->AsString()});
    }
    TTempTable tipgrup = OpenTempTable(DatabaseName, "tipgrup", "TNCG");
    TTempTable grupos = OpenTempTable(DatabaseName, "grupos");
    grupos->EmptyTable();
    std::unordered_set<AnsiString> hechos;
    int n = 0;
    for (tipgrup->First(); !tipgrup->Eof(); tipgrup->Next()) {
        AnsiString tncg = tipgrup->FieldByName("TNCG")->AsString();
        if (hechos.count(tncg)) continue;
        auto c = cursos.find(tipgrup->FieldByName("TNC")->AsString());
        if (c == cursos.end()) continue;
        AnsiString grupo = tipgrup->FieldByName("GRUPO")->AsString();
        grupos->Append();
        grupos->FieldByName("N")->SetAsInteger(++n);
        grupos->FieldByName("ABREV")->SetAsString(c->second.Abrev + grupo);
        grupos->FieldByName("TURNO")->SetAsString(c->second.Turno);
        grupos->FieldByName("NIVEL")->SetAsString(c->second.Nivel);
        grupos->FieldByName("CURSO")->SetAsString(c->second.Curso);
        grupos->FieldByName("GRUPO")->SetAsString(grupo);
        grupos->FieldByName("TNC")->SetAsString(tipgrup->FieldByName("TNC")->AsString());
        grupos->FieldByName("TNCG")->SetAsString(tncg);
        grupos->Post();
        hechos.insert(grupos->FieldByName("TNCG")->AsString());
    }
}
