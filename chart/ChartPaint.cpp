/*
 * Draws a chart model with QPainter in two passes, using positions already worked out in a
 * TChartLayout. PaintBackground fills the panel and draws the bevels, title lines, legend, plot
 * frame and axes. PaintForeground draws the foot lines and then each visible series. The helpers
 * in the unnamed namespace read the layout's rectangles, pixel positions and text origins and turn
 * them into fills, lines, points and text. Both passes start with PrepareCrisp, so either one can
 * run alone on a fresh painter. PaintChart runs the background and then the foreground, and
 * RenderChart does so on a new RGB32 image.
 */
#include "chart/ChartPaint.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace chart {

using namespace metrics;

namespace {

// Bevel edge colours: the light one goes on the top and left of a raised cut, and the shadow on
// the bottom and right.
constexpr TColor clHighlight = 0xFFFFFF;
constexpr TColor clShadow = 0x808080;

// Every layer sets the painter up itself, so that a layer drawn on its own (over a stored
// background) draws exactly as it does after the other one.
void PrepareCrisp(QPainter& painter) {
    // With antialiasing off, lines, points and fills land on whole pixels, which the hand-built
    // pointer rows and dotted grid depend on; NoBrush makes drawRect draw an outline only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setBrush(Qt::NoBrush);
}

// Draws every second pixel from x0 through x1, always starting at x0; for example, x0 = 11 and x1
// = 16 give dots at 11, 13 and 15.
void DottedHorizontal(QPainter& painter, int y, int x0, int x1) {
    for (int x = x0; x <= x1; x += 2) {
        painter.drawPoint(x, y);
    }
}

// Walks upward from y1, so the bottom pixel is always drawn and the dots line up from the bottom;
// for example, y0 = 5 and y1 = 10 give 10, 8 and 6.
void DottedVertical(QPainter& painter, int x, int y0, int y1) {
    for (int y = y1; y >= y0; y -= 2) {
        painter.drawPoint(x, y);
    }
}

// Draws a one-pixel frame on the rect's edge pixels. Raised gives light top-left and shadow
// bottom-right, lowered swaps them, space makes both light, and none returns without drawing.
void PaintBevel(QPainter& painter, const QRect& rect, TBevelCut cut) {
    TColor topLeft = clHighlight;
    TColor bottomRight = clShadow;
    switch (cut) {
    case TBevelCut::bvNone:
        return;
    case TBevelCut::bvRaised:
        break;
    case TBevelCut::bvLowered:
        std::swap(topLeft, bottomRight);
        break;
    case TBevelCut::bvSpace:
        bottomRight = clHighlight;
        break;
    }
    painter.setPen(ToQColor(topLeft));
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    // The bottom and right lines come second, so they cover the two corners they share with the
    // top and left lines.
    painter.setPen(ToQColor(bottomRight));
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

// Font and pen are set once for all lines; each line's text is drawn at the origin the layout gave
// it.
void PaintLines(QPainter& painter, const std::vector<TTextLine>& lines, const TFontStyle& style) {
    painter.setFont(MakeFont(style));
    painter.setPen(ToQColor(style.Color));
    for (const TTextLine& line : lines) {
        painter.drawText(line.Origin, line.Text);
    }
}

// Each call builds a new pen in the colour it is given; the dash is how a second profile's lines
// differ.
QPen LinePen(const TSeriesSettings& settings, TColor color) {
    QPen pen(ToQColor(color));
    if (settings.LineDashed) {
        pen.setStyle(Qt::DashLine);
    }
    return pen;
}

// Negative half-sizes count as 0, which gives a single black pixel. For a rectangle, the outer box
// is (2*hs+1) by (2*vs+1) pixels in black with the fill one pixel inside it; hs = vs = 3 gives a 7
// by 7 box around a 5 by 5 fill.
void PaintPointer(QPainter& painter, const TSeriesSettings& settings, QPoint centre, TColor color) {
    const int hs = std::max(0, settings.PointerHorizSize);
    const int vs = std::max(0, settings.PointerVertSize);
    const QColor black = ToQColor(clBlack);
    const QColor fill = ToQColor(settings.PointerHollow ? clWhite : color);
    if (settings.PointerStyle == TPointerStyle::psRectangle) {
        const QRect outer(centre.x() - hs, centre.y() - vs, 2 * hs + 1, 2 * vs + 1);
        painter.fillRect(outer, black);
        painter.fillRect(outer.adjusted(1, 1, -1, -1), fill);
        return;
    }
    // Triangle, apex up: each row spans the centre plus a half-width that grows, rounded, from 0
    // at the apex to hs at the base; the base row and the ends of every row form the outline.
    const int rows = 2 * vs + 1;
    for (int r = 0; r < rows; ++r) {
        // The half-width is r*hs/(rows-1), rounded half up. For hs = vs = 3, rows = 7 and the
        // divisor is 12, giving half-widths 0, 1, 1, 2, 2, 3, 3 from apex to base. When vs = 0
        // there is one row, spanning the full half-width.
        const int half = rows > 1 ? (2 * r * hs + rows - 1) / (2 * (rows - 1)) : hs;
        const int y = centre.y() - vs + r;
        const int left = centre.x() - half;
        const int right = centre.x() + half;
        // A row narrower than three pixels has no inside to fill, so it is drawn solid black like
        // the base; a half-width of 1 gives black ends around one fill pixel.
        if (r == rows - 1 || right - left < 2) {
            painter.fillRect(QRect(QPoint(left, y), QPoint(right, y)), black);
            continue;
        }
        painter.fillRect(QRect(QPoint(left, y), QPoint(left, y)), black);
        painter.fillRect(QRect(QPoint(right, y), QPoint(right, y)), black);
        painter.fillRect(QRect(QPoint(left + 1, y), QPoint(right - 1, y)), fill);
    }
}

void PaintLegend(QPainter& painter, const TChartModel& model, const TChartLayout& layout) {
    // Nothing is drawn when the legend has no entries or no room.
    if (layout.LegendEntries.empty() || layout.Legend.isEmpty()) {
        return;
    }
    const QRect& box = layout.Legend;
    // The black copy shifted by LegendShadow goes first and the white box covers all of it but the
    // offset strip, which is left as the shadow.
    painter.fillRect(box.translated(LegendShadow, LegendShadow), ToQColor(clBlack));
    painter.fillRect(box, ToQColor(clWhite));
    painter.setPen(ToQColor(clBlack));
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the one-pixel outline inside the box's own pixels.
    painter.drawRect(box.adjusted(0, 0, -1, -1));

    const QFont font = LabelFont();
    for (const TLegendEntry& entry : layout.LegendEntries) {
        // entry.Series is an index into this model's series; SeriesAt uses at(), so an index past
        // the end throws std::out_of_range.
        const TChartSeries& series = *model.SeriesAt(entry.Series);
        const TSeriesSettings& settings = series.Settings();
        // Legend symbols use the series colour, not the colours of single points. A line series
        // gets a line the symbol's width across the legend's middle, plus its pointer when
        // pointers are shown; a bar series gets a black-edged swatch.
        if (series.Kind() == TSeriesKind::skLine) {
            painter.setPen(LinePen(settings, settings.SeriesColor));
            painter.drawLine(entry.SymbolLeft, layout.LegendMiddle,
                             entry.SymbolLeft + entry.SymbolWidth - 1, layout.LegendMiddle);
            if (settings.PointerVisible) {
                PaintPointer(painter, settings, entry.PointerCentre, settings.SeriesColor);
            }
        } else {
            painter.fillRect(entry.Swatch, ToQColor(clBlack));
            painter.fillRect(entry.Swatch.adjusted(1, 1, -1, -1), ToQColor(settings.SeriesColor));
        }
        // The line symbol changed the pen, so the text font and black pen are set again for every
        // entry.
        painter.setFont(font);
        painter.setPen(ToQColor(clBlack));
        painter.drawText(entry.Text.Origin, entry.Text.Text);
    }
}

void PaintAxes(QPainter& painter, const TChartModel& model, const TChartLayout& layout) {
    const QRect& plot = layout.Plot;
    const QColor gray = ToQColor(clGray);
    const QColor black = ToQColor(clBlack);

    // Left axis: minor ticks, then at each label a tick, a grid line and the label.
    const int tickRight = layout.LeftTickRight;
    painter.setPen(gray);
    for (int y : layout.LeftMinorTicks) {
        // Each tick ends at tickRight inclusive, so one MinorTickLength long starts
        // MinorTickLength - 1 pixels to its left.
        painter.drawLine(tickRight - MinorTickLength + 1, y, tickRight, y);
    }
    painter.setFont(LabelFont());
    for (const TAxisMark& mark : layout.LeftMarks) {
        const int y = mark.Pos;
        painter.setPen(gray);
        painter.drawLine(tickRight - TickLength + 1, y, tickRight, y);
        // Grid lines are drawn only strictly inside the plot, so no dots land on the frame's top
        // or bottom edge.
        if (y > plot.top() && y < plot.bottom()) {
            DottedHorizontal(painter, y, plot.left() + 1, plot.right() - 1);
        }
        painter.setPen(black);
        painter.drawText(mark.TextOrigin, mark.Text);
    }

    // Left axis title, rotated to read from bottom to top.
    const TAxisSettings& leftAxis = model.Settings().LeftAxis;
    if (!leftAxis.Title.isEmpty()) {
        // The rotation is local to save and restore, so later drawing is not turned; after
        // rotating by -90 degrees, the text's baseline runs upward from AxisTitleOrigin.
        painter.save();
        painter.setFont(MakeFont(leftAxis.TitleFont));
        painter.setPen(ToQColor(leftAxis.TitleFont.Color));
        painter.translate(layout.AxisTitleOrigin);
        painter.rotate(-90.0);
        painter.drawText(QPoint(0, 0), leftAxis.Title);
        painter.restore();
    }

    // Bottom axis.
    const int tickTop = layout.BottomTickTop;
    painter.setPen(gray);
    for (int x : layout.BottomMinorTicks) {
        // Bottom ticks hang downward from tickTop, which is the first of their pixels.
        painter.drawLine(x, tickTop, x, tickTop + MinorTickLength - 1);
    }
    for (const TAxisMark& mark : layout.BottomMarks) {
        const int x = mark.Pos;
        painter.setPen(gray);
        painter.drawLine(x, tickTop, x, tickTop + TickLength - 1);
        if (x > plot.left() && x < plot.right()) {
            DottedVertical(painter, x, plot.top() + 1, plot.bottom() - 1);
        }
        painter.setPen(black);
        painter.drawText(mark.TextOrigin, mark.Text);
    }

    // The axis lines, over the frame and the ends of the grid.
    painter.fillRect(layout.LeftAxisLine, black);
    painter.fillRect(layout.BottomAxisLine, black);
}

void PaintLineSeries(QPainter& painter, const TChartLayout& layout, const TChartSeries& series) {
    const auto& points = series.Points();
    painter.save();
    // Segments are clipped to the plot, so values beyond the axis range do not draw outside it.
    // Segment i takes the colour of its end point i; with fewer than two points, no segment is
    // drawn.
    painter.setClipRect(layout.Plot);
    for (std::size_t i = 1; i < points.size(); ++i) {
        painter.setPen(LinePen(series.Settings(), points[i].Color));
        painter.drawLine(layout.XPos(points[i - 1].X), layout.YPos(points[i - 1].Y),
                         layout.XPos(points[i].X), layout.YPos(points[i].Y));
    }
    painter.restore();
    if (!series.Settings().PointerVisible) {
        return;
    }
    painter.save();
    // Pointers are clipped to the whole drawing area instead, so a pointer at the plot's edge may
    // reach past the frame.
    painter.setClipRect(layout.DrawingArea);
    for (const auto& p : points) {
        PaintPointer(painter, series.Settings(), QPoint(layout.XPos(p.X), layout.YPos(p.Y)),
                     p.Color);
    }
    painter.restore();
}

void PaintBarSeries(QPainter& painter, const TChartLayout& layout, const TChartSeries& series) {
    const int width = BarWidth(layout, series);
    const int offset = BarOffset(layout, series);
    painter.save();
    // The clip reaches AxisLineWidth - 1 rows below the plot, so a bar ending at the plot's bottom
    // edge is drawn into those rows too.
    painter.setClipRect(layout.Plot.adjusted(0, 0, 0, AxisLineWidth - 1));
    const int zero = layout.YPos(0.0);
    for (const auto& p : series.Points()) {
        const int x = layout.XPos(p.X) + offset;
        const int y = layout.YPos(p.Y);
        // A bar runs from the zero line to its value, whichever is higher, so a negative value
        // hangs down from zero. Its columns are exactly width wide: width 7 at x = 100 covers 97
        // through 103.
        const QRect bar(QPoint(x - width / 2, std::min(y, zero)),
                        QPoint(x - width / 2 + width - 1, std::max(y, zero)));
        painter.fillRect(bar, ToQColor(clBlack));
        // A bar too thin or too short for an inside stays all black.
        if (bar.width() > 2 && bar.height() > 2) {
            const QRect inside = bar.adjusted(1, 1, -1, -1);
            if (series.Settings().BarHatched) {
                painter.fillRect(inside, ToQColor(clWhite));
                // The hatch brush only colours its lines, so the white fill under it shows between
                // them.
                painter.fillRect(inside, QBrush(ToQColor(p.Color), Qt::BDiagPattern));
            } else {
                painter.fillRect(inside, ToQColor(p.Color));
            }
        }
    }
    painter.restore();
}

} // namespace

void PaintBackground(QPainter& painter, const TChartModel& model, const TChartLayout& layout) {
    PrepareCrisp(painter);
    const TChartSettings& settings = model.Settings();

    // Background and bevels.
    painter.fillRect(layout.Client, ToQColor(clWhite));
    QRect bevelRect = layout.Client;
    if (settings.BevelOuter != TBevelCut::bvNone) {
        PaintBevel(painter, bevelRect, settings.BevelOuter);
        // The inner bevel sits one pixel inside the outer one, but only when an outer bevel was
        // drawn; otherwise it takes the panel's edge.
        bevelRect.adjust(1, 1, -1, -1);
    }
    if (settings.BevelInner != TBevelCut::bvNone) {
        PaintBevel(painter, bevelRect, settings.BevelInner);
    }

    PaintLines(painter, layout.TitleLines, settings.TitleFont);
    PaintLegend(painter, model, layout);

    // The back wall: a frame around the plot area, not filled.
    painter.setPen(ToQColor(clBlack));
    painter.setBrush(Qt::NoBrush);
    // The frame comes before the axes, so the axis lines drawn in PaintAxes cover its left and
    // bottom edges.
    painter.drawRect(layout.Plot.adjusted(0, 0, -1, -1));

    PaintAxes(painter, model, layout);
}

void PaintForeground(QPainter& painter, const TChartModel& model, const TChartLayout& layout) {
    PrepareCrisp(painter);
    PaintLines(painter, layout.FootLines, model.Settings().FootFont);
    // Series are drawn in model order, so a later series covers an earlier one where they meet;
    // hidden series are skipped.
    for (int i = 0; i < model.SeriesCount(); ++i) {
        const TChartSeries& series = *model.SeriesAt(i);
        if (!series.Settings().Visible) {
            continue;
        }
        if (series.Kind() == TSeriesKind::skLine) {
            PaintLineSeries(painter, layout, series);
        } else {
            PaintBarSeries(painter, layout, series);
        }
    }
}

void PaintChart(QPainter& painter, const TChartModel& model, const TChartLayout& layout) {
    PaintBackground(painter, model, layout);
    PaintForeground(painter, model, layout);
}

void PaintChart(QPainter& painter, const TChartModel& model, QSize size) {
    PaintChart(painter, model, LayoutChart(model, size));
}

QImage RenderChart(const TChartModel& model, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // An empty size gives a null image, which is returned unpainted.
    if (image.isNull()) {
        return image;
    }
    QPainter painter(&image);
    PaintChart(painter, model, size);
    return image;
}

} // namespace chart
