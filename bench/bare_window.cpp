// The floor of milman's start-up: a bare Qt main window with the same menu bar
// (the same items, submenus and keys, no glyphs, the stock style), shown
// maximised as milman's is. bench/startup_ratio.sh compares the two.
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KELTA - Анкета Мильмана"));
    QMenuBar* bar = window.menuBar();
    bar->addAction(QStringLiteral("Open"))->setShortcut(QKeySequence::Open);
    bar->addAction(QStringLiteral("Save"))->setShortcut(QKeySequence::Save);
    bar->addAction(QStringLiteral("Print…"))->setShortcut(QKeySequence::Print);
    bar->addAction(QStringLiteral("PDF…"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    bar->addAction(QStringLiteral("Sample"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    bar->addAction(QStringLiteral("New record…"))->setShortcut(QKeySequence::New);
    bar->addAction(QStringLiteral("Group…"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    bar->addAction(QStringLiteral("Figures…"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QMenu* reference = bar->addMenu(QStringLiteral("Reference group"));
    reference->addAction(QStringLiteral("Folder…"));
    reference->addAction(QStringLiteral("Clear"));
    QMenu* view = bar->addMenu(QStringLiteral("View"));
    view->addAction(QStringLiteral("Zoom in"))
        ->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view->addAction(QStringLiteral("Zoom out"))->setShortcut(QKeySequence::ZoomOut);
    view->addAction(QStringLiteral("Actual size"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    bar->addAction(QStringLiteral("О программе"));
    window.showMaximized();
    return QApplication::exec();
}
