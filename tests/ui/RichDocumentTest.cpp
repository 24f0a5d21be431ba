// The rich edit's document: paragraphs and runs, rich text read and written
// back, plain text, the block streams, and what unrtf makes of what we write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/RichLayout.h"
#include "platform/ui/RtfReader.h"
#include "platform/ui/RtfWriter.h"
#include "tests/support/OutsideTools.h"

namespace {

TRichCharFormat Char(const char* Face = "Arial", int Height = 200) {
    TRichCharFormat f;
    f.FaceName = Face;
    f.Height = Height;
    return f;
}

TRichParagraph Para(std::vector<TRichRun> Runs, TRichParaFormat Format = {}) {
    TRichParagraph p;
    p.Format = std::move(Format);
    p.Runs = std::move(Runs);
    p.EndFormat = p.Runs.empty() ? Char() : p.Runs.back().Format;
    return p;
}

TRichDocument Doc(std::vector<TRichParagraph> Paragraphs) {
    TRichDocument d;
    d.SetParagraphs(std::move(Paragraphs));
    return d;
}

// Where the group that opens at the text's first byte closes, or the text's
// length if it never does; a brace after a backslash is text, not a group.
size_t EndOfFirstGroup(const AnsiString& Rtf) {
    int depth = 0;
    for (size_t i = 0; i < Rtf.size(); ++i) {
        if (Rtf[i] == '\\') ++i;
        else if (Rtf[i] == '{') ++depth;
        else if (Rtf[i] == '}' && --depth == 0) return i;
    }
    return Rtf.size();
}

// Every format the control sets, in small documents.
std::vector<std::pair<const char*, TRichDocument>> Documents() {
    TRichCharFormat bold = Char(), italic = Char(), under = Char(), strike = Char();
    bold.Bold = true;
    italic.Italic = true;
    under.Underline = true;
    strike.StrikeOut = true;
    TRichCharFormat face = Char("Courier New", 360);
    face.Charset = 2;
    TRichCharFormat red = Char();
    red.AutoColor = false;
    red.Color = 0x0000FF;
    TRichCharFormat marked = Char("Times New Roman", 240);
    marked.AutoBackColor = false;
    marked.BackColor = 0x00FFFF;
    marked.AutoColor = false;
    marked.Color = 0x102030;

    TRichParaFormat centred, right, justified, bullet, indented, tabs, spaced;
    centred.Alignment = raCenter;
    right.Alignment = raRight;
    justified.Alignment = raJustify;
    bullet.Numbering = rnBullet;
    bullet.Offset = 720;
    indented.StartIndent = 1440;
    indented.RightIndent = 360;
    indented.Offset = -720;
    for (int i = 1; i <= MaxRichTabStops; ++i) tabs.Tabs.push_back(i * 360);
    spaced.SpaceBefore = 120;
    spaced.SpaceAfter = 240;
    std::vector<std::pair<const char*, TRichDocument>> docs;
    docs.emplace_back("empty", TRichDocument{});
    docs.emplace_back("one run", Doc({Para({{"Hola", Char()}})}));
    docs.emplace_back("effects",
                      Doc({Para({{"b", bold}, {"i", italic}, {"u", under}, {"s", strike}, {" n", Char()}})}));
    docs.emplace_back("faces, sizes, charset", Doc({Para({{"mono ", face}, {"arial", Char()}})}));
    docs.emplace_back("colours", Doc({Para({{"rojo", red}, {" resaltado", marked}})}));
    docs.emplace_back("escapes", Doc({Para({{"{llaves} \\ Garc\xED"
                                             "a\t\x80 fin",
                                             Char()}})}));
    docs.emplace_back("alignments", Doc({Para({{"c", Char()}}, centred), Para({{"r", Char()}}, right),
                                         Para({{"j", Char()}}, justified)}));
    docs.emplace_back("bullet and indents", Doc({Para({{"vi\xF1"
                                                        "eta",
                                                        Char()}},
                                                      bullet),
                                                 Para({{"sangr\xED"
                                                        "a",
                                                        Char()}},
                                                      indented)}));
    docs.emplace_back("32 tabs", Doc({Para({{"a\tb", Char()}}, tabs)}));
    docs.emplace_back("spacing", Doc({Para({{"x", Char()}}, spaced)}));
    for (uint8_t rule : {3, 4, 5}) {
        TRichParaFormat f;
        f.LineSpacingRule = rule;
        f.LineSpacing = rule == 5 ? 30 : 300;
        docs.emplace_back("line spacing", Doc({Para({{"l", Char()}}, f)}));
    }
    docs.emplace_back("empty paragraphs keep their format",
                      Doc({Para({}, centred), Para({{"medio", Char()}}), Para({}, right)}));
    TRichParagraph boldEnd = Para({});
    boldEnd.EndFormat = bold;
    docs.emplace_back("an empty paragraph's typing format", Doc({Para({{"a", Char()}}), boldEnd}));
    TRichParagraph greek = Para({{"?? y ?", Char()}, {"?", bold}});
    greek.Wide = {{0, 0x3B1}, {1, 0x3B2}, {5, 0xD83D}, {6, 0xDE00}};
    docs.emplace_back("characters without a Windows-1252 byte", Doc({greek}));
    TRichParaFormat widest;
    widest.StartIndent = -2 * MaxRichMeasure;
    widest.Offset = MaxRichMeasure;
    widest.RightIndent = MaxRichMeasure;
    widest.SpaceBefore = widest.SpaceAfter = MaxRichMeasure;
    widest.Tabs = {-MaxRichMeasure, MaxRichMeasure};
    widest.LineSpacingRule = 5;
    widest.LineSpacing = MaxRichMeasure;
    docs.emplace_back("the largest measures and font",
                      Doc({Para({{"grande", Char("Arial", MaxRichFontHeight)}}, widest),
                           Para({{"chica", Char("Arial", MinRichFontHeight)}})}));
    return docs;
}

}  // namespace

TEST(RichDocument, DocumentsReadBackAsWritten) {
    for (auto& [name, doc] : Documents()) {
        const AnsiString rtf = WriteRtf(doc);
        // One group, closed at the end: a reader that keeps to the groups
        // finds the whole document in it and nothing after it but a line end.
        EXPECT_EQ(rtf.substr(EndOfFirstGroup(rtf)), "}\r\n") << name << "\n" << rtf;
        TRichDocument back = ReadRtf(rtf);
        EXPECT_EQ(back, doc) << name << "\n" << rtf;
        EXPECT_EQ(back.Text(), doc.Text()) << name;
        EXPECT_EQ(WriteRtf(back), rtf) << name;
    }
}

TEST(RichDocument, ReadsTheFormatsOfOtherWriters) {
    // As another editor writes it: fonts and colours in tables, formats
    // outside groups, bullets in "\pn", a first-line indent in "\fi".
    const char* rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\f0\\fs24 T\\'edtulo\\par\r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720"
        "\\b uno \\b0\\cf1 rojo\\cf0  \\highlight2\\i azul\\par\r\n"
        "\\pard\\sl-300\\slmult0\\tx720\\tx1440 \\ul a\\ulnone\\tab b\\par\r\n}";
    TRichDocument d = ReadRtf(rtf);
    ASSERT_EQ(d.ParagraphCount(), 3);
    EXPECT_EQ(d.Text(), "T\xEDtulo\r\nuno rojo azul\r\na\tb");
    EXPECT_EQ(d.Paragraph(0).Format.Alignment, raCenter);
    EXPECT_EQ(d.Paragraph(0).Runs[0].Format.Height, 240);
    const TRichParagraph& b = d.Paragraph(1);
    EXPECT_EQ(b.Format.Numbering, rnBullet);
    EXPECT_EQ(b.Format.StartIndent, 0);
    EXPECT_EQ(b.Format.Offset, 720);
    ASSERT_EQ(b.Runs.size(), 4u);
    EXPECT_TRUE(b.Runs[0].Format.Bold);
    EXPECT_FALSE(b.Runs[1].Format.Bold);  // "\b0" ends the bold
    EXPECT_FALSE(b.Runs[1].Format.AutoColor);
    EXPECT_EQ(b.Runs[1].Format.Color, 0x0000FFu);
    EXPECT_TRUE(b.Runs[2].Format.AutoColor);
    EXPECT_FALSE(b.Runs[3].Format.AutoBackColor);
    EXPECT_EQ(b.Runs[3].Format.BackColor, 0xFF0000u);
    EXPECT_TRUE(b.Runs[3].Format.Italic);
    const TRichParagraph& c = d.Paragraph(2);
    EXPECT_EQ(c.Format.LineSpacingRule, 4);
    EXPECT_EQ(c.Format.LineSpacing, 300);
    EXPECT_EQ(c.Format.Tabs, (std::vector<int>{720, 1440}));
    ASSERT_EQ(c.Runs.size(), 2u);  // "\ulnone" ends the underline
    EXPECT_TRUE(c.Runs[0].Format.Underline);
    EXPECT_FALSE(c.Runs[1].Format.Underline);
    // One and a half and double lines come back as twentieths of a line, as
    // the control sets them.
    for (auto [rule, twentieths] : {std::pair{1, 30}, std::pair{2, 40}}) {
        TRichParaFormat f;
        f.LineSpacingRule = static_cast<uint8_t>(rule);
        TRichDocument back = ReadRtf(WriteRtf(Doc({Para({{"x", Char()}}, f)})));
        EXPECT_EQ(back.Paragraph(0).Format.LineSpacingRule, 5);
        EXPECT_EQ(back.Paragraph(0).Format.LineSpacing, twentieths);
    }
    // A font table entry may end with its group in place of a ";".
    EXPECT_EQ(ReadRtf("{\\rtf1{\\fonttbl{\\f1\\fmodern Courier New}}\\f1 x\\par}")
                  .Paragraph(0)
                  .Runs[0]
                  .Format.FaceName,
              "Courier New");
    // More than 32 tab stops: the first 32.
    AnsiString many = "{\\rtf1\\pard";
    for (int i = 1; i <= 40; ++i) many += "\\tx" + IntToStr(i * 100);
    many += " t\\par}";
    EXPECT_EQ(ReadRtf(many).Paragraph(0).Format.Tabs.size(), 32u);
}

// Words at the edges of what they take, as other writers use them: colour 0
// is the automatic colour and highlight 0 none, whatever the table's first
// entry holds; a size of nothing leaves the size as it was; a line spacing
// of a twentieth of a line or more is kept, less is single spacing.
TEST(RichDocument, WordsAtTheEdgesOfTheirRangeReadAsOtherWritersMeanThem) {
    const TRichDocument colours =
        ReadRtf("{\\rtf1{\\colortbl\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                "\\cf1\\highlight1 a\\cf0\\highlight0 b\\par}");
    ASSERT_EQ(colours.Paragraph(0).Runs.size(), 2u);
    const TRichCharFormat& blue = colours.Paragraph(0).Runs[0].Format;
    EXPECT_FALSE(blue.AutoColor);
    EXPECT_EQ(blue.Color, 0xFF0000u);
    const TRichCharFormat& automatic = colours.Paragraph(0).Runs[1].Format;
    EXPECT_TRUE(automatic.AutoColor);
    EXPECT_TRUE(automatic.AutoBackColor);
    // "\cb" is a background as "\highlight" is; an entry without values is
    // the automatic colour wherever it stands in the table.
    const TRichDocument backs = ReadRtf("{\\rtf1{\\colortbl;;\\red0\\green0\\blue255;}\\cb2 a\\cf1 b\\par}");
    ASSERT_EQ(backs.Paragraph(0).Runs.size(), 1u);
    const TRichCharFormat& back = backs.Paragraph(0).Runs[0].Format;
    EXPECT_FALSE(back.AutoBackColor);
    EXPECT_EQ(back.BackColor, 0xFF0000u);
    EXPECT_TRUE(back.AutoColor);
    EXPECT_EQ(ReadRtf("{\\rtf1\\fs24\\fs0 x\\par}").Paragraph(0).Runs[0].Format.Height, 240);
    const struct {
        const char* Sl;
        int Rule, Spacing;
    } spacings[] = {{"\\sl11", 0, 0}, {"\\sl12", 5, 1}, {"\\sl23", 5, 1}, {"\\sl24", 5, 2}};
    for (const auto& s : spacings) {
        const TRichParaFormat f =
            ReadRtf(AnsiString("{\\rtf1\\pard") + s.Sl + "\\slmult1 x\\par}").Paragraph(0).Format;
        EXPECT_EQ(f.LineSpacingRule, s.Rule) << s.Sl;
        EXPECT_EQ(f.LineSpacing, s.Spacing) << s.Sl;
    }
}

// Text written with no paragraph words at all, as short writers leave it,
// reads with the plain paragraph format: no indents and single spacing.
TEST(RichDocument, ParagraphsBeforeAnyParagraphWordHaveThePlainFormat) {
    const TRichDocument d = ReadRtf("{\\rtf1 a\\par b}");
    ASSERT_EQ(d.ParagraphCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(d.Paragraph(i).Format, TRichParaFormat{}) << i;
}

// The document's own group holds its formatting: what follows its closing
// brace (a second document pasted after it) starts from the defaults again.
TEST(RichDocument, TheDocumentsGroupEndsItsFormatting) {
    TRichDocument d = ReadRtf("{\\rtf1\\b a}c");
    ASSERT_EQ(d.Text(), "ac");
    const TRichParagraph& p = d.Paragraph(0);
    ASSERT_EQ(p.Runs.size(), 2u);
    EXPECT_TRUE(p.Runs[0].Format.Bold);
    EXPECT_FALSE(p.Runs[1].Format.Bold);
}

// Groups nested past the deepest the reader keeps are read in the format
// of the group around them, and their ends close them alone: the text after
// them is in the format of the group they stood in.
TEST(RichDocument, GroupsNestedPastTheDeepestKeptEndWhereTheyBegan) {
    for (int depth : {10, 999, 1000, 1500, 5000}) {
        const AnsiString open(static_cast<size_t>(depth), '{'), close(static_cast<size_t>(depth), '}');
        const TRichDocument d = ReadRtf("{\\rtf1 a{\\i b" + open + "\\b c" + close + "d}e}");
        ASSERT_EQ(d.Text(), "abcde") << depth;
        const std::vector<TRichRun>& runs = d.Paragraph(0).Runs;
        ASSERT_EQ(runs.size(), 5u) << depth;
        EXPECT_EQ(runs[1].Text, "b") << depth;
        EXPECT_TRUE(runs[1].Format.Italic) << depth;
        EXPECT_EQ(runs[2].Text, "c") << depth;
        EXPECT_TRUE(runs[2].Format.Italic && runs[2].Format.Bold) << depth;
        EXPECT_EQ(runs[3].Text, "d") << depth;
        EXPECT_TRUE(runs[3].Format.Italic) << depth;
        EXPECT_FALSE(runs[3].Format.Bold) << depth;
        EXPECT_EQ(runs[4].Text, "e") << depth;
        EXPECT_FALSE(runs[4].Format.Italic) << depth;
    }
}

// However deep it stands, a group leaves the group around it as it was: its
// format, a destination it skips ("\*", a picture with the destinations
// within it) and a table it reads end with it. Groups that each change the
// format, nested past the deepest the reader keeps, are read in the format
// of the deepest kept one.
TEST(RichDocument, DeepGroupsLeaveTheGroupAroundThemAsItWas) {
    struct TCase {
        const char* Level;  // what each nested group opens with
        int Depth;
    };
    for (const TCase& t : std::vector<TCase>{{"{", 10},
                                             {"{", 999},
                                             {"{", 1000},
                                             {"{", 1500},
                                             {"{", 5000},
                                             {"{\\b{\\b0 ", 10},
                                             {"{\\b{\\b0 ", 1000},
                                             {"{\\b{\\b0 ", 2500}}) {
        AnsiString open, close;
        for (int k = 0; k < t.Depth; ++k) open += t.Level;
        for (char c : open)
            if (c == '{') close += '}';
        const TRichDocument d = ReadRtf("{\\rtf1 a{\\i b" + open + "{\\ul c}d{\\*\\oculto h}e" +
                                        "{\\pict{\\*\\picprop{\\sp{\\sn s}}}p}" +
                                        "f{\\fonttbl{\\f0 X;}}g{\\uc3 i}\\u8364?j" + close + "k}l}");
        const std::string where = std::string(t.Level) + " " + std::to_string(t.Depth);
        ASSERT_EQ(d.Text(), "abcdefgi\x80jkl") << where;
        const std::vector<TRichRun>& runs = d.Paragraph(0).Runs;
        auto formatOf = [&](char C) {
            for (const TRichRun& r : runs)
                if (r.Text.find(C) != AnsiString::npos) return r.Format;
            ADD_FAILURE() << C << " " << where;
            return TRichCharFormat{};
        };
        const TRichCharFormat inner = formatOf('d');
        EXPECT_TRUE(inner.Italic && !inner.Underline) << where;
        for (char c : {'e', 'f', 'g', 'j'}) EXPECT_EQ(formatOf(c), inner) << c << " " << where;
        const bool kept = t.Level == std::string("{") || t.Depth < 100;
        EXPECT_EQ(formatOf('c').Underline, kept) << where;
        TRichCharFormat italic = formatOf('b');
        EXPECT_TRUE(italic.Italic && !italic.Bold) << where;
        EXPECT_EQ(formatOf('k'), italic) << where;
        EXPECT_EQ(formatOf('l'), formatOf('a')) << where;
        EXPECT_FALSE(formatOf('l').Italic) << where;
    }
}

TEST(RichDocument, EditingKeepsRunsAndParagraphFormats) {
    TRichCharFormat bold = Char();
    bold.Bold = true;
    TRichParaFormat centred;
    centred.Alignment = raCenter;
    TRichDocument d = Doc({Para({{"uno ", Char()}, {"dos", bold}}, centred), Para({{"tres", Char()}})});
    EXPECT_EQ(d.Length(), 13);
    EXPECT_EQ(d.ParagraphAt(7), 0);
    EXPECT_EQ(d.ParagraphAt(8), 0) << "inside the break";
    EXPECT_EQ(d.ParagraphAt(9), 1);

    // Typed text takes the format before it; a break splits the paragraph,
    // both halves keeping its format.
    d.Replace(7, 7, "s\r\nmas");
    EXPECT_EQ(d.Text(), "uno doss\r\nmas\r\ntres");
    ASSERT_EQ(d.ParagraphCount(), 3);
    EXPECT_EQ(d.Paragraph(0).Runs.back().Text, "doss");
    EXPECT_EQ(d.Paragraph(1).Runs[0].Format, bold);
    EXPECT_EQ(d.Paragraph(0).Format.Alignment, raCenter);
    EXPECT_EQ(d.Paragraph(1).Format.Alignment, raCenter);
    // Deleting across a break joins the paragraphs under the later mark.
    d.Replace(8, 15, "");
    EXPECT_EQ(d.Text(), "uno dosstres");
    EXPECT_EQ(d.ParagraphCount(), 1);
    EXPECT_EQ(d.Paragraph(0).Format.Alignment, raLeft);

    // Character formats on a range split and merge runs; asking for a range
    // tells which attributes it shares.
    d.SetCharFormat(0, 3, bold, cmBold);
    uint32_t mask = 0;
    TRichCharFormat f = d.CharFormat(0, 12, &mask);
    EXPECT_TRUE(f.Bold);
    EXPECT_EQ(mask & cmBold, 0u);
    EXPECT_EQ(mask & cmFace, static_cast<uint32_t>(cmFace));
    d.SetCharFormat(0, 12, Char(), cmBold);
    EXPECT_EQ(d.Paragraph(0).Runs.size(), 1u);
    // An empty range sets the format the next typed text takes.
    d.Replace(0, 12, "");
    d.SetCharFormat(0, 0, bold, cmBold);
    d.Replace(0, 0, "x");
    EXPECT_TRUE(d.Paragraph(0).Runs[0].Format.Bold);

    // A range of the document is a document, and goes back in whole.
    TRichDocument src = Doc({Para({{"ab", bold}}, centred), Para({{"cd", Char()}})});
    TRichDocument piece = src.Range(1, 5);
    EXPECT_EQ(piece.Text(), "b\r\nc");
    EXPECT_TRUE(piece.Paragraph(0).Runs[0].Format.Bold);
    d.ReplaceWith(1, 1, piece);
    EXPECT_EQ(d.Text(), "xb\r\nc");
    EXPECT_EQ(d.Paragraph(0).Format.Alignment, raCenter);
    EXPECT_EQ(d.Paragraph(1).Format.Alignment, raLeft);
    // A range that ends where a paragraph begins ends in an empty paragraph,
    // which types in the format of the text it was cut before, where it goes in.
    TRichDocument upTo = Doc({Para({{"ab", Char()}}), Para({{"cd", bold}, {"ef", Char()}})}).Range(0, 4);
    TRichDocument pasted;
    pasted.ReplaceWith(0, 0, upTo);
    pasted.Replace(4, 4, "x");
    ASSERT_EQ(pasted.Text(), "ab\r\nx");
    EXPECT_TRUE(pasted.Paragraph(1).Runs[0].Format.Bold);
    // A range that begins at a paragraph's end begins with an empty
    // paragraph, which types in the format of the text just before it.
    TRichDocument fromEnd = Doc({Para({{"a", Char()}, {"b", bold}}), Para({{"cd", Char()}})}).Range(2, 5);
    TRichDocument pastedEnd;
    pastedEnd.ReplaceWith(0, 0, fromEnd);
    pastedEnd.Replace(0, 0, "x");
    ASSERT_EQ(pastedEnd.Text(), "x\r\nc");
    EXPECT_TRUE(pastedEnd.Paragraph(0).Runs[0].Format.Bold);
}

// A new default format is what an empty document types in; a document
// with text, even one whose first paragraph is empty, keeps its formats.
TEST(RichDocument, ANewDefaultFormatReachesOnlyAnEmptyDocument) {
    TRichCharFormat bold = Char();
    bold.Bold = true;
    TRichDocument empty;
    empty.SetDefaultFormat(bold);
    empty.Replace(0, 0, "x");
    EXPECT_TRUE(empty.Paragraph(0).Runs[0].Format.Bold);

    TRichDocument d;
    d.SetPlainText("\r\nabc");
    d.SetDefaultFormat(bold);
    d.Replace(0, 0, "x");
    ASSERT_EQ(d.Text(), "x\r\nabc");
    EXPECT_FALSE(d.Paragraph(0).Runs[0].Format.Bold);
    EXPECT_FALSE(d.Paragraph(1).Runs[0].Format.Bold);
}

// Asking for the paragraph format of a range tells which attributes every
// paragraph in it shares, the ones between its ends included.
TEST(RichDocument, AParagraphFormatIsSharedOnlyWhenEveryParagraphOfTheRangeHasIt) {
    TRichParaFormat centred;
    centred.Alignment = raCenter;
    TRichDocument d = Doc({Para({{"a", Char()}}), Para({{"b", Char()}}, centred), Para({{"c", Char()}})});
    uint32_t mask = 0;
    EXPECT_EQ(d.ParaFormat(0, 7, &mask).Alignment, raLeft);
    EXPECT_EQ(mask & pmAlignment, 0u);
    EXPECT_EQ(mask & pmStartIndent, static_cast<uint32_t>(pmStartIndent));
    EXPECT_EQ(mask, static_cast<uint32_t>(pmAllPara) & ~static_cast<uint32_t>(pmAlignment))
        << "every other attribute is shared";
    d.ParaFormat(6, 7, &mask);
    EXPECT_EQ(mask, static_cast<uint32_t>(pmAllPara));
}

// A paragraph keeps no empty run and no two neighbours of one format: they
// join, wherever they stand among the runs, and the paragraph's typing
// format is its last run's.
TEST(RichDocument, ParagraphsJoinNeighboursOfOneFormatAndDropEmptyRuns) {
    TRichCharFormat bold = Char();
    bold.Bold = true;
    const TRichCharFormat plain = Char();
    const struct {
        const char* Case;
        std::vector<TRichRun> Runs, Joined;
    } cases[] = {
        {"no runs", {}, {}},
        {"empty runs alone", {{"", bold}, {"", plain}}, {}},
        {"already apart",
         {{"a", plain}, {"b", bold}, {"c", plain}},
         {{"a", plain}, {"b", bold}, {"c", plain}}},
        {"neighbours of one format",
         {{"a", plain}, {"b", plain}, {"c", bold}, {"d", bold}, {"e", bold}, {"f", plain}},
         {{"ab", plain}, {"cde", bold}, {"f", plain}}},
        {"empty runs between them",
         {{"", bold}, {"a", plain}, {"", bold}, {"b", plain}, {"", plain}, {"c", bold}, {"", plain}},
         {{"ab", plain}, {"c", bold}}},
        {"each format once",
         {{"a", bold}, {"b", plain}, {"", bold}, {"c", bold}},
         {{"a", bold}, {"b", plain}, {"c", bold}}},
    };
    for (const auto& c : cases) {
        TRichParagraph p;
        p.Runs = c.Runs;
        p.EndFormat = Char("Courier New");
        const TRichDocument d = Doc({p});
        const TRichParagraph& got = d.Paragraph(0);
        EXPECT_EQ(got.Runs, c.Joined) << c.Case;
        EXPECT_EQ(got.EndFormat, c.Joined.empty() ? Char("Courier New") : c.Joined.back().Format) << c.Case;
        EXPECT_EQ(d.ParagraphLength(0), static_cast<int>(got.Text().size())) << c.Case;
    }
}

// Replacing a range keeps the runs before and after it, cut where it begins
// and ends, within a run, at a run's edge or across paragraphs; the text put
// in takes the format before it.
TEST(RichDocument, ReplacingARangeKeepsTheRunsAroundIt) {
    TRichCharFormat bold = Char();
    bold.Bold = true;
    // The runs of each paragraph, the bold ones in brackets.
    auto runsOf = [](const TRichDocument& D) {
        std::string shown;
        for (int k = 0; k < D.ParagraphCount(); ++k) {
            if (k > 0) shown += " / ";
            for (const TRichRun& r : D.Paragraph(k).Runs)
                shown += r.Format.Bold ? "[" + r.Text + "]" : r.Text;
        }
        return shown;
    };
    const struct {
        int Start, End;
        const char* Text;
        const char* Runs;
    } cases[] = {
        {3, 5, "X", "ab[cX]f[gh] / ij[kl]"},
        {2, 6, "", "ab[gh] / ij[kl]"},
        {2, 6, "X", "abX[gh] / ij[kl]"},
        {0, 8, "", " / ij[kl]"},
        {0, 8, "X", "X / ij[kl]"},
        {7, 11, "", "ab[cd]ef[g]j[kl]"},
        {7, 11, "X\r\nY", "ab[cd]ef[gX] / [Y]j[kl]"},
        {0, 14, "", ""},
        {8, 8, "X", "ab[cd]ef[ghX] / ij[kl]"},
        {14, 14, "X", "ab[cd]ef[gh] / ij[klX]"},
    };
    for (const auto& c : cases) {
        TRichDocument d = Doc({Para({{"ab", Char()}, {"cd", bold}, {"ef", Char()}, {"gh", bold}}),
                               Para({{"ij", Char()}, {"kl", bold}})});
        d.Replace(c.Start, c.End, c.Text);
        EXPECT_EQ(runsOf(d), c.Runs) << c.Start << "-" << c.End << " " << c.Text;
        for (int k = 0; k < d.ParagraphCount(); ++k)
            EXPECT_EQ(d.ParagraphLength(k), d.Paragraph(k).Length()) << c.Start << "-" << c.End;
    }
}

// A character that Windows-1252 has none for shows as "?" and is written
// back as it came, through reading, editing around it and writing.
TEST(RichDocument, CharactersWithoutAWindows1252ByteAreKept) {
    TRichDocument d = ReadRtf("{\\rtf1\\ansi a\\u945?b\\u-10179?\\u-8704?\\par\\uc0\\u8364\\u946 c\\par}");
    EXPECT_EQ(d.Text(), "a?b??\r\n\x80?c");
    using W = std::vector<TRichWideChar>;
    EXPECT_EQ(d.Paragraph(0).Wide, (W{{1, 945}, {3, 0xD83D}, {4, 0xDE00}}));
    EXPECT_EQ(d.Paragraph(1).Wide, (W{{1, 946}}));
    const AnsiString rtf = WriteRtf(d);
    for (const char* word : {"\\u945?", "\\u-10179?", "\\u-8704?", "\\u946?"})
        EXPECT_NE(rtf.find(word), AnsiString::npos) << word << "\n" << rtf;
    EXPECT_EQ(ReadRtf(rtf), d);

    // Typed text before them moves them; a "?" of one replaced takes it away.
    d.Replace(0, 0, "xy");
    EXPECT_EQ(d.Paragraph(0).Wide, (W{{3, 945}, {5, 0xD83D}, {6, 0xDE00}}));
    d.Replace(3, 4, "?");
    EXPECT_EQ(d.Text(), "xya?b??\r\n\x80?c");
    EXPECT_EQ(d.Paragraph(0).Wide, (W{{5, 0xD83D}, {6, 0xDE00}}));
    // Joining the paragraphs brings the second one's after the first one's.
    d.Replace(7, 9, "");
    EXPECT_EQ(d.Paragraph(0).Wide, (W{{5, 0xD83D}, {6, 0xDE00}, {8, 946}}));
    // A range keeps those within it, and goes in elsewhere with them.
    TRichDocument piece = d.Range(6, 9);
    EXPECT_EQ(piece.Text(), "?\x80?");
    EXPECT_EQ(piece.Paragraph(0).Wide, (W{{0, 0xDE00}, {2, 946}}));
    d.ReplaceWith(0, 0, piece);
    EXPECT_EQ(d.Paragraph(0).Wide, (W{{0, 0xDE00}, {2, 946}, {8, 0xD83D}, {9, 0xDE00}, {11, 946}}));
    d.ReplaceWith(1, 3, Doc({Para({{"uno", Char()}}), Para({{"dos", Char()}})}));
    EXPECT_EQ(d.Text(), "?uno\r\ndosxya?b??\x80?c");
    EXPECT_EQ(d.Paragraph(0).Wide, (W{{0, 0xDE00}}));
    EXPECT_EQ(d.Paragraph(1).Wide, (W{{8, 0xD83D}, {9, 0xDE00}, {11, 946}}));
    EXPECT_EQ(ReadRtf(WriteRtf(d)), d);
}

// Whatever comes in is brought within what the control takes, so that it
// is written as it reads back (a font above 1638 points came back as the
// default size) and laid out without leaving the integers.
TEST(RichDocument, MeasuresComeWithinWhatTheControlTakes) {
    TRichDocument read = ReadRtf("{\\rtf1\\pard\\li30000000\\fi-999999999\\ri99999999\\sb999999999\\sa-5"
                                 "\\sl-999999999\\slmult0\\tx999999999{\\fs99999 a}\\par}");
    const TRichParagraph& p = read.Paragraph(0);
    EXPECT_EQ(p.Format.StartIndent, -2 * MaxRichMeasure);
    EXPECT_EQ(p.Format.Offset, MaxRichMeasure);
    EXPECT_EQ(p.Format.RightIndent, MaxRichMeasure);
    EXPECT_EQ(p.Format.SpaceBefore, MaxRichMeasure);
    EXPECT_EQ(p.Format.SpaceAfter, 0);
    EXPECT_EQ(p.Format.LineSpacingRule, 4);
    EXPECT_EQ(p.Format.LineSpacing, MaxRichMeasure);
    EXPECT_EQ(p.Format.Tabs, std::vector<int>{MaxRichMeasure});
    EXPECT_EQ(p.Runs[0].Format.Height, MaxRichFontHeight);
    EXPECT_EQ(ReadRtf(WriteRtf(read)), read);

    // A program's formats, a font of 2000 points among them.
    TRichDocument d = Doc({Para({{"texto", Char()}})});
    TRichCharFormat huge = Char("Arial", 2000 * 20);
    d.SetCharFormat(0, 2, huge, cmSize);
    TRichCharFormat tiny = Char("Arial", -5);
    d.SetCharFormat(2, 5, tiny, cmSize);
    TRichParaFormat wild;
    wild.StartIndent = INT_MAX;
    wild.Offset = INT_MIN;
    wild.RightIndent = INT_MIN;
    wild.SpaceBefore = -100;
    wild.SpaceAfter = INT_MAX;
    wild.LineSpacing = INT_MAX;
    wild.LineSpacingRule = 5;
    wild.Tabs = {INT_MIN, 0, INT_MAX};
    d.SetParaFormat(0, 0, wild, pmAllPara);
    TRichDocument back = ReadRtf(WriteRtf(d));
    EXPECT_EQ(back, d);
    EXPECT_EQ(back.Paragraph(0).Runs[0].Format.Height, MaxRichFontHeight);
    EXPECT_EQ(back.Paragraph(0).Runs[1].Format.Height, MinRichFontHeight);
    const TRichParaFormat& f = back.Paragraph(0).Format;
    EXPECT_EQ(f.StartIndent, 2 * MaxRichMeasure);
    EXPECT_EQ(f.Offset, -MaxRichMeasure);
    EXPECT_EQ(f.RightIndent, -MaxRichMeasure);
    EXPECT_EQ(f.SpaceBefore, 0);
    EXPECT_EQ(f.SpaceAfter, MaxRichMeasure);
    EXPECT_EQ(f.LineSpacing, MaxRichMeasure);
    EXPECT_EQ(f.Tabs, (std::vector<int>{-MaxRichMeasure, 0, MaxRichMeasure}));
    // So do a document's default format and paragraphs a program builds.
    TRichCharFormat big = Char("Arial", INT_MAX);
    d.SetDefaultFormat(big);
    EXPECT_EQ(d.DefaultFormat().Height, MaxRichFontHeight);
    TRichParagraph built = Para({{"x", big}}, wild);
    EXPECT_EQ(Doc({built}).Paragraph(0).Format, f);
    EXPECT_EQ(RichFontHeight(INT_MAX), MaxRichFontHeight);
    EXPECT_EQ(RichFontHeight(12), 240);
}

// A font's name comes after any number of blanks, which are no part of it,
// and is at most as long as a font's name can be: what is longer is cut,
// in the document read and in one a program builds, and written so.
TEST(RichDocument, FontNamesAfterLongRunsOfBlanksAndCutToAFontsLength) {
    const AnsiString blanks(250000, ' '), longName(250000, 'N'), cut(MaxRichFaceName, 'N');
    const struct {
        const char* Case;
        AnsiString Entry;  // of "{\f0" + Entry + ";}"
        AnsiString Face;
    } cases[] = {
        {"blanks, then the name", blanks + "Courier New", "Courier New"},
        {"blanks alone", blanks, ""},
        {"blanks within and after the name stay", " Times  New Roman ", "Times  New Roman "},
        {"a name in pieces", "\\fcharset0  Gar\\'e7on\\b  Sans", "Gar\xE7on Sans"},
        {"a long name", " " + longName, cut},
        {"blanks, then a long name", blanks + longName, cut},
        {"the longest name whole", " " + cut, cut},
    };
    for (const auto& c : cases) {
        const TRichDocument d = ReadRtf("{\\rtf1{\\fonttbl{\\f0" + c.Entry + ";}}\\f0 x}");
        ASSERT_EQ(d.Text(), "x") << c.Case;
        EXPECT_EQ(d.Paragraph(0).Runs[0].Format.FaceName, c.Face) << c.Case;
        EXPECT_EQ(ReadRtf(WriteRtf(d)), d) << c.Case;
    }
    // A long name carried into group after group: each group's text is a run
    // of the cut name, in the group's own format, and is written and read
    // back as it was.
    AnsiString groups = "{\\rtf1{\\fonttbl{\\f0 " + longName + ";}}\\f0 ";
    for (int k = 0; k < 3000; ++k) groups += "{x}{\\b y}";
    const TRichDocument carried = ReadRtf(groups + "}");
    ASSERT_EQ(carried.ParagraphCount(), 1);
    const std::vector<TRichRun>& runs = carried.Paragraph(0).Runs;
    ASSERT_EQ(runs.size(), 6000u);
    for (size_t k = 0; k < runs.size(); ++k) {
        TRichCharFormat f = Char(cut.c_str());
        f.Bold = k % 2 == 1;
        ASSERT_EQ(runs[k], (TRichRun{k % 2 ? "y" : "x", f})) << k;
    }
    const AnsiString carriedRtf = WriteRtf(carried);
    EXPECT_EQ(ReadRtf(carriedRtf), carried);
    EXPECT_EQ(WriteRtf(ReadRtf(carriedRtf)), carriedRtf);

    // The font table names no font the text uses: the text is all there is.
    EXPECT_EQ(ReadRtf("{\\rtf1{\\fonttbl{\\f0" + blanks + ";}}x}").Text(), "x");

    // A program's format, the default format and the one a reader starts from.
    TRichDocument d = Doc({Para({{"abc", Char()}})});
    const TRichCharFormat wide = Char(longName.c_str());
    d.SetCharFormat(0, 3, wide, cmFace);
    EXPECT_EQ(d.Paragraph(0).Runs[0].Format.FaceName, cut);
    d.SetDefaultFormat(wide);
    EXPECT_EQ(d.DefaultFormat().FaceName, cut);
    EXPECT_EQ(ReadRtf("{\\rtf1 x}", wide).Paragraph(0).Runs[0].Format.FaceName, cut);
    const AnsiString written = WriteRtf(d);
    EXPECT_NE(written.find("\\fcharset0 " + cut + ";}"), AnsiString::npos) << written;
}

// The font and colour tables list each face (with its character set) and
// each colour once, in the order the text first uses them, however many
// there are; each run names its entries by their places there. Twenty
// thousand fonts and colours are written and read back in order.
TEST(RichDocument, ManyFontsAndColoursAreWrittenInTheOrderOfUse) {
    constexpr int Count = 20000;
    auto format = [](int Font, int Charset, int Colour) {
        TRichCharFormat f = Char(("Letra " + IntToStr(Font)).c_str());
        f.Charset = static_cast<uint8_t>(Charset);
        f.AutoColor = false;
        f.Color = static_cast<TColorRef>(Colour);
        return f;
    };
    std::vector<TRichRun> first, again;
    AnsiString fonts = "{\\fonttbl", colours = "{\\colortbl ;";
    for (int i = 0; i < Count; ++i) {
        first.push_back(TRichRun{IntToStr(i) + " ", format(i, 0, i)});
        fonts += "{\\f" + IntToStr(i) + "\\fnil\\fcharset0 Letra " + IntToStr(i) + ";}";
        colours += "\\red" + IntToStr(i & 255) + "\\green" + IntToStr(i >> 8) + "\\blue0;";
    }
    // Used again from the last to the first: no entry more. The same face
    // in another character set is a font of its own.
    for (int i = Count - 1; i >= 0; --i) again.push_back(TRichRun{IntToStr(i) + " ", format(i, 0, i)});
    again.push_back(TRichRun{"griego", format(0, 161, 0)});
    fonts += "{\\f" + IntToStr(Count) + "\\fnil\\fcharset161 Letra 0;}}";
    colours += "}";
    const TRichDocument d = Doc({Para(first), Para(again)});
    const AnsiString rtf = WriteRtf(d);
    EXPECT_NE(rtf.find(fonts), AnsiString::npos);
    EXPECT_NE(rtf.find(colours), AnsiString::npos);
    EXPECT_NE(rtf.find("\\plain\\f19999\\fs20\\cf20000 19999 "), AnsiString::npos);
    EXPECT_NE(rtf.find("\\plain\\f20000\\fs20\\cf1 griego"), AnsiString::npos);
    const TRichDocument back = ReadRtf(rtf);
    EXPECT_TRUE(back == d);
    EXPECT_EQ(WriteRtf(back), rtf);
}

// What we write is seven-bit text: every byte past ASCII and every control
// character goes as a hex escape, so a reader that takes the file's bytes
// in a code page of its own still reads the document's characters.
TEST(RichDocument, CharactersPastAsciiAreWrittenAsEscapes) {
    TRichDocument d = Doc({Para({{"\x80\xFF~\x1F"
                                  "a\xA0",
                                  Char("Gar\xE7on")}})});
    const AnsiString rtf = WriteRtf(d);
    EXPECT_NE(rtf.find("\\fcharset0 Gar\\'e7on;}"), AnsiString::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs20 \\'80\\'ff~\\'1fa\\'a0\\par"), AnsiString::npos) << rtf;
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << rtf;
}

TEST(RichDocument, StreamsThroughBlocks) {
    // Reading stops at the first empty block, whatever sizes come before.
    TRichDocument big;
    AnsiString text;
    for (int i = 0; i < 3000; ++i) text += "linea " + IntToStr(i) + "\r\n";
    big.SetPlainText(text);
    AnsiString out;
    int blocks = 0;
    EXPECT_TRUE(StreamOutDocument(big, true, [&](const char* B, int N) {
        EXPECT_LE(N, RichStreamBlockSize);
        ++blocks;
        out.append(B, static_cast<size_t>(N));
        return N;
    }));
    EXPECT_GT(blocks, 1);
    size_t at = 0;
    TRichDocument back = StreamInDocument(
        [&](char* B, int N) {
            size_t n = std::min<size_t>(static_cast<size_t>(N) / 3, out.size() - at);
            std::copy_n(out.data() + at, n, B);
            at += n;
            return static_cast<int>(n);
        },
        true);
    EXPECT_EQ(back, big);
    // A writer that takes less ends the stream as failed.
    EXPECT_FALSE(StreamOutDocument(big, false, [](const char*, int N) { return N - 1; }));
    // Plain text reads its own braces; rich text read as plain is its source.
    at = 0;
    TRichDocument plain = StreamInDocument(
        [&](char* B, int N) {
            size_t n = std::min<size_t>(static_cast<size_t>(N), out.size() - at);
            std::copy_n(out.data() + at, n, B);
            at += n;
            return static_cast<int>(n);
        },
        false);
    EXPECT_EQ(plain.Paragraph(0).Text().substr(0, 5), "{\\rtf");
}

// Another reader of rich text reads what we write: the same text, and the
// same bold and italic runs in its HTML.
TEST(RichDocument, UnrtfReadsWhatWeWrite) {
    std::string version;
    ZELMOR_NEED_TOOL(RunCommand("unrtf --version 2>&1", version) == 0, "unrtf");
    TRichCharFormat bold = Char(), italic = Char();
    bold.Bold = true;
    italic.Italic = true;
    TRichDocument d = Doc({Para({{"Hola ", Char()}, {"negrita", bold}, {" y ", Char()}, {"cursiva", italic}}),
                           Para({{"Segunda l\xEDnea", Char()}})});
    // A name of this process's own: other runs of the tests may share the folder.
    const std::string file = ::testing::TempDir() + "rich_unrtf_" + std::to_string(getpid()) + ".rtf";
    {
        std::ofstream f(file, std::ios::binary);
        f << WriteRtf(d);
    }
    std::string text, html;
    ASSERT_EQ(RunCommand("unrtf --nopict --text " + ShellWord(file) + " 2>/dev/null", text), 0);
    // Its text output starts with a comment block of its own.
    size_t body = text.find("-----------------\n");
    ASSERT_NE(body, std::string::npos) << text;
    text = text.substr(body + 18);
    EXPECT_NE(text.find("Hola negrita y cursiva\n"), std::string::npos) << text;
    // It writes the text in the document's own character set.
    EXPECT_NE(text.find("Segunda l\xEDnea\n"), std::string::npos) << text;
    ASSERT_EQ(RunCommand("unrtf --nopict --html " + ShellWord(file) + " 2>/dev/null", html), 0);
    EXPECT_NE(html.find("<b>negrita</b>"), std::string::npos) << html;
    // Its italics run on to the paragraph's end; the next paragraph is upright.
    size_t italicAt = html.find("<i>cursiva");
    ASSERT_NE(italicAt, std::string::npos) << html;
    EXPECT_LT(html.find("</i>", italicAt), html.find("Segunda")) << html;
    EXPECT_EQ(html.find("<b>Hola"), std::string::npos) << html;
    std::remove(file.c_str());
}

// Layout by formula at 96 dots per inch: indents and tab stops are twips x
// 96 / 1440 pixels; the first line starts at the start indent, the next ones
// at the start indent plus the offset; a line's height is its font's, spaced
// by the paragraph's rule.
TEST(RichLayout, IndentsTabsAndLinesFromTwips) {
    TBitmap Bmp(10, 10);
    TCanvas& C = *Bmp.Canvas();
    ASSERT_EQ(C.PixelsPerInch(), 96);
    TRichParagraph P;
    P.Format.StartIndent = 1440;  // 96 px
    P.Format.Offset = -720;       // the next lines at 48 px
    P.Format.Tabs = {2880};       // 192 px
    AnsiString Words;
    for (int I = 0; I < 40; ++I) Words += "palabra ";
    P.Runs.push_back(TRichRun{"a\tb " + Words, Char()});
    const int Width = 600;
    TRichParagraphLayout L = LayoutRichParagraph(C, P, Width);
    ASSERT_GT(L.Lines.size(), 2u);
    EXPECT_EQ(L.Lines[0].Pieces[0].X, 96);
    EXPECT_EQ(L.Lines[0].Pieces[2].X, 192) << "the piece after the tab";
    EXPECT_EQ(L.Lines[1].Pieces[0].X, 48);
    C.Font()->SetName("Arial");
    C.Font()->SetSize(10);
    TTextMetric Tm;
    C.GetTextMetrics(Tm);
    const int Line = Tm.tmAscent + Tm.tmDescent;
    EXPECT_EQ(L.Lines[1].Top - L.Lines[0].Top, Line);
    for (const TRichLine& Each : L.Lines) {
        const TRichPiece& Last = Each.Pieces.back();
        EXPECT_LE(Last.X, Width) << "no word starts beyond the right edge";
    }
    // The next line starts where the one before ended: no character lost.
    for (size_t I = 1; I < L.Lines.size(); ++I) EXPECT_EQ(L.Lines[I].Start, L.Lines[I - 1].End);
    EXPECT_EQ(L.Lines.back().End, P.Length());
    // Double spacing, space before and after; centred and right-aligned text.
    P.Format.LineSpacingRule = 2;
    P.Format.SpaceBefore = 240;  // 16 px
    P.Format.SpaceAfter = 120;   // 8 px
    TRichParagraphLayout D = LayoutRichParagraph(C, P, Width);
    EXPECT_EQ(D.Lines[0].Top, 16);
    EXPECT_EQ(D.Lines[1].Top - D.Lines[0].Top, 2 * Line);
    EXPECT_EQ(D.Height, D.Lines.back().Top + D.Lines.back().Height + 8);
    TRichParagraph Short;
    Short.Runs.push_back(TRichRun{"centro", Char()});
    Short.Format.Alignment = raRight;
    Short.Format.RightIndent = 720;
    TRichParagraphLayout R = LayoutRichParagraph(C, Short, Width);
    EXPECT_EQ(R.Lines[0].Pieces[0].X + R.Lines[0].Pieces[0].Width, Width - 48);
    Short.Format.Alignment = raCenter;
    TRichParagraphLayout M = LayoutRichParagraph(C, Short, Width);
    EXPECT_EQ(M.Lines[0].Pieces[0].X, (Width - 48 - M.Lines[0].Pieces[0].Width) / 2);
}

// A tab that starts exactly on a stop goes on to the next one, set or
// default, never a tab of no width: stops at 720 and 1440 twips (48 and 96
// pixels), then the default ones every 48 pixels.
TEST(RichLayout, ATabStartingOnAStopGoesToTheNextStop) {
    TBitmap Bmp(10, 10);
    TCanvas& C = *Bmp.Canvas();
    ASSERT_EQ(C.PixelsPerInch(), 96);
    TRichDocument d = ReadRtf("{\\rtf1\\pard\\tx720\\tx1440\\tab\\tab\\tab b\\par}");
    ASSERT_EQ(d.ParagraphCount(), 1);
    ASSERT_EQ(d.Text(), "\t\t\tb");
    TRichParagraphLayout L = LayoutRichParagraph(C, d.Paragraph(0), 600);
    ASSERT_EQ(L.Lines.size(), 1u);
    const std::vector<TRichPiece>& Pieces = L.Lines[0].Pieces;
    ASSERT_EQ(Pieces.size(), 4u);
    struct TStop {
        int X, Width;
    } tabs[] = {{0, 48}, {48, 48}, {96, 48}};
    for (size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Pieces[I].X, tabs[I].X) << "tab " << I;
        EXPECT_EQ(Pieces[I].Width, tabs[I].Width) << "tab " << I;
    }
    EXPECT_EQ(Pieces[3].X, 144) << "the text after the tabs";
}

// A word wider than the line breaks where each line is full: every line
// holds as much of it as fits and the next one goes on from there, however
// long the word.
TEST(RichLayout, AWordWiderThanTheLineFillsEachLine) {
    TBitmap Bmp(10, 10);
    TCanvas& C = *Bmp.Canvas();
    AnsiString word;
    for (int I = 0; I < 8000; ++I) word += "WilmWi"[I % 7 % 6];  // characters of many widths
    TRichParagraph P;
    P.Runs.push_back(TRichRun{"ab " + word, Char()});
    const int Width = 1500;  // some two hundred characters a line
    TRichParagraphLayout L = LayoutRichParagraph(C, P, Width);
    C.Font()->SetName("Arial");
    C.Font()->SetSize(10);
    const std::string_view Text = P.Runs[0].Text;
    ASSERT_GT(L.Lines.size(), 20u);
    EXPECT_EQ(L.Lines[0].End, 3) << "the word begins a line of its own";
    for (size_t I = 1; I < L.Lines.size(); ++I) {
        const TRichLine& Line = L.Lines[I];
        ASSERT_EQ(Line.Start, L.Lines[I - 1].End) << I;
        const auto Start = static_cast<size_t>(Line.Start),
                   Length = static_cast<size_t>(Line.End - Line.Start);
        EXPECT_LE(C.TextExtent(Text.substr(Start, Length)).cx, Width) << I;
        if (I + 1 < L.Lines.size()) {
            EXPECT_GT(C.TextExtent(Text.substr(Start, Length + 1)).cx, Width) << I;
        }
    }
    EXPECT_EQ(L.Lines.back().End, P.Length());
}

// A paragraph a program builds with measures no document keeps is laid out
// all the same: a line's height and the paragraph's stop at MaxRichExtent.
TEST(RichLayout, HeightsStopAtTheLargestExtent) {
    TBitmap Bmp(10, 10);
    TCanvas& C = *Bmp.Canvas();
    TRichParagraph P;
    P.Runs.push_back(TRichRun{"uno dos tres cuatro cinco seis", Char()});
    P.Format.LineSpacingRule = 5;
    P.Format.LineSpacing = INT_MAX;
    P.Format.SpaceBefore = P.Format.SpaceAfter = INT_MAX / 2;
    TRichParagraphLayout L = LayoutRichParagraph(C, P, 60);
    ASSERT_GT(L.Lines.size(), 1u);
    for (const TRichLine& Each : L.Lines) {
        EXPECT_GE(Each.Height, 0);
        EXPECT_LE(Each.Height, MaxRichExtent);
        EXPECT_LE(Each.Top, MaxRichExtent);
    }
    EXPECT_EQ(L.Height, MaxRichExtent);
    EXPECT_EQ(AddRichExtent(MaxRichExtent, MaxRichExtent), MaxRichExtent);
}

// A run's size in twentieths of a point shows at the nearest whole point,
// a half point going up: 9.5 points as 10 and 10.5 as 11.
TEST(RichLayout, SizesBetweenTwoPointsShowAtTheNearer) {
    TBitmap Bmp(10, 10);
    TCanvas& C = *Bmp.Canvas();
    auto lineOf = [&](int Points) {
        C.Font()->SetName("Arial");
        C.Font()->SetSize(Points);
        TTextMetric Tm;
        C.GetTextMetrics(Tm);
        return Tm.tmAscent + Tm.tmDescent;
    };
    ASSERT_NE(lineOf(9), lineOf(10));
    ASSERT_NE(lineOf(10), lineOf(11));
    for (auto [height, points] : {std::pair{190, 10}, std::pair{200, 10}, std::pair{210, 11}}) {
        TRichParagraph P;
        P.Runs.push_back(TRichRun{"x", Char("Arial", height)});
        const TRichParagraphLayout L = LayoutRichParagraph(C, P, 600);
        ASSERT_EQ(L.Lines.size(), 1u);
        EXPECT_EQ(L.Lines[0].Height, lineOf(points)) << height;
    }
}

// A word that reaches the right edge exactly stays on its line; one pixel
// less and it begins the next.
TEST(RichLayout, AWordReachingTheRightEdgeStaysOnItsLine) {
    TBitmap Bmp(10, 10);
    TCanvas& C = *Bmp.Canvas();
    C.Font()->SetName("Arial");
    C.Font()->SetSize(10);
    const int Reach = C.TextExtent("uno").cx + C.TextExtent(" ").cx + C.TextExtent("dos").cx;
    TRichParagraph P;
    P.Runs.push_back(TRichRun{"uno dos tres", Char()});
    for (auto [width, firstEnd] : {std::pair{Reach, 8}, std::pair{Reach - 1, 4}}) {
        const TRichParagraphLayout L = LayoutRichParagraph(C, P, width);
        ASSERT_GT(L.Lines.size(), 1u) << width;
        EXPECT_EQ(L.Lines[0].End, firstEnd) << width;
        EXPECT_EQ(L.Lines[1].Start, firstEnd) << width;
    }
}

// A bulleted paragraph shows its bullet in the room its offset leaves before
// the text, and the caret before the first character stands after the
// bullet, where typing goes, never on it.
TEST(RichLayout, ABulletShowsBeforeTheTextAndTheCaretAfterIt) {
    TBitmap Bmp(300, 30);
    TCanvas& C = *Bmp.Canvas();
    ASSERT_EQ(C.PixelsPerInch(), 96);
    TRichParagraph P;
    P.Format.Numbering = rnBullet;
    P.Format.Offset = 720;  // the text at 48 px
    P.Runs.push_back(TRichRun{"texto", Char()});
    const TRichParagraphLayout L = LayoutRichParagraph(C, P, 300);
    ASSERT_EQ(L.Lines.size(), 1u);
    EXPECT_EQ(L.Lines[0].Left, 48);
    EXPECT_EQ(RichCaretX(C, P, L.Lines[0], 0), 48);

    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clWhite);
    C.FillRect(TRect(0, 0, 300, 30));
    DrawRichParagraph(C, P, L, 0, 0, 0, 30);
    int Ink = 0;
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 48; ++X)
            if (Bmp.Surface().GetPixel(X, Y) != 0xFFFFFF) ++Ink;
    EXPECT_GT(Ink, 0) << "the bullet before the text";
}

// A page that begins inside the break between two paragraphs (after the
// paragraph's last character, on its carriage return or its line feed)
// begins with the next paragraph: the paragraph before is not printed again,
// and the next page begins where it would after a page begun on that
// paragraph.
TEST(RichLayout, APageBegunInsideAParagraphBreakBeginsWithTheNextParagraph) {
    TBitmap Bmp(200, 40);
    TCanvas& C = *Bmp.Canvas();
    const TRichDocument D = Doc({Para({TRichRun{"uno", Char()}}), Para({TRichRun{"segundo", Char()}}),
                                 Para({TRichRun{"tres", Char()}})});
    const int Second = D.ParagraphStart(1), Third = D.ParagraphStart(2);
    ASSERT_EQ(Second, 5);
    // The page holds one line: one paragraph.
    const int LineH = LayoutRichParagraph(C, D.Paragraph(1), 200).Lines.at(0).Height;
    const TRect Page(0, 0, 200, LineH);
    auto pageFrom = [&](int First, int& Next) {
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(clWhite);
        C.FillRect(TRect(0, 0, 200, 40));
        Next = FormatRichRange(C, D, First, Page, true);
        std::vector<uint32_t> Pixels;
        for (int Y = 0; Y < 40; ++Y)
            for (int X = 0; X < 200; ++X) Pixels.push_back(Bmp.Surface().GetPixel(X, Y));
        return Pixels;
    };
    int Next = 0;
    const std::vector<uint32_t> Expected = pageFrom(Second, Next);
    ASSERT_EQ(Next, Third);
    for (int First : {Second - 2, Second - 1}) {
        EXPECT_TRUE(pageFrom(First, Next) == Expected) << "the page drawn from " << First;
        EXPECT_EQ(Next, Third) << First;
    }
}
