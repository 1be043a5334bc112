// The program's one look: the dialog font for everything it draws, buttons without icons, and
// a keyboard focus that is always visible and unlike the default button's frame.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>

#include "platform/gui/detail/dialog_builder.h"
#include "platform/gui/detail/look.h"

namespace win::detail {
namespace {

class SetupStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || button == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The base style's own focus and default frames look alike; ours differ.
        QStyleOptionButton plain = *button;
        plain.state &= ~State_HasFocus;
        plain.features &= ~QStyleOptionButton::DefaultButton;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        painter->save();
        if ((button->features & QStyleOptionButton::DefaultButton) != 0) {
            // The default button: a solid dark frame around the whole button.
            painter->setPen(QPen(button->palette.color(QPalette::WindowText), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if ((button->state & State_HasFocus) != 0) {
            // The focus: a dotted rectangle inside, around the text.
            QRect focus =
                subElementRect(SE_PushButtonContents, button, widget).adjusted(1, 1, -1, -1);
            QPen pen(button->palette.color(QPalette::ButtonText), 1, Qt::DotLine);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(focus).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter->restore();
    }
};

// The fonts that the program carries as resources (the shipped program carries the dialog font,
// so that a system without fonts shows every text); a program without them uses the system's.
void RegisterCarriedFonts() {
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& name : fonts.entryList(QDir::Files)) {
        QFontDatabase::addApplicationFont(fonts.filePath(name));
    }
}

}  // namespace

void ApplyLook() {
    RegisterCarriedFonts();
    if (dynamic_cast<SetupStyle*>(QApplication::style()) == nullptr) {
        QApplication::setStyle(new SetupStyle(QStringLiteral("Fusion")));
    }
    QApplication::setFont(DialogFont());
}

}  // namespace win::detail
