#include "ScreenSweep.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/classes/Properties.h"
#include "platform/db/DbfTable.h"
#include "platform/report/ReportPreview.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcDbRpV.h"
#include "shell/AppState.h"
#include "shell/DataFolders.h"
#include "shell/forms/Controla.h"
#include "shell/forms/Tipos.h"
#include "tests/support/DbfValues.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ui/ControlDrive.h"

namespace fs = std::filesystem;

const std::vector<TPantallaBarrida> kPantallas = {
    {"TDatosForm", &TControlaForm::MIDatos, true},
    {"TSelecDatosForm", &TControlaForm::MIDatos, true, "TDatosForm", true, "BSelec"},
    {"TCursosForm", &TControlaForm::MISelecCurso, false},
    {"TAlumForm", &TControlaForm::MIAlumnos, false},
    {"TAsigCurForm", &TControlaForm::MIAsiCur, false},
    {"TTiposForm", &TControlaForm::MITipos, false},
    {"TTrasladarForm", &TControlaForm::MITipos, true, "TTiposForm", false, "BTrasladarAbajo"},
    {"TEdiTiposForm2", &TControlaForm::MITipos, true, "TTiposForm", false, "BEditarTipos"},
    {"TEdiTipGrupForm2", &TControlaForm::MITipos, true, "TTiposForm", false, "BEditarTipGrup"},
    {"TFormOrganizar", &TControlaForm::MITipos, true, "TTiposForm", false, "BOrgAuto"},
    {"TColocarForm", &TControlaForm::MIColocar, true},
    {"TExportarForm", &TControlaForm::MIExportar, true},
    {"TNomAsgForm", &TControlaForm::Nombresdelasasignaturas1, false},
    {"TProfesForm", &TControlaForm::Profesores1, false},
    {"TGrupForm", &TControlaForm::Grupos1, false},
    {"TAulasForm", &TControlaForm::Aulas1, false},
    // The listing asks what to list, then shows it in the print preview
    // however the question was closed.
    {"TSelecListadosForm", &TControlaForm::ListadosAlumnos, true, nullptr, false, nullptr,
     "TReportPreviewForm"},
    {"TReportPreviewForm", &TControlaForm::ListadosAlumnos, true, "TSelecListadosForm", true, "BOK"},
};

std::string NombreDePantalla(const ::testing::TestParamInfo<TPantallaBarrida>& Info) {
    return std::string(Info.param.Clase).substr(1);
}

namespace {

// What every sweep meets on purpose.
const std::vector<TNotaListada> kAPropositoEnCadaBarrido = {
    {"TColocarForm", "Draw3D1", "key a", "the dialog closed",
     "a is the underlined letter of C&ancelar: a letter that the focused control does not take presses the "
     "button it underlines, as in every dialog"},
    {"TSelecDatosForm", "ListBox1", "double-click", "the dialog closed",
     "a double-click on a data folder of the list chooses it, as OK does"},
};

}  // namespace

std::vector<const std::vector<TNotaListada>*> TBarridoPantallas::Listas() const {
    if (!GuionEntero) return {&FFaults, &FDesign};
    return {&FFaults, &FDesign, &kAPropositoEnCadaBarrido};
}

bool EnIngles(const std::string& Texto) {
    static const std::regex Palabras(
        "\\b(the|not|is|of|to|cannot|invalid|must|record|field|index|list|value|operation|dataset|already|"
        "does|with|bounds|access|violation|specified|defined|out|range|format|missing|unknown)\\b",
        std::regex::icase);
    return std::regex_search(Texto, Palabras);
}

void TBarridoPantallas::Nota(const std::string& Pantalla, const std::string& Control, const std::string& Paso,
                             const std::string& Texto) {
    for (const auto* Lista : Listas())
        for (const TNotaListada& L : *Lista)
            if (Pantalla == L.Pantalla && (!*L.Control || Control == L.Control) && Paso.starts_with(L.Paso) &&
                Texto.find(L.Texto) != std::string::npos) {
                L.Vista = true;
                return;
            }
    ADD_FAILURE() << Pantalla << ", " << Control << ", " << Paso << ": " << Texto;
}

namespace {

// A button whose press closes the screen: the drive leaves it alone,
// and on a dialog Esc and Enter (its Cancel and default buttons) too.
// A dialog's default button is its OK; the program's own close buttons
// (BCerrar, BSalir) and the print preview's Close close the screen from
// their code.
bool CierraLaPantalla(TControl* C) {
    auto* B = dynamic_cast<TButton*>(C);
    return (B && (B->Cancel() || B->Default())) ||
           (GetPropInfo(C, "ModalResult") && GetOrdProp(C, "ModalResult") != mrNone) ||
           C->Name() == "BCerrar" || C->Name() == "BSalir" ||
           (C->Name() == "Close" && dynamic_cast<TReportPreviewForm*>(C->Owner()));
}

// Keys go to the focused control: one that cannot take the focus (a
// label, a picture) would hand them to another control of the screen,
// which has its own turn (on a dialog, a letter no control takes
// presses the button it underlines).
bool PasoDeTeclas(const std::string& Paso) {
    return Paso.starts_with("key ") || Paso.find(" key ") != std::string::npos;
}
bool TomaElFoco(TControl* C) {
    auto* W = dynamic_cast<TWinControl*>(C);
    return W && W->CanFocus();
}

bool SeMuestra(TControl* C) {
    for (TControl* P = C; P; P = P->Parent())
        if (!P->Visible() || !P->Enabled()) return false;
    return true;
}

}  // namespace

// Each visible, enabled control of the screen driven in turn.
void TBarridoPantallas::Barre(TCustomForm* Pantalla, bool Modal) {
    auto* Forma = dynamic_cast<TForm*>(Pantalla);
    ASSERT_NE(Forma, nullptr);
    const std::string Clase = Pantalla->ClassName();
    std::vector<TControl*> Lista;
    for (int I = 0; I < Pantalla->ComponentCount(); ++I)
        if (auto* C = dynamic_cast<TControl*>(Pantalla->Components(I));
            C && SeMuestra(C) && !CierraLaPantalla(C))
            Lista.push_back(C);
    AlEmpezar(Clase);
    int Turno = 0;
    for (TControl* C : Lista) {
        const std::string Nombre = C->Name().empty() ? C->ClassName() : C->Name();
        ++Controles;
        // A dialog a step closed is noted by that step and opened again.
        // A click beside the control, or at its middle once it is sized
        // to nothing, lands on its neighbour, which may close the dialog.
        std::string Anterior = "the drive's start";
        const bool Foco = TomaElFoco(C);
        auto Salta = [&](const std::string& Paso) {
            if (Modal && Pantalla->ModalResult() != mrNone) {
                if (Anterior.find("outside") != std::string::npos || Anterior.starts_with("size "))
                    Vistos.push_back(Clase + ", " + Nombre + ", " + Anterior + ": the dialog closed");
                else Nota(Clase, Nombre, Anterior, "the dialog closed");
                Pantalla->SetModalResult(mrNone);
            }
            Anterior = Paso;
            const bool Salto =
                (!Foco && PasoDeTeclas(Paso)) || (Modal && (Paso == "key {Esc}" || Paso == "key {Enter}"));
            if (!Salto && !Paso.empty()) AntesDelPaso(Clase, *C, Paso);
            return Salto;
        };
        const int X = C->Left(), Y = C->Top(), Ancho = C->Width(), Alto = C->Height();
        const auto Notas = Conduce(*Forma, *C, Salta);
        Salta("");
        // Back in its place, so that the next control's clicks land where the screen has it.
        C->SetBounds(X, Y, Ancho, Alto);
        Ui.RunUntilIdle();
        for (const TDriveNote& N : Notas) {
            Vistos.push_back(Clase + ", " + Nombre + ", " + N.Step + ": " + N.What);
            switch (N.Kind) {
            case TDriveNoteKind::ModalClosed:
                // A menu's or a drag's loop that waited is ended by Esc: no window to read.
                if (N.What.starts_with("modal ") && EnIngles(N.What)) Nota(Clase, Nombre, N.Step, N.What);
                break;
            case TDriveNoteKind::Stalled: Nota(Clase, Nombre, N.Step, "stalled: " + N.What); break;
            case TDriveNoteKind::DataSetMessage:
            case TDriveNoteKind::Raised:
                if (EnIngles(N.What)) Nota(Clase, Nombre, N.Step, N.What);
                break;
            }
        }
        TrasControl(Clase, Nombre, Turno++, static_cast<int>(Lista.size()));
    }
}

std::vector<TDriveNote> TBarridoPantallas::Conduce(TForm& Forma, TControl& Control,
                                                   const std::function<bool(const std::string&)>& Salta) {
    return DriveControl(Ui, Forma, Control, Salta);
}

void TBarridoPantallas::BarrePantalla(const TPantallaBarrida& P) {
    for (const auto* Lista : Listas())
        for (const TNotaListada& L : *Lista) L.Vista = false;
    PonEjemplo();
    ASSERT_EQ(SeleccionaCarpeta(F->Estado(), "ejemplo", [] { return false; }), TApertura::Actual);
    F->Estado().TNCSeleccionado = "DESO4";
    bool Barrida = false;
    auto BarreDialogo = [&](TCustomForm* Dialogo) {
        ASSERT_NE(Dialogo, nullptr);
        ASSERT_EQ(Dialogo->ClassName(), P.Clase);
        Barre(Dialogo, true);
        Barrida = true;
        PostMessage(Dialogo->Handle(), WM_CLOSE, 0, 0);
    };
    if (P.Desde && P.DesdeModal)
        Luego([&](TCustomForm* Dialogo) {
            ASSERT_NE(Dialogo, nullptr);
            ASSERT_EQ(Dialogo->ClassName(), P.Desde);
            Ui.Click(Dialogo, P.Boton);
        });
    if (P.Modal && (!P.Desde || P.DesdeModal)) Luego(BarreDialogo);
    if (P.Sigue)
        Luego([&](TCustomForm* Dialogo) {
            ASSERT_NE(Dialogo, nullptr);
            EXPECT_EQ(Dialogo->ClassName(), P.Sigue);
            PostMessage(Dialogo->Handle(), WM_CLOSE, 0, 0);
        });
    Clock.Advance(1000);
    (F->*P.Item)->Click();
    Ui.RunUntilIdle();
    if (!P.Modal || (P.Desde && !P.DesdeModal)) {
        TCustomForm* Pantalla = F->PantallaDelPaso();
        ASSERT_NE(Pantalla, nullptr);
        if (P.Desde) {
            ASSERT_EQ(Pantalla->ClassName(), P.Desde);
            // The types' dialogs work on the course's types: the user has
            // them calculated first; a move starts on a line of the types
            // with students.
            if (auto* T = dynamic_cast<TTiposForm*>(Pantalla)) {
                CalculaTipos(T);
                if (T->BTrasladarAbajo->Name() == P.Boton)
                    PulsaLinea(T->ODBRVTipos, LineaConAlumnos(T->ODBRVTipos));
            }
            Luego(BarreDialogo);
            Pulsa(TUiDriver::Find(Pantalla, P.Boton));
            Ui.RunUntilIdle();
        } else {
            ASSERT_EQ(Pantalla->ClassName(), P.Clase);
            Barre(Pantalla, false);
            Barrida = true;
        }
        if (F->PantallaDelPaso() == Pantalla) {
            PostMessage(Pantalla->Handle(), WM_CLOSE, 0, 0);
            Ui.RunUntilIdle();
        }
    }
    EXPECT_TRUE(Barrida);
    F->Close();
    Ui.RunUntilIdle();
    // How much the sweep drove, and what it met, for the test's report.
    RecordProperty("Controls", Controles);
    std::string Met;
    for (const std::string& V : Vistos) Met += V + "\n";
    RecordProperty("Met", Met);
    while (Screen && Screen->CustomFormCount() > 0) Screen->CustomForms(0)->Free();
}

void TBarridoPantallas::CompruebaTablas(const std::string& Clase, const fs::path& Carpeta) {
    std::vector<fs::path> Tablas;
    for (const auto& E : fs::directory_iterator(Carpeta)) {
        const std::string Fichero = E.path().filename().string();
        if (Fichero.find(".jrn") != std::string::npos || Fichero.find(".jnl") != std::string::npos ||
            Fichero.ends_with(".new"))
            Nota(Clase, "the files", "", Fichero + " is left");
        if (E.path().extension() == ".dbf" || E.path().extension() == ".DBF") Tablas.push_back(E.path());
    }
    ASSERT_FALSE(Tablas.empty());
    for (const fs::path& T : Tablas) {
        const std::string Nombre = T.filename().string();
        for (const std::string& Que : UnfitValues(ReadBytes(T), 0))
            // A row deleted from a screen stays in its file, marked, until the table is packed.
            if (!Que.ends_with(" is deleted")) Nota(Clase, "the files", "", Nombre + ": " + Que);
        try {
            auto Tabla = TDbfTable::Open(T.string(), dbfReadOnly);
            TDbfCursor Cursor(Tabla);
            for (bool Hay = Cursor.First(); Hay; Hay = Cursor.Next())
                for (int Campo = 0; Campo < Tabla->FieldCount(); ++Campo)
                    (void)Tabla->GetText(Cursor.Record(), Campo);
        } catch (const Exception& E) {
            Nota(Clase, "the files", "the engine reads", Nombre + ": " + E.ClassName() + ": " + E.Message());
        }
    }
    ZELMOR_NEED_TOOL(!PythonWith("dbf").empty(), "python3-dbf");
    const auto Dice = OtherReaderRefusals(Tablas);
    for (size_t I = 0; I < Dice.size(); ++I)
        if (!Dice[I].empty())
            Nota(Clase, "the files", "python3-dbf reads", Tablas[I].filename().string() + ": " + Dice[I]);
}

void TBarridoPantallas::CompruebaFinal(const std::string& Clase) {
    CompruebaTablas(Clase, Programa / "ejemplo");
    if (HasFatalFailure() || IsSkipped()) return;
    for (const auto* Lista : Listas())
        for (const TNotaListada& L : *Lista)
            if (L.Pantalla == Clase) {
                EXPECT_TRUE(L.Vista) << "not met: " << L.Porque;
            }
}
