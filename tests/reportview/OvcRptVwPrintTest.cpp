// Printing a report view on the recording printer: bands by print width,
// pages and their header and footer lines, group lines with totals, the
// printing index that leaves the screen's expansion alone, the totals row
// (also when the data ends at a page break) and an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "RvFixture.h"
#include "platform/gfx/Printers.h"
#include "reportview/OvcExcpt.h"
#include "tests/support/TempMachine.h"

using namespace rvtest;

namespace {

class RvPrint : public RvFixture {
protected:
    RvPrint() {
        auto printer = std::make_unique<TRecordingPrinter>();
        P = printer.get();
        Override.emplace(std::move(printer));
        RV->OnPrintStatus = [this](TObject*, int32_t Page, bool& Abort) {
            Statuses.push_back(Page);
            Abort = Page == AbortOn;
            // The rows asked from here on belong to this page.
            PageOf.push_back(int(Asked.size()));
        };
        RV->OnGetGroupString = [this](TObject*, int32_t Field, TOvcRvIndexGroup* G, AnsiString& S) {
            S = Format("%.0f", {RV->Total(G, Field)});
            Totals.push_back(G->Parent() ? "group " + S : "all " + S);
        };
    }
    // Rows asked per page, from the status calls.
    std::vector<int> RowsPerPage() {
        std::vector<int> rows;
        for (size_t i = 0; i < PageOf.size(); ++i) {
            const int end = i + 1 < PageOf.size() ? PageOf[i + 1] : int(Asked.size());
            rows.push_back(end - PageOf[i]);
        }
        return rows;
    }
    TRecordingPrinter* P;
    std::optional<TPrinterOverride> Override;
    std::vector<int> Statuses;
    std::vector<int> PageOf;
    std::vector<std::string> Totals;
    int AbortOn = -1;
};

TEST_F(RvPrint, ColumnsBeyondThePageMoveToAnotherBand) {
    // Nine columns of an inch each on an A4 page: seven and the margins after
    // them fit, the eighth starts the second band.
    TOvcRVView* wide = AddView("W", "Ancha", {});
    for (int i = 0; i < 9; ++i) {
        auto* vf = static_cast<TOvcRvViewField*>(wide->ViewFields()->Add());
        vf->SetName("W" + std::to_string(i));
        vf->SetFieldName(i % 3 == 0 ? "X" : (i % 3 == 1 ? "Y" : "N"));
        vf->SetPrintWidth(1440);
    }
    AddRows("a1 b2");
    RV->SetActiveView("W");
    Recording = true;
    RV->Print(pmCurrent, false);
    ASSERT_EQ(P->Documents().size(), 1u);
    EXPECT_EQ(P->Documents()[0].Pages.size(), 2u) << "a page per band";
    EXPECT_EQ(Statuses, (std::vector<int>{1, 1}));
    EXPECT_EQ(RowsPerPage(), (std::vector<int>{2 * 7, 2 * 2})) << "each row asked for the band's columns";
    // Three such columns fit on one page.
    RV->SetActiveView("P");
    for (int i = 0; i < 3; ++i) RV->ActiveViewObject()->GetViewField(i)->SetPrintWidth(1440);
    Statuses.clear();
    RV->Print(pmCurrent, false);
    EXPECT_EQ(P->Documents()[1].Pages.size(), 1u);
    EXPECT_EQ(RV->GetField(0)->PrintBand, 0);
}

// A column whose margin ends just at the page's right edge is printed in
// the band it starts in; one pixel more moves it to the next band.
TEST_F(RvPrint, AColumnEndingJustAtThePagesEdgeStaysInItsBand) {
    AddRows("a1 b2");
    TOvcRVView* two = AddView("D", "Dos", {{"X"}, {"Y"}});
    two->GetViewField(0)->SetPrintWidth(2880);
    RV->SetActiveView("D");
    const int ppi = P->PixelsPerInch();
    auto px = [ppi](int Twips) { return Twips * ppi / 1440; };
    // The print width of the second column that leaves no pixel to spare.
    const int room = P->PageWidth() - px(2880) - 2 * px(72);
    int twips = 0;
    while (px(twips) < room) ++twips;
    ASSERT_EQ(px(twips), room);
    struct {
        int Twips;
        size_t Pages;
    } cases[] = {{twips, 1}, {twips + 1440 / ppi + 1, 2}};
    for (const auto& c : cases) {
        two->GetViewField(1)->SetPrintWidth(c.Twips);
        RV->Print(pmCurrent, false);
        EXPECT_EQ(P->Documents().back().Pages.size(), c.Pages) << c.Twips;
        EXPECT_EQ(RV->GetField(1)->PrintBand, int(c.Pages) - 1) << c.Twips;
    }
}

// A band after the first starts at the page's left edge too: a column
// whose margin ends just at the right edge stays in it.
TEST_F(RvPrint, ALaterBandFillsThePageAsTheFirstDoes) {
    AddRows("a1 b2");
    TOvcRVView* three = AddView("T", "Tres", {{"X"}, {"Y"}, {"N"}});
    three->GetViewField(0)->SetPrintWidth(15 * 720);
    three->GetViewField(1)->SetPrintWidth(1440);
    RV->SetActiveView("T");
    const int ppi = P->PixelsPerInch();
    auto px = [ppi](int Twips) { return Twips * ppi / 1440; };
    ASSERT_GT(px(15 * 720) + px(1440) + 2 * px(72), P->PageWidth()) << "Y starts the second band";
    const int room = P->PageWidth() - px(1440) - 2 * px(72);
    int twips = 0;
    while (px(twips) < room) ++twips;
    ASSERT_EQ(px(twips), room);
    three->GetViewField(2)->SetPrintWidth(twips);
    RV->Print(pmCurrent, false);
    EXPECT_EQ(P->Documents().back().Pages.size(), 2u);
}

TEST_F(RvPrint, PagesBreakAndTellTheirHeaderAndFooterLines) {
    P->SetPaperSize(2100, 600);
    std::string names;
    for (int i = 0; i < 40; ++i) names += "a" + std::to_string(100 + i) + " ";
    AddRows(names);
    RV->SetActiveView("P");
    RV->PrinterProperties()->SetPrintHeaderLines(2);
    RV->PrinterProperties()->SetPrintFooterLines(1);
    std::vector<std::pair<bool, int>> lines;
    RV->OnGetPrintHeaderFooter = [&](TObject*, bool IsHeader, int32_t Line, AnsiString& L, AnsiString&,
                                     AnsiString&, TFontStyles&, TFontStyles&, TFontStyles&) {
        lines.push_back({IsHeader, Line});
        L = "Listado";
    };
    Recording = true;
    RV->Print(pmCurrent, false);
    const size_t pages = P->Documents().at(0).Pages.size();
    ASSERT_GT(pages, 2u);
    EXPECT_EQ(Statuses.size(), pages);
    for (size_t i = 0; i < Statuses.size(); ++i) EXPECT_EQ(Statuses[i], int(i) + 1);
    // Every page: header lines 0 and 1, then its footer line.
    std::vector<std::pair<bool, int>> expected;
    for (size_t i = 0; i < pages; ++i) expected.insert(expected.end(), {{true, 0}, {true, 1}, {false, 0}});
    EXPECT_EQ(lines, expected);
    std::vector<int> rows = RowsPerPage();
    int total = 0;
    for (int r : rows) total += r;
    EXPECT_EQ(total, 40 * 3) << "every row once, with its three columns";
    EXPECT_EQ(rows.front(), rows[1]) << "full pages hold as many rows";
}

// A header line's left, centred and right texts sit inside the page's two
// pixel margin: the right one ends short of the edge, the centred one is
// centred on the page. The ink is what printing the text adds to the page.
TEST_F(RvPrint, HeaderTextsAreAlignedWithinThePage) {
    AddRows("a1");
    RV->SetActiveView("P");
    RV->PrinterProperties()->SetPrintHeaderLines(1);
    int which = -1;  // the text printed: 0 left, 1 centre, 2 right; -1 none
    RV->OnGetPrintHeaderFooter = [&](TObject*, bool IsHeader, int32_t, AnsiString& L, AnsiString& C,
                                     AnsiString& R, TFontStyles&, TFontStyles&, TFontStyles&) {
        if (!IsHeader) return;
        AnsiString* texts[] = {&L, &C, &R};
        if (which >= 0) *texts[which] = "Listado";
    };
    RV->Print(pmCurrent, false);
    const TSurface blank = P->Documents().back().Pages.at(0);
    const int w = P->PageWidth();
    for (which = 0; which < 3; ++which) {
        RV->Print(pmCurrent, false);
        const TSurface& page = P->Documents().back().Pages.at(0);
        int left = w, right = -1;
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                if (page.GetPixel(x, y) != blank.GetPixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left) << which;
        switch (which) {
        case 0:
            EXPECT_GE(left, 2);
            EXPECT_LE(left, 2 + 8);
            break;
        case 1: EXPECT_LE(std::abs(left + right - (w - 1)), 2) << left << ".." << right; break;
        default: EXPECT_LE(right, w - 3); EXPECT_GE(right, w - 3 - 8);
        }
    }
}

TEST_F(RvPrint, CollapsedGroupsPrintTheirTotalsAndTheScreenKeepsItsOwn) {
    AddRows("a1 a2 b1 c1", {4, 5, 6, 7});
    RV->SetActiveView("G");
    RV->SetExpanded(RV->Engine().GetGroupRef(1), true);  // b open on screen
    const std::vector<std::string> shown = Lines();
    RV->Print(pmCollapseAll, false);
    EXPECT_EQ(Totals, (std::vector<std::string>{"group 9", "group 6", "group 7"}));
    EXPECT_EQ(Lines(), shown);
    EXPECT_FALSE(RV->Engine().InTemporaryIndex());
    Totals.clear();
    Recording = true;
    RV->Print(pmExpandAll, false);
    EXPECT_EQ(Asked.size(), 3u + 4u * 2u) << "three group texts, four rows of two columns";
    EXPECT_EQ(Lines(), shown);
}

// A group line prints the value of the field it groups by, also when that
// field is not the report's field of the same place as the view's column.
TEST_F(RvPrint, AGroupLinePrintsTheFieldItGroupsBy) {
    AddView("GY", "Por Ye", {{"Y", true}, {"X"}, {"N"}});
    AddRows("a1 a2 b1");
    RV->SetActiveView("GY");
    Recording = true;
    RV->Print(pmCollapseAll, false);
    std::vector<int> fields;
    for (const auto& [data, field] : Asked) fields.push_back(field);
    EXPECT_EQ(fields, (std::vector<int>{1, 1})) << "the groups 1 and 2 print their Y";
}

TEST_F(RvPrint, TheTotalsRowFollowsTheDataEvenAcrossAPageBreak) {
    P->SetPaperSize(2100, 600);
    std::string names;
    for (int i = 0; i < 60; ++i) names += "a" + std::to_string(100 + i) + " ";
    AddRows(names);
    RV->SetActiveView("P");
    Recording = true;
    RV->Print(pmCurrent, false);
    const int perPage = RowsPerPage().front() / 3;
    ASSERT_GT(perPage, 3);
    // As many rows as fill the first page exactly.
    for (size_t i = size_t(perPage); i < Rows.size(); ++i) RV->RemoveData(Rows[i].get());
    TOvcRVView* view = RV->ActiveViewObject();
    view->SetShowFooter(true);
    view->GetViewField(2)->SetComputeTotals(true);
    Statuses.clear();
    Totals.clear();
    RV->Print(pmCurrent, false);
    EXPECT_EQ(Statuses, (std::vector<int>{1, 2})) << "the data ends at the break";
    EXPECT_EQ(Totals.size(), 1u) << "the grand total goes to the next page";
    EXPECT_EQ(P->Documents().back().Pages.size(), 2u);
}

TEST_F(RvPrint, AnAbortLeavesNoDocument) {
    P->SetPaperSize(2100, 600);
    std::string names;
    for (int i = 0; i < 60; ++i) names += "a" + std::to_string(100 + i) + " ";
    AddRows(names);
    RV->SetActiveView("G");
    std::vector<bool> busy;
    RV->OnSignalBusy = [&](TObject*, bool B) { busy.push_back(B); };
    AbortOn = 2;
    RV->Print(pmExpandAll, false);
    EXPECT_TRUE(P->Documents().empty());
    EXPECT_EQ(Statuses, (std::vector<int>{1, 2}));
    EXPECT_FALSE(RV->Engine().InTemporaryIndex());
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    // Selected lines only need a multi-select view: the job ends with the error.
    EXPECT_THROW(RV->Print(pmCurrent, true), ENotMultiSelect);
    EXPECT_TRUE(P->Documents().empty());
    EXPECT_FALSE(P->Printing());
}

// On the PDF printer a print tells which file it became; an aborted one
// leaves none and says nothing.
TEST_F(RvPrint, APrintTellsWhereItsFileWentAndAnAbortSaysNothing) {
    TTempMachine Machine("rvprint");
    TPrinterOverride UsePdf{std::make_unique<TPdfPrinter>((Machine.DriveC() / "impresos").string(), 100)};
    TScriptedDialogs& Boxes = Answers();
    AddRows("a1 b2");
    RV->SetActiveView("P");
    RV->Print(pmCurrent, false);
    AbortOn = 1;
    RV->Print(pmCurrent, false);
    EXPECT_EQ(Boxes.Texts(),
              std::vector<AnsiString>{"El documento se ha guardado en el archivo\nC:\\impresos\\Zelmor.pdf"});
    EXPECT_TRUE(P->Documents().empty()) << "the recording printer is not the one in force";
}

TEST_F(RvPrint, GroupLinesOfLaterBandsPrintTheirTotalsUnderTheirColumns) {
    // The group column in the first band, a totals column in the second.
    TOvcRVView* wide = AddView("W", "Ancha", {});
    wide->SetShowGroupTotals(true);
    for (int i = 0; i < 9; ++i) {
        auto* vf = static_cast<TOvcRvViewField*>(wide->ViewFields()->Add());
        vf->SetName("W" + std::to_string(i));
        vf->SetFieldName(i == 0 ? "X" : (i == 8 ? "N" : "Y"));
        vf->SetGroupBy(i == 0);
        vf->SetComputeTotals(i == 8);
        vf->SetPrintWidth(1440);
    }
    AddRows("a1 a2 b1", {1, 2, 4});
    RV->SetActiveView("W");
    Recording = true;
    RV->Print(pmCollapseAll, false);
    EXPECT_EQ(RowsPerPage(), (std::vector<int>{2, 0})) << "the group texts print in the first band only";
    EXPECT_EQ(Totals, (std::vector<std::string>{"group 3", "group 4"}))
        << "the totals in the band of their column";
    EXPECT_EQ(RV->GetField(2)->PrintBand, 1);
}

}  // namespace
