/*
 * Breaks a paragraph's runs into lines of positioned pieces, draws them, and translates between
 * character offsets and x positions. A line breaker measures words with the canvas and fills the
 * layout. Drawing, caret placement and hit testing then read the stored pieces, and measure again
 * only inside a piece. A separate routine fits a range of a document into a rectangle, laying out
 * one paragraph after another. They all share the canvas's font, so a format has to be selected
 * before its text is measured or drawn.
 */
#include "platform/ui/RichLayout.h"

#include <algorithm>

#include "platform/gfx/Graphics.h"

// A twip is 1/1440 inch, so 720 twips at 96 pixels an inch give 48 pixels. MulDiv rounds to the
// nearest and holds the product in 64 bits.
int TwipsToPixels(int Twips, int PixelsPerInch) { return MulDiv(Twips, PixelsPerInch, 1440); }
int PixelsToTwips(int Pixels, int PixelsPerInch) { return MulDiv(Pixels, 1440, PixelsPerInch); }

int AddRichExtent(int Top, int Height) {
    // The sum is made in 64 bits, so huge spacings cannot wrap round to negative positions; the
    // result stays between 0 and MaxRichExtent.
    return static_cast<int>(std::clamp<int64_t>(int64_t{Top} + Height, 0, MaxRichExtent));
}

namespace {

// A bullet, and the room it takes when the paragraph leaves none.
constexpr char BulletChar = '\x95';

void SelectFont(TCanvas& Canvas, const TRichCharFormat& F) {
    TFont* font = Canvas.Font();
    font->SetName(F.FaceName);
    // The height is in twentieths of a point, rounded to whole points: 240 gives 12 and 250 gives
    // 13. The size never falls below 1.
    font->SetSize(std::max(1, (F.Height + 10) / 20));
    TFontStyles style;
    if (F.Bold) style.Include(fsBold);
    if (F.Italic) style.Include(fsItalic);
    if (F.Underline) style.Include(fsUnderline);
    if (F.StrikeOut) style.Include(fsStrikeOut);
    font->SetStyle(style);
    font->SetColor(F.AutoColor ? clWindowText : static_cast<TColor>(F.Color));
}

struct TMetrics {
    int Ascent = 0, Descent = 0;
};

// Leaves F selected in the canvas; callers rely on that to measure text right after.
TMetrics MetricsFor(TCanvas& Canvas, const TRichCharFormat& F) {
    SelectFont(Canvas, F);
    TTextMetric tm;
    Canvas.GetTextMetrics(tm);
    return {tm.tmAscent, tm.tmDescent};
}

// The line's height by the paragraph's spacing rule, from its natural height.
int SpacedHeight(const TRichParaFormat& P, int Natural, int Ppi) {
    int64_t h = Natural;
    // Rule 3 is a minimum, while rule 4 is exact and may be lower than the text. Rule 5 counts in
    // twentieths of a line: a spacing of 30 on a natural height of 16 gives 24, and zero or less
    // keeps the natural height.
    switch (P.LineSpacingRule) {
    case 1: h = h * 3 / 2; break;
    case 2: h = h * 2; break;
    case 3: h = std::max(Natural, TwipsToPixels(P.LineSpacing, Ppi)); break;
    case 4: h = TwipsToPixels(P.LineSpacing, Ppi); break;
    case 5:
        if (P.LineSpacing > 0) h = h * P.LineSpacing / 20;
        break;
    default: break;
    }
    return static_cast<int>(std::clamp<int64_t>(h, 0, MaxRichExtent));
}

int NextTab(const TRichParaFormat& P, int X, int Ppi) {
    // The first stop beyond X in stored order wins, so the nearest is found only if Tabs is
    // ascending. Stops count from the same left edge as FX, not from the indent.
    for (int t : P.Tabs) {
        int at = TwipsToPixels(t, Ppi);
        if (at > X) return at;
    }
    const int step = std::max(1, TwipsToPixels(RichDefaultTabTwips, Ppi));
    // Past the paragraph's own stops, the next multiple of the step is taken. With a step of 48,
    // both X = 48 and X = 50 go to 96, so a tab standing on a stop still moves on.
    return (X / step + 1) * step;
}

// Fills one line at a time: pieces are added at FX, and EndLine moves the finished line into the
// layout. After each EndLine that is not the last, StartLine must run before anything else is
// placed.
class TLineBreaker {
public:
    TLineBreaker(TCanvas& Canvas, const TRichParagraph& P, int Width)
        : FCanvas(Canvas), FP(P), FPpi(Canvas.PixelsPerInch()) {
        const TRichParaFormat& f = P.Format;
        FFirstLeft = TwipsToPixels(f.StartIndent, FPpi);
        // Offset is relative to the first line's indent: a StartIndent of 0 with an Offset of 360
        // twips puts the first line at 0 and the later ones at 24 pixels, at 96 pixels an inch.
        FLeft = TwipsToPixels(f.StartIndent + f.Offset, FPpi);
        FRight = std::max(Width - TwipsToPixels(f.RightIndent, FPpi), 1);
    }

    // Gives the layout away by moving it out, so a breaker serves for one run only.
    TRichParagraphLayout Run() {
        StartLine(true);
        if (FP.Format.Numbering == rnBullet) {
            const TRichCharFormat& f = FP.Runs.empty() ? FP.EndFormat : FP.Runs[0].Format;
            Use(f);
            const int w = FCanvas.TextExtent(std::string_view(&BulletChar, 1)).cx;
            // The bullet's piece covers no characters and does not count as ink, so a long first
            // word is not pushed off the bullet's line.
            FLine.Pieces.push_back(TRichPiece{0, 0, 0, FX, w, true});
            // Text starts at the indent of the later lines if that leaves room, else half a
            // bullet's width after the bullet. With FX 0 and a bullet 6 wide, an FLeft of 24 gives
            // 24 and an FLeft of 0 gives 9.
            FX = std::max(FLeft, FX + w + w / 2);
            FLine.Left = FX;
        }
        int offset = 0;
        for (size_t r = 0; r < FP.Runs.size(); ++r) {
            const TRichRun& run = FP.Runs[r];
            // Must come before the run's text is measured or placed: it selects the font for Width
            // and sets the metrics that Grow takes.
            Use(run.Format);
            const std::string_view text = run.Text;
            size_t i = 0;
            while (i < text.size()) {
                size_t j = i;
                const char c = text[i];
                if (c == '\t') {
                    const int stop = NextTab(FP.Format, FX, FPpi);
                    // Each tab gets a piece of its own, which IsTab relies on when it looks at the
                    // first character alone.
                    Place(static_cast<int>(r), i, i + 1, stop - FX, offset, false);
                    i = i + 1;
                    continue;
                }
                const bool space = c == ' ';
                while (j < text.size() && text[j] != '\t' && (text[j] == ' ') == space) ++j;
                if (space) {
                    // Spaces never start a new line: they hang past the right edge, and the next
                    // word wraps instead.
                    Place(static_cast<int>(r), i, j, Width(text.substr(i, j - i)), offset, false);
                } else {
                    PlaceWord(static_cast<int>(r), text, i, j, offset);
                }
                i = j;
            }
            offset += static_cast<int>(text.size());
        }
        // A paragraph without runs still has one line, and its height comes from the format of the
        // paragraph's end.
        if (FP.Runs.empty()) Use(FP.EndFormat);
        EndLine(offset);
        FLayout.Height = AddRichExtent(FTop, TwipsToPixels(FP.Format.SpaceAfter, FPpi));
        return std::move(FLayout);
    }

private:
    int Width(std::string_view Text) { return Text.empty() ? 0 : FCanvas.TextExtent(Text).cx; }

    void Use(const TRichCharFormat& F) {
        TMetrics m = MetricsFor(FCanvas, F);
        FUsed = m;
    }

    void StartLine(bool First) {
        FLine = TRichLine{};
        FX = First ? FFirstLeft : FLeft;
        FLine.Left = FX;
        FAscent = FDescent = 0;
        FHasInk = false;
        // The space before is part of the first line's top, and Run adds the space after, so the
        // layout's height holds both.
        if (First) FTop = TwipsToPixels(FP.Format.SpaceBefore, FPpi);
    }

    void Grow() {
        FAscent = std::max(FAscent, FUsed.Ascent);
        FDescent = std::max(FDescent, FUsed.Descent);
    }

    void Place(int Run, size_t From, size_t To, int W, int RunOffset, bool Ink) {
        // The line's start is taken from its first piece of text; a bullet before it has no offset
        // to give.
        if (FLine.Pieces.empty() || FLine.Pieces.back().Bullet)
            FLine.Start = RunOffset + static_cast<int>(From);
        FLine.Pieces.push_back(TRichPiece{Run, static_cast<int>(From), static_cast<int>(To), FX, W, false});
        FLine.End = RunOffset + static_cast<int>(To);
        FX += W;
        FHasInk = FHasInk || Ink;
        // Only words move the ink's right edge, so trailing spaces do not upset right or centred
        // alignment.
        if (Ink) FInkRight = FX;
        Grow();
    }

    void PlaceWord(int Run, std::string_view Text, size_t From, size_t To, int RunOffset) {
        int w = Width(Text.substr(From, To - From));
        // A line with nothing but spaces, tabs or a bullet is not ended here, as the word would
        // leave a blank line behind; if too wide, it is cut where it stands.
        if (FX + w > FRight && FHasInk) {
            EndLine(RunOffset + static_cast<int>(From));
            StartLine(false);
        }
        // A word wider than a whole line breaks where the line is full.
        while (FX + w > FRight && To - From > 1) {
            // At least one character goes on each line even if it does not fit, so the loop ends
            // however narrow the rectangle is.
            size_t fit = From + 1;
            while (fit < To && FX + Width(Text.substr(From, fit + 1 - From)) <= FRight) ++fit;
            Place(Run, From, fit, Width(Text.substr(From, fit - From)), RunOffset, true);
            EndLine(RunOffset + static_cast<int>(fit));
            StartLine(false);
            From = fit;
            // The width may be that of a beginning only, but then it exceeds the room and the loop
            // goes round again. The final Place therefore gets the full width of what is left.
            w = WidthWithin(Text.substr(From, To - From), FRight - FX);
        }
        Place(Run, From, To, w, RunOffset, true);
    }

    // The width of Text when it fits in Room pixels; else the width of a
    // beginning of it that does not fit. Of a long word no more is measured
    // than about twice what a line holds: a word as long as a whole text,
    // broken into lines, costs the text a few times over, not once a line.
    int WidthWithin(std::string_view Text, int Room) {
        for (size_t n = 64;; n *= 2) {
            if (n >= Text.size()) return Width(Text);
            const int w = Width(Text.substr(0, n));
            if (w > Room) return w;
        }
    }

    void EndLine(int EndOffset) {
        if (FLine.Pieces.empty() || !FHasInk) {
            // An empty line is as high as the font it would be typed in.
            Grow();
            // Without pieces the line is an empty range at EndOffset, so an empty paragraph gets
            // the line [0, 0).
            if (FLine.Pieces.empty()) FLine.Start = EndOffset;
        }
        FLine.End = std::max(FLine.End, FLine.Start);
        if (FLine.Pieces.empty()) FLine.End = EndOffset;
        const int natural = FAscent + FDescent;
        FLine.Ascent = FAscent;
        // Only the height takes the spacing rule; the ascent stays natural, so extra spacing falls
        // below the text.
        FLine.Height = SpacedHeight(FP.Format, natural, FPpi);
        FLine.Top = FTop;
        Align();
        FTop = AddRichExtent(FTop, FLine.Height);
        FLayout.Lines.push_back(std::move(FLine));
        FInkRight = 0;
    }

    void Align() {
        const TRichAlignment a = FP.Format.Alignment;
        // Justified text is set as left-aligned text is.
        if (a == raLeft || a == raJustify || !FHasInk) return;
        // With FRight at 200 and ink ending at 120, right alignment shifts by 80 and centring by
        // 40. Bullets move along with the text, and a line already past the edge stays put.
        int shift = FRight - FInkRight;
        if (a == raCenter) shift /= 2;
        if (shift <= 0) return;
        for (TRichPiece& p : FLine.Pieces) p.X += shift;
        FLine.Left += shift;
    }

    TCanvas& FCanvas;
    const TRichParagraph& FP;
    int FPpi;
    int FFirstLeft = 0, FLeft = 0, FRight = 0;
    TRichParagraphLayout FLayout;
    TRichLine FLine;
    TMetrics FUsed;
    int FX = 0, FTop = 0, FAscent = 0, FDescent = 0, FInkRight = 0;
    bool FHasInk = false;
};

// Where each run starts in the paragraph's text.
std::vector<int> RunStarts(const TRichParagraph& P) {
    std::vector<int> starts;
    starts.reserve(P.Runs.size());
    int at = 0;
    for (const TRichRun& r : P.Runs) {
        starts.push_back(at);
        at += static_cast<int>(r.Text.size());
    }
    return starts;
}

// A bullet looks like the first run, or like the paragraph's end if there are no runs, the same
// choice by which Run measured it.
const TRichCharFormat& PieceFormat(const TRichParagraph& P, const TRichPiece& Piece) {
    if (Piece.Bullet) return P.Runs.empty() ? P.EndFormat : P.Runs[0].Format;
    return P.Runs[static_cast<size_t>(Piece.Run)].Format;
}

// From and To are offsets in the piece's run, not in the paragraph. The view points into the run's
// text and lasts only as long as that is unchanged.
std::string_view PieceText(const TRichParagraph& P, const TRichPiece& Piece, int From, int To) {
    return std::string_view(P.Runs[static_cast<size_t>(Piece.Run)].Text)
        .substr(static_cast<size_t>(From), static_cast<size_t>(To - From));
}

bool IsTab(const TRichParagraph& P, const TRichPiece& Piece) {
    return !Piece.Bullet && Piece.To > Piece.From &&
           PieceText(P, Piece, Piece.From, Piece.From + 1)[0] == '\t';
}

// The width of the piece's characters [From, Offset) (run offsets), its font selected.
int PrefixWidth(TCanvas& Canvas, const TRichParagraph& P, const TRichPiece& Piece, int Offset) {
    if (Offset <= Piece.From) return 0;
    if (Offset >= Piece.To) return Piece.Width;
    // A tab has no inner positions, so anything short of its end counts as its left edge.
    if (IsTab(P, Piece)) return 0;
    SelectFont(Canvas, PieceFormat(P, Piece));
    return Canvas.TextExtent(PieceText(P, Piece, Piece.From, Offset)).cx;
}

// Draws a line; the characters [SelFrom, SelTo) of the paragraph on the highlight colour.
void DrawLine(TCanvas& Canvas, const TRichParagraph& P, const TRichLine& Line, int Left, int Top,
              int SelFrom = 0, int SelTo = 0) {
    const std::vector<int> starts = RunStarts(P);
    for (const TRichPiece& piece : Line.Pieces) {
        const TRichCharFormat& f = PieceFormat(P, piece);
        TMetrics m = MetricsFor(Canvas, f);
        // Pieces of different fonts share one baseline: with a line ascent of 20, a piece of
        // ascent 12 is drawn 8 pixels lower.
        const int y = Top + Line.Ascent - m.Ascent;
        if (piece.Bullet) {
            Canvas.Brush()->SetStyle(bsClear);
            Canvas.TextOut(Left + piece.X, y, std::string_view(&BulletChar, 1));
            continue;
        }
        // The selection counts in paragraph offsets and the cuts in run offsets. For a piece [0,
        // 10) of a run starting at 20, the selection [23, 26) gives the cuts 0, 3, 6, 10; a
        // selection elsewhere leaves the middle part empty.
        const int base = starts[static_cast<size_t>(piece.Run)];
        const bool tab = IsTab(P, piece);
        // The piece in up to three parts: before, within and after the selection.
        const int cuts[4] = {piece.From, std::clamp(SelFrom - base, piece.From, piece.To),
                             std::clamp(SelTo - base, piece.From, piece.To), piece.To};
        for (int part = 0; part < 3; ++part) {
            const int from = cuts[part], to = cuts[part + 1];
            if (from >= to) continue;
            const bool selected = part == 1;
            const int x1 = Left + piece.X + (tab ? 0 : PrefixWidth(Canvas, P, piece, from));
            const int x2 = Left + piece.X + (tab ? piece.Width : PrefixWidth(Canvas, P, piece, to));
            if (selected || !f.AutoBackColor) {
                Canvas.Brush()->SetStyle(bsSolid);
                Canvas.Brush()->SetColor(selected ? clHighlight : static_cast<TColor>(f.BackColor));
                Canvas.FillRect(TRect(x1, Top, x2, Top + Line.Height));
            }
            if (tab) continue;
            // Selected again for each part, since the highlight's text colour would otherwise stay
            // on for the part after the selection.
            SelectFont(Canvas, f);
            if (selected) Canvas.Font()->SetColor(clHighlightText);
            Canvas.Brush()->SetStyle(bsClear);
            Canvas.TextOut(x1, y, PieceText(P, piece, from, to));
        }
    }
    // A selected paragraph break shows as a little room after its last line.
    const int length = P.Length();
    // The break lies just past the last character, so it is selected only when SelTo goes beyond
    // the length.
    if (Line.End == length && SelFrom <= length && SelTo > length) {
        int x = Left + Line.Left;
        if (!Line.Pieces.empty()) x = Left + Line.Pieces.back().X + Line.Pieces.back().Width;
        SelectFont(Canvas, P.EndFormat);
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(clHighlight);
        Canvas.FillRect(TRect(x, Top, x + Canvas.TextExtent(" ").cx, Top + Line.Height));
    }
}

}  // namespace

TRichParagraphLayout LayoutRichParagraph(TCanvas& Canvas, const TRichParagraph& Paragraph, int Width) {
    return TLineBreaker(Canvas, Paragraph, Width).Run();
}

void DrawRichParagraph(TCanvas& Canvas, const TRichParagraph& Paragraph, const TRichParagraphLayout& Layout,
                       int Left, int Top, int ClipTop, int Bottom, int SelFrom, int SelTo) {
    for (const TRichLine& line : Layout.Lines) {
        const int y = Top + line.Top;
        // Line tops never decrease, so nothing after the first line at or below Bottom needs
        // drawing.
        if (y >= Bottom) break;
        if (y + line.Height < ClipTop) continue;
        DrawLine(Canvas, Paragraph, line, Left, y, SelFrom, SelTo);
    }
}

int RichCaretX(TCanvas& Canvas, const TRichParagraph& Paragraph, const TRichLine& Line, int Offset) {
    const std::vector<int> starts = RunStarts(Paragraph);
    for (const TRichPiece& piece : Line.Pieces) {
        if (piece.Bullet) continue;
        const int base = starts[static_cast<size_t>(piece.Run)];
        if (Offset <= base + piece.From) return piece.X;
        // The end of a piece is left to the next piece's left edge, so after a tab or a change of
        // format the caret stands where the next text starts.
        if (Offset < base + piece.To) return piece.X + PrefixWidth(Canvas, Paragraph, piece, Offset - base);
    }
    for (auto it = Line.Pieces.rbegin(); it != Line.Pieces.rend(); ++it)
        if (!it->Bullet) return it->X + it->Width;
    // A line with no text puts the caret at its left, which for a bulleted paragraph is already
    // past the bullet.
    return Line.Left;
}

int RichOffsetAtX(TCanvas& Canvas, const TRichParagraph& Paragraph, const TRichLine& Line, int X) {
    const std::vector<int> starts = RunStarts(Paragraph);
    for (const TRichPiece& piece : Line.Pieces) {
        if (piece.Bullet) continue;
        const int base = starts[static_cast<size_t>(piece.Run)];
        // Pieces run from left to right, so the first one whose right edge lies beyond X decides.
        if (X >= piece.X + piece.Width) continue;
        if (X <= piece.X || IsTab(Paragraph, piece))
            return base + (X < piece.X + piece.Width / 2 ? piece.From : piece.To);
        // The boundary whose x lies nearest.
        int before = 0;
        for (int i = piece.From + 1; i <= piece.To; ++i) {
            const int w = PrefixWidth(Canvas, Paragraph, piece, i);
            // Each character is split at its middle: between edges at 10 and 18, an X of 13 gives
            // the offset before the character, and 14 goes on to the next boundary.
            if (X - piece.X < (before + w + 1) / 2) return base + i - 1;
            before = w;
        }
        return base + piece.To;
    }
    // The end of a wrapped line is also the start of the next, where the caret would show; one
    // character less keeps it on the line that was hit.
    if (Line.End < Paragraph.Length() && Line.End > Line.Start) return Line.End - 1;
    return Line.End;
}

int FormatRichRange(TCanvas& Canvas, const TRichDocument& Document, int First, const TRect& Rect,
                    bool Render) {
    const int ppi = Canvas.PixelsPerInch();
    int p = Document.ParagraphAt(First);
    int paragraphStart = Document.ParagraphStart(p);
    int offset = std::max(0, First - paragraphStart);
    // A paragraph break counts as two characters. An offset between the two belongs to neither
    // text, so the range starts with the next paragraph.
    if (offset > Document.Paragraph(p).Length() && p + 1 < Document.ParagraphCount()) {
        paragraphStart += Document.Paragraph(p).Length() + 2;
        ++p;
        offset = 0;
    }
    int y = Rect.Top;
    int placed = 0;
    for (; p < Document.ParagraphCount(); ++p) {
        const TRichParagraph& par = Document.Paragraph(p);
        TRichParagraphLayout layout = LayoutRichParagraph(Canvas, par, Rect.Width());
        const int before = TwipsToPixels(par.Format.SpaceBefore, ppi);
        const int after = TwipsToPixels(par.Format.SpaceAfter, ppi);
        for (size_t i = 0; i < layout.Lines.size(); ++i) {
            const TRichLine& line = layout.Lines[i];
            // A page ends at a line's start: the next page goes on from there.
            if (line.Start < offset) continue;
            // Tops are counted anew from the rectangle instead of taken from line.Top, since a
            // page may begin within a paragraph; it then gets no space before.
            const int top = y + (i == 0 ? before : 0);
            // Returns the first character not placed, to be passed as First for the next page. In
            // a rectangle 50 high, lines of 20 stop before the third. The first line is placed
            // even if too high, so paging always moves on.
            if (top + line.Height > Rect.Bottom && placed > 0) return paragraphStart + line.Start;
            if (Render) DrawLine(Canvas, par, line, Rect.Left, top);
            y = top + line.Height + (i + 1 == layout.Lines.size() ? after : 0);
            ++placed;
        }
        paragraphStart += par.Length() + 2;
        offset = 0;
    }
    return Document.Length();
}
