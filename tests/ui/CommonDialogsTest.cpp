// The common dialogs as a user answers them with keys and clicks, and as a
// script answers them without showing them: find and replace (modeless),
// font, colour, open and save, page setup; and the underlined letters of
// every common dialog, the print dialog's too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "FormTestSupport.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FindDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/PageSetupDialog.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/TempMachine.h"
#include "tests/support/ui/FormCheck.h"
#include "tests/support/ui/KeyScript.h"

namespace {

class CommonDialogTest : public FormTest {
protected:
    // Puts Text in place of what the edit of that name holds, by keys.
    void Retype(TForm* D, const char* Name, const char* Text) {
        Ui.Click(D, Name);
        auto* E = static_cast<TEdit*>(Ui.Find(D, Name));
        PlayKeys(Ui, "{End}");
        for (size_t I = 0; I < E->Text().size(); ++I) PlayKeys(Ui, "{Back}");
        Ui.Type(Text);
    }
    // Types the three parts of a colour into the colour dialog D.
    void TypeColourParts(TForm* D, const char* Red, const char* Green, const char* Blue) {
        for (auto [Name, Text] : {std::pair{"Red", Red}, {"Green", Green}, {"Blue", Blue}}) {
            Ui.RunUntilIdle();
            Retype(D, Name, Text);
        }
    }
    // The visible controls on Parent that do not lie whole inside its client
    // area, by name (by caption when they have none); Shown counts the visible ones.
    static std::vector<AnsiString> CutOff(TWinControl* Parent, int& Shown) {
        std::vector<AnsiString> Cut;
        const TRect Client = Parent->ClientRect();
        for (int I = 0; I < Parent->ControlCount(); ++I) {
            TControl* C = Parent->Controls(I);
            if (!C->Visible()) continue;
            ++Shown;
            const TRect B = C->BoundsRect();
            if (B.Left < Client.Left || B.Top < Client.Top || B.Right > Client.Right ||
                B.Bottom > Client.Bottom)
                Cut.push_back(C->Name().empty() ? C->Caption() : C->Name());
        }
        return Cut;
    }
    static std::vector<AnsiString> CustomColours(TColorDialog& Dialog) {
        std::vector<AnsiString> Custom;
        for (int I = 0; I < Dialog.CustomColors()->Count(); ++I)
            Custom.push_back(Dialog.CustomColors()->Get(I));
        return Custom;
    }
    TPrinterOverride UsePrinter{std::make_unique<TRecordingPrinter>(300)};
};

// --- find and replace ---

struct TSeen {
    AnsiString Event, Find, Replace;
    TFindOptions Options;
};

TEST_F(CommonDialogTest, TheFindDialogStaysOpenAndTellsEachPressWithItsOptions) {
    TFindDialog Dialog(nullptr);
    std::vector<TSeen> Seen;
    Dialog.OnFind = [&](TObject*) { Seen.push_back({"find", Dialog.FindText(), "", Dialog.Options()}); };
    int Closed = 0;
    Dialog.OnClose = [&](TObject*) { ++Closed; };
    Dialog.SetFindText("");
    ASSERT_TRUE(Dialog.Execute()) << "modeless: Execute comes back at once";
    Ui.RunUntilIdle();
    TForm* F = Dialog.Form();
    ASSERT_NE(F, nullptr);
    EXPECT_TRUE(Dialog.Showing());
    EXPECT_FALSE(Ui.Find(F, "FindNext")->Enabled()) << "nothing to look for yet";
    Ui.Type("casa");
    Ui.RunUntilIdle();
    EXPECT_TRUE(Ui.Find(F, "FindNext")->Enabled());
    PlayKeys(Ui, "{Enter}");
    Ui.Click(F, "MatchCase");
    Ui.Click(F, "Up");
    Ui.Click(F, "FindNext");
    Ui.RunUntilIdle();
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Find, "casa");
    EXPECT_EQ(Seen[0].Options, (TFindOptions{frDown, frFindNext}));
    EXPECT_EQ(Seen[1].Options, (TFindOptions{frFindNext, frMatchCase})) << "up, with case";
    EXPECT_TRUE(Dialog.Showing()) << "the dialog stays for the next press";
    PlayKeys(Ui, "{Esc}");
    Ui.RunUntilIdle();
    EXPECT_FALSE(Dialog.Showing());
    EXPECT_EQ(Closed, 1);
    // Options set by the program hide what they say.
    Dialog.SetOptions({frHideUpDown, frHideWholeWord, frDown});
    Dialog.Execute();
    Ui.RunUntilIdle();
    EXPECT_FALSE(Ui.Find(F, "Direction")->Visible());
    EXPECT_FALSE(Ui.Find(F, "WholeWord")->Visible());
    EXPECT_EQ(static_cast<TEdit*>(Ui.Find(F, "FindText"))->Text(), "casa");
}

TEST_F(CommonDialogTest, TheReplaceDialogTellsReplaceAndReplaceAllApart) {
    TReplaceDialog Dialog(nullptr);
    std::vector<TSeen> Seen;
    Dialog.OnFind = [&](TObject*) { Seen.push_back({"find", Dialog.FindText(), "", Dialog.Options()}); };
    Dialog.OnReplace = [&](TObject*) {
        Seen.push_back({"replace", Dialog.FindText(), Dialog.ReplaceText(), Dialog.Options()});
    };
    Dialog.SetFindText("gato");
    // Set by the program to search up: replacing goes down all the same.
    Dialog.SetOptions({});
    Dialog.Execute();
    Ui.RunUntilIdle();
    TForm* F = Dialog.Form();
    Retype(F, "ReplaceText", "perro");
    Ui.Click(F, "Replace");
    Ui.Click(F, "ReplaceAll");
    Ui.Click(F, "FindNext");
    Ui.RunUntilIdle();
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0].Event, "replace");
    EXPECT_EQ(Seen[0].Find, "gato");
    EXPECT_EQ(Seen[0].Replace, "perro");
    EXPECT_EQ(Seen[0].Options, (TFindOptions{frDown, frReplace}));
    EXPECT_EQ(Seen[1].Options, (TFindOptions{frDown, frReplaceAll})) << "each press clears the others";
    EXPECT_EQ(Seen[2].Event, "find");
    EXPECT_EQ(Seen[2].Options, (TFindOptions{frDown, frFindNext}));
    EXPECT_FALSE(Ui.Find(F, "Direction")->Visible()) << "replacing always goes down";
}

// A dialog placed by the program stands where its Left and Top say; with
// one of them unset it stands at the middle of the screen, as with none.
TEST_F(CommonDialogTest, TheFindDialogStandsWhereItsLeftAndTopSayOnlyWithBoth) {
    auto placed = [&](int Left, int Top) {
        TFindDialog Dialog(nullptr);
        Dialog.SetLeft(Left);
        Dialog.SetTop(Top);
        Dialog.Execute();
        Ui.RunUntilIdle();
        const TPoint at(Dialog.Form()->Left(), Dialog.Form()->Top());
        Dialog.CloseDialog();
        return at;
    };
    const TPoint centred = placed(-1, -1);
    EXPECT_GT(centred.y, 0);
    EXPECT_EQ(placed(30, 40), TPoint(30, 40));
    EXPECT_EQ(placed(30, -1), centred);
    EXPECT_EQ(placed(-1, 40), centred);
}

// Every control of the find and the replace dialogs lies whole inside the
// dialog, the direction's buttons inside their box: a dialog too small would
// cut off the lowest option and the direction, or the buttons at its right.
TEST_F(CommonDialogTest, TheFindAndReplaceDialogsShowEachOfTheirControlsWhole) {
    TFindDialog Find(nullptr);
    TReplaceDialog Replace(nullptr);
    const struct {
        TFindDialog* Dialog;
        int Shown;
    } Cases[] = {
        {&Find, 9},      // the text with its caption, the two options, the direction with its two
                         // buttons, find next and cancel
        {&Replace, 10},  // the two texts with their captions, the two options and four buttons
    };
    for (const auto& C : Cases) {
        ASSERT_TRUE(C.Dialog->Execute());
        Ui.RunUntilIdle();
        TForm* D = C.Dialog->Form();
        int Shown = 0;
        std::vector<AnsiString> Cut = CutOff(D, Shown);
        auto* Direction = static_cast<TWinControl*>(Ui.Find(D, "Direction"));
        if (Direction->Visible())
            for (const AnsiString& Name : CutOff(Direction, Shown)) Cut.push_back(Name);
        EXPECT_EQ(Shown, C.Shown) << D->Caption();
        EXPECT_EQ(Cut, std::vector<AnsiString>{}) << D->Caption();
        C.Dialog->CloseDialog();
    }
}

// A script set up inside another answers only while it lives; once it ends the
// outer script answers again, and once that ends the dialogs show to the user.
TEST_F(CommonDialogTest, AnEndedScriptHandsTheDialogsBackToTheOneBeforeIt) {
    ASSERT_EQ(DialogScript(), nullptr);
    {
        TScriptedDialogScript Outer;
        {
            TScriptedDialogScript Inner;
            EXPECT_EQ(DialogScript(), &Inner);
        }
        ASSERT_EQ(DialogScript(), &Outer) << "the inner script ended";
        Outer.Then([](TComponent*) { return false; });
        TFontDialog Font(nullptr);
        EXPECT_FALSE(Font.Execute());
        EXPECT_EQ(Outer.Asked(), std::vector<AnsiString>{"TFontDialog"});
    }
    EXPECT_EQ(DialogScript(), nullptr) << "no script left";
}

TEST_F(CommonDialogTest, AScriptAnswersDialogsWithoutShowingThem) {
    TScriptedDialogScript Script;
    TReplaceDialog Replace(nullptr);
    std::vector<TSeen> Seen;
    Replace.OnReplace = [&](TObject*) {
        Seen.push_back({"replace", Replace.FindText(), Replace.ReplaceText(), Replace.Options()});
    };
    Script.Then([](TComponent* D) {
        auto* R = static_cast<TReplaceDialog*>(D);
        R->SetFindText("a");
        R->SetReplaceText("b");
        R->SetOptions(R->Options() + TFindOptions{frWholeWord});
        R->ClickReplaceAll();
        return true;
    });
    TFontDialog Font(nullptr);
    Script.Then([](TComponent* D) {
        static_cast<TFontDialog*>(D)->Font()->SetSize(20);
        return true;
    });
    EXPECT_TRUE(Replace.Execute());
    EXPECT_EQ(Replace.Form(), nullptr) << "never shown";
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Options, (TFindOptions{frDown, frWholeWord, frReplaceAll}));
    EXPECT_TRUE(Font.Execute());
    EXPECT_EQ(Font.Font()->Size(), 20);
    // With no answer left, the dialog shows as a form the keys answer.
    TColorDialog Colour(nullptr);
    Ui.Then([&] { PlayKeys(Ui, "{Esc}"); });
    EXPECT_FALSE(Colour.Execute());
    EXPECT_EQ(Script.Asked(), (std::vector<AnsiString>{"TReplaceDialog", "TFontDialog", "TColorDialog"}));
}

// --- font ---

TEST_F(CommonDialogTest, TheFontDialogOffersTheInstalledFacesAndShowsAnUnknownOneInRed) {
    TFontDialog Dialog(nullptr);
    Dialog.Font()->SetName("Arial");
    Dialog.Font()->SetSize(10);
    Dialog.Font()->SetColor(clBlack);
    TColor NameColour = clNone, UnknownColour = clNone;
    int Faces = 0;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Faces = static_cast<TListBox*>(Ui.Find(D, "FontNames"))->Items()->Count();
        NameColour = static_cast<TEdit*>(Ui.Find(D, "FontName"))->Font()->Color();
        Retype(D, "FontName", "Sin Tal Fuente");
        Ui.RunUntilIdle();
        UnknownColour = static_cast<TEdit*>(Ui.Find(D, "FontName"))->Font()->Color();
        Ui.Click(D, "OK");
    });
    Ui.Then([&] {
        TForm* Box = Screen->ActiveForm();
        EXPECT_NE(Box->FindComponent("Message"), nullptr) << "OK with a face not installed is refused";
        Ui.Click(Box, "OK");
    });
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "FontName", "liberation serif");
        Retype(D, "FontSize", "14");
        auto* Style = static_cast<TListBox*>(Ui.Find(D, "FontStyle"));
        Style->SetItemIndex(2);  // Negrita
        Ui.Click(D, "Underline");
        static_cast<TComboBox*>(Ui.Find(D, "FontColor"))->SetItemIndex(9);  // Rojo
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(NameColour, clWindowText);
    EXPECT_EQ(UnknownColour, clRed);
    EXPECT_EQ(Faces, int(InstalledFontNames().size()));
    EXPECT_TRUE(IsFontInstalled("Liberation Serif")) << "fontconfig's families are offered";
    EXPECT_EQ(Dialog.Font()->Name(), "Liberation Serif") << "the face as the list spells it";
    EXPECT_EQ(Dialog.Font()->Size(), 14);
    EXPECT_EQ(Dialog.Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(Dialog.Font()->Color(), clRed);
}

// The dialog opens on the font it is given, so OK at once answers it
// unchanged; with the size limited, both ends of the range are taken.
TEST_F(CommonDialogTest, TheFontDialogOpensOnTheFontGivenAndTakesSizesWithinTheLimits) {
    TFontDialog Dialog(nullptr);
    Dialog.Font()->SetName("Liberation Serif");
    Dialog.Font()->SetSize(9);
    Dialog.Font()->SetStyle({fsItalic, fsStrikeOut});
    Dialog.Font()->SetColor(clNavy);
    Dialog.SetOptions({fdEffects, fdLimitSize});
    Dialog.SetMinFontSize(9);
    Dialog.SetMaxFontSize(12);
    Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "OK"); });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_EQ(Dialog.Font()->Name(), "Liberation Serif");
    EXPECT_EQ(Dialog.Font()->Size(), 9) << "the smallest size allowed";
    EXPECT_EQ(Dialog.Font()->Style(), (TFontStyles{fsItalic, fsStrikeOut}));
    EXPECT_EQ(Dialog.Font()->Color(), clNavy);

    std::vector<AnsiString> Refused;
    for (const char* Size : {"8", "13", "12"}) {
        Ui.Then([&, Size] {
            TForm* D = Screen->ActiveForm();
            Retype(D, "FontSize", Size);
            Ui.Click(D, "OK");
        });
        if (AnsiString(Size) != "12")
            Ui.Then([&] {
                TForm* Box = Screen->ActiveForm();
                Refused.push_back(Ui.Find(Box, "Message")->Caption());
                Ui.Click(Box, "OK");
            });
    }
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Ui.StepsLeft(), 0u);
    EXPECT_EQ(Refused, (std::vector<AnsiString>(2, "El tama\xF1o debe estar entre 9 y 12 puntos.")));
    EXPECT_EQ(Dialog.Font()->Size(), 12) << "the largest size allowed";
    EXPECT_EQ(Dialog.Font()->Style(), (TFontStyles{fsItalic, fsStrikeOut}));
}

// With its effects shown, every control of the font dialog lies whole inside
// its client area: the colour list at the bottom and the buttons at the
// right edge are the first a form too small would cut off.
TEST_F(CommonDialogTest, TheFontDialogShowsEachOfItsControlsWhole) {
    TFontDialog Dialog(nullptr);
    Dialog.SetOptions({fdEffects});
    std::vector<AnsiString> Cut;
    int Shown = 0;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Ui.RunUntilIdle();
        Cut = CutOff(D, Shown);
        Ui.Click(D, "Cancel");
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Shown, 14)
        << "the face, style and size with their captions, both effects, the colour and the buttons";
    EXPECT_EQ(Cut, std::vector<AnsiString>{});
}

// --- colour ---

// A basic colour shows as its parts; parts typed make the colour, one out
// of 0..255 counting as its nearest value. Each colour added takes the next
// custom slot, and the slots come back blue first, white where none was put.
TEST_F(CommonDialogTest, TheColourDialogAnswersThePartsTypedAndTheCustomColoursAdded) {
    TColorDialog Dialog(nullptr);
    Dialog.SetColor(clBlack);
    Dialog.CustomColors()->Add("ColorC=123456");
    AnsiString Parts;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Ui.Click(D, "Basic9");  // yellow
        Ui.RunUntilIdle();
        for (const char* Name : {"Red", "Green", "Blue"})
            Parts += static_cast<TEdit*>(Ui.Find(D, Name))->Text() + " ";
        Ui.Click(D, "AddCustom");
        TypeColourParts(D, "0", "128", "300");
        Ui.Click(D, "AddCustom");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Parts, "255 255 0 ");
    EXPECT_EQ(Dialog.Color(), RGB(0, 128, 255));
    std::vector<AnsiString> Expected = {"ColorA=00FFFF", "ColorB=FF8000", "ColorC=123456"};
    for (char Slot = 'D'; Slot <= 'P'; ++Slot) Expected.push_back(AnsiString("Color") + Slot + "=FFFFFF");
    EXPECT_EQ(CustomColours(Dialog), Expected);
}

// Sixteen colours added fill the sixteen custom slots in turn; the
// seventeenth goes to the first slot again.
TEST_F(CommonDialogTest, TheCustomColoursAddedGoRoundAllSixteenSlots) {
    TColorDialog Dialog(nullptr);
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Ui.Click(D, "Basic9");  // yellow
        for (int I = 0; I < 16; ++I) {
            Ui.RunUntilIdle();
            Ui.Click(D, "AddCustom");
        }
        TypeColourParts(D, "0", "128", "255");
        Ui.Click(D, "AddCustom");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    std::vector<AnsiString> Expected = {"ColorA=FF8000"};
    for (char Slot = 'B'; Slot <= 'P'; ++Slot) Expected.push_back(AnsiString("Color") + Slot + "=00FFFF");
    EXPECT_EQ(CustomColours(Dialog), Expected);
}

// Each caption of the colour dialog stands clear of the swatches and edits:
// a caption laid over a row of colours would hide them and take their
// clicks.
TEST_F(CommonDialogTest, TheColourDialogsCaptionsCoverNoOtherControl) {
    TColorDialog Dialog(nullptr);
    std::vector<AnsiString> Covered;
    int Labels = 0;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Ui.RunUntilIdle();
        for (int I = 0; I < D->ControlCount(); ++I) {
            auto* L = dynamic_cast<TLabel*>(D->Controls(I));
            if (!L || !L->Visible()) continue;
            ++Labels;
            for (int J = 0; J < D->ControlCount(); ++J) {
                TControl* Other = D->Controls(J);
                TRect Both;
                if (Other != L && Other->Visible() &&
                    IntersectRect(Both, L->BoundsRect(), Other->BoundsRect()))
                    Covered.push_back(L->Caption() + " over " + Other->Name());
            }
        }
        Ui.Click(D, "Cancel");
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Labels, 5) << "the basic and custom colours, and the three parts";
    EXPECT_EQ(Covered, std::vector<AnsiString>{});
}

// The caption on the row of each part's edit, to its left, names that part:
// a user types red where the dialog says red.
TEST_F(CommonDialogTest, EachColourPartIsNamedByTheCaptionOnItsRow) {
    TColorDialog Dialog(nullptr);
    std::vector<AnsiString> Named;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Ui.RunUntilIdle();
        for (const char* Part : {"Red", "Green", "Blue"}) {
            const TControl* E = Ui.Find(D, Part);
            AnsiString Caption = "<none>";
            for (int I = 0; I < D->ControlCount(); ++I) {
                auto* L = dynamic_cast<TLabel*>(D->Controls(I));
                const int Middle = L ? L->Top() + L->Height() / 2 : -1;
                if (L && L->Visible() && L->Left() < E->Left() && Middle >= E->Top() &&
                    Middle < E->Top() + E->Height())
                    Caption = L->Caption();
            }
            Named.push_back(AnsiString(Part) + " " + Caption);
        }
        Ui.Click(D, "Cancel");
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Named, (std::vector<AnsiString>{"Red &Rojo:", "Green &Verde:", "Blue A&zul:"}));
}

// --- open and save ---

class FileDialogTest : public CommonDialogTest {
protected:
    FileDialogTest() {
        std::filesystem::create_directories(Machine.DriveC() / "docs" / "sub");
        for (const char* Name : {"a.rtf", "b.txt", "c.doc"})
            std::ofstream(Machine.DriveC() / "docs" / Name) << "x";
    }
    std::vector<AnsiString> Listed(TForm* D) {
        std::vector<AnsiString> R;
        auto* L = static_cast<TListBox*>(Ui.Find(D, "Files"));
        for (int I = 0; I < L->Items()->Count(); ++I) R.push_back(L->Items()->Get(I));
        return R;
    }
    TTempMachine Machine{"filedialogs"};
    const char* Filter = "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT";
};

TEST_F(FileDialogTest, TheFilterChoosesTheFilesListedAndTheChoiceComesBackWhole) {
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter(Filter);
    Dialog.SetInitialDir("C:\\docs");
    Dialog.SetOptions({ofFileMustExist});
    std::vector<AnsiString> First, Second;
    int OkOff = -1, CancelOff = -1;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        // Each button stands level with the box of its row: twice the
        // middles apart, so that half a pixel counts.
        auto Middles = [&](const char* Button, const char* Box) {
            const TControl *B = Ui.Find(D, Button), *X = Ui.Find(D, Box);
            return (2 * B->Top() + B->Height()) - (2 * X->Top() + X->Height());
        };
        OkOff = Middles("OK", "FileName");
        CancelOff = Middles("Cancel", "FileType");
        First = Listed(D);
        auto* Type = static_cast<TComboBox*>(Ui.Find(D, "FileType"));
        Type->SetItemIndex(1);
        Type->OnChange(Type);
        Second = Listed(D);
        Retype(D, "FileName", "nada.txt");
        Ui.Click(D, "OK");
    });
    Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "OK"); });  // the file is not there
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "FileName", "b.txt");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(OkOff, 0) << "the OK button beside the name";
    EXPECT_EQ(CancelOff, 0) << "Cancel beside the type";
    EXPECT_EQ(First, (std::vector<AnsiString>{"[..]", "[sub]", "a.rtf"}));
    EXPECT_EQ(Second, (std::vector<AnsiString>{"[..]", "[sub]", "b.txt"}));
    EXPECT_TRUE(SameText(Dialog.FileName(), "C:\\docs\\b.txt")) << Dialog.FileName();
    EXPECT_EQ(Dialog.FilterIndex(), 2);
    EXPECT_EQ(TOpenDialog::ParseFilter(Filter).size(), 2u);
}

TEST_F(FileDialogTest, SavingAddsTheDefaultExtensionAndAsksBeforeOverwriting) {
    TSaveDialog Dialog(nullptr);
    Dialog.SetFilter(Filter);
    Dialog.SetDefaultExt("rtf");
    Dialog.SetFileName("C:\\docs\\a.rtf");
    Dialog.SetOptions({ofOverwritePrompt});
    Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "OK"); });
    Ui.Then([&] {
        TForm* Box = Screen->ActiveForm();
        ASSERT_NE(Box->FindComponent("Message"), nullptr) << "a.rtf is there already";
        Ui.Click(Box, "No");  // not replaced: the dialog stays
    });
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        auto* Files = static_cast<TListBox*>(Ui.Find(D, "Files"));
        Files->SetItemIndex(Files->Items()->IndexOf("[sub]"));
        Files->OnDblClick(Files);
        Retype(D, "FileName", "nuevo");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_TRUE(SameText(Dialog.FileName(), "C:\\docs\\sub\\nuevo.rtf")) << Dialog.FileName();
}

// The folder the dialog shows, and the file its refusal names, as the user
// knows them: a folder of drive C: in its drive form, one of the machine's
// own tree as Linux writes it (in Windows-1252: "año" shows as one letter).
TEST_F(FileDialogTest, TheFolderAndTheMissingFileShowAsTheUserKnowsThem) {
    const std::filesystem::path Own = Machine.Root() / "a\xC3\xB1o";
    std::filesystem::create_directories(Own);
    const AnsiString OwnShown = FromUtf8(Own.string());
    const struct {
        AnsiString Folder, Shown;
    } Cases[] = {{"C:\\docs", "C:\\docs"}, {UnmapPath(Own.string()), OwnShown}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Shown);
        TOpenDialog Dialog(nullptr);
        Dialog.SetInitialDir(C.Folder);
        Dialog.SetOptions({ofFileMustExist});
        AnsiString Label, Refusal;
        Ui.Then([&] {
            TForm* D = Screen->ActiveForm();
            Label = Ui.Find(D, "Folder")->Caption();
            Retype(D, "FileName", "nada.txt");
            Ui.Click(D, "OK");
        });
        Ui.Then([&] {
            TForm* Box = Screen->ActiveForm();
            Refusal = Ui.Find(Box, "Message")->Caption();
            Ui.Click(Box, "OK");
        });
        Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "Cancel"); });
        EXPECT_FALSE(Dialog.Execute());
        EXPECT_EQ(Label, C.Shown);
        const AnsiString Separator = C.Shown == OwnShown ? "/" : "\\";
        EXPECT_EQ(Refusal, "No se encuentra el archivo:\n" + C.Shown + Separator + "nada.txt");
    }
}

// "*.*" takes names without a dot too; masks typed as the name list the
// files they take; a new name to save as needs no file there yet.
TEST_F(FileDialogTest, AllFilesAndTypedMasksListWhatTheyTakeAndSavingTakesANewName) {
    std::ofstream(Machine.DriveC() / "docs" / "LEEME") << "x";
    TOpenDialog Open(nullptr);
    Open.SetFilter("Todos (*.*)|*.*");
    Open.SetInitialDir("C:\\docs");
    std::vector<AnsiString> All, Typed;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        All = Listed(D);
        Retype(D, "FileName", "?.txt");
        Ui.Click(D, "OK");
    });
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Typed = Listed(D);
        auto* Files = static_cast<TListBox*>(Ui.Find(D, "Files"));
        Files->SetItemIndex(0);  // a click on a file names it
        Files->OnClick(Files);
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Open.Execute());
    std::sort(All.begin(), All.end());
    EXPECT_EQ(All, (std::vector<AnsiString>{"LEEME", "[..]", "[sub]", "a.rtf", "b.txt", "c.doc"}));
    EXPECT_EQ(Typed, (std::vector<AnsiString>{"b.txt"}));
    EXPECT_TRUE(SameText(Open.FileName(), "C:\\docs\\b.txt")) << Open.FileName();

    TSaveDialog Save(nullptr);
    Save.SetInitialDir("C:\\docs");
    Save.SetOptions({ofFileMustExist, ofOverwritePrompt});
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "FileName", "nuevo.txt");
        PlayKeys(Ui, "{Enter}");  // from the name, Enter presses the default button
    });
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Ui.StepsLeft(), 0u) << "no refusal";
    EXPECT_TRUE(SameText(Save.FileName(), "C:\\docs\\nuevo.txt")) << Save.FileName();
}

// A file dialog placed on a form keeps its settings in the form file: read
// back, it opens as it was set, under its own title in place of the
// standard "Abrir" / "Guardar como".
TEST_F(FileDialogTest, ADialogReadFromItsFormFileOpensUnderItsTitleWithItsSettings) {
    TForm* Holder = NewPlainForm("Documentos");
    auto* Save = NewComponent<TSaveDialog>(Holder);
    Save->SetName("GuardaInforme");
    Save->SetTitle("Guardar el informe");
    Save->SetDefaultExt("txt");
    Save->SetFileName("C:\\docs\\b.txt");
    Save->SetFilter(Filter);
    Save->SetFilterIndex(2);
    Save->SetInitialDir("C:\\docs\\sub");
    Save->SetOptions({ofOverwritePrompt, ofFileMustExist});
    AnsiString Text;
    TForm* Back = ThroughFormFile(Holder, Text);
    auto* Read = dynamic_cast<TSaveDialog*>(Back->FindComponent("GuardaInforme"));
    ASSERT_NE(Read, nullptr) << Text;
    EXPECT_EQ(Read->Title(), "Guardar el informe") << Text;
    EXPECT_EQ(Read->DefaultExt(), "txt");
    EXPECT_EQ(Read->FileName(), "C:\\docs\\b.txt");
    EXPECT_EQ(Read->Filter(), Filter);
    EXPECT_EQ(Read->FilterIndex(), 2);
    EXPECT_EQ(Read->InitialDir(), "C:\\docs\\sub");
    EXPECT_EQ(Read->Options(), (TOpenOptions{ofOverwritePrompt, ofFileMustExist}));
    AnsiString Caption, Folder;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Caption = D->Caption();
        Folder = Ui.Find(D, "Folder")->Caption();
        Ui.Click(D, "Cancel");
    });
    EXPECT_FALSE(Read->Execute());
    EXPECT_EQ(Caption, "Guardar el informe");
    EXPECT_EQ(Folder, "C:\\docs") << "the folder of the file named";
}

// A dialog's help topic goes into its form file and comes back; a dialog
// with no topic of its own (0) leaves the line out of the file.
TEST_F(CommonDialogTest, ADialogsHelpTopicIsKeptInItsFormFileOnlyWhenItHasOne) {
    TForm* Holder = NewPlainForm("Documentos");
    NewComponent<TFontDialog>(Holder)->SetName("Letra");
    auto* Find = NewComponent<TFindDialog>(Holder);
    Find->SetName("Busca");
    Find->SetHelpContext(2005);
    AnsiString Text;
    TForm* Back = ThroughFormFile(Holder, Text);
    EXPECT_EQ(Text.find("HelpContext = 0"), AnsiString::npos) << Text;
    const std::pair<const char*, int> Topics[] = {{"Letra", 0}, {"Busca", 2005}};
    for (auto [Name, Topic] : Topics) {
        auto* Read = dynamic_cast<TCommonDialog*>(Back->FindComponent(Name));
        ASSERT_NE(Read, nullptr) << Name << "\n" << Text;
        EXPECT_EQ(Read->HelpContext(), Topic) << Name;
    }
}

// A replace dialog placed on a form keeps what it searches for, what it puts
// in its place, its options and its place on the screen in the form file, so
// the screen that holds it opens the dialog as the user left it.
TEST_F(CommonDialogTest, AReplaceDialogReadFromItsFormFileKeepsItsTextsOptionsAndPlace) {
    TForm* Holder = NewPlainForm("Documentos");
    auto* Replace = NewComponent<TReplaceDialog>(Holder);
    Replace->SetName("Cambia");
    Replace->SetFindText("Mu\xF1oz");
    Replace->SetReplaceText("Mart\xEDn");
    Replace->SetOptions({frMatchCase, frWholeWord});
    Replace->SetLeft(40);
    Replace->SetTop(25);
    AnsiString Text;
    TForm* Back = ThroughFormFile(Holder, Text);
    auto* Read = dynamic_cast<TReplaceDialog*>(Back->FindComponent("Cambia"));
    ASSERT_NE(Read, nullptr) << Text;
    EXPECT_EQ(Read->FindText(), "Mu\xF1oz") << Text;
    EXPECT_EQ(Read->ReplaceText(), "Mart\xEDn") << Text;
    EXPECT_EQ(Read->Options(), (TFindOptions{frMatchCase, frWholeWord})) << Text;
    EXPECT_EQ(Read->Left(), 40) << Text;
    EXPECT_EQ(Read->Top(), 25) << Text;
}

// --- page setup ---

TEST_F(CommonDialogTest, PageSetupShowsMarginsInTheUnitsAndKeepsThemPrintable) {
    TPageSetupDialog Dialog(nullptr);
    Dialog.SetUnits(pmMillimeters);
    Dialog.SetMarginLeft(1500);  // 1.5 cm
    Dialog.SetMarginRight(2000);
    Dialog.SetPaperCode(9);
    AnsiString Shown;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Shown = static_cast<TEdit*>(Ui.Find(D, "LeftMargin"))->Text();
        Retype(D, "LeftMargin", "0,2");
        Retype(D, "TopMargin", "3");
        auto* Paper = static_cast<TComboBox*>(Ui.Find(D, "Paper"));
        Paper->SetItemIndex(0);  // Letter
        Ui.Click(D, "Landscape");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Shown, FloatToStr(1.5)) << "hundredths of a millimetre shown as centimetres";
    // The printer cannot print the outer quarter inch (0.635 cm).
    EXPECT_EQ(Dialog.MinMarginX(), 635);
    EXPECT_EQ(Dialog.MarginLeft(), 635) << "0.2 cm is inside the unprintable edge";
    EXPECT_EQ(Dialog.MarginTop(), 3000);
    EXPECT_EQ(Dialog.MarginRight(), 2000);
    EXPECT_EQ(Dialog.PaperCode(), 1);
    EXPECT_EQ(Dialog.Orientation(), poLandscape);

    // Margins that leave no paper are refused until mended.
    Dialog.SetUnits(pmInches);
    Dialog.SetMarginLeft(1000);
    Dialog.SetMarginRight(1000);
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "LeftMargin", "6");
        Retype(D, "RightMargin", "6");
        Ui.Click(D, "OK");
    });
    Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "OK"); });
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "RightMargin", "1");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.MarginLeft(), 6000);
    EXPECT_EQ(Dialog.MinMarginX(), 250);
}

// The dialog opens on the orientation set; the paper is measured as it
// lies, and margins that take it all are refused while a hundredth less
// fits. A script's answer keeps the margins printable too.
TEST_F(CommonDialogTest, PageSetupMeasuresThePaperAsItLiesAndAScriptKeepsMarginsPrintable) {
    TPageSetupDialog Dialog(nullptr);  // inches
    Dialog.SetPaperCode(1);            // Letter, 8.5 x 11 in
    Dialog.SetOrientation(poLandscape);
    Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "OK"); });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.Orientation(), poLandscape) << "OK at once keeps it";

    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "LeftMargin", "5");
        Retype(D, "RightMargin", "5");  // 10 in of the 11 across
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Ui.StepsLeft(), 0u) << "no refusal";
    EXPECT_EQ(Dialog.MarginLeft(), 5000);
    EXPECT_EQ(Dialog.MarginRight(), 5000);

    int Refusals = 0;
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Ui.Click(D, "Portrait");
        Retype(D, "BottomMargin", "0");
        Retype(D, "LeftMargin", "4.25");
        Retype(D, "RightMargin", "4.25");  // all of the 8.5 across
        Ui.Click(D, "OK");
    });
    Ui.Then([&] {
        ++Refusals;
        Ui.Click(Screen->ActiveForm(), "OK");
    });
    Ui.Then([&] {
        TForm* D = Screen->ActiveForm();
        Retype(D, "RightMargin", "4.24");
        Ui.Click(D, "OK");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Refusals, 1);
    EXPECT_EQ(Dialog.Orientation(), poPortrait);
    EXPECT_EQ(Dialog.MarginLeft(), 4250);
    EXPECT_EQ(Dialog.MarginRight(), 4240);
    EXPECT_EQ(Dialog.MarginBottom(), 250) << "the quarter inch the printer cannot print";

    TScriptedDialogScript Script;
    Script.Then([](TComponent* D) {
        auto* P = static_cast<TPageSetupDialog*>(D);
        P->SetMarginLeft(0);
        P->SetMarginTop(100);
        P->SetMarginRight(1000);
        P->SetMarginBottom(0);
        return true;
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.MarginLeft(), 250) << "the quarter inch the printer cannot print";
    EXPECT_EQ(Dialog.MarginTop(), 250);
    EXPECT_EQ(Dialog.MarginRight(), 1000);
    EXPECT_EQ(Dialog.MarginBottom(), 250);
}

// Margins are weighed against the paper the user picks in the box, not the
// one the dialog opened on: a larger sheet takes margins the old one could
// not, and a smaller one refuses margins the old one took.
TEST_F(CommonDialogTest, PageSetupWeighsTheMarginsAgainstThePaperJustPicked) {
    const struct {
        const char* What;
        int OpenedOn, Picked;  // paper codes: 8 A3 (11.69 x 16.54 in), 11 A5 (5.83 x 8.27 in)
        const char *Left, *Right, *Top, *Bottom;
        bool Accepted;
    } Cases[] = {
        {"A5 to A3, 10 in of 16.54 down", 11, 8, "1", "1", "5", "5", true},
        {"A5 to A3, 8 in of 11.69 across", 11, 8, "4", "4", "1", "1", true},
        {"A3 to A5, 8.5 in of 8.27 down", 8, 11, "1", "1", "4", "4.5", false},
        {"A3 to A5, 6 in of 5.83 across", 8, 11, "3", "3", "1", "1", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TPageSetupDialog Dialog(nullptr);  // inches
        Dialog.SetPaperCode(C.OpenedOn);
        Dialog.SetOrientation(poPortrait);
        Ui.Then([&] {
            TForm* D = Screen->ActiveForm();
            const auto& Sizes = PaperSizes();
            const auto Picked = std::find_if(Sizes.begin(), Sizes.end(),
                                             [&](const TPaperSize& P) { return P.Code == C.Picked; });
            static_cast<TComboBox*>(Ui.Find(D, "Paper"))
                ->SetItemIndex(static_cast<int>(Picked - Sizes.begin()));
            Retype(D, "LeftMargin", C.Left);
            Retype(D, "RightMargin", C.Right);
            Retype(D, "TopMargin", C.Top);
            Retype(D, "BottomMargin", C.Bottom);
            Ui.Click(D, "OK");
        });
        AnsiString Refusal;
        if (!C.Accepted) {
            Ui.Then([&] {
                TForm* Box = Screen->ActiveForm();
                Refusal = Ui.Find(Box, "Message")->Caption();
                Ui.Click(Box, "OK");
            });
            Ui.Then([&] { Ui.Click(Screen->ActiveForm(), "Cancel"); });
        }
        EXPECT_EQ(Dialog.Execute(), C.Accepted);
        ASSERT_EQ(Ui.StepsLeft(), 0u) << "the margins were taken";
        EXPECT_EQ(Refusal, C.Accepted ? "" : "Los m\xE1rgenes no dejan sitio en el papel.");
        EXPECT_EQ(Dialog.PaperCode(), C.Accepted ? C.Picked : C.OpenedOn);
    }
}

// --- underlined letters ---

// The letter a caption underlines, upper case (0: none).
char UnderlinedLetter(const AnsiString& Caption) {
    for (size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != '&') continue;
        if (Caption[I + 1] != '&') return CharUpper(Caption[I + 1]);
        ++I;
    }
    return 0;
}

// The visible controls of Parent and of the controls inside it, in order.
void VisibleControls(TWinControl* Parent, std::vector<TControl*>& Out) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl* C = Parent->Controls(I);
        if (!C->Visible()) continue;
        Out.push_back(C);
        if (auto* W = dynamic_cast<TWinControl*>(C)) VisibleControls(W, Out);
    }
}

// Every caption of a common dialog that underlines a letter keeps the letter
// for itself, and Alt with a caption's letter takes the user to the control
// beside it. A caption whose letter went nowhere, or two captions with one
// letter, would leave the focus where it was or send it to the wrong control.
TEST_F(FileDialogTest, AltWithACaptionsLetterGoesToTheControlBesideIt) {
    // Shows one dialog, runs Look on its form and closes it.
    using TLook = std::function<void(TForm*)>;
    auto Modal = [&](auto& Dialog) {
        return [&](const TLook& Look) {
            Ui.Then([&] {
                TForm* D = Screen->ActiveForm();
                Ui.RunUntilIdle();
                Look(D);
                Ui.Click(D, "Cancel");
            });
            EXPECT_FALSE(Dialog.Execute());
        };
    };
    auto Modeless = [&](TFindDialog& Dialog) {
        return [&](const TLook& Look) {
            ASSERT_TRUE(Dialog.Execute());
            Ui.RunUntilIdle();
            Look(Dialog.Form());
            Dialog.CloseDialog();
        };
    };
    TFindDialog Find(nullptr);
    TReplaceDialog Replace(nullptr);
    TFontDialog Font(nullptr);
    Font.SetOptions({fdEffects});
    TColorDialog Colour(nullptr);
    TOpenDialog Open(nullptr);
    Open.SetFilter(Filter);
    Open.SetInitialDir("C:\\docs");
    TPageSetupDialog PageSetup(nullptr);
    TPrintDialog Print(nullptr);
    Print.SetMinPage(1);
    Print.SetMaxPage(5);
    const struct {
        const char* Dialog;
        std::function<void(const TLook&)> Show;
        std::vector<AnsiString> Reached;  // each caption with the control its letter focuses
    } Cases[] = {
        {"find", Modeless(Find), {"&Buscar: FindText"}},
        {"replace", Modeless(Replace), {"&Buscar: FindText", "Reem&plazar con: ReplaceText"}},
        {"font",
         Modal(Font),
         {"&Fuente: FontName", "&Estilo: FontStyle", "&Tama\xF1o: FontSize", "&Color: FontColor"}},
        {"colour", Modal(Colour), {"&Rojo: Red", "&Verde: Green", "A&zul: Blue"}},
        {"open", Modal(Open), {"&Nombre: FileName", "&Tipo: FileType"}},
        {"page setup",
         Modal(PageSetup),
         {"&Tama\xF1o del papel: Paper", "&Izquierdo: LeftMargin", "&Derecho: RightMargin",
          "&Superior: TopMargin", "In&ferior: BottomMargin"}},
        {"print",
         Modal(Print),
         {"Im&presora: Printer", "&Copias: Copies", "&desde FromPage", "&hasta ToPage"}},
    };
    for (const auto& C : Cases) {
        std::vector<AnsiString> Shared, Reached;
        C.Show([&](TForm* D) {
            std::vector<TControl*> Shown;
            VisibleControls(D, Shown);
            std::map<char, AnsiString> Owner;
            for (TControl* Control : Shown)
                if (char Letter = UnderlinedLetter(Control->Caption()))
                    if (!Owner.emplace(Letter, Control->Caption()).second)
                        Shared.push_back(Owner[Letter] + " and " + Control->Caption());
            for (TControl* Control : Shown) {
                const char Letter = UnderlinedLetter(Control->Caption());
                if (!Letter || !dynamic_cast<TLabel*>(Control)) continue;
                PlayKeys(Ui, std::string("{A+") + Letter + "}");
                Ui.RunUntilIdle();
                TWinControl* Focused = D->ActiveControl();
                Reached.push_back(Control->Caption() + " " +
                                  (Focused ? Focused->Name() : AnsiString("<none>")));
            }
        });
        EXPECT_EQ(Shared, std::vector<AnsiString>{}) << C.Dialog;
        EXPECT_EQ(Reached, C.Reached) << C.Dialog;
    }
}

}  // namespace
