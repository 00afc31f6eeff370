// Drawing chart models without widgets: the stored background gives the pixels of a fresh
// drawing, the paint routine draws with vector primitives under any painter transform, and a PDF
// page holds no raster picture. This program creates a QGuiApplication only.
#include "chart/ChartPaint.h"
#include "chart/ChartRenderer.h"
#include "profile/ProfileModels.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace {

using chart::TChartModel;
using chart::TChartRenderer;

// A profile for each seed, scores 0 to 13, different from seed to seed.
std::array<std::int32_t, 32> GeneratedProfile(int seed) {
    std::array<std::int32_t, 32> profile{};
    for (int i = 0; i < 32; ++i) {
        // The left side is never negative for seed and i of 0 or more, so `% 14` keeps every score
        // in 0..13. For seed 0: i = 0 gives 0, and i = 1 gives (5 + 1) % 14 = 6. Seed 1, i = 0
        // gives 7.
        profile[static_cast<std::size_t>(i)] = (seed * 7 + i * 5 + (i * i) % 11 + seed * i) % 14;
    }
    return profile;
}

QString Identification(int seed) {
    // The code, the length of the name and the seconds all vary with the seed. Seed 5 gives code
    // 10685, a name of 5 + 3 = 8 repeated letters and seconds "05".
    return QStringLiteral("Код: %1  Имя: %2  Дата ПФО: 22.06.2011 10:01:%3")
        .arg(10000 + seed * 137)
        .arg(QString(seed % 5 + 3, QChar(0x0416)) + QStringLiteral(" Т.Н."))
        .arg(seed % 60, 2, 10, QLatin1Char('0'));
}

// The three charts as the main window configures them, without widgets.
struct TModels {
    // Og, Pa and E are declared before Refs, so they are built before this initializer hands them
    // to ConfigureProfileModels; moving Refs above them would pass models that are not yet
    // constructed.
    TModels() : Refs(profile::ConfigureProfileModels(Og, Pa, E)) {}

    // The order Og, Pa, E matches the order of ClientSizes, so index c names the same chart in
    // both arrays.
    std::array<TChartModel*, 3> All() { return {&Og, &Pa, &E}; }

    TChartModel Og;
    TChartModel Pa;
    TChartModel E;
    profile::TProfileModels Refs;
};

// Each client size is derived from the place of its chart, in the same order as TModels::All.
const std::array<QSize, 3> ClientSizes = {chart::ChartClientSize(profile::PlaceOg.size()),
                                          chart::ChartClientSize(profile::PlacePa.size()),
                                          chart::ChartClientSize(profile::PlaceE.size())};

TEST(BackgroundCache, GivesThePixelsOfAFreshDrawingForEveryRecord) {
    TModels models;
    // One renderer per chart, kept across all twelve records, so its stored background is reused
    // from record to record.
    std::array<TChartRenderer, 3> renderers;
    std::array<QImage, 3> first;
    std::array<QImage, 3> firstFresh;
    for (int seed = 0; seed < 12; ++seed) {
        profile::PlotProfile(models.Refs, GeneratedProfile(seed), Identification(seed));
        for (std::size_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "record " << seed << ", chart " << c);
            const QImage cached = renderers[c].Render(*models.All()[c], ClientSizes[c]);
            const QImage fresh = chart::RenderChart(*models.All()[c], ClientSizes[c]);
            ASSERT_EQ(cached.size(), ClientSizes[c]);
            // Whatever the renderer reuses, its picture must match a drawing made from scratch for
            // the same model and size.
            EXPECT_TRUE(cached == fresh);
            if (seed == 0) {
                // Kept while the renderer draws the next records on a picture of its own.
                first[c] = cached;
                firstFresh[c] = fresh;
            } else {
                // Every later record must differ from record 0, so the equality above is not
                // comparing pictures that never change.
                EXPECT_FALSE(cached == first[c]) << "the records draw alike";
            }
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        // The pictures taken at record 0 are compared again after eleven more renders. This shows
        // that later renders do not write into an image already returned.
        EXPECT_TRUE(first[c] == firstFresh[c]) << "a picture handed out changed, chart " << c;
    }
    for (const TChartRenderer& renderer : renderers) {
        // Twelve records of new data and identification text must not repaint the background of
        // any chart even once.
        EXPECT_EQ(renderer.BackgroundsPainted(), 1);
    }
}

TEST(BackgroundCache, DrawsTheBackgroundAgainExactlyWhenItChanges) {
    using TChange = std::function<void(TModels&, QSize&)>;
    const auto seriesSettings = [](chart::TChartSeries* series,
                                   const std::function<void(chart::TSeriesSettings&)>& change) {
        chart::TSeriesSettings s = series->Settings();
        change(s);
        series->SetSettings(s);
    };
    const auto chartSettings = [](TChartModel& model,
                                  const std::function<void(chart::TChartSettings&)>& change) {
        chart::TChartSettings s = model.Settings();
        change(s);
        model.SetSettings(s);
    };
    // Redraws says whether the change must make the renderer paint its background a second time.
    const struct {
        const char* Name;
        bool Redraws;
        TChange Change;
    } cases[] = {
        {"NothingChanges", false, [](TModels&, QSize&) {}},
        {"AnotherRecord", false,
         [](TModels& m, QSize&) {
             profile::PlotProfile(m.Refs, GeneratedProfile(5), QStringLiteral("short"));
         }},
        {"APointMoves", false,
         [](TModels& m, QSize&) { m.Refs.SeriesOgRe->AddPoint(3, 12, {}, 0); }},
        {"Size", true, [](TModels&, QSize& size) { size.rwidth() -= 40; }},
        {"FootGainsALine", true,
         [&](TModels& m, QSize&) {
             chartSettings(m.Og, [](auto& s) { s.Foot.append(QStringLiteral("second")); });
         }},
        {"Title", true,
         [&](TModels& m, QSize&) {
             chartSettings(m.Og, [](auto& s) { s.Title = QStringList{QStringLiteral("Other")}; });
         }},
        {"AxisRange", true,
         [&](TModels& m, QSize&) {
             chartSettings(m.Og, [](auto& s) { s.LeftAxis.Maximum = 20; });
         }},
        {"LegendHidden", true,
         [&](TModels& m, QSize&) {
             chartSettings(m.Og, [](auto& s) { s.LegendVisible = false; });
         }},
        {"LegendText", true,
         [&](TModels& m, QSize&) {
             seriesSettings(m.Refs.SeriesOgId, [](auto& s) { s.Title = QStringLiteral("Цель"); });
         }},
        {"LegendSymbolColour", true,
         [&](TModels& m, QSize&) {
             seriesSettings(m.Refs.SeriesOgRe, [](auto& s) { s.SeriesColor = chart::clGray; });
         }},
        {"LabelSourceHidden", true,
         [&](TModels& m, QSize&) {
             seriesSettings(m.Refs.SeriesOgId, [](auto& s) { s.Visible = false; });
         }},
        {"AxisLabelText", true,
         [](TModels& m, QSize&) {
             // The bottom axis takes its labels from this series' points, so new label texts are a
             // change of background even though only points are touched.
             m.Refs.SeriesOgId->ClearPoints();
             m.Refs.SeriesOgId->AddPoint(1, 5, QStringLiteral("X1"), chart::clRed);
             m.Refs.SeriesOgId->AddPoint(2, 6, QStringLiteral("X2"), chart::clRed);
         }},
        {"AxisLabelPlace", true,
         [](TModels& m, QSize&) { m.Refs.SeriesOgId->AddPoint(7.5, 5, QStringLiteral("Z"), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh models and a fresh renderer for each case keep one case's change from reaching the
        // next.
        TModels models;
        profile::PlotProfile(models.Refs, GeneratedProfile(1), Identification(1));
        QSize size = ClientSizes[0];
        TChartRenderer renderer;
        // This first render paints the background once, so the count after the change is 1 or 2.
        renderer.Render(models.Og, size);
        c.Change(models, size);
        const QImage cached = renderer.Render(models.Og, size);
        EXPECT_EQ(renderer.BackgroundsPainted(), c.Redraws ? 2 : 1);
        // Whether or not the background was reused, the result must equal a fresh drawing.
        EXPECT_TRUE(cached == chart::RenderChart(models.Og, size));
    }
}

TEST(BackgroundCache, DrawsTheSamePicturesInWorkerThreads) {
    // Pictures drawn here, record by record, to compare with those of the workers.
    constexpr int Records = 6;
    // The expected pictures are drawn sequentially on one model for records 0 to 5 before any
    // worker starts.
    std::vector<std::array<QImage, 3>> expected(Records);
    {
        TModels models;
        for (int seed = 0; seed < Records; ++seed) {
            profile::PlotProfile(models.Refs, GeneratedProfile(seed), Identification(seed));
            for (std::size_t c = 0; c < 3; ++c) {
                expected[static_cast<std::size_t>(seed)][c] =
                    chart::RenderChart(*models.All()[c], ClientSizes[c]);
            }
        }
    }
    // Two workers at once, each with its own models and renderers, take every other record.
    std::array<std::vector<std::array<QImage, 3>>, 2> drawn;
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < 2; ++w) {
        // w is captured by value, and each worker writes only drawn[w]. The two workers share no
        // mutable state, and their models and renderers are local.
        workers.emplace_back([w, &drawn] {
            TModels models;
            std::array<TChartRenderer, 3> renderers;
            // Worker 0 draws records 0, 2 and 4, and worker 1 draws 1, 3 and 5. Each worker's
            // models skip the records of the other worker, yet they must still give the pictures
            // drawn sequentially.
            for (int seed = static_cast<int>(w); seed < Records; seed += 2) {
                profile::PlotProfile(models.Refs, GeneratedProfile(seed), Identification(seed));
                std::array<QImage, 3> images;
                for (std::size_t c = 0; c < 3; ++c) {
                    images[c] = renderers[c].Render(*models.All()[c], ClientSizes[c]);
                }
                drawn[w].push_back(images);
            }
        });
    }
    for (std::thread& worker : workers) {
        // All workers are joined before drawn is read.
        worker.join();
    }
    for (int seed = 0; seed < Records; ++seed) {
        // Record seed sits at drawn[seed % 2][seed / 2]. Record 3, for example, is the second
        // picture set of worker 1.
        const auto& images =
            drawn[static_cast<std::size_t>(seed % 2)][static_cast<std::size_t>(seed / 2)];
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_TRUE(images[c] == expected[static_cast<std::size_t>(seed)][c])
                << "record " << seed << ", chart " << c;
        }
    }
}

// A paint device that records which primitives a painter hands to its engine, and the extent
// they cover on the device after the painter's transform.
class TRecordingEngine : public QPaintEngine {
public:
    // The engine claims every feature, so QPainter hands primitives to these overrides instead of
    // emulating them with other calls.
    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // The last transform is kept so that Cover can map primitive coordinates to device
    // coordinates. The test sets the transform before drawing.
    void updateState(const QPaintEngineState& state) override {
        if ((state.state() & QPaintEngine::DirtyTransform) != 0) {
            Transform = state.transform();
        }
    }

    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Cover(QRectF(rects[i]));
        }
        Rects += count;
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Cover(rects[i]);
        }
        Rects += count;
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            // A line covers the rectangle spanned by its ends. Normalizing keeps the width and
            // height positive when a line runs right to left or bottom to top.
            Cover(QRectF(lines[i].p1(), lines[i].p2()).normalized());
        }
        Lines += count;
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            Cover(QRectF(lines[i].p1(), lines[i].p2()).normalized());
        }
        Lines += count;
    }
    void drawPoints(const QPointF* points, int count) override {
        for (int i = 0; i < count; ++i) {
            // A point is counted as a 1 by 1 rectangle at its position.
            Cover(QRectF(points[i], QSizeF(1, 1)));
        }
        Points += count;
    }
    void drawPoints(const QPoint* points, int count) override {
        for (int i = 0; i < count; ++i) {
            Cover(QRectF(QPointF(points[i]), QSizeF(1, 1)));
        }
        Points += count;
    }
    void drawPath(const QPainterPath& path) override {
        Cover(path.boundingRect());
        ++Paths;
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode /*mode*/) override {
        // Polygons count toward Paths and cover their bounding rectangle.
        Cover(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
        ++Paths;
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode /*mode*/) override {
        Cover(QPolygonF(QPolygon(QList<QPoint>(points, points + count))).boundingRect());
        ++Paths;
    }
    void drawTextItem(const QPointF& origin, const QTextItem& /*item*/) override {
        // Text covers only a 1 by 1 rectangle at its origin, not its glyphs, so the extent of text
        // is approximate.
        Cover(QRectF(origin, QSizeF(1, 1)));
        ++Texts;
    }
    void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {
        // Every raster draw is counted; the vector test expects none.
        ++Rasters;
    }
    void drawImage(const QRectF& /*r*/, const QImage& /*pm*/, const QRectF& /*sr*/,
                   Qt::ImageConversionFlags /*flags*/) override {
        ++Rasters;
    }
    void drawTiledPixmap(const QRectF& /*r*/, const QPixmap& /*pixmap*/,
                         const QPointF& /*s*/) override {
        ++Rasters;
    }

    int Rects = 0, Lines = 0, Points = 0, Paths = 0, Texts = 0, Rasters = 0;
    QRectF Extent;

private:
    // Extent starts as a null rectangle, so the first mapped rectangle becomes the extent. Later
    // ones widen it.
    void Cover(const QRectF& r) { Extent = Extent.united(Transform.mapRect(r)); }

    QTransform Transform;
};

class TRecordingDevice : public QPaintDevice {
public:
    explicit TRecordingDevice(QSize size) : Size(size) {}

    // This method is const but must hand out a modifiable engine, which is why Engine is mutable.
    QPaintEngine* paintEngine() const override { return &Engine; }

    mutable TRecordingEngine Engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return Size.width();
        case PdmHeight:
            return Size.height();
        case PdmWidthMM:
            // Millimetres assume 96 dpi: pixels × 25.4 / 96, written in integers. A width of 2480
            // gives 629920 / 960 = 656.
            return Size.width() * 254 / 960;
        case PdmHeightMM:
            return Size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // With a pixel ratio of 1, the scaled ratio equals QPaintDevice's scale factor itself.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        // Metrics not listed report 0.
        return 0;
    }

private:
    QSize Size;
};

TEST(PaintRoutine, DrawsWithVectorPrimitivesUnderThePaintersTransform) {
    TModels models;
    profile::PlotProfile(models.Refs, GeneratedProfile(3), Identification(3));
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const QSize size = ClientSizes[c];
        // A page of another size: the chart is scaled and placed by the caller's transform.
        TRecordingDevice page(QSize(2480, 3508));
        {
            QPainter painter(&page);
            painter.translate(100, 200);
            painter.scale(3.5, 3.5);
            // The painter is translated by (100, 200) and then scaled by 3.5, so chart coordinates
            // become device coordinates as 100 + 3.5x and 200 + 3.5y.
            chart::PaintChart(painter, *models.All()[c], size);
        }
        const TRecordingEngine& e = page.Engine;
        EXPECT_EQ(e.Rasters, 0) << "no picture is drawn as pixels";
        // The title, 14 scores, the axis labels, the axis title and the foot; the legend's two.
        EXPECT_GE(e.Texts, c == 2 ? 1 + 14 + 4 + 1 + 1 : 1 + 14 + 7 + 1 + 1 + 2);
        EXPECT_GT(e.Lines, 20);
        EXPECT_GT(e.Rects, 8);
        // Everything lands inside the client area as the transform places it.
        const QRectF expected(100, 200, size.width() * 3.5, size.height() * 3.5);
        EXPECT_NEAR(e.Extent.left(), expected.left(), 1.0);
        EXPECT_NEAR(e.Extent.top(), expected.top(), 1.0);
        // The right and bottom edges allow 4 pixels, because a 1 by 1 cover of a point or text
        // origin grows to 3.5 device pixels under the scale.
        EXPECT_NEAR(e.Extent.right(), expected.right(), 4.0);
        EXPECT_NEAR(e.Extent.bottom(), expected.bottom(), 4.0);
    }
}

TEST(PaintRoutine, DrawsAtThePaintersOrigin) {
    TModels models;
    profile::PlotProfile(models.Refs, GeneratedProfile(4), Identification(4));
    const QSize size = ClientSizes[0];
    // The sheet is 60 pixels wider and 50 taller than the client area. After the (37, 21) offset,
    // margins of 23 remain on the right and 29 below.
    QImage sheet(size + QSize(60, 50), QImage::Format_RGB32);
    sheet.fill(Qt::green);
    {
        QPainter painter(&sheet);
        painter.translate(37, 21);
        chart::PaintChart(painter, models.Og, size);
    }
    // The region drawn at the offset must match the rendered image pixel for pixel.
    EXPECT_TRUE(sheet.copy(QRect(QPoint(37, 21), size)) == chart::RenderChart(models.Og, size));
    // Nothing outside the client area: the margin keeps its colour.
    EXPECT_EQ(sheet.pixel(36, 100), QColor(Qt::green).rgb());
    // The first column past the right edge of the client area must stay green.
    EXPECT_EQ(sheet.pixel(37 + size.width(), 100), QColor(Qt::green).rgb());
    // The first row below the client area must stay green.
    EXPECT_EQ(sheet.pixel(100, 21 + size.height()), QColor(Qt::green).rgb());
}

TEST(PaintRoutine, WritesAPdfPageOfVectorsAndText) {
    TModels models;
    profile::PlotProfile(models.Refs, GeneratedProfile(2), Identification(2));
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        QPainter painter(&pdf);
        // The three charts one under the other, scaled to the page's width.
        const double scale = pdf.width() / static_cast<double>(ClientSizes[0].width());
        painter.scale(scale, scale);
        int top = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            // save and restore undo each translation, so every chart is placed from the scaled
            // origin rather than from the chart before it.
            painter.save();
            painter.translate(0, top);
            chart::PaintChart(painter, *models.All()[c], ClientSizes[c]);
            painter.restore();
            // top grows in unscaled chart units, because the translation is applied under the
            // scale.
            top += ClientSizes[c].height();
        }
    }
    // The painter and the writer went out of scope at the closing brace, which finishes the
    // document. Only then is the buffer read.
    const QByteArray bytes = buffer.data();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // An image XObject would mean a raster picture on the page.
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "a raster picture on the page";
    EXPECT_TRUE(bytes.contains("/Font"));
}

} // namespace
