/*
 * Holds rich text as paragraphs of formatted runs and edits it by position. Positions count the
 * bytes of the runs plus two for each paragraph break; Locate turns one into a paragraph and an
 * offset using FLengths, a cache that must stay parallel to FParagraphs. Changes to text or
 * character formats cut runs at the offsets and let Normalize join equal neighbours again. Replace
 * builds a small document and hands it to ReplaceWith. Edits leave at least one paragraph, which
 * Length and ReplaceWith rely on. The stream functions at the end load and save a whole document
 * in blocks.
 */
#include "platform/ui/RichDocument.h"

#include <algorithm>

#include "platform/rtl/Strings.h"
#include "platform/ui/RtfReader.h"
#include "platform/ui/RtfWriter.h"

int RichFontHeight(int Points) {
    // Widened to 64 bits so that a huge Points cannot overflow before the clamp; 12 points ask for
    // 240.
    return static_cast<int>(std::clamp<int64_t>(int64_t{Points} * 20, MinRichFontHeight, MaxRichFontHeight));
}

void TRichCharFormat::Bound() {
    Height = std::clamp(Height, MinRichFontHeight, MaxRichFontHeight);
    if (FaceName.size() > MaxRichFaceName) FaceName.resize(MaxRichFaceName);
}

void TRichParaFormat::Bound() {
    auto within = [](int& Value, int Least, int Most) { Value = std::clamp(Value, Least, Most); };
    within(StartIndent, -2 * MaxRichMeasure, 2 * MaxRichMeasure);
    within(Offset, -MaxRichMeasure, MaxRichMeasure);
    within(RightIndent, -MaxRichMeasure, MaxRichMeasure);
    if (Tabs.size() > static_cast<size_t>(MaxRichTabStops)) Tabs.resize(MaxRichTabStops);
    for (int& t : Tabs) within(t, -MaxRichMeasure, MaxRichMeasure);
    within(SpaceBefore, 0, MaxRichMeasure);
    within(SpaceAfter, 0, MaxRichMeasure);
    within(LineSpacing, 0, MaxRichMeasure);
    // A rule above 5 becomes 0 instead of being clamped: rules are kinds, not amounts.
    if (LineSpacingRule > 5) LineSpacingRule = 0;
}

// Copies just the attributes whose bits are set in Mask. An automatic flag travels with its
// colour, because SameAs ignores the colour while the flag is set.
void TRichCharFormat::Apply(const TRichCharFormat& Source, uint32_t Mask) {
    if (Mask & cmBold) Bold = Source.Bold;
    if (Mask & cmItalic) Italic = Source.Italic;
    if (Mask & cmUnderline) Underline = Source.Underline;
    if (Mask & cmStrikeOut) StrikeOut = Source.StrikeOut;
    if (Mask & cmFace) FaceName = Source.FaceName;
    if (Mask & cmSize) Height = Source.Height;
    if (Mask & cmCharset) Charset = Source.Charset;
    if (Mask & cmColor) {
        AutoColor = Source.AutoColor;
        Color = Source.Color;
    }
    if (Mask & cmBackColor) {
        AutoBackColor = Source.AutoBackColor;
        BackColor = Source.BackColor;
    }
}

// The result has a bit for what is equal, not for what differs, so the masks of several
// comparisons can be combined with &.
uint32_t TRichCharFormat::SameAs(const TRichCharFormat& O) const {
    uint32_t m = 0;
    if (Bold == O.Bold) m |= cmBold;
    if (Italic == O.Italic) m |= cmItalic;
    if (Underline == O.Underline) m |= cmUnderline;
    if (StrikeOut == O.StrikeOut) m |= cmStrikeOut;
    if (FaceName == O.FaceName) m |= cmFace;
    if (Height == O.Height) m |= cmSize;
    if (Charset == O.Charset) m |= cmCharset;
    // Two automatic colours match whatever their stored Color values are; otherwise flag and value
    // must both agree.
    if (AutoColor == O.AutoColor && (AutoColor || Color == O.Color)) m |= cmColor;
    if (AutoBackColor == O.AutoBackColor && (AutoBackColor || BackColor == O.BackColor)) m |= cmBackColor;
    return m;
}

void TRichParaFormat::Apply(const TRichParaFormat& Source, uint32_t Mask) {
    if (Mask & pmAlignment) Alignment = Source.Alignment;
    if (Mask & pmNumbering) Numbering = Source.Numbering;
    if (Mask & pmOffset) Offset = Source.Offset;
    if (Mask & pmRightIndent) RightIndent = Source.RightIndent;
    if (Mask & pmStartIndent) StartIndent = Source.StartIndent;
    if (Mask & pmTabStops) {
        Tabs = Source.Tabs;
        // The stop count is cut here as well, but the other values are taken as they come, so the
        // caller bounds them, as SetParaFormat does.
        if (Tabs.size() > static_cast<size_t>(MaxRichTabStops)) Tabs.resize(MaxRichTabStops);
    }
    if (Mask & pmSpaceBefore) SpaceBefore = Source.SpaceBefore;
    if (Mask & pmSpaceAfter) SpaceAfter = Source.SpaceAfter;
    if (Mask & pmLineSpacing) {
        LineSpacing = Source.LineSpacing;
        LineSpacingRule = Source.LineSpacingRule;
    }
}

uint32_t TRichParaFormat::SameAs(const TRichParaFormat& O) const {
    uint32_t m = 0;
    if (Alignment == O.Alignment) m |= pmAlignment;
    if (Numbering == O.Numbering) m |= pmNumbering;
    if (Offset == O.Offset) m |= pmOffset;
    if (RightIndent == O.RightIndent) m |= pmRightIndent;
    if (StartIndent == O.StartIndent) m |= pmStartIndent;
    if (Tabs == O.Tabs) m |= pmTabStops;
    if (SpaceBefore == O.SpaceBefore) m |= pmSpaceBefore;
    if (SpaceAfter == O.SpaceAfter) m |= pmSpaceAfter;
    if (LineSpacing == O.LineSpacing && LineSpacingRule == O.LineSpacingRule) m |= pmLineSpacing;
    return m;
}

int TRichParagraph::Length() const {
    int n = 0;
    for (const TRichRun& r : Runs) n += static_cast<int>(r.Text.size());
    return n;
}

AnsiString TRichParagraph::Text() const {
    AnsiString s;
    for (const TRichRun& r : Runs) s += r.Text;
    return s;
}

TRichDocument::TRichDocument() { Clear(); }

void TRichDocument::SetDefaultFormat(const TRichCharFormat& Value) {
    FDefault = Value;
    FDefault.Bound();
    // Text already present keeps its formats; an empty document takes the new default for the text
    // inserted next.
    if (FParagraphs.size() == 1 && FParagraphs[0].Runs.empty()) FParagraphs[0].EndFormat = FDefault;
}

void TRichDocument::Clear() {
    FParagraphs.assign(1, TRichParagraph{});
    FParagraphs[0].EndFormat = FDefault;
    FLengths.assign(1, 0);
}

// Recounts the whole cache. Code that changes paragraph texts must call this or update FLengths
// itself, or Locate maps positions to wrong places.
void TRichDocument::Measure() {
    FLengths.resize(FParagraphs.size());
    for (size_t i = 0; i < FParagraphs.size(); ++i) FLengths[i] = FParagraphs[i].Length();
}

AnsiString TRichDocument::Text() const {
    AnsiString s;
    s.reserve(static_cast<size_t>(Length()));
    for (size_t i = 0; i < FParagraphs.size(); ++i) {
        if (i > 0) s += "\r\n";
        for (const TRichRun& r : FParagraphs[i].Runs) s += r.Text;
    }
    return s;
}

// Counts a break after each paragraph and takes the last one off: lengths 2 and 1 give 4 + 3 - 2 =
// 5.
int TRichDocument::Length() const {
    int n = 0;
    for (int len : FLengths) n += len + 2;
    return n - 2;
}

// With lengths 3 and 5, paragraph 1 starts at 5. An index past the end sums up everything, two
// more than Length().
int TRichDocument::ParagraphStart(int Index) const {
    int at = 0;
    for (int i = 0; i < Index && i < ParagraphCount(); ++i) at += FLengths[static_cast<size_t>(i)] + 2;
    return at;
}

// For paragraphs abc and de, positions 0 .. 3 lie in the first and 5 .. 7 in the second. Position
// 4, between the two break characters, becomes offset 3 of the first; negative positions become 0,
// and those beyond 7 become the end.
TRichDocument::TSpot TRichDocument::Locate(int Pos) const {
    if (Pos < 0) Pos = 0;
    for (size_t i = 0; i < FParagraphs.size(); ++i) {
        int len = FLengths[i];
        if (Pos <= len || i + 1 == FParagraphs.size()) return {i, std::min(Pos, len)};
        Pos -= len + 2;
        if (Pos < 0) return {i, len};  // inside the break: the paragraph's end
    }
    return {0, 0};
}

int TRichDocument::ParagraphAt(int Pos) const { return static_cast<int>(Locate(Pos).Paragraph); }

// Returns the index of the run that begins at Offset, cutting a run in two when Offset lies inside
// it: abcd at 1 becomes a and bcd, and the result is 1. At the paragraph's end the result is the
// number of runs. The insertion can move the runs in memory, so references to them may not survive
// the call.
size_t TRichDocument::SplitRunAt(TRichParagraph& P, int Offset) {
    int at = 0;
    for (size_t r = 0; r < P.Runs.size(); ++r) {
        int len = static_cast<int>(P.Runs[r].Text.size());
        if (Offset == at) return r;
        if (Offset < at + len) {
            TRichRun tail{P.Runs[r].Text.substr(static_cast<size_t>(Offset - at)), P.Runs[r].Format};
            P.Runs[r].Text.resize(static_cast<size_t>(Offset - at));
            P.Runs.insert(P.Runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(tail));
            return r + 1;
        }
        at += len;
    }
    return P.Runs.size();
}

// Drops empty runs and joins neighbours of equal format: ab bold, an empty run and c bold become
// one run abc. The paragraph's length stays the same, so FLengths needs no update.
void TRichDocument::Normalize(TRichParagraph& P) {
    // In place: a paragraph of many runs is not copied whole to join two.
    std::vector<TRichRun>& runs = P.Runs;
    size_t kept = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].Text.empty()) continue;
        if (kept > 0 && runs[kept - 1].Format == runs[r].Format) runs[kept - 1].Text += runs[r].Text;
        else {
            // A run already in place is left alone, since moving a string onto itself may lose its
            // text.
            if (kept != r) runs[kept] = std::move(runs[r]);
            ++kept;
        }
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
    // EndFormat follows the last run. A paragraph without runs keeps the EndFormat its caller gave
    // it, the one place its character format still lives.
    if (!runs.empty()) P.EndFormat = runs.back().Format;
}

// Gives the format for text inserted at a spot. At a border the left run wins, and at offset 0 the
// first run does: with ab bold and cd italic, 2 gives bold and 3 italic. Without runs EndFormat
// answers.
TRichCharFormat TRichDocument::FormatBefore(const TSpot& At) const {
    const TRichParagraph& p = FParagraphs[At.Paragraph];
    int at = 0;
    for (const TRichRun& r : p.Runs) {
        int len = static_cast<int>(r.Text.size());
        if (At.Offset <= at + len && At.Offset > at) return r.Format;
        if (At.Offset == 0) return r.Format;
        at += len;
    }
    return p.EndFormat;
}

namespace {
// The wide characters of [From, To) of a paragraph, counted from From.
std::vector<TRichWideChar> WideWithin(const std::vector<TRichWideChar>& Wide, int From, int To) {
    std::vector<TRichWideChar> within;
    for (const TRichWideChar& w : Wide)
        if (w.Offset >= From && w.Offset < To) within.push_back(TRichWideChar{w.Offset - From, w.Code});
    return within;
}

// The runs of [From, To) of a paragraph, those at its edges cut there.
std::vector<TRichRun> RunsWithin(const TRichParagraph& P, int From, int To) {
    // For runs abc and def, 2 .. 5 yields c and de. An empty span yields nothing.
    std::vector<TRichRun> within;
    int at = 0;
    for (const TRichRun& r : P.Runs) {
        if (at >= To) break;
        const int length = static_cast<int>(r.Text.size());
        const int from = std::max(From, at), to = std::min(To, at + length);
        if (from < to)
            within.push_back(TRichRun{
                r.Text.substr(static_cast<size_t>(from - at), static_cast<size_t>(to - from)), r.Format});
        at += length;
    }
    return within;
}

// Adds More, counted from Shift, after the wide characters of Wide.
void AppendWide(std::vector<TRichWideChar>& Wide, const std::vector<TRichWideChar>& More, int Shift) {
    // Wide and More must be different vectors, as push_back may move the storage being read.
    for (const TRichWideChar& w : More) Wide.push_back(TRichWideChar{w.Offset + Shift, w.Code});
}

// Breaks plain text into its paragraphs' texts.
std::vector<std::string_view> SplitPlain(std::string_view Text) {
    // CR LF, a lone CR and a lone LF are one break each: a, CR, LF, b, LF gives a, b and an empty
    // last part. Empty text gives one empty part. The parts are views into Text and must not
    // outlive its characters.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\r' && Text[i] != '\n') continue;
        parts.push_back(Text.substr(start, i - start));
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    parts.push_back(Text.substr(start));
    return parts;
}
}  // namespace

void TRichDocument::SetPlainText(std::string_view Text) {
    // Built in place: the paragraphs are the only copy of the text.
    const std::vector<std::string_view> parts = SplitPlain(Text);
    // The old paragraphs go here while parts still points into Text, so Text must not lie in this
    // document's own runs.
    FParagraphs.assign(parts.size(), TRichParagraph{});
    for (size_t i = 0; i < parts.size(); ++i) {
        TRichParagraph& p = FParagraphs[i];
        p.EndFormat = FDefault;
        if (!parts[i].empty()) p.Runs.push_back(TRichRun{AnsiString(parts[i]), FDefault});
    }
    Measure();
}

void TRichDocument::Bound(TRichParagraph& P) {
    P.Format.Bound();
    P.EndFormat.Bound();
    for (TRichRun& r : P.Runs) r.Format.Bound();
}

void TRichDocument::SetParagraphs(std::vector<TRichParagraph> Paragraphs) {
    FParagraphs = std::move(Paragraphs);
    if (FParagraphs.empty()) Clear();
    for (TRichParagraph& p : FParagraphs) {
        Bound(p);
        Normalize(p);
    }
    Measure();
}

// Swaps whole paragraphs and hands back the removed ones. First and First + Count must lie within
// the paragraphs, since they become iterators directly; Count 0 inserts before First. Formats are
// bounded, but runs are stored as given, without Normalize.
std::vector<TRichParagraph> TRichDocument::ReplaceParagraphs(int First, int Count,
                                                             std::vector<TRichParagraph> With) {
    const auto first = static_cast<std::ptrdiff_t>(First);
    const auto last = first + static_cast<std::ptrdiff_t>(Count);
    std::vector<TRichParagraph> removed(std::make_move_iterator(FParagraphs.begin() + first),
                                        std::make_move_iterator(FParagraphs.begin() + last));
    FParagraphs.erase(FParagraphs.begin() + first, FParagraphs.begin() + last);
    std::vector<int> lengths;
    lengths.reserve(With.size());
    for (TRichParagraph& p : With) {
        Bound(p);
        lengths.push_back(p.Length());
    }
    FParagraphs.insert(FParagraphs.begin() + first, std::make_move_iterator(With.begin()),
                       std::make_move_iterator(With.end()));
    FLengths.erase(FLengths.begin() + first, FLengths.begin() + last);
    FLengths.insert(FLengths.begin() + first, lengths.begin(), lengths.end());
    if (FParagraphs.empty()) Clear();
    return removed;
}

// The new text takes the character format found at the earlier end. In ab, putting x, a break and
// y at 1 gives ax and yb.
void TRichDocument::Replace(int Start, int End, std::string_view Text) {
    TRichDocument piece;
    TSpot at = Locate(std::min(Start, End));
    TRichCharFormat format = FormatBefore(at);
    std::vector<TRichParagraph> paragraphs;
    for (std::string_view part : SplitPlain(Text)) {
        TRichParagraph p;
        // Inserted paragraphs copy the format of the one they start in; ReplaceWith then gives the
        // last of them the format of the paragraph holding End.
        p.Format = FParagraphs[at.Paragraph].Format;
        p.EndFormat = format;
        if (!part.empty()) p.Runs.push_back(TRichRun{AnsiString(part), format});
        paragraphs.push_back(std::move(p));
    }
    piece.FParagraphs = std::move(paragraphs);
    piece.Measure();
    ReplaceWith(Start, End, piece);
}

void TRichDocument::ReplaceWith(int Start, int End, const TRichDocument& Other) {
    if (End < Start) std::swap(Start, End);
    TSpot a = Locate(Start), b = Locate(End);
    // A paragraph's format belongs to its mark: the paragraphs inserted with
    // their marks keep theirs, and the last one, which ends at the mark of
    // the paragraph holding End, takes that paragraph's.
    // Only the runs kept before Start and after End are copied, not their
    // paragraphs whole: emptying a paragraph of many runs copies none.
    const TRichParagraph& head = FParagraphs[a.Paragraph];
    const TRichParagraph& tail = FParagraphs[b.Paragraph];
    const int tailEnd = FLengths[b.Paragraph];

    const std::vector<TRichParagraph>& in = Other.FParagraphs;
    // A copy, so Other stays untouched, and head and tail stay valid until the splice below.
    std::vector<TRichParagraph> made(in.begin(), in.end());
    TRichParagraph& front = made.front();
    std::vector<TRichRun> runs = RunsWithin(head, 0, a.Offset);
    runs.insert(runs.end(), std::make_move_iterator(front.Runs.begin()),
                std::make_move_iterator(front.Runs.end()));
    front.Runs = std::move(runs);
    std::vector<TRichWideChar> wide = WideWithin(head.Wide, 0, a.Offset);
    AppendWide(wide, front.Wide, a.Offset);
    front.Wide = std::move(wide);
    // With one paragraph in made, front and last are the same object, which then receives both
    // head and tail.
    TRichParagraph& last = made.back();
    // last.Length() must be read before the tail's runs are added, since it is where they will
    // begin. Replacing 2 .. 4 of abcdef by X makes abXef: a wide character at 5 is rebased to 1,
    // then shifted by 3 to 4.
    AppendWide(last.Wide, WideWithin(tail.Wide, b.Offset, tailEnd), last.Length());
    for (TRichRun& r : RunsWithin(tail, b.Offset, tailEnd)) last.Runs.push_back(std::move(r));
    last.Format = tail.Format;
    std::vector<int> lengths;
    lengths.reserve(made.size());
    for (TRichParagraph& p : made) {
        Normalize(p);
        lengths.push_back(p.Length());
    }
    const auto first = static_cast<std::ptrdiff_t>(a.Paragraph);
    const auto removed = static_cast<std::ptrdiff_t>(b.Paragraph - a.Paragraph) + 1;
    if (removed == static_cast<std::ptrdiff_t>(made.size())) {
        // Typing within paragraphs: they are replaced where they stand.
        std::move(made.begin(), made.end(), FParagraphs.begin() + first);
        std::copy(lengths.begin(), lengths.end(), FLengths.begin() + first);
        return;
    }
    FParagraphs.erase(FParagraphs.begin() + first, FParagraphs.begin() + first + removed);
    FParagraphs.insert(FParagraphs.begin() + first, std::make_move_iterator(made.begin()),
                       std::make_move_iterator(made.end()));
    FLengths.erase(FLengths.begin() + first, FLengths.begin() + first + removed);
    FLengths.insert(FLengths.begin() + first, lengths.begin(), lengths.end());
}

TRichDocument TRichDocument::Range(int Start, int End) const {
    if (End < Start) std::swap(Start, End);
    TSpot a = Locate(Start), b = Locate(End);
    TRichDocument d;
    d.FDefault = FDefault;
    d.FParagraphs.clear();
    for (size_t i = a.Paragraph; i <= b.Paragraph; ++i) {
        TRichParagraph p = FParagraphs[i];
        // The end is cut first: b.Offset counts from the paragraph's start, which the cut at
        // a.Offset removes when both lie in one paragraph. For 2 .. 4 of abcdef, abcd remains and
        // then cd.
        if (i == b.Paragraph) {
            size_t cut = SplitRunAt(p, b.Offset);
            p.Runs.resize(cut);
            p.Wide = WideWithin(p.Wide, 0, b.Offset);
        }
        if (i == a.Paragraph) {
            size_t cut = SplitRunAt(p, a.Offset);
            p.Runs.erase(p.Runs.begin(), p.Runs.begin() + static_cast<std::ptrdiff_t>(cut));
            p.Wide = WideWithin(p.Wide, a.Offset, a.Offset + p.Length());
        }
        // No run is left to give a format, so it is looked up in the source paragraph, which is
        // still uncut.
        if (p.Runs.empty()) p.EndFormat = FormatBefore(TSpot{i, i == a.Paragraph ? a.Offset : 0});
        Normalize(p);
        d.FParagraphs.push_back(std::move(p));
    }
    d.Measure();
    return d;
}

void TRichDocument::SetCharFormat(int Start, int End, const TRichCharFormat& Given, uint32_t Mask) {
    TRichCharFormat Format = Given;
    Format.Bound();
    if (End < Start) std::swap(Start, End);
    TSpot a = Locate(Start), b = Locate(End);
    // With an empty span only a paragraph without runs changes, through its EndFormat; a caret
    // within text has no effect here.
    if (Start == End) {
        TRichParagraph& p = FParagraphs[a.Paragraph];
        if (p.Runs.empty()) p.EndFormat.Apply(Format, Mask);
        return;
    }
    for (size_t i = a.Paragraph; i <= b.Paragraph; ++i) {
        TRichParagraph& p = FParagraphs[i];
        int from = i == a.Paragraph ? a.Offset : 0;
        int to = i == b.Paragraph ? b.Offset : p.Length();
        if (p.Runs.empty()) p.EndFormat.Apply(Format, Mask);
        if (from >= to) continue;
        // Cutting at from before to keeps both indexes right: the second cut lies behind first,
        // while in the reverse order the cut at from could shift last by one.
        size_t first = SplitRunAt(p, from);
        size_t last = SplitRunAt(p, to);
        for (size_t r = first; r < last; ++r) p.Runs[r].Format.Apply(Format, Mask);
        Normalize(p);
    }
}

// The result is the format of the first run touched, and Mask loses the bits in which a later run
// differs: bold ab followed by plain cd gives a bold result without cmBold.
TRichCharFormat TRichDocument::CharFormat(int Start, int End, uint32_t* Mask) const {
    if (End < Start) std::swap(Start, End);
    TSpot a = Locate(Start), b = Locate(End);
    if (Start == End) {
        if (Mask) *Mask = cmAllChar;
        return FormatBefore(a);
    }
    bool found = false;
    TRichCharFormat result;
    uint32_t mask = cmAllChar;
    for (size_t i = a.Paragraph; i <= b.Paragraph; ++i) {
        const TRichParagraph& p = FParagraphs[i];
        int from = i == a.Paragraph ? a.Offset : 0;
        int to = i == b.Paragraph ? b.Offset : p.Length();
        int at = 0;
        for (const TRichRun& r : p.Runs) {
            int len = static_cast<int>(r.Text.size());
            if (at < to && at + len > from) {
                if (!found) result = r.Format;
                else mask &= result.SameAs(r.Format);
                found = true;
            }
            at += len;
        }
    }
    // The span holds no characters, at most breaks, so the format at its start answers with the
    // full mask.
    if (!found) result = FormatBefore(a);
    if (Mask) *Mask = mask;
    return result;
}

void TRichDocument::SetParaFormat(int Start, int End, const TRichParaFormat& Given, uint32_t Mask) {
    TRichParaFormat Format = Given;
    Format.Bound();
    if (End < Start) std::swap(Start, End);
    size_t a = Locate(Start).Paragraph, b = Locate(End).Paragraph;
    // Paragraph formats apply whole: a caret or a partly covered paragraph is enough to change it.
    for (size_t i = a; i <= b; ++i) FParagraphs[i].Format.Apply(Format, Mask);
}

TRichParaFormat TRichDocument::ParaFormat(int Start, int End, uint32_t* Mask) const {
    if (End < Start) std::swap(Start, End);
    size_t a = Locate(Start).Paragraph, b = Locate(End).Paragraph;
    TRichParaFormat result = FParagraphs[a].Format;
    uint32_t mask = pmAllPara;
    // Comparing with the first paragraph is enough: a bit survives when the later ones all share
    // its value.
    for (size_t i = a + 1; i <= b; ++i) mask &= result.SameAs(FParagraphs[i].Format);
    if (Mask) *Mask = mask;
    return result;
}

TRichDocument StreamInDocument(const TRichStreamIn& In, bool Rich) {
    AnsiString bytes;
    std::vector<char> block(static_cast<size_t>(RichStreamBlockSize));
    for (;;) {
        // A count of 0 or below ends the input, and what came before it is still used.
        int got = In(block.data(), RichStreamBlockSize);
        if (got <= 0) break;
        bytes.append(block.data(), static_cast<size_t>(std::min(got, RichStreamBlockSize)));
    }
    // Asking for rich text is not enough: bytes that IsRichText rejects are loaded as plain text,
    // as with Rich false.
    if (Rich && IsRichText(bytes)) return ReadRtf(bytes);
    TRichDocument d;
    d.SetPlainText(bytes);
    return d;
}

bool StreamOutDocument(const TRichDocument& Document, bool Rich, const TRichStreamOut& Out) {
    const AnsiString bytes = Rich ? WriteRtf(Document) : Document.Text();
    for (size_t at = 0; at < bytes.size();) {
        int size = static_cast<int>(std::min(bytes.size() - at, static_cast<size_t>(RichStreamBlockSize)));
        // A callback that takes fewer bytes than offered counts as failed and ends the output.
        // Empty output makes no call and returns true; two and a half blocks make three calls.
        if (Out(bytes.data() + at, size) < size) return false;
        at += static_cast<size_t>(size);
    }
    return true;
}
