/*
 * Supplies the icons of the tools and the program. The paint functions draw plain shapes in units
 * of a 16 x 16 grid; one helper renders them at a given pixel size, another gathers four sizes
 * into an icon. Where a theme name is given, that icon is only the fallback, yet it is painted on
 * every call because arguments are evaluated before the theme is asked. Pixmaps need the
 * application object, so icons can be asked for only once it exists.
 */
#include "ui/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace velmora {

namespace {

// Draws on a 16 x 16 grid at the given pixel size.
QPixmap Draw(int Pixels, const std::function<void(QPainter&)>& Paint) {
    QPixmap pixmap(Pixels, Pixels);
    // A new pixmap's pixels are undefined until filled; the fill keeps the area around the shapes
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales grid units to pixels: at size 24 the factor is 1.5, so a pen of width 1 comes out 1.5
    // pixels wide.
    p.scale(Pixels / 16.0, Pixels / 16.0);
    Paint(p);
    return pixmap;
}

QIcon Painted(const std::function<void(QPainter&)>& Paint) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(Draw(size, Paint));
    return icon;
}

const QColor kInk(60, 60, 70);
const QColor kPaper(250, 250, 245);
const QColor kBlue(40, 110, 200);
const QColor kGreen(40, 150, 70);
const QColor kYellow(235, 185, 60);

// A sheet with its top right corner cut by 3 units, so w and h must be larger than that. Edges at
// .5 let a pen of width 1 fill whole grid cells: x = 3.5 covers 3 to 4. The pen and brush stay
// changed for the caller.
void Page(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + w - 3, y);
    page.lineTo(x + w, y + 3);
    page.lineTo(x + w, y + h);
    page.lineTo(x, y + h);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(page);
}

void PaintClear(QPainter& p) { Page(p, 3.5, 1.5, 10, 13); }

void PaintOpen(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kYellow.darker(110));
    p.drawRect(QRectF(1.5, 3.5, 12, 10));
    p.setBrush(kYellow);
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4, 7.5);
    front.lineTo(15, 7.5);
    front.lineTo(13.5, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

void PaintSave(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(kInk);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void PaintCut(QPainter& p) {
    p.setPen(QPen(kInk, 1.3));
    p.drawLine(QPointF(4, 1.5), QPointF(10.5, 11));
    p.drawLine(QPointF(12, 1.5), QPointF(5.5, 11));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 50, 50), 1.4));
    p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
}

// The second sheet is drawn last and hides the first where they overlap, from (6.5, 4.5) to (9.5,
// 11.5).
void PaintCopy(QPainter& p) {
    Page(p, 1.5, 1.5, 8, 10);
    Page(p, 6.5, 4.5, 8, 10);
}

void PaintPaste(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRoundedRect(QRectF(2.5, 2.5, 10, 12), 1, 1);
    p.setBrush(kInk);
    p.drawRect(QRectF(5, 1.5, 5, 2.5));
    Page(p, 7.5, 6.5, 7, 8);
}

void PaintViewTree(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    // The lines come first so that the boxes cover their ends; the branches at 8.5 and 13 meet the
    // middles of the boxes spanning 6.5 to 10.5 and 11 to 15.
    p.drawLine(QPointF(4, 4), QPointF(4, 13));
    p.drawLine(QPointF(4, 8.5), QPointF(9, 8.5));
    p.drawLine(QPointF(4, 13), QPointF(9, 13));
    p.setBrush(kGreen);
    p.drawRect(QRectF(1.5, 1.5, 5, 4));
    p.drawRect(QRectF(9.5, 6.5, 5, 4));
    p.drawRect(QRectF(9.5, 11, 5, 4));
}

void PaintGenerate(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kGreen);
    QPainterPath arrow;
    arrow.moveTo(3.5, 2);
    arrow.lineTo(13.5, 8);
    arrow.lineTo(3.5, 14);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void PaintAutoGenerate(QPainter& p) {
    p.setPen(QPen(kBlue, 1.6));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs
    // from 30 to 300 degrees and leaves a gap at the lower right. The arrow head sits at its
    // start.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 270 * 16);
    // Without this the wide blue pen would also outline both triangles and thicken them.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPainterPath head;
    head.moveTo(15, 4);
    head.lineTo(14, 9);
    head.lineTo(10, 6);
    head.closeSubpath();
    p.drawPath(head);
    p.setBrush(kGreen);
    QPainterPath play;
    play.moveTo(6.5, 5.5);
    play.lineTo(10.5, 8);
    play.lineTo(6.5, 10.5);
    play.closeSubpath();
    p.drawPath(play);
}

void PaintApplication(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(2.5, 3, 5, 10), 1, 1);
    p.drawRoundedRect(QRectF(8.5, 3, 5, 10), 1, 1);
    p.setPen(QPen(kBlue, 0.8));
    for (qreal y : {5.0, 7.0, 9.0, 11.0}) {
        p.drawLine(QPointF(3.5, y), QPointF(6.5, y));
        p.drawLine(QPointF(9.5, y), QPointF(12.5, y));
    }
}

}  // namespace

// The last three pictures skip the theme and are always the painted ones.
QIcon ToolIcon(TToolPicture Picture) {
    switch (Picture) {
        case TToolPicture::Clear: return QIcon::fromTheme(QStringLiteral("document-new"), Painted(PaintClear));
        case TToolPicture::Open: return QIcon::fromTheme(QStringLiteral("document-open"), Painted(PaintOpen));
        case TToolPicture::Save: return QIcon::fromTheme(QStringLiteral("document-save"), Painted(PaintSave));
        case TToolPicture::Cut: return QIcon::fromTheme(QStringLiteral("edit-cut"), Painted(PaintCut));
        case TToolPicture::Copy: return QIcon::fromTheme(QStringLiteral("edit-copy"), Painted(PaintCopy));
        case TToolPicture::Paste: return QIcon::fromTheme(QStringLiteral("edit-paste"), Painted(PaintPaste));
        case TToolPicture::ViewTree: return Painted(PaintViewTree);
        case TToolPicture::Generate: return Painted(PaintGenerate);
        case TToolPicture::AutoGenerate: return Painted(PaintAutoGenerate);
    }
    // Reached only by a value outside the enumerators, which gets a null icon.
    return {};
}

QIcon ApplicationIcon() { return QIcon::fromTheme(QStringLiteral("velmora"), Painted(PaintApplication)); }

}  // namespace velmora
