/*
 * Copies one course's subtypes and types-in-group from the stored tables into working tables,
 * recomputes their texts, counts and connections, and merges the copy back at the close. The usual
 * path is to read rows into vectors, change a copy in memory, and hand the lists before and after
 * to Sincroniza inside an EnUnLote batch. Clasifica leaves its result in FListas, which the totals
 * and the moves back to the subtypes read, so a classification has to come before them. Rows of
 * the two sides are paired by N, so the renumbering and FNumerador keep those numbers apart.
 * FReserva and FCopiaPropia decide at the close whether the copy may still be merged.
 */
#include "organizer/MotorTipos.h"

#include <set>
#include <unordered_map>

#include "organizer/Subtipos.h"
#include "organizer/TablasTipos.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Dialogs.h"

namespace {

// What a stored table keeps of a working row.
TFilaSubtipo Guardada(TFilaSubtipo F) {
    // The texts and the mark belong to the working copy: Clasifica computes the texts again and
    // MarcaSeleccion sets SELEC, so the merge leaves them out of the stored row.
    F.ASIGS.clear();
    F.ASIGSCOL.clear();
    F.ASIGSCU.clear();
    F.ASIGSCUCOL.clear();
    F.SELEC = false;
    return F;
}
TFilaEnGrupo Guardada(TFilaEnGrupo F) {
    for (auto& m : F.ASIGSDCM) m.clear();
    return F;
}

void Vacia(const AnsiString& DatabaseName, const AnsiString& Tabla) {
    NewTempTable(DatabaseName, Tabla)->EmptyTable();
}

// A working table emptied and filled with Filas (bookmarks given to them).
template <class Fila>
void Llena(const AnsiString& DatabaseName, const AnsiString& Tabla, std::vector<Fila>& Filas) {
    // The list before is empty, so Sincroniza takes all of Filas as new rows of the table just
    // emptied.
    auto t = OpenTempTable(DatabaseName, Tabla);
    t->EmptyTable();
    Sincroniza(*t, {}, Filas);
}

// Every stored row of a table numbered on from Contador in the order of its
// TNC tag (one count over the subtypes, then the types-in-group, of every
// course), read and numbered in memory when made and written by Escribe; the
// course's rows, without bookmark, are its working copy.
template <class Fila>
class TTablaRenumerada {
public:
    TTablaRenumerada(const AnsiString& DatabaseName, const AnsiString& TNC, const AnsiString& Tabla,
                     std::vector<Fila> (*LeeFilas)(TDataSet&), int& Contador)
        : FTabla(OpenTempTable(DatabaseName, Tabla, "TNC")), FAntes(LeeFilas(*FTabla)), FDespues(FAntes) {
        for (auto& f : FDespues) {
            // Contador is the caller's variable and runs on from one table to the next: with 3
            // subtypes stored, they get 1 to 3 and the first type-in-group gets 4. It ends one
            // past the last number given.
            f.N = Contador++;
            if (f.TNC == TNC) {
                // Copied after N is set, so the working row and its stored row carry the same
                // number; MezclaTabla later pairs them by it.
                FDelCurso.push_back(f);
                // The bookmark points into the stored table and means nothing in the working table
                // this copy goes to.
                FDelCurso.back().Marca.clear();
            }
        }
    }
    const std::vector<Fila>& DelCurso() const { return FDelCurso; }
    void Escribe() { Sincroniza(*FTabla, FAntes, FDespues); }

private:
    // Members are initialised in the order they are declared, and FAntes is read through FTabla,
    // so FTabla has to stay first and FAntes has to stay ahead of FDespues.
    TTempTable FTabla;
    std::vector<Fila> FAntes, FDespues, FDelCurso;
};

// Renumbers and writes at once, for the step by step copy; RellenaTrabajo uses the class directly
// because it must compute everything between the reading and the writing.
template <class Fila>
std::vector<Fila> RenumeraGuardadas(const AnsiString& DatabaseName, const AnsiString& TNC,
                                    const AnsiString& Tabla, std::vector<Fila> (*LeeFilas)(TDataSet&),
                                    int& Contador) {
    TTablaRenumerada<Fila> t(DatabaseName, TNC, Tabla, LeeFilas, Contador);
    t.Escribe();
    return t.DelCurso();
}

// The batches of the routines (EnUnLote): the tables each writes, and those
// it only reads. The students are only read. The classification writes the
// course's counts of asigcur only where they change: asigcur is held for
// reading, and a table of another program takes no write session when none
// changes. The refill of the opening is also the organizer's, inside its
// batch (EjecutaOrganizar), which holds the same tables the same way.
const std::vector<AnsiString> EscribeRelleno = {"tipos", "tipgrup", "tipos2", "tipgrup2", "conex", "asigcur"};
const std::vector<AnsiString> EscribeCopia = {"tipos", "tipgrup", "tipos2", "tipgrup2", "conex"};
const std::vector<AnsiString> EscribeMezcla = {"tipos", "tipgrup", "tipos2", "tipgrup2"};
const std::vector<AnsiString> EscribeTrabajo = {"tipos2", "tipgrup2", "conex"};
const std::vector<AnsiString> LeeClasificacion = {"asigcur", "alum"};

}  // namespace

TMotorTipos::TMotorTipos(AnsiString DatabaseName, AnsiString TNCSeleccionado)
    : FDatabaseName(std::move(DatabaseName)), FTNC(std::move(TNCSeleccionado)) {}

// Defined here because the header only declares TReservaTrabajo, and the unique_ptr needs the
// whole type to delete it.
TMotorTipos::~TMotorTipos() = default;

void TMotorTipos::Abre() { RellenaTrabajo(); }

// Shows the allocator the highest N of the four tables. It is read again before numbers are handed
// out, since rows may have been added to the tables since the last time.
void TMotorTipos::RefrescaNumerador() {
    for (const char* t : {"tipos", "tipos2", "tipgrup", "tipgrup2"})
        FNumerador.Observa(MayorN(FDatabaseName, t));
}

int TMotorTipos::NuevoN() {
    RefrescaNumerador();
    return FNumerador.Siguiente();
}

std::vector<int> TMotorTipos::NuevosN(size_t Cuantos) {
    RefrescaNumerador();
    std::vector<int> n(Cuantos);
    for (int& x : n) x = FNumerador.Siguiente();
    return n;
}

void TMotorTipos::TomaTrabajo() {
    // An engine that already has its claim keeps it, so a refill after an organizer's run does not
    // claim the tables twice. When Toma raises, FCopiaPropia is left as it was.
    if (!FReserva) FReserva = TReservaTrabajo::Toma(FDatabaseName);
    // Until the copy is whole it is nobody's work: a merge would take its
    // half for the course's truth.
    FCopiaPropia = false;
}

// FCopiaPropia stays false when the batch raises, so a later MezclaTrabajo closes without touching
// the stored tables.
void TMotorTipos::CopiaTablasTrabajo() {
    TomaTrabajo();
    int contador = 1;
    EnUnLote(FDatabaseName, EscribeCopia, {}, [&] {
        Vacia(FDatabaseName, "conex");
        // The subtypes go before the types-in-group because both share contador; swapping them
        // would change which table gets the low numbers.
        auto subtipos = RenumeraGuardadas(FDatabaseName, FTNC, "tipos", LeeSubtipos, contador);
        Llena(FDatabaseName, "tipos2", subtipos);
        auto filas = RenumeraGuardadas(FDatabaseName, FTNC, "tipgrup", LeeTipGrup, contador);
        Llena(FDatabaseName, "tipgrup2", filas);
    });
    // contador ends one past the last number: with 5 subtypes and 7 types-in-group it ends at 13,
    // and 12 is what the allocator must know. With both tables empty it observes 0.
    FNumerador.Observa(contador - 1);
    FCopiaPropia = true;
}

void TMotorTipos::RellenaTrabajo(bool EnLoteDelOrganizador) {
    // Kept before TomaTrabajo sets the flag to false, so a refill that fails can put it back.
    const bool propia = FCopiaPropia;
    TomaTrabajo();
    int contador = 1;
    auto llena = [&] {
        // Everything is read and computed before the first write.
        TTablaRenumerada<TFilaSubtipo> tipos(FDatabaseName, FTNC, "tipos", LeeSubtipos, contador);
        TTablaRenumerada<TFilaEnGrupo> tipgrup(FDatabaseName, FTNC, "tipgrup", LeeTipGrup, contador);
        // Copies, because Clasifica fills in texts and memos that must not reach the stored rows
        // held by tipos and tipgrup.
        auto subtipos = tipos.DelCurso();
        auto filas = tipgrup.DelCurso();
        auto alum = AbreDelCurso(FDatabaseName, "alum", FTNC);
        auto asigcur = AbreDelCurso(FDatabaseName, "asigcur", FTNC);
        const auto asigs = LeeAsigCur(*asigcur);
        // asigs stays as read and contadas takes the new counts; comparing both is what limits the
        // writing of asigcur to subjects whose count changed.
        auto contadas = asigs;
        Clasifica(subtipos, filas, LeeAsignaturasAlumnos(*alum), contadas);
        // Takes the rows by reference and may change them, so it has to run before filas goes into
        // tipgrup2. The :: picks the free function; the plain name would find the member.
        const auto conex = ::CreaConexiones(filas);

        tipos.Escribe();
        tipgrup.Escribe();
        auto tconex = OpenTempTable(FDatabaseName, "conex");
        tconex->EmptyTable();
        Llena(FDatabaseName, "tipos2", subtipos);
        Llena(FDatabaseName, "tipgrup2", filas);
        Sincroniza(*asigcur, asigs, contadas);
        AnadeConexiones(*tconex, conex);
    };
    // A batch writes nothing before its end: a refill that raises before it
    // leaves the working copies as they were, and whose they were (the
    // screen's work, after a run whose refill failed, for its closing merge).
    auto rellena = [&] {
        try {
            llena();
        } catch (...) {
            // On a first opening this puts back false, so closing after the failure reports
            // Perdido; on a refill of a whole copy it puts back true, and the earlier work can
            // still be merged.
            FCopiaPropia = propia;
            throw;
        }
    };
    // The organizer's batch holds these same tables in the same ways: a
    // batch of its own inside it would only take them again.
    if (EnLoteDelOrganizador) rellena();
    else EnUnLote(FDatabaseName, EscribeRelleno, {"alum"}, rellena);
    FNumerador.Observa(contador - 1);
    FCopiaPropia = true;
}

// Makes the course's stored rows equal to its working rows. Say the course has stored rows 1 and
// 2, another course has 3, and the working rows are 1, 3 and a second 1. The first 1 pairs with
// stored row 1; 3 and the second 1 are taken, so both get new numbers and go in as new rows;
// stored row 2 finds no pair and is deleted.
template <class Fila>
void TMotorTipos::MezclaTabla(const AnsiString& NombreGuardada, const AnsiString& NombreTrabajo,
                              std::vector<Fila> (*LeeFilas)(TDataSet&)) {
    auto g = OpenTempTable(FDatabaseName, NombreGuardada, "N");
    auto w = OpenTempTable(FDatabaseName, NombreTrabajo, "N");
    const auto guardadas = LeeFilas(*g);
    const auto trabajo = LeeFilas(*w);

    // Holds the numbers of all courses, not just this one, since a new row must not repeat a
    // number anywhere in the stored table.
    std::set<int> enUso;
    std::unordered_map<int, size_t> delCurso;
    std::vector<Fila> antesCurso;
    for (size_t i = 0; i < guardadas.size(); ++i) {
        enUso.insert(guardadas[i].N);
        if (guardadas[i].TNC == FTNC) {
            // emplace keeps the first of two stored rows with the same N; the second stays in
            // antesCurso without a pair, so it is removed unless a working row replaces it.
            delCurso.emplace(guardadas[i].N, i);
            antesCurso.push_back(guardadas[i]);
        }
    }
    std::set<size_t> emparejadas;
    std::vector<Fila> despuesCurso;
    auto nuevoTrabajo = trabajo;
    for (auto& f : nuevoTrabajo) {
        auto par = delCurso.find(f.N);
        // The insert fails when an earlier working row already took this stored row, so two
        // working rows never overwrite the same one.
        if (par != delCurso.end() && emparejadas.insert(par->second).second) {
            Fila s = Guardada(f);
            // The working row's bookmark belongs to the other table; with the stored row's own,
            // Sincroniza can match it to the row it replaces.
            s.Marca = guardadas[par->second].Marca;
            despuesCurso.push_back(std::move(s));
            continue;
        }
        // A number another course's row holds, one a row already paired
        // holds, or none: the row would be dropped; it takes a free number
        // in both tables.
        if (f.N <= 0 || !enUso.insert(f.N).second) f.N = FNumerador.Siguiente();
        // Records the number just taken from the allocator; for a free number that the row kept,
        // the test above has already inserted it and this changes nothing.
        enUso.insert(f.N);
        Fila s = Guardada(f);
        s.Marca.clear();
        despuesCurso.push_back(std::move(s));
    }
    // The list before holds just this course's rows, so rows of other courses are outside the
    // comparison and stay as they are.
    Sincroniza(*g, antesCurso, despuesCurso);
    // Writes the new numbers to the working table too, so that merging again after a failure pairs
    // these rows instead of adding them a second time.
    Sincroniza(*w, trabajo, nuevoTrabajo);
}

void TMotorTipos::Cierra() {
    FListas = TListasTipos{};
    FReserva.reset();
    FCerrado = true;
}

bool TMotorTipos::MezclaTrabajo() {
    if (FCerrado) return true;
    // FReserva is tested before it is used, as it is null until the tables are claimed.
    if (!FCopiaPropia || !FReserva || !FReserva->Intacta()) {
        Cierra();
        return false;
    }
    // The highest numbers are read inside the batch, while the four tables are held. An exception
    // leaves before Cierra, so the engine keeps its claim and lists for another try.
    EnUnLote(FDatabaseName, EscribeMezcla, {}, [&] {
        RefrescaNumerador();
        MezclaTabla<TFilaSubtipo>("tipos", "tipos2", LeeSubtipos);
        MezclaTabla<TFilaEnGrupo>("tipgrup", "tipgrup2", LeeTipGrup);
    });
    Cierra();
    return true;
}

// Just EDatabaseError leads to the question; any other exception goes on to the caller with the
// engine still open. When Descartar accepts, control falls out of the handler to Cierra.
TCierreTipos TMotorTipos::CierraTrabajo(const TPreguntaDescartarTipos& Descartar) {
    try {
        return MezclaTrabajo() ? TCierreTipos::Guardado : TCierreTipos::Perdido;
    } catch (const EDatabaseError& E) {
        if (!Descartar(E.Message())) return TCierreTipos::Pendiente;
    }
    Cierra();
    return TCierreTipos::Descartado;
}

bool PreguntaDescartarTipos(const AnsiString& Motivo) {
    // The literal is split after \xBF because a hex escape takes in all the hex digits that
    // follow, and the D and e of "Descartar" are hex digits.
    return MessageBox("No se han podido guardar los tipos del curso: " + Motivo +
                          "\n\n\xBF"
                          "Descartar los cambios hechos en los tipos? Si responde No, la pantalla sigue "
                          "abierta y se volver\xE1n a guardar al cerrarla.",
                      "Atenci\xF3n", MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void AvisaTiposPerdidos() {
    MessageBox("Otro programa ha vaciado o sustituido las tablas de trabajo de los tipos mientras esta "
               "pantalla estaba abierta: sus cambios no se han guardado, y las tablas tipos y tipgrup "
               "quedan como estaban.",
               "Atenci\xF3n", MB_OK);
}

void TMotorTipos::Clasifica(std::vector<TFilaSubtipo>& Subtipos, std::vector<TFilaEnGrupo>& Filas,
                            const std::vector<TFilaAlumno>& Alumnos, std::vector<TFilaAsignatura>& AsigCur) {
    // The counts go first because CalculaListas reads AsigCur, and the texts and memos below are
    // made from the lists it returns.
    CuentaContadores(AsigCur, Subtipos);
    FListas = CalculaListas(Alumnos, Subtipos, Filas, AsigCur);
    for (auto& s : Subtipos) {
        const auto t = TextosSubtipo(s, FListas, FOpciones);
        s.ASIGS = t.ASIGS;
        s.ASIGSCOL = t.ASIGSCOL;
        s.ASIGSCU = t.ASIGSCU;
        s.ASIGSCUCOL = t.ASIGSCUCOL;
    }
    for (auto& f : Filas) f.ASIGSDCM = MemosTipGrup(f, FListas, FOpciones);
}

void TMotorTipos::ClasificaTipos() {
    // RecuentaTipos and Traslada call this inside their own batch, whose table lists include all
    // of these; a table added here has to be added to EscribeTrabajo or LeeClasificacion as well.
    EnUnLote(FDatabaseName, {"tipos2", "tipgrup2"}, LeeClasificacion, [&] {
        auto tipos = OpenTempTable(FDatabaseName, "tipos2");
        auto alum = AbreDelCurso(FDatabaseName, "alum", FTNC);
        auto tipgrup = OpenTempTable(FDatabaseName, "tipgrup2");
        auto asigcur = AbreDelCurso(FDatabaseName, "asigcur", FTNC);

        const auto subtipos = LeeSubtipos(*tipos);
        const auto filas = LeeTipGrup(*tipgrup);
        const auto asigs = LeeAsigCur(*asigcur);
        auto conTextos = subtipos;
        auto conMemos = filas;
        auto contadas = asigs;
        Clasifica(conTextos, conMemos, LeeAsignaturasAlumnos(*alum), contadas);
        Sincroniza(*asigcur, asigs, contadas);
        Sincroniza(*tipos, subtipos, conTextos);
        Sincroniza(*tipgrup, filas, conMemos);
    });
}

// The rows come fresh from tipos2, but the lists are those of the last Clasifica, so a change to
// the rows needs a classification before the totals agree with it.
std::optional<TRejilla> TMotorTipos::TotalesTipos() {
    auto tipos = OpenTempTable(FDatabaseName, "tipos2");
    return ::TotalesTipos(LeeSubtipos(*tipos), FListas, FOpciones);
}

TTotalesGrupo TMotorTipos::TotalesGrupo(const std::optional<AnsiString>& Grupo) {
    auto tipgrup = OpenTempTable(FDatabaseName, "tipgrup2");
    auto asigcur = AbreDelCurso(FDatabaseName, "asigcur", FTNC);
    return ::TotalesGrupo(LeeTipGrup(*tipgrup), Grupo, FTNC, LeeAsigCur(*asigcur), FListas, FOpciones);
}

void TMotorTipos::CreaConexiones() {
    EnUnLote(FDatabaseName, {"tipgrup2", "conex"}, {}, [&] {
        Vacia(FDatabaseName, "conex");
        auto tipgrup = OpenTempTable(FDatabaseName, "tipgrup2");
        const auto filas = LeeTipGrup(*tipgrup);
        auto limpias = filas;
        const auto conex = ::CreaConexiones(limpias);
        // The free function may have altered the rows, so the differences go back to tipgrup2 in
        // the same batch as the connections made from them.
        Sincroniza(*tipgrup, filas, limpias);
        AnadeConexiones(*OpenTempTable(FDatabaseName, "conex"), conex);
    });
}

void TMotorTipos::CambiaOpciones(const TOpcionesTipos& Opciones) {
    // Set before ClasificaTipos, because Clasifica reads FOpciones when it builds the texts.
    FOpciones = Opciones;
    ClasificaTipos();
}

// Inside the batch of RecuentaTipos or Traslada both steps are written together. Called with no
// batch around it, each step is a batch of its own, and a failure in the second leaves the
// classification written.
void TMotorTipos::Recalcula() {
    ClasificaTipos();
    CreaConexiones();
}

TBorrarTipos PreguntaBorrarTipos() {
    switch (MessageBox("Borrar tipos?", "Atenci\xF3n", MB_YESNOCANCEL)) {
    case IDYES: return TBorrarTipos::Borrar;
    case IDNO: return TBorrarTipos::Conservar;
    // Any answer other than Yes or No counts as Cancel, so an unexpected result never empties the
    // tables.
    default: return TBorrarTipos::Cancelar;
    }
}

void TMotorTipos::RecuentaTipos(const TPreguntaBorrarTipos& Pregunta) {
    // Asked before the batch begins: a batch holds its tables, and other
    // programs of ours wait for it, while it lasts.
    const bool hayFilas = CuentaFilas(*OpenTempTable(FDatabaseName, "tipos2")) > 0 ||
                          CuentaFilas(*OpenTempTable(FDatabaseName, "tipgrup2")) > 0;
    // With both tables empty there is nothing to lose, so nobody is asked, and counting on top of
    // no rows gives a fresh count.
    const TBorrarTipos r = hayFilas ? Pregunta() : TBorrarTipos::Conservar;
    RefrescaNumerador();
    EnUnLote(FDatabaseName, EscribeTrabajo, LeeClasificacion, [&] {
        // Cancel skips the count alone; Recalcula still runs over the rows as they are.
        if (r != TBorrarTipos::Cancelar) CuentaSubtiposDelCurso(r == TBorrarTipos::Borrar);
        Recalcula();
    });
}

void TMotorTipos::CuentaSubtiposDelCurso(bool Vaciando) {
    if (Vaciando)
        for (const char* t : {"tipos2", "tipgrup2", "conex"}) Vacia(FDatabaseName, t);
    auto tipos = OpenTempTable(FDatabaseName, "tipos2");
    auto alum = AbreDelCurso(FDatabaseName, "alum", FTNC);
    const auto antes = LeeSubtipos(*tipos);
    // The count works on a copy of the existing subtypes, so Conservar adds to them; after the
    // emptying there are none and the subtypes are all new.
    auto despues = antes;
    CuentaSubtipos(despues, LeeAlumnos(*alum), FNumerador);
    Sincroniza(*tipos, antes, despues);
}

TTrabajoTipos TMotorTipos::LeeTrabajo() {
    TTrabajoTipos t;
    t.TNC = FTNC;
    t.Tipos = LeeSubtipos(*OpenTempTable(FDatabaseName, "tipos2"));
    t.TipGrup = LeeTipGrup(*OpenTempTable(FDatabaseName, "tipgrup2"));
    return t;
}

// Antes must be the reading that Nuevo was copied from, since the two are compared to find what to
// write.
void TMotorTipos::GuardaTrabajo(TTrabajoTipos& Nuevo, const TTrabajoTipos& Antes) {
    Sincroniza(*OpenTempTable(FDatabaseName, "tipos2"), Antes.Tipos, Nuevo.Tipos);
    Sincroniza(*OpenTempTable(FDatabaseName, "tipgrup2"), Antes.TipGrup, Nuevo.TipGrup);
}

TOfertaTraslado TMotorTipos::OfertaSubtipo(int N) { return ::OfertaSubtipo(LeeTrabajo(), N); }
TOfertaTraslado TMotorTipos::OfertaTipo(int N) { return ::OfertaTipo(LeeTrabajo(), N); }
TOfertaTraslado TMotorTipos::OfertaFila(int N) { return ::OfertaFila(LeeTrabajo(), N); }
TOfertaTraslado TMotorTipos::OfertaGrupo(int N) { return ::OfertaGrupo(LeeTrabajo(), N); }

bool TMotorTipos::Traslada(const std::function<bool(TTrabajoTipos&, TNumeradorFilas&)>& Movimiento) {
    RefrescaNumerador();
    bool movido = false;
    EnUnLote(FDatabaseName, EscribeTrabajo, LeeClasificacion, [&] {
        const auto antes = LeeTrabajo();
        auto nuevo = antes;
        movido = Movimiento(nuevo, FNumerador);
        // When Movimiento answers false, whatever it did to nuevo is dropped, but the
        // recomputation below runs all the same.
        if (movido) GuardaTrabajo(nuevo, antes);
        Recalcula();
    });
    return movido;
}

bool TMotorTipos::TrasladaSubtipoAGrupo(int N, int Numero, const AnsiString& Grupo) {
    return Traslada([&](TTrabajoTipos& T, TNumeradorFilas& Num) {
        return ::TrasladaSubtipoAGrupo(T, N, Numero, Grupo, Num);
    });
}

bool TMotorTipos::TrasladaTipoAGrupo(int N, int Numero, const AnsiString& Grupo) {
    return Traslada([&](TTrabajoTipos& T, TNumeradorFilas& Num) {
        return ::TrasladaTipoAGrupo(T, N, Numero, Grupo, Num);
    });
}

bool TMotorTipos::TrasladaFilaATipos(int N, int Numero) {
    return Traslada([&](TTrabajoTipos& T, TNumeradorFilas& Num) {
        // AsigAlumnos is the one of the last classification: the move runs before Recalcula
        // replaces FListas.
        return ::TrasladaFilaATipos(T, N, Numero, FListas.AsigAlumnos, Num);
    });
}

bool TMotorTipos::TrasladaGrupoATipos(int N, int Numero) {
    return Traslada([&](TTrabajoTipos& T, TNumeradorFilas& Num) {
        return ::TrasladaGrupoATipos(T, N, Numero, FListas.AsigAlumnos, Num);
    });
}

int TMotorTipos::FilasTipGrup() { return CuentaFilas(*OpenTempTable(FDatabaseName, "tipgrup2")); }

void TMotorTipos::MarcaSeleccion(const std::vector<int>& N) {
    EnUnLote(FDatabaseName, {"tipos2"}, {}, [&] {
        auto tipos = OpenTempTable(FDatabaseName, "tipos2");
        auto filas = LeeSubtipos(*tipos);
        MarcaSeleccion(*tipos, filas, N);
    });
}

void TMotorTipos::MarcaSeleccion(TDataSet& Tipos2, std::vector<TFilaSubtipo>& Filas,
                                 const std::vector<int>& N) {
    // As a set, repeated numbers count once, and a number that no row has is ignored.
    const std::set<int> elegidos(N.begin(), N.end());
    // Only the rows whose mark changes are written, and only they are
    // copied to compare: the others, working texts and all, stay as read.
    std::vector<TFilaSubtipo> antes, despues;
    for (auto& s : Filas) {
        const bool marcada = elegidos.count(s.N) > 0;
        // With rows 1 unmarked, 2 and 3 marked, and N holding 1 and 3, row 1 gains the mark, row 2
        // loses it and row 3 is skipped, so two rows are written.
        if (s.SELEC == marcada) continue;
        antes.push_back(s);
        s.SELEC = marcada;
        despues.push_back(s);
    }
    Sincroniza(Tipos2, antes, despues);
}

void TMotorTipos::TrasOrganizador(bool HuboEjecucion) {
    // Passing true means that RellenaTrabajo opens no batch, so this call has to come inside the
    // organizer's. The refill replaces the working copies, and work in them that was not merged is
    // gone.
    if (HuboEjecucion) RellenaTrabajo(true);
    else Recalcula();
}

void TMotorTipos::NumeraFilaNueva(TDataSet& TTipos) { TTipos.FieldByName("N")->SetAsInteger(NuevoN()); }

// The copies and the merge pick the course's rows by TNC, so a row stored with another value would
// not be found as part of this course again.
void TMotorTipos::PoneCursoEnFila(TDataSet& TTipos) { TTipos.FieldByName("TNC")->SetAsString(FTNC); }
