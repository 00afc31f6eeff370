#include "app/About.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

int VisibleAboutBoxes() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->isVisible() && widget->windowTitle() == QStringLiteral("О программе");
    }
    return count;
}

// Where the ink of a caption falls, relative to the top left of the area it is
// laid out in, when nothing clips it: drawn as a label draws it, with the same
// font, alignment and wrapping, onto a canvas with room on every side.
QRect InkOfCaption(const QFont& font, int flags, const QString& text, QSize area) {
    const int margin = 2 * std::max(area.width(), area.height());
    QImage canvas(area + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(margin, margin), area), flags | Qt::TextDontClip, text);
    }
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != qRgb(255, 255, 255)) {
                ink |= QRect(x - margin, y - margin, 1, 1);
            }
        }
    }
    return ink;
}

// What a person sees of the box: every caption whole, every part inside the
// window, the OK button centred below the panel.
TEST(AboutBox, ShowsEveryCaptionWholeInsideTheWindow) {
    app::TAboutBox box;
    box.ensurePolished();
    for (QWidget* widget : box.findChildren<QWidget*>()) {
        const QWidget* parent = widget->parentWidget();
        EXPECT_TRUE(parent->rect().contains(widget->geometry()))
            << widget->objectName().toStdString() << " is cut off by its parent";
    }
    int captions = 0;
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue; // the program icon
        }
        ++captions;
        const int flags =
            static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect area = label->contentsRect();
        const QRect ink = InkOfCaption(label->font(), flags, label->text(), area.size());
        ASSERT_FALSE(ink.isEmpty()) << label->objectName().toStdString();
        // The web label's shadow lies right of and below its caption.
        const int shadow =
            dynamic_cast<const app::TShadowLabel*>(label) ? app::TShadowLabel::kShadowOffset : 0;
        EXPECT_TRUE(QRect(QPoint(0, 0), area.size()).contains(ink.adjusted(0, 0, shadow, shadow)))
            << label->objectName().toStdString() << " \"" << label->text().toStdString()
            << "\" inks x " << ink.left() << ".." << ink.right() + shadow << ", y " << ink.top()
            << ".." << ink.bottom() + shadow << " but shows " << area.width() << "x"
            << area.height();
    }
    EXPECT_EQ(captions, 7);

    const QRect button = box.OKButton->geometry();
    QRect panel;
    for (const QWidget* widget : box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (widget != box.OKButton) {
            panel |= widget->geometry();
        }
    }
    EXPECT_GT(button.top(), panel.bottom()) << "the button overlaps the panel";
    EXPECT_LE(std::abs(button.center().x() - box.rect().center().x()), 1)
        << "the button is not centred";
}

TEST(AboutBox, ShowsOnceAndEveryWayOfClosingHidesIt) {
    app::TAboutBox box;
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the box can be resized";
    EXPECT_FALSE(box.isModal());
    EXPECT_TRUE(box.OKButton->isDefault());

    const std::function<void()> hides[] = {
        [&] { box.OKButton->click(); },
        [&] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&box, &enter);
        },
        [&] { box.close(); },
    };
    for (const auto& hide : hides) {
        box.ShowBox();
        box.ShowBox();
        EXPECT_EQ(VisibleAboutBoxes(), 1);
        hide();
        EXPECT_EQ(VisibleAboutBoxes(), 0);
    }
}

TEST(AboutBox, WebLabelDrawsAShadowToTheRightAndBelow) {
    app::TAboutBox box;
    // Whole pixels only, so that caption and shadow pixels have exact colours.
    QFont font = box.WebLabel->font();
    font.setStyleStrategy(QFont::NoAntialias);
    box.WebLabel->setFont(font);
    QImage image = box.WebLabel->grab().toImage();
    const QRgb text = box.WebLabel->palette().color(QPalette::WindowText).rgb();
    const QRgb shadow = box.WebLabel->palette().color(QPalette::Dark).rgb();
    ASSERT_NE(text, shadow);
    // The caption's right-most and bottom-most pixels have shadow pixels beyond them.
    int textRight = -1, textBottom = -1, shadowRight = -1, shadowBottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == text) {
                textRight = std::max(textRight, x);
                textBottom = std::max(textBottom, y);
            } else if (pixel == shadow) {
                shadowRight = std::max(shadowRight, x);
                shadowBottom = std::max(shadowBottom, y);
            }
        }
    }
    ASSERT_GE(textRight, 0);
    EXPECT_EQ(shadowRight, textRight + app::TShadowLabel::kShadowOffset);
    EXPECT_EQ(shadowBottom, textBottom + app::TShadowLabel::kShadowOffset);
}

} // namespace
