// The "EDIT" window class: one-line and multi-line edits drawn by us.
//
// The text and its selection are a TEditModel; this file adds the window:
// the font, the formatting rectangle and margins, scrolling, the caret, the
// keys and the mouse, the clipboard commands, painting, and the EN_
// notifications to the parent.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/gfx/Graphics.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sound.h"
#include "platform/win/EditModel.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/StdWindows.h"

namespace {

// The state of one edit window, made at WM_NCCREATE and destroyed at WM_NCDESTROY. The functions
// below take it by reference, so a reference must not be used after a message that may have
// destroyed the window.
struct TEditWindow {
    HWND Wnd = nullptr;
    TEditModel M;
    TFont Font;
    // Kept for WM_GETFONT to answer; measuring and drawing use Font.
    TFont* GivenFont = nullptr;
    // Counts only while FormatSet is true; otherwise FormatRect works it out from the client area.
    TRect Format;
    bool FormatSet = false;
    int LeftMargin = 0, RightMargin = 0;
    // 0 shows the text itself. A multi-line edit shows its text whatever stands here.
    char Password = 0;
    bool Modified = false;
    int ScrollX = 0;  // pixels of the lines hidden at the left
    int TopLine = 0;  // the first line shown (multi-line)
    // True from a button press in the text until its release, while mouse moves extend the
    // selection.
    bool Tracking = false;
    int PreferredX = -1;        // the column Up and Down keep to, in pixels
    std::vector<int> TabStops;  // pixels; empty: every 8 average characters
    TEditView* View = nullptr;  // lays out and paints in place of the edit's own lines
    int CaretHeight = 0;
    mutable std::vector<TEditLine> OwnLines;  // the lines when there is no view
    DWORD EventMask = 0;
    bool MaskSet = false;            // given a mask: EN_CHANGE only with ENM_CHANGE
    bool AutoUrl = false;            // EM_AUTOURLDETECT
    DWORD Bars = 0;                  // the scroll bars it was made with (a bar that hides stays its own)
    int ToldStart = 0, ToldEnd = 0;  // the selection as the parent last heard of it

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE)); }
    DWORD ExStyle() const { return static_cast<DWORD>(GetWindowLong(Wnd, GWL_EXSTYLE)); }
    bool Multi() const { return Style() & ES_MULTILINE; }
    // Lines wrap only where the edit may not scroll sideways, so both ES_AUTOHSCROLL and a
    // horizontal bar given at creation turn wrapping off.
    bool Wrap() const {
        return Multi() && !(Style() & static_cast<DWORD>(ES_AUTOHSCROLL)) &&
               !(Bars & static_cast<DWORD>(WS_HSCROLL));
    }
    bool ReadOnly() const { return Style() & ES_READONLY; }
    bool Focused() const { return GetFocus() == Wnd; }
};

// Owns the state of each edit. The map holds pointers, so a TEditWindow keeps its address when
// other edits are added or removed.
std::unordered_map<HWND, std::unique_ptr<TEditWindow>>& Edits() {
    static std::unordered_map<HWND, std::unique_ptr<TEditWindow>> Map;
    return Map;
}

// Answers nullptr before WM_NCCREATE and after WM_NCDESTROY. Code that has sent a message out uses
// this to learn whether the edit still exists.
TEditWindow* Find(HWND Wnd) {
    auto It = Edits().find(Wnd);
    return It == Edits().end() ? nullptr : It->second.get();
}

// --- measuring ---

// A device context with the edit's font, for measuring; let go on destruction.
class TMeasure {
public:
    // The font is taken over once, here, so a change of E.Font needs a new TMeasure. The object
    // keeps a reference to the edit and must not outlive it.
    explicit TMeasure(const TEditWindow& E) : FDC(GetDC(nullptr)), FE(E) {
        if (FDC) FDC->Font()->Assign(const_cast<TFont*>(&E.Font));
    }
    ~TMeasure() {
        if (FDC) ReleaseDC(nullptr, FDC);
    }
    // A copy would release the same device context a second time.
    TMeasure(const TMeasure&) = delete;
    TMeasure& operator=(const TMeasure&) = delete;
    int Width(std::string_view S) const {
        if (!FDC || S.empty()) return 0;
        // Tabs widen to the stops only in a multi-line edit. The tabbed extent packs width and
        // height into one value, with the width in the low word.
        if (FE.Multi() && S.find('\t') != std::string_view::npos)
            return static_cast<int>(LoWord(FDC->GetTabbedTextExtent(S, FE.TabStops)));
        return FDC->TextWidth(S);
    }
    int LineHeight() const {
        TTextMetric TM;
        // At least 1, because callers divide by the line height. Without a device context or
        // metrics a fixed 13 stands in.
        if (FDC && FDC->GetTextMetrics(TM)) return std::max(1, static_cast<int>(TM.tmHeight));
        return 13;
    }
    int AveCharWidth() const {
        TTextMetric TM;
        if (FDC && FDC->GetTextMetrics(TM)) return std::max(1, static_cast<int>(TM.tmAveCharWidth));
        return 6;
    }

private:
    HDC FDC;
    const TEditWindow& FE;
};

// What the window shows for the text: the password character in place of each character.
AnsiString Shown(const TEditWindow& E) {
    // One mask character for each character of the text keeps positions the same in both, so
    // offsets from the model can index the shown string.
    if (E.Password && !E.Multi()) return AnsiString(E.M.Text().size(), E.Password);
    return E.M.Text();
}

TRect FormatRect(const TEditWindow& E) {
    if (E.FormatSet) return E.Format;
    TRect C;
    GetClientRect(E.Wnd, C);
    // Without a rectangle set by message, the text keeps one pixel away from each edge of the
    // client area.
    InflateRect(C, -1, -1);
    return C;
}

// The text area: the formatting rectangle less the margins.
TRect TextArea(const TEditWindow& E) {
    TRect R = FormatRect(E);
    R.Left += E.LeftMargin;
    R.Right -= E.RightMargin;
    // Margins wider than the rectangle give an empty area at its left edge, not a negative width.
    if (R.Right < R.Left) R.Right = R.Left;
    return R;
}

// Where what shows of the formatting rectangle ends: a rectangle as tall
// as a page reaches below the window.
int ShownBottom(const TEditWindow& E) {
    TRect C;
    GetClientRect(E.Wnd, C);
    return std::min(FormatRect(E).Bottom, C.Bottom);
}

// The lines as laid out now; a later call lays them out again in place.
const std::vector<TEditLine>& Lines(const TEditWindow& E, const TMeasure& Me) {
    // A one-line edit has exactly one line, whatever breaks its text holds, so callers can index
    // the result without an empty check.
    if (!E.Multi()) {
        TEditLine L;
        L.End = L.Next = E.M.Length();
        E.OwnLines.assign(1, L);
        return E.OwnLines;
    }
    // A view gets the version with the text, so it can tell a changed text from one it has already
    // laid out.
    if (E.View) return E.View->Lines(E.M.Text(), E.M.Version(), TextArea(E).Width());
    AnsiString S = Shown(E);
    // The result lands in OwnLines, and the reference returned is to that vector. Hold it no
    // longer than to the next call of Lines for this edit, which Refresh and Fits also make.
    return E.OwnLines = LayoutEditLines(S, E.Wrap(), TextArea(E).Width(),
                                        [&](std::string_view P) { return Me.Width(P); });
}

// A line's top in the client area and its height, the lines scrolled by TopLine.
int LineY(const TEditWindow& E, const TMeasure& Me, int Line) {
    if (E.View) return FormatRect(E).Top + E.View->LineTop(Line) - E.View->LineTop(E.TopLine);
    return FormatRect(E).Top + (Line - E.TopLine) * Me.LineHeight();
}

int LineHeightOf(const TEditWindow& E, const TMeasure& Me, int Line) {
    return E.View ? E.View->LineHeight(Line) : Me.LineHeight();
}

// How many lines show whole from the top line on (at least one).
int VisibleLines(const TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls) {
    // The division drops a line that shows in part: 40 pixels at 13 each give 3 lines.
    if (!E.View) return std::max(1, (ShownBottom(E) - FormatRect(E).Top) / Me.LineHeight());
    const int Bottom = ShownBottom(E);
    int N = 0;
    for (int I = E.TopLine; I < static_cast<int>(Ls.size()); ++I) {
        if (LineY(E, Me, I) + E.View->LineHeight(I) > Bottom) break;
        ++N;
    }
    return std::max(1, N);
}

// The highest top line that still fills the window with the last lines.
int MaxTopLine(const TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls) {
    const int Count = static_cast<int>(Ls.size());
    // With 20 lines and 6 visible the answer is 14, so that the last line sits at the bottom.
    if (!E.View) return std::max(0, Count - VisibleLines(E, Me, Ls));
    const int Bottom = E.View->LineTop(Count - 1) + E.View->LineHeight(Count - 1);
    // Starts with the last line on top and goes up while everything from the line above to the end
    // of the text still fits.
    int Top = Count - 1;
    const int Shown = ShownBottom(E) - FormatRect(E).Top;
    while (Top > 0 && Bottom - E.View->LineTop(Top - 1) <= Shown) --Top;
    return Top;
}

// Where a line starts on the x axis, before scrolling: its alignment in the text area.
int LineLeft(const TEditWindow& E, const TMeasure& Me, const TEditLine& L) {
    TRect A = TextArea(E);
    AnsiString S = Shown(E);
    int W = Me.Width(
        std::string_view(S).substr(static_cast<size_t>(L.Start), static_cast<size_t>(L.End - L.Start)));
    DWORD Style = E.Style();
    bool Right = (Style & ES_RIGHT) || (E.ExStyle() & WS_EX_RIGHT);
    // The pixel left free on the right is room for the caret after the last character: a width of
    // 100 and a line of 30 start at 69. A line as wide as the area or wider starts at the left,
    // whatever its alignment.
    if (Right && W < A.Width()) return A.Left + A.Width() - W - 1;
    if ((Style & ES_CENTER) && W < A.Width()) return A.Left + (A.Width() - W) / 2;
    return A.Left;
}

// The client point where the caret stands for Pos.
TPoint PosToPoint(const TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls, int Pos) {
    int LineIndex = EditLineOf(Ls, Pos);
    if (E.View) return TPoint(TextArea(E).Left - E.ScrollX + E.View->PosToX(Pos), LineY(E, Me, LineIndex));
    const TEditLine& L = Ls[static_cast<size_t>(LineIndex)];
    AnsiString S = Shown(E);
    // A position in the line's break has no place of its own and is drawn at the end of the shown
    // characters.
    int P = std::clamp(Pos, L.Start, L.End);
    int X =
        LineLeft(E, Me, L) - E.ScrollX +
        Me.Width(std::string_view(S).substr(static_cast<size_t>(L.Start), static_cast<size_t>(P - L.Start)));
    int Y = FormatRect(E).Top + (LineIndex - E.TopLine) * Me.LineHeight();
    return TPoint(X, Y);
}

// The position nearest to a client point: the line under it, then the
// character boundary nearest to its x.
int PointToPos(const TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls, TPoint P) {
    if (E.View) {
        int Line = E.TopLine;
        // A point above the rectangle means the line just above the top one. Dragging the mouse up
        // there therefore scrolls back line by line, as MoveTo brings the caret into view.
        if (P.y < FormatRect(E).Top) Line = std::max(0, E.TopLine - 1);
        else
            while (Line + 1 < static_cast<int>(Ls.size()) && LineY(E, Me, Line + 1) <= P.y) ++Line;
        return E.View->XToPos(Line, P.x - TextArea(E).Left + E.ScrollX);
    }
    int LineIndex = E.TopLine + (P.y - FormatRect(E).Top) / Me.LineHeight();
    // The division above rounds toward zero, so a point 5 pixels over the top would still count as
    // the top line; this sends it to the line before.
    if (P.y < FormatRect(E).Top) LineIndex = E.TopLine - 1;
    LineIndex = std::clamp(LineIndex, 0, static_cast<int>(Ls.size()) - 1);
    const TEditLine& L = Ls[static_cast<size_t>(LineIndex)];
    AnsiString S = Shown(E);
    int X0 = LineLeft(E, Me, L) - E.ScrollX;
    int Best = L.Start;
    int Prev = 0;
    for (int I = L.Start + 1; I <= L.End; ++I) {
        int W = Me.Width(
            std::string_view(S).substr(static_cast<size_t>(L.Start), static_cast<size_t>(I - L.Start)));
        // A character is passed once x reaches the middle of its cell, rounded up. For a cell from
        // 10 to 17 that is 14: x of 13 answers the place before it, 14 the place after it.
        if (P.x - X0 >= (Prev + W) / 2 + ((Prev + W) % 2)) Best = I;
        else break;
        // Widths are measured from the line's start each time, since a tab's width depends on
        // where it begins.
        Prev = W;
    }
    return Best;
}

// How far the lines may scroll sideways: the width of the text area that
// shows (a formatting rectangle may be wider than the window, as a page is),
// and the width of the text, the caret after its widest line included.
struct THorizontal {
    int Visible = 0, Content = 0;
};

THorizontal Horizontal(const TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls) {
    const TRect A = TextArea(E);
    THorizontal H;
    if (E.View) {
        TRect C;
        GetClientRect(E.Wnd, C);
        // The client's edge cuts the visible width here, so a page wider than the window can be
        // scrolled to its right end.
        H.Visible = std::max(0, std::min(A.Right, C.Right) - A.Left);
        H.Content = E.View->TextWidth();
        return H;
    }
    H.Visible = A.Width();
    AnsiString S = Shown(E);
    int Widest = 0;
    for (const TEditLine& K : Ls)
        Widest = std::max(Widest, Me.Width(std::string_view(S).substr(static_cast<size_t>(K.Start),
                                                                      static_cast<size_t>(K.End - K.Start))));
    H.Content = Widest + 1;
    return H;
}

// --- notifications ---

void Notify(TEditWindow& E, WORD Code) {
    HWND Parent = GetParent(E.Wnd);
    if (!Parent) return;
    // Until a mask has been set EN_CHANGE goes out regardless; afterwards it needs ENM_CHANGE.
    if (Code == EN_CHANGE && E.MaskSet && !(E.EventMask & ENM_CHANGE)) return;
    SendMessage(Parent, WM_COMMAND, MakeWParam(static_cast<int>(GetWindowLong(E.Wnd, GWL_ID)), Code),
                HandleToLParam(E.Wnd));
}

// --- keeping the caret in view ---

void UpdateScrollBars(TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls) {
    // A memo's bars stay, disabled while the text fits; a rich edit's (an
    // edit with a view) only with ES_DISABLENOSCROLL, else they go.
    TScrollInfo SI;
    SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (!E.View || (E.Style() & ES_DISABLENOSCROLL)) SI.fMask |= SIF_DISABLENOSCROLL;
    SI.nMin = 0;
    if (E.Bars & WS_VSCROLL) {
        // nMax is the last line's index, not the count. With 20 lines and a page of 6 the range is
        // 0 to 19 and the thumb stops at 14, the same top line that MaxTopLine allows.
        SI.nMax = static_cast<int>(Ls.size()) - 1;
        SI.nPage = static_cast<UINT>(VisibleLines(E, Me, Ls));
        SI.nPos = E.TopLine;
        SetScrollInfo(E.Wnd, SB_VERT, SI, true);
    }
    if (E.Multi() && (E.Bars & WS_HSCROLL) && IsWindow(E.Wnd)) {
        const THorizontal H = Horizontal(E, Me, Ls);
        // Never smaller than the visible width less one, so a text that fits makes a full page
        // with nothing to scroll.
        SI.nMax = std::max(H.Content, H.Visible) - 1;
        SI.nPage = static_cast<UINT>(std::max(H.Visible, 0));
        SI.nPos = E.ScrollX;
        SetScrollInfo(E.Wnd, SB_HORZ, SI, true);
    }
}

// Without the focus there is nothing to place; WM_SETFOCUS makes the caret and Refresh then comes
// here.
void PlaceCaret(TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls) {
    if (!E.Focused()) return;
    TPoint P = PosToPoint(E, Me, Ls, E.M.Caret());
    const int Height = LineHeightOf(E, Me, EditLineOf(Ls, E.M.Caret()));
    if (E.View && Height != E.CaretHeight) {
        // The caret is as high as the line it stands on.
        E.CaretHeight = Height;
        // The height of a caret is fixed when it is created, so a new height takes a new caret. A
        // new one starts hidden and has to be shown.
        CreateCaret(E.Wnd, 1, Height);
        ShowCaret(E.Wnd);
    }
    SetCaretPos(P.x, P.y);
}

// Changes TopLine and ScrollX just enough to show the caret, then brings bars and caret up to
// date. The lines must be those of the text as it is now, or the caret's line would be looked up
// in an old layout.
void ScrollCaret(TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls) {
    int OldX = E.ScrollX, OldTop = E.TopLine;
    int LineIndex = EditLineOf(Ls, E.M.Caret());
    if (E.Multi() && E.View) {
        if (LineIndex < E.TopLine) E.TopLine = LineIndex;
        // Lines of a view differ in height, so the top line moves one at a time until the caret's
        // line shows whole. A line taller than the window ends the loop when it is itself on top.
        while (E.TopLine < LineIndex &&
               LineY(E, Me, LineIndex) + E.View->LineHeight(LineIndex) > ShownBottom(E))
            ++E.TopLine;
        // After text was deleted the old top line may lie too far down; this pulls it back so that
        // the window stays filled.
        E.TopLine = std::min(E.TopLine, MaxTopLine(E, Me, Ls));
    } else if (E.Multi()) {
        int Visible = VisibleLines(E, Me, Ls);
        if (LineIndex < E.TopLine) E.TopLine = LineIndex;
        else if (LineIndex >= E.TopLine + Visible) E.TopLine = LineIndex - Visible + 1;
        int MaxTop = std::max(0, static_cast<int>(Ls.size()) - Visible);
        if (E.TopLine > MaxTop) E.TopLine = MaxTop;
    }
    if (!E.Wrap() || E.View) {
        const THorizontal H = Horizontal(E, Me, Ls);
        const int Width = H.Visible;
        int CaretX;
        if (E.View) {
            CaretX = E.View->PosToX(E.M.Caret());
        } else {
            const TEditLine& L = Ls[static_cast<size_t>(LineIndex)];
            AnsiString S = Shown(E);
            // Measured from the left of the text area with the alignment included, so that it
            // compares with ScrollX and Width.
            CaretX = LineLeft(E, Me, L) - TextArea(E).Left +
                     Me.Width(std::string_view(S).substr(static_cast<size_t>(L.Start),
                                                         static_cast<size_t>(E.M.Caret() - L.Start)));
        }
        // The text scrolls by a third of the width at a time, as typing runs on.
        if (CaretX - E.ScrollX >= Width) E.ScrollX = CaretX - Width + 1 + Width / 3;
        else if (CaretX < E.ScrollX) E.ScrollX = std::max(0, CaretX - Width / 3);
        // A view's text is as wide as it says (the blanks that end a wrapped
        // line hang past it): the caret does not widen it.
        const int MaxScroll = std::max(0, H.Content - Width);
        // Cuts the jump back at the end of the text: with a width of 90 and the caret at 100, the
        // jump asks for 41 but the clamp gives 11, which puts the caret on the last visible pixel.
        E.ScrollX = std::clamp(E.ScrollX, 0, E.View ? MaxScroll : std::max(MaxScroll, CaretX - Width + 1));
    } else {
        E.ScrollX = 0;
    }
    // The old picture no longer matches once either offset has changed. Callers that changed the
    // text invalidate through Refresh in any case.
    if (OldX != E.ScrollX || OldTop != E.TopLine) InvalidateRect(E.Wnd, nullptr, true);
    UpdateScrollBars(E, Me, Ls);
    PlaceCaret(E, Me, Ls);
}

// Call this after a change of text, selection, font or size. Scroll is false where the caller has
// set TopLine or ScrollX itself, as the scroll messages do: following the caret would take the
// scrolling back.
void Refresh(TEditWindow& E, bool Scroll = true) {
    TMeasure Me(E);
    const auto& Ls = Lines(E, Me);
    if (Scroll) ScrollCaret(E, Me, Ls);
    else {
        UpdateScrollBars(E, Me, Ls);
        PlaceCaret(E, Me, Ls);
    }
    InvalidateRect(E.Wnd, nullptr, true);
}

// --- changing the text ---

bool HasLoneBreak(std::string_view S) {
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] == '\n') return true;
        if (S[I] == '\r' && (I + 1 == S.size() || S[I + 1] != '\n')) return true;
        // Steps over the \n of a whole pair, which the next round would otherwise take for a lone
        // break.
        if (S[I] == '\r') ++I;
    }
    return false;
}

// A text with each lone \r or \n made a \r\n.
AnsiString WholeBreaks(std::string_view S) {
    AnsiString T;
    T.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] != '\r' && S[I] != '\n') {
            T += S[I];
            continue;
        }
        T += "\r\n";
        // "a\nb\r\nc\r" becomes "a\r\nb\r\nc\r\n": a pair counts once, and a lone character of
        // either kind gets its partner.
        if (S[I] == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
    }
    return T;
}

// Whether the window keeps a text given to it otherwise than given (see Entered).
bool ChangesWhatItIsGiven(const TEditWindow& E, std::string_view S) {
    // Lets WM_SETTEXT hand the text straight to the model when Entered would return it unchanged,
    // which saves a copy of a long text.
    return (E.Style() & (ES_UPPERCASE | ES_LOWERCASE)) || (E.View && HasLoneBreak(S));
}

// What the window keeps of a text given to it: in the case its style asks
// for and, shown through a view, with each line break a \r\n, as the view's
// paragraphs hold them (their places are the text's).
AnsiString Entered(const TEditWindow& E, std::string_view S) {
    // When both case styles are set, upper case wins.
    DWORD Style = E.Style();
    AnsiString T = (Style & ES_UPPERCASE)   ? AnsiUpperCase(S)
                   : (Style & ES_LOWERCASE) ? AnsiLowerCase(S)
                                            : AnsiString(S);
    return E.View && HasLoneBreak(T) ? WholeBreaks(T) : T;
}

// Whether the text as it is now fits the window when it may not scroll:
// one-line edits without ES_AUTOHSCROLL, multi-line ones without ES_AUTOVSCROLL.
bool Fits(const TEditWindow& E) {
    if (E.View) return true;
    DWORD Style = E.Style();
    TMeasure Me(E);
    if (!E.Multi()) {
        if (Style & ES_AUTOHSCROLL) return true;
        // The text must be narrower than the area, not equal to it, which leaves a pixel for the
        // caret at its end.
        return Me.Width(Shown(E)) < TextArea(E).Width();
    }
    if (Style & ES_AUTOVSCROLL) return true;
    const auto& Ls = Lines(E, Me);
    if (static_cast<int>(Ls.size()) > VisibleLines(E, Me, Ls)) return false;
    // Reached by an edit with a horizontal bar but no ES_AUTOHSCROLL: its lines neither wrap nor
    // follow the typing, so each one has to fit.
    if (!E.Wrap() && !(Style & ES_AUTOHSCROLL)) {
        AnsiString S = Shown(E);
        for (const TEditLine& L : Ls)
            if (Me.Width(std::string_view(S).substr(static_cast<size_t>(L.Start),
                                                    static_cast<size_t>(L.End - L.Start))) >=
                TextArea(E).Width())
                return false;
    }
    return true;
}

// Runs a change of the model; undoes it when the window cannot hold the
// result. Answers whether the text changed, and tells the parent.
template <class F>
bool Change(TEditWindow& E, F&& Do, bool ByUser = true) {
    // A view takes any text: nothing to put back.
    std::optional<TEditModel> Saved;
    // A copy of the whole model, with its selection and undo step, so that a refused change leaves
    // no trace in any of them.
    if (!E.View) Saved = E.M;
    // A view follows the text by its version; the edit alone compares.
    const uint64_t Version = E.M.Version();
    // Compared after the change; with a view the version stands in for it and the text is not
    // copied.
    AnsiString Before = E.View ? AnsiString() : E.M.Text();
    // Do must change nothing when it answers false, as the methods of TEditModel do, because
    // nothing is put back on this path.
    if (!Do()) {
        if (ByUser) Notify(E, EN_MAXTEXT);
        return false;
    }
    // Whether a result fits is known only once it is laid out, so the change is made first and
    // taken back if it is too large.
    if (Saved && !Fits(E)) {
        E.M = *Saved;
        Notify(E, EN_MAXTEXT);
        return false;
    }
    E.PreferredX = -1;
    // Replacing a selection by the same text still moves the caret, so the window is refreshed,
    // but Modified stays and the parent hears nothing. With a view the version rises on each
    // replacement, so there it counts as a change.
    if (E.View ? E.M.Version() == Version : E.M.Text() == Before) {
        Refresh(E);
        return false;
    }
    // Modified, layout and caret are settled before the parent is told, since its handler may ask
    // the edit for them. EN_UPDATE goes before EN_CHANGE.
    if (ByUser) E.Modified = true;
    Refresh(E);
    Notify(E, EN_UPDATE);
    Notify(E, EN_CHANGE);
    return true;
}

bool InsertText(TEditWindow& E, std::string_view S, TEditModel::TChange Kind) {
    // The text is brought into its kept form before the model sees it, so the limit counts the
    // characters that are really stored, such as \r\n for a lone \n.
    AnsiString T = Entered(E, S);
    return Change(E, [&] { return E.M.Replace(T, Kind); });
}

void Copy(TEditWindow& E) {
    // While a password character is set, nothing goes to the clipboard; Cut tests the same, so it
    // does not delete what Copy would not take.
    if (!E.M.HasSelection() || E.Password) return;
    ClipboardSetText(E.M.SelText());
}

void Cut(TEditWindow& E) {
    if (E.ReadOnly() || !E.M.HasSelection() || E.Password) return;
    // Copy reads the selection, so it has to come before the deletion.
    Copy(E);
    Change(E, [&] { return E.M.Replace("", TEditModel::chOther); });
}

void Clear(TEditWindow& E) {
    if (E.ReadOnly() || !E.M.HasSelection()) return;
    Change(E, [&] { return E.M.Replace("", TEditModel::chOther); });
}

void Paste(TEditWindow& E) {
    if (E.ReadOnly() || !ClipboardHasText()) return;
    AnsiString S = ClipboardGetText();
    // The first line is picked before InsertText applies the limit and the case style, so later
    // lines do not use up the room.
    if (!E.Multi()) S = OneLineOfPaste(S);  // a one-line edit takes the first line, no control bytes
    InsertText(E, S, TEditModel::chOther);
}

void Undo(TEditWindow& E) {
    if (E.ReadOnly()) return;
    // Runs through Change like typing: an undone text that does not fit is refused, and the parent
    // is told of one that is taken.
    Change(E, [&] { return E.M.Undo(); });
}

// --- the keys ---

void MoveTo(TEditWindow& E, int Pos, bool Extend, bool KeepColumn = false) {
    // Each move that is not up or down forgets the column, so the next vertical move takes it from
    // the new caret.
    if (!KeepColumn) E.PreferredX = -1;
    E.M.SetCaret(Pos, Extend);
    Refresh(E);
}

void VerticalMove(TEditWindow& E, int Count, bool Extend) {
    TMeasure Me(E);
    const auto& Ls = Lines(E, Me);
    int LineIndex = EditLineOf(Ls, E.M.Caret());
    TPoint P = PosToPoint(E, Me, Ls, E.M.Caret());
    // Stored without the scroll offset, so that scrolling between two keys does not shift it. A
    // caret at 80 that passes a line ending at 30 comes back to 80 on the next long line.
    if (E.PreferredX < 0) E.PreferredX = P.x + E.ScrollX;
    // At the first or last line the target is clamped to the same line, so the caret goes to the
    // preferred column there.
    int Target = std::clamp(LineIndex + Count, 0, static_cast<int>(Ls.size()) - 1);
    int Y = LineY(E, Me, Target);
    int Pos = PointToPos(E, Me, Ls, TPoint(E.PreferredX - E.ScrollX, Y));
    MoveTo(E, Pos, Extend, true);
}

void KeyDown(TEditWindow& E, WORD Key) {
    // GetKeyState reports a held key in the sign bit, hence the test for a negative value.
    bool Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
    const TEditModel& M = E.M;
    TMeasure Me(E);
    const auto& Ls = Lines(E, Me);
    // Refers into the layout, which MoveTo and Change renew. The cases below read it before they
    // call either and not afterwards.
    const TEditLine& Line = Ls[static_cast<size_t>(EditLineOf(Ls, M.Caret()))];
    switch (Key) {
    case VK_LEFT:
    case VK_UP:
        // In a one-line edit Up acts as Left, and Down below as Right.
        if (Key == VK_UP && E.Multi()) {
            VerticalMove(E, -1, Shift);
        } else if (Ctrl) {
            MoveTo(E, M.WordLeft(M.Caret()), Shift);
        } else if (M.HasSelection() && !Shift) {
            // Without Shift a selection collapses to its edge and the caret goes no further: with
            // 3 to 7 selected, Left gives 3 and Right gives 7.
            MoveTo(E, M.SelStart(), false);
        } else {
            MoveTo(E, M.PrevPos(M.Caret()), Shift);
        }
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if (Key == VK_DOWN && E.Multi()) {
            VerticalMove(E, 1, Shift);
        } else if (Ctrl) {
            MoveTo(E, M.WordRight(M.Caret()), Shift);
        } else if (M.HasSelection() && !Shift) {
            MoveTo(E, M.SelEnd(), false);
        } else {
            MoveTo(E, M.NextPos(M.Caret()), Shift);
        }
        break;
    case VK_HOME: MoveTo(E, Ctrl || !E.Multi() ? 0 : Line.Start, Shift); break;
    case VK_END:
        if (Ctrl || !E.Multi()) MoveTo(E, M.Length(), Shift);
        // A line that wraps ends before its last character (its blank), so
        // that the caret stays on it rather than at the next line's start.
        else if (Line.End == Line.Next && Line.End > Line.Start && Line.Next < M.Length())
            MoveTo(E, Line.End - 1, Shift);
        else MoveTo(E, Line.End, Shift);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (E.Multi()) {
            int Page = VisibleLines(E, Me, Ls);
            // The window moves a page before the caret does, so the target line shows at about the
            // height where the caret stood. MoveTo then corrects the top line near either end of
            // the text.
            E.TopLine = std::clamp(E.TopLine + (Key == VK_NEXT ? Page : -Page), 0,
                                   std::max(0, static_cast<int>(Ls.size()) - 1));
            VerticalMove(E, Key == VK_NEXT ? Page : -Page, Shift);
        }
        break;
    case VK_DELETE:
        // Sent as a message for the same reason as the clipboard characters in CharTyped. WM_CUT
        // does its own read-only test.
        if (Shift) SendMessage(E.Wnd, WM_CUT, 0, 0);
        else if (!E.ReadOnly()) Change(E, [&] { return E.M.DeleteForward(); });
        break;
    case VK_INSERT:
        if (Ctrl) SendMessage(E.Wnd, WM_COPY, 0, 0);
        else if (Shift) SendMessage(E.Wnd, WM_PASTE, 0, 0);
        break;
    default: break;
    }
}

// The clipboard keys go through the messages, so that a control over the
// window (a masked edit) handles them as it handles the messages.
void CharTyped(TEditWindow& E, unsigned char C) {
    // Ctrl with a letter types the letter's place in the alphabet: C is 3, V is 22 (0x16), X is 24
    // (0x18) and Z is 26 (0x1A).
    switch (C) {
    case 0x03: SendMessage(E.Wnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessage(E.Wnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessage(E.Wnd, WM_CUT, 0, 0); return;
    case 0x1A: SendMessage(E.Wnd, WM_UNDO, 0, 0); return;
    case 0x08:
        if (!E.ReadOnly()) Change(E, [&] { return E.M.DeleteBack(); });
        return;
    case '\r':
    case '\n':
        // Enter is stored as the full CR LF that the model expects between lines. As chOther it is
        // an undo step of its own and ends the typing run, while a tab below joins the run.
        if (E.Multi() && !E.ReadOnly()) InsertText(E, "\r\n", TEditModel::chOther);
        return;
    case '\t':
        if (E.Multi() && !E.ReadOnly()) InsertText(E, "\t", TEditModel::chTyping);
        return;
    default: break;
    }
    if (IsControlByte(static_cast<char>(C)) || E.ReadOnly()) return;
    // Tests typed characters only; text that comes by WM_PASTE or EM_REPLACESEL does not pass
    // through here.
    if ((E.Style() & ES_NUMBER) && !(C >= '0' && C <= '9')) {
        MessageBeep(0);
        return;
    }
    char S[1] = {static_cast<char>(C)};
    InsertText(E, std::string_view(S, 1), TEditModel::chTyping);
}

// --- painting ---

void Paint(TEditWindow& E, HDC DC) {
    TRect Client;
    GetClientRect(E.Wnd, Client);
    // The edit asks itself for its colours: a handler placed over the window may answer a brush
    // and set the text colour on DC. EditMessage answers 0, which means the window colours.
    TBrush* Brush = reinterpret_cast<TBrush*>(
        SendMessage(E.Wnd, CN_CTLCOLOR, reinterpret_cast<WPARAM>(DC), HandleToLParam(E.Wnd)));
    TColor Back = Brush ? Brush->Color() : clWindow;
    if (!Brush) {
        DC->SetTextColor(clWindowText);
        DC->SetBkColor(clWindow);
    }
    // Read after the message, because its handler may have set it. The grey of a disabled edit
    // goes over either choice.
    TColor Text = DC->GetTextColor();
    if (!IsWindowEnabled(E.Wnd)) Text = clGrayText;
    // WM_ERASEBKGND paints nothing, so the background is filled here, unless the window is to let
    // what lies behind show through.
    if (!(E.ExStyle() & WS_EX_TRANSPARENT)) {
        TBrush B;
        B.SetColor(Back);
        DC->FillRect(Client, B);
    }
    TMeasure Me(E);
    const auto& Ls = Lines(E, Me);
    int Height = Me.LineHeight();
    TRect F = FormatRect(E);
    // Clip, font and background mode are put back at the end, as the device context may be a
    // caller's and be used further.
    int Saved = DC->SaveDC();
    if (E.View) {
        DC->IntersectClipRect(F.Left, F.Top, F.Right, F.Bottom);
        TRect Area = TextArea(E);
        // The view gets an area moved left by the scroll offset and the height at which the top
        // line begins in its own layout; the clip set above cuts off what sticks out.
        Area.Top = F.Top;
        Area.Bottom = F.Bottom;
        OffsetRect(Area, -E.ScrollX, 0);
        bool Sel = E.M.HasSelection() && (E.Focused() || (E.Style() & ES_NOHIDESEL));
        E.View->Paint(DC, Area, E.View->LineTop(E.TopLine), E.M.SelStart(), E.M.SelEnd(), Sel);
        DC->RestoreDC(Saved);
        return;
    }
    DC->IntersectClipRect(F.Left, F.Top, F.Right, F.Bottom);
    DC->Font()->Assign(&E.Font);
    DC->SetBkMode(TRANSPARENT);
    AnsiString S = Shown(E);
    // Without the focus the selection is hidden, though it still exists, unless ES_NOHIDESEL asks
    // to keep it in sight.
    bool ShowSel = E.M.HasSelection() && (E.Focused() || (E.Style() & ES_NOHIDESEL));
    int SelA = E.M.SelStart(), SelB = E.M.SelEnd();
    for (int I = E.TopLine; I < static_cast<int>(Ls.size()); ++I) {
        int Y = F.Top + (I - E.TopLine) * Height;
        // Stops at the first line that begins below the rectangle. One that begins inside it is
        // drawn and clipped, so a partly visible last line still shows.
        if (Y >= F.Bottom) break;
        const TEditLine& L = Ls[static_cast<size_t>(I)];
        int X = LineLeft(E, Me, L) - E.ScrollX;
        auto Piece = [&](int A, int B) {
            return std::string_view(S).substr(static_cast<size_t>(A), static_cast<size_t>(B - A));
        };
        auto Draw = [&](int A, int B, bool Selected) {
            if (A >= B) return;
            // Both ends are measured from the line's start, so neighbouring pieces meet without a
            // gap and tabs keep their stops.
            int X1 = X + Me.Width(Piece(L.Start, A)), X2 = X + Me.Width(Piece(L.Start, B));
            if (Selected) {
                TBrush H;
                H.SetColor(clHighlight);
                DC->FillRect(TRect(X1, Y, X2, Y + Height), H);
                DC->SetTextColor(clHighlightText);
            } else {
                DC->SetTextColor(Text);
            }
            std::string_view P = Piece(A, B);
            if (E.Multi() && P.find('\t') != std::string_view::npos) {
                // Tabs are counted from the line's start, whatever part is drawn.
                DC->TabbedTextOut(X1, Y, P, E.TabStops, X);
            } else {
                DC->TextOut(X1, Y, P);
            }
        };
        int A = L.Start, B = L.End;
        if (ShowSel && SelB > A && SelA < B) {
            // A line of 10 to 20 with 15 to 30 selected is drawn as 10 to 15 plain and 15 to 20
            // selected; the third piece is empty and Draw skips it.
            int SA = std::max(A, SelA), SB = std::min(B, SelB);
            Draw(A, SA, false);
            Draw(SA, SB, true);
            Draw(SB, B, false);
        } else {
            Draw(A, B, false);
        }
        // A selected line break shows as a little selected room after the line.
        if (ShowSel && L.Next > L.End && SelA <= L.End && SelB >= L.Next) {
            // Applies to a real break, where Next lies beyond End; at a wrap both are equal and no
            // room is added.
            int X2 = X + Me.Width(Piece(L.Start, L.End));
            TBrush H;
            H.SetColor(clHighlight);
            DC->FillRect(TRect(X2, Y, X2 + Me.AveCharWidth() / 2 + 1, Y + Height), H);
        }
    }
    DC->RestoreDC(Saved);
}

// --- the window procedure ---

void SetFont(TEditWindow& E, TFont* Font) {
    E.GivenFont = Font;
    // A null font leaves the present one in place and just works out the margins again.
    if (Font) E.Font.Assign(Font);
    // Made after the font was assigned, because a TMeasure takes the font when it is built.
    // Margins set earlier by EM_SETMARGINS are replaced here.
    TMeasure Me(E);
    int M = Me.AveCharWidth() / 3;
    E.LeftMargin = E.RightMargin = M;
}

int LineIndexArg(TEditWindow& E, const std::vector<TEditLine>& Ls, WPARAM W) {
    intptr_t Line = static_cast<intptr_t>(W);
    // A negative argument means the caret's line. Other values are passed on unchecked, so the
    // caller has to test the range.
    if (Line < 0) return EditLineOf(Ls, E.M.Caret());
    return static_cast<int>(Line);
}

// The character whose cell holds P: the position nearest P, or the one
// before it when that position stands right of P.
int CharUnder(const TEditWindow& E, const TMeasure& Me, const std::vector<TEditLine>& Ls, TPoint P) {
    const int Pos = PointToPos(E, Me, Ls, P);
    // In a cell from 10 to 20, x of 17 is nearest to the boundary at 20, which lies right of the
    // point, so the character before that boundary is the answer.
    return Pos > 0 && PosToPoint(E, Me, Ls, Pos).x > P.x ? Pos - 1 : Pos;
}

// A mouse message over a link's character, told to the parent first; true
// when the parent took it (answered nonzero) or the window went away.
bool TellLink(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Takes the window handle, not the state, because the parent's handler may destroy the edit; E
    // is not touched after the SendMessage.
    TEditWindow* E = Find(Wnd);
    HWND Parent = GetParent(Wnd);
    if (!E || !E->AutoUrl || !(E->EventMask & ENM_LINK) || !Parent) return false;
    TMeasure Me(*E);
    const auto& Ls = Lines(*E, Me);
    // The coordinates are signed 16-bit halves: with the mouse captured, a point left of or above
    // the window is negative.
    const int Pos = CharUnder(*E, Me, Ls,
                              TPoint(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                                     static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam)))));
    TENLink Link;
    if (!RichLinkAt(E->M.Text(), Pos, Link.chrg.cpMin, Link.chrg.cpMax)) return false;
    Link.nmhdr.hwndFrom = Wnd;
    Link.nmhdr.idFrom = static_cast<uintptr_t>(GetWindowLong(Wnd, GWL_ID));
    Link.nmhdr.code = EN_LINK;
    Link.msg = Msg;
    Link.wParam = WParam;
    Link.lParam = LParam;
    const LRESULT Taken = SendMessage(Parent, WM_NOTIFY, Link.nmhdr.idFrom, PointerToLParam(&Link));
    return Taken != 0 || !Find(Wnd);
}

LRESULT EditMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        // Asked before the state is looked up below, so that a handler that destroys the window
        // leaves no stale reference behind.
        if (TellLink(Wnd, Msg, WParam, LParam)) return 0;
        break;
    default: break;
    }
    // Creates the state before DefWindowProc runs. The first text goes straight into the model, so
    // neither the limit nor the fit is tested and the parent gets no notification.
    if (Msg == WM_NCCREATE) {
        auto E = std::make_unique<TEditWindow>();
        E->Wnd = Wnd;
        const TCreateStruct* CS = LParamToPointer<const TCreateStruct>(LParam);
        DWORD Style = CS ? CS->Style : 0;
        AnsiString Initial = CS ? CS->WindowName : AnsiString();
        if (Style & ES_UPPERCASE) Initial = AnsiUpperCase(Initial);
        else if (Style & ES_LOWERCASE) Initial = AnsiLowerCase(Initial);
        E->M.SetText(Initial);
        E->M.SetLimit(EditNoLimit);
        if (Style & ES_PASSWORD) E->Password = '*';
        E->Bars = Style & (static_cast<DWORD>(WS_VSCROLL) | static_cast<DWORD>(WS_HSCROLL));
        Edits()[Wnd] = std::move(E);
        // E was moved into the map on the line above, so the state is fetched from there. The null
        // font just sets the margins.
        SetFont(*Edits()[Wnd], nullptr);
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    TEditWindow* P = Find(Wnd);
    // Messages that come before the state exists or after it is gone get the default handling.
    if (!P) return DefWindowProc(Wnd, Msg, WParam, LParam);
    TEditWindow& E = *P;
    switch (Msg) {
    // E dangles after the erase, so the return uses just the message's own values; EditProc then
    // finds no edit and tells no selection.
    case WM_NCDESTROY: Edits().erase(Wnd); return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_SETTEXT: {
        // The text lives in the model alone (the window's own copy would
        // hold a long memo's text twice), copied once.
        const char* S = LParamToPointer<const char>(LParam);
        const std::string_view Text = S ? S : "";
        if (ChangesWhatItIsGiven(E, Text)) E.M.SetText(Entered(E, Text));
        else E.M.SetText(Text);
        // A text set by the program is not a change by the user, and it does not go through
        // Change: neither the limit nor the room in the window is tested.
        E.Modified = false;
        E.ScrollX = 0;
        E.TopLine = 0;
        Refresh(E, false);
        Notify(E, EN_UPDATE);
        Notify(E, EN_CHANGE);
        return 1;
    }
    case WM_GETTEXTLENGTH: return E.M.Length();
    case WM_GETTEXT: {
        char* Buffer = LParamToPointer<char>(LParam);
        if (!Buffer || WParam == 0) return 0;
        // WParam counts the closing zero: with 5 and the text "abcdef" the buffer gets "abcd" and
        // a zero, and the answer is 4. The test for 0 above keeps the subtraction from wrapping
        // round.
        size_t N = std::min<size_t>(E.M.Text().size(), WParam - 1);
        std::memcpy(Buffer, E.M.Text().data(), N);
        Buffer[N] = '\0';
        return static_cast<LRESULT>(N);
    }
    case WM_SETFONT:
        SetFont(E, reinterpret_cast<TFont*>(WParam));
        Refresh(E, false);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(E.GivenFont);
    // A new size changes wrapping and page, so the text is laid out again and the caret brought
    // back into view.
    case WM_SIZE: Refresh(E); return 0;
    case WM_ENABLE: InvalidateRect(Wnd, nullptr, true); return 0;
    case WM_ERASEBKGND: return 1;  // the painting fills the background
    case WM_PAINT: {
        HDC Given = reinterpret_cast<HDC>(WParam);
        // A device context that comes with the message is painted into directly, without
        // BeginPaint and EndPaint, which go with the window's own update region.
        if (Given) {
            Paint(E, Given);
            return 0;
        }
        TPaintStruct PS;
        HDC DC = BeginPaint(Wnd, PS);
        if (DC) Paint(E, DC);
        EndPaint(Wnd, PS);
        return 0;
    }
    case CN_CTLCOLOR: return 0;  // no control answered: the window colours
    case WM_GETDLGCODE: {
        LRESULT R = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit asks a dialog for each key, so that Enter and Tab reach the text
        // rather than the dialog.
        if (E.Multi()) R |= DLGC_WANTALLKEYS;
        return R;
    }
    case WM_SETFOCUS: {
        TMeasure Me(E);
        // The height is noted before the caret is created, so PlaceCaret, called through Refresh,
        // sees no difference and does not create it again.
        E.CaretHeight = E.View ? LineHeightOf(E, Me, EditLineOf(Lines(E, Me), E.M.Caret())) : Me.LineHeight();
        CreateCaret(Wnd, 1, E.CaretHeight);
        Refresh(E, false);
        ShowCaret(Wnd);
        Notify(E, EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
        // Ends a drag whose button release may go elsewhere.
        E.Tracking = false;
        DestroyCaret();
        InvalidateRect(Wnd, nullptr, true);
        Notify(E, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: KeyDown(E, static_cast<WORD>(WParam)); return 0;
    case WM_CHAR: CharTyped(E, static_cast<unsigned char>(WParam)); return 0;
    case WM_SETCURSOR:
        if (LoWord(static_cast<uintptr_t>(LParam)) == HTCLIENT) {
            SetCursor(LoadStandardCursor(crIBeam));
            return 1;
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!E.Focused()) SetFocus(Wnd);
        // SetFocus sends messages to this window and to others, and their handlers may destroy the
        // edit; E must not be read again before this test.
        if (!IsWindow(Wnd) || !Find(Wnd)) return 0;
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        int Pos = PointToPos(E, Me, Ls,
                             TPoint(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                                    static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam)))));
        if (Msg == WM_LBUTTONDBLCLK) {
            int A, B;
            E.M.WordAt(Pos, A, B);
            // The caret goes to the end of the word, so a drag or a Shift key that follows extends
            // from its start.
            E.M.SetSel(A, B);
            E.PreferredX = -1;
            Refresh(E);
        } else {
            MoveTo(E, Pos, (WParam & MK_SHIFT) != 0);
        }
        E.Tracking = true;
        // With the capture, moves and the release outside the window still come here.
        SetCapture(Wnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (E.Tracking && GetCapture() == Wnd) {
            TMeasure Me(E);
            const auto& Ls = Lines(E, Me);
            int Pos = PointToPos(E, Me, Ls,
                                 TPoint(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                                        static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam)))));
            // Mouse moves within the same character are ignored, which spares a new layout and
            // repaint for each.
            if (Pos != E.M.Caret()) MoveTo(E, Pos, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (E.Tracking) {
            // Cleared before the release, which itself brings WM_CAPTURECHANGED.
            E.Tracking = false;
            if (GetCapture() == Wnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED: E.Tracking = false; return 0;
    case WM_MOUSEWHEEL:
        if (E.Multi()) {
            int Delta = static_cast<int16_t>(HiWord(WParam));
            // Three lines for each message, back for a positive turn and forward otherwise; the
            // size of the turn is not used.
            SendMessage(Wnd, EM_LINESCROLL, 0, Delta > 0 ? -3 : 3);
            return 0;
        }
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_VSCROLL: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        int Page = VisibleLines(E, Me, Ls);
        int Top = E.TopLine;
        switch (LoWord(WParam)) {
        case SB_LINEUP: --Top; break;
        case SB_LINEDOWN: ++Top; break;
        case SB_PAGEUP: Top -= Page; break;
        case SB_PAGEDOWN: Top += Page; break;
        case SB_TOP: Top = 0; break;
        // One past the last line; the clamp below turns it into the highest top line allowed, as
        // it does for the other cases that overshoot.
        case SB_BOTTOM: Top = static_cast<int>(Ls.size()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: Top = HiWord(WParam); break;
        default: return 0;
        }
        E.TopLine = std::clamp(Top, 0, MaxTopLine(E, Me, Ls));
        // The caret is left where it is, even out of sight; the next key that moves it scrolls
        // back to it.
        Refresh(E, false);
        return 0;
    }
    case WM_HSCROLL: {
        // Wrapped lines have nothing to the side, but a view may hold text wider than the window
        // and scrolls in any case.
        if (!E.Multi() || (E.Wrap() && !E.View)) return 0;
        TMeasure Me(E);
        const THorizontal H = Horizontal(E, Me, Lines(E, Me));
        int X = E.ScrollX;
        switch (LoWord(WParam)) {
        case SB_LINELEFT: X -= Me.AveCharWidth(); break;
        case SB_LINERIGHT: X += Me.AveCharWidth(); break;
        case SB_PAGELEFT: X -= H.Visible; break;
        case SB_PAGERIGHT: X += H.Visible; break;
        case SB_LEFT: X = 0; break;
        case SB_RIGHT: X = H.Content; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: X = HiWord(WParam); break;
        default: return 0;
        }
        E.ScrollX = std::clamp(X, 0, std::max(0, H.Content - H.Visible));
        Refresh(E, false);
        return 0;
    }
    case WM_CUT: Cut(E); return 0;
    case WM_COPY: Copy(E); return 0;
    case WM_PASTE: Paste(E); return 0;
    case WM_CLEAR: Clear(E); return 0;
    case WM_UNDO:
    case EM_UNDO: {
        // Asked beforehand, because an undo leaves another step, its own reverse, and CanUndo
        // would still answer true.
        bool Could = E.M.CanUndo() && !E.ReadOnly();
        Undo(E);
        return Could ? 1 : 0;
    }

    // --- the edit messages ---
    case EM_GETSEL: {
        int Start = E.M.SelStart(), End = E.M.SelEnd();
        if (WParam) *reinterpret_cast<int*>(WParam) = Start;
        if (LParam) *reinterpret_cast<int*>(LParam) = End;
        // The two pointers get full positions; the answer has 16 bits for each, so 70000 is given
        // as 65535. The mask keeps a set top bit from making the answer negative where LRESULT is
        // wider than 32 bits.
        return static_cast<LRESULT>(MakeLParam(std::min(Start, 0xFFFF), std::min(End, 0xFFFF)) & 0xFFFFFFFF);
    }
    case EM_SETSEL: {
        intptr_t Start = static_cast<intptr_t>(WParam), End = static_cast<intptr_t>(LParam);
        // WParam is unsigned: a 32-bit -1 may come in either width.
        if (static_cast<uint32_t>(WParam) == 0xFFFFFFFFu) Start = -1;
        if (static_cast<uint32_t>(LParam) == 0xFFFFFFFFu) End = -1;
        if (Start == -1) {
            // A start of -1 drops the selection and leaves the caret where it is.
            E.M.SetSel(E.M.Caret(), E.M.Caret());
        } else {
            // A negative end means the end of the text, so 0 and -1 select everything. Start
            // becomes the anchor and End the caret, which may therefore stand before it.
            if (End < 0) End = E.M.Length();
            // The wide values are cut to the text's length before the cast, so a large one does
            // not turn into something else as an int.
            E.M.SetSel(static_cast<int>(std::min<intptr_t>(Start, E.M.Length())),
                       static_cast<int>(std::min<intptr_t>(End, E.M.Length())));
        }
        E.PreferredX = -1;
        Refresh(E);
        return 0;
    }
    case EM_GETRECT:
        if (LParam) *LParamToPointer<TRect>(LParam) = FormatRect(E);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (LParam) {
            E.Format = *LParamToPointer<const TRect>(LParam);
            E.FormatSet = true;
        } else {
            // A null rectangle goes back to the one that follows the client area.
            E.FormatSet = false;
        }
        Refresh(E);
        return 0;
    case EM_SETMARGINS: {
        TMeasure Me(E);
        if (WParam == EC_USEFONTINFO) {
            E.LeftMargin = E.RightMargin = Me.AveCharWidth() / 3;
        } else {
            // Each flag picks its side, so one margin can be set while the other stays: the left
            // comes in the low word, the right in the high word.
            if (WParam & EC_LEFTMARGIN) E.LeftMargin = LoWord(static_cast<uintptr_t>(LParam));
            if (WParam & EC_RIGHTMARGIN) E.RightMargin = HiWord(static_cast<uintptr_t>(LParam));
        }
        Refresh(E);
        return 0;
    }
    case EM_GETMARGINS: return MakeLParam(E.LeftMargin, E.RightMargin);
    case EM_GETEVENTMASK: return static_cast<LRESULT>(E.EventMask);
    case EM_SETEVENTMASK: {
        const DWORD Old = E.EventMask;
        E.EventMask = static_cast<DWORD>(LParam);
        // Stays set from here on, even when the mask is 0, which then silences EN_CHANGE.
        E.MaskSet = true;
        return static_cast<LRESULT>(Old);
    }
    case EM_AUTOURLDETECT: E.AutoUrl = WParam != 0; return 0;
    case EM_SCROLLCARET: Refresh(E); return 1;
    case EM_GETMODIFY: return E.Modified ? 1 : 0;
    case EM_SETMODIFY: E.Modified = WParam != 0; return 0;
    case EM_GETLINECOUNT: {
        TMeasure Me(E);
        return static_cast<LRESULT>(Lines(E, Me).size());
    }
    case EM_LINEINDEX: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        int Line = LineIndexArg(E, Ls, WParam);
        if (Line < 0 || Line >= static_cast<int>(Ls.size())) return -1;
        return Ls[static_cast<size_t>(Line)].Start;
    }
    case EM_LINELENGTH: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        intptr_t Char = static_cast<intptr_t>(WParam);
        if (Char < 0) {
            // The characters of the selected lines that are not selected.
            const TEditLine& A = Ls[static_cast<size_t>(EditLineOf(Ls, E.M.SelStart()))];
            const TEditLine& B = Ls[static_cast<size_t>(EditLineOf(Ls, E.M.SelEnd()))];
            // With lines of 0 to 10 and 12 to 20 and a selection of 4 to 15, the answer is 4
            // before it plus 5 after it, 9.
            return (E.M.SelStart() - A.Start) + (B.End - E.M.SelEnd());
        }
        // The argument is a character position, not a line number; the length answered is that of
        // the line holding it, without the break.
        const TEditLine& L = Ls[static_cast<size_t>(EditLineOf(Ls, static_cast<int>(Char)))];
        return L.End - L.Start;
    }
    case EM_LINEFROMCHAR: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        intptr_t Char = static_cast<intptr_t>(WParam);
        return EditLineOf(Ls, Char < 0 ? E.M.SelStart() : static_cast<int>(Char));
    }
    case EM_GETLINE: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        int Line = static_cast<int>(static_cast<intptr_t>(WParam));
        char* Buffer = LParamToPointer<char>(LParam);
        if (!Buffer || Line < 0 || Line >= static_cast<int>(Ls.size())) return 0;
        // The buffer's first word holds its size, as the platform passes it.
        WORD Size;
        // Read before the copy below overwrites it, and by memcpy because a char buffer need not
        // be aligned for a WORD.
        std::memcpy(&Size, Buffer, sizeof Size);
        const TEditLine& L = Ls[static_cast<size_t>(Line)];
        // At most as many characters as the buffer is said to hold, and no closing zero; the
        // caller goes by the count returned.
        size_t N = std::min<size_t>(Size, static_cast<size_t>(L.End - L.Start));
        std::memcpy(Buffer, E.M.Text().data() + L.Start, N);
        return static_cast<LRESULT>(N);
    }
    case EM_REPLACESEL: {
        const char* S = LParamToPointer<const char>(LParam);
        AnsiString T = Entered(E, S ? S : "");
        // A WParam of 0 makes the change one that cannot be undone and drops the step before it.
        // The read-only style is not asked here, so the program can still write into such an edit.
        Change(E, [&] { return E.M.Replace(T, TEditModel::chOther, WParam != 0); });
        return 0;
    }
    case EM_LIMITTEXT: {
        int Limit = static_cast<int>(static_cast<intptr_t>(WParam));
        // Zero and negative values lift the limit to EditNoLimit, which is also the value
        // EM_GETLIMITTEXT then answers.
        E.M.SetLimit(Limit <= 0 ? EditNoLimit : Limit);
        return 0;
    }
    case EM_GETLIMITTEXT: return E.M.Limit();
    case EM_CANUNDO: return E.M.CanUndo() ? 1 : 0;
    case EM_EMPTYUNDOBUFFER: E.M.ClearUndo(); return 0;
    case EM_SETTABSTOPS: {
        TMeasure Me(E);
        int Unit = Me.AveCharWidth();
        E.TabStops.clear();
        const int* Stops = LParamToPointer<const int>(LParam);
        // Dialog units: a quarter of the average character.
        if (WParam == 1 && Stops) {
            // One stop is repeated at equal distances: 16 units with an average character of 6
            // pixels give 24, 48, 72 and so on, up to 64 stops. A distance that is not positive
            // adds none, and the default stops apply.
            for (int X = Stops[0] * Unit / 4; X > 0 && E.TabStops.size() < 64; X += Stops[0] * Unit / 4)
                E.TabStops.push_back(X);
        } else if (Stops) {
            for (WPARAM I = 0; I < WParam; ++I) E.TabStops.push_back(Stops[I] * Unit / 4);
        }
        Refresh(E, false);
        return 1;
    }
    case EM_SETPASSWORDCHAR:
        // A 0 turns the masking off and the text shows again.
        E.Password = static_cast<char>(WParam);
        Refresh(E, false);
        return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(E.Password);
    case EM_GETFIRSTVISIBLELINE: return E.Multi() ? E.TopLine : 0;
    case EM_SETREADONLY: {
        LONG_PTR Style = GetWindowLong(Wnd, GWL_STYLE);
        // The read-only state lives in the window style alone, where ReadOnly reads it, so there
        // is no second copy to keep in step.
        SetWindowLong(Wnd, GWL_STYLE,
                      WParam ? (Style | ES_READONLY) : (Style & ~static_cast<LONG_PTR>(ES_READONLY)));
        InvalidateRect(Wnd, nullptr, true);
        return 1;
    }
    case EM_SCROLL:
    case EM_LINESCROLL: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        int Page = VisibleLines(E, Me, Ls);
        int Dy = 0, Dx = 0;
        if (Msg == EM_SCROLL) {
            switch (WParam) {
            case SB_LINEUP: Dy = -1; break;
            case SB_LINEDOWN: Dy = 1; break;
            case SB_PAGEUP: Dy = -Page; break;
            case SB_PAGEDOWN: Dy = Page; break;
            default: return 0;
            }
        } else {
            // The sideways amount comes in characters and is turned into pixels here; the vertical
            // one is already in lines.
            Dx = static_cast<int>(static_cast<intptr_t>(WParam)) * Me.AveCharWidth();
            Dy = static_cast<int>(LParam);
        }
        if (E.Multi()) E.TopLine = std::clamp(E.TopLine + Dy, 0, MaxTopLine(E, Me, Ls));
        if (!E.Wrap()) E.ScrollX = std::max(0, E.ScrollX + Dx);
        Refresh(E, false);
        return Msg == EM_SCROLL ? MakeLParam(Dy, 1) : 1;
    }
    case EM_POSFROMCHAR: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        int Pos = static_cast<int>(static_cast<intptr_t>(WParam));
        // The length itself is allowed: it is the place of the caret after the last character.
        if (Pos < 0 || Pos > E.M.Length()) return -1;
        TPoint Pt = PosToPoint(E, Me, Ls, Pos);
        return MakeLParam(Pt.x, Pt.y);
    }
    case EM_CHARFROMPOS: {
        TMeasure Me(E);
        const auto& Ls = Lines(E, Me);
        if (E.View) {
            // The rich edit's way: a point in, the whole position of the
            // character whose cell holds it out.
            const TPoint* At = LParamToPointer<const TPoint>(LParam);
            return At ? CharUnder(E, Me, Ls, *At) : -1;
        }
        TPoint Pt(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                  static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam))));
        int Pos = PointToPos(E, Me, Ls, Pt);
        // An edit without a view answers in two 16-bit halves, the position in the low word and
        // its line in the high one.
        return MakeLParam(Pos, EditLineOf(Ls, Pos));
    }
    default: return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
}

// Whatever message moved the selection, the parent hears of it once, after
// the message (and after the change it made to the text) is done.
void TellSelection(TEditWindow& E) {
    const int Start = E.M.SelStart(), End = E.M.SelEnd();
    if (Start == E.ToldStart && End == E.ToldEnd) return;
    // Noted before the parent is told: its handler may send the edit a message, and the nested
    // call would otherwise report the same move again. It is noted without ENM_SELCHANGE too, so
    // setting that flag later does not bring up old moves.
    E.ToldStart = Start;
    E.ToldEnd = End;
    if (E.EventMask & ENM_SELCHANGE) Notify(E, EN_SELCHANGE);
}

LRESULT EditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    const LRESULT Result = EditMessage(Wnd, Msg, WParam, LParam);
    // The edit is looked up anew, since the message just handled may have destroyed it.
    if (TEditWindow* E = Find(Wnd)) TellSelection(*E);
    return Result;
}

}  // namespace

bool RichLinkAt(std::string_view Text, int Pos, int& Start, int& End) {
    if (Pos < 0 || Pos >= static_cast<int>(Text.size())) return false;
    auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
    if (Blank(Text[static_cast<size_t>(Pos)])) return false;
    int A = Pos, B = Pos;
    while (A > 0 && !Blank(Text[static_cast<size_t>(A) - 1])) --A;
    while (B < static_cast<int>(Text.size()) && !Blank(Text[static_cast<size_t>(B)])) ++B;
    // Lower case is for the comparison alone; the offsets found in it are used on the original
    // text, as each character keeps its place.
    const AnsiString Word =
        AnsiLowerCase(AnsiString(Text.substr(static_cast<size_t>(A), static_cast<size_t>(B - A))));
    // The earliest match wins, so a link may begin inside a word, for example after an opening
    // bracket.
    size_t At = AnsiString::npos;
    for (const char* Scheme : {"http://", "https://", "mailto:", "www."})
        At = std::min(At, Word.find(Scheme));
    if (At == AnsiString::npos) return false;
    // Closing punctuation is cut off: a word of 12 characters with a bracket in front and a
    // bracket and full stop behind gives 1 to 10.
    int S = A + static_cast<int>(At), F = B;
    while (F > S && std::strchr(".,;:!?)\"'", Text[static_cast<size_t>(F) - 1])) --F;
    // A position on what was cut off, before or after, is not on the link. Start and End are
    // written only when the answer is true.
    if (Pos < S || Pos >= F) return false;
    Start = S;
    End = F;
    return true;
}

void SetEditView(HWND Wnd, TEditView* View) {
    TEditWindow* E = Find(Wnd);
    if (!E) return;
    // The edit keeps the bare pointer and does not delete it, so the view must last until another
    // one or nullptr is set or the window is gone. With nullptr the edit lays out its own lines
    // again.
    E->View = View;
    // SetText also puts the caret at the start and drops the undo step, whose text could still
    // hold lone breaks.
    if (View && HasLoneBreak(E->M.Text())) E->M.SetText(WholeBreaks(E->M.Text()));
    // The offsets were counted in the former layout's lines and pixels and mean nothing in the new
    // one.
    E->TopLine = 0;
    E->ScrollX = 0;
    Refresh(*E, false);
}

void RegisterEditClass() {
    TWndClass C;
    // A second call finds the class registered and does nothing.
    if (GetWindowClassInfo("EDIT", C)) return;
    C.Name = "EDIT";
    // Without this style the window gets no WM_LBUTTONDBLCLK, and a double click would not select
    // a word.
    C.Style = CS_DBLCLKS;
    C.WndProc = EditProc;
    C.Background = clWindow;
    RegisterWindowClass(C);
}
