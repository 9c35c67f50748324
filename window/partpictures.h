// The application's style, with the parts that a thumb drag repaints at every step drawn from
// pictures: a slider's groove (a scroll bar repaints whole at every step, and Qt's raster engine
// hands the groove's lines to its thread pool, a wait for other threads at every paint) and the
// one-line box's panel (Fusion's rounded, antialiased frame, repainted whole with every new text,
// which txtHex gets at every step).
//
// The pictures belong to the style: a style set later (QApplication::setStyle) replaces this one
// and draws every control itself, and its pictures go with it. A picture is kept while nothing it
// shows has changed (PartPicture::Key): a new palette, size, place, state or pixel ratio draws the
// part afresh.
#pragma once

#include <QHash>
#include <QImage>
#include <QProxyStyle>
#include <QStyle>
#include <functional>

namespace window {

// A part of a control as the style draws it, over what the window paints beneath the control.
// The picture is made when a part is drawn the same way a second time running: a part drawn once,
// as every part of the first frame is, is drawn directly.
class PartPicture {
public:
    // Draws the part that `option` describes on `control`; `drawPart` draws it afresh.
    void draw(const QWidget* control, const QStyleOption& option, QPainter* painter,
              const std::function<void(QPainter*)>& drawPart);

private:
    // Everything the picture shows: the style option's rectangle, state, palette and active
    // parts, where the control stands on the window (the window's picture beneath it: no control
    // overlaps another) and the device's pixel ratio.
    struct Key {
        QRect rect;
        QStyle::State state;
        qint64 palette = 0;
        int activeParts = 0;
        QPoint place;
        qreal ratio = 0;
        bool operator==(const Key& o) const {
            return rect == o.rect && state == o.state && palette == o.palette &&
                   activeParts == o.activeParts && place == o.place && ratio == o.ratio;
        }
    };
    Key key_;
    QImage picture_;
};

// The style that `key` names (as QStyleFactory knows it), except that an HScrollBar's groove and a
// SingleLineBox's panel come from their pictures.
class PicturedPartsStyle : public QProxyStyle {
public:
    explicit PicturedPartsStyle(const QString& key);
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

private:
    PartPicture& pictureOf(const QWidget* control) const;  // dropped when the control goes
    mutable QHash<const QWidget*, PartPicture> pictures_;
};

// Sets the application's style to the one `key` names, its drag-repainted parts pictured.
void UseStyle(const QString& key);

}  // namespace window
