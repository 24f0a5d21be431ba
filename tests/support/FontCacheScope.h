#pragma once
// Bounds of the font cache for one test, put back at its end.
#include "platform/gfx/Graphics.h"

struct TFontCacheScope {
    TFontCacheBounds Saved = FontCacheBounds();
    explicit TFontCacheScope(const TFontCacheBounds& Bounds) { SetFontCacheBounds(Bounds); }
    ~TFontCacheScope() { SetFontCacheBounds(Saved); }
    TFontCacheScope(const TFontCacheScope&) = delete;
    TFontCacheScope& operator=(const TFontCacheScope&) = delete;
};
