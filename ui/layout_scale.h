// Scaling the stored layouts to the screen. Positions and sizes are stored
// for 96 pixels per inch and a window font whose line of text is 13 pixels
// high. On a screen of another density the font grows with the density and
// every position and size with the font's new line height, so text and
// controls keep their proportions whatever the font turns out to be.
#pragma once

#include <QFont>
#include <QRect>

namespace ui {

class LayoutScale {
public:
    static constexpr int kDesignDpi = 96;
    static constexpr int kDesignTextHeight = 13;

    // `textHeight` is the line height of the window font once scaled; it
    // only matters when `screenDpi` is not the design density.
    LayoutScale(int screenDpi, int textHeight);

    // The scale for `widget`'s screen: its font is `designFont` scaled.
    static LayoutScale forScreen(int screenDpi, const QFont& designFont);

    int fontPixels(int designPixels) const;
    int operator()(int designPixels) const;
    QRect rect(int left, int top, int width, int height) const;
    // `font` with its pixel size scaled from `designPixels`.
    QFont font(QFont font, int designPixels) const;

private:
    int screenDpi_;
    int textHeight_;
};

// The platform's default sans-serif font at a pixel size of the layouts.
QFont defaultSansFont(int pixelSize);

}  // namespace ui
