// Print… and PDF… through the window: enabled with a record, the offered file
// name, the file written, and the printed page the same as the exported one
// (both read back with pdftotext).
#include "app/MainForm.h"

#include "platform/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, n);
    }
    return out;
}

// The page's text without the foot's printing time, which may differ by a minute,
// and without empty lines, which depend on how the reader rounds positions.
std::string PageText(const fs::path& pdf) {
    return Shell("pdftotext -layout '" + pdf.string() +
                 "' - | grep -v -e 'Напечатано' -e '^[[:space:]]*$'");
}

class PrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "program" / "Results");
        form_.SetProgramFolder(QString::fromStdString((folder_ / "program").string() + "/"));
        app::TForm1::TPrintDialogs dialogs;
        dialogs.AskPdfPath = [this](const QString& offered) {
            offered_ = offered;
            return answer_;
        };
        dialogs.AskPrinter = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(printed_.string()));
            return true;
        };
        form_.SetPrintDialogs(dialogs);
        form_.show();
    }

    testsupport::TTempFolder temp_;
    const fs::path folder_ = temp_.Path();
    const fs::path printed_ = folder_ / "printed.pdf";
    app::TForm1 form_;
    QString offered_;
    QString answer_;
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
    if (Shell("command -v pdftotext").empty()) {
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
    EXPECT_EQ(Shell("pdfinfo '" + exported.string() + "' | grep -c '^Pages: *1$'"), "1\n");

    form_.mmPrint->trigger();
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
    app::TForm1::TPrintDialogs dialogs;
    dialogs.AskPdfPath = [&](const QString& offered) {
        offered_ = offered;
        folderThere = fs::is_directory(fs::path(offered.toStdString()).parent_path());
        return offered;
    };
    form_.SetPrintDialogs(dialogs);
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
        form_.ExportPdf(QString::fromStdString(target.string()));
        FAIL() << "no exception";
    } catch (const platform::EFCreateError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot create file " + target.string(), 0), 0U) << e.Message();
    }
    EXPECT_TRUE(fs::is_directory(target));
}

} // namespace
