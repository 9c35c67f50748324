/*
 * Draws a one-line box's panel and a scroll bar's groove from a kept picture while their key stays
 * the same, and leaves other drawing to the base style. The style's two draw overrides look the
 * picture up by the control's address and hand it a callback that paints the part; the picture
 * decides whether to call it.
 */
#include "partpictures.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWidget>

#include "hscrollbar.h"
#include "singlelinebox.h"

namespace window {

void PartPicture::draw(const QWidget* control, const QStyleOption& option, QPainter* painter,
                       const std::function<void(QPainter*)>& drawPart) {
    const qreal ratio = control->devicePixelRatioF();
    const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(&option);
    // The position counts because the picture includes the window's background beneath the
    // control. The thumb's place is not in the key, so moving it keeps the groove's picture.
    const Key key{option.rect,
                  option.state,
                  option.palette.cacheKey(),
                  complex ? int(complex->activeSubControls) : 0,
                  control->pos(),
                  ratio};
    // A new key paints directly and only drops the old picture. The second draw with the same key
    // makes the picture, the third just copies it, so a part that changes at every paint never
    // costs an image.
    if (!(key == key_)) {
        key_ = key;
        picture_ = QImage();
        drawPart(painter);
        return;
    }
    if (picture_.isNull()) {
        // This format has no transparency, so the background must go in before the part. A part of
        // 100 by 20 at ratio 1.5 gets 150 by 30 pixels.
        picture_ = QImage((QSizeF(option.rect.size()) * ratio).toSize(), QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
        QPainter p(&picture_);
        p.translate(-option.rect.topLeft());
        // Antialiased edges are drawn over what the window paints beneath the control.
        if (QWidget* window = control->parentWidget())
            window->render(&p, option.rect.topLeft(), QRegion(control->geometry()),
                           QWidget::DrawWindowBackground);
        drawPart(&p);
    }
    painter->drawImage(option.rect.topLeft(), picture_);
}

PicturedPartsStyle::PicturedPartsStyle(const QString& key) : QProxyStyle(key) {}

PartPicture& PicturedPartsStyle::pictureOf(const QWidget* control) const {
    auto found = pictures_.find(control);
    if (found == pictures_.end()) {
        // A later control may be allocated at the same address and would otherwise find this one's
        // picture.
        connect(control, &QObject::destroyed, this, [this, control] { pictures_.remove(control); });
        found = pictures_.insert(control, PartPicture());
    }
    return *found;
}

void PicturedPartsStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelLineEdit && qobject_cast<const SingleLineBox*>(widget)) {
        pictureOf(widget).draw(widget, *option, painter, [&](QPainter* p) {
            QProxyStyle::drawPrimitive(element, option, p, widget);
        });
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PicturedPartsStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !qobject_cast<const HScrollBar*>(widget) || !slider ||
        !(slider->subControls & SC_ScrollBarGroove)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The groove, under the thumb and the arrows, is the same wherever the thumb stands.
    QStyleOptionSlider part = *slider;
    part.subControls = SC_ScrollBarGroove;
    pictureOf(widget).draw(widget, part, painter, [&](QPainter* p) {
        QProxyStyle::drawComplexControl(control, &part, p, widget);
    });
    // Copied afresh, since the groove's pass narrowed the subcontrols; the rest must follow the
    // groove to lie over it.
    part = *slider;
    part.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
}

void UseStyle(const QString& key) { QApplication::setStyle(new PicturedPartsStyle(key)); }

}  // namespace window
