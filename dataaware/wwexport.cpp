/*
 * Turns the rows of a data grid into text with delimiters or fixed widths, HTML or SYLK, for a
 * file or the clipboard. Save picks the target, and Export wraps the run: it sets the busy flag,
 * holds the data set's place and puts both back afterwards. A TExportWriter lives for one run; it
 * asks which columns are wanted, writes a head, walks the records and closes the document. Its
 * pieces gather in one buffer that is emptied into a stream when there is one. A SYLK head is kept
 * apart until the last row, since fonts and the row count are known only then.
 */
#include "dataaware/wwexport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "dataaware/Wwdbcomb.h"
#include "dataaware/Wwdbgrid.h"
#include "dataaware/wwcheckbox.h"
#include "dataaware/wwgridhint.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwhistorylist.h"
#include "dataaware/wwpaintoptions.h"
#include "dataaware/wwradiogroup.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_ENUM(TwwGridExportType, "wwgetTxt", "wwgetHTML", "wwgetSYLK", "wwgetXML")
ZELMOR_IMPLEMENT_ENUM(TwwExportSaveOption, "esoShowHeader", "esoShowFooter", "esoDynamicColors",
                      "esoShowTitle", "esoDblQuoteFields", "esoSaveSelectedOnly", "esoAddControls",
                      "esoBestColFit", "esoShowRecordNo", "esoEmbedURL", "esoShowAlternating",
                      "esoTransparentGrid", "esoClipboard")
ZELMOR_IMPLEMENT_CLASS(TwwExportOptions, TPersistent)

void TwwExportOptions::DescribeProperties(TPropertyTable& T) {
    using C = TwwExportOptions;
    T.Property("ExportType", &C::ExportType, &C::SetExportType).Default(wwgetTxt);
    T.Property("Delimiter", &C::Delimiter, &C::SetDelimiter).Stored(&C::DelimiterStored);
    T.Property("FileName", &C::FileName, &C::SetFileName);
    T.Property("Options", &C::Options, &C::SetOptions)
        .Default(TwwExportSaveOptions{esoShowHeader, esoShowTitle, esoDblQuoteFields, esoShowAlternating});
    T.Property("TitleName", &C::TitleName, &C::SetTitleName);
    T.Property("HTMLBorderWidth", &C::HTMLBorderWidth, &C::SetHTMLBorderWidth).Default(1);
    T.Property("OutputWidthinTwips", &C::OutputWidthinTwips, &C::SetOutputWidthinTwips).Default(0);
}

// Copies the settings alone: the target keeps its own grid and its own busy flag. A source of
// another class goes to the base class.
void TwwExportOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwExportOptions*>(Source)) {
        FExportType = S->FExportType;
        FDelimiter = S->FDelimiter;
        FFileName = S->FFileName;
        FOptions = S->FOptions;
        FTitleName = S->FTitleName;
        FHTMLBorderWidth = S->FHTMLBorderWidth;
        FOutputWidthinTwips = S->FOutputWidthinTwips;
        return;
    }
    TPersistent::Assign(Source);
}

// A name that was set wins. In the designer the answer is empty, so no path of the design program
// shows up as a default. Otherwise it is the program's ini path with the extension changed, so
// "app.ini" gives "app.txt" for each export type.
AnsiString TwwExportOptions::EffectiveFileName() const {
    if (!FFileName.empty()) return FFileName;
    if (FGrid && FGrid->ComponentState().Contains(csDesigning)) return {};
    return ChangeFileExt(ProgramIniFileName(), ".txt");
}

// Doubles inner quotes and wraps the text, so a"b becomes "a""b". Empty text stays empty between
// delimiters, but in fixed-width text it becomes a pair of quotes, like the other cells there.
AnsiString TwwExportOptions::QuoteField(const AnsiString& Text) {
    if (!FOptions.Contains(esoDblQuoteFields)) return Text;
    if (Text.empty()) return FExportType == wwgetTxt && FDelimiter.empty() ? "\"\"" : "";
    return "\"" + StringReplace(Text, "\"", "\"\"", rfReplaceAll) + "\"";
}

// One pass over the source, so an ampersand written as part of an entity is not escaped again:
// "a<b&c" becomes "a&lt;b&amp;c". Bytes above 127 pass through as they are and rely on the charset
// named in the HTML head.
AnsiString HtmlEscape(std::string_view Text) {
    AnsiString Out;
    Out.reserve(Text.size());
    for (char Ch : Text) {
        switch (Ch) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        default: Out += Ch;
        }
    }
    return Out;
}

// Without a handler Accept keeps the value the caller gave it; Run passes true, so columns are
// exported unless a handler refuses them.
void TwwDBGrid::DoExportField(TField* Field, bool& Accept) {
    if (Assigned(OnExportField)) OnExportField(this, Field, Accept);
}

// The handler may replace the format that SylkHeader chose from the field type; without a handler
// that choice stands.
void TwwDBGrid::DoExportSYLKFormat(TField* Field, AnsiString& SYLKFormat) {
    if (Assigned(OnExportSYLKFormat)) OnExportSYLKFormat(this, Field, SYLKFormat);
}

// Wraps a document in the header and fragment marks of the Windows "HTML Format". Offsets count
// bytes from the start of the block, so the document must already be in its final encoding when it
// comes in.
std::string HtmlClipboardBlock(std::string_view Document) {
    static constexpr std::string_view Start = "<!--StartFragment-->", End = "<!--EndFragment-->";
    std::string Wrapped;
    Wrapped.reserve(Document.size() + 64);
    Wrapped.append(Start).append("\r\n").append(Document).append(End);
    auto Header = [](size_t A, size_t B, size_t C, size_t D) {
        char Buf[256];
        std::snprintf(Buf, sizeof Buf,
                      "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                      "EndFragment:%010zu\r\nStartSelection:%010zu\r\nEndSelection:%010zu\r\n",
                      A, B, C, D, C, D);
        return std::string(Buf);
    };
    // The header holds its own length in its offsets. Each number is padded to ten digits, so a
    // header made of zeros is as long as the real one and can be measured first.
    const size_t H = Header(0, 0, 0, 0).size();
    // For a document of 100 bytes: the header takes 157, the wrapped text 20 + 2 + 100 + 18 = 140.
    // EndHTML is then 297, StartFragment 177 and EndFragment 279, just before the end mark.
    std::string Block = Header(H, H + Wrapped.size(), H + Start.size(), H + Wrapped.size() - End.size());
    Block += Wrapped;
    // The closing zero is part of the block but not of EndHTML. PutOnClipboard sees it and adds no
    // second one.
    Block.push_back('\0');
    return Block;
}

namespace {

const char* AlignmentWord(TAlignment A) {
    return A == taRightJustify ? "right" : A == taCenter ? "center" : "left";
}
char AlignmentLetter(TAlignment A) { return A == taRightJustify ? 'R' : A == taCenter ? 'C' : 'L'; }

// ColorToRGB first turns system colours into real ones. A TColorRef keeps red in its low byte
// while HTML wants red first, so the bytes are written from low to high: 0x0000FF gives "FF0000".
AnsiString ColorDigits(TColor Color) {
    const TColorRef C = ColorToRGB(Color);
    char Buf[8];
    std::snprintf(Buf, sizeof Buf, "%02X%02X%02X", C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
    return Buf;
}
AnsiString ColorAttribute(TColor Color) { return "BGCOLOR=#" + ColorDigits(Color); }

AnsiString FontStyleAttribute(TFont* Font) {
    return "STYLE=\"font-family: " + HtmlEscape(Font->Name()) + ";font-size: " + IntToStr(Font->Size()) +
           " pt;color:#" + ColorDigits(Font->Color()) + ";\"";
}

// Expects text that is already escaped, as the tags are put around it unchanged. Italic ends up
// innermost: bold and italic give "<B><I>x</I></B>".
AnsiString InFontTags(TFont* Font, const AnsiString& Text) {
    AnsiString T = Text;
    const TFontStyles S = Font->Style();
    if (S.Contains(fsItalic)) T = "<I>" + T + "</I>";
    if (S.Contains(fsBold)) T = "<B>" + T + "</B>";
    if (S.Contains(fsUnderline)) T = "<U>" + T + "</U>";
    if (S.Contains(fsStrikeOut)) T = "<STRIKE>" + T + "</STRIKE>";
    return T;
}

// Compares just what FontStyleAttribute writes. Bold, italic and the other styles are left out
// because InFontTags writes them as tags on each cell.
bool SameFontLook(TFont* A, TFont* B) {
    return A->Name() == B->Name() && A->Size() == B->Size() && A->Color() == B->Color();
}

// The r-th "~" part (1-based) of a title; empty when missing or after an empty part.
AnsiString TitlePart(const AnsiString& Title, int R) {
    int Position = 1;
    AnsiString Part;
    for (int I = 1; I <= R; ++I) {
        // A negative Position means the title has run out. "Unit~Price" gives "Unit" for 1,
        // "Price" for 2 and an empty text for 3.
        if (Position < 0) return {};
        Part = NextToken(Title, "~", Position);
        if (Part.empty()) return {};
    }
    return Part;
}

// Text that is too long is returned whole, not cut, so data is kept at the price of pushing the
// rest of the line to the right.
AnsiString PadLeft(const AnsiString& Text, int Width) {
    return static_cast<int>(Text.size()) >= Width ? Text : AnsiString(Width - Text.size(), ' ') + Text;
}
AnsiString PadRight(const AnsiString& Text, int Width) {
    return static_cast<int>(Text.size()) >= Width ? Text : Text + AnsiString(Width - Text.size(), ' ');
}

AnsiString DoubleSemicolons(std::string_view Text) { return StringReplace(Text, ";", ";;", rfReplaceAll); }

// The text with every ";" doubled, cut to at most Limit bytes between two
// characters of the text: a pair is never parted, since a lone ";" would
// end the value there and make the rest of it fields of the record.
AnsiString DoubleSemicolonsWithin(std::string_view Text, size_t Limit) {
    AnsiString Out;
    for (char Ch : Text) {
        const size_t Size = Ch == ';' ? 2 : 1;
        // Stops at the first character that does not fit instead of trying shorter ones after it.
        // With a limit of 3, "ab;c" gives "ab": the pair would make 4 bytes, and "c" is not taken
        // in its place.
        if (Out.size() + Size > Limit) break;
        Out.append(Size, Ch);
    }
    return Out;
}

// 15 significant digits with "." as the decimal point.
AnsiString SylkNumber(double Value) {
    // Works on a copy, so the program's own settings stay untouched. Under a locale with a decimal
    // comma, 1.5 would otherwise come out as "1,5".
    TFormatSettings S = FormatSettings();
    S.DecimalSeparator = '.';
    return FloatToStrF(Value, ffGeneral, 15, 0, S);
}

// The types whose cells get a number format in SylkRow. For other types the format found in
// SylkHeader is listed but not put on the cells.
bool IsNumberFormatType(TFieldType T) {
    return T == ftFloat || T == ftCurrency || T == ftDate || T == ftTime || T == ftDateTime;
}

// One export of one grid: the working state lives while it runs.
class TExportWriter {
public:
    // With a Sink the export is written to it as it goes; without one it is
    // gathered and Run answers it. A SYLK head is whole only after the last
    // row (its font table and row count): with a Sink, the rows wait in
    // Rows, a stream of their own, and follow the head into the Sink at the
    // end.
    TExportWriter(TwwExportOptions* Options, TwwDBGrid* Grid, TStream* Sink, TStream* Rows)
        : O(Options), G(Grid), Opt(Options->Options()), Sink(Sink), Rows(Rows) {}
    AnsiString Run();

private:
    bool Has(TwwExportSaveOption X) const { return Opt.Contains(X); }
    int Mapped() const { return G->DataLink()->MappedCount(); }
    TField* FieldOf(int I) const { return G->DataLink()->MappedField(I); }
    TwwColumn* Col(int I) const { return G->ColumnAt(I); }
    // Data columns count from 0; the grid's own numbering also counts its indicator column, so
    // calls that take a grid column need this shift.
    int GridCol(int I) const { return I + G->IndicatorOffset(); }
    int TitleColumns() const { return Mapped() + (Has(esoShowRecordNo) ? 1 : 0); }
    // The grid columns of I's group: [First, Last] as data columns.
    void GroupOf(int I, int& First, int& Last);
    int ExportedIn(int First, int Last) const;
    AnsiString ControlName(TField* F, AnsiString& Kind);

    void TextHeader();
    void TextRow();
    void HtmlHead();
    void HtmlRow();
    AnsiString HtmlCellText(int I, TField* F);
    void SylkHeader();
    void SylkTitles();
    void SylkRow();
    AnsiString SylkValue(TField* F, const AnsiString& Text);
    int FontNumber(TFont* Font);
    void SylkFinish();
    // Hands what was made to the sink (SYLK rows to Rows): at the end, or
    // once a piece of some size has gathered.
    void Flush(bool Final);

    TwwExportOptions* O;
    TwwDBGrid* G;
    TwwExportSaveOptions Opt;
    TStream* Sink;
    TStream* Rows;
    // One flag per data column, filled by Run before anything is written. Heads, rows and footers
    // all skip by it, which keeps their cells in line.
    std::vector<bool> Exported;
    // Pixels of the accepted columns, each with 5 added; HtmlRow scales column widths against it.
    int TotalWidth = 0;
    // For each data column, the position of its format in the list that SylkHeader writes.
    std::vector<int> SylkFormats;
    // Font definitions in the order they were first met. The position is the font's number in the
    // cells, so entries must not be moved or removed during a run.
    std::vector<AnsiString> Fonts;
    // The record number shown, starting at 1. In a selection it counts the selected rows, not
    // their place in the table.
    int Counter = 0;
    // Rows made so far; SylkFinish needs it for the bounds.
    int Written = 0;
    // Output not yet handed on. Without a stream it grows to the whole document.
    AnsiString Out;
    // The SYLK head, and where its bounds record stands in it.
    AnsiString SylkHead;
    size_t Bounds = 0;
};

void TExportWriter::GroupOf(int I, int& First, int& Last) {
    TRect R;
    G->GetGroupHeaderRect(GridCol(I), 0, R, false, First, Last);
    First -= G->IndicatorOffset();
    Last -= G->IndicatorOffset();
    // The clamp keeps both ends within the data columns, as callers use them directly as indexes
    // into Exported.
    First = std::max(First, 0);
    Last = std::min(Last, Mapped() - 1);
}

int TExportWriter::ExportedIn(int First, int Last) const {
    int N = 0;
    for (int J = First; J <= Last; ++J) N += Exported[J] ? 1 : 0;
    return N;
}

// The control a "CustomEdit" line names, with the line's kind.
AnsiString TExportWriter::ControlName(TField* F, AnsiString& Kind) {
    AnsiString Params;
    G->GetFieldControlType(F->FieldName(), Kind, Params);
    // NextToken starts at position 1 and yields the first part of Params, the control's name. Kind
    // is filled by the call above and must be tested by the caller, since Params has another
    // meaning for other kinds.
    int Position = 1;
    return NextToken(Params, ";", Position);
}

// Columns are settled first because heads and widths depend on them. The walk moves the data set's
// cursor and does not put it back; Export does that. With a stream the answer is empty, since
// everything has been written out by then.
AnsiString TExportWriter::Run() {
    const int N = Mapped();
    Exported.assign(N, false);
    SylkFormats.assign(N, 0);
    for (int I = 0; I < N; ++I) {
        bool Accept = true;
        G->DoExportField(FieldOf(I), Accept);
        Exported[I] = Accept;
        if (Accept) TotalWidth += G->ColWidths(GridCol(I)) + 5;
    }
    const TwwGridExportType Type = O->ExportType();
    if (Type == wwgetTxt && Has(esoShowHeader)) TextHeader();
    if (Type == wwgetHTML) HtmlHead();
    if (Type == wwgetSYLK) {
        SylkHeader();
        // The head moves aside and leaves Out empty, so from here on Out holds rows alone and can
        // be flushed without it.
        SylkHead.swap(Out);
    }
    TDataSet* DS = G->DataLink()->DataSet();
    auto MakeRow = [&] {
        if (Type == wwgetTxt) TextRow();
        else if (Type == wwgetHTML) HtmlRow();
        else SylkRow();
        ++Written;
        Flush(false);
        // Paint only: input waits until the export has ended.
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(Msg);
    };
    if (Has(esoSaveSelectedOnly)) {
        // Sorted before the list is copied, so the rows follow the sorted order, and a handler
        // that changes the selection during the run does not disturb the loop.
        G->SortSelectedBookmarks();
        const std::vector<TBookmark> List = G->SelectedList();
        for (size_t K = 0; K < List.size(); ++K) {
            Counter = static_cast<int>(K) + 1;
            DS->GotoBookmark(List[K]);
            MakeRow();
        }
        // With nothing selected HTML gets a line that says so; text and SYLK end up with their
        // heads alone.
        if (List.empty() && Type == wwgetHTML)
            Out += "<TR BGCOLOR=#" + ColorDigits(G->TitleColor()) +
                   "><TH colspan=" + IntToStr(TitleColumns()) +
                   " scope=colgroup>No Records Selected</TH></TR>\r\n";
    } else {
        DS->First();
        while (!DS->Eof()) {
            ++Counter;
            MakeRow();
            DS->Next();
        }
    }
    if (Type == wwgetHTML) Out += "</TBODY>\r\n</BODY>\r\n</TABLE>\r\n</HTML>\r\n";
    // SylkFinish does its own last flush, because the rows must reach their stream before the head
    // is written.
    if (Type == wwgetSYLK) SylkFinish();
    else Flush(true);
    return Out;
}

void TExportWriter::Flush(bool Final) {
    static constexpr size_t Piece = 64 * 1024;
    TStream* To = O->ExportType() == wwgetSYLK ? Rows : Sink;
    // Without a stream everything stays in Out for Run to return. With one, a piece goes out once
    // it has reached 65536 bytes, so a long export does not have to fit in memory.
    if (!To || (!Final && Out.size() < Piece)) return;
    To->WriteBuffer(Out.data(), static_cast<int64_t>(Out.size()));
    Out.clear();
}

// --- text ---

void TExportWriter::TextHeader() {
    // An empty delimiter asks for columns of fixed width with a blank between them.
    const bool Fixed = O->Delimiter().empty();
    const int Q = Has(esoDblQuoteFields) ? 2 : 0;
    AnsiString Line;
    bool First = true;
    if (Has(esoShowRecordNo)) {
        if (Fixed) Line += PadLeft("#", 8);
        else Line += O->QuoteField("#");
        First = false;
    }
    for (int I = 0; I < Mapped(); ++I) {
        if (!Exported[I]) continue;
        if (!First) Line += Fixed ? AnsiString(" ") : O->Delimiter();
        First = false;
        // "~" marks a line break in a grid title; the text header is a single line, so it becomes
        // a blank.
        const AnsiString Title = O->QuoteField(ReplaceChar(Col(I)->DisplayLabel(), '~', ' '));
        if (!Fixed) {
            Line += Title;
            continue;
        }
        TField* F = FieldOf(I);
        // The two quote characters are added to the width, so a quoted value of full display width
        // still fits: 10 becomes 12.
        const int Width = Col(I)->DisplayWidth() + Q;
        Line += F && F->Alignment() == taLeftJustify ? PadRight(Title, Width) : PadLeft(Title, Width);
    }
    Out += Line + "\r\n";
}

void TExportWriter::TextRow() {
    const bool Fixed = O->Delimiter().empty();
    const int Q = Has(esoDblQuoteFields) ? 2 : 0;
    AnsiString Line;
    bool First = true;
    if (Has(esoShowRecordNo)) {
        const AnsiString No = O->QuoteField(IntToStr(Counter));
        Line += Fixed ? PadLeft(No, 8) : No;
        First = false;
    }
    for (int I = 0; I < Mapped(); ++I) {
        if (!Exported[I]) continue;
        if (!First) Line += Fixed ? AnsiString(" ") : O->Delimiter();
        First = false;
        const AnsiString Text = O->QuoteField(G->GetCellDisplayText(I));
        if (!Fixed) {
            Line += Text;
            continue;
        }
        TField* F = FieldOf(I);
        // The title is measured with the same "~" replacement as in TextHeader; both must change
        // together or the columns drift apart.
        const int Title = static_cast<int>(ReplaceChar(Col(I)->DisplayLabel(), '~', ' ').size());
        // TextHeader does not cut a long title, so rows must be at least as wide. With a display
        // width of 4, quotes and the title "Quantity", the header cell is 10 wide and so are the
        // rows: max(4 + 2, 8 + 2).
        const int Width = std::max(Col(I)->DisplayWidth() + Q, Title + Q);
        Line += F && F->Alignment() == taLeftJustify ? PadRight(Text, Width) : PadLeft(Text, Width);
    }
    Out += Line + "\r\n";
}

// --- HTML ---

void TExportWriter::HtmlHead() {
    // Writes everything up to the opening of TBODY; HtmlRow adds the rows and Run the closing
    // tags. The footer comes before the rows, and the browser places TFOOT below them.
    TFont* TitleFont = G->TitleFont();
    Out += "<HTML>\r\n<HEAD>\r\n";
    // Save looks for this exact charset text to change it for the clipboard, so the wording must
    // match there.
    Out += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n";
    Out += "<TITLE>" + HtmlEscape(O->EffectiveFileName()) + "</TITLE>\r\n";
    Out += "</HEAD>\r\n<BODY>\r\n";
    Out += "<TABLE ALIGN=Center BORDER=\"" + IntToStr(O->HTMLBorderWidth()) +
           "\" CELLPADDING=\"1\" CELLSPACING=\"0\"" +
           (G->BiDiMode() != bdLeftToRight ? " dir=\"RTL\"" : " dir=\"LTR\"");
    Out += Has(esoTransparentGrid) ? AnsiString(">") : " " + ColorAttribute(G->Color()) + ">";
    Out += "\r\n<THEAD>\r\n";
    if (Has(esoShowHeader) && Has(esoShowTitle))
        Out += "<TR " + FontStyleAttribute(TitleFont) + " " + ColorAttribute(G->TitleColor()) +
               ">\r\n<TH colspan=\"" + IntToStr(TitleColumns()) + "\" scope=\"colgroup\">" +
               HtmlEscape(O->TitleName()) + "</TH>\r\n</TR>\r\n";
    if (Has(esoShowHeader)) {
        const AnsiString RowStart =
            "<TR " + FontStyleAttribute(TitleFont) + " ALIGN=" + AlignmentWord(G->TitleAlignment()) + ">\r\n";
        // Two heading rows are built side by side. First takes group captions and the titles of
        // ungrouped columns, which span both rows; Second takes the titles of the columns inside
        // groups.
        AnsiString First = RowStart, Second = RowStart;
        bool Grouped = false;
        if (Has(esoShowRecordNo))
            First += "<TD ALIGN=\"CENTER\" " + FontStyleAttribute(TitleFont) + " SCOPE=\"col\" bgcolor=#" +
                     ColorDigits(G->TitleColor()) + " RowSpan=\"2\">" + InFontTags(TitleFont, "#") +
                     "</TD>\r\n";
        for (int I = 0; I < Mapped(); ++I) {
            // Font and brush are made afresh for each column, so what a handler changes for one
            // does not leak into the next.
            TFont Font;
            Font.Assign(TitleFont);
            TBrush Brush;
            Brush.SetColor(G->TitleColor());
            TAlignment Alignment = G->TitleAlignment();
            const AnsiString Group = Col(I)->GroupName();
            if (Has(esoDynamicColors))
                G->DoCalcTitleAttributes(Group.empty() ? Col(I)->FieldName() : Group, &Font, Alignment,
                                         &Brush);
            // The row already carries the title font, so a cell repeats the style only where a
            // handler has changed it.
            const AnsiString Extra =
                SameFontLook(&Font, TitleFont) ? AnsiString() : " " + FontStyleAttribute(&Font);
            // Escaped before "~" is replaced; the other way round the "<BR>" tags would be escaped
            // and shown as text.
            const AnsiString Title =
                StringReplace(HtmlEscape(Col(I)->DisplayLabel()), "~", "<BR>", rfReplaceAll);
            if (!Group.empty()) {
                int Lo, Hi;
                GroupOf(I, Lo, Hi);
                // The span must equal the number of cells that go into Second. A group over
                // columns 2 to 4 with column 3 refused spans 2; a group with no accepted column
                // gets no caption.
                const int N = ExportedIn(Lo, Hi);
                if (N > 0) {
                    First += "<TD" + Extra + " SCOPE=\"col\" bgcolor=#" + ColorDigits(Brush.Color()) +
                             " ALIGN=CENTER ColSpan=\"" + IntToStr(N) + "\">" +
                             InFontTags(&Font, HtmlEscape(Group)) + "</TD>\r\n";
                    Grouped = true;
                }
                for (int J = Lo; J <= Hi; ++J) {
                    if (!Exported[J]) continue;
                    TFont F2;
                    F2.Assign(TitleFont);
                    TBrush B2;
                    B2.SetColor(G->TitleColor());
                    TAlignment A2 = G->TitleAlignment();
                    if (Has(esoDynamicColors)) G->DoCalcTitleAttributes(Col(J)->FieldName(), &F2, A2, &B2);
                    const AnsiString X2 =
                        SameFontLook(&F2, TitleFont) ? AnsiString() : " " + FontStyleAttribute(&F2);
                    const AnsiString T2 =
                        StringReplace(HtmlEscape(Col(J)->DisplayLabel()), "~", "<BR>", rfReplaceAll);
                    Second += "<TD" + X2 + " ALIGN=\"" + AlignmentWord(A2) + "\" SCOPE=\"col\" bgcolor=#" +
                              ColorDigits(B2.Color()) + " >" + InFontTags(&F2, T2) + "</TD>\r\n";
                }
                // The whole group is done, so the loop goes on behind it: with Hi at 4 the next
                // column is 5. Hi must not lie before I, or the loop would not advance.
                I = Hi;
                continue;
            }
            if (!Exported[I]) continue;
            First += "<TD" + Extra + " ALIGN=\"" + AlignmentWord(Alignment) + "\" SCOPE=\"col\" bgcolor=#" +
                     ColorDigits(Brush.Color()) + " RowSpan=\"2\">" + InFontTags(&Font, Title) + "</TD>\r\n";
        }
        Out += First + "</TR>\r\n";
        // Without groups Second holds no cells, but the titles above span two rows, so an empty
        // row stands in for it.
        Out += Grouped ? Second + "</TR>\r\n" : AnsiString("<TR></TR>\r\n");
    }
    Out += "</THEAD>\r\n";
    if (Has(esoShowFooter) && G->Options().Contains(dgShowFooter)) {
        Out += "<TFOOT " + FontStyleAttribute(TitleFont) + " " + ColorAttribute(G->FooterColor()) + ">\r\n";
        if (Has(esoShowRecordNo)) Out += "<TD>&nbsp;</TD>\r\n";
        for (int I = 0; I < Mapped(); ++I) {
            if (!Exported[I]) continue;
            const AnsiString Footer = Col(I)->FooterValue();
            TField* F = FieldOf(I);
            // A blank cell is still written, as leaving it out would shift the later footers to
            // the left.
            if (Footer.empty()) Out += "<TD>&nbsp;</TD>\r\n";
            else
                Out += "<TD ALIGN=" + AnsiString(AlignmentWord(F ? F->Alignment() : taLeftJustify)) + " " +
                       FontStyleAttribute(G->Font()) + " " + ColorAttribute(G->FooterCellColor()) + ">" +
                       HtmlEscape(Footer) + "</TD>\r\n";
        }
        Out += "</TFOOT>\r\n";
    }
    Out += "<TBODY>\r\n";
}

// The cell's content: a control's form element, a link or the escaped text.
AnsiString TExportWriter::HtmlCellText(int I, TField* F) {
    // Trailing blanks and control characters are dropped before comparing and writing. The cast to
    // unsigned matters: bytes above 127 could otherwise count as negative and be stripped as
    // blanks.
    AnsiString Text = G->GetCellDisplayText(I);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.pop_back();
    AnsiString Kind, Params;
    if (F) G->GetFieldControlType(F->FieldName(), Kind, Params);
    static const AnsiString Checked = "<input align=\"middle\" type=\"checkbox\" checked >";
    static const AnsiString Unchecked = "<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >";
    if (Has(esoAddControls) && F) {
        if (Kind == "CheckBox") {
            int Position = 1;
            // Params begins with the value that means checked. The comparison is exact here, while
            // the TwwCheckBox case below ignores case.
            return Text == NextToken(Params, ";", Position) ? Checked : Unchecked;
        }
        if (Kind == "CustomEdit") {
            int Position = 1;
            // If the control is none of the three types handled below, the cell falls through to
            // plain text.
            TWinControl* Control = G->FindCellControl(NextToken(Params, ";", Position));
            if (auto* Group = dynamic_cast<TwwRadioGroup*>(Control)) {
                AnsiString Html;
                for (int K = 0; K < Group->Items()->Count(); ++K) {
                    AnsiString Value, Caption;
                    Group->GetItemValue(K, Value);
                    Group->GetItemCaptionForValue(Value, Caption);
                    // The record number in the name keeps the rows apart: browsers allow one
                    // choice per name, so a shared name would let the button of one row clear that
                    // of another.
                    Html += "<input align=\"middle\" type=\"radio\" value=\"" + HtmlEscape(Value) +
                            "\" name=\"radio" + IntToStr(Counter) + "\"" +
                            (SameText(Text, Caption) ? " checked" : "") + ">" +
                            HtmlEscape(Group->Items()->Strings(K)) + "<BR>\r\n";
                }
                return Html;
            }
            if (auto* Box = dynamic_cast<TwwCheckBox*>(Control))
                return SameText(Text, Box->ValueChecked()) ? Checked : Unchecked;
            if (auto* Combo = dynamic_cast<TwwDBComboBox*>(Control)) {
                AnsiString Html = "<Select Name=\"wwCombo" + IntToStr(Counter) + "\">\r\n";
                for (int K = 0; K < Combo->Items()->Count(); ++K) {
                    const AnsiString Item = Combo->Items()->Strings(K);
                    AnsiString Shown = Item, Value = Item;
                    // A mapped list keeps the shown text and the stored value in one item, parted
                    // by a tab: "Red\t1" shows Red with the value 1. If no second part is left,
                    // the value is empty. The cell is matched against the shown text.
                    if (Combo->MapList()) {
                        int Position = 1;
                        Shown = NextToken(Item, "\t", Position);
                        Value = Position > 0 ? NextToken(Item, "\t", Position) : AnsiString();
                    }
                    Html += "<Option Value=\"" + HtmlEscape(Value) + "\"" +
                            (SameText(Text, Shown) ? " selected" : "") + ">" + HtmlEscape(Shown) + "\r\n";
                }
                return Html + "</Select>\r\n";
            }
        }
    }
    // Comes after the controls, so an empty cell with a control still shows it. The blank keeps an
    // empty cell from collapsing.
    if (Text.empty()) return "&nbsp;";
    AnsiString Html = HtmlEscape(Text);
    if (Has(esoEmbedURL) && Kind == "URL-Link" && F) {
        AnsiString Display, Address;
        // The link is split from the stored field value, while the visible text is the grid's
        // display text. WithMailTo is applied just when both parts are the same text, that is,
        // when no separate address was given.
        G->SplitURLLink(F->AsString(), Display, Address);
        if (SameText(Display, Address)) Address = WithMailTo(Address);
        Html = "<A href=\"" + HtmlEscape(Address) + "\">" + Html + "</A>";
    }
    return StringReplace(Html, "\r\n", "<BR>", rfReplaceAll);
}

void TExportWriter::HtmlRow() {
    TFont* GridFont = G->Font();
    Out += "<TR VALIGN=\"TOP\" " + FontStyleAttribute(GridFont) + ">\r\n";
    if (Has(esoShowRecordNo))
        Out += "<TD WIDTH=\"0*\" NOWRAP ALIGN=\"right\" scope=\"row\" " + FontStyleAttribute(G->TitleFont()) +
               " " + ColorAttribute(G->TitleColor()) + ">" + IntToStr(Counter) + "</TD>\r\n";
    // A twip is 1/1440 inch. With 960 pixels in total at 96 per inch the grid is 10 inches or
    // 14400 twips wide; a wanted width of 7200 gives 0.5, so a column of 100 pixels is written as
    // 50. The test on TotalWidth avoids a division by zero.
    double Scale = 1;
    if (O->OutputWidthinTwips() != 0 && TotalWidth > 0)
        Scale = O->OutputWidthinTwips() / (static_cast<double>(TotalWidth) / Screen->PixelsPerInch() * 1440);
    for (int I = 0; I < Mapped(); ++I) {
        if (!Exported[I]) continue;
        TField* F = FieldOf(I);
        const AnsiString Text = HtmlCellText(I, F);
        TFont Font;
        Font.Assign(GridFont);
        TBrush Brush;
        Brush.SetColor(G->Color());
        // Later steps win: the grid's colour first, then the alternating colour on records 2, 4
        // and so on, and last the handler, which sees the colour chosen so far.
        if (Has(esoShowAlternating) && Counter % 2 == 0 && G->PaintOptions()->AlternatingRowColor() != clNone)
            Brush.SetColor(G->PaintOptions()->AlternatingRowColor());
        if (Has(esoDynamicColors)) G->DoCalcCellColors(F, TGridDrawState{}, false, &Font, &Brush);
        AnsiString Kind, Params;
        if (F) G->GetFieldControlType(F->FieldName(), Kind, Params);
        AnsiString Cell = "<TD NOWRAP";
        if (Kind != "CheckBox")
            Cell += " ALIGN=\"" + AnsiString(AlignmentWord(F ? F->Alignment() : taLeftJustify)) + "\"";
        if (!SameFontLook(&Font, GridFont)) Cell += " " + FontStyleAttribute(&Font);
        // The table carries the grid's colour, so a cell names its own only when it differs.
        if (Brush.Color() != G->Color()) Cell += " " + ColorAttribute(Brush.Color());
        const int Pixels = G->ColWidths(GridCol(I));
        const bool Wide =
            Kind == "RichEdit" || (F && (F->DataType() == ftMemo || F->DataType() == ftOraClob) &&
                                   G->MemoAttributes().Contains(mGridShow));
        // Scaling applies only without the best fit. With it, long-text columns keep their pixel
        // width and the others get "0*", which leaves the width to their content.
        if (!Has(esoBestColFit))
            Cell += " WIDTH=\"" + IntToStr(static_cast<int>(Pixels * Scale)) + "\" SCOPE=\"row\">";
        else if (Wide) Cell += " WIDTH=\"" + IntToStr(Pixels) + "\" SCOPE=\"row\">";
        else Cell += " WIDTH=\"0*\" SCOPE=\"row\">";
        Out += Cell + InFontTags(&Font, Text) + "</TD>\r\n";
    }
    Out += "</TR>\r\n";
}

// --- SYLK ---

int TExportWriter::FontNumber(TFont* Font) {
    // The whole definition serves as the key. Arial 10 in bold italic gives "P;FArial;M200;SBI".
    // The style letters come in a fixed order, so equal fonts give equal strings; colour is not
    // part of it.
    AnsiString D = "P;F" + DoubleSemicolons(Font->Name()) + ";M" + IntToStr(Font->Size() * 20);
    bool Any = false;
    auto Letter = [&](char L) {
        D += Any ? AnsiString(1, L) : AnsiString(";S") + L;
        Any = true;
    };
    const TFontStyles S = Font->Style();
    if (S.Contains(fsBold)) Letter('B');
    if (S.Contains(fsItalic)) Letter('I');
    if (S.Contains(fsUnderline)) Letter('U');
    if (S.Contains(fsStrikeOut)) Letter('S');
    // A known font gets its old number and a new one is appended, so numbers already written into
    // rows stay valid.
    const auto It = std::find(Fonts.begin(), Fonts.end(), D);
    if (It != Fonts.end()) return static_cast<int>(It - Fonts.begin());
    Fonts.push_back(D);
    return static_cast<int>(Fonts.size()) - 1;
}

void TExportWriter::SylkHeader() {
    // The order matters: the title font takes number 0 and the grid font 1, or 0 as well if they
    // are equal. SylkTitles and SylkRow write these numbers directly.
    FontNumber(G->TitleFont());
    FontNumber(G->Font());
    Out += "ID;PW2W 3000;N;E\r\n";
    // "General" is put in first and so has number 0, the value SylkFormats starts with.
    std::vector<AnsiString> Formats{"General"};
    for (int I = 0; I < Mapped(); ++I) {
        TField* F = FieldOf(I);
        const TFieldType T = F ? F->DataType() : ftUnknown;
        AnsiString Format = T == ftCurrency   ? "\"$\"#,##0.00_);;[Red]\\(\"$\"#,##0.00\\)"
                            : T == ftDate     ? "m/d/yyyy"
                            : T == ftTime     ? "h:mm\\ AM/PM"
                            : T == ftDateTime ? "m/d/yyyy\\ h:mm\\ AM/PM"
                                              : "General";
        G->DoExportSYLKFormat(F, Format);
        // Equal formats share an entry: two currency columns and a date give General 0, currency
        // 1, date 2. Refused columns are asked too, which costs at most an unused entry.
        auto It = std::find(Formats.begin(), Formats.end(), Format);
        if (It == Formats.end()) It = Formats.insert(Formats.end(), Format);
        SylkFormats[I] = static_cast<int>(It - Formats.begin());
    }
    for (const AnsiString& Format : Formats) Out += "P;P" + Format + "\r\n";
    // Marks the place of a provisional bounds record. SylkFinish finds the end of that line by its
    // line break and puts the fonts and the real bounds there.
    Bounds = Out.size();
    Out += "B;Y;X" + IntToStr(TitleColumns()) + "\r\n";
    Out += "F;G;M255\r\n";
    int K = 0;
    // Sheet columns count from 1. Record numbers take the first, so the data then starts in column
    // 2.
    if (Has(esoShowRecordNo)) Out += "F;W1 1 10\r\n", K = 1;
    for (int I = 0; I < Mapped(); ++I) {
        if (!Exported[I]) continue;
        ++K;
        TField* F = FieldOf(I);
        const int Width = Has(esoBestColFit) && F ? F->DisplayWidth() : Col(I)->DisplayWidth();
        Out += "F;W" + IntToStr(K) + " " + IntToStr(K) + " " + IntToStr(Width) + "\r\n";
    }
    if (Has(esoShowHeader)) SylkTitles();
    Out += "\r\n";
}

void TExportWriter::SylkTitles() {
    const int L = G->TitleLines(), H = L / 2;
    const AnsiString Y1 = ";Y";
    for (int R = 1; R <= L; ++R) {
        int X = 0;
        if (Has(esoShowRecordNo)) {
            X = 1;
            if (R == 1) Out += "F;SLRTM0;FG0C;Y1;X1\r\nC;K\"#\"\r\n";
            else Out += "F;SLRBM0;FG0C;Y" + IntToStr(R) + ";X1\r\n";
        }
        // Reads the current R and X by reference, so X must be advanced before each call. Part is
        // the "~" part to show, which differs from R below a group caption.
        auto OwnTitle = [&](int I, int Part, bool Top) {
            TFont Font;
            Font.Assign(G->TitleFont());
            TBrush Brush;
            Brush.SetColor(G->TitleColor());
            TAlignment Alignment = G->TitleAlignment();
            if (Has(esoDynamicColors))
                G->DoCalcTitleAttributes(Col(I)->FieldName(), &Font, Alignment, &Brush);
            // The F record sets the row and column, and the C record after it names none and lands
            // on the same cell. The two must stay together in this order.
            Out += AnsiString("F;SLR") + (Top ? "T" : "") + (R == L ? "B" : "") + "M" +
                   IntToStr(FontNumber(&Font)) + ";FG0" + AlignmentLetter(Alignment) + ";Y" + IntToStr(R) +
                   ";X" + IntToStr(X) + "\r\n";
            const AnsiString Text = DoubleSemicolons(TitlePart(Col(I)->DisplayLabel(), Part));
            if (!Text.empty()) Out += "C;K\"" + Text + "\"\r\n";
        };
        for (int I = 0; I < Mapped(); ++I) {
            const AnsiString Group = Col(I)->GroupName();
            if (Group.empty()) {
                if (!Exported[I]) continue;
                ++X;
                OwnTitle(I, R, R == 1);
                continue;
            }
            int Lo, Hi;
            GroupOf(I, Lo, Hi);
            // The test for R > 1 covers a single title line: H is then 0, and without it the line
            // would go to the column titles instead of the group caption.
            if (R > 1 && R > H) {
                for (int J = Lo; J <= Hi; ++J) {
                    if (!Exported[J]) continue;
                    ++X;
                    OwnTitle(J, R - H, R - 1 <= H);
                }
            } else if (ExportedIn(Lo, Hi) > 0) {
                bool FirstOfGroup = true;
                // The bottom border closes the caption area on its last line, line H.
                const AnsiString B = R > 1 && R >= H ? "B" : "";
                for (int J = Lo; J <= Hi; ++J) {
                    if (!Exported[J]) continue;
                    ++X;
                    if (FirstOfGroup) {
                        Out += R == 1 ? "F;SLTM0;FG0C;Y1;X" + IntToStr(X) + "\r\n"
                                      : "F;SL" + B + "M0;FG0C;Y" + IntToStr(R) + ";X" + IntToStr(X) + "\r\n";
                        Out += "C;K\"" + DoubleSemicolons(TitlePart(Group, R)) + "\"\r\n";
                    } else {
                        // The row is left out after the first line because the group's first cell
                        // has already set it; only the column moves on.
                        Out += (R == 1 ? AnsiString("F;STM0;FG0C;X") : "F;S" + B + "M0;FG0C;X") +
                               IntToStr(X) + "\r\n";
                        Out += "C;K\"\"\r\n";
                    }
                    FirstOfGroup = false;
                }
            }
            // Skips the group's other columns, as in HtmlHead. X has already been advanced for
            // each exported one.
            I = Hi;
        }
    }
}

AnsiString TExportWriter::SylkValue(TField* F, const AnsiString& Text) {
    auto Quoted = [](const AnsiString& T) { return "\"" + T + "\""; };
    // F must not be null; SylkRow sees to that. A null value is caught before the type tests,
    // since reading it as a number would turn it into a figure.
    if (F->IsNull()) return "C;K\"\"";
    const TFieldType T = F->DataType();
    if (IsIntegerFieldType(T)) {
        AnsiString Kind;
        // ControlName fills Kind during this call, so the test on Kind has to follow it. For an
        // auto-increment field no control is looked up and the value is written as a plain number.
        TWinControl* Control = T == ftAutoInc ? nullptr : G->FindCellControl(ControlName(F, Kind));
        if (Kind != "CustomEdit") Control = nullptr;
        if (auto* Combo = dynamic_cast<TwwDBComboBox*>(Control)) {
            // With controls exported a mapped combo box gives its shown text in quotes, otherwise
            // the stored number. The check box and the radio group below follow the same rule.
            if (Combo->MapList() && Has(esoAddControls)) return "C;K" + Quoted(DoubleSemicolons(Text));
            return "C;K" + IntToStr(F->AsInteger());
        }
        if (auto* Box = dynamic_cast<TwwCheckBox*>(Control)) {
            if (!Has(esoAddControls)) return "C;K" + IntToStr(F->AsInteger());
            return "C;K" + Quoted(DoubleSemicolons(F->AsInteger() == 1 ? Box->DisplayValueChecked()
                                                                       : Box->DisplayValueUnchecked()));
        }
        if (dynamic_cast<TwwRadioGroup*>(Control))
            return Has(esoAddControls) ? "C;K" + Quoted(DoubleSemicolons(Text))
                                       : "C;K" + IntToStr(F->AsInteger());
        return "C;K" + DoubleSemicolons(Text);
    }
    if (T == ftBoolean) return AnsiString("C;K") + (F->AsBoolean() ? "\"TRUE\"" : "\"FALSE\"");
    // Taken from the field's value, not the display text, so no digits are lost to the display
    // format. Dates go out as day numbers, and the cell's format makes them readable.
    if (T == ftFloat || T == ftCurrency || T == ftDateTime) return "C;K" + SylkNumber(F->AsFloat());
    if (T == ftTime) {
        const double V = F->AsDateTime();
        // Keeps the part of a day alone: 45000.75 becomes 0.75, which is 18:00.
        return "C;K" + SylkNumber(V - std::trunc(V));
    }
    if (T == ftDate) return "C;K" + IntToStr(static_cast<int>(std::trunc(F->AsDateTime())));
    // A line break would end the record: a lone CR or LF becomes a blank too.
    AnsiString S = StringReplace(Text, "\r\n", " ", rfReplaceAll);
    std::replace(S.begin(), S.end(), '\r', ' ');
    std::replace(S.begin(), S.end(), '\n', ' ');
    // The limit counts the doubled semicolons as well, so it is applied while doubling; cutting
    // afterwards could split a pair.
    S = DoubleSemicolonsWithin(S, 255);
    return S.empty() ? AnsiString("C;K\"\"") : "C;K" + Quoted(S);
}

void TExportWriter::SylkRow() {
    // Records stand below the title lines: with 3 lines, record 1 goes to row 4.
    const int Y = Counter + (Has(esoShowHeader) ? G->TitleLines() : 0);
    const AnsiString YX = ";Y" + IntToStr(Y) + ";X";
    int X = 0;
    if (Has(esoShowRecordNo)) {
        TFont* A = G->TitleFont();
        TFont* B = G->Font();
        // The same three properties make up the key in FontNumber, so this tells whether the grid
        // font got number 0 or 1 in SylkHeader.
        const bool Same = A->Name() == B->Name() && A->Size() == B->Size() && A->Style() == B->Style();
        Out += AnsiString(Same ? "F;SLRTBM0;FG0L" : "F;SLRTBM1;FG0L") + YX + "1\r\nC;K" + IntToStr(Counter) +
               "\r\n";
        X = 1;
    }
    for (int I = 0; I < Mapped(); ++I) {
        if (!Exported[I]) continue;
        ++X;
        TField* F = FieldOf(I);
        TFont Font;
        Font.Assign(G->Font());
        TBrush Brush;
        Brush.SetColor(G->Color());
        if (Has(esoDynamicColors)) G->DoCalcCellColors(F, TGridDrawState{}, false, &Font, &Brush);
        // A handler's font may be new here and join the table while rows are being written, which
        // is why the head has to wait.
        const int M = FontNumber(&Font);
        const char A = AlignmentLetter(F ? F->Alignment() : taLeftJustify);
        if (F && IsNumberFormatType(F->DataType()))
            Out += "F;P" + IntToStr(SylkFormats[I]) + ";SLTRBM" + IntToStr(M) + ";FG0" + A + YX +
                   IntToStr(X) + "\r\n";
        else Out += "F;SLTRBM" + IntToStr(M) + ";FG0" + A + YX + IntToStr(X) + "\r\n";
        Out += (F ? SylkValue(F, G->GetCellDisplayText(I)) : AnsiString("C;K\"\"")) + "\r\n";
    }
}

// The head takes the font table and the bounds, and the rows follow it.
void TExportWriter::SylkFinish() {
    // The E record ends the file and belongs behind the last row, so it is added before the final
    // flush.
    Out += "E";
    const size_t End = SylkHead.find("\r\n", Bounds);
    AnsiString Fonts;
    // The local list hides the member of the same name, hence the explicit this.
    for (const AnsiString& D : this->Fonts) Fonts += D + "\r\n";
    const int Lines = Written + (Has(esoShowHeader) ? G->TitleLines() : 0);
    // Replaces the provisional line but not its line break, which now ends the new record. Ten
    // rows under 3 title lines give "B;Y13".
    SylkHead.replace(Bounds, End - Bounds, Fonts + "B;Y" + IntToStr(Lines) + ";X" + IntToStr(TitleColumns()));
    if (!Sink) {
        Out.insert(0, SylkHead);
        return;
    }
    // The last rows must be in their stream before it is copied, or the end of the table would be
    // missing. A caller that gives a Sink for SYLK must therefore give Rows too.
    Flush(true);
    Sink->WriteBuffer(SylkHead.data(), static_cast<int64_t>(SylkHead.size()));
    Sink->CopyFrom(*Rows, 0);
}

// Allocates and fills a memory block for each format before handing over the first, so a shortage
// of memory does not leave just some of the formats on the clipboard.
bool PutOnClipboard(const std::vector<std::pair<unsigned, std::string>>& Blocks) {
    // Fails without a message, for instance while another program has the clipboard open.
    if (!OpenClipboard(0)) return false;
    // Closes the clipboard on each way out, also when an exception passes; left open, it would be
    // blocked for other programs.
    struct TClose {
        ~TClose() { CloseClipboard(); }
    } Close;
    EmptyClipboard();
    std::vector<HGLOBAL> Memory;
    for (const auto& [Format, Bytes] : Blocks) {
        // Text formats end at a zero byte. One is added unless the data already ends in one, as
        // the HTML blocks do.
        const bool Zero = !Bytes.empty() && Bytes.back() == '\0';
        HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Bytes.size() + (Zero ? 0 : 1));
        if (!Mem) {
            // These blocks have not been handed over yet, so they are still ours to free. After
            // SetClipboardData takes a block the system owns it, and it must not be freed here.
            for (HGLOBAL M : Memory) GlobalFree(M);
            MessageDlg("No hay memoria para el portapapeles", mtError, {mbOK}, 0);
            return false;
        }
        auto* P = static_cast<char*>(GlobalLock(Mem));
        std::copy(Bytes.begin(), Bytes.end(), P);
        if (!Zero) P[Bytes.size()] = '\0';
        GlobalUnlock(Mem);
        Memory.push_back(Mem);
    }
    for (size_t I = 0; I < Blocks.size(); ++I) SetClipboardData(Blocks[I].first, Memory[I]);
    return true;
}

}  // namespace

// Gives null if there is no grid, an export is running, the type is XML or the grid's data is not
// active. As it tests the busy flag, it has to be called before the flag is set.
TwwDBGrid* TwwExportOptions::ExportableGrid() const {
    auto* Grid = dynamic_cast<TwwDBGrid*>(FGrid);
    if (!Grid || FExporting || FExportType == wwgetXML || !Grid->DataLink()->Active()) return nullptr;
    return Grid;
}

// Without streams the whole export is gathered in Text, which is empty if there was nothing to
// export from.
bool TwwExportOptions::MakeExport(AnsiString& Text) { return Export(nullptr, nullptr, Text); }

bool TwwExportOptions::Export(TStream* Sink, TStream* Rows, AnsiString& Text) {
    Text.clear();
    TwwDBGrid* Grid = ExportableGrid();
    if (!Grid) return false;
    TDataSet* DS = Grid->DataLink()->DataSet();
    // Event handlers and paint messages run during the export; the flag makes an export started
    // from them fail instead of moving the same cursor.
    FExporting = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FExporting};
    TControlsDisabled Disabled(DS);
    TBookmark Place = DS->GetBookmark();
    const int Row = Grid->DataLink()->ActiveRecord();
    // The guards end in reverse order: first the place is restored, then Disabled ends, and last
    // the flag is cleared. The declarations must keep this order.
    struct TRestore {
        TwwDBGrid* Grid;
        TDataSet* DS;
        TBookmark& Place;
        int Row;
        ~TRestore() {
            // This may run while an exception from the export is on its way up; a second one
            // leaving a destructor would end the program.
            try {
                // An empty bookmark or a data set closed in the meantime leaves no place to return
                // to. KeepRecordOnRow then gets the row the record had before, so the view does
                // not jump.
                if (!Place.empty() && DS->Active()) DS->GotoBookmark(Place);
                DS->FreeBookmark(Place);
                Grid->KeepRecordOnRow(Row);
            } catch (...) {
            }
        }
    } Restore{Grid, DS, Place, Row};
    Text = TExportWriter(this, Grid, Sink, Rows).Run();
    return true;
}

bool TwwExportOptions::Save() {
    if (FExporting) return false;
    if (FExportType == wwgetXML) {
        MessageDlg("XML export is not supported", mtError, {mbOK}, 0);
        return false;
    }
    AnsiString Text;
    if (FOptions.Contains(esoClipboard)) {
        if (!MakeExport(Text)) return false;
        std::vector<std::pair<unsigned, std::string>> Blocks;
        if (FExportType == wwgetHTML) {
            // The plain text keeps the program's bytes; "HTML Format" is UTF-8.
            Blocks.emplace_back(CF_TEXT, HtmlClipboardBlock(Text));
            // Without rfReplaceAll just the first match changes. That is the META line in the
            // head, so a cell holding the same words stays as it is. The block is made after the
            // conversion because UTF-8 changes the byte offsets.
            const AnsiString Utf8 = StringReplace(ToUtf8(Text), "charset=windows-1252", "charset=utf-8", 0);
            Blocks.emplace_back(RegisterClipboardFormat("HTML Format"), HtmlClipboardBlock(Utf8));
        } else {
            Blocks.emplace_back(CF_TEXT, Text);
            if (FExportType == wwgetSYLK) Blocks.emplace_back(CF_SYLK, Text);
        }
        return PutOnClipboard(Blocks);
    }
    // Tested before the streams are opened, so a grid that cannot be exported does not touch the
    // file.
    if (!ExportableGrid()) return false;
    TReplacingFileStream Stream(EffectiveFileName());
    // SYLK rows wait in a second new file beside it until the head before
    // them is whole; never committed, it goes when the export ends.
    std::optional<TReplacingFileStream> Rows;
    if (FExportType == wwgetSYLK) Rows.emplace(EffectiveFileName());
    if (!Export(&Stream, Rows ? &*Rows : nullptr, Text)) return false;
    // Reached only after a complete export; a failure or an exception leaves before the new file
    // is committed.
    Stream.Commit();
    return true;
}
