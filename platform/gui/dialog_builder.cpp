/*
 * Turns a dialog template into a live window: it converts dialog units to pixels, makes a Qt
 * widget for each control and wraps each in a framework object. CreateIndirect drives this in a
 * fixed order: attach the window, build the controls, link the labels, set owner and position,
 * then run InitDialog and place the focus. Clicks return to the dialog as WM_COMMAND, addressed by
 * handle. One font both measures the units and draws the text, so sizes and text stay in step.
 */
#include <cmath>

#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "platform/gui/detail/dialog_builder.h"
#include "platform/gui/detail/gdi.h"
#include "platform/gui/detail/window_impl.h"

namespace win {
namespace detail {
namespace {

// A font's base units, as DialogBaseUnits describes them.
BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetricsF metrics(font);
    // The average width of the 52 letters, kept as a fraction: an alphabet 325 pixels wide gives
    // 6.25.
    const double width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {width / 52, std::ceil(metrics.ascent()) + std::ceil(metrics.descent())};
}

// Rounds to the nearest pixel, halves away from zero: 50 units at base 6 and per 4 give 75, and 7
// units at base 13 and per 8 give 11.375, so 11.
int Scaled(int units, double base, int per) {
    return static_cast<int>(std::lround(units * base / per));
}

// An icon control shows the largest image; on a scaled screen the one drawn at twice the size,
// so that it is not blurred.
QPixmap IconPixmap(const IconResource& icon, double scale) {
    // The caller makes sure that images is not empty; images2x may be.
    if (scale > 1 && !icon.images2x.empty()) {
        return TwiceSizePixmap(icon.images2x.front());
    }
    return QPixmap(icon.images.front());
}

QWidget* MakeControl(const ControlTemplate& control, QWidget* parent) {
    const QString text = ToDisplay(control.text != nullptr ? control.text : "");
    switch (control.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            auto* button = new QPushButton(text, parent);
            // HostWidget::DialogKey handles Enter and finds the default button by its style bits,
            // not by this Qt flag.
            button->setAutoDefault(false);
            button->setDefault(control.kind == ControlKind::DefaultButton);
            return button;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(parent);
            // Keeps "<" in a text from being read as markup, and lets "&" work as a mnemonic once
            // LinkLabels sets a buddy.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setText(text);
            return label;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(parent);
            const IconResource* icon = FindIcon(control.iconId);
            // An unknown icon leaves the label empty, and PlaceControl still gives it a size.
            if (icon != nullptr && !icon->images.empty()) {
                label->setPixmap(IconPixmap(*icon, parent->devicePixelRatioF()));
                label->setAccessibleName(ToDisplay(icon->name));
            }
            return label;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
    }
    return new QWidget(parent);
}

void PlaceControl(QWidget* widget, const ControlTemplate& control) {
    QRect rect = DialogUnitsToPixels(control.x, control.y, control.cx, control.cy);
    if (control.kind == ControlKind::Icon) {
        // An icon control takes the size of its icon.
        const auto* label = static_cast<QLabel*>(widget);
        // The size is in device-independent pixels: a 64-pixel image with a ratio of 2 takes 32.
        // The template's cx and cy are ignored for icons.
        const QSize iconSize = label->pixmap().isNull()
                                   ? QSize(32, 32)
                                   : label->pixmap().deviceIndependentSize().toSize();
        rect.setSize(iconSize);
    }
    widget->setGeometry(rect);
}

bool TakesFocus(const ControlTemplate& control) {
    return control.kind == ControlKind::DefaultButton || control.kind == ControlKind::Button;
}

// Labels show "&" as a mnemonic that moves the focus to the next control with a tab stop.
void LinkLabels(const DialogTemplate& dialogTemplate, const std::vector<QWidget*>& widgets) {
    // widgets[i] must be the widget made from controls[i], so the caller adds one for every
    // control.
    const std::size_t count = widgets.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto* label = qobject_cast<QLabel*>(widgets[i]);
        // Icon controls are QLabels too, so the kind has to be checked as well.
        if (label == nullptr || dialogTemplate.controls[i].kind != ControlKind::Label) {
            continue;
        }
        // The search wraps round: with four controls, the label at index 2 tries 3, 0, 1 and then
        // 2. If no control has a tab stop, the label gets no buddy.
        for (std::size_t step = 1; step <= count; ++step) {
            const std::size_t next = (i + step) % count;
            if ((dialogTemplate.controls[next].style & WS_TABSTOP) != 0) {
                label->setBuddy(widgets[next]);
                break;
            }
        }
    }
}

}  // namespace

// Changing this font resizes every dialog, as the dialog units are measured from it. The style
// hint guides Qt to another sans-serif face where the family is not installed.
QFont DialogFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

BaseUnits DialogBaseUnits() {
    return BaseUnitsOf(DialogFont());
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy) {
    const BaseUnits units = DialogBaseUnits();
    // Position and size are rounded separately, so edges can differ by a pixel: at base 6, x 1 and
    // cx 1 become 2 and 2, ending at 4, while 2 units alone make 3.
    return {Scaled(x, units.x, 4), Scaled(y, units.y, 8), Scaled(cx, units.x, 4),
            Scaled(cy, units.y, 8)};
}

}  // namespace detail

// Returns FALSE when the dialog no longer has this window after InitDialog, so on TRUE the caller
// may use the dialog's window and m_pImpl.
BOOL DialogRunner::CreateIndirect(CDialog& dialog, const DialogTemplate& dialogTemplate, HWND owner,
                                  bool modal) {
    using detail::WindowKind;
    auto impl = std::make_unique<WindowImpl>(WindowKind::Dialog, nullptr, true);
    auto* widget = new detail::HostWidget(impl.get());
    impl->m_pWidget = widget;
    impl->m_dwStyle = dialogTemplate.style;
    impl->m_bModalDialog = modal;
    impl->m_strText = dialogTemplate.caption != nullptr ? dialogTemplate.caption : "";
    // Attach takes the ownership, so this pointer serves the building below. InitDialog may
    // destroy the window, and from there on only the handle is used.
    WindowImpl* raw = impl.get();
    const HWND handle = WindowImpl::Attach(dialog, std::move(impl), owner, 0, dialogTemplate.id);

    widget->setWindowFlags(detail::TopLevelFlags(dialogTemplate.style, true));
    widget->setFont(detail::DialogFont());
    widget->setWindowTitle(detail::ToDisplay(raw->m_strText));
    const QRect client = detail::DialogUnitsToPixels(0, 0, dialogTemplate.cx, dialogTemplate.cy);
    // The template gives the client area; the window frame comes on top of it.
    widget->setFixedSize(client.size());

    std::vector<QWidget*> widgets;
    QWidget* previousStop = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* child = detail::MakeControl(control, widget);
        detail::PlaceControl(child, control);
        const bool tabStop = (control.style & WS_TABSTOP) != 0;
        if (detail::TakesFocus(control)) {
            // A button without a tab stop is skipped by Tab but still takes the focus when
            // clicked.
            child->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        } else {
            child->setFocusPolicy(Qt::NoFocus);
        }
        child->setEnabled((control.style & WS_DISABLED) == 0);
        child->setVisible((control.style & WS_VISIBLE) != 0);
        if (tabStop && detail::TakesFocus(control)) {
            if (previousStop != nullptr) {
                QWidget::setTabOrder(previousStop, child);
            }
            previousStop = child;
        }
        CWnd* object = raw->AddControl(child, control.id, control.style);
        // The text keeps its "&", which PressMnemonic looks for.
        object->Impl()->m_strText = control.text != nullptr ? control.text : "";
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            const HWND buttonHandle = object->GetSafeHwnd();
            const int id = control.id;
            // Captures handles rather than pointers: they are never reused, so a click that
            // outlives the dialog finds no object and is dropped.
            QObject::connect(button, &QPushButton::clicked, [handle, buttonHandle, id] {
                if (CWnd* target = detail::WindowObject(handle)) {
                    target->WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                                       reinterpret_cast<LPARAM>(buttonHandle));
                }
            });
        }
        widgets.push_back(child);
    }
    // Needs all the widgets, since a label's buddy can come after it.
    detail::LinkLabels(dialogTemplate, widgets);
    detail::SetTransientOwner(widget, owner);
    // Done before InitDialog, so that a position set there is kept.
    if ((dialogTemplate.style & DS_CENTER) != 0) {
        raw->Centre({nullptr, true});
    }

    if (InitDialog(dialog) && detail::WindowObject(handle) == &dialog) {
        FocusFirstTabStop(handle);
    }
    return detail::WindowObject(handle) == &dialog ? TRUE : FALSE;
}

void DialogRunner::FocusFirstTabStop(HWND dialog) {
    WindowImpl* impl = detail::WindowImplOf(dialog);
    if (impl == nullptr) {
        return;
    }
    for (auto& control : WindowImpl::Controls(*impl)) {
        WindowImpl* child = control->Impl();
        // Tests isHidden, not isVisible: the dialog itself is not shown yet, so isVisible would be
        // false for every control.
        if (child != nullptr && (child->m_dwStyle & WS_TABSTOP) != 0 && child->m_pWidget &&
            child->m_pWidget->isEnabled() && !child->m_pWidget->isHidden()) {
            child->m_pWidget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace win
