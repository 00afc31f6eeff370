// Print… and PDF…: the report page of the record shown, on a printer through
// the standard print dialog, or as a PDF file in the results folder (which the
// print dialog's "Print to File" offers too). Both lay the page out with the
// one report page routine. The window holds them, runs them through its
// command handler and enables them while a record is shown, as Save; they
// know of it only what TPrintSource hands them.
#pragma once

#include "report/ReportPage.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QPrinter;

namespace app {

// What the commands take from the window that holds them.
struct TPrintSource {
    std::function<report::TReportPage()> ReportPage; // the page of the record shown
    std::function<QString()> ResultsFolder;          // where PDF… offers its file
    std::function<QString()> BaseName;               // the record's, for the file and the job
    std::function<void(const QString& path)> ShowWrittenFile; // names a file written
};

class TPrintCommands : public QObject {
    Q_OBJECT

public:
    // Adds Print… and PDF… to `window`'s menu bar, disabled; their dialogs
    // open over `window`.
    TPrintCommands(QMainWindow& window, TPrintSource source);

    // The dialogs the commands ask. Tests put their own in their place.
    struct TDialogs {
        // The PDF file to write, offering `offered`; empty to cancel.
        std::function<QString(const QString& offered)> AskPdfPath;
        // The standard print dialog on `printer`; false to cancel.
        std::function<bool(QPrinter& printer)> AskPrinter;
    };
    void SetDialogs(TDialogs dialogs) { dialogs_ = std::move(dialogs); }

    QAction* PrintAction() const { return print_; }
    QAction* PdfAction() const { return pdf_; }

    // Print…: asks for a printer, offering <record>.pdf for "Print to File",
    // and prints the page.
    void Print();
    // PDF…: asks for the file, offering <record>.pdf, writes it and names it
    // in the window's status line.
    void WritePdf();

    // Lays the report page out on `printer`, on its own paper size. A printer
    // that writes a PDF file has it written as ExportPdf writes one.
    void PrintReport(QPrinter& printer) const;
    // Writes the report page as a PDF file through a temporary file and a
    // rename. Throws on failure, naming the file.
    void ExportPdf(const QString& path) const;

private:
    // <record base name>.pdf in the results folder, made when missing.
    QString PdfPath() const;

    QMainWindow& window_;
    TPrintSource source_;
    QAction* print_ = nullptr;
    QAction* pdf_ = nullptr;
    TDialogs dialogs_;
};

} // namespace app
