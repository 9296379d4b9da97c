/*
 * Draws the program's own pictures in code with QPainter and registers each under a name and a
 * natural size through RegisterPicture. Each drawing function first maps a square grid of 32 units
 * onto the target rectangle, so the coordinates, pen widths and gradient positions below are grid
 * units at any drawn size. Shared helpers give rounded pens, top-to-bottom gradients and a shaded
 * globe, which both the globe picture and the program picture use. MapGrid changes the painter's
 * transform, so each drawing must call it once, before any coordinate is used.
 */
#include "platform/qt/app_pictures.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRect>
#include <QSize>
#include <cmath>
#include <numbers>

#include "platform/qt/pictures.h"

namespace ovelin::qt {
namespace {

// Every picture is designed on a square grid of this many units; the painter
// maps the grid onto whatever rectangle the picture is drawn into.
constexpr double kGrid = 32.0;

// Translating first makes the scale apply inside the rectangle: for an 18 x 18 rect the scale is
// 18/32 = 0.5625, so grid point (16, 16) lands at topLeft + (9, 9). The transform builds on
// whatever the painter already had.
void MapGrid(QPainter& painter, const QRect& rect) {
  painter.translate(rect.topLeft());
  painter.scale(rect.width() / kGrid, rect.height() / kGrid);
}

// A pen whose width is given in grid units.
QPen Outline(const QColor& color, double width = 1.2) {
  // The width scales with the painter too: 1.2 units on an 18-pixel picture is about 0.68 pixels.
  // Round joins and caps keep the corners of thick strokes from spiking.
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

QLinearGradient Vertical(double top, double bottom, const QColor& light, const QColor& dark) {
  // The gradient runs along y only, in grid units, so the colour depends on height alone; outside
  // top..bottom Qt's default padding repeats the end colours.
  QLinearGradient gradient(0, top, 0, bottom);
  gradient.setColorAt(0, light);
  gradient.setColorAt(1, dark);
  return gradient;
}

// A bold arrow pointing right across the grid; mirrored for the left one.
void DrawArrow(QPainter& painter, const QRect& rect, bool left, const QColor& light,
               const QColor& dark) {
  MapGrid(painter, rect);
  // Translating by 32 and then flipping x maps grid x to 32 - x, so the tip at x 29.5 lands at 2.5
  // and the same polygon points left.
  if (left) {
    painter.translate(kGrid, 0);
    painter.scale(-1, 1);
  }
  // Shaft from y 11 to 21 and a head from x 16 to the tip at (29.5, 16), symmetric about y 16.
  const QPolygonF arrow({{3, 11}, {16, 11}, {16, 3.5}, {29.5, 16}, {16, 28.5}, {16, 21}, {3, 21}});
  painter.setPen(Outline(dark.darker(150), 1.6));
  painter.setBrush(Vertical(3, 29, light, dark));
  painter.drawPolygon(arrow);
  // A highlight along the upper edge gives the arrow some body.
  painter.setPen(Outline(QColor(255, 255, 255, 150), 1.2));
  // Two units inside the shaft's top edge and the head's back edge; the mirror carries it along
  // for left arrows.
  painter.drawPolyline(QPolygonF({{5, 13}, {18, 13}, {18, 8.5}}));
}

void DrawShapes(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  // The square, behind.
  painter.setPen(Outline(QColor(20, 40, 120)));
  painter.setBrush(Vertical(15, 30, QColor(90, 140, 240), QColor(25, 60, 170)));
  // Painting order sets the overlap: square, then triangle, then the ball over both.
  painter.drawRect(QRectF(15, 15, 14, 14));
  // The triangle.
  painter.setPen(Outline(QColor(120, 90, 0)));
  painter.setBrush(Vertical(3, 24, QColor(255, 235, 90), QColor(230, 160, 0)));
  painter.drawPolygon(QPolygonF({{21, 2.5}, {30, 19}, {12, 19}}));
  // The ball, in front.
  QRadialGradient shine(QPointF(8, 13.5), 11, QPointF(7, 12));
  shine.setColorAt(0, QColor(255, 190, 180));
  shine.setColorAt(0.35, QColor(230, 40, 30));
  shine.setColorAt(1, QColor(120, 0, 0));
  painter.setPen(Outline(QColor(100, 0, 0)));
  painter.setBrush(shine);
  painter.drawEllipse(QPointF(11, 19), 9, 9);
}

void DrawGlobeAt(QPainter& painter, QPointF center, double radius) {
  // The light centre is a third of the radius up and left; the spread of 1.4 radii reaches about
  // the far edge. The pen is a tenth of the radius, 1.4 units for radius 14.
  QRadialGradient sea(center - QPointF(radius / 3, radius / 3), radius * 1.4);
  sea.setColorAt(0, QColor(150, 210, 255));
  sea.setColorAt(0.6, QColor(30, 110, 210));
  sea.setColorAt(1, QColor(10, 40, 120));
  painter.setPen(Outline(QColor(10, 40, 110), radius / 10));
  painter.setBrush(sea);
  painter.drawEllipse(center, radius, radius);

  // Land, clipped to the sphere.
  QPainterPath sphere;
  sphere.addEllipse(center, radius, radius);
  // Save and restore bracket the clip and the pen and brush changes, so the sphere clip cannot cut
  // into anything drawn after the globe.
  painter.save();
  painter.setClipPath(sphere);
  // For radius 14, r is about 1.077, so at(-9, -8) is centre + (-9.7, -8.6); points such as at(13,
  // -4) reach past the sphere and the clip trims them.
  const double r = radius / 13.0;  // the shapes were laid out on a radius of 13
  auto at = [&](double x, double y) { return center + QPointF(x * r, y * r); };
  QPainterPath land;
  land.moveTo(at(-9, -8));
  land.cubicTo(at(-4, -12), at(1, -10), at(0, -6));
  land.cubicTo(at(-1, -3), at(3, -2), at(1, 2));
  land.cubicTo(at(-1, 6), at(-4, 9), at(-5, 4));
  land.cubicTo(at(-6, 1), at(-11, 0), at(-12, -3));
  land.closeSubpath();
  land.moveTo(at(5, -9));
  land.cubicTo(at(10, -9), at(13, -4), at(11, 1));
  land.cubicTo(at(9, 4), at(6, 2), at(6, -1));
  land.cubicTo(at(6, -4), at(3, -6), at(5, -9));
  land.closeSubpath();
  land.moveTo(at(3, 6));
  land.cubicTo(at(7, 5), at(9, 8), at(6, 11));
  land.cubicTo(at(3, 12), at(1, 9), at(3, 6));
  land.closeSubpath();
  // No pen, so the land has no outline, only its translucent fill.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 170, 70, 220));
  painter.drawPath(land);

  // Meridians and parallels.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(Outline(QColor(255, 255, 255, 140), radius / 18));
  painter.drawEllipse(center, radius * 0.45, radius);
  painter.drawLine(center - QPointF(0, radius), center + QPointF(0, radius));
  // Each parallel is a chord at height y times the radius; half its length is radius * sqrt(1 -
  // y*y), for y 0.5 and radius 14 about 12.1, so its ends touch the circle.
  for (const double y : {-0.5, 0.0, 0.5}) {
    const double half = radius * std::sqrt(1 - y * y);
    painter.drawLine(center + QPointF(-half, y * radius), center + QPointF(half, y * radius));
  }
  painter.restore();
}

void DrawGlobe(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  // Radius 14 around the grid centre leaves 2 units for the 1.4-unit outline.
  DrawGlobeAt(painter, QPointF(16, 16), 14);
}

void DrawClipboard(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  // The board.
  painter.setPen(Outline(QColor(90, 50, 10)));
  painter.setBrush(Vertical(3, 31, QColor(215, 150, 80), QColor(150, 90, 30)));
  painter.drawRoundedRect(QRectF(5, 4, 22, 27), 2.5, 2.5);
  // The sheet, with lines of writing.
  painter.setPen(Outline(QColor(150, 150, 150), 0.8));
  painter.setBrush(QColor(255, 255, 250));
  painter.drawRect(QRectF(8, 8, 16, 20));
  painter.setPen(Outline(QColor(60, 90, 170), 1.3));
  for (const double y : {13.0, 17.0, 21.0, 25.0}) {
    // The last line stops at 17, shorter, like the end of a paragraph.
    painter.drawLine(QPointF(10.5, y), QPointF(y == 25.0 ? 17.0 : 21.5, y));
  }
  // The clip.
  painter.setPen(Outline(QColor(70, 70, 80)));
  painter.setBrush(Vertical(1, 9, QColor(240, 240, 245), QColor(140, 140, 155)));
  // The clip (y 2 to 9) overlaps the board's top edge at y 4 and is drawn last, so it sits on top.
  painter.drawRoundedRect(QRectF(11, 2, 10, 7), 2, 2);
  painter.setBrush(QColor(70, 70, 80));
  painter.drawEllipse(QPointF(16, 4.2), 1.2, 1.2);
}

// The program: a cached page brought back to life, a sheet with its text
// and a picture, the web in front of it.
void DrawProgram(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  QPainterPath sheet;
  // The top-right corner is cut from (19, 2) to (25, 8); the triangle filled below shows it
  // folded.
  sheet.moveTo(4, 2);
  sheet.lineTo(19, 2);
  sheet.lineTo(25, 8);
  sheet.lineTo(25, 29);
  sheet.lineTo(4, 29);
  sheet.closeSubpath();
  painter.setPen(Outline(QColor(90, 90, 100), 0.8));
  painter.setBrush(Vertical(2, 29, QColor(255, 255, 255), QColor(225, 230, 240)));
  painter.drawPath(sheet);
  painter.setBrush(QColor(200, 205, 220));
  painter.drawPolygon(QPolygonF({{19, 2}, {19, 8}, {25, 8}}));
  // The page's title, text and a small picture.
  painter.setPen(Outline(QColor(180, 30, 30), 1.4));
  painter.drawLine(QPointF(7, 6), QPointF(15, 6));
  painter.setPen(Outline(QColor(70, 80, 110), 0.8));
  for (const double y : {10.0, 12.5, 15.0}) painter.drawLine(QPointF(7, y), QPointF(22, y));
  painter.setPen(Outline(QColor(20, 40, 120), 0.5));
  painter.setBrush(QColor(90, 140, 240));
  painter.drawRect(QRectF(7, 17.5, 5, 4));
  painter.setBrush(QColor(255, 200, 40));
  painter.drawPolygon(QPolygonF({{9.5, 18}, {12, 21.5}, {7, 21.5}}));
  painter.setPen(Outline(QColor(70, 80, 110), 0.8));
  painter.drawLine(QPointF(14, 18.5), QPointF(17, 18.5));
  // The globe reaches x 30.5, past the sheet's right edge at 25, so it stands in front of the
  // sheet's lower corner.
  DrawGlobeAt(painter, QPointF(22, 22), 8.5);
}

// Two arcs, each ending in an arrow head, chasing each other round.
void DrawRefresh(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  const QColor dark(10, 110, 30);
  const QPointF center(16, 16);
  const double radius = 10;
  // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arcs
  // span 30 to 140 and 210 to 320 degrees. Each is stroked wide and dark, then narrow and light
  // over it, giving an outline.
  for (const double start : {30.0, 210.0}) {
    const double end = start + 110;
    painter.setPen(Outline(dark, 4.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius),
                    static_cast<int>(start * 16), 110 * 16);
    painter.setPen(Outline(QColor(70, 200, 80), 2.2));
    painter.drawArc(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius),
                    static_cast<int>(start * 16), 110 * 16);
    // The head, pointing on along the circle (counter-clockwise on screen).
    const double a = end * std::numbers::pi / 180;
    // Screen y runs downward, hence the negated sine. along is the derivative of the point by the
    // angle, the counter-clockwise tangent; across points outward from the centre.
    const QPointF tip = center + QPointF(std::cos(a) * radius, -std::sin(a) * radius);
    const QPointF along(-std::sin(a), -std::cos(a));
    const QPointF across(std::cos(a), -std::sin(a));
    painter.setPen(Outline(dark, 1));
    painter.setBrush(QColor(70, 200, 80));
    // Tip 8.5 units along the tangent, base 9.6 units wide across the arc's end.
    painter.drawPolygon(QPolygonF({tip + along * 8.5, tip + across * 4.8, tip - across * 4.8}));
  }
}

void DrawStop(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  QPolygonF octagon;
  for (int k = 0; k < 8; ++k) {
    // Starting at 22.5 degrees puts flat edges at top, bottom and sides; the corners lie 14 units
    // from the centre.
    const double a = (22.5 + 45.0 * k) * std::numbers::pi / 180;
    octagon << QPointF(16 + 14 * std::cos(a), 16 + 14 * std::sin(a));
  }
  painter.setPen(Outline(QColor(110, 0, 0), 1.2));
  painter.setBrush(Vertical(2, 30, QColor(250, 80, 70), QColor(170, 10, 10)));
  painter.drawPolygon(octagon);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  // A white bar 16 x 5 centred on (16, 16).
  painter.drawRoundedRect(QRectF(8, 13.5, 16, 5), 1.5, 1.5);
}

void DrawOk(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  QPainterPath tick;
  tick.moveTo(4, 17);
  tick.lineTo(12, 26);
  tick.lineTo(28, 6);
  painter.setBrush(Qt::NoBrush);
  // The thin bright stroke over the wide dark one leaves a dark border 1.5 units wide on each
  // side; the cross does the same.
  painter.setPen(Outline(QColor(0, 90, 20), 7));
  painter.drawPath(tick);
  painter.setPen(Outline(QColor(40, 180, 60), 4));
  painter.drawPath(tick);
}

void DrawCancel(QPainter& painter, const QRect& rect) {
  MapGrid(painter, rect);
  QPainterPath cross;
  cross.moveTo(7, 7);
  cross.lineTo(25, 25);
  // moveTo starts a second subpath, so the two strokes stay separate lines rather than one joined
  // path.
  cross.moveTo(25, 7);
  cross.lineTo(7, 25);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(Outline(QColor(120, 0, 0), 7));
  painter.drawPath(cross);
  painter.setPen(Outline(QColor(225, 40, 30), 4));
  painter.drawPath(cross);
}

}  // namespace

void RegisterAppPictures() {
  // The four arrows share one size; left ones mirror the right drawing and the colour pairs pick
  // blue or red.
  const QSize arrow(18, 18);
  RegisterPicture("arrow-left-blue", arrow, [](QPainter& painter, const QRect& rect) {
    DrawArrow(painter, rect, true, QColor(110, 170, 255), QColor(20, 60, 190));
  });
  RegisterPicture("arrow-right-blue", arrow, [](QPainter& painter, const QRect& rect) {
    DrawArrow(painter, rect, false, QColor(110, 170, 255), QColor(20, 60, 190));
  });
  RegisterPicture("arrow-left-red", arrow, [](QPainter& painter, const QRect& rect) {
    DrawArrow(painter, rect, true, QColor(255, 130, 110), QColor(190, 20, 20));
  });
  RegisterPicture("arrow-right-red", arrow, [](QPainter& painter, const QRect& rect) {
    DrawArrow(painter, rect, false, QColor(255, 130, 110), QColor(190, 20, 20));
  });
  // The pictures of the toolbar fill their 27 x 27 place.
  RegisterPicture("shapes", QSize(27, 27), DrawShapes);
  RegisterPicture("globe", QSize(27, 27), DrawGlobe);
  RegisterPicture("clipboard", QSize(22, 22), DrawClipboard);
  // MapGrid scales x and y separately, so any size works; a non-square one would stretch the
  // picture.
  RegisterPicture("ovelin", QSize(64, 64), DrawProgram);
  RegisterPicture("refresh", QSize(17, 17), DrawRefresh);
  RegisterPicture("stop", QSize(17, 17), DrawStop);
  RegisterPicture("ok", QSize(16, 16), DrawOk);
  RegisterPicture("cancel", QSize(16, 16), DrawCancel);
}

}  // namespace ovelin::qt
