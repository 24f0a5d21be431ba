/*
 * Shows the laid-out pages of a report one at a time in a modal window, with buttons and keys for
 * paging, zooming and printing. Setup builds the tool bar and a scroll box holding the page view,
 * and has to run before the form is shown. Paging, zooming and resizing all end in Arrange, which
 * works out the resolution and the sheet's size in pixels and places the view. When the view
 * paints, it reads the page index and resolution back from the form and has the report draw that
 * page's texts. Nothing here prepares the report: it works with the pages the report already has.
 */
#include "platform/report/ReportPreview.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Printers.h"
#include "platform/report/Report.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_CLASS(TReportPreviewForm, TForm)

// The sheet of paper on the desk: white, framed, with a shadow, and the
// page's texts at the preview's resolution. The desk goes on right of and
// below the paper, so that a scrolled page keeps its margin.
class TReportPageView : public TGraphicControl {
    ZELMOR_CLASS(TReportPageView, TGraphicControl)
public:
    static constexpr int Shadow = 3;
    explicit TReportPageView(TComponent* AOwner) : TGraphicControl(AOwner) {
        // Paint fills the whole client area itself, so nothing behind it needs drawing first.
        FControlStyle.Include(csOpaque);
    }
    TReportPreviewForm* Preview = nullptr;
    // The sheet alone in pixels, without shadow or desk; Arrange sets it before placing the view.
    TSize Paper;

protected:
    // Painted back to front: desk, shadow, sheet, frame, texts. The shadow is a black rectangle of
    // the sheet's size moved by Shadow pixels, so the white sheet must cover it afterwards to
    // leave just a strip at the right and bottom.
    void Paint() override {
        TCanvas* C = Canvas();
        TRect Sheet(0, 0, Paper.cx, Paper.cy);
        C->Brush()->SetColor(clAppWorkSpace);
        C->FillRect(ClientRect());
        C->Brush()->SetColor(clBlack);
        C->FillRect(TRect(Shadow, Shadow, Paper.cx + Shadow, Paper.cy + Shadow));
        C->Brush()->SetColor(clWhite);
        C->FillRect(Sheet);
        C->Brush()->SetColor(clBlack);
        C->FrameRect(Sheet);
        // The index is -1 for a report without pages; the sheet then stays blank, as asking the
        // report for that page would raise.
        if (Preview && Preview->PageIndex() >= 0)
            Preview->Report()->PaintPage(*C, Preview->PageIndex(), Preview->PixelsPerInch());
    }
};
ZELMOR_IMPLEMENT_CLASS(TReportPageView, TGraphicControl)

namespace {
// Grey desk around the page, in screen pixels.
constexpr int Desk = 10;
}  // namespace

// X is both the button's left edge and the running position: it moves on by the width and a gap of
// 2, so a button 100 wide at 4 leaves X at 106 for the next.
TSpeedButton* TReportPreviewForm::Button(const char* Name, const char* Caption, int& X, int Width) {
    auto* B = NewComponent<TSpeedButton>(this);
    B->SetName(Name);
    B->SetParent(FBar);
    B->SetBounds(X, 3, Width, 24);
    B->SetCaption(Caption);
    X += Width + 2;
    return B;
}

void TReportPreviewForm::Setup(TReport* Report, const TRect& Area) {
    FReport = Report;
    SetCaption("Vista preliminar");
    SetKeyPreview(true);
    OnKeyDown = TKeyEvent([this](TObject* S, WORD& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });

    FBar = NewComponent<TPanel>(this);
    FBar->SetName("ToolBar");
    FBar->SetCaption("");
    FBar->SetParent(this);
    FBar->SetAlign(alTop);
    FBar->SetHeight(30);
    int X = 4;
    // The position in these arrays is cast to TPreviewZoom and also indexes FZoomButtons, so their
    // order must stay that of the enumeration.
    const char* ZoomNames[3] = {"WholePage", "PageWidth", "Zoom100"};
    const char* ZoomCaptions[3] = {"P\xE1gina &completa", "&Ancho de p\xE1gina", "&100 %"};
    const int ZoomWidths[3] = {100, 100, 50};
    for (int I = 0; I < 3; ++I) {
        TSpeedButton* B = Button(ZoomNames[I], ZoomCaptions[I], X, ZoomWidths[I]);
        B->SetGroupIndex(1);
        B->OnClick = TNotifyEvent([this, I](TObject*) { SetZoom(static_cast<TPreviewZoom>(I)); });
        FZoomButtons[I] = B;
    }
    X += 10;
    Button("FirstPage", "&Primera", X, 64)->OnClick = TNotifyEvent([this](TObject*) { SetPageIndex(0); });
    Button("PriorPage", "A&nterior", X, 64)->OnClick =
        TNotifyEvent([this](TObject*) { SetPageIndex(FPageIndex - 1); });
    Button("NextPage", "&Siguiente", X, 64)->OnClick =
        TNotifyEvent([this](TObject*) { SetPageIndex(FPageIndex + 1); });
    Button("LastPage", "\xDA&ltima", X, 64)->OnClick =
        TNotifyEvent([this](TObject*) { SetPageIndex(FReport->PageCount() - 1); });
    X += 10;
    TSpeedButton* Print = Button("Print", "&Imprimir...", X, 80);
    Print->OnClick = TNotifyEvent([this](TObject*) { PrintReport(); });
    Print->SetEnabled(FReport->PageCount() > 0);
    Button("Close", "Ce&rrar", X, 64)->OnClick = TNotifyEvent([this](TObject*) { Close(); });
    X += 10;
    FPageLabel = NewComponent<TLabel>(this);
    FPageLabel->SetName("PageLabel");
    FPageLabel->SetParent(FBar);
    FPageLabel->SetLeft(X);
    FPageLabel->SetTop(8);

    FBox = NewComponent<TScrollBox>(this);
    FBox->SetName("PageBox");
    FBox->SetParent(this);
    FBox->SetAlign(alClient);
    FBox->SetColor(clAppWorkSpace);
    FView = NewComponent<TReportPageView>(this);
    FView->SetName("PageView");
    FView->Preview = this;
    FView->SetParent(FBox);

    // An empty Area stands for the screen's whole work area.
    TRect Work = IsRectEmpty(Area) ? Screen->WorkAreaRect() : Area;
    SetBounds(Work.Left, Work.Top, Work.Width(), Work.Height());
    // Set before SetZoom, whose Arrange writes the page number; -1 makes the label read page 0 of
    // 0.
    FPageIndex = FReport->PageCount() > 0 ? 0 : -1;
    SetZoom(pzWholePage);
}

// Callers may ask for a page past either end: on the last of 5 pages, Next asks for index 5 and is
// held at 4. As the page is then unchanged, nothing is rearranged and the scroll position stays.
// The test for no pages comes first because std::clamp needs an upper bound not below the lower.
void TReportPreviewForm::SetPageIndex(int Value) {
    if (FReport->PageCount() == 0) return;
    Value = std::clamp(Value, 0, FReport->PageCount() - 1);
    if (Value != FPageIndex) {
        FPageIndex = Value;
        Arrange();
    }
}

void TReportPreviewForm::SetZoom(TPreviewZoom Value) {
    FZoom = Value;
    FZoomButtons[Value]->SetDown(true);
    Arrange();
}

void TReportPreviewForm::Resize() {
    TForm::Resize();
    // A resize may arrive before Setup has built the controls. The view is the last one created,
    // so once it exists the label and box that Arrange uses do too.
    if (FView) Arrange();
}

// Places the page on the desk at the zoom's scale, back at its top-left
// corner; a page narrower than the desk stands in its middle.
void TReportPreviewForm::Arrange() {
    FPageLabel->SetCaption("P\xE1gina " + IntToStr(FPageIndex + 1) + " de " + IntToStr(FReport->PageCount()));
    // Scrolled back to the origin first, because the bounds set below count the desk margin from
    // an unscrolled corner.
    TPoint Scrolled = FBox->ScrollPos();
    FBox->ScrollBy(Scrolled.x, Scrolled.y);
    double Wide = FReport->PaperWidth() / 25.4, High = FReport->PaperHeight() / 25.4;  // inches
    // At least 1, so that a box smaller than its margins still gives a positive resolution.
    int RoomW = std::max(1, FBox->ClientWidth() - 2 * Desk - TReportPageView::Shadow);
    int RoomH = std::max(1, FBox->ClientHeight() - 2 * Desk - TReportPageView::Shadow);
    switch (FZoom) {
    // The smaller scale lets both sides fit. With A4 in an 800 x 600 client area the room is 777 x
    // 577, giving about 94 and 49.3 pixels per inch; 49.3 is taken and the sheet becomes 408 x
    // 577.
    case pzWholePage: FPixelsPerInch = std::min(RoomW / Wide, RoomH / High); break;
    case pzPageWidth:
        // The page is taller than the desk then: the vertical scroll bar takes its room.
        FPixelsPerInch = std::max(1, RoomW - GetSystemMetrics(SM_CXVSCROLL)) / Wide;
        break;
    case pz100: FPixelsPerInch = ScreenPixelsPerInch; break;
    }
    FView->Paper = TSize{static_cast<int>(std::lround(Wide * FPixelsPerInch)),
                         static_cast<int>(std::lround(High * FPixelsPerInch))};
    int W = FView->Paper.cx + TReportPageView::Shadow + Desk,
        H = FView->Paper.cy + TReportPageView::Shadow + Desk;
    // Placed once more when the page's place shows or hides a scroll bar:
    // the page stands in the middle of the desk that is left beside it (a
    // bar shown by the height stays; a few passes at most, whatever a box
    // would do).
    for (int Pass = 0, Width = -1; Pass < 3 && Width != FBox->ClientWidth(); ++Pass) {
        Width = FBox->ClientWidth();
        // W already holds the desk margin on the right, so Desk is added back to centre the sheet
        // with its shadow: for W = 421 in a width of 800, the left edge is (800 - 421 + 10) / 2 =
        // 194.
        FView->SetBounds(std::max(Desk, (Width - W + Desk) / 2), Desk, W, H);
    }
    // Turning to another page can leave the bounds as they were, so the repaint is asked for
    // explicitly.
    FView->Invalidate();
}

TRect TReportPreviewForm::PageRect() const {
    return TRect(FView->Left(), FView->Top(), FView->Left() + FView->Paper.cx,
                 FView->Top() + FView->Paper.cy);
}

// Keys pressed with a modifier, and those not listed, pass through untouched; a handled key is set
// to 0 so that the focused control does not act on it as well.
void TReportPreviewForm::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (!Shift.Empty()) return;
    switch (Key) {
    case VK_NEXT: SetPageIndex(FPageIndex + 1); break;
    case VK_PRIOR: SetPageIndex(FPageIndex - 1); break;
    case VK_HOME: SetPageIndex(0); break;
    case VK_END: SetPageIndex(FReport->PageCount() - 1); break;
    case VK_ESCAPE: Close(); break;
    default: return;
    }
    Key = 0;
}

void TReportPreviewForm::PrintReport() {
    if (FReport->PageCount() == 0) return;
    // The form owns the dialog, but it is freed on both ways out so that repeated printing does
    // not pile dialogs up until the form closes.
    auto* Dialog = NewComponent<TPrintDialog>(this);
    try {
        Dialog->SetMinPage(1);
        Dialog->SetMaxPage(FReport->PageCount());
        Dialog->SetFromPage(1);
        Dialog->SetToPage(FReport->PageCount());
        if (Dialog->Execute()) {
            // With all pages chosen, the dialog's From and To are ignored in favour of the full
            // range; both are 1-based, as Print expects.
            bool All = Dialog->PrintRange() == prAllPages;
            // The printer tells which file the job became.
            FReport->Print(*Printer(), All ? 1 : Dialog->FromPage(),
                           All ? FReport->PageCount() : Dialog->ToPage(), Dialog->Copies());
        }
    } catch (...) {
        Dialog->Free();
        throw;
    }
    Dialog->Free();
}

// The form keeps just a pointer to Report, which must live until this returns. Setup runs inside
// the try so that a failure while building the controls also frees the form.
void PreviewReportModal(TReport& Report, const TRect& Area) {
    auto* Form = TForm::CreateNew<TReportPreviewForm>(Application);
    try {
        Form->Setup(&Report, Area);
        Form->ShowModal();
    } catch (...) {
        Form->Free();
        throw;
    }
    Form->Free();
}
