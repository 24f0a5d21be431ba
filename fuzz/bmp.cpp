// The BMP reader gets pictures from form data and files: any bytes must give
// a picture or EInvalidGraphic, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Bmp.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    try {
        // The reader only reads through this stream.
        TPointerStream input(const_cast<uint8_t*>(Data), static_cast<int64_t>(Size));
        TBmpImage img = ReadBmp(input);
        // The picture has no more pixels than its bytes can fill: 8 a byte
        // uncompressed, 255 for each two bytes compressed, whatever the
        // header claims.
        const int64_t pixels = int64_t(img.Pixels.Width()) * img.Pixels.Height();
        if (2 * pixels > 255 * int64_t(Size)) __builtin_trap();
        // What was read must also be writable and read back the same size;
        // writing a picture of millions of pixels back only costs time.
        if (pixels > (int64_t(1) << 20)) return 0;
        TMemoryStream again;
        WriteBmp(again, img.Pixels, img.BitCount, img.ColorTable);
        again.SetPosition(0);
        TBmpImage back = ReadBmp(again);
        if (back.Pixels.Width() != img.Pixels.Width() || back.Pixels.Height() != img.Pixels.Height())
            __builtin_trap();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
