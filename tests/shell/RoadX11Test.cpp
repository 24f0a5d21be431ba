// The staff's road through the program on a real X server, every key typed
// with no pause between its presses and releases (the program reads none of
// them before the last is sent, or, for a dialog that a key closes, the
// releases come while it works on the press), clicks as the server sends
// them, the message boxes as forms answered by keys, and python3-dbf writing
// the data folder between the steps: the sample school opened through the
// data folder's dialog, a course chosen, a student cut, a cut refused after
// a pack, a field added to the students' table while its screen is open,
// back to the courses and on to the students again, the subjects, the types
// computed after another field came, a move cancelled twice, the organizer
// left by a quick Alt+S, the placing. No key stays down, every box is one
// the road expects (none in English), and no student is lost or doubled.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "ScreensFixture.h"
#include "buttons/fcImgBtn.h"
#include "buttons/fcShapeBtn.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Fields.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcDbRpV.h"
#include "shell/AppState.h"
#include "shell/StepMachine.h"
#include "shell/forms/Alum.h"
#include "shell/forms/Colocar.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Cursos.h"
#include "shell/forms/Organizar.h"
#include "shell/forms/Tipos.h"
#include "shell/forms/Trasladar.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ui/KeyScript.h"

namespace fs = std::filesystem;

namespace {

// Every box the program asks, kept, then shown as the real one it is.
class TCajasVistas : public TDialogAnswerer {
public:
    TCajasVistas() : FReal(SetDialogAnswerer(this)) {}
    ~TCajasVistas() override { SetDialogAnswerer(FReal); }
    TCajasVistas(const TCajasVistas&) = delete;
    TCajasVistas& operator=(const TCajasVistas&) = delete;
    TDialogAnswer Answer(const TDialogRequest& Request) override {
        Textos.push_back(Request.Text);
        return FReal->Answer(Request);
    }
    std::vector<AnsiString> Textos;

private:
    TDialogAnswerer* FReal;
};

// Each row's fields as python3-dbf reads the students' table, in stored order.
std::vector<std::string> LeeAlumnos(const fs::path& Alum, const std::vector<std::string>& Campos) {
    std::string leido;
    EXPECT_EQ(OtherWriterReads("python3-dbf", Alum.string(), Campos, leido), 0) << leido;
    std::vector<std::string> filas;
    std::istringstream lineas(leido);
    for (std::string l; std::getline(lineas, l);) filas.push_back(l);
    return filas;
}

// The record of the students' file that holds the student of the file
// number, as python3-dbf numbers them (from 1, deleted rows counted).
std::string Registro(const fs::path& Alum, const std::string& Exped) {
    auto t = TDbfTable::Open(Alum.string(), dbfReadOnly);
    TDbfCursor cursor(t);
    const int campo = t->FieldIndex("EXPED");
    for (bool hay = cursor.First(); hay; hay = cursor.Next())
        if (t->GetText(cursor.Record(), campo) == Exped) return std::to_string(cursor.RecNo());
    ADD_FAILURE() << "no student " << Exped;
    return "0";
}

}  // namespace

class RoadX11 : public TMaquinaPantallas, public X11ScreenTest {
protected:
    void SetUp() override {
        X11ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Cajas.emplace();
        // A loop waiting for input runs the next step as soon as it is ready.
        Application->OnIdle = [this](TObject*, bool& Done) {
            Done = false;
            if (!Avanza()) Espera();
        };
    }
    void TearDown() override {
        if (Application) {
            Application->OnIdle = nullptr;
            Application->OnMessage = nullptr;
        }
        while (Screen && Screen->CustomFormCount() > 0) Screen->CustomForms(0)->Free();
        Cajas.reset();
    }

    // The keys of a script typed to the X server's focus, with no pause.
    void Teclea(const char* Script) {
        ASSERT_TRUE(X11PlayKeys(X(), ControlaForm->Handle(), Script)) << Script;
    }
    // A click in the middle of a control, or at a point of its client area.
    void Clic(TControl* Control) { Clic(Control, TPoint(Control->Width() / 2, Control->Height() / 2)); }
    void Clic(TControl* Control, TPoint Punto) {
        Clock.Advance(1000);
        TCustomForm* forma = GetParentForm(Control);
        ASSERT_NE(forma, nullptr);
        const TPoint p = Control->ClientToScreen(Punto);
        const TPoint origen = forma->ClientOrigin();
        for (const bool abajo : {true, false})
            ASSERT_TRUE(X11SendButton(X(), forma->Handle(), abajo, 1, p.x - origen.x, p.y - origen.y));
    }
    // A click in the grid's cell of Campo on its first data row.
    void ClicCelda(TwwDBGrid* G, const char* Campo) {
        int columna = -1;
        for (int i = 0; i < G->Selected()->Count() && columna < 0; ++i)
            if (G->Selected()->Strings(i).rfind(AnsiString(Campo) + "\t", 0) == 0)
                columna = i + G->IndicatorOffset();
        ASSERT_GE(columna, 0) << Campo;
        const TRect r = G->CellRect(columna, 1);
        ASSERT_GT(r.Width(), 0) << Campo;
        Clic(G, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }

    // What the road does once something holds: run by the loop that waits
    // for input then, a dialog's as much as the test's own (Recorre).
    void Cuando(const char* Que, std::function<bool()> Listo, std::function<void()> Hace) {
        FPasos.push_back({Que, std::move(Listo), std::move(Hace)});
    }
    // The form in front, when it is a box: its text.
    static std::optional<AnsiString> CajaDelante() {
        TCustomForm* f = Screen->ActiveForm();
        auto* texto = f ? dynamic_cast<TControl*>(f->FindComponent("Message")) : nullptr;
        if (!texto) return std::nullopt;
        return texto->Caption();
    }
    template <class T>
    static bool Delante() {
        return dynamic_cast<T*>(Screen->ActiveForm()) != nullptr;
    }
    // The program runs until every step has run and the server has nothing
    // more for it. False when it stopped waiting for input that never came.
    bool Recorre() {
        FEsperas = 0;
        for (;;) {
            Application->ProcessMessages();
            if (FAtascado) return false;
            if (Avanza()) continue;
            if (!FPasos.empty()) {
                Espera();
                continue;
            }
            // What the server owes the program for all it asked so far
            // (a focus taken, a window shown) is read now, or there is none.
            if (!X11Sync(X(), ControlaForm->Handle())) return false;
            TMsg m;
            if (!PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE)) return true;
        }
    }

    std::optional<TCajasVistas> Cajas;

private:
    struct TPaso {
        std::string Que;
        std::function<bool()> Listo;
        std::function<void()> Hace;
    };
    bool Avanza() {
        if (FPasos.empty() || !FPasos.front().Listo()) return false;
        TPaso paso = std::move(FPasos.front());
        FPasos.pop_front();
        FEsperas = 0;
        paso.Hace();
        return true;
    }
    // A moment for the server; after ten seconds with nothing coming, the
    // road has stopped: the test fails and every modal loop is let go.
    void Espera() {
        X().Wait(100);
        if (++FEsperas < 100) return;
        FAtascado = true;
        TCustomForm* delante = Screen->ActiveForm();
        ADD_FAILURE() << "the program waits for input that never comes, "
                      << (FPasos.empty() ? std::string("with no step left")
                                         : "before the step " + FPasos.front().Que)
                      << ", in front: " << (delante ? delante->Caption() : AnsiString("nothing"))
                      << (CajaDelante() ? " (" + *CajaDelante() + ")" : AnsiString());
        FPasos.clear();
        for (int i = 0; i < Screen->CustomFormCount(); ++i)
            if (Screen->CustomForms(i)->FormState().Contains(fsModal))
                Screen->CustomForms(i)->SetModalResult(mrCancel);
    }

    TProgramLibraries FLibraries;
    std::deque<TPaso> FPasos;
    int FEsperas = 0;
    bool FAtascado = false;
};

TEST_F(RoadX11, TypedWithNoPauseWhileAnotherProgramWritesNoKeyStaysDownAndNoStudentIsLost) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    fs::copy(fs::path(ZELMOR_SOURCE_DIR) / "samples" / "datos", Programa / "ejemplo",
             fs::copy_options::recursive);
    const fs::path alum = Programa / "ejemplo" / "alum.dbf";
    const std::vector<std::string> expedientes = LeeAlumnos(alum, {"EXPED"});
    ASSERT_FALSE(expedientes.empty());
    Application->CreateForm(ControlaForm);
    TControlaForm* F = ControlaForm;
    F->Show();
    ASSERT_TRUE(Recorre());
    std::vector<std::string> esperadas;  // the start of every box the road shows, in order
    auto cajas = [&] {
        std::vector<std::string> vistas;
        for (size_t i = 0; i < Cajas->Textos.size(); ++i)
            vistas.push_back(i < esperadas.size() ? Cajas->Textos[i].substr(0, esperadas[i].size())
                                                  : Cajas->Textos[i]);
        return vistas;
    };

    // "Siguiente": the data folder's dialog; Return on "Seleccionar datos",
    // the sample school chosen from the list, and the courses show.
    Clic(F->BSiguiente);
    Teclea("{Enter}{Down}{Enter}");
    ASSERT_TRUE(Recorre());
    auto* C = dynamic_cast<TCursosForm*>(F->PantallaDelPaso());
    ASSERT_NE(C, nullptr) << F->Estado().Paso;
    EXPECT_EQ(C->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] DBACH1");
    Teclea("{Down}{Down}");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(C->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] DESO4");

    // The students of DESO4: A's name typed over, with no Return, and A cut
    // at once: the cut takes the name typed. python3-dbf deletes the first
    // student of the file and packs; the cut of B, the row the screen stands
    // on now, is refused (Return answers the box) and Ctrl+R brings A back,
    // with the name typed.
    Clic(F->BSiguiente);
    ASSERT_TRUE(Recorre());
    auto* A = dynamic_cast<TAlumForm*>(F->PantallaDelPaso());
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->Caption(), "Alumnos de [C:\\ZELMOR\\ejemplo\\] DESO4");
    const std::string a = A->TAlum->FieldByName("EXPED")->AsString();
    ClicCelda(A->DBGridAlum, "NOMBRE");
    ASSERT_TRUE(Recorre());
    ASSERT_EQ(A->TAlum->FieldByName("EXPED")->AsString(), a);
    Teclea("Alcaniz Zuniga, Adriana{C+S}");
    ASSERT_TRUE(Recorre());
    const std::string b = A->TAlum->FieldByName("EXPED")->AsString();
    ASSERT_NE(b, a);
    const std::string quitado = expedientes.front();
    ASSERT_NE(quitado, b) << "B's record comes after the one deleted";
    OtherWriterWritesInOurTick("python3-dbf", alum.string(), {"delete:1", "pack"});
    Teclea("{C+S}{Enter}{C+R}");
    esperadas.push_back("No se ha borrado nada: la fila de la tabla alum (");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(cajas(), esperadas);
    auto veces = [&](const std::string& Exped) {
        const std::vector<std::string> v = LeeAlumnos(alum, {"EXPED"});
        return std::count(v.begin(), v.end(), Exped);
    };
    EXPECT_EQ(veces(a), 1) << "the student cut first comes back";
    EXPECT_EQ(veces(b), 1) << "the student whose cut was refused stays, once";
    {
        const std::vector<std::string> nombres = LeeAlumnos(alum, {"EXPED", "NOMBRE"});
        EXPECT_NE(std::find(nombres.begin(), nombres.end(), a + "|Alcaniz Zuniga, Adriana"), nombres.end())
            << "A comes back with the name typed";
    }

    // A name typed over in the first row shown while python3-dbf changes
    // that student's group: Ctrl+S is refused in one box that names the
    // name not saved, and nothing is cut.
    ClicCelda(A->DBGridAlum, "NOMBRE");
    ASSERT_TRUE(Recorre());
    const std::string c = A->TAlum->FieldByName("EXPED")->AsString();
    Teclea("O");
    ASSERT_TRUE(Recorre());
    OtherWriterWritesInOurTick("python3-dbf", alum.string(), {"update:" + Registro(alum, c) + ":GRUPO=Q"});
    Teclea("tro Nombre, Una{C+S}{Enter}");
    esperadas.push_back("No se ha guardado el cambio: la fila de la tabla alum (");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(cajas(), esperadas);
    // The cell clicked again opens its editor at the click: the name typed
    // goes where the caret is, and the box names the name as it stood.
    const AnsiString& refusal = Cajas->Textos.back();
    const size_t noGuardado = refusal.find("No se han guardado estos valores: NOMBRE \xAB");
    EXPECT_NE(noGuardado, AnsiString::npos) << refusal;
    EXPECT_NE(refusal.find("Otro Nombre, Una", noGuardado), AnsiString::npos) << refusal;
    EXPECT_EQ(veces(c), 1) << "the student whose name was not saved stays";

    // python3-dbf adds a field to the students' table while the screen shows
    // it: a group typed in is refused, and said so.
    std::string dijo;
    ASSERT_EQ(OtherWriterChangesLayout("python3-dbf", alum.string(), {"add:EXTRA C 10"}, dijo), 0) << dijo;
    ClicCelda(A->DBGridAlum, "GRUPO");
    Teclea("C{Down}{Enter}");
    esperadas.push_back("Otro programa ha cambiado los campos de la tabla alum mientras estaba abierta");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(cajas(), esperadas);
    EXPECT_NE(Cajas->Textos.back().find(" El cambio era de la fila (N "), AnsiString::npos)
        << "the student is named: " << Cajas->Textos.back();

    // Back to the courses: the caption names the row the screen stands on,
    // the course "Siguiente" takes; DESO4 chosen again, its students open on
    // the table with its new field, and a group typed in is kept.
    Clic(F->BAnterior);
    ASSERT_TRUE(Recorre());
    C = dynamic_cast<TCursosForm*>(F->PantallaDelPaso());
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] " + C->TCursos->FieldByName("TNC")->AsString());
    Teclea("{Down}{Down}");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(C->Caption(), "Cursos [C:\\ZELMOR\\ejemplo\\] DESO4");
    Clic(F->BSiguiente);
    ASSERT_TRUE(Recorre());
    A = dynamic_cast<TAlumForm*>(F->PantallaDelPaso());
    ASSERT_NE(A, nullptr);
    ASSERT_TRUE(A->TAlum->Active());
    ClicCelda(A->DBGridAlum, "GRUPO");
    ASSERT_TRUE(Recorre());
    const std::string conGrupo = A->TAlum->FieldByName("EXPED")->AsString();
    Teclea("C{Down}");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(cajas(), esperadas);
    {
        const std::vector<std::string> filas = LeeAlumnos(alum, {"EXPED", "GRUPO"});
        EXPECT_NE(std::find(filas.begin(), filas.end(), conGrupo + "|C"), filas.end());
    }

    // The subjects, then the types; python3-dbf adds another field to the
    // students' table, and the types are computed from it by Alt+C.
    Clic(F->BSiguiente);
    ASSERT_TRUE(Recorre());
    Clic(F->BSiguiente);
    ASSERT_TRUE(Recorre());
    TTiposForm* T = TiposForm;
    ASSERT_NE(T, nullptr);
    ASSERT_EQ(OtherWriterChangesLayout("python3-dbf", alum.string(), {"add:OTRO L"}, dijo), 0) << dijo;
    Teclea("{A+C}");
    ASSERT_TRUE(Recorre());
    ASSERT_FALSE(T->TTipos->IsEmpty());

    // A type's move to a group cancelled by Escape: the button opens the
    // dialog again at once, on the same type.
    TOvcDbReportView* V = T->ODBRVTipos;
    Clic(V->ListBox(), TPoint(200, V->ListBox()->RowHeight() / 2));
    ASSERT_TRUE(Recorre());
    std::vector<std::string> traslados;
    for (int vez = 0; vez < 2; ++vez) {
        Clic(T->BTrasladarAbajo);
        Cuando("the move's dialog", Delante<TTrasladarForm>, [&] {
            auto* d = static_cast<TTrasladarForm*>(Screen->ActiveForm());
            traslados.push_back(d->Caption() + " " + d->LabTipo->Caption());
            Teclea("{Esc}");
        });
        ASSERT_TRUE(Recorre());
    }
    ASSERT_EQ(traslados.size(), 2u);
    EXPECT_EQ(traslados[1], traslados[0]);
    EXPECT_EQ(traslados[0].rfind("Trasladar Tipo a Grupo ", 0), 0u) << traslados[0];
    // The move by Alt+A, with no student: refused in a box, the dialog
    // stays; Escape leaves it, and Alt+C typed at once is the screen's.
    Teclea("{A+A}");
    Cuando("the move's dialog", Delante<TTrasladarForm>, [&] { Teclea("{Home}{S+End}0{A+O}"); });
    Cuando(
        "the refusal of the number", [] { return CajaDelante().has_value(); }, [&] { Teclea("{Enter}"); });
    Cuando("the move's dialog again", Delante<TTrasladarForm>, [&] { Teclea("{Esc}{A+C}"); });
    Cuando(
        "the question of Alt+C", [] { return CajaDelante().has_value(); }, [&] { Teclea("{Esc}"); });
    esperadas.push_back("N\xFAmero de alumnos incorrecto");
    esperadas.push_back("Borrar tipos?");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(cajas(), esperadas);
    EXPECT_EQ(F->Estado().Paso, PasoTipos);

    // python3-dbf changes a student of another course; the organizer runs
    // every student ("Todos", Alt+T) and is left by Alt+S typed at once: the
    // press closes it, and the releases come while the program works on it,
    // once the dialog has gone from the screen and before another window of
    // ours has the keyboard: the server gives them to the root window, which
    // no window of ours hears.
    const std::vector<std::string> cursos = LeeAlumnos(alum, {"TNC"});
    const auto otro =
        std::find_if(cursos.begin(), cursos.end(), [](const std::string& Tnc) { return Tnc != "DESO4"; });
    ASSERT_NE(otro, cursos.end());
    const std::string registroOtro = std::to_string(otro - cursos.begin() + 1);
    OtherWriterWritesInOurTick("python3-dbf", alum.string(), {"update:" + registroOtro + ":EXTRA=OTRO"});
    const std::vector<TScriptKey> altS = ScriptKeys("{A+S}");
    ASSERT_EQ(altS.size(), 4u);
    bool soltadas = false;
    Application->OnMessage = [&](TMsg& M, bool&) {
        if (soltadas || M.message != WM_SYSKEYDOWN || M.wParam != 'S') return;
        soltadas = true;
        EXPECT_TRUE(X11SendKeys(X(), ControlaForm->Handle(), {altS[2], altS[3]}, true));
    };
    Teclea("{A+O}");
    Cuando("the organizer", Delante<TFormOrganizar>, [&] { Teclea("{A+T}"); });
    Cuando(
        "the organizer's run done",
        [] { return FormOrganizar && FormOrganizar->BSalir->Visible() && !FormOrganizar->BParar->Visible(); },
        [&] {
            EXPECT_TRUE(X11SendKeys(X(), ControlaForm->Handle(), {altS[0], altS[1]}));
        });
    ASSERT_TRUE(Recorre());
    Application->OnMessage = nullptr;
    EXPECT_TRUE(soltadas);
    EXPECT_EQ(FormOrganizar, nullptr) << "Alt+S closed the organizer";
    for (const int tecla : {int(VK_MENU), int('S'), int(VK_CONTROL), int(VK_SHIFT)}) {
        EXPECT_GE(GetKeyState(tecla), 0) << tecla;
        EXPECT_GE(GetAsyncKeyState(tecla), 0) << tecla;
    }
    // The keyboard is the types screen's again: Alt+C counts the types (it
    // asks whether to delete them: Escape), and Alt+A, typed as that box
    // goes, is the screen's "Tr&asladar", never the strip's "&Anterior",
    // which would leave the step.
    auto enLaPantalla = [&] {
        Teclea("{A+C}");
        Cuando(
            "the question of Alt+C", [] { return CajaDelante().has_value(); }, [&] { Teclea("{Esc}{A+A}"); });
        esperadas.push_back("Borrar tipos?");
        ASSERT_TRUE(Recorre());
        EXPECT_EQ(cajas(), esperadas);
        EXPECT_EQ(F->Estado().Paso, PasoTipos);
        EXPECT_EQ(F->PantallaDelPaso(), T);
    };
    enLaPantalla();

    // The student of another course changed again; "Siguiente": the placing
    // dialog takes Space on "Colocar", and "Proceso terminado" Return.
    OtherWriterWritesInOurTick("python3-dbf", alum.string(), {"update:" + registroOtro + ":EXTRA=OTRA"});
    Clic(F->BSiguiente);
    Cuando("the placing dialog", Delante<TColocarForm>, [&] { Teclea("{Space}"); });
    Cuando(
        "the placing's end", [] { return CajaDelante().has_value(); }, [&] { Teclea("{Enter}"); });
    esperadas.push_back("Proceso terminado");
    ASSERT_TRUE(Recorre());
    EXPECT_EQ(cajas(), esperadas);
    EXPECT_EQ(F->Estado().Paso, PasoAlumnosConGrupos);
    EXPECT_NE(dynamic_cast<TAlumForm*>(F->PantallaDelPaso()), nullptr);

    // The file as python3-dbf reads it: every student but the one it
    // deleted, once; DESO4's all in groups; its own values kept.
    std::vector<std::string> quedan = expedientes;
    quedan.erase(quedan.begin());
    std::sort(quedan.begin(), quedan.end());
    std::vector<std::string> hay = LeeAlumnos(alum, {"EXPED"});
    std::sort(hay.begin(), hay.end());
    EXPECT_EQ(hay, quedan);
    for (const std::string& fila : LeeAlumnos(alum, {"TNC", "GRUPO"})) {
        EXPECT_NE(fila, "DESO4|") << "a student of the course placed in no group";
    }
    const std::vector<std::string> extras = LeeAlumnos(alum, {"EXTRA"});
    EXPECT_EQ(std::count(extras.begin(), extras.end(), "OTRA"), 1);
}
