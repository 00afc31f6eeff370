#include "app/PrintCommands.h"

#include "platform/Exceptions.h"
#include "report/OutputFolder.h"
#include "ui/PathText.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMarginsF>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>

namespace app {
namespace {

QString AskPdfPathDialog(QWidget* parent, const QString& offered) {
    QFileDialog dialog(parent, TPrintCommands::tr("PDF"), offered);
    dialog.setObjectName("PdfDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(TPrintCommands::tr("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(offered);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

// The file that "Print to File" offers. With a printer to print on, that
// printer stays the dialog's choice: QPrinter::setOutputFileName would make
// the file the choice, so the name is given to the print engine alone.
void OfferFile(QPrinter& printer, const QString& path) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setOutputFileName(path);
    } else {
        printer.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, path);
    }
}

bool AskPrinterDialog(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("PrintDialog");
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TPrintCommands::TPrintCommands(QMainWindow& window, TPrintSource source)
    : QObject(&window), window_(window), source_(std::move(source)) {
    dialogs_.AskPdfPath = [this](const QString& offered) {
        return AskPdfPathDialog(&window_, offered);
    };
    dialogs_.AskPrinter = [this](QPrinter& printer) { return AskPrinterDialog(&window_, printer); };

    QMenuBar* bar = window.menuBar();
    print_ = bar->addAction(tr("Print…"));
    print_->setObjectName("mmPrint");
    print_->setShortcut(QKeySequence::Print);
    print_->setEnabled(false);

    pdf_ = bar->addAction(tr("PDF…"));
    pdf_->setObjectName("mmPdf");
    pdf_->setEnabled(false);
}

void TPrintCommands::PrintReport(QPrinter& printer) const {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Printing to a PDF file: the page is rendered whole first and then
        // written as PDF… writes it, through a temporary file and a rename, on
        // the paper the dialog chose. The printer's own file output would
        // truncate an earlier file before a page is drawn.
        const QPageLayout chosen = printer.pageLayout();
        report::WritePdfReport(ui::PathBytes(printer.outputFileName()), source_.ReportPage(),
                               QPageLayout(chosen.pageSize(), chosen.orientation(),
                                           QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw platform::EFCreateError(target.toStdString(),
                                      tr("the printer cannot start").toStdString());
    }
    // The painter's origin is the printable area's top left corner.
    report::PaintReportPage(painter,
                            QRectF(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size()),
                            source_.ReportPage());
    painter.end();
}

void TPrintCommands::ExportPdf(const QString& path) const {
    report::WritePdfReport(ui::PathBytes(path), source_.ReportPage());
}

QString TPrintCommands::PdfPath() const {
    // The results folder is made before a dialog asks, so that the dialog
    // opens in it and offers the bare name; in a missing folder it would show
    // an unusable path.
    const report::TOutputFolder folder(ui::PathBytes(source_.ResultsFolder()));
    return ui::PathText(folder.Pdf(ui::PathBytes(source_.BaseName())));
}

void TPrintCommands::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(source_.BaseName());
    OfferFile(printer, PdfPath());
    if (!dialogs_.AskPrinter(printer)) {
        return;
    }
    PrintReport(printer);
}

void TPrintCommands::WritePdf() {
    const QString path = dialogs_.AskPdfPath(PdfPath());
    if (path.isEmpty()) {
        return;
    }
    ExportPdf(path);
    source_.ShowWrittenFile(QFileInfo(path).absoluteFilePath());
}

} // namespace app
