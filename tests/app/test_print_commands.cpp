// Print… and PDF… through the window: enabled with a record, the offered file
// name, the file written, and the printed page the same as the exported one
// (both read back with pdftotext).
#include "app/MainForm.h"
#include "app/PrintCommands.h"

#include "platform/AtomicFileSet.h"
#include "platform/Exceptions.h"
#include "platform/WriteFaults.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::ProgramExists;
using testsupport::ReadAll;
using testsupport::RunShell;

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A field of pdfinfo's report on a PDF file.
std::string PdfInfo(const fs::path& pdf, const std::string& field) {
    std::string value =
        RunShell("pdfinfo '" + pdf.string() + "' | sed -n 's/^" + field + ": *//p'").Out;
    if (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

// The page's text without the foot's printing time, which may differ by a minute,
// and without empty lines, which depend on how the reader rounds positions.
std::string PageText(const fs::path& pdf) {
    return RunShell("pdftotext -layout '" + pdf.string() +
                    "' - | grep -v -e 'Напечатано' -e '^[[:space:]]*$'")
        .Out;
}

class PrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "program" / "Results");
        form_.SetProgramFolder(QString::fromStdString((folder_ / "program").string() + "/"));
        app::TPrintCommands::TDialogs dialogs;
        dialogs.AskPdfPath = [this](const QString& offered) {
            offered_ = offered;
            return answer_;
        };
        dialogs.AskPrinter = [this](QPrinter& printer) {
            printerFile_ = printer.outputFileName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(printed_.string()));
            return true;
        };
        form_.PrintCommands().SetDialogs(dialogs);
        form_.show();
    }

    testsupport::TTempFolder temp_;
    const fs::path folder_ = temp_.Path();
    const fs::path printed_ = folder_ / "printed.pdf";
    app::TForm1 form_;
    QString offered_;
    QString answer_;
    QString printerFile_; // the file the print dialog offered
};

TEST_F(PrintCommandsTest, EnabledOnlyWithARecordShown) {
    EXPECT_FALSE(form_.mmPrint->isEnabled());
    EXPECT_FALSE(form_.mmPdf->isEnabled());
    EXPECT_EQ(form_.mmPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    form_.OpenSample();
    EXPECT_TRUE(form_.mmPrint->isEnabled());
    EXPECT_TRUE(form_.mmPdf->isEnabled());
}

TEST_F(PrintCommandsTest, PdfOffersTheBaseNameInResultsAndPrintingGivesTheSamePage) {
    if (!ProgramExists("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    form_.OpenSample();
    // Cancelled: nothing is written.
    form_.mmPdf->trigger();
    EXPECT_EQ(offered_, form_.ResultsFolder() + QStringLiteral("11111.Milman.pdf"));
    EXPECT_TRUE(fs::is_empty(folder_ / "program" / "Results"));

    answer_ = offered_;
    form_.mmPdf->trigger();
    const fs::path exported = answer_.toStdString();
    ASSERT_TRUE(fs::is_regular_file(exported));
    EXPECT_EQ(RunShell("pdfinfo '" + exported.string() + "' | grep -c '^Pages: *1$'").Out, "1\n");

    // The status line names the file written.
    EXPECT_TRUE(form_.StatusText().startsWith(QStringLiteral("Wrote ") + answer_))
        << form_.StatusText().toStdString();

    form_.mmPrint->trigger();
    // "Print to File" offers the same file as PDF….
    EXPECT_EQ(printerFile_, offered_);
    ASSERT_TRUE(fs::is_regular_file(printed_));
    const std::string text = PageText(exported);
    EXPECT_NE(text.find("11111"), std::string::npos) << text;
    EXPECT_EQ(PageText(printed_), text);
}

TEST_F(PrintCommandsTest, PdfMakesAMissingResultsFolderBeforeItAsks) {
    // A portable program folder with Data/ but no Results/, as a fresh copy is.
    const fs::path program = folder_ / "fresh";
    fs::create_directories(program / "Data");
    form_.SetProgramFolder(QString::fromStdString(program.string() + "/"));
    form_.OpenSample();
    bool folderThere = false;
    app::TPrintCommands::TDialogs dialogs;
    dialogs.AskPdfPath = [&](const QString& offered) {
        offered_ = offered;
        folderThere = fs::is_directory(fs::path(offered.toStdString()).parent_path());
        return offered;
    };
    form_.PrintCommands().SetDialogs(dialogs);
    form_.mmPdf->trigger();
    EXPECT_EQ(offered_.toStdString(), (program / "Results" / "11111.Milman.pdf").string());
    EXPECT_TRUE(folderThere);
    EXPECT_TRUE(fs::is_regular_file(program / "Results" / "11111.Milman.pdf"));
}

TEST_F(PrintCommandsTest, AFailedExportNamesTheFileAndKeepsWhatWasThere) {
    form_.OpenSample();
    const fs::path target = folder_ / "taken.pdf";
    fs::create_directory(target); // root cannot write a file over a folder either
    try {
        form_.PrintCommands().ExportPdf(QString::fromStdString(target.string()));
        FAIL() << "no exception";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot create file " + target.string(), 0), 0U) << e.Message();
    }
    EXPECT_TRUE(fs::is_directory(target));
}

// Printing to a PDF file from the print dialog writes as PDF… does: the page
// rendered whole, then a temporary file renamed over the target.
TEST_F(PrintCommandsTest, PrintingToAPdfFileKeepsAnEarlierFileWholeOnFailure) {
    form_.OpenSample();
    const std::string earlier = "an earlier report\n";
    WriteAll(printed_, earlier);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed_.string()));
    {
        // The disk fills at the first write.
        const platform::TWriteFaultScope faults({1, ENOSPC, {}, {}});
        try {
            form_.PrintCommands().PrintReport(printer);
            FAIL() << "no exception";
        } catch (const platform::EFCreateError& e) {
            EXPECT_EQ(e.Message(),
                      "Cannot create file " + printed_.string() + ": " + std::strerror(ENOSPC));
        }
    }
    EXPECT_EQ(ReadAll(printed_), earlier);
    EXPECT_EQ(Names(folder_), std::vector<std::string>({"printed.pdf", "program"}))
        << "a temporary file was left";

    const fs::path taken = folder_ / "taken.pdf";
    fs::create_directory(taken); // root cannot write a file over a folder either
    printer.setOutputFileName(QString::fromStdString(taken.string()));
    try {
        form_.PrintCommands().PrintReport(printer);
        FAIL() << "no exception";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot create file " + taken.string() + ": ", 0), 0U)
            << e.Message();
    }
    EXPECT_TRUE(fs::is_directory(taken));
    EXPECT_TRUE(fs::is_empty(taken));
}

TEST_F(PrintCommandsTest, PrintingToAPdfFileKeepsThePaperTheDialogChose) {
    if (!ProgramExists("pdfinfo")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    form_.OpenSample();
    const std::string exported = (folder_ / "exported.pdf").string();
    form_.PrintCommands().ExportPdf(QString::fromStdString(exported));
    const std::string text = PageText(exported);
    struct Case {
        QPageSize::PageSizeId Paper;
        QPageLayout::Orientation Orientation;
        std::string Size; // as pdfinfo gives it, in points
    };
    const Case cases[] = {{QPageSize::A4, QPageLayout::Portrait, "595 x 842"},
                          {QPageSize::Letter, QPageLayout::Portrait, "612 x 792"},
                          {QPageSize::A4, QPageLayout::Landscape, "842 x 595"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(printed_.string()));
        printer.setPageSize(QPageSize(c.Paper));
        printer.setPageOrientation(c.Orientation);
        form_.PrintCommands().PrintReport(printer);
        EXPECT_EQ(PdfInfo(printed_, "Pages"), "1");
        EXPECT_EQ(PdfInfo(printed_, "Page size").rfind(c.Size + " pts", 0), 0U)
            << PdfInfo(printed_, "Page size");
        // The same page, scaled: the same text.
        EXPECT_EQ(PageText(printed_), text);
    }
}

} // namespace
