// Every screen a user reaches, swept as ScreenSweep sweeps it, while a
// colleague's dBase tools (python3-dbf and Perl XBase, taking turns; neither
// takes locks) write the table the screen shows between the controls the
// user drives, and between the steps of a control on the table's rows: they
// rewrite the text fields of a row the screen shows, append a row of their
// own, mark a row deleted, and once per screen pack the table, so that the
// rows move up under the screen; a write in place keeps the file's size and
// time, so that only the compare of each change of ours with the file can
// meet it. Nothing crashes or hangs, what reaches the user is a message in
// the program's words (that another program changed the row is one), the
// other program's work is kept (each row it appended is still in the file,
// a value it rewrote holds unless the user began an edit from it and wrote
// that row, never the old value written back over it), no row the screen
// wrote goes with the other program's writes, and afterwards every table
// reads whole, each value one its field holds, with no journal left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "ScreenSweep.h"
#include "platform/classes/Properties.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/ui/Forms.h"
#include "tests/support/DbfValues.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"

namespace fs = std::filesystem;

namespace sweep_shared {
namespace {

// Faults in the code, listed so that the sweep passes while they stand; each
// says what the user sees.
const std::vector<TNotaListada> KnownFaults = {};

constexpr const char* kCopiaDeTrabajo =
    "the types screen fills its working copy tipos2 anew from tipos, and writes its subject texts anew, "
    "keeping nothing another program wrote into it";

// Behaviour on purpose, beside what every sweep meets.
const std::vector<TNotaListada> ByDesign = {
    // tipos2 is the types screen's working copy of the course's types, not
    // the school's: the screen's opening, the organizer's refill and each
    // count fill it anew from tipos (under the copies' claim), and each
    // classification writes every type's subject texts (asigs) anew; its
    // merge writes into tipos only what its engine filled. What another
    // program puts into the working copy goes with the next fill.
    {"TTiposForm", "", "", " of tipos2 is ", kCopiaDeTrabajo},
    {"TTrasladarForm", "", "", " of tipos2 is ", kCopiaDeTrabajo},
    {"TEdiTiposForm2", "", "", " of tipos2 is ", kCopiaDeTrabajo},
    {"TFormOrganizar", "", "", " of tipos2 is ", kCopiaDeTrabajo},
};

// The table a screen shows and the other program writes: the text field
// that tells its appended rows (each gets "Z01", "Z02" ...), and the field
// that takes the selected course where rows belong to one (so that its rows
// are the screen's too, and the rows it rewrites stay in it). A dialog that
// shows no table gets the one its work reads.
struct TTablaAjena {
    const char* Pantalla;
    const char* Tabla;
    const char* Marca;
    const char* Curso;
};

const TTablaAjena kTablas[] = {
    {"TDatosForm", "cursos", "abrev", nullptr},      {"TSelecDatosForm", "cursos", "abrev", nullptr},
    {"TCursosForm", "cursos", "abrev", nullptr},     {"TAlumForm", "alum", "nombre", "tnc"},
    {"TAsigCurForm", "asigcur", "asig", "tnc"},      {"TTiposForm", "tipos2", "asigs", "tnc"},
    {"TTrasladarForm", "tipos2", "asigs", "tnc"},    {"TEdiTiposForm2", "tipos2", "asigs", "tnc"},
    {"TEdiTipGrupForm2", "tipgrup2", "tncg", "tnc"}, {"TFormOrganizar", "tipos2", "asigs", "tnc"},
    {"TColocarForm", "alum", "nombre", "tnc"},       {"TExportarForm", "alum", "nombre", "tnc"},
    {"TNomAsgForm", "nomasg", "abrev", nullptr},     {"TProfesForm", "prof", "abrev", nullptr},
    {"TGrupForm", "grupos", "tncg", "tnc"},          {"TAulasForm", "aulas", "abrev", nullptr},
    {"TSelecListadosForm", "alum", "nombre", "tnc"}, {"TReportPreviewForm", "alum", "nombre", "tnc"},
};

constexpr const char* kCurso = "DESO4";
// The other program writes at most this many times a screen: after each
// control, or after every few on a screen of many.
constexpr int kEscrituras = 12;
// And at most this many more between the steps of its data-aware controls,
// one every few steps.
constexpr int kEntrePasos = 8;
constexpr int kCadaPasos = 7;

// A table's file as its bytes say, read from the disk past any cache.
struct TFicheroDbf {
    std::string Bytes;
    int Filas = 0, Cabecera = 0, Largo = 0;
    std::map<std::string, std::pair<int, int>> Campos;  // name (lower case): offset in the record, width
    std::map<std::string, char> Tipos;                  // name: its dBase type letter

    explicit TFicheroDbf(const fs::path& Dbf) : Bytes(ReadBytes(Dbf)) {
        const TDbfLayout L = DbfLayoutOf(Bytes);
        Filas = static_cast<int>(L.Count);
        Cabecera = static_cast<int>(L.HeaderSize);
        Largo = static_cast<int>(L.RecordSize);
        for (const TDbfLayout::TStored& F : L.Fields) {
            std::string Nombre = F.Name;
            std::transform(Nombre.begin(), Nombre.end(), Nombre.begin(), ::tolower);
            Campos[Nombre] = {static_cast<int>(F.At), static_cast<int>(F.Width)};
            Tipos[Nombre] = F.Type;
        }
        // Records the count names but the file does not hold are no rows.
        if (Largo > 0) Filas = std::min<int>(Filas, (static_cast<int>(Bytes.size()) - Cabecera) / Largo);
    }
    std::string Registro(int R) const { return Bytes.substr(Cabecera + R * Largo, Largo); }
    bool Borrado(int R) const { return Bytes[Cabecera + R * Largo] == '*'; }
    std::string Valor(int R, const std::string& Campo) const {
        const auto [Desde, Ancho] = Campos.at(Campo);
        std::string V = Bytes.substr(Cabecera + R * Largo + Desde, Ancho);
        V.erase(V.find_last_not_of(' ') + 1);
        return V;
    }
    // The rows not deleted, each as its record's bytes.
    std::multiset<std::string> Vivas() const {
        std::multiset<std::string> Result;
        for (int R = 0; R < Filas; ++R)
            if (!Borrado(R)) Result.insert(Registro(R));
        return Result;
    }
};

// What is in A and not in B, each row as many times as it is more in A.
std::multiset<std::string> Menos(const std::multiset<std::string>& A, const std::multiset<std::string>& B) {
    std::multiset<std::string> Result;
    std::set_difference(A.begin(), A.end(), B.begin(), B.end(), std::inserter(Result, Result.end()));
    return Result;
}

std::string Numerada(char Letra, int N) {
    char Texto[16];
    std::snprintf(Texto, sizeof Texto, "%c%02d", Letra, N);
    return Texto;
}

class SharedScreenSweep : public TBarridoPantallas, public ::testing::WithParamInterface<TPantallaBarrida> {
protected:
    SharedScreenSweep() : TBarridoPantallas(KnownFaults, ByDesign) {}

    const TTablaAjena* Tabla = nullptr;
    fs::path Dbf;
    int Escrituras = 0;             // the other program's runs on this screen
    int Vigiladas = 0;              // the screens' data sets on the table
    int Pasos = 0, EntrePasos = 0;  // the steps of its data-aware controls, and the writes between them
    bool Empaquetada = false;
    // The rows the other program appended, while the file is expected to
    // hold them, by the text that tells each; whether the user began to
    // edit it since (a post of that edit may change that text).
    struct TAnadida {
        std::string Marca;
        bool Editada = false;
    };
    std::vector<TAnadida> Anadidas;
    bool EsAnadida(const std::string& Marca) const {
        return std::any_of(Anadidas.begin(), Anadidas.end(),
                           [&](const TAnadida& A) { return A.Marca == Marca; });
    }
    // The values the other program last rewrote in a row, while the file
    // is expected to hold them: its record (from 0), each text field of it
    // with the value it wrote and the one before, and whether the user
    // began to edit that row since, from what the other program left.
    struct TReescrita {
        int Registro;
        std::string Valor;
        std::map<std::string, std::string> Antes;
        bool Editada = false;
    };
    std::optional<TReescrita> Reescrita;
    // The rows the file held when the sweep last looked, and the rows that
    // the screen wrote since the sweep began and that no step of ours
    // changed or removed since.
    std::multiset<std::string> Tras, Nuestras;

    // A row the screen shows, not deleted, that the other program did not
    // append (the first, or the one after it), or -1.
    int FilaDeLaPantalla(const TFicheroDbf& F, int Cual) const {
        for (int R = 0; R < F.Filas; ++R)
            if (!F.Borrado(R) && (!Tabla->Curso || F.Valor(R, Tabla->Curso) == kCurso) &&
                !EsAnadida(F.Valor(R, Tabla->Marca)) && Cual-- == 0)
                return R;
        return -1;
    }

    // What the user's steps since the other program's last write did to
    // its work, and the rows they wrote.
    void MiraTrasNosotros(const std::string& Clase, const std::string& Control) {
        const TFicheroDbf F(Dbf);
        const auto Vivas = F.Vivas();
        for (const std::string& Q : Menos(Tras, Vivas))
            if (auto N = Nuestras.find(Q); N != Nuestras.end()) Nuestras.erase(N);
        for (const std::string& A : Menos(Vivas, Tras)) Nuestras.insert(A);
        Tras = Vivas;
        auto Tiene = [&](const char* Campo, const std::string& Valor, bool Borradas) {
            for (int R = 0; R < F.Filas; ++R)
                if ((Borradas || !F.Borrado(R)) && F.Valor(R, Campo) == Valor) return true;
            return false;
        };
        // The user may write the other program's row, as any row the screen
        // shows; the sweep answers every question "no", so a row of the
        // other program goes only without the user's yes.
        for (auto A = Anadidas.begin(); A != Anadidas.end();) {
            if (Tiene(Tabla->Marca, A->Marca, false)) {
                ++A;
                continue;
            }
            if (A->Editada && !Tiene(Tabla->Marca, A->Marca, true))
                Vistos.push_back(Clase + ", " + Control + ": the user wrote the other program's row " +
                                 A->Marca);
            else
                Nota(Clase, Control, "",
                     std::string("lost: the other program's row ") + A->Marca + " of " + Tabla->Tabla +
                         (Tiene(Tabla->Marca, A->Marca, true) ? " is deleted" : " is gone"));
            A = Anadidas.erase(A);
        }
        // A value the other program rewrote may be written over only by an
        // edit that began from it; the old value back is always its loss.
        if (Reescrita) {
            for (const auto& [Campo, Antes] : Reescrita->Antes) {
                const std::string Ahora =
                    Reescrita->Registro < F.Filas ? F.Valor(Reescrita->Registro, Campo) : "";
                if (Ahora == Reescrita->Valor || Tiene(Campo.c_str(), Reescrita->Valor, true)) continue;
                if (Reescrita->Editada && Ahora != Antes)
                    Vistos.push_back(Clase + ", " + Control +
                                     ": the user wrote the row the other program rewrote");
                else
                    Nota(Clase, Control, "",
                         "lost: the other program's " + Campo + " " + Reescrita->Valor + " of " +
                             Tabla->Tabla + " is " + (Ahora == Antes ? "back to " : "now ") + Ahora);
                Reescrita.reset();
                break;
            }
        }
    }

    // An edit of the table's row began: the row it began from is the
    // user's to write.
    void EdicionEmpezada(TDataSet* D) {
        auto Texto = [&](const char* Campo) {
            TField* Dato = D->FindField(Campo);
            std::string V = Dato ? Dato->AsString() : std::string();
            V.erase(V.find_last_not_of(' ') + 1);
            return V;
        };
        for (TAnadida& A : Anadidas)
            if (Texto(Tabla->Marca) == A.Marca) A.Editada = true;
        if (Reescrita && Texto(Reescrita->Antes.begin()->first.c_str()) == Reescrita->Valor)
            Reescrita->Editada = true;
    }

    // The other program writes the table once: the kind of its write
    // goes round append, rewrite, delete and, once a screen, pack (at once
    // when Empaqueta).
    void OtroEscribe(const std::string& Clase, const std::string& Control, bool Empaqueta = false) {
        const TFicheroDbf F(Dbf);
        const int Turno = Escrituras++;
        std::string Paso;
        int Tocado = -1;  // the record the write changes
        switch (Empaqueta ? 3 : Turno % 4) {
        case 1:
            // Every text field of the row the other program can fill with a
            // value of its own: whichever the user types into, a change of
            // ours that began before this write meets it. The course's code
            // stays: the program makes it of the shift, level and year, and
            // every table's rows belong to a course by it.
            if (int R = FilaDeLaPantalla(F, 0); R >= 0) {
                Tocado = R;
                TReescrita Nueva{R, Numerada('Y', Turno), {}};
                Paso = "update:" + std::to_string(R + 1) + ":";
                for (const auto& [Campo, Donde] : F.Campos)
                    if (F.Tipos.at(Campo) == 'C' && Donde.second >= 3 && Campo != "tnc") {
                        Paso += (Nueva.Antes.empty() ? "" : ",") + Campo + "=" + Nueva.Valor;
                        Nueva.Antes[Campo] = F.Valor(R, Campo);
                    }
                Reescrita = Nueva;
            }
            break;
        case 2:
            if (int R = FilaDeLaPantalla(F, 1); R >= 0) {
                Tocado = R;
                Paso = "delete:" + std::to_string(R + 1);
            }
            break;
        case 3:
            if (!Empaquetada) {
                Empaquetada = true;
                Paso = "pack";
            }
            break;
        }
        if (Paso.empty()) {
            const std::string Marca = Numerada('Z', Turno);
            Paso = std::string("append:") + Tabla->Marca + "=" + Marca +
                   (Tabla->Curso ? std::string(",") + Tabla->Curso + "=" + kCurso : "");
        }
        if (Paso == "pack") {
            // The rows move up past the deleted records before them.
            auto Sube = [&](int& Donde) {
                int Antes = 0;
                for (int R = 0; R < Donde && R < F.Filas; ++R) Antes += F.Borrado(R);
                Donde -= Antes;
            };
            if (Reescrita) Sube(Reescrita->Registro);
        }
        // A write in place keeps the file's size, and in the tick of our
        // last look its time too: no look of ours can tell it, and only
        // the compare of each change of ours with the file stands in its way.
        std::string Dijo;
        int Salida = 0;
        // The two tools take turns, each kind of write by either over the screens.
        const std::string Escritor = OtherWriters[(Turno + Turno / 4) % 2];
        auto Escribe = [&] { Salida = OtherWriterWrites(Escritor, Dbf.string(), {Paso}, Dijo); };
        if (Paso.starts_with("update:") || Paso.starts_with("delete:")) InOurTick(Dbf.string(), Escribe);
        else Escribe();
        if (Salida != 0) Nota(Clase, Control, Paso, Escritor + " could not write: " + Dijo);
        const TFicheroDbf Despues(Dbf);
        Tras = Despues.Vivas();
        if (Paso.starts_with("append:")) {
            const int R = Despues.Filas - 1;
            if (R >= 0 && Despues.Valor(R, Tabla->Marca) == Numerada('Z', Turno))
                Anadidas.push_back({Numerada('Z', Turno)});
            else Nota(Clase, Control, Paso, Escritor + "'s row is not the table's last");
        }
        for (const std::string& N : Nuestras)
            if (!Tras.contains(N) && !(Tocado >= 0 && F.Registro(Tocado) == N))
                Nota(Clase, Control, Paso, std::string("lost: a row the screen wrote into ") + Tabla->Tabla);
        Nuestras = Menos(Nuestras, Menos(Nuestras, Tras));
        Vistos.push_back(Clase + ", after " + Control + ": " + Escritor + "'s " + Paso);
    }

    // Every data set of the open forms on the table tells the sweep the
    // edits it begins.
    void AlEmpezar(const std::string&) override {
        Tras = TFicheroDbf(Dbf).Vivas();
        for (int I = 0; Screen && I < Screen->CustomFormCount(); ++I)
            for (int C = 0; C < Screen->CustomForms(I)->ComponentCount(); ++C)
                if (auto* T = dynamic_cast<TTable*>(Screen->CustomForms(I)->Components(C))) {
                    std::string Nombre = T->TableName();
                    std::transform(Nombre.begin(), Nombre.end(), Nombre.begin(), ::tolower);
                    if (Nombre != Tabla->Tabla && Nombre != std::string(Tabla->Tabla) + ".dbf") continue;
                    T->AfterEdit = [this, Antes = T->AfterEdit](TDataSet* D) {
                        if (Assigned(Antes)) Antes(D);
                        EdicionEmpezada(D);
                    };
                    ++Vigiladas;
                }
    }

    // A control on the table's rows (a grid, a data-aware edit) meets the
    // other program's writes between its steps too, while it shows a row.
    void AntesDelPaso(const std::string& Clase, TControl& Control, const std::string& Paso) override {
        if (!GetPropInfo(&Control, "DataSource") || EntrePasos >= kEntrePasos) return;
        if (++Pasos % kCadaPasos == 0) {
            ++EntrePasos;
            MiraTrasNosotros(Clase, Control.Name());
            OtroEscribe(Clase, Control.Name() + " before " + Paso);
        }
    }

    void TrasControl(const std::string& Clase, const std::string& Control, int Turno, int Total) override {
        MiraTrasNosotros(Clase, Control);
        const int Cada = (Total + kEscrituras - 1) / kEscrituras;
        if (Turno % Cada == 0) OtroEscribe(Clase, Control);
        // A screen of few controls meets the pack after its last.
        if (Turno == Total - 1 && !Empaquetada) OtroEscribe(Clase, Control, true);
    }
};

TEST_P(SharedScreenSweep, EveryControlBearsACarelessUserWhileAnotherProgramWritesItsTable) {
    ZELMOR_NEED_TOOL(!PythonWith("dbf").empty(), "python3-dbf");
    ZELMOR_NEED_TOOL(PerlHasXBase(), "Perl XBase");
    const TPantallaBarrida& P = GetParam();
    for (const TTablaAjena& T : kTablas)
        if (T.Pantalla == std::string(P.Clase)) Tabla = &T;
    ASSERT_NE(Tabla, nullptr) << "no table named for " << P.Clase;
    Dbf = Programa / "ejemplo" / (std::string(Tabla->Tabla) + ".dbf");
    BarrePantalla(P);
    if (HasFatalFailure()) return;
    // What the screen's close wrote, judged as any step of ours.
    MiraTrasNosotros(P.Clase, "the screen's close");
    for (const std::string& N : Nuestras)
        if (!TFicheroDbf(Dbf).Vivas().contains(N))
            Nota(P.Clase, "the files", "", std::string("lost: a row the screen wrote into ") + Tabla->Tabla);
    RecordProperty("OutsideWrites", Escrituras);
    RecordProperty("DataSetsWatched", Vigiladas);
    EXPECT_TRUE(Empaquetada) << "no pack met the screen";
    CompruebaFinal(P.Clase);
}

INSTANTIATE_TEST_SUITE_P(Pantallas, SharedScreenSweep, ::testing::ValuesIn(kPantallas), NombreDePantalla);

}  // namespace
}  // namespace sweep_shared
