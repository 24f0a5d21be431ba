/*
 * Shows one course's subjects in three grids, each on its own table filtered by class. FormCreate
 * classifies the subjects first and then opens the tables, so the grids start from the fresh
 * classes. FormActivate reads the course's number of groups and fits the optional grid's columns
 * to it. New rows in the three grids draw on one counter, FUltimoN. FormClose settles pending
 * edits, passes the group count on with the common and unused tables, and closes all three.
 */
#include "shell/forms/AsigCur.h"

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwtable.h"
#include "platform/ui/RichEdit.h"
#include "shell/AppState.h"
#include "shell/RecordRules.h"
#include "shell/forms/Registros.h"

ZELMOR_IMPLEMENT_COMPONENT(TAsigCurForm, TForm)

TAsigCurForm* AsigCurForm = nullptr;

namespace {
// With ColumnaG1 at 10, groups 1 to 30 take grid columns 10 to 39.
constexpr int MaxGrupos = 30;
// The optional grid's column of "G1": after the indicator and nine columns.
constexpr int ColumnaG1 = 10;

// The title over the per-group columns is read whole however few of them
// show: the columns shown, and the lines between them, are made as wide as
// it is (its blanks included: the grid cuts a title wider than its columns
// with "..."), each taking an equal share.
void AnchoParaTituloGrupos(TwwDBGrid& G, int Grupos) {
    // With no group there is no column to widen, and the division below would be by zero.
    if (Grupos < 1) return;
    TwwColumn* primera = G.ColumnByFieldName("NMAXAL1");
    if (!primera || primera->GroupName().empty()) return;
    TCanvas* c = G.Canvas();
    // The text must be measured in the title's own font, or the width would not match what the
    // grid draws.
    c->Font()->Assign(G.TitleFont());
    const int titulo = c->TextWidth(primera->GroupName());
    const int lineas = G.Options().Contains(dgColLines) ? Grupos - 1 : 0;
    int ancho = lineas;
    for (int g = 0; g < Grupos; ++g) ancho += G.ColWidths(ColumnaG1 + g);
    if (ancho >= titulo) return;
    // Rounds up so that the shares never fall short of the title. For a title of 200 and 3 groups
    // without lines, (200 + 2) / 3 gives 67, or 201 in all; with 2 lines it gives 66, and 198 + 2
    // is exactly 200. Columns already wider than the share keep their width.
    const int cada = (titulo - lineas + Grupos - 1) / Grupos;
    for (int g = 0; g < Grupos; ++g)
        if (G.ColWidths(ColumnaG1 + g) < cada) G.SetColWidthQuietly(ColumnaG1 + g, cada);
}
}  // namespace

TAsigCurForm::~TAsigCurForm() {
    if (AsigCurForm == this) AsigCurForm = nullptr;
}

void TAsigCurForm::DescribeProperties(TPropertyTable& T) {
    using F = TAsigCurForm;
    T.Field("TAsigCurOpt", &F::TAsigCurOpt);
    T.Field("TAsigCurCom", &F::TAsigCurCom);
    T.Field("TAsigCurNoUs", &F::TAsigCurNoUs);
    T.Field("DSAsigCurOpt", &F::DSAsigCurOpt);
    T.Field("DSAsigCurCom", &F::DSAsigCurCom);
    T.Field("DSAsigCurNoUs", &F::DSAsigCurNoUs);
    T.Field("DBGridAsigCurOpt", &F::DBGridAsigCurOpt);
    T.Field("DBGridAsigCurCom", &F::DBGridAsigCurCom);
    T.Field("DBGridAsigCurNoUs", &F::DBGridAsigCurNoUs);
    T.Field("RichEdit1", &F::RichEdit1);
    T.Handler("FormCreate", &F::FormCreate);
    T.Handler("FormActivate", &F::FormActivate);
    T.Handler("FormClose", &F::FormClose);
    T.Handler("DBGridAsigCurOptEnter", &F::DBGridAsigCurOptEnter);
    T.Handler("DBGridAsigCurComEnter", &F::DBGridAsigCurComEnter);
    T.Handler("DBGridAsigCurNoUsEnter", &F::DBGridAsigCurNoUsEnter);
    T.Handler("TAsigCurOptNewRecord", &F::TAsigCurOptNewRecord);
    T.Handler("TAsigCurComNewRecord", &F::TAsigCurComNewRecord);
    T.Handler("TAsigCurNoUsNewRecord", &F::TAsigCurNoUsNewRecord);
    T.Handler("TAsigCurOptCUENTAChange", &F::TAsigCurOptCUENTAChange);
    T.Handler("TAsigCurOptNASALUMChange", &F::TAsigCurOptNASALUMChange);
}

void TAsigCurForm::FormCreate(TObject*) {
    if (!HayVentanaPrincipal()) return;
    PonMenuRejillas({DBGridAsigCurOpt, DBGridAsigCurCom, DBGridAsigCurNoUs});
    const TAppState& estado = EstadoPrograma();
    const AnsiString& tnc = estado.TNCSeleccionado;
    SetCaption("Asignaturas de [" + estado.RutaDatosMostrada() + "] " + tnc);
    AbreTablasDePantalla({TAsigCurOpt, TAsigCurCom, TAsigCurNoUs}, {}, [&] {
        // The tables are closed while the classes are worked out, and each filter and order is set
        // before its table opens again. FUltimoN has to be set here, before any row can be typed
        // in.
        for (TwwTable* t : {TAsigCurOpt, TAsigCurCom, TAsigCurNoUs}) t->Close();
        FUltimoN = ClasificaAsignaturas(TAsigCurOpt->DatabaseName(), tnc);
        // The course's key goes into the filters quoted, whatever it holds.
        const struct {
            TwwTable* Tabla;
            int Tipo;
            const char* Orden;
        } clases[] = {{TAsigCurOpt, TipoOptativa, "N"},
                      {TAsigCurCom, TipoComun, "ASIG"},
                      {TAsigCurNoUs, TipoNoUsada, "ASIG"}};
        for (const auto& c : clases) {
            FiltraPorClase(*c.Tabla, tnc, c.Tipo);
            // Optional subjects follow their number N; the other two classes are ordered by ASIG.
            c.Tabla->SetIndexFieldNames(c.Orden);
            c.Tabla->Open();
            c.Tabla->First();
        }
    });
}

void TAsigCurForm::FormActivate(TObject*) {
    int ngrup = 0;
    if (GruposDelCurso(TAsigCurOpt->DatabaseName(), EstadoPrograma().TNCSeleccionado, ngrup)) {
        // Kept as read, while the column work below uses the bounded value. If the course is not
        // found, FNGrup and the columns stay as they were.
        FNGrup = ngrup;
        // Hides the columns past the last group: with 4 groups, g runs from 5 to 30 and grid
        // columns 14 to 39 go. With 30 the loop does nothing.
        for (int g = AcotaGrupos(ngrup) + 1; g <= MaxGrupos; ++g)
            DBGridAsigCurOpt->SetColWidthQuietly(ColumnaG1 + g - 1, -1);
        AnchoParaTituloGrupos(*DBGridAsigCurOpt, AcotaGrupos(ngrup));
    }
    ColocaPantallaRegistros(*this);
    AjustaAyuda(*RichEdit1);
}

void TAsigCurForm::DBGridAsigCurOptEnter(TObject*) { EstadoPrograma().SetTablaActual(TAsigCurOpt); }

void TAsigCurForm::DBGridAsigCurComEnter(TObject*) { EstadoPrograma().SetTablaActual(TAsigCurCom); }

void TAsigCurForm::DBGridAsigCurNoUsEnter(TObject*) { EstadoPrograma().SetTablaActual(TAsigCurNoUs); }

// A row typed in takes the class of its grid and the next number; the
// grid menu's NLinea is not used here.
void TAsigCurForm::FilaNueva(TDataSet& Tabla, int Tipo) {
    Tabla.FieldByName("TNC")->SetAsString(EstadoPrograma().TNCSeleccionado);
    // Counted up before use: if the largest N was 12, the next row gets 13, whichever grid it is
    // typed in. The counter never goes back, so an abandoned row leaves a gap.
    Tabla.FieldByName("N")->SetAsInteger(++FUltimoN);
    Tabla.FieldByName("TIPO")->SetAsInteger(Tipo);
    Tabla.FieldByName("MOSTRAR")->SetAsBoolean(true);
}

void TAsigCurForm::TAsigCurOptNewRecord(TDataSet* DataSet) { FilaNueva(*DataSet, TipoOptativa); }

void TAsigCurForm::TAsigCurComNewRecord(TDataSet* DataSet) { FilaNueva(*DataSet, TipoComun); }

void TAsigCurForm::TAsigCurNoUsNewRecord(TDataSet* DataSet) { FilaNueva(*DataSet, TipoNoUsada); }

void TAsigCurForm::TAsigCurOptCUENTAChange(TField* Sender) { PropagaEnBloque(*TAsigCurOpt, *Sender); }

void TAsigCurForm::TAsigCurOptNASALUMChange(TField* Sender) { PropagaEnBloque(*TAsigCurOpt, *Sender); }

void TAsigCurForm::FormClose(TObject*, TCloseAction&) {
    // Edits still pending are settled in all three tables before the closing figures are set and
    // the tables close.
    for (TwwTable* t : {TAsigCurOpt, TAsigCurCom, TAsigCurNoUs})
        if (t->Active()) t->CheckBrowseMode();
    // Both tables must be open for the figures; when the opening failed, this step is skipped and
    // closing goes on.
    if (TAsigCurCom->Active() && TAsigCurNoUs->Active())
        FijaCifrasAlCerrar(*TAsigCurCom, *TAsigCurNoUs, FNGrup);
    for (TwwTable* t : {TAsigCurOpt, TAsigCurCom, TAsigCurNoUs}) t->Close();
}
