#pragma once
// The fixtures of the form tests: the screen fixtures with this executable's
// own forms and screens (tests/ui/forms/), and a fresh event log.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "TestControls.h"
#include "tests/support/TestResources.h"
#include "tests/support/ui/ScreenTest.h"

class FormTest : public ScreenTest {
protected:
    FormTest();
};

// The same screens on a private X server.
class X11Screen : public X11ScreenTest {
protected:
    X11Screen();
};

// How many pixels of each column of a text's box are of the text's colour
// Ink, counting only the columns and rows of Counted (box coordinates): as
// the form's window shows the box Box, and as Font writes Text alone at At on
// a white picture of Box's size. A text's place in its box is pinned by
// comparing the two.
std::vector<int> ShownInkColumns(TUiDriver& Ui, TCustomForm* Form, const TRect& Box, const TRect& Counted,
                                 uint32_t Ink);
std::vector<int> WrittenInkColumns(TFont* Font, std::string_view Text, TPoint At, const TRect& Box,
                                   const TRect& Counted);
