// Forms like the program's, read from our form format and drawn headless:
// each gradient panel shows the bands of its two colours, with the start
// colour at the edge the program's forms rely on, a one-pixel raised bevel,
// and the controls it hosts on top. Written back, the forms read the same.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "GradientTestSupport.h"
#include "gradient/TeeDraw3D.h"
#include "platform/classes/Filer.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Display.h"

using namespace gradient_test;

namespace {

// System colours given by name. BevelPixel resolves them through ColorToRGB, so the expected bevel
// follows the current system colours.
const TColor Highlight = clBtnHighlight, Shadow = clBtnShadow;

// Our gradient panel holding a transparent label and a button, as the program's forms host theirs.
std::string Panel(const char* Name, const char* Align, int Top, int Height, const char* Direction) {
    std::string S = std::string("  object ") + Name +
                    ": TDraw3D\n    Left = 0\n    Top = " + std::to_string(Top) +
                    "\n    Width = 320\n    Height = " + std::to_string(Height) + "\n    Align = " + Align +
                    "\n    BufferedDisplay = True\n";
    // A null Direction leaves the line out, so the panel keeps the direction it was created with.
    // The tests expect such a panel to show the start colour at the bottom, as gdTopBottom does.
    if (Direction) S += std::string("    Gradient.Direction = ") + Direction + "\n";
    // The two numbers are ProgramEnd and ProgramStart, which the pixel checks compute with, so
    // they have to change together. The label and the button stand before the panel's own end
    // line, which makes them its children, and take its name plus Label or Button: Arriba hosts
    // ArribaLabel.
    S += "    Gradient.EndColor = 12639424\n    Gradient.StartColor = 16744576\n    Gradient.Visible = True\n"
         "    object " +
         std::string(Name) +
         "Label: TLabel\n      Left = 40\n      Top = 20\n"
         "      Caption = 'Calculando los tipos'\n      Font.Name = 'Arial'\n      Font.Height = -13\n"
         "      Transparent = True\n    end\n"
         "    object " +
         std::string(Name) +
         "Button: TButton\n      Left = 200\n      Top = 40\n"
         "      Width = 75\n      Height = 25\n      Caption = 'Aceptar'\n      TabOrder = 0\n    end\n"
         "  end\n";
    return S;
}

// Like the wait window: one panel over the whole form.
std::string WaitWindow(int Height) {
    // Without a border the client area is the form's whole 320 x Height, so form coordinates are
    // also picture coordinates.
    return "object EsperaForm: TForm\n  Left = 100\n  Top = 50\n  Width = 320\n  Height = " +
           std::to_string(Height) + "\n  BorderStyle = bsNone\n  Caption = 'Espere'\n" +
           Panel("Draw3D1", "alClient", 0, Height, nullptr) + "end\n";
}

// Like the students screen: a strip at the top and one at the bottom.
std::string StudentsScreen(int Strip) {
    // Two strips with a gap of 40 rows: a Strip of 100 makes a form 240 high whose lower strip
    // starts at row 140.
    int Height = 2 * Strip + 40;
    return "object AlumnosForm: TForm\n  Left = 100\n  Top = 50\n  Width = 320\n  Height = " +
           std::to_string(Height) + "\n  BorderStyle = bsNone\n  Caption = 'Alumnos'\n" +
           Panel("Arriba", "alTop", 0, Strip, nullptr) +
           Panel("Abajo", "alBottom", Height - Strip, Strip, "gdBottomTop") + "end\n";
}

// Every pixel of the panel's left margin (where it hosts nothing): its bevel
// at the edges and its gradient inside.
void ExpectPanelPixels(const TSurface& S, TControl* Panel, bool StartAtBottom) {
    // Walks every row but only seven columns: the two bevel columns, their inner neighbours, and
    // 2, 17 and 38, which lie left of the label at 40.
    int X0 = Panel->Left(), Y0 = Panel->Top(), W = Panel->Width(), H = Panel->Height();
    for (int Y = 0; Y < H; ++Y)
        for (int X : {0, 1, 2, 17, 38, W - 2, W - 1}) {
            uint32_t Expected = BevelPixel(X, Y, W, H, Highlight, Shadow);
            // BevelPixel answers 0xFFFFFFFF for a place inside the frame. A pixel word 0x00RRGGBB
            // cannot have that value, so it is not mistaken for a bevel colour.
            if (Expected == 0xFFFFFFFFu) Expected = RowPixel(Y, H, ProgramStart, ProgramEnd, StartAtBottom);
            // A mismatch leaves only this function; the calling test goes on with its next check.
            ASSERT_EQ(S.GetPixel(X0 + X, Y0 + Y), Expected)
                << Panel->Name() << " of height " << H << " at " << X << ", " << Y;
        }
}

// The label's text over the gradient: its pixels are the text colour or
// the gradient of their row, and there is some text.
void ExpectTransparentLabel(const TSurface& S, TControl* Panel, TControl* Label, bool StartAtBottom) {
    int H = Panel->Height(), Text = 0;
    TColorRef Ink = ColorToRGB(Label->Font()->Color());
    // Stops before row H - 1, the bevel's shadow line, in case the label reaches that far down.
    for (int Y = Label->Top(); Y < std::min(Label->Top() + Label->Height(), H - 1); ++Y)
        for (int X = Label->Left(); X < Label->Left() + Label->Width(); ++X) {
            uint32_t P = S.GetPixel(Panel->Left() + X, Panel->Top() + Y);
            // A pixel has to be exactly the ink or exactly the gradient, so text with blended
            // edges would fail here just as an opaque label background would.
            if (P == ColorRefToPixel(Ink)) {
                ++Text;
                continue;
            }
            ASSERT_EQ(P, RowPixel(Y, H, ProgramStart, ProgramEnd, StartAtBottom))
                << "behind the label at " << X << ", " << Y;
        }
    // Without this count a label that drew nothing at all would pass.
    EXPECT_GT(Text, 20) << "the label's text is drawn";
}

class GradientPanelForms : public GradientForms {};

// Heights 1 and 2 are all bevel. 255, 256 and 257 lie around the limit of 256 bands, up to which
// each row is a band of its own, and 300 mixes bands of one and two rows.
TEST_F(GradientPanelForms, AWaitWindowShowsItsBandsItsBevelAndItsControlsForEveryHeight) {
    for (int Height : {1, 2, 100, 255, 256, 257, 300}) {
        TForm* F = FormFromText(WaitWindow(Height));
        auto* P = dynamic_cast<TDraw3D*>(F->FindComponent("Draw3D1"));
        ASSERT_NE(P, nullptr);
        F->Show();
        Ui.RunUntilIdle();
        const TSurface& S = Ui.Picture(F);
        // alClient must have given the panel the form's full height, or the pixel loops would
        // cover fewer rows than meant.
        ASSERT_EQ(P->Height(), Height);
        ExpectPanelPixels(S, P, true);
        // The button reaches down to row 65, so the two lowest forms have no room for the
        // controls.
        if (Height >= 100) {
            ExpectTransparentLabel(S, P, Ui.Find(F, "Draw3D1Label"), true);
            TControl* B = Ui.Find(F, "Draw3D1Button");
            // The panel sits at 0, 0 of the form, so the button's place in the panel is also its
            // place in the picture. Three pixels in is meant to be past its edge lines and clear
            // of the caption.
            EXPECT_EQ(S.GetPixel(B->Left() + 3, B->Top() + 3), ColorRefToPixel(GetSysColor(COLOR_BTNFACE)))
                << "the button is drawn over the panel";
        }
        // When an ASSERT above ends the test early, the form is left to Application, its owner.
        F->Free();
    }
}

// The strips hold the same two colours and differ in direction, so a direction lost while reading
// would show in the lower one.
TEST_F(GradientPanelForms, TheStudentsScreensLowerStripRunsTheOtherWay) {
    for (int Strip : {1, 2, 100, 255, 256, 257, 300}) {
        TForm* F = FormFromText(StudentsScreen(Strip));
        F->Show();
        Ui.RunUntilIdle();
        const TSurface& S = Ui.Picture(F);
        TControl* Top = Ui.Find(F, "Arriba");
        TControl* Bottom = Ui.Find(F, "Abajo");
        ASSERT_EQ(Bottom->Top(), Strip + 40);
        ExpectPanelPixels(S, Top, true);
        ExpectPanelPixels(S, Bottom, false);
        if (Strip >= 100) ExpectTransparentLabel(S, Bottom, Ui.Find(F, "AbajoLabel"), false);
        F->Free();
    }
}

// The program's forms rely on these edges: gdTopBottom puts the start
// colour at the bottom, gdLeftRight at the right.
TEST_F(GradientPanelForms, TheStartColourLiesAtTheBottomAndRightEdges) {
    struct TCase {
        TGradientDirection Direction;
        TPoint StartAt, EndAt;  // the edges of a 300 x 200 panel without bevel
    };
    const TCase Cases[] = {
        {gdTopBottom, {150, 199}, {150, 0}},
        {gdBottomTop, {150, 0}, {150, 199}},
        {gdLeftRight, {299, 100}, {0, 100}},
        {gdRightLeft, {0, 100}, {299, 100}},
    };
    for (const TCase& C : Cases) {
        TForm* F = TForm::CreateNew(Application);
        F->SetBorderStyle(bsNone);
        F->SetBounds(0, 0, 300, 200);
        TDraw3D* P = FillWithGradient(F, clRed, clBlue, C.Direction);
        // With a bevel, the edge pixels tested below would show its colours and not the
        // gradient's.
        P->SetBevelOuter(bvNone);
        F->Show();
        Ui.RunUntilIdle();
        const TSurface& S = Ui.Picture(F);
        // Pixel words hold red in the high byte, 0x00RRGGBB, while a TColor holds it in the low
        // one: clRed is 0x0000FF but reads back as 0xFF0000. The outermost bands carry the two
        // colours unmixed, so the match is exact.
        EXPECT_EQ(S.GetPixel(C.StartAt.x, C.StartAt.y), 0xFF0000u) << int(C.Direction);
        EXPECT_EQ(S.GetPixel(C.EndAt.x, C.EndAt.y), 0x0000FFu) << int(C.Direction);
        F->Free();
    }
}

TEST_F(GradientPanelForms, AFormWrittenBackReadsTheSame) {
    TForm* F = FormFromText(StudentsScreen(60));
    auto* Top = dynamic_cast<TDraw3D*>(F->FindComponent("Arriba"));
    auto* Bottom = dynamic_cast<TDraw3D*>(F->FindComponent("Abajo"));
    ASSERT_TRUE(Top && Bottom);
    EXPECT_TRUE(Top->BufferedDisplay());
    EXPECT_EQ(Bottom->Gradient()->Direction(), gdBottomTop);
    EXPECT_EQ(Bottom->Gradient()->StartColor(), ProgramStart);
    EXPECT_EQ(Bottom->Gradient()->EndColor(), ProgramEnd);
    AnsiString Text = WriteComponentToText(F);
    EXPECT_NE(Text.find("BufferedDisplay = True"), AnsiString::npos)
        << "written though it is the value of a new panel";
    EXPECT_EQ(Text.find("PrintMargins"), AnsiString::npos) << "margins of 15 are not written";
    for (const char* Left : {"AllowZoom", "AnimatedZoom", "Zoom.", "MarginLeft"})
        EXPECT_EQ(Text.find(Left), AnsiString::npos) << Left << " in\n" << Text;
    // Cuts out the strip's own lines, from its header to its first child, because the label and
    // the button may state a Color of their own. The colon keeps the search from stopping at
    // ArribaLabel or ArribaButton.
    AnsiString Strip = Text.substr(Text.find("object Arriba:"),
                                   Text.find("object ArribaLabel") - Text.find("object Arriba:"));
    // The line break and the four spaces tie the search to a property called just Color; the lines
    // of Gradient.StartColor and Gradient.EndColor contain "Color =" as well.
    EXPECT_EQ(Strip.find("\n    Color ="), AnsiString::npos)
        << "the panel's button-face colour is its default";
    // The first form goes before the second is read, so Application does not own two forms named
    // AlumnosForm at once.
    F->Free();
    TForm* Back = FormFromText(Text);
    // Compared with what the writer produced and not with the text of StudentsScreen, whose choice
    // and order of lines need not be the writer's.
    EXPECT_EQ(WriteComponentToText(Back), Text);
    auto* Again = dynamic_cast<TDraw3D*>(Back->FindComponent("Abajo"));
    EXPECT_EQ(Again->Gradient()->Direction(), gdBottomTop);
    EXPECT_EQ(Again->Align(), alBottom);
    Back->Free();
}

TEST_F(GradientPanelForms, PrintMarginsAreWrittenOnlyWhenOneDiffersFromFifteenAndReadAsFourIntegers) {
    TForm* F = FormFromText(WaitWindow(100));
    auto* P = dynamic_cast<TDraw3D*>(F->FindComponent("Draw3D1"));
    // Only the left margin differs from 15, yet all four are written, in the order left, top,
    // right, bottom.
    P->SetPrintMargins(TRect(10, 15, 15, 15));
    AnsiString Text = WriteComponentToText(F);
    EXPECT_NE(Text.find("PrintMargins = (10 15 15 15)"), AnsiString::npos) << Text;
    F->Free();
    TForm* Back = FormFromText(Text);
    EXPECT_EQ(dynamic_cast<TDraw3D*>(Back->FindComponent("Draw3D1"))->PrintMargins(), TRect(10, 15, 15, 15));
    Back->Free();

    // Puts the line in front of BufferedDisplay, which the text of WaitWindow holds once. insert
    // gives a reference to the local T, but the lambda returns by value, so a copy leaves it.
    auto WithMargins = [](const char* Value) {
        std::string T = WaitWindow(100);
        return T.insert(T.find("    BufferedDisplay"), std::string("    PrintMargins = ") + Value + "\n");
    };
    TForm* Four = FormFromText(WithMargins("(1 2 3 4)"));
    EXPECT_EQ(dynamic_cast<TDraw3D*>(Four->FindComponent("Draw3D1"))->PrintMargins(), TRect(1, 2, 3, 4));
    Four->Free();
    // Too few numbers, too many, a string among them, and a number without brackets. FormFromText
    // frees the half-read form before it passes the error on, so there is nothing to free here.
    for (const char* Bad : {"(1 2 3)", "(1 2 3 4 5)", "(1 2 'x' 4)", "5"})
        EXPECT_THROW(FormFromText(WithMargins(Bad)), EReadError) << Bad;
}

TEST_F(GradientPanelForms, OlderFormsZoomNamesAreReadIntoZoomAndNeverWritten) {
    std::string T = WaitWindow(100);
    T.insert(T.find("    BufferedDisplay"),
             "    AllowZoom = False\n    AnimatedZoom = True\n    AnimatedZoomSteps = 3\n");
    TForm* F = FormFromText(T);
    auto* P = dynamic_cast<TDraw3D*>(F->FindComponent("Draw3D1"));
    EXPECT_FALSE(P->Zoom()->Allow);
    EXPECT_TRUE(P->Zoom()->Animated);
    EXPECT_EQ(P->Zoom()->AnimatedSteps, 3);
    EXPECT_FALSE(P->AllowZoom());
    AnsiString Text = WriteComponentToText(F);
    // The bare word catches the three older names as well as those that start with "Zoom.".
    EXPECT_EQ(Text.find("Zoom"), AnsiString::npos) << Text;
    F->Free();
}

// The panel's own settings: a new panel writes none of them (but
// BufferedDisplay, which every form states). One read with another value
// is written back under its own name with that value, and nothing else of
// the panel changes: each margin is its own side's.
TEST_F(GradientPanelForms, EachSettingReadWithAnotherValueIsWrittenBackUnderItsOwnName) {
    // Collects the panel's own lines without those of its children. A multiset ignores their order
    // but keeps duplicates. The indent in front of the label's header remains as a last, blank
    // line in every set alike.
    auto PanelLines = [](const AnsiString& Text) {
        const size_t From = Text.find("object Draw3D1:"), To = Text.find("object Draw3D1Label");
        std::multiset<std::string> Lines;
        std::string Line;
        for (std::istringstream In(Text.substr(From, To - From)); std::getline(In, Line);) Lines.insert(Line);
        return Lines;
    };
    const char* Names[] = {
        "MarginLeft",        "MarginTop",       "MarginRight", "MarginBottom", "BackImageMode", "Monochrome",
        "PrintProportional", "PrintResolution", "View3D",      "BevelInner",   "BevelOuter",    "BevelWidth",
        "BorderWidth",       "BorderStyle",     "Locked",      "Color"};
    TForm* Plain = FormFromText(WaitWindow(100));
    const AnsiString PlainText = WriteComponentToText(Plain);
    Plain->Free();
    const std::multiset<std::string> PlainLines = PanelLines(PlainText);
    for (const char* Name : Names)
        for (const std::string& L : PlainLines)
            EXPECT_NE(L.rfind(std::string("    ") + Name + " =", 0), 0u) << L;

    // One line for each name above, with a value the plain panel does not have; a new setting
    // needs an entry in both lists. The four margins get four different values, so one that lands
    // on the wrong side shows.
    const char* Settings[] = {"MarginLeft = 7",
                              "MarginTop = 8",
                              "MarginRight = 9",
                              "MarginBottom = 10",
                              "BackImageMode = pbmTile",
                              "Monochrome = True",
                              "PrintProportional = False",
                              "PrintResolution = 50",
                              "View3D = False",
                              "BevelInner = bvLowered",
                              "BevelOuter = bvNone",
                              "BevelWidth = 2",
                              "BorderWidth = 1",
                              "BorderStyle = bsSingle",
                              "Locked = True",
                              "Color = clWindow"};
    for (const char* Setting : Settings) {
        std::string T = WaitWindow(100);
        T.insert(T.find("    BufferedDisplay"), std::string("    ") + Setting + "\n");
        TForm* F = FormFromText(T);
        std::multiset<std::string> Lines = PanelLines(WriteComponentToText(F));
        F->Free();
        auto It = Lines.find(std::string("    ") + Setting);
        ASSERT_NE(It, Lines.end()) << Setting;
        // Erasing by iterator takes out a single copy: a setting written twice leaves the other
        // behind, and the comparison with the plain panel fails.
        Lines.erase(It);
        EXPECT_EQ(Lines, PlainLines) << Setting;
    }
}

}  // namespace
