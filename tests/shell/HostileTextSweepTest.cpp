// Every screen a user reaches, swept as ScreenSweep sweeps it, but with a
// hostile user's text in place of the careless user's keys: every visible,
// enabled control that takes text (edits, combos, memos, rich edits, the
// grids' cells, the spin edit, the lookup's search box) gets, one after
// another, a text far longer than any field, control bytes, the Windows-1252
// bytes above 0x7F (the undefined ones too), quotes, backslashes, '%', path
// and device names, numbers past every limit and dates at the calendar's
// ends, typed or pasted from the clipboard (Ctrl+V, Shift+Insert), and then
// leaves the control with Tab, and a grid's row too. Nothing crashes or
// hangs, what reaches the user is a message in the program's words, and
// afterwards every table reads whole with the engine and with python3-dbf,
// each value one its field holds, no character field holds a byte a line of
// text cannot (NUL, CR, LF, the end-of-file mark 0x1A), no journal is left,
// and no file appeared outside the school's folder.
//
// How the texts meet the controls: every text control gets every text once,
// in one of the three ways, the way turning with the text and with the
// control's turn in the whole sweep (text i on text control j goes by way
// (i + j) mod 3), so that each text reaches each kind of control and each
// way somewhere. A text with a NUL inside and the 70,000-byte text can only
// come from the clipboard, and go by the pastes alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "ScreenSweep.h"
#include "dataaware/Wwdbigrd.h"
#include "platform/db/DataSource.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Display.h"
#include "shell/DataFolders.h"
#include "shell/forms/Controla.h"
#include "tests/support/DbfValues.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ui/KeyScript.h"

namespace fs = std::filesystem;

namespace sweep_hostile {
namespace {

// Faults in the code, listed so that the sweep passes while they stand; each
// says what the user sees.
const std::vector<TNotaListada> KnownFaults = {};

// Behaviour on purpose, beside what every sweep meets. What the sweep meets
// on purpose and needs no entry, as it reaches the user in clear words or
// not at all: a number cell takes only the characters of a number as they
// are typed ("31/12/9999" becomes 31129999, refused as too large for the
// field); a one-line edit pastes the clipboard's first line, and a
// clipboard text ends at its first NUL; a refused cell is told once for
// each key that leaves it, and stays in edit until the user gives it up
// (Esc); a text is cut to its character field's width; the folder-name box
// of the import takes typed characters from the space up (Backspace
// included) and no paste, so that a paste leaves the offered name, and the
// program's own check refuses paths, devices and the forbidden characters
// in its own words; the types screen's grids take no text, and a letter
// there presses the button it underlines.
const std::vector<TNotaListada> ByDesign = {};

// How a text reaches the control.
enum class TVia { Teclas, CtrlV, ShiftIns };
const char* const kVias[] = {"typed", "pasted by Ctrl+V", "pasted by Shift+Insert"};

struct TTextoHostil {
    std::string Nombre;
    std::string Bytes;
    bool SoloPegado = false;  // no key types it: a NUL inside, or too long to type
};

std::string Larga(size_t Largo) {
    static const char kLetras[] = "Ab1 \xF1z-";
    std::string S;
    for (size_t I = 0; I < Largo; ++I) S += kLetras[I % (sizeof kLetras - 1)];
    return S;
}

std::vector<TTextoHostil> Textos() {
    std::string Control;
    for (int B = 1; B < 0x20; ++B) Control += std::string("x") + static_cast<char>(B);
    std::string Altos;
    for (int B = 0x80; B <= 0xFF; ++B) Altos += static_cast<char>(B);
    return {
        {"4,000 bytes", Larga(4000)},
        {"70,000 bytes", Larga(70000), true},
        {"a NUL inside", std::string("ab\0cd", 5), true},
        {"0x01-0x1F among letters", Control},
        {"TAB", "uno\tdos"},
        {"CR", "uno\rdos"},
        {"LF", "uno\ndos"},
        {"CR LF", "uno\r\ndos"},
        {"0x7F", "uno\x7F"
                 "dos"},
        {"0x1A", "uno\x1A"
                 "dos"},
        {"0x80-0xFF", Altos},
        {"the undefined 1252 bytes", "a\x81\x8D\x8F\x90\x9D"
                                     "b"},
        {"quotes", "O'Brien \"x\" `y` ''"},
        {"backslashes", "a\\b\\\\c\\"},
        {"percents", "100% %s %d %n %%"},
        {"../../x", "../../x"},
        {"/etc/passwd", "/etc/passwd"},
        {"C:\\x\\y", "C:\\x\\y"},
        {"con", "con"},
        {"nul", "nul"},
        {"a name with *?<>|", "a*b?c<d>e|f"},
        {"-2147483649", "-2147483649"},
        {"99999999999999999999", "99999999999999999999"},
        {"1e400", "1e400"},
        {"-0", "-0"},
        {"0x10", "0x10"},
        // Arabic-Indic one and two as another encoding's bytes: no digits in 1252.
        {"Arabic-Indic digits", "\xD9\xA1\xD9\xA2"},
        {"00/00/0000", "00/00/0000"},
        {"31/12/9999", "31/12/9999"},
        {"29/02/1900", "29/02/1900"},
    };
}

// A control the user puts text into.
bool TomaTexto(TControl& C) {
    auto* W = dynamic_cast<TWinControl*>(&C);
    return W && W->CanFocus() &&
           (dynamic_cast<TCustomEdit*>(&C) || dynamic_cast<TCustomComboBox*>(&C) ||
            dynamic_cast<TCustomGrid*>(&C));
}

// What makes a message in the program's words no clear one for the user: a
// message no box can show whole, a range that holds one value (a field
// without one), a number the user never typed. "" when it is clear.
std::string MensajeConfuso(const std::string& Texto) {
    if (Texto.size() > 1000) return "a message " + std::to_string(Texto.size()) + " characters long";
    static const std::regex UnSoloValor("entre (\\S+) y \\1\\b");
    if (std::regex_search(Texto, UnSoloValor)) return "a range of one value: " + Texto;
    static const std::regex NoEscrito("\\b(INF|NAN|inf|nan)\\b");
    if (std::regex_search(Texto, NoEscrito)) return "a number nobody typed: " + Texto;
    return "";
}

// A data-aware grid whose row is being edited.
bool EnEdicion(TControl& C) {
    auto* Rejilla = dynamic_cast<TwwCustomDBGrid*>(&C);
    TDataSource* Fuente = Rejilla ? Rejilla->DataSource() : nullptr;
    return Fuente && (Fuente->State() == dsEdit || Fuente->State() == dsInsert);
}

// Each text byte arrives as a key no US key types, with its character: the
// control sees the byte's WM_CHAR, whatever the byte.
void Teclea(const std::string& Texto) {
    for (char Byte : Texto) {
        InputKey(VK_OEM_102, true, Byte);
        InputKey(VK_OEM_102, false);
    }
}

std::string Hex(uint8_t B) {
    char Texto[8];
    std::snprintf(Texto, sizeof Texto, "0x%02X", B);
    return Texto;
}

// A field's bytes as a report shows them: control bytes by their number.
std::string Legible(const std::string& Bytes) {
    std::string S;
    for (char C : Bytes)
        S +=
            static_cast<unsigned char>(C) < 32 ? "<" + Hex(static_cast<uint8_t>(C)) + ">" : std::string(1, C);
    return S;
}

// The bytes of a table's file that no line of text holds (NUL, LF, CR, the
// end-of-file mark) inside its character fields, each as "record R, FIELD:
// byte 0xNN".
std::set<std::string> BytesDeLineaAjenos(const std::string& Dbf) {
    std::set<std::string> Vistos;
    if (Dbf.size() < 32) return Vistos;
    auto U8 = [&](size_t I) { return static_cast<uint8_t>(Dbf[I]); };
    const TDbfLayout L = DbfLayoutOf(Dbf);
    const size_t Cabecera = L.HeaderSize, Largo = L.RecordSize;
    for (size_t R = 0; R < L.Count; ++R) {
        const size_t Fila = Cabecera + R * Largo;
        if (Fila + Largo > Dbf.size()) break;
        for (const TDbfLayout::TStored& Campo : L.Fields) {
            if (Campo.Type != 'C') continue;
            for (size_t I = 0; I < Campo.Width; ++I) {
                const uint8_t B = U8(Fila + Campo.At + I);
                if (B == 0x00 || B == 0x0A || B == 0x0D || B == 0x1A) {
                    Vistos.insert("record " + std::to_string(R + 1) + ", " + Campo.Name + ": byte " + Hex(B) +
                                  " in \"" + Legible(Dbf.substr(Fila + Campo.At, Campo.Width)) + "\"");
                    break;
                }
            }
        }
    }
    return Vistos;
}

// The names of the files under a folder, each with its size and time of
// change, and those of the folder above it that a path text names.
std::map<std::string, std::string> Listado(const fs::path& Raiz) {
    std::map<std::string, std::string> L;
    std::error_code Error;
    for (auto I = fs::recursive_directory_iterator(Raiz, Error);
         !Error && I != fs::recursive_directory_iterator(); I.increment(Error)) {
        // A folder changes its time with every file made in it: what it holds tells.
        std::error_code E2;
        if (!I->is_regular_file(E2)) {
            L[I->path().string()] = "";
            continue;
        }
        const auto Cuando = fs::last_write_time(I->path(), E2).time_since_epoch().count();
        L[I->path().string()] = std::to_string(fs::file_size(I->path(), E2)) + " " + std::to_string(Cuando);
    }
    for (const auto& E : fs::directory_iterator(Raiz.parent_path(), Error)) {
        const std::string Nombre = E.path().filename().string();
        if (Nombre == "x" || Nombre == "y" || Nombre == "passwd" || Nombre == "con" || Nombre == "nul" ||
            Nombre.find_first_of("*?<>|\\") != std::string::npos)
            L[E.path().string()] = "";
    }
    return L;
}

class HostileTextSweep : public TBarridoPantallas, public ::testing::WithParamInterface<TPantallaBarrida> {
protected:
    HostileTextSweep() : TBarridoPantallas(KnownFaults, ByDesign) { GuionEntero = false; }

    // The text control's turn, from the screen's place in the step menu's
    // order: the ways turn with it, the same in every run.
    int Turno = 0;
    int TextControles = 0, Pasos = 0;
    std::map<std::string, std::set<std::string>> AjenosAntes;

    fs::path Escuela() const { return Programa / "ejemplo"; }

    std::map<std::string, std::set<std::string>> Ajenos() const {
        std::map<std::string, std::set<std::string>> A;
        for (const auto& E : fs::directory_iterator(Escuela()))
            if (E.path().extension() == ".dbf" || E.path().extension() == ".DBF")
                A[E.path().filename().string()] = BytesDeLineaAjenos(ReadBytes(E.path()));
        return A;
    }

    void AlEmpezar(const std::string& Clase) override {
        AjenosAntes = Ajenos();
        for (size_t I = 0; I < kPantallas.size(); ++I)
            if (Clase == kPantallas[I].Clase) Turno = static_cast<int>(I);
        if (Clase == "TDatosForm") NombresDeCarpeta();
    }

    // The data folders the import made on purpose, in the program's folder:
    // one for each name the user gave it, and the name it offers.
    std::set<std::string> CarpetasNuevas;

    // The import of the data-folder dialog asks the new folder's name: each
    // text goes into its box, typed or pasted as the ways turn, and the box
    // answered. A refused name comes back in the box, which the user then
    // cancels; the import then goes into the offered folder, and asks
    // whether to go on once that folder is there, which the user declines.
    // What the boxes say must be in the program's words.
    void NombresDeCarpeta() {
        TCustomForm* Datos = Screen->ActiveForm();
        ASSERT_NE(Datos, nullptr);
        ASSERT_EQ(Ui.StepsLeft(), 0u);
        // The exchange folder the import reads, as the staff leave it there.
        PonIntercambio();
        CarpetasNuevas.insert((Maquina.DriveC() / "QTEMP").string());
        CarpetasNuevas.insert((Programa / "Nueva Carpeta").string());
        const auto Todos = Textos();
        for (size_t I = 0; I < Todos.size(); ++I) {
            TVia Via = static_cast<TVia>((I + Turno) % 3);
            if (Todos[I].SoloPegado && Via == TVia::Teclas) Via = TVia::CtrlV;
            const std::string Paso = "import box: " + Todos[I].Nombre + ", " + kVias[static_cast<int>(Via)];
            // The box takes no paste and no control byte: the folder is named by what it kept.
            std::string Guardado;
            for (char B : Todos[I].Bytes)
                if (B == '\b' && !Guardado.empty()) Guardado.pop_back();
                else if (static_cast<unsigned char>(B) >= 32) Guardado += B;
            CarpetasNuevas.insert((Programa / Guardado).string());
            struct TCajas {
                int Vistas = 0;
                bool Dicho = false;
                std::function<void(TCustomForm*)> Responde;
            };
            auto Cajas = std::make_shared<TCajas>();
            Cajas->Responde = [this, Cajas = Cajas.get(), Bytes = Todos[I].Bytes, Via,
                               Paso](TCustomForm* Caja) {
                if (!Caja || ++Cajas->Vistas > 8) return;
                Luego(Cajas->Responde);
                auto* Valor = dynamic_cast<TWinControl*>(Caja->FindComponent("Value"));
                if (Valor && !Cajas->Dicho) {
                    Cajas->Dicho = true;
                    Valor->SetFocus();
                    if (Via == TVia::Teclas) Teclea(Bytes);
                    else {
                        ClipboardSetText(Bytes);
                        PlayKeys(Ui, Via == TVia::CtrlV ? "{C+V}" : "{S+Ins}");
                    }
                    Ui.RunUntilIdle();
                    Ui.Click(Caja, "OK");
                    return;
                }
                auto* Texto = dynamic_cast<TControl*>(Caja->FindComponent("Message"));
                const std::string Dice = Texto ? Texto->Caption() : "a window: " + Caja->Caption();
                Vistos.push_back("TDatosForm, BImportar, " + Paso + ": " + Dice);
                if (EnIngles(Dice)) Nota("TDatosForm", "BImportar", Paso, Dice);
                for (const char* Boton : {"No", "Cancel", "OK"})
                    if (Caja->FindComponent(Boton)) {
                        Ui.Click(Caja, Boton);
                        break;
                    }
            };
            Luego(Cajas->Responde);
            Pulsa(TUiDriver::Find(Datos, "BImportar"));
            Ui.RunUntilIdle();
            Ui.DropSteps();
            Cajas->Responde = nullptr;
            // An import that made its folder closes the dialog, the step done: it is opened again.
            if (Datos->ModalResult() != mrNone) {
                Vistos.push_back("TDatosForm, BImportar, " + Paso + ": the dialog closed");
                Datos->SetModalResult(mrNone);
            }
        }
        // The dialog shows the school again: the rest of the sweep works on it.
        ASSERT_EQ(SeleccionaCarpeta(F->Estado(), "ejemplo", [] { return false; }), TApertura::Actual);
    }

    std::vector<TDriveNote> Conduce(TForm& Forma, TControl& Control,
                                    const std::function<bool(const std::string&)>& Salta) override {
        if (!TomaTexto(Control)) return {};
        ++TextControles;
        const int Este = Turno++;
        const bool Rejilla = dynamic_cast<TCustomGrid*>(&Control) != nullptr;
        std::vector<TTypedStep> Escritos;
        const auto Todos = Textos();
        for (size_t I = 0; I < Todos.size(); ++I) {
            TVia Via = static_cast<TVia>((I + Este) % 3);
            if (Todos[I].SoloPegado && Via == TVia::Teclas)
                Via = (I + Este) % 2 ? TVia::CtrlV : TVia::ShiftIns;
            const std::string Bytes = Todos[I].Bytes;
            Escritos.push_back({"",
                                [this, Bytes, Via, Rejilla, &Control] {
                                    // What the control holds is selected first, so that the text takes its
                                    // place; a grid's cell is opened for editing.
                                    PlayKeys(Ui, Rejilla ? "{F2}{Home}{S+End}" : "{Home}{S+End}");
                                    Ui.RunUntilIdle();
                                    if (Via == TVia::Teclas) Teclea(Bytes);
                                    else {
                                        ClipboardSetText(Bytes);
                                        PlayKeys(Ui, Via == TVia::CtrlV ? "{C+V}" : "{S+Ins}");
                                    }
                                    Ui.RunUntilIdle();
                                    // Left: the control, and a grid's row (down and back up).
                                    PlayKeys(Ui, Rejilla ? "{Tab}{Down}{Up}" : "{Tab}");
                                    Ui.RunUntilIdle();
                                    // A row its table refused (told by a message) stays in edit: the
                                    // user gives it up with Esc, as the screen cannot be left before.
                                    if (EnEdicion(Control)) PlayKeys(Ui, "{Esc}{Esc}");
                                },
                                "type " + Todos[I].Nombre + ", " + kVias[static_cast<int>(Via)]});
        }
        Pasos += static_cast<int>(Escritos.size());
        auto Notas = DriveControl(
            Ui, Forma, Control,
            [&](const std::string& Paso) { return !Paso.starts_with("type ") || Salta(Paso); }, Escritos);
        const std::string Nombre = Control.Name().empty() ? Control.ClassName() : Control.Name();
        for (const TDriveNote& N : Notas)
            if (const std::string Que = MensajeConfuso(N.What); !Que.empty())
                Nota(Forma.ClassName(), Nombre, N.Step, Que);
        return Notas;
    }

    // No character field got a byte that no line of text holds, and no file
    // appeared or changed outside the school's folder.
    void CompruebaBytesYFicheros(const std::string& Clase, const std::map<std::string, std::string>& Antes) {
        for (const auto& [Tabla, Ahora] : Ajenos())
            for (const std::string& Que : Ahora)
                if (!AjenosAntes[Tabla].count(Que)) Nota(Clase, "the files", "", Tabla + ": " + Que);
        auto Dentro = [](const std::string& Fichero, const std::string& Carpeta) {
            return Fichero == Carpeta || Fichero.starts_with(Carpeta + "/");
        };
        for (const auto& Entrada : Listado(Maquina.Root())) {
            // Named, not bound: a lambda below takes the file's name.
            const std::string& Fichero = Entrada.first;
            const auto& Como = Entrada.second;
            if (Dentro(Fichero, Escuela().string()) || (Antes.count(Fichero) && Antes.at(Fichero) == Como))
                continue;
            if (std::any_of(CarpetasNuevas.begin(), CarpetasNuevas.end(),
                            [&](const std::string& C) { return Dentro(Fichero, C); }))
                continue;
            Nota(Clase, "the files", "", Fichero + " appeared or changed");
        }
    }
};

TEST_P(HostileTextSweep, EveryTextControlBearsAHostileUsersTextAndTheSchoolStaysWhole) {
    const TPantallaBarrida& P = GetParam();
    const auto Antes = Listado(Maquina.Root());
    const auto Desde = std::chrono::steady_clock::now();
    BarrePantalla(P);
    RecordProperty("TextControls", TextControles);
    RecordProperty("TextSteps", Pasos);
    RecordProperty("Ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - Desde)
                                              .count()));
    if (HasFatalFailure()) return;
    CompruebaBytesYFicheros(P.Clase, Antes);
    CompruebaFinal(P.Clase);
}

INSTANTIATE_TEST_SUITE_P(Pantallas, HostileTextSweep, ::testing::ValuesIn(kPantallas), NombreDePantalla);

}  // namespace
}  // namespace sweep_hostile
