/*
 * Draws the shared parts of a printed page with QPainter, in points on a fixed logical page: the
 * title, charts scaled from their on-screen client size, the foot with the file name and the date,
 * and tables whose cells shrink their font to fit. BeginPage saves the painter and sets the page
 * transform, and the caller restores it once at the end. PaintFoot, PaintTable and PaintChartInto
 * draw in page points, so they expect that transform to be in place. RenderPdf hands a painting
 * function the page rectangle of an in-memory one-page PDF.
 */
#include "report/PageParts.h"

#include "chart/ChartModel.h"
#include "chart/ChartPaint.h"
#include "platform/TextEncoding.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace report::page {

QString FromCp1251(const std::string& bytes) {
    return QString::fromStdString(platform::Cp1251ToUtf8(bytes));
}

QFont PageFont(const QString& family, double size, bool bold) {
    QFont font(family);
    // The size is truncated to whole pixels, so 8.5 becomes 8.
    font.setPixelSize(static_cast<int>(size));
    font.setBold(bold);
    // A family named with "Mono" is hinted as monospace, so a substituted font keeps fixed widths.
    if (family.contains(QStringLiteral("Mono"))) {
        font.setStyleHint(QFont::Monospace);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    return font;
}

QFont SansFont(double size, bool bold) {
    return PageFont(QStringLiteral("Liberation Sans"), size, bold);
}

double BeginPage(QPainter& painter, QRectF page, const QString& title) {
    painter.save();
    // The smaller ratio keeps the page's proportions. A target twice the page's width and of equal
    // height gives a scale of 1, and the page is centred with blank space left and right.
    const double scale = std::min(page.width() / kPageWidth, page.height() / kPageHeight);
    painter.translate(page.center());
    painter.scale(scale, scale);
    painter.translate(-kPageWidth / 2, -kPageHeight / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);

    double y = kMargin;
    painter.setFont(SansFont(15, true));
    painter.drawText(QRectF(kMargin, y, kContentWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    // The 20-point title box plus a 2-point gap.
    y += 22;
    return y;
}

void PaintChartInto(QPainter& painter, const chart::TChartModel& model, QSize client,
                    const QRectF& place) {
    painter.save();
    painter.translate(place.topLeft());
    // Client pixels map onto `place`, so the chart paints at its screen geometry. The clip is in
    // client coordinates and stops its drawing at the client's edge.
    painter.scale(place.width() / client.width(), place.height() / client.height());
    painter.setClipRect(QRect(QPoint(0, 0), client));
    chart::PaintChart(painter, model, client);
    painter.restore();
}

QString Printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph) {
            out += c;
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c == u'\t') {
            out += QStringLiteral("\\t");
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else {
            const int digits = c.unicode() < 0x100 ? 2 : 4;
            out += (digits == 2 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                   QString::number(c.unicode(), 16).rightJustified(digits, u'0').toUpper();
        }
    }
    return out;
}

void PaintFoot(QPainter& painter, const QString& fileName, const QDateTime& printed) {
    constexpr double kSpace = 12; // between the file's name and the date
    const QFont font = SansFont(8);
    painter.setFont(font);
    painter.drawLine(QPointF(kMargin, kFootTop - 2), QPointF(kPageWidth - kMargin, kFootTop - 2));
    const QString date =
        QStringLiteral("Напечатано: ") + printed.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    if (!fileName.isEmpty()) {
        const QFontMetricsF metrics(font);
        const QString label = QStringLiteral("Файл: ");
        // If the date alone fills the line, the room is negative; max keeps the elided width at
        // zero, leaving only the label.
        const double room = kContentWidth - metrics.horizontalAdvance(date) - kSpace -
                            metrics.horizontalAdvance(label);
        painter.drawText(
            QRectF(kMargin, kFootTop, kContentWidth, 12), Qt::AlignLeft | Qt::AlignVCenter,
            label + metrics.elidedText(Printable(fileName), Qt::ElideMiddle, std::max(0.0, room)));
    }
    painter.drawText(QRectF(kMargin, kFootTop, kContentWidth, 12),
                     Qt::AlignRight | Qt::AlignVCenter, date);
}

double PaintTable(QPainter& painter, const TPageTable& table, double left, double top, double width,
                  double rowHeight, double fontSize) {
    constexpr double kPadding = 2;
    constexpr int kSmallestFont = 5;
    double total = 0;
    for (double share : table.Widths) {
        total += share;
    }
    std::vector<double> lefts;
    std::vector<double> widths;
    double x = left;
    for (double share : table.Widths) {
        lefts.push_back(x);
        // Each column gets its share of the width: shares {2.1, 0.95, 0.95} across 200 points
        // total 4 and give 105, 47.5 and 47.5.
        widths.push_back(width * share / total);
        x += widths.back();
    }
    const auto paintRow = [&](const QStringList& cells, double y, bool bold) {
        // Cells beyond the columns are dropped, and a short row leaves its last columns blank.
        for (qsizetype c = 0; c < cells.size() && static_cast<std::size_t>(c) < widths.size();
             ++c) {
            const auto column = static_cast<std::size_t>(c);
            const QRectF cell(lefts[column] + kPadding, y, widths[column] - 2 * kPadding,
                              rowHeight);
            QFont font = SansFont(fontSize, bold);
            // The font shrinks one pixel at a time until the text fits the padded cell or the size
            // reaches 5. Text still wider is clipped to the cell.
            for (int size = font.pixelSize();
                 size > kSmallestFont &&
                 QFontMetricsF(font).horizontalAdvance(cells[c]) > cell.width();) {
                font.setPixelSize(--size);
            }
            painter.save();
            painter.setFont(font);
            painter.setClipRect(cell);
            // Aligns is indexed like Widths, one entry per column.
            painter.drawText(cell, table.Aligns[column] | Qt::AlignVCenter, cells[c]);
            painter.restore();
        }
    };
    double y = top;
    paintRow(table.Header, y, true);
    y += rowHeight;
    painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        // Rows past the end of Marked are drawn plain.
        paintRow(table.Rows[r], y, r < table.Marked.size() && table.Marked[r]);
        y += rowHeight;
        // RuleAfter holds row indices, and the rule goes under row r after y has moved past it.
        if (std::find(table.RuleAfter.begin(), table.RuleAfter.end(), r) != table.RuleAfter.end()) {
            painter.save();
            painter.setPen(QPen(Qt::gray, 0.5));
            painter.drawLine(QPointF(left, y), QPointF(left + width, y));
            painter.restore();
        }
    }
    painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    // Header and rows are each rowHeight tall: a header and three rows at 12 give 48.
    return y - top;
}

QByteArray RenderPdf(const std::function<void(QPainter&, QRectF)>& paint, const QString& title,
                     const QPageLayout& paper) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, so the rectangle passed to `paint` is
        // the paper's size in points.
        writer.setResolution(72);
        writer.setPageLayout(paper);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Milman"));
        QPainter painter(&writer);
        paint(painter, QRectF(0, 0, writer.width(), writer.height()));
    }
    return bytes;
}

} // namespace report::page
