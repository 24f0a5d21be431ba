#include "shell/forms/Registros.h"

#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/ui/RichEdit.h"
#include "shell/AppState.h"
#include "shell/SchoolTables.h"
#include "shell/forms/Controla.h"

namespace {
constexpr int ArribaPantalla = 60;
constexpr int MargenAlto = 85;
}  // namespace

TAppState& EstadoPrograma() {
    if (!ControlaForm) throw EInvalidOperation("A record screen needs the main window");
    return ControlaForm->Estado();
}

bool HayVentanaPrincipal() { return ControlaForm != nullptr; }

void PonMenuRejillas(std::initializer_list<TControl*> Rejillas) {
    for (TControl* rejilla : Rejillas) rejilla->SetPopupMenu(ControlaForm->PopupMenu1);
}

void ColocaPantallaRegistros(TCustomForm& Pantalla, bool AltoPropio, bool AnchoPantalla) {
    Pantalla.SetBounds(0, ArribaPantalla, AnchoPantalla ? Screen->Width() : Pantalla.Width(),
                       AltoPropio ? Pantalla.Height() : Screen->Height() - MargenAlto);
}

void AjustaAyuda(TRichEdit& Ayuda) {
    auto arriba = [&](int Linea) {
        const LRESULT pos = Ayuda.Perform(EM_LINEINDEX, WPARAM(Linea), 0);
        return int(int16_t(HiWord(uintptr_t(Ayuda.Perform(EM_POSFROMCHAR, WPARAM(pos), 0)))));
    };
    auto largo = [&](int Linea) {
        return Ayuda.Perform(EM_LINELENGTH, WPARAM(Ayuda.Perform(EM_LINEINDEX, WPARAM(Linea), 0)), 0);
    };
    // The last line with text (an empty one after it shows nothing); the
    // lines are of one font, and as high as the distance between two.
    int ultima = int(Ayuda.Perform(EM_GETLINECOUNT, 0, 0)) - 1;
    while (ultima > 0 && largo(ultima) == 0) --ultima;
    if (ultima < 1) return;
    const int fin = 2 * arriba(ultima) - arriba(ultima - 1);
    TRect caja;
    Ayuda.Perform(EM_GETRECT, 0, PointerToLParam(&caja));
    const int falta = fin - caja.Bottom;
    if (falta <= 0) return;
    if (TWinControl* panel = Ayuda.Parent(); panel && (panel->Align() == alBottom || panel->Align() == alTop))
        panel->SetHeight(panel->Height() + falta);
    Ayuda.SetHeight(Ayuda.Height() + falta);
}

bool AbreTablasDePantalla(std::initializer_list<TTable*> Tablas, std::initializer_list<TControl*> Controles,
                          const std::function<void()>& Abre) {
    try {
        Abre();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& E) {
        // Another program that drops or changes a field of a table leaves
        // a sound file that the engine refuses as damaged (its header no
        // longer fits its field list), and the data layer then raises its
        // own texts, in English ("Field 'EXPED' not found"): what stands
        // behind both is a table without its layout.
        std::vector<AnsiString> nombres;
        for (TTable* t : Tablas) nombres.push_back(DbfTableName(t->TableName()));
        AnsiString porQue = CamposQueNoSirven(NombreBaseDatos, nombres);
        const auto* motor = dynamic_cast<const EDBEngineError*>(&E);
        if (porQue.empty() && (!motor || motor->ErrorCode() == dbeDamaged))
            porQue = CamposQueNoSirven(NombreBaseDatos);
        if (porQue.empty()) porQue = E.Message();
        if (!porQue.empty() && porQue.back() != '.') porQue += ".";
        for (TTable* t : Tablas) {
            try {
                t->Close();
            } catch (const Exception&) {
            }
        }
        for (TControl* c : Controles) c->SetEnabled(false);
        Aviso("No se pueden mostrar los datos de esta pantalla. " + porQue);
        return false;
    }
}
