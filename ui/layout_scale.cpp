#include "ui/layout_scale.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace ui {

namespace {

// a * b / c rounded half up, as the stored layouts were always scaled.
int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    return static_cast<int>((product + c / 2) / c);
}

}  // namespace

LayoutScale::LayoutScale(int screenDpi, int textHeight)
    : screenDpi_(screenDpi > 0 ? screenDpi : kDesignDpi), textHeight_(textHeight > 0 ? textHeight : kDesignTextHeight) {}

LayoutScale LayoutScale::forScreen(int screenDpi, const QFont& designFont) {
    const LayoutScale fontOnly(screenDpi, kDesignTextHeight);
    const QFont scaled = fontOnly.font(designFont, designFont.pixelSize());
    return LayoutScale(screenDpi, QFontMetrics(scaled).height());
}

int LayoutScale::fontPixels(int designPixels) const { return mulDiv(designPixels, screenDpi_, kDesignDpi); }

int LayoutScale::operator()(int designPixels) const {
    // At the design density nothing is scaled, whatever the font measures.
    if (screenDpi_ == kDesignDpi) return designPixels;
    return mulDiv(designPixels, textHeight_, kDesignTextHeight);
}

QRect LayoutScale::rect(int left, int top, int width, int height) const {
    return QRect((*this)(left), (*this)(top), (*this)(width), (*this)(height));
}

QFont LayoutScale::font(QFont font, int designPixels) const {
    font.setPixelSize(fontPixels(designPixels));
    return font;
}

QFont defaultSansFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace ui
