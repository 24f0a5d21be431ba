/*
 * Allocates, resets, searches and frees the organizer's fixed-size arrays, and converts indexes to
 * label texts and back. MemoFija must succeed before the arrays are filled; the vectors then have
 * their full size while the Num counters stay at 0, so the counters, not the sizes, mark the part
 * in use. The searches stop at those counters. EscribeNumero and LeeConexion are inverses for
 * labels of up to three characters.
 */
#include "organizer/Memofija.h"

#include <new>

AnsiString TextoMemInsuf(const AnsiString& Tag) { return "MEMORIA INSUFICIENTE " + Tag; }

namespace {

template <class T>
bool Reserva(std::vector<T>& V, size_t N, const char* Tag, const TFalloMemoria& Fallo, AnsiString& TagFallo) {
    try {
        // A simulated failure takes the same path as a real one; an empty Fallo is not called.
        if (Fallo && Fallo(Tag)) throw std::bad_alloc();
        // Each element made in place in its initial state, not copied from one.
        V.clear();
        V.resize(N);
        return true;
    } catch (const std::bad_alloc&) {
        TagFallo = Tag;
        return false;
    }
}

}  // namespace

bool TMemoFija::MemoFija(const TFalloMemoria& Fallo, AnsiString& TagFallo) {
    // The chain stops at the first failure, so TagFallo names the allocation that failed and later
    // ones are not tried.
    const bool ok = Reserva(Nombres, CapNombres + ReservaExtra, "EN MEMOFIJA 1", Fallo, TagFallo) &&
                    Reserva(Cursos, CapCursos + ReservaExtra, "EN MEMOFIJA 2", Fallo, TagFallo) &&
                    Reserva(Asignaturas, CapAsignaturas + ReservaExtra, "EN MEMOFIJA 3", Fallo, TagFallo) &&
                    Reserva(Tipos, CapTipos + ReservaExtra, "EN MEMOFIJA 4", Fallo, TagFallo) &&
                    Reserva(Filas, CapTipos + ReservaExtra, "EN MEMOFIJA 41", Fallo, TagFallo);
    if (!ok) {
        LiberaMemoFija();
        return false;
    }
    // Every element is new and in its initial state (no course yet, so the
    // rows' course is empty); only the limits of the courses and subjects
    // start open.
    for (auto& c : Cursos) c.NMaxAl.fill(1000);
    for (auto& a : Asignaturas) a.NMaxAl.fill(1000);
    NumNombres = NumCursos = NumAsignaturas = NumTipos = NumFilas = 0;
    return true;
}

void TMemoFija::IniciaFilaTipo(TFilaTipo& Fila) const {
    // Member by member, the row's texts emptied in place: the load and the
    // write-back of every run reset all the types and rows of the model.
    static const TFilaTipo vacia;
    Fila.Numero = vacia.Numero;
    Fila.NAlum = vacia.NAlum;
    Fila.Grupo = vacia.Grupo;
    Fila.Opcion = vacia.Opcion;
    Fila.Repite = vacia.Repite;
    Fila.Selec = vacia.Selec;
    for (auto& s : Fila.Slots) {
        s.Asig.clear();
        s.Div = vacia.Slots[0].Div;
        s.Con = vacia.Slots[0].Con;
    }
    // The row inherits the first course, so the courses must be loaded before rows are reset for
    // the text to be right.
    if (Cursos.empty()) Fila.Curso.clear();
    else Fila.Curso = Cursos[0].Abrev;
}

void TMemoFija::LiberaMemoFija() {
    // Swapping with an empty temporary gives the memory back, which clear() would not do; it also
    // makes Reservada answer false.
    std::vector<AnsiString>().swap(Nombres);
    std::vector<TFilaCurso>().swap(Cursos);
    std::vector<TFilaAsigCurso>().swap(Asignaturas);
    std::vector<TFilaTipo>().swap(Tipos);
    std::vector<TFilaTipo>().swap(Filas);
    NumNombres = NumCursos = NumAsignaturas = NumTipos = NumFilas = 0;
}

// Salta leaves one position out, so a row can look for another with its own abbreviation; -1
// leaves out none.
int TMemoFija::BuscaCurso(std::string_view Abrev, int Salta) const {
    for (int i = 0; i < NumCursos; ++i)
        if (i != Salta && Cursos[i].Abrev == Abrev) return i;
    return -1;
}

int TMemoFija::BuscaAsignatura(std::string_view Curso, std::string_view Asig, int Salta) const {
    for (int i = 0; i < NumAsignaturas; ++i)
        if (i != Salta && Asignaturas[i].Curso == Curso && AnsiSameText(Asignaturas[i].Asig, Asig)) return i;
    return -1;
}

const AnsiString& AlfabetoNumeracion(TNumeracion Numeracion) {
    static const AnsiString alfabetos[3] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890",
        "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890",
    };
    return alfabetos[static_cast<int>(Numeracion)];
}

// With 62 letters and no zero digit, the 62 one-letter labels come first, then the two-letter
// ones. In ABC, index 61 is "0" and index 62 is "AA".
AnsiString EscribeNumero(TNumeracion Numeracion, int Indice) {
    if (Indice < 0) return {};
    const AnsiString& a = AlfabetoNumeracion(Numeracion);
    const int base = static_cast<int>(a.size());
    AnsiString r;
    for (long long k = static_cast<long long>(Indice) + 1; k > 0; k /= base) {
        // Taking one off before each digit makes the first letter count as 1. For index 62, k goes
        // 63, 62 (letter A), 1, 0 (letter A), and ends.
        --k;
        r.insert(r.begin(), a[static_cast<size_t>(k % base)]);
    }
    return r;
}

int LeeNumero(TNumeracion Numeracion, std::string_view Texto) {
    if (Texto.empty()) return -1;
    const size_t p = AlfabetoNumeracion(Numeracion).find(Texto[0]);
    return p == AnsiString::npos ? -1 : static_cast<int>(p);
}

int LeeConexion(TNumeracion Numeracion, std::string_view Texto) {
    // Texts longer than three characters are read by their first character only, which also keeps
    // the result within an int.
    if (Texto.empty() || Texto.size() > 3) return Texto.empty() ? -1 : LeeNumero(Numeracion, Texto);
    const AnsiString& a = AlfabetoNumeracion(Numeracion);
    long long k = 0;
    for (char c : Texto) {
        const size_t p = a.find(c);
        if (p == AnsiString::npos) return -1;
        // Undoes EscribeNumero: for "AA" in ABC, k becomes 1, then 1 * 62 + 0 + 1 = 63, and the
        // final subtraction gives 62.
        k = k * static_cast<long long>(a.size()) + static_cast<long long>(p) + 1;
    }
    return static_cast<int>(k - 1);
}
