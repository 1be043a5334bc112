#include "platform/gui/text_fit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/gui/detail/dialog_builder.h"
#include "platform/gui/detail/window_impl.h"

namespace win {
namespace {

constexpr int kMnemonic = Qt::TextShowMnemonic;

// Qt draws a scaled window's text with the logical font under the scale, and the dialog font's
// advances are unhinted: text and rectangles grow alike. Lengths are turned into device pixels,
// a rectangle's part of a pixel not counted, a text's counted whole.
int Device(double logical, double scale) {
    return static_cast<int>(std::floor(logical * scale + 1e-6));
}

int Needed(double logical, double scale) {
    return static_cast<int>(std::ceil(logical * scale - 1e-6));
}

// A push button draws its text inside its bevel and padding.
QRect ButtonContents(const QRect& rect) {
    QStyleOptionButton option;
    option.rect = QRect(QPoint(0, 0), rect.size());
    option.features = QStyleOptionButton::None;
    return QApplication::style()->subElementRect(QStyle::SE_PushButtonContents, &option);
}

std::optional<TextOverflow> ButtonOverflow(const QFontMetricsF& metrics, const QRect& rect,
                                           const QString& text, double scale) {
    const int available = Device(ButtonContents(rect).width(), scale);
    const int needed = Needed(metrics.size(kMnemonic, text).width(), scale);
    if (needed <= available) {
        return std::nullopt;
    }
    return TextOverflow{0, 0, {}, needed, available};
}

// A label wraps at word boundaries as QLabel draws it; a label less than two lines tall can
// only show one line, so there the width counts.
std::optional<TextOverflow> LabelOverflow(const QFontMetricsF& metrics, const QRect& rect,
                                          const QString& text, double scale) {
    if (rect.height() < 2 * metrics.lineSpacing()) {
        const int width = Device(rect.width(), scale);
        const int needed = Needed(metrics.size(kMnemonic, text).width(), scale);
        if (needed <= width) {
            return std::nullopt;
        }
        return TextOverflow{0, 0, {}, needed, width};
    }
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, rect.width(), 1e6),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | kMnemonic, text);
    if (bounds.width() > rect.width()) {  // one word longer than the line
        return TextOverflow{0, 0, {}, Needed(bounds.width(), scale), Device(rect.width(), scale)};
    }
    if (bounds.height() > rect.height()) {
        return TextOverflow{
            0, 0, {}, Needed(bounds.height(), scale), Device(rect.height(), scale), true};
    }
    return std::nullopt;
}

using Measure = std::optional<TextOverflow> (*)(const QFontMetricsF&, const QRect&, const QString&,
                                                double);

// The characters that must go from the end of a text that does not fit, found by halving: the
// longest beginning that fits is kept.
std::size_t CharactersToCut(Measure measure, const QFontMetricsF& metrics, const QRect& rect,
                            const QString& text, double scale) {
    std::vector<qsizetype> ends;  // where each character ends, a pair of surrogates being one
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        ends.push_back(i + 1);
    }
    std::size_t fits = 0;  // characters kept: none always fit, all never do
    std::size_t cut = ends.size();
    while (cut - fits > 1) {
        const std::size_t middle = fits + (cut - fits) / 2;
        if (measure(metrics, rect, text.left(ends[middle - 1]), scale)) {
            cut = middle;
        } else {
            fits = middle;
        }
    }
    return ends.size() - fits;
}

}  // namespace

std::vector<TextOverflow> FindTextOverflows(const DialogTemplate& dialog,
                                            const ControlTextOf& textOf, double scale) {
    const QFontMetricsF metrics(detail::DialogFont());
    std::vector<TextOverflow> overflows;
    for (const ControlTemplate& control : dialog.controls) {
        if (control.kind == ControlKind::Icon || control.kind == ControlKind::GroupBox) {
            continue;
        }
        const std::string shown = textOf(control.id, control.text != nullptr ? control.text : "");
        const QString text = detail::ToDisplay(shown);
        const QRect rect =
            detail::DialogUnitsToPixels(control.x, control.y, control.cx, control.cy);
        const Measure measure =
            control.kind == ControlKind::Label ? &LabelOverflow : &ButtonOverflow;
        std::optional<TextOverflow> overflow = measure(metrics, rect, text, scale);
        if (overflow) {
            overflow->nDialogId = dialog.id;
            overflow->nControlId = control.id;
            overflow->strText = shown;
            overflow->nCharactersToCut = CharactersToCut(measure, metrics, rect, text, scale);
            overflows.push_back(std::move(*overflow));
        }
    }
    return overflows;
}

std::optional<TextOverflow> FindCaptionOverflow(const DialogTemplate& dialog,
                                                const std::string& caption, double scale) {
    QFont font = detail::DialogFont();
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QString text = detail::ToDisplay(caption);
    const QRect rect = detail::DialogUnitsToPixels(0, 0, dialog.cx, dialog.cy);
    const int available = Device(rect.width() - kTitleBarButtons, scale);
    const auto needs = [&](const QString& part) {
        return Needed(metrics.horizontalAdvance(part), scale);
    };
    const int needed = needs(text);
    if (needed <= available) {
        return std::nullopt;
    }
    qsizetype fits = 0;
    while (fits < text.size() && needs(text.left(fits + 1)) <= available) {
        ++fits;
    }
    return TextOverflow{dialog.id,
                        0,
                        caption,
                        needed,
                        available,
                        false,
                        static_cast<std::size_t>(text.size() - fits)};
}

}  // namespace win
