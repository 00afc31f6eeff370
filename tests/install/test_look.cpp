// The About box's captions show whole in the fonts this system has.
#include "app/About.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(AboutBoxLook, EveryCaptionShowsWholeAndTheFixedLabelsKeepTheirPlaces) {
    app::TAboutBox box;
    box.show();
    const auto* panel = box.findChild<QWidget*>("Panel2");
    ASSERT_NE(panel, nullptr);
    // Fixed in size by the form: the shadow label and the contact lines.
    const std::pair<const char*, QRect> fixed[] = {{"WebLabel", {55, 10, 185, 15}},
                                                   {"Label4", {16, 128, 250, 13}},
                                                   {"Label5", {16, 147, 250, 13}},
                                                   {"Label6", {8, 164, 250, 13}}};
    for (const auto& [name, place] : fixed) {
        const auto* label = box.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->geometry(), place) << name;
    }
    // The others are as large as their captions need, inside the panel, at
    // their places' top left (Label3, centred, about its centre).
    const std::pair<const char*, QPoint> sized[] = {
        {"Label1", {13, 76}},
        {"Label2", {13, 95}},
        {"Label3", {QRect(69, 24, 150, 39).center().x(), 24}}};
    for (const auto& [name, anchor] : sized) {
        const auto* label = box.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        const QSize need = label->sizeHint();
        EXPECT_GE(label->width(), need.width()) << name;
        EXPECT_GE(label->height(), need.height()) << name;
        EXPECT_TRUE(panel->contentsRect().contains(label->geometry())) << name;
        if (label->alignment() & Qt::AlignHCenter) {
            EXPECT_LE(std::abs(label->geometry().center().x() - anchor.x()), 1) << name;
        } else {
            EXPECT_EQ(label->x(), anchor.x()) << name;
        }
        EXPECT_EQ(label->y(), anchor.y()) << name;
    }
}

} // namespace
