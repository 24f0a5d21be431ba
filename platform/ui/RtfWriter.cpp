/*
 * Turns a rich text document into one RTF string. The constructor of TWriter walks the document
 * once to collect its fonts and colours, because both tables stand in the header ahead of the text
 * that refers to them by number. Write then puts out the header and the paragraphs in order, each
 * run opening with its full character format, and Character escapes what RTF would read as syntax.
 */
#include "platform/ui/RtfWriter.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/ui/RichDocument.h"

namespace {

class TWriter {
public:
    explicit TWriter(const TRichDocument& D) : FDocument(D) {
        FColors.push_back(0);  // entry 0: the automatic colour
        for (const TRichParagraph& p : D.Paragraphs()) {
            for (const TRichRun& r : p.Runs) Collect(r.Format);
            Collect(p.EndFormat);
        }
    }

    AnsiString Write() {
        FOut.reserve(static_cast<size_t>(FDocument.Length()) * 11 / 10 + 256);
        FOut += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (size_t i = 0; i < FFonts.size(); ++i) {
            FOut += "{\\f" + IntToStr(static_cast<int>(i)) + "\\fnil\\fcharset" + IntToStr(FFonts[i].second) +
                    " ";
            Text(FFonts[i].first);
            FOut += ";}";
        }
        FOut += "}\r\n{\\colortbl ;";
        for (size_t i = 1; i < FColors.size(); ++i)
            FOut += "\\red" + IntToStr(GetRValue(FColors[i])) + "\\green" + IntToStr(GetGValue(FColors[i])) +
                    "\\blue" + IntToStr(GetBValue(FColors[i])) + ";";
        FOut += "}\r\n\\viewkind4\\uc1";
        for (const TRichParagraph& p : FDocument.Paragraphs()) Paragraph(p);
        FOut += "}\r\n";
        // Moves the finished text out of FOut, so a writer is good for one call of Write; WriteRtf
        // makes a new one each time.
        return std::move(FOut);
    }

private:
    // The tables list fonts and colours in the order the document first
    // uses them; each run finds its entry through an index of the table.
    void Collect(const TRichCharFormat& F) {
        std::pair<AnsiString, int> font{F.FaceName, F.Charset};
        if (FFontIndex.try_emplace(font, static_cast<int>(FFonts.size())).second)
            FFonts.push_back(std::move(font));
        if (!F.AutoColor) ColorIndex(F.Color);
        if (!F.AutoBackColor) ColorIndex(F.BackColor);
    }
    // Entry 0 is not in FColorIndex, so an explicit black (0) gets an entry of its own and is not
    // taken for the automatic colour.
    int ColorIndex(TColorRef C) {
        auto [it, added] = FColorIndex.try_emplace(C, static_cast<int>(FColors.size()));
        if (added) FColors.push_back(C);
        return it->second;
    }
    // The lookup throws for a font that Collect has not seen, so a format that Paragraph may write
    // must be collected in the constructor.
    int FontIndex(const TRichCharFormat& F) const {
        return FFontIndex.at(std::pair<AnsiString, int>{F.FaceName, F.Charset});
    }
    void Word(const char* W, int Value) {
        FOut += W;
        FOut += IntToStr(Value);
    }

    void Paragraph(const TRichParagraph& P) {
        const TRichParaFormat& f = P.Format;
        FOut += "\\pard";
        if (f.Numbering == rnBullet) FOut += "{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}";
        if (f.Alignment == raRight) FOut += "\\qr";
        if (f.Alignment == raCenter) FOut += "\\qc";
        if (f.Alignment == raJustify) FOut += "\\qj";
        // The reader's left indent holds every line but the first, which
        // stands First away from it.
        if (f.Offset != 0) Word("\\fi", -f.Offset);
        // With StartIndent 360 and Offset 360 this gives \fi-360 and \li720: the first line stands
        // at 360, the others at 720.
        if (f.StartIndent + f.Offset != 0) Word("\\li", f.StartIndent + f.Offset);
        if (f.RightIndent != 0) Word("\\ri", f.RightIndent);
        if (f.SpaceBefore != 0) Word("\\sb", f.SpaceBefore);
        if (f.SpaceAfter != 0) Word("\\sa", f.SpaceAfter);
        switch (f.LineSpacingRule) {
        case 1: FOut += "\\sl360\\slmult1"; break;
        case 2: FOut += "\\sl480\\slmult1"; break;
        case 3:
            if (f.LineSpacing > 0) Word("\\sl", f.LineSpacing), FOut += "\\slmult0";
            break;
        case 4:
            if (f.LineSpacing > 0) Word("\\sl", -f.LineSpacing), FOut += "\\slmult0";
            break;
        // Here 20 units make one line, and RTF counts 240 to the line: a spacing of 30 is written
        // as \sl360, one and a half lines.
        case 5:
            if (f.LineSpacing > 0) Word("\\sl", f.LineSpacing * 12), FOut += "\\slmult1";
            break;
        default: break;
        }
        for (int t : f.Tabs) Word("\\tx", t);
        int offset = 0;
        auto wide = P.Wide.begin();
        for (const TRichRun& r : P.Runs) {
            Format(r.Format);
            for (char c : r.Text) {
                if (wide != P.Wide.end() && wide->Offset == offset) {
                    // A 16-bit number, negative above 32767; "?" for readers without it.
                    Word("\\u", static_cast<int16_t>(wide->Code));
                    FOut += '?';
                    ++wide;
                } else {
                    Character(c);
                }
                ++offset;
            }
        }
        // A paragraph without text still names its font and size, so the blank line keeps its
        // height.
        if (P.Runs.empty()) Format(P.EndFormat);
        FOut += "\\par\r\n";
    }

    void Format(const TRichCharFormat& F) {
        FOut += "\\plain";
        Word("\\f", FontIndex(F));
        // RTF gives the size in half points: a Height of 240 becomes \fs24, which is 12 points. A
        // tiny height still gives 1.
        Word("\\fs", std::max(1, F.Height / 10));
        if (F.Bold) FOut += "\\b";
        if (F.Italic) FOut += "\\i";
        if (F.Underline) FOut += "\\ul";
        if (F.StrikeOut) FOut += "\\strike";
        if (!F.AutoColor) Word("\\cf", ColorIndex(F.Color));
        if (!F.AutoBackColor) Word("\\highlight", ColorIndex(F.BackColor));
        FOut += ' ';
    }

    void Text(const AnsiString& T) {
        for (char c : T) Character(c);
    }
    void Character(char c) {
        static const char hex[] = "0123456789abcdef";
        // As a signed char, a byte such as 0xE9 would be negative and index outside hex; unsigned,
        // it comes out as \'e9.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            FOut += '\\';
            FOut += c;
        } else if (c == '\t') {
            FOut += "\\tab ";
        } else if (u >= 0x80 || u < 0x20) {
            FOut += "\\'";
            FOut += hex[u >> 4];
            FOut += hex[u & 15];
        } else {
            FOut += c;
        }
    }

    const TRichDocument& FDocument;
    std::vector<std::pair<AnsiString, int>> FFonts;
    std::map<std::pair<AnsiString, int>, int> FFontIndex;
    std::vector<TColorRef> FColors;
    std::unordered_map<TColorRef, int> FColorIndex;
    AnsiString FOut;
};

}  // namespace

AnsiString WriteRtf(const TRichDocument& Document) { return TWriter(Document).Write(); }
