#include "platform/ui/RtfReader.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/rtl/Strings.h"

namespace {

bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }

int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// Destinations whose groups hold no text of the document.
bool IsSkippedDestination(std::string_view Word) {
    static constexpr std::string_view skipped[] = {"fonttbl",
                                                   "colortbl",
                                                   "stylesheet",
                                                   "listtable",
                                                   "listoverridetable",
                                                   "info",
                                                   "pict",
                                                   "object",
                                                   "objdata",
                                                   "themedata",
                                                   "colorschememapping",
                                                   "datastore",
                                                   "latentstyles",
                                                   "generator",
                                                   "rsidtbl",
                                                   "xmlnstbl",
                                                   "filetbl",
                                                   "revtbl",
                                                   "fldinst",
                                                   "header",
                                                   "headerl",
                                                   "headerr",
                                                   "headerf",
                                                   "footer",
                                                   "footerl",
                                                   "footerr",
                                                   "footerf",
                                                   "footnote",
                                                   "annotation",
                                                   "bkmkstart",
                                                   "bkmkend",
                                                   "listtext",
                                                   "pntext",
                                                   "pntxta",
                                                   "pntxtb",
                                                   "shpinst",
                                                   "nonshppict",
                                                   "userprops",
                                                   "docvar",
                                                   "nonesttables",
                                                   "mmathPr"};
    for (std::string_view s : skipped)
        if (Word == s) return true;
    return false;
}

// Control words that stand for one character.
int SymbolOf(std::string_view Word) {
    if (Word == "tab") return '\t';
    if (Word == "emdash") return 0x97;
    if (Word == "endash") return 0x96;
    if (Word == "bullet") return 0x95;
    if (Word == "lquote") return 0x91;
    if (Word == "rquote") return 0x92;
    if (Word == "ldblquote") return 0x93;
    if (Word == "rdblquote") return 0x94;
    if (Word == "emspace" || Word == "enspace" || Word == "qmspace") return ' ';
    return -1;
}

// The states of the groups open, innermost last. Nested groups share one
// entry until something in the innermost one changes its state, which then
// takes an entry of its own: groups nested deep that change nothing cost no
// memory, however deep a damaged text nests them.
template <class T>
class TGroupStates {
public:
    explicit TGroupStates(T Outside) { FLevels.push_back(TLevel{std::move(Outside), 1}); }
    const T& Top() const { return FLevels.back().State; }
    // Whether the innermost group has an entry of its own, and how many there are.
    bool HasOwn() const { return FLevels.back().Groups == 1; }
    size_t Entries() const { return FLevels.size(); }
    // The innermost group's state, to change: its own from now on.
    T& Own() {
        if (!HasOwn()) {
            --FLevels.back().Groups;
            T copy = FLevels.back().State;
            FLevels.push_back(TLevel{std::move(copy), 1});
        }
        return FLevels.back().State;
    }
    void Open() { ++FLevels.back().Groups; }
    // The innermost group ends; what stands outside every group stays.
    void Close() {
        if (!HasOwn()) --FLevels.back().Groups;
        else if (FLevels.size() > 1) FLevels.pop_back();
    }

private:
    struct TLevel {
        T State;
        size_t Groups;  // nested groups that share it
    };
    std::vector<TLevel> FLevels;
};

// The most groups that have a state of their own: a damaged text cannot
// exhaust the memory with groups each changing the format. A group nested
// within as many such groups keeps the state of the group around it: the
// words that would change it are passed over, and a destination the reader
// would take apart (a font table) is skipped.
constexpr size_t MaxDepth = 1000;

}  // namespace

bool IsRichText(std::string_view Text) { return Text.substr(0, 5) == "{\\rtf"; }

void TRtfReader::Read(std::string_view Rtf) {
    if (!IsRichText(Rtf)) {
        Characters(Rtf);
        return;
    }
    // Characters of ANSI fallback after \uN, each group's; an entry is also
    // where a group that hands control words to ControlWord keeps its own
    // state, so the reader's entries are at least those of the derived reader.
    TGroupStates<int> unicodeSkip{1};
    size_t depth = 0;  // groups open
    // The depth of the outermost group open that holds no text of the
    // document (0: none); the groups within it are passed over with it.
    size_t skipFrom = 0;
    auto skipping = [&] { return skipFrom > 0; };
    auto skipGroup = [&] {
        if (depth > 0 && !skipping()) skipFrom = depth;
    };
    // Whether the innermost group can keep a state of its own: it takes it.
    auto own = [&] {
        if (!unicodeSkip.HasOwn() && unicodeSkip.Entries() >= MaxDepth) return false;
        unicodeSkip.Own();
        return true;
    };
    int fallback = 0;              // fallback characters still to pass over
    bool destinationNext = false;  // after "\*": the next word names a destination to skip
    // A reader that keeps no tables reads a row as a line of its cells'
    // texts with a tab between two cells: the tab of an ended cell waits
    // for the next cell's text, and the row's end drops the last cell's.
    int cells = 0;
    AnsiString text;
    auto flush = [&] {
        if (!text.empty()) Characters(text);
        text.clear();
    };
    auto placeCells = [&] {
        for (; cells > 0; --cells) text += '\t';
    };
    // Whether a character comes now (not skipped, not a fallback passed
    // over); the tabs of the cells before it come first.
    auto comes = [&] {
        if (skipping()) return false;
        if (fallback > 0) {
            --fallback;
            return false;
        }
        placeCells();
        return true;
    };
    auto emit = [&](char C) {
        if (comes()) text += C;
    };
    auto lineBreak = [&] {
        flush();
        cells = 0;
        ParagraphBreak();
    };
    size_t i = 0;
    while (i < Rtf.size()) {
        const char c = Rtf[i];
        if (c == '{') {
            ++i;
            flush();
            fallback = 0;
            ++depth;
            unicodeSkip.Open();
            // The groups within one passed over are not told.
            if (!skipping()) GroupStart();
            continue;
        }
        if (c == '}') {
            ++i;
            flush();
            fallback = 0;
            destinationNext = false;
            if (depth == 0) continue;  // no group to end
            if (skipFrom == depth) skipFrom = 0;
            --depth;
            unicodeSkip.Close();
            if (!skipping()) GroupEnd();
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emit(c);
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= Rtf.size()) break;
        const char next = Rtf[i];
        if (!IsLetter(next)) {
            ++i;
            switch (next) {
            case '\'': {
                int hi = i < Rtf.size() ? HexValue(Rtf[i]) : -1;
                int lo = i + 1 < Rtf.size() ? HexValue(Rtf[i + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    emit(static_cast<char>(hi * 16 + lo));
                    i += 2;
                }
                break;
            }
            case '*': destinationNext = true; break;
            case '~': emit(static_cast<char>(0xA0)); break;
            case '_': emit('-'); break;
            case '-': break;  // an optional hyphen shows only at a line's end
            case '\r':
            case '\n':
                if (!skipping()) lineBreak();
                break;
            default: emit(next); break;  // \\ \{ \} and the like stand for themselves
            }
            continue;
        }
        size_t start = i;
        while (i < Rtf.size() && IsLetter(Rtf[i])) ++i;
        std::string_view word = Rtf.substr(start, i - start);
        bool hasParameter = false;
        int parameter = 0;
        bool negative = false;
        if (i < Rtf.size() && Rtf[i] == '-' && i + 1 < Rtf.size() && IsAsciiDigit(Rtf[i + 1])) {
            negative = true;
            ++i;
        }
        while (i < Rtf.size() && IsAsciiDigit(Rtf[i])) {
            hasParameter = true;
            if (parameter < 100000000) parameter = parameter * 10 + (Rtf[i] - '0');
            ++i;
        }
        if (negative) parameter = -parameter;
        if (i < Rtf.size() && Rtf[i] == ' ') ++i;  // the word's delimiter
        if (WantsDestination(word)) {
            // A destination the reader takes apart itself: its words and
            // characters go to it like the document's.
            destinationNext = false;
            flush();
            if (skipping()) continue;
            if (own()) ControlWord(word, hasParameter, parameter);
            else skipGroup();
            continue;
        }
        if (destinationNext && word == "nesttableprops") {
            // The end of a nested table's row is written among its row's
            // properties, in a group that readers without them pass over.
            destinationNext = false;
            continue;
        }
        if (destinationNext || IsSkippedDestination(word)) {
            // An unknown "\*" destination is skipped whole, as are the known
            // ones that hold no text.
            destinationNext = false;
            flush();
            skipGroup();
            continue;
        }
        if (skipping()) continue;
        if (word == "par" || word == "line") {
            lineBreak();
        } else if (word == "row" || word == "nestrow") {
            if (cells > 1) {
                --cells;
                placeCells();
            }
            lineBreak();
        } else if (word == "cell" || word == "nestcell") {
            ++cells;
        } else if (word == "page" || word == "sect") {
            // Pages and sections are not kept: their breaks end a paragraph.
            flush();
            cells = 0;
            PageBreak();
        } else if (word == "uc") {
            if (own()) unicodeSkip.Own() = hasParameter ? parameter : 1;
        } else if (word == "u" && hasParameter) {
            // A 16-bit number, negative above 32767; the characters beyond
            // come as two of them (a surrogate pair), as the window counts them.
            const auto code = static_cast<char16_t>(parameter);
            if (const int ansi = UnicodeToAnsiChar(code); ansi >= 0) {
                emit(static_cast<char>(ansi));
            } else if (comes()) {
                flush();
                WideCharacter(code);
            }
            fallback = unicodeSkip.Top();
        } else if (int symbol = SymbolOf(word); symbol >= 0) {
            emit(static_cast<char>(symbol));
        } else {
            flush();
            if (own()) ControlWord(word, hasParameter, parameter);
        }
    }
    flush();
}

namespace {

TRichCharFormat Bounded(TRichCharFormat Format) {
    Format.Bound();
    return Format;
}

// Builds the document: the character format is the group's, as rich text
// scopes it; the paragraph format lasts until "\pard" (the writers of rich
// text set it outside groups, and bullets come inside a "\pn" group).
class TDocumentReader : public TRtfReader {
public:
    explicit TDocumentReader(const TRichCharFormat& Default)
        : FDefault(Bounded(Default)), FStates(TState{FDefault, dnText}) {
        FParagraph.EndFormat = FDefault;
    }

    TRichDocument Finish() {
        EndParagraph();
        // The mark of the last paragraph ends the document: the empty
        // paragraph after it is no paragraph of the text.
        if (FParagraphs.size() > 1 && FParagraphs.back().Runs.empty() && FEndedByMark) FParagraphs.pop_back();
        TRichDocument d;
        d.SetDefaultFormat(FDefault);
        d.SetParagraphs(std::move(FParagraphs));
        return d;
    }

protected:
    enum TDestination : uint8_t { dnText, dnFontTable, dnColorTable, dnBullet };
    struct TState {
        TRichCharFormat Format;
        TDestination Destination;
    };
    struct TFont {
        AnsiString Name;
        uint8_t Charset = 0;
    };

    bool WantsDestination(std::string_view Word) override {
        return Word == "fonttbl" || Word == "colortbl" || Word == "pn";
    }

    void GroupStart() override { FStates.Open(); }
    void GroupEnd() override {
        if (FStates.Top().Destination == dnFontTable) CommitFont();
        FStates.Close();
    }

    void Characters(std::string_view Text) override {
        const TState& st = FStates.Top();
        switch (st.Destination) {
        case dnText:
            if (!FParagraph.Runs.empty() && FParagraph.Runs.back().Format == st.Format)
                FParagraph.Runs.back().Text += Text;
            else FParagraph.Runs.push_back(TRichRun{AnsiString(Text), st.Format});
            FLength += static_cast<int>(Text.size());
            FEndedByMark = false;
            break;
        case dnFontTable:
            // The name's leading blanks are passed over, and what goes
            // beyond the longest name a font takes is not kept.
            for (char c : Text) {
                if (c == ';') CommitFont();
                else if ((c != ' ' || !FFontName.empty()) && FFontName.size() < MaxRichFaceName)
                    FFontName += c;
            }
            break;
        case dnColorTable:
            for (char c : Text)
                if (c == ';') CommitColor();
            break;
        case dnBullet: break;
        }
    }

    void ParagraphBreak() override {
        if (FStates.Top().Destination != dnText) return;
        EndParagraph();
        FEndedByMark = true;
    }

    // A page or section break where a paragraph has just begun adds no empty one.
    void PageBreak() override {
        if (!FParagraph.Runs.empty()) ParagraphBreak();
    }

    void WideCharacter(char16_t Code) override {
        if (FStates.Top().Destination != dnText) return;
        FParagraph.Wide.push_back(TRichWideChar{FLength, Code});
        Characters("?");
    }

    void ControlWord(std::string_view Word, bool HasParameter, int Parameter) override {
        TState& st = FStates.Own();
        TRichCharFormat& f = st.Format;
        const bool on = !HasParameter || Parameter != 0;
        if (Word == "fonttbl") st.Destination = dnFontTable;
        else if (Word == "colortbl") {
            st.Destination = dnColorTable;
            FColors.clear();
            FColorSet = false;
        } else if (Word == "pn") st.Destination = dnBullet;
        else if (st.Destination == dnFontTable) {
            if (Word == "f") {
                FFontIndex = Parameter;
                FFontCharset = 0;
                FFontName.clear();
            } else if (Word == "fcharset") FFontCharset = static_cast<uint8_t>(Parameter);
        } else if (st.Destination == dnColorTable) {
            int v = std::clamp(Parameter, 0, 255);
            if (Word == "red") FRed = v, FColorSet = true;
            else if (Word == "green") FGreen = v, FColorSet = true;
            else if (Word == "blue") FBlue = v, FColorSet = true;
        } else if (st.Destination == dnBullet) {
            if (Word == "pnlvlblt") FPara.Numbering = rnBullet;
        } else if (Word == "b") f.Bold = on;
        else if (Word == "i") f.Italic = on;
        else if (Word == "ul") f.Underline = on;
        else if (Word == "ulnone") f.Underline = false;
        else if (Word == "strike") f.StrikeOut = on;
        else if (Word == "plain") f = FDefault;
        else if (Word == "f") {
            if (auto it = FFonts.find(Parameter); it != FFonts.end()) {
                f.FaceName = it->second.Name;
                f.Charset = it->second.Charset;
            }
        } else if (Word == "fs") {
            // Half points; a size beyond what the control takes is its largest.
            if (Parameter > 0) f.Height = std::min(Parameter, MaxRichFontHeight / 10) * 10;
        } else if (Word == "cf") {
            f.AutoColor = !ColorAt(Parameter, f.Color);
            if (f.AutoColor) f.Color = TRichCharFormat{}.Color;
        } else if (Word == "highlight" || Word == "cb") {
            f.AutoBackColor = !ColorAt(Parameter, f.BackColor);
            if (f.AutoBackColor) f.BackColor = TRichCharFormat{}.BackColor;
        } else if (Word == "pard") {
            FPara = TRichParaFormat{};
            FLeft = FFirst = FLine = 0;
            FMultiple = false;
        } else if (Word == "ql") FPara.Alignment = raLeft;
        else if (Word == "qr") FPara.Alignment = raRight;
        else if (Word == "qc") FPara.Alignment = raCenter;
        else if (Word == "qj") FPara.Alignment = raJustify;
        else if (Word == "li") FLeft = Parameter;
        else if (Word == "fi") FFirst = Parameter;
        else if (Word == "ri") FPara.RightIndent = Parameter;
        else if (Word == "tx") {
            if (FPara.Tabs.size() < static_cast<size_t>(MaxRichTabStops)) FPara.Tabs.push_back(Parameter);
        } else if (Word == "sb") FPara.SpaceBefore = Parameter;
        else if (Word == "sa") FPara.SpaceAfter = Parameter;
        else if (Word == "sl") FLine = Parameter;
        else if (Word == "slmult") FMultiple = on;
    }

private:
    bool ColorAt(int Index, TColorRef& Color) const {
        if (Index <= 0 || static_cast<size_t>(Index) >= FColors.size() ||
            !FColors[static_cast<size_t>(Index)].first)
            return false;
        Color = FColors[static_cast<size_t>(Index)].second;
        return true;
    }
    void CommitFont() {
        if (FFontIndex >= 0) FFonts[FFontIndex] = TFont{FFontName, FFontCharset};
        FFontIndex = -1;
        FFontName.clear();
    }
    void CommitColor() {
        FColors.emplace_back(FColorSet, static_cast<TColorRef>(RGB(FRed, FGreen, FBlue)));
        FRed = FGreen = FBlue = 0;
        FColorSet = false;
    }
    void EndParagraph() {
        TRichParaFormat p = FPara;
        p.StartIndent = FLeft + FFirst;
        p.Offset = -FFirst;
        if (FLine == 0) {
            p.LineSpacingRule = 0;
        } else if (FMultiple) {
            // Twelfths of a twentieth of a line: less than one is single.
            p.LineSpacingRule = FLine / 12 > 0 ? 5 : 0;
            p.LineSpacing = FLine / 12 > 0 ? FLine / 12 : 0;
        } else {
            p.LineSpacingRule = FLine > 0 ? 3 : 4;
            p.LineSpacing = FLine > 0 ? FLine : -FLine;
        }
        FParagraph.Format = p;
        FParagraph.EndFormat = FStates.Top().Format;
        FParagraphs.push_back(std::move(FParagraph));
        FParagraph = TRichParagraph{};
        FLength = 0;
    }

    TRichCharFormat FDefault;
    TGroupStates<TState> FStates;
    std::vector<TRichParagraph> FParagraphs;
    TRichParagraph FParagraph;
    int FLength = 0;  // of FParagraph's text
    bool FEndedByMark = false;
    TRichParaFormat FPara;
    int FLeft = 0, FFirst = 0, FLine = 0;
    bool FMultiple = false;
    std::map<int, TFont> FFonts;
    int FFontIndex = -1;
    uint8_t FFontCharset = 0;
    AnsiString FFontName;
    std::vector<std::pair<bool, TColorRef>> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
};

}  // namespace

TRichDocument ReadRtf(std::string_view Rtf, const TRichCharFormat& Default) {
    if (!IsRichText(Rtf)) {
        TRichDocument d;
        d.SetDefaultFormat(Default);
        d.SetPlainText(Rtf);
        return d;
    }
    TDocumentReader reader(Default);
    reader.Read(Rtf);
    return reader.Finish();
}

AnsiString RtfToPlainText(std::string_view Rtf) { return ReadRtf(Rtf).Text(); }
