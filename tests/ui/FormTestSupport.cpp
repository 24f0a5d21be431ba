/*
 * Registers the test screens before a test body runs and counts ink pixels column by column, once
 * from a form's picture and once from text drawn alone on a bitmap. Both counts go through one
 * helper in box coordinates, so the two vectors have the same length and can be compared index by
 * index.
 */
#include "FormTestSupport.h"

#include <algorithm>
#include <functional>

#include "forms/TestScreens.h"
#include "platform/gfx/Bitmap.h"

FormTest::FormTest() : ScreenTest(kTestResources) {
    RegisterTestScreens();
    EventLog().clear();
}

X11Screen::X11Screen() : X11ScreenTest(kTestResources) { RegisterTestScreens(); }

namespace {
std::vector<int> InkColumns(const TRect& Box, const TRect& Counted,
                            const std::function<bool(int, int)>& IsInk) {
    std::vector<int> Columns(size_t(Box.Width()), 0);
    // Columns outside Counted keep their 0 instead of being dropped, so an index stays a column of
    // the box. The clamps keep X inside the vector.
    for (int X = std::max(Counted.Left, 0); X < std::min(Counted.Right, Box.Width()); ++X)
        for (int Y = Counted.Top; Y < Counted.Bottom; ++Y) Columns[size_t(X)] += IsInk(X, Y) ? 1 : 0;
    return Columns;
}
}  // namespace

std::vector<int> ShownInkColumns(TUiDriver& Ui, TCustomForm* Form, const TRect& Box, const TRect& Counted,
                                 uint32_t Ink) {
    const TSurface& Picture = Ui.Picture(Form);
    return InkColumns(Box, Counted,
                      [&](int X, int Y) { return Picture.GetPixel(Box.Left + X, Box.Top + Y) == Ink; });
}

std::vector<int> WrittenInkColumns(TFont* Font, std::string_view Text, TPoint At, const TRect& Box,
                                   const TRect& Counted) {
    TBitmap Alone(Box.Width(), Box.Height());
    TCanvas* K = Alone.Canvas();
    K->Brush()->SetColor(clWhite);
    K->FillRect(TRect(0, 0, Box.Width(), Box.Height()));
    K->Font()->Assign(Font);
    K->SetBkMode(TRANSPARENT);
    K->TextOut(At.x, At.y, Text);
    // The font's colour goes through the same conversion as the pixels read back, so both sides
    // have one format.
    const uint32_t Ink = PixelOfColor(Font->Color());
    return InkColumns(Box, Counted, [&](int X, int Y) { return PixelOfColor(K->Pixels(X, Y)) == Ink; });
}
