// The clipboard on a real X server: what the program copies other X
// programs paste, and the other way round. Skipped where no Xvfb can start.
#include <gtest/gtest.h>

#include "platform/backend/Backend.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Clipbrd.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ui/ScreenTest.h"
#include "tests/support/ui/X11Peer.h"

namespace {

class XClipboard : public X11ScreenTest {
protected:
    void SetUp() override {
        X11ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Other = std::make_unique<TX11Peer>(ServerName());
        ASSERT_TRUE(Other->Connected());
    }
    void TearDown() override { Other.reset(); }
    std::string Request(const char* Target, std::string& Type, bool NamesNoProperty = false) {
        return Other->Request(
            Target, Type, [] { CurrentDisplay().Poll(); }, NamesNoProperty);
    }
    // What another program gets asking for each target: the bytes, and the
    // type of the answer ("" when refused).
    struct TAnswer {
        const char* Target;
        const char* Type;
        std::string Bytes;
    };
    void ExpectAnswers(const std::vector<TAnswer>& Answers) {
        for (const TAnswer& A : Answers) {
            SCOPED_TRACE(A.Target);
            std::string Type;
            EXPECT_EQ(Request(A.Target, Type), A.Bytes);
            EXPECT_EQ(Type, A.Type);
        }
    }
    std::unique_ptr<TX11Peer> Other;
};

TEST_F(XClipboard, OtherProgramsGetTheCopiedTextInTheirEncodings) {
    ASSERT_TRUE(ClipboardSetText("A\xF1o 1\x80\r\nDos\r\nTres"));
    EXPECT_TRUE(Other->ClipboardOwned());
    ExpectAnswers({
        {"UTF8_STRING", "UTF8_STRING", "A\xC3\xB1o 1\xE2\x82\xAC\nDos\nTres"},
        {"TEXT", "UTF8_STRING", "A\xC3\xB1o 1\xE2\x82\xAC\nDos\nTres"},
        {"STRING", "STRING", "A\xF1o 1?\nDos\nTres"},  // the euro has no Latin-1 byte
        {"image/png", "", ""},                         // nothing of the kind
    });
    std::string Type;
    EXPECT_EQ(Request("UTF8_STRING", Type, true), "A\xC3\xB1o 1\xE2\x82\xAC\nDos\nTres")
        << "a client of the oldest kind, which names no property, is answered too";
    EXPECT_EQ(Type, "UTF8_STRING");
    std::vector<std::string> Offered = Other->AtomNames(Request("TARGETS", Type));
    EXPECT_EQ(Type, "ATOM");
    for (const char* T : {"UTF8_STRING", "STRING", "TEXT", "TARGETS"})
        EXPECT_NE(std::find(Offered.begin(), Offered.end(), T), Offered.end()) << T;
}

TEST_F(XClipboard, TheProgramPastesWhatAnotherProgramCopiedAndSeesItGo) {
    ASSERT_TRUE(ClipboardSetText("nuestro"));
    // Another program copies (it answers only for UTF8_STRING, not even TARGETS).
    Other->StartOwning("Hola\nma\xC3\xB1"
                       "ana \xE2\x82\xAC");
    CurrentDisplay().Poll();  // our side hears it lost the selection
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_EQ(ClipboardGetText(), "Hola\r\nma\xF1"
                                  "ana \x80");
    TForm* F = TForm::CreateNew(Application);
    auto* M = NewComponent<TMemo>(F);
    M->SetParent(F);
    M->PasteFromClipboard();
    EXPECT_EQ(M->Text(), "Hola\r\nma\xF1"
                         "ana \x80")
        << "a memo pastes it through WM_PASTE";

    Other->StopOwning();  // its connection closes: nobody owns the clipboard now
    EXPECT_FALSE(Other->ClipboardOwned());
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_EQ(ClipboardGetText(), "");
    F->Free();
}

// What other programs offer in the older encodings, or under TEXT, or with a
// list of their targets, is pasted as the program's text with CR LF line
// ends, however it came.
TEST_F(XClipboard, TheProgramPastesTextOfferedInEachEncoding) {
    using TOffers = std::vector<TX11Peer::TOffer>;
    struct TCase {
        const char* What;
        std::string Bytes;
        TOffers Offers;
        bool ListsTargets;
        AnsiString Pasted;
    };
    const TCase Cases[] = {
        {"Latin-1 alone", "A\xF1o\nDos \x80", TOffers{{"STRING", "STRING"}}, false, "A\xF1o\r\nDos ?"},
        {"TEXT as UTF-8",
         "ma\xC3\xB1"
         "ana \xE2\x82\xAC",
         TOffers{{"TEXT", "UTF8_STRING"}}, false,
         "ma\xF1"
         "ana \x80"},
        {"TEXT as Latin-1",
         "ma\xF1"
         "ana",
         TOffers{{"TEXT", "STRING"}}, false,
         "ma\xF1"
         "ana"},
        {"CR LF line ends already", "uno\r\ndos\ntres", TOffers{{"UTF8_STRING", "UTF8_STRING"}}, false,
         "uno\r\ndos\r\ntres"},
        {"Latin-1 listed in TARGETS", "A\xF1o", TOffers{{"STRING", "STRING"}}, true, "A\xF1o"},
        {"UTF-8 listed in TARGETS", "A\xC3\xB1o", TOffers{{"UTF8_STRING", "UTF8_STRING"}}, true, "A\xF1o"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_TRUE(ClipboardSetText("nuestro"));
        Other->StartOwning(C.Bytes, C.Offers, C.ListsTargets);
        CurrentDisplay().Poll();
        EXPECT_TRUE(ClipboardHasText());
        EXPECT_EQ(ClipboardGetText(), C.Pasted);
        // The block holds the text and its zero, as CF_TEXT readers expect.
        ASSERT_TRUE(OpenClipboard(0));
        HGLOBAL Block = GetClipboardData(CF_TEXT);
        ASSERT_NE(Block, nullptr);
        ASSERT_EQ(GlobalSize(Block), C.Pasted.size() + 1);
        EXPECT_EQ(static_cast<const char*>(GlobalLock(Block))[C.Pasted.size()], '\0');
        GlobalUnlock(Block);
        ASSERT_TRUE(CloseClipboard());
        Other->StopOwning();
    }
}

// Data put twice in one opening goes out as put last; a format the program
// registered goes out under its name, and a name it has no data for is refused.
TEST_F(XClipboard, OtherProgramsGetTheLastDataPutAndOurFormatsByName) {
    auto Block = [](const std::string& Bytes) {
        HGLOBAL M = GlobalAlloc(GHND, Bytes.size());
        std::memcpy(GlobalLock(M), Bytes.data(), Bytes.size());
        GlobalUnlock(M);
        return M;
    };
    const unsigned Rows = RegisterClipboardFormat("Zelmor Alumnos");
    RegisterClipboardFormat("Zelmor Grupos");
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_TEXT, Block(std::string("uno", 4))), nullptr);
    ASSERT_NE(SetClipboardData(Rows, Block(std::string("\x01\x00\x02", 3))), nullptr);
    ASSERT_NE(SetClipboardData(CF_TEXT, Block(std::string("dos", 4))), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(CountClipboardFormats(), 2) << "the text once, and the rows";
    ExpectAnswers({
        {"UTF8_STRING", "UTF8_STRING", "dos"},
        {"Zelmor Alumnos", "Zelmor Alumnos", std::string("\x01\x00\x02", 3)},
        {"Zelmor Grupos", "", ""},
    });
    std::string Type;
    std::vector<std::string> Offered = Other->AtomNames(Request("TARGETS", Type));
    EXPECT_NE(std::find(Offered.begin(), Offered.end(), "Zelmor Alumnos"), Offered.end());
    EXPECT_EQ(std::find(Offered.begin(), Offered.end(), "Zelmor Grupos"), Offered.end());
}

// A long text (more than the server hands in one reply) is pasted whole.
TEST_F(XClipboard, TheProgramPastesALongTextWhole) {
    std::string Long;
    for (int I = 0; Long.size() < 300000; ++I) Long += "Alumno " + std::to_string(I) + "\n";
    Long += "fin";
    Other->StartOwning(Long);
    CurrentDisplay().Poll();
    const AnsiString Pasted = ClipboardGetText();
    EXPECT_EQ(Pasted.size(), Long.size() + std::count(Long.begin(), Long.end(), '\n'));
    EXPECT_EQ(Pasted.substr(0, 20), "Alumno 0\r\nAlumno 1\r\n");
    EXPECT_EQ(Pasted.substr(Pasted.size() - 5), "\r\nfin");
    Other->StopOwning();
}

// An owner that sends a long text in pieces (INCR): the pieces are pasted
// one after the other, the whole text and nothing else.
TEST_F(XClipboard, TheProgramPastesATextSentInPiecesWhole) {
    std::string Long;
    for (int I = 0; Long.size() < 100000; ++I)
        Long += "Alumno " + std::to_string(I) +
                " ma\xC3\xB1"
                "ana\n";
    Long += "fin";
    Other->StartOwning(Long, {{"UTF8_STRING", "UTF8_STRING"}}, false, 4000);
    CurrentDisplay().Poll();
    const AnsiString Pasted = ClipboardGetText();
    AnsiString Expected;
    for (int I = 0; Expected.size() < 100000; ++I)
        Expected += "Alumno " + std::to_string(I) +
                    " ma\xF1"
                    "ana\r\n";
    Expected += "fin";
    EXPECT_EQ(Pasted.size(), Expected.size());
    EXPECT_TRUE(Pasted == Expected);
    Other->StopOwning();
}

// A picture the program copies, other programs take as PNG.
TEST_F(XClipboard, OtherProgramsGetACopiedPictureAsPng) {
    TBitmap B;
    B.SetSize(3, 2);
    B.Canvas()->Brush()->SetColor(clBlue);
    B.Canvas()->FillRect(TRect(0, 0, 3, 2));
    Clipboard()->Assign(&B);
    std::string Type;
    std::vector<std::string> Offered = Other->AtomNames(Request("TARGETS", Type));
    EXPECT_NE(std::find(Offered.begin(), Offered.end(), "image/png"), Offered.end());
    const std::string Png = Request("image/png", Type);
    EXPECT_EQ(Type, "image/png");
    ASSERT_GE(Png.size(), 24u);
    EXPECT_EQ(Png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(Png.substr(12, 12), std::string("IHDR\0\0\0\x03\0\0\0\x02", 12)) << "3 wide, 2 high";
}

// Two more displays on the server, closed in the order they were opened:
// the clipboard in force is the session display's again, whole.
TEST_F(XClipboard, DisplaysClosedInTheOrderTheyOpenedGiveTheClipboardBack) {
    TClipboardStore* Before = &ClipboardStore();
    std::unique_ptr<TDisplay> First = CreateX11Display(ServerName().c_str());
    std::unique_ptr<TDisplay> Second = CreateX11Display(ServerName().c_str());
    ASSERT_TRUE(First && Second);
    First.reset();
    Second.reset();
    ASSERT_EQ(&ClipboardStore(), Before);
    ASSERT_TRUE(ClipboardSetText("uno"));
    EXPECT_EQ(ClipboardGetText(), "uno");
    std::string Type;
    EXPECT_EQ(Request("UTF8_STRING", Type), "uno") << "other programs still get what is copied";
}

}  // namespace
