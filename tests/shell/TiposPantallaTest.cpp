// The types screen on the sample school: how it opens (collapsed views in a
// fixed-pitch face, totals, pickers), which move button its views enable,
// the merge of its working copies however it closes, and the number a row
// added through its subtypes table takes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "TiposFixture.h"
#include "buttons/fcImgBtn.h"
#include "buttons/fcShapeBtn.h"
#include "dataaware/Wwtable.h"
#include "organizer/MotorTipos.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"
#include "reportview/OvcDbRpV.h"
#include "reportview/OvcRvCbx.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"
#include "shell/StepMachine.h"
#include "shell/forms/Colocar.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Espera.h"
#include "shell/forms/Organizar.h"
#include "shell/forms/Tipos.h"
#include "shell/forms/Trasladar.h"
#include "tests/support/OutsideTools.h"

namespace {

class TiposPantalla : public TiposFixture {
protected:
    void SetUp() override {
        TiposFixture::SetUp();
        AbreCarpeta();
    }
    TFilasTabla DelCurso(const AnsiString& Tabla) {
        TFilasTabla todas = FilasDe(Carpeta, Tabla), curso;
        for (auto& f : todas)
            if (f["TNC"] == ToUtf8(Estado->TNCSeleccionado)) curso.push_back(f);
        return curso;
    }
    // The working and stored subtypes and types in groups of every course,
    // and the totals the screen shows.
    std::vector<TFilasTabla> Tablas(TTiposForm* T) {
        TFilasTabla rejilla;
        for (int f = 0; f < T->SGTipos->RowCount(); ++f)
            rejilla.push_back(
                {{"AsigDv", ToUtf8(T->SGTipos->Cells(0, f))}, {"Alum", ToUtf8(T->SGTipos->Cells(1, f))}});
        return {FilasDe(Carpeta, "tipos"),    FilasDe(Carpeta, "tipgrup"), FilasDe(Carpeta, "tipos2"),
                FilasDe(Carpeta, "tipgrup2"), FilasDe(Carpeta, "conex"),   rejilla};
    }
    // What a move dialog showed: its title, what it moves and how many
    // students it offered.
    struct TDialogo {
        std::string Titulo, Que;
        int Ofrecidos = -1;
    };
    // The dialog a move button opens, and what it is told to do there.
    void Traslado(TControl* Boton, std::function<void(TTrasladarForm*)> Hace, TDialogo& Visto) {
        Pulsa(Boton);
        Luego([&](TCustomForm* D) {
            auto* d = static_cast<TTrasladarForm*>(D);
            Visto = TDialogo{d->Caption(), d->LabTipo->Caption(), d->SENumero->Value()};
            Hace(d);
        });
        Ui.RunUntilIdle();
        ASSERT_EQ(Ui.StepsLeft(), 0u) << "the button opened no dialog";
    }
    void Cancela(TTrasladarForm* D) { Ui.Click(D, "BCancelar"); }
    // Into group A the number of students given.
    void AlGrupoA(TTrasladarForm* D, const char* Alumnos) {
        D->SENumero->SetText(Alumnos);
        Ui.Click(D->EdGrupo);
        Ui.Type("A");
        Ui.Click(D, "BOK");
    }
};

// The distinct texts of a field, with the sum of NALUM over each.
std::map<std::string, int> TotalesPor(const TFilasTabla& Filas, const std::string& Campo) {
    std::map<std::string, int> m;
    for (const auto& f : Filas) m[f.at(Campo)] += std::stoi(f.at("NALUM"));
    return m;
}

TEST_F(TiposPantalla, OpensWithEachGroupOnOneLineInAFixedPitchFace) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    // A type into group "A" so that the lower view has a group too.
    TipoAGrupo(T, "A");
    EXPECT_EQ(T->Caption(), "Tipos de " + Estado->Turno + " " + Estado->Nivel + " " + Estado->Curso);
    EXPECT_EQ(T->Left(), 0);
    EXPECT_EQ(T->Top(), 60);
    EXPECT_EQ(T->Width(), Screen->Width());
    EXPECT_EQ(T->Height(), Screen->Height() - 85);

    struct TCaso {
        TOvcDbReportView* Vista;
        const char* Tabla;
        const char* Agrupa;
    };
    for (const TCaso& c :
         {TCaso{T->ODBRVTipos, "tipos2", "ASIGSCU"}, TCaso{T->ODBRVTipGrup, "tipgrup2", "GRUPO"}}) {
        SCOPED_TRACE(c.Tabla);
        const std::map<std::string, int> grupos = TotalesPor(FilasDe(Carpeta, c.Tabla), c.Agrupa);
        ASSERT_FALSE(grupos.empty());
        TOvcRvEngine& e = c.Vista->Engine();
        ASSERT_EQ(e.GetLines(), static_cast<int>(grupos.size())) << "one line per group";
        const int campo = c.Vista->DataSource()->DataSet()->FieldByName(c.Agrupa)->Index();
        for (int l = 0; l < e.GetLines(); ++l) {
            ASSERT_TRUE(e.GetIsGroup(l));
            TOvcRvIndexGroup* g = e.GetGroupRef(l);
            const std::string clave = ToUtf8(c.Vista->GetFieldAsString(g->GetData(), campo));
            EXPECT_EQ(ToUtf8(c.Vista->DoGetGroupString(1, g)), std::to_string(grupos.at(clave))) << clave;
        }
        // Every character as wide as any other: the columns of the texts line up.
        TCanvas* canvas = c.Vista->ListBox()->Canvas();
        canvas->Font()->Assign(c.Vista->Font());
        EXPECT_EQ(c.Vista->Font()->Name(), "Terminal");
        EXPECT_EQ(c.Vista->Font()->Height(), -12);
        EXPECT_EQ(canvas->TextWidth("iiiiiiiiii"), canvas->TextWidth("WWWWWWWWWW"));
        EXPECT_EQ(canvas->TextWidth("MAT .1:a"), 8 * canvas->TextWidth("M"));
        // The first line on screen that is not focused (the move leaves the
        // type it moved focused), a group: its text lies on the group
        // colour in the face's ink. The text is the caption, " : " and the
        // group's value: the space after the caption shows the colour, the
        // caption's first letter has ink.
        const int linea = c.Vista->ListBox()->ItemIndex() == 0 ? 1 : 0;
        ASSERT_GT(e.GetLines(), linea);
        const TSurface& picture = Ui.Picture(T);
        auto pixel = [&](int X, int Y) {
            const TPoint p =
                c.Vista->ListBox()->ClientToScreen(TPoint(X, Y + linea * c.Vista->ListBox()->RowHeight()));
            return picture.GetPixel(p.x - T->Left(), p.y - T->Top());
        };
        TOvcRVHeader* h = c.Vista->Header();
        const int textLeft = 1 + h->GetSection(0)->Width() - h->TextMargin() + 1;
        const AnsiString caption = c.Vista->DataSource()->DataSet()->FieldByName(c.Agrupa)->DisplayLabel();
        const size_t word = caption.find_first_not_of(' ');
        ASSERT_NE(word, AnsiString::npos) << caption;
        const int rh = c.Vista->ListBox()->RowHeight(), space = canvas->TextWidth(" ");
        EXPECT_EQ(pixel(textLeft + canvas->TextWidth(caption) + space / 2, rh / 2),
                  ColorRefToPixel(ColorToRGB(c.Vista->GroupColor())))
            << "the group line's colour through its text";
        const uint32_t ink = ColorRefToPixel(ColorToRGB(c.Vista->Font()->Color()));
        const int letter = textLeft + canvas->TextWidth(caption.substr(0, word));
        int inked = 0;
        for (int y = 0; y < rh - 1; ++y)
            for (int x = letter; x < letter + canvas->TextWidth("M"); ++x) inked += pixel(x, y) == ink;
        EXPECT_GT(inked, 0) << "the caption's first letter";
        EXPECT_LT(inked, (rh - 1) * canvas->TextWidth("M")) << "a letter, not a box";
    }
    // The grid of totals: titles, the total, one line per subject.
    EXPECT_EQ(T->SGTipos->Cells(0, 0), "AsigDv");
    EXPECT_EQ(T->SGTipos->Cells(1, 0), "Alum");
    EXPECT_EQ(T->SGTipos->Cells(0, 1), "Total");
    int total = 0;
    for (const auto& f : FilasDe(Carpeta, "tipos2")) total += std::stoi(f.at("NALUM"));
    EXPECT_EQ(T->SGTipos->Cells(1, 1), IntToStr(total));

    // The pickers switch the named views.
    struct TPicker {
        TOvcViewComboBox* Combo;
        TOvcDbReportView* Vista;
        const char* Titulo;
        const char* Vista_;
    };
    for (const TPicker& p :
         {TPicker{T->OvcViewComboBox1, T->ODBRVTipos, "Columnas", "Coliumas"},
          TPicker{T->OvcViewComboBox2, T->ODBRVTipGrup, "Simple", "A"},
          TPicker{T->OvcViewComboBox2, T->ODBRVTipGrup, "Conex y Asig en Columnas", "C"}}) {
        const int i = p.Combo->GetList()->IndexOf(p.Titulo);
        ASSERT_GE(i, 0) << p.Titulo;
        p.Combo->SetDroppedDown(true);
        p.Combo->SetItemIndex(p.Combo->MRUCount() + i);
        p.Combo->SetDroppedDown(false);
        Ui.RunUntilIdle();
        EXPECT_EQ(p.Vista->ActiveView(), p.Vista_) << p.Titulo;
    }
}

// What each handler leaves: the move buttons it enables, and whether the
// working tables change (a cancelled move and a view's focus change none).
TEST_F(TiposPantalla, EachViewEnablesTheButtonThatMovesOutOfIt) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    TipoAGrupo(T, "B");
    ASSERT_EQ(Ui.StepsLeft(), 0u);
    ASSERT_FALSE(T->TTipGrup->IsEmpty());
    struct TCaso {
        const char* Que;
        std::function<void()> Hace;
        bool Abajo, Arriba;
        bool CambiaTablas;
    };
    // A move down of the first subtype with students: the dialog, and what comes after it.
    auto Abajo = [&](std::function<void(TCustomForm*)> Dialogo, std::function<void()> Despues = {}) {
        PulsaLinea(T->ODBRVTipos, LineaConAlumnos(T->ODBRVTipos));
        Pulsa(T->BTrasladarAbajo);
        Luego(std::move(Dialogo));
        if (Despues) Despues();
        Ui.RunUntilIdle();
    };
    const TCaso casos[] = {
        {"a line of the types", [&] { PulsaLinea(T->ODBRVTipos, 0); }, true, false, false},
        {"a line of the types in groups", [&] { PulsaLinea(T->ODBRVTipGrup, 0); }, false, true, false},
        {"the types again", [&] { PulsaLinea(T->ODBRVTipos, 0); }, true, false, false},
        {"a move down cancelled", [&] { Abajo([&](TCustomForm* D) { Ui.Click(D, "BCancelar"); }); }, true,
         false, false},
        {"a move down cancelled by Escape in the number box, where the dialog opens",
         [&] {
             Abajo([&](TCustomForm* D) {
                 EXPECT_EQ(D->ActiveControl(), static_cast<TTrasladarForm*>(D)->SENumero);
                 Ui.Key(VK_ESCAPE);
             });
         },
         true, false, false},
        {"no student, told, then cancelled",
         [&] {
             Abajo(
                 [&](TCustomForm* D) {
                     static_cast<TTrasladarForm*>(D)->SENumero->SetText("0");
                     Ui.Click(D, "BOK");
                 },
                 [&] {
                     Responde();  // "Número de alumnos incorrecto"; the dialog stays
                     Luego([&](TCustomForm* D) { Ui.Click(D, "BCancelar"); });
                 });
         },
         true, false, false},
        {"no group typed, answered Cancel",
         [&] { Abajo([&](TCustomForm* D) { Ui.Click(D, "BOK"); }, [&] { Responde("Cancel"); }); }, true,
         false, false},
        {"the types in groups, a move up cancelled",
         [&] {
             PulsaLinea(T->ODBRVTipGrup, 0);
             Pulsa(T->BTrasladarArriba);
             Luego([&](TCustomForm* D) { Ui.Click(D, "BCancelar"); });
             Ui.RunUntilIdle();
         },
         false, true, false},
        {"\"Mostrar comunes\": the common subjects counted too",
         [&] {
             Pulsa(T->CBMostrarComunes);
             Ui.RunUntilIdle();
         },
         false, true, true},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Que);
        Mensajes.clear();
        const auto antes = Tablas(T);
        c.Hace();
        EXPECT_EQ(Ui.StepsLeft(), 0u);
        EXPECT_EQ(T->BTrasladarAbajo->Enabled(), c.Abajo);
        EXPECT_EQ(T->BTrasladarArriba->Enabled(), c.Arriba);
        EXPECT_EQ(Tablas(T) != antes, c.CambiaTablas);
    }
    EXPECT_TRUE(Mensajes.empty()) << "the last case says nothing";
}

// After a move, cancelled or done, the view it came from stands on the
// line it stood on: the next move of the same type, or of the same group,
// needs no new click, and the dialog offers what is left of it.
TEST_F(TiposPantalla, AMoveCancelledOrDoneLeavesItsViewOnItsLine) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    auto cancela = [&](TTrasladarForm* D) { Cancela(D); };

    PulsaLinea(T->ODBRVTipos, LineaConAlumnos(T->ODBRVTipos));
    TDialogo primero, segundo, tercero;
    ASSERT_NO_FATAL_FAILURE(Traslado(T->BTrasladarAbajo, cancela, primero));
    ASSERT_EQ(primero.Titulo, "Trasladar Tipo a Grupo");
    ASSERT_GT(primero.Ofrecidos, 1);
    ASSERT_NO_FATAL_FAILURE(Traslado(
        T->BTrasladarAbajo, [&](TTrasladarForm* D) { AlGrupoA(D, "1"); }, segundo));
    EXPECT_EQ(segundo.Que, primero.Que) << "the type that was focused";
    EXPECT_EQ(segundo.Ofrecidos, primero.Ofrecidos);
    ASSERT_NO_FATAL_FAILURE(Traslado(T->BTrasladarAbajo, cancela, tercero));
    EXPECT_EQ(tercero.Que, primero.Que);
    EXPECT_EQ(tercero.Ofrecidos, primero.Ofrecidos - 1) << "one student of the type went into group A";

    // The group A of the types in groups.
    ASSERT_FALSE(T->TTipGrup->IsEmpty());
    PulsaLinea(T->ODBRVTipGrup, 0);
    TDialogo grupo, otraVez;
    ASSERT_NO_FATAL_FAILURE(Traslado(T->BTrasladarArriba, cancela, grupo));
    EXPECT_EQ(grupo.Titulo, "Trasladar Grupo a Tipos");
    EXPECT_EQ(grupo.Que, "Grupo: A");
    EXPECT_EQ(grupo.Ofrecidos, 1);
    ASSERT_NO_FATAL_FAILURE(Traslado(T->BTrasladarArriba, cancela, otraVez));
    EXPECT_EQ(otraVez.Titulo, grupo.Titulo);
    EXPECT_EQ(otraVez.Que, grupo.Que);
    EXPECT_EQ(otraVez.Ofrecidos, grupo.Ofrecidos);
    EXPECT_TRUE(Mensajes.empty());
}

// The same from a line below the first: the view, rebuilt after the move,
// stands again on the line of the group that holds the type, not on its
// first line, where another type would be moved next.
TEST_F(TiposPantalla, AMoveFromALowerLineLeavesItsViewOnThatLine) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    TOvcDbReportView* V = T->ODBRVTipos;
    // The first line below the first line with students whose group has
    // more than one student.
    int linea = LineaConAlumnos(V) + 1;
    while (linea < V->Engine().GetLines() &&
           StrToIntDef(Trim(V->DoGetGroupString(1, V->Engine().GetGroupRef(linea))), 0) < 2)
        ++linea;
    ASSERT_LT(linea, V->Engine().GetLines()) << "the sample has such a group";
    PulsaLinea(V, linea);
    auto cancela = [&](TTrasladarForm* D) { Cancela(D); };
    TDialogo primero, segundo, tercero;
    ASSERT_NO_FATAL_FAILURE(Traslado(T->BTrasladarAbajo, cancela, primero));
    EXPECT_EQ(V->ListBox()->ItemIndex(), linea) << "after a cancelled move";
    ASSERT_GT(primero.Ofrecidos, 1) << "one student moved leaves the type in its group";
    ASSERT_NO_FATAL_FAILURE(Traslado(
        T->BTrasladarAbajo, [&](TTrasladarForm* D) { AlGrupoA(D, "1"); }, segundo));
    EXPECT_EQ(V->ListBox()->ItemIndex(), linea) << "after a move done";
    ASSERT_NO_FATAL_FAILURE(Traslado(T->BTrasladarAbajo, cancela, tercero));
    EXPECT_EQ(tercero.Que, primero.Que) << "the type that was focused";
    EXPECT_EQ(tercero.Ofrecidos, primero.Ofrecidos - 1);
    EXPECT_TRUE(Mensajes.empty());
}

// The keyboard goes back to the types screen after each dialog and box it
// opens, Alt+C typed with no pause after the dialog's last key: after the
// organizer left by Alt+O, Alt+T, Alt+S (its wait window shows and goes
// after it); after the organizer's refusal (another program of ours
// writing a table its work writes); after the move dialog's refusal of a
// number of students, the dialog then left by Escape. Each time Alt+C is
// the screen's "&Calcular Tipos" (it asks whether to delete the types:
// Cancel), and Alt+A, typed as that box goes, the screen's "Tr&asladar",
// never the strip's "&Anterior", which would leave the step.
class TiposTeclado : public TiposFixture {};

TEST_F(TiposTeclado, TheKeyboardGoesBackToTheScreenAfterEachDialogAndBox) {
    ArrancaOtroPrograma();
    AbreCarpeta();
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    auto enLaPantalla = [&](const char* Tras) {
        SCOPED_TRACE(Tras);
        std::string pregunta;
        Luego([&](TCustomForm* Caja) {
            auto* texto = dynamic_cast<TControl*>(Caja->FindComponent("Message"));
            pregunta = texto ? texto->Caption() : "(" + Caja->Caption() + ")";
            // The types counted anew, those in groups deleted: the next
            // organizer offers "&Todos" again.
            Ui.Click(Caja, "Yes");
            Ui.Key('A', {ssAlt});
        });
        Ui.RunUntilIdle();
        EXPECT_EQ(Ui.StepsLeft(), 0u) << "Alt+C asked nothing";
        EXPECT_EQ(pregunta, "Borrar tipos?");
        EXPECT_EQ(Estado->Paso, PasoTipos) << "Alt+A left the step";
        EXPECT_EQ(F->PantallaDelPaso(), T);
        EXPECT_EQ(Screen->ActiveForm(), T);
        ASSERT_NE(Screen->ActiveControl(), nullptr);
        EXPECT_EQ(GetParentForm(Screen->ActiveControl()), T);
    };
    Ui.Key('O', {ssAlt});
    Luego([&](TCustomForm*) { Ui.Key('T', {ssAlt}); });
    Luego([&](TCustomForm*) {
        Ui.Key('S', {ssAlt});
        Ui.Key('C', {ssAlt});
    });
    enLaPantalla("the organizer");

    Pide("toma " + NewTempTable(Carpeta, "tipgrup")->TablePath());
    Ui.Key('O', {ssAlt});
    Luego([&](TCustomForm*) { Ui.Key('T', {ssAlt}); });
    std::string rechazo;
    Luego([&](TCustomForm*) { Ui.Key('S', {ssAlt}); });
    Luego([&](TCustomForm* Caja) {
        auto* texto = dynamic_cast<TControl*>(Caja->FindComponent("Message"));
        rechazo = texto ? texto->Caption() : "(" + Caja->Caption() + ")";
        Ui.Key(VK_RETURN);
        Ui.Key('C', {ssAlt});
    });
    enLaPantalla("the organizer's refusal");
    EXPECT_EQ(rechazo.rfind("La tabla tipgrup est\xE1 siendo usada por otro usuario", 0), 0u) << rechazo;
    Pide("suelta");

    PulsaLinea(T->ODBRVTipos, LineaConAlumnos(T->ODBRVTipos));
    Ui.Key('A', {ssAlt});
    Luego([&](TCustomForm* D) {
        ASSERT_NE(dynamic_cast<TTrasladarForm*>(D), nullptr);
        static_cast<TTrasladarForm*>(D)->SENumero->SetText("0");
        Ui.Click(D, "BOK");
    });
    Responde();  // "Número de alumnos incorrecto"
    Luego([&](TCustomForm* D) {
        ASSERT_NE(dynamic_cast<TTrasladarForm*>(D), nullptr) << "the dialog stays for another number";
        Ui.Key(VK_ESCAPE);
        Ui.Key('C', {ssAlt});
    });
    enLaPantalla("the move refused");
    EXPECT_EQ(Mensajes, std::vector<std::string>{"N\xFAmero de alumnos incorrecto"});
}

// The organizer's dialog closed by Alt+S typed at once, every key event
// queued before the first is taken: the releases are taken once the dialog
// has gone, by whichever window has the focus then, and the keyboard state
// follows them. The placing dialog after it takes Space on "&Colocar", and
// "Proceso terminado" takes Return.
TEST_F(TiposPantalla, AQuickAltSLeavesTheOrganizerAndNoKeyDownForTheNextDialogs) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    Pulsa(T->BOrgAuto);
    Luego([&](TCustomForm* D) {
        auto* o = dynamic_cast<TFormOrganizar*>(D);
        ASSERT_NE(o, nullptr);
        Ui.Click(o->BOrganizarTodos);
    });
    // After the run only "&Salir" is left.
    Luego([&](TCustomForm*) { Ui.Key('S', {ssAlt}); });
    Ui.RunUntilIdle();
    ASSERT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_EQ(FormOrganizar, nullptr) << "Alt+S closed the dialog";
    for (const int tecla : {int(VK_MENU), int('S')}) {
        EXPECT_GE(GetKeyState(tecla), 0) << tecla;
        EXPECT_GE(GetAsyncKeyState(tecla), 0) << tecla;
    }

    Pulsa(F->BSiguiente);
    Luego([&](TCustomForm* D) {
        auto* c = dynamic_cast<TColocarForm*>(D);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->ActiveControl(), c->BColocar);
        Ui.Key(VK_SPACE);
    });
    AnsiString terminado;
    Luego([&](TCustomForm* D) {
        if (auto* texto = dynamic_cast<TControl*>(D->FindComponent("Message"))) terminado = texto->Caption();
        Ui.Key(VK_RETURN);
    });
    Ui.RunUntilIdle();
    EXPECT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_EQ(terminado.rfind("Proceso terminado", 0), 0u) << terminado;
    EXPECT_EQ(Estado->Paso, PasoAlumnosConGrupos);
}

// However the screen closes, the course's stored rows become its working
// rows once; a close after that leaves them as the first left them.
enum class TCamino { CajaCierre, Anterior, Salir };
struct TCierre {
    const char* Que;
    TCamino Primero;
    std::optional<TCamino> Segundo;
};

class TiposCierre : public TiposPantalla, public ::testing::WithParamInterface<TCierre> {};

TEST_P(TiposCierre, MergesOnceAndOnlyOnce) {
    const TCierre& c = GetParam();
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    const TFilasTabla trabajo = FilasDe(Carpeta, "tipos2");
    ASSERT_FALSE(trabajo.empty());
    auto cierra = [&](TCamino Camino) {
        switch (Camino) {
        case TCamino::CajaCierre:
            PostMessage(T->Handle(), WM_CLOSE, 0, 0);
            Ui.RunUntilIdle();
            break;
        case TCamino::Anterior:
            Responde();  // the subjects' screen is not in this version
            Pulsa(F->BAnterior);
            Ui.RunUntilIdle();
            break;
        case TCamino::Salir:
            Pulsa(F->BSalir);
            Ui.RunUntilIdle();
            break;
        }
    };
    cierra(c.Primero);
    // The course's stored subtypes are the working ones, numbers and all.
    const TFilasTabla guardados = DelCurso("tipos");
    ASSERT_EQ(guardados.size(), trabajo.size());
    for (size_t i = 0; i < trabajo.size(); ++i)
        for (const char* campo : {"N", "NALUM", "OPCION", "REPITE", "ASIG1", "ASIG2", "ASIG3", "ASIG4"})
            EXPECT_EQ(guardados[i].at(campo), trabajo[i].at(campo)) << i << " " << campo;
    if (!c.Segundo) {
        EXPECT_EQ(TiposForm == nullptr, c.Primero != TCamino::CajaCierre);
        return;
    }
    // A change of the working copy after the merge is not merged again.
    {
        TTempTable t = OpenTempTable(Carpeta, "tipos2");
        t->First();
        t->Edit();
        t->FieldByName("NALUM")->SetAsInteger(t->FieldByName("NALUM")->AsInteger() + 7);
        t->Post();
    }
    const TFilasTabla antes = FilasDe(Carpeta, "tipos");
    cierra(*c.Segundo);
    EXPECT_EQ(FilasDe(Carpeta, "tipos"), antes);
    EXPECT_EQ(TiposForm, nullptr) << "the screen is freed";
}

const TCierre Cierres[] = {
    {"StepMachine", TCamino::Anterior, std::nullopt},
    {"MainWindowSalir", TCamino::Salir, std::nullopt},
    {"CloseBoxThenStepMachine", TCamino::CajaCierre, TCamino::Anterior},
    {"CloseBoxThenSalir", TCamino::CajaCierre, TCamino::Salir},
};
INSTANTIATE_TEST_SUITE_P(Caminos, TiposCierre, ::testing::ValuesIn(Cierres),
                         [](const auto& Info) { return std::string(Info.param.Que); });

// A row added through the screen's subtypes table takes a number no table
// of the types uses, whatever number the last row has.
TEST_F(TiposPantalla, ANewSubtypeRowTakesANumberNoTableUses) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    std::set<std::string> usados;
    for (const char* tabla : {"tipos", "tipos2", "tipgrup", "tipgrup2"})
        for (const auto& f : FilasDe(Carpeta, tabla)) usados.insert(f.at("N"));
    T->TTipos->Last();
    T->TTipos->Append();
    const int n = T->TTipos->FieldByName("N")->AsInteger();
    T->TTipos->Post();
    EXPECT_EQ(usados.count(std::to_string(n)), 0u) << n;
    EXPECT_EQ(T->TTipos->FieldByName("TNC")->AsString(), Estado->TNCSeleccionado);
}

// The subtypes selected in the types view are the ones the organizer's
// "&Selección" works on: their SELEC marks, and only theirs, are set when the
// organizer starts (kept here, as the dialog is left without a run).
TEST_F(TiposPantalla, TheSubtypesSelectedAreTheOnesMarkedForTheOrganizer) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    TOvcDbReportView* v = T->ODBRVTipos;
    v->ExpandAll(true);
    Ui.RunUntilIdle();
    std::vector<int> filas;
    for (int l = 0; l < v->Engine().GetLines() && filas.size() < 3; ++l)
        if (!v->Engine().GetIsGroup(l)) filas.push_back(l);
    ASSERT_EQ(filas.size(), 3u);
    PulsaLinea(v, filas[0]);
    Ui.KeyDown(VK_CONTROL);
    PulsaLinea(v, filas[2]);
    Ui.KeyUp(VK_CONTROL);
    Ui.RunUntilIdle();
    std::set<std::string> elegidos;
    for (int l : {filas[0], filas[2]})
        elegidos.insert(ToUtf8(v->GetFieldAsString(v->Engine().GetData(l), 0)));
    Pulsa(T->BOrgAuto);
    Luego([&](TCustomForm* D) {
        auto* o = dynamic_cast<TFormOrganizar*>(D);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->BOrganizarActual->Visible());
        Ui.Click(o->BSalir);
    });
    Ui.RunUntilIdle();
    std::set<std::string> marcados;
    for (const auto& f : FilasDe(Carpeta, "tipos2"))
        if (f.at("SELEC") == "True") marcados.insert(f.at("N"));
    EXPECT_EQ(marcados, elegidos);
}

// After "&Org. Automática" the wait window is up before the engine fills its
// working copies again from the run's result and reclassifies them; and
// however the dialog was left, each of the three views, the connections'
// as well, shows one line per group again.
TEST_F(TiposPantalla, AfterTheOrganizerTheWaitWindowComesFirstAndEveryViewIsCollapsed) {
    TTiposForm* T = AbreTipos();
    ASSERT_NE(T, nullptr);
    CalculaTipos(T);
    const TFilasTabla antes = FilasDe(Carpeta, "tipgrup2");
    std::optional<TFilasTabla> alMostrarse;
    Ui.OnPresent = [&](HWND W) {
        if (!alMostrarse && EsperaForm && W == EsperaForm->Handle())
            alMostrarse = FilasDe(Carpeta, "tipgrup2");
    };
    Pulsa(T->BOrgAuto);
    Luego([&](TCustomForm* D) {
        auto* o = dynamic_cast<TFormOrganizar*>(D);
        ASSERT_NE(o, nullptr);
        Ui.Click(o->BOrganizarTodos);
    });
    Luego([&](TCustomForm* D) { Ui.Click(static_cast<TFormOrganizar*>(D)->BSalir); });
    Ui.RunUntilIdle();
    Ui.OnPresent = nullptr;
    ASSERT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_EQ(EsperaForm, nullptr) << "the wait window went";
    ASSERT_TRUE(alMostrarse) << "the wait window showed";
    EXPECT_EQ(alMostrarse->size(), antes.size()) << "before the working copies were filled again";
    ASSERT_NE(FilasDe(Carpeta, "tipgrup2").size(), antes.size()) << "the run's result";

    // Every group open, the connections' with two or more rows among them;
    // the dialog again, left without a run.
    std::set<std::string> conexiones;
    for (const auto& f : FilasDe(Carpeta, "conex")) conexiones.insert(f.at("CON"));
    for (TOvcDbReportView* v : {T->ODBRVTipos, T->ODBRVTipGrup, T->ODBRVConex}) v->ExpandAll(true);
    Ui.RunUntilIdle();
    ASSERT_GT(T->ODBRVConex->Engine().GetLines(), static_cast<int>(conexiones.size()));
    Pulsa(T->BOrgAuto);
    Luego([&](TCustomForm* D) { Ui.Click(static_cast<TFormOrganizar*>(D)->BSalir); });
    Ui.RunUntilIdle();
    ASSERT_EQ(Ui.StepsLeft(), 0u);
    for (TOvcDbReportView* v : {T->ODBRVTipos, T->ODBRVTipGrup, T->ODBRVConex}) {
        SCOPED_TRACE(v->Name());
        ASSERT_GT(v->Engine().GetLines(), 0);
        for (int l = 0; l < v->Engine().GetLines(); ++l) EXPECT_TRUE(v->Engine().GetIsGroup(l)) << l;
    }
    EXPECT_EQ(T->ODBRVConex->Engine().GetLines(), static_cast<int>(conexiones.size()));
}

}  // namespace
