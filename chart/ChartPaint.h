// The one routine that draws a chart model on a QPainter: the screen (through the widget's
// image), an image, a PDF page or a printer. It draws with QPainter's primitives only (lines,
// points, rectangles, text), never through an intermediate raster, so that a transform on the
// painter scales the chart to any page size and a vector device keeps it as vectors.
//
// Text needs Qt's font database, hence a QGuiApplication; no widget and no display. Without a
// display, use the "offscreen" platform plugin: its fonts are the system's (fontconfig), the same
// as on the screen, whereas "minimal" finds no fonts and draws every letter as a box.
//
// The chart is drawn in two layers. The background (panel, bevels, title, legend, plot frame,
// axes with their ticks, grid and labels) depends on the size, the settings and the series'
// settings and point labels; the foreground (the foot lines and the series) holds what differs
// from one respondent to the next. Drawing the foreground over a copy of an earlier background
// gives the very same pixels as drawing both at once. The foot comes after the axes here; at any
// usable size it lies apart from them and from the legend, so the order shows nowhere.
#pragma once

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"

#include <QImage>
#include <QSize>

class QPainter;

namespace chart {

// The panel, bevels, title, legend, plot frame and axes.
void PaintBackground(QPainter& painter, const TChartModel& model, const TChartLayout& layout);
// The foot lines and the series, in series order.
void PaintForeground(QPainter& painter, const TChartModel& model, const TChartLayout& layout);
// The whole chart: the background, then the foreground.
void PaintChart(QPainter& painter, const TChartModel& model, const TChartLayout& layout);
// Lays the chart out for a client area of the given size and draws it at the painter's origin.
void PaintChart(QPainter& painter, const TChartModel& model, QSize size);

// The chart drawn into a new RGB32 image of the given size (null for an empty size).
QImage RenderChart(const TChartModel& model, QSize size);

} // namespace chart
