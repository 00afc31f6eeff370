/*
 * Builds a fixed-size, non-modal about box from hand-placed widgets inside one sunken frame.
 * AddLabel widens or heightens a label beyond its given rectangle when the font needs more room.
 * AutoSized then fits a label exactly to its caption, keeping its top edge and its left edge or
 * centre. TShadowLabel paints its caption twice, first offset in the palette's dark colour and
 * then in the normal text colour. ShowBox centres the box on the primary screen only when it is
 * hidden, and OK hides it without destroying it.
 */
#include "app/About.h"

#include "app/Resources.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace app {
namespace {

// A label at its place, grown where the caption needs more room in the font at
// hand than the place gives, so that no caption is cut off: a left-aligned
// label grows to the right, a centred one to both sides, a wrapping one down.
QLabel* AddLabel(QWidget* parent, const QString& text, QRect place,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop, bool wordWrap = false) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    // A wrapping label keeps the place's width and counts only the height its text needs at that
    // width; any other label uses its one-line preferred size.
    const QSize needed =
        wordWrap ? QSize(place.width(), label->heightForWidth(place.width())) : label->sizeHint();
    // Labels only grow here: a caption narrower than its place keeps the place's width.
    const int extraWidth = std::max(0, needed.width() - place.width());
    if ((alignment & Qt::AlignHCenter) != 0) {
        // The extra width is split with the odd pixel on the right: an extra width of 7 moves the
        // left edge 3 outwards and the right edge 4.
        place.adjust(-extraWidth / 2, 0, extraWidth - extraWidth / 2, 0);
    } else {
        place.setWidth(place.width() + extraWidth);
    }
    place.setHeight(std::max(place.height(), needed.height()));
    label->setGeometry(place);
    return label;
}

// A label that sizes itself to its caption, so that no font cuts a caption
// off. It keeps its top edge, and its left edge or, when centred, its centre.
QLabel* AutoSized(QLabel* label) {
    const QRect before = label->geometry();
    // adjustSize may also shrink the label below the rectangle AddLabel gave it, so the label ends
    // exactly as wide as its caption.
    label->adjustSize();
    QRect after = label->geometry();
    after.moveTop(before.top());
    if ((label->alignment() & Qt::AlignHCenter) != 0) {
        // With the place {69, 24, 150, 39}, the centre x is 143; a caption 160 wide then starts at
        // x 63.
        after.moveLeft(before.center().x() - after.width() / 2);
    } else {
        after.moveLeft(before.left());
    }
    label->setGeometry(after);
    return label;
}

} // namespace

TShadowLabel::TShadowLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TShadowLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Word wrap is not an alignment flag, so it is added here so that the painted text wraps as
    // the QLabel would lay it out.
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    const QRect area = contentsRect();
    // The shadow is drawn first, kShadowOffset pixels down and right, so that the text painted
    // next lies over it.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(area.translated(kShadowOffset, kShadowOffset), flags, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, flags, text());
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(298, 225);
    setWindowIcon(ProgramIcon());
    setModal(false);

    ApplyFormLook(*this);

    // Outer bevel lowered, inner bevel raised.
    auto* panel2 = new QFrame(this);
    panel2->setObjectName("Panel2");
    panel2->setGeometry(8, 8, 281, 185);
    panel2->setFrameShape(QFrame::Box);
    panel2->setFrameShadow(QFrame::Sunken);
    panel2->setLineWidth(1);
    panel2->setMidLineWidth(0);

    WebLabel = new TShadowLabel(QString::fromUtf8("Vilcor"), panel2);
    WebLabel->setObjectName("WebLabel");
    WebLabel->setGeometry(55, 10, 185, 15);
    WebLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WebLabel->setWordWrap(true);
    WebLabel->setToolTip(QStringLiteral("Web Site"));
    QFont bold = this->font();
    bold.setBold(true);
    WebLabel->setFont(bold);

    auto* appIcon = new QLabel(panel2);
    appIcon->setObjectName("AppIcon");
    appIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    appIcon->setGeometry(12, 8, 32, 32);

    AutoSized(AddLabel(panel2,
                       QStringLiteral("Опросник В.Э. Мильмана для\nдиагностики мотивационной\n"
                                      "структуры личности"),
                       {69, 24, 150, 39}, Qt::AlignHCenter | Qt::AlignTop))
        ->setObjectName("Label3");
    AutoSized(AddLabel(panel2, QStringLiteral(" Version 6.01"), {13, 76, 62, 13}))
        ->setObjectName("Label1");
    AutoSized(
        AddLabel(panel2, QStringLiteral("Free software for psychologists"), {13, 95, 179, 13}))
        ->setObjectName("Label2");

    auto* bevel1 = new QFrame(panel2);
    bevel1->setObjectName("Bevel1");
    bevel1->setGeometry(5, 120, 271, 2);
    bevel1->setFrameShape(QFrame::HLine);
    bevel1->setFrameShadow(QFrame::Sunken);

    // These labels go through AddLabel only, so each keeps at least its 250-pixel place and
    // centres its caption within it.
    AddLabel(panel2, QStringLiteral("Contact points are: "), {16, 128, 250, 13},
             Qt::AlignHCenter | Qt::AlignTop)
        ->setObjectName("Label4");
    AddLabel(panel2, QStringLiteral("WWW: www.vilcor.example"), {16, 147, 250, 13},
             Qt::AlignHCenter | Qt::AlignTop)
        ->setObjectName("Label5");
    // With word wrap on, AddLabel keeps the width and lets a long caption take more height
    // instead.
    AddLabel(panel2, QStringLiteral("E-Mail: info@vilcor.example"), {8, 164, 250, 13},
             Qt::AlignHCenter | Qt::AlignTop, true)
        ->setObjectName("Label6");

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(111, 196, 75, 25);
    OKButton->setDefault(true);
    // OKButtonClick hides the box rather than closing it, so the same object can be shown again by
    // ShowBox.
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
}

void TAboutBox::ShowBox() {
    // Only a hidden box is centred; a box already shown keeps its place and is just raised.
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // frameGeometry includes the window frame, so the whole window, not only its client
            // area, is centred.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void TAboutBox::OKButtonClick() {
    setResult(QDialog::Accepted);
    hide();
}

} // namespace app
