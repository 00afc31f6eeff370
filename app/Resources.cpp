#include "app/Resources.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace app {

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/milman/icon32.png"));
}
namespace {

// A menu glyph from its picture and the same drawn at twice the size, which a
// screen of two device pixels per pixel takes instead of enlarging the small one.
QIcon Glyph(const QString& stem) {
    QIcon icon;
    icon.addFile(QStringLiteral(":/milman/%1.png").arg(stem), QSize(16, 16));
    icon.addFile(QStringLiteral(":/milman/%1@2x.png").arg(stem), QSize(32, 32));
    return icon;
}

} // namespace

QIcon OpenGlyph() {
    return Glyph(QStringLiteral("open16"));
}
QIcon SaveGlyph() {
    return Glyph(QStringLiteral("save16"));
}

void ApplyFormLook(QWidget& form) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    form.setFont(font);
    QPalette face = form.palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    form.setPalette(face);
    form.setAutoFillBackground(true);
}

} // namespace app
