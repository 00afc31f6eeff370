// Print… and PDF…: the report page of the record shown, on a printer through
// the standard print dialog, or as a PDF file in the results folder (which
// the print dialog's "Print to File" offers too). Both lay
// the page out with the one report page routine, and both are enabled only
// while a record is shown, as Save is.
#include "app/MainForm.h"

#include "platform/Exceptions.h"
#include "report/OutputFolder.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMarginsF>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace app {
namespace {

QString AskPdfPathDialog(QWidget* parent, const QString& offered) {
    QFileDialog dialog(parent, TForm1::tr("PDF"), offered);
    dialog.setObjectName("PdfDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(TForm1::tr("PDF files (*.pdf)"));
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

void TForm1::CreatePrintCommands() {
    printDialogs_.AskPdfPath = [this](const QString& offered) {
        return AskPdfPathDialog(this, offered);
    };
    printDialogs_.AskPrinter = [this](QPrinter& printer) {
        return AskPrinterDialog(this, printer);
    };

    QMenuBar* bar = menuBar();
    mmPrint = bar->addAction(tr("Print…"));
    mmPrint->setObjectName("mmPrint");
    mmPrint->setShortcut(QKeySequence::Print);
    mmPrint->setEnabled(false);
    connect(mmPrint, &QAction::triggered, this, &TForm1::mmPrintClick);

    mmPdf = bar->addAction(tr("PDF…"));
    mmPdf->setObjectName("mmPdf");
    mmPdf->setEnabled(false);
    connect(mmPdf, &QAction::triggered, this, &TForm1::mmPdfClick);
}

report::TReportPage TForm1::ReportPage() const {
    report::TReportPage page;
    page.Lines = *workBuffer_;
    page.Profile = profile_;
    page.FileName = recordFile_;
    page.Printed = QDateTime::currentDateTime();
    return page;
}

void TForm1::PrintReport(QPrinter& printer) const {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Printing to a PDF file: the page is rendered whole first and then
        // written as PDF… writes it, through a temporary file and a rename, on
        // the paper the dialog chose. The printer's own file output would
        // truncate an earlier file before a page is drawn.
        const QPageLayout chosen = printer.pageLayout();
        report::WritePdfReport(QFile::encodeName(printer.outputFileName()).toStdString(),
                               ReportPage(),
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
                            ReportPage());
    painter.end();
}

void TForm1::ExportPdf(const QString& path) const {
    report::WritePdfReport(QFile::encodeName(path).toStdString(), ReportPage());
}

QString TForm1::PdfFolder() const {
    // The portable layout's Results/ may be missing, as for Save. It is made
    // before a dialog asks, so that the dialog opens in it and offers the bare
    // name; in a missing folder it would show an unusable path.
    QString folder = ResultsFolder();
    const std::string folderName = QFile::encodeName(folder).toStdString();
    std::error_code error;
    std::filesystem::create_directories(folderName, error);
    if (error) {
        throw platform::EStreamError(tr("Cannot create folder %1: %2")
                                         .arg(folder, QString::fromStdString(error.message()))
                                         .toStdString());
    }
    return folder;
}

QString TForm1::PdfPath() const {
    const report::TOutputFolder folder(QFile::encodeName(PdfFolder()).toStdString());
    return QFile::decodeName(
        QByteArray::fromStdString(folder.Pdf(QFile::encodeName(OutputBaseName()).toStdString())));
}

void TForm1::mmPrintClick() {
    RunCommand([this] {
        if (!workBuffer_ || workBuffer_->empty()) {
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setDocName(OutputBaseName());
        OfferFile(printer, PdfPath());
        if (!printDialogs_.AskPrinter(printer)) {
            return;
        }
        PrintReport(printer);
    });
}

void TForm1::mmPdfClick() {
    RunCommand([this] {
        if (!workBuffer_ || workBuffer_->empty()) {
            return;
        }
        const QString path = printDialogs_.AskPdfPath(PdfPath());
        if (path.isEmpty()) {
            return;
        }
        ExportPdf(path);
        ShowWrittenFile(QFileInfo(path).absoluteFilePath());
    });
}

} // namespace app
