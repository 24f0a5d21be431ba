/*
 * Registers the classes, makes the forms and sends the pointer input for the button tests, and
 * turns bytes and pictures into values that compare by equality. Input goes to the display in
 * screen points, while the ink helpers work in the coordinates of the surface they scan.
 */
#include "ButtonsFixture.h"

#include "buttons/fcReg.h"

ButtonsTest::ButtonsTest() {
    RegisterUiClasses();
    RegisterFcClasses();
}

TForm* ButtonsTest::NewForm(int Width, int Height) {
    TForm* F = NewPlainForm("", Width, Height);
    F->SetColor(clBtnFace);
    return F;
}

void PressAt(TPoint P) {
    // The pointer is moved first, so the button goes down where the pointer already is.
    InputMouseMove(P);
    InputMouseButton(0, true, P);
}

void ReleaseAt(TPoint P) {
    InputMouseMove(P);
    InputMouseButton(0, false, P);
}

void MoveTo(TPoint P) { InputMouseMove(P); }

std::string HexOf(const std::string& Bytes) {
    static const char* Digits = "0123456789ABCDEF";
    std::string Out;
    // Unsigned, because a negative char would index before the digits; byte 0xAB gives "AB".
    for (unsigned char C : Bytes) {
        Out += Digits[C >> 4];
        Out += Digits[C & 15];
    }
    return Out;
}

std::string BinaryBlock(const std::string& Bytes, int Indent) {
    std::string Hex = HexOf(Bytes), Out = "{";
    // A line holds 64 digits, or 32 bytes; no bytes give "{}".
    for (size_t i = 0; i < Hex.size(); i += 64)
        Out += "\n" + std::string(size_t(Indent), ' ') + Hex.substr(i, 64);
    return Out + "}";
}

std::vector<TfcPixel> PixelsOf(const TfcBitmap& B) {
    std::vector<TfcPixel> Out;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) Out.push_back(B.Pixel(x, y));
    return Out;
}

TInk InkOf(const TSurface& S, uint32_t Pixel, const TRect& Within) {
    TInk Out;
    // Right and Bottom lie outside the area.
    for (int y = Within.Top; y < Within.Bottom; ++y)
        for (int x = Within.Left; x < Within.Right; ++x)
            if (S.GetPixel(x, y) == Pixel) Out.insert({x, y});
    return Out;
}

TInk Shifted(const TInk& Ink, int Dx, int Dy) {
    TInk Out;
    for (auto [x, y] : Ink) Out.insert({x + Dx, y + Dy});
    return Out;
}
