// The group window's commands that compare and write: groups A and B, the
// second session of a retest, the table files and the PDF page.
#include "analysis/Tables.h"
#include "app/GroupCharts.h"
#include "app/GroupModel.h"
#include "app/GroupTables.h"
#include "app/GroupWindow.h"
#include "report/OutputFolder.h"
#include "report/StudyPages.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include <stdexcept>

namespace app {
namespace {

analysis::TScoreStatistics StatisticsOf(std::span<const analysis::TRespondent> records) {
    analysis::TScoreStatistics statistics;
    for (const analysis::TRespondent& r : records) {
        statistics.Add(r.Profile);
    }
    return statistics;
}

std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The file types Export… offers, and the ending each gives a name that lacks one.
struct TExportType {
    const char* Ending;
    TGroupFileKind Kind;
};
constexpr std::array<TExportType, 3> kExportTypes = {{{".csv", TGroupFileKind::Csv},
                                                      {".xlsx", TGroupFileKind::Xlsx},
                                                      {".sav", TGroupFileKind::Sav}}};

} // namespace

std::vector<analysis::TRespondent> TGroupWindow::ChosenRecords() const {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.size() < 2) {
        return filter_->ShownRecords();
    }
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        rows.push_back(filter_->mapToSource(index).row());
    }
    std::sort(rows.begin(), rows.end());
    std::vector<analysis::TRespondent> records;
    records.reserve(rows.size());
    for (const int row : rows) {
        records.push_back(model_->Record(row));
    }
    return records;
}

void TGroupWindow::SetAsA() {
    groupA_ = ChosenRecords();
    EnableCommands();
}

void TGroupWindow::SetAsB() {
    groupB_ = ChosenRecords();
    EnableCommands();
}

void TGroupWindow::Compare() {
    if (groupA_.empty() || groupB_.empty()) {
        throw std::runtime_error(
            tr("Set groups A and B first: each needs at least one record").toStdString());
    }
    compared_ =
        std::make_unique<analysis::TGroupComparisons>(analysis::CompareAllScores(groupA_, groupB_));
    retested_.reset();
    view_ = TView::Compare;
    statistics_->SetTable(analysis::CompareTable(*compared_));
    charts_->ShowComparison(
        StatisticsOf(groupA_).Means(), QStringLiteral("A"), StatisticsOf(groupB_).Means(),
        QStringLiteral("B"),
        QStringLiteral("A: n = %1, B: n = %2").arg(groupA_.size()).arg(groupB_.size()));
    EnableCommands();
}

void TGroupWindow::OpenRetestFolder(const std::string& folder) {
    session1_ = filter_->ShownRecords();
    session2_.clear();
    retestFolder_ = folder;
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->show();
    retestLoader_->Start(folder);
    EnableCommands();
}

void TGroupWindow::RetestBatch(TLoadBatch&& batch) {
    for (analysis::TRespondent& r : batch.Records) {
        session2_.push_back(std::move(r));
    }
    AddNotRead(batch.Failures);
    progress_->setRange(0, static_cast<int>(batch.Total));
    progress_->setValue(static_cast<int>(batch.Done));
}

void TGroupWindow::RetestDone(bool cancelled) {
    if (!loader_->Running()) { // a new folder's reading keeps its progress shown
        progress_->hide();
        cancel_->hide();
    }
    if (cancelled) {
        EnableCommands();
        return;
    }
    pairing_ = analysis::PairByCode(session1_, session2_);
    retested_ = std::make_unique<analysis::TPairedComparisons>(
        analysis::CompareAllPairs(session1_, session2_, pairing_));
    compared_.reset();
    analysis::TScoreStatistics first;
    analysis::TScoreStatistics second;
    for (const analysis::TPairing::TPair& pair : pairing_.Pairs) {
        first.Add(session1_[pair.First].Profile);
        second.Add(session2_[pair.Second].Profile);
    }
    view_ = TView::Retest;
    statistics_->SetTable(analysis::RetestTable(*retested_));
    charts_->ShowComparison(first.Means(), QStringLiteral("1"), second.Means(), QStringLiteral("2"),
                            QStringLiteral("n = %1").arg(pairing_.Pairs.size()));
    EnableCommands();
}

void TGroupWindow::ShowGroupView() {
    view_ = TView::Group;
    compared_.reset();
    retested_.reset();
    UpdateSummaryNow();
}

void TGroupWindow::EnableCommands() {
    const bool reading = Loading();
    const bool rows = filter_->rowCount() > 0;
    actSetA_->setEnabled(!reading && rows);
    actSetB_->setEnabled(!reading && rows);
    actCompare_->setEnabled(!reading && !groupA_.empty() && !groupB_.empty());
    actRetest_->setEnabled(!reading && rows);
    actGroupView_->setEnabled(view_ != TView::Group);
    actExport_->setEnabled(!reading && rows);
    actPdf_->setEnabled(!reading && (rows || view_ != TView::Group));
    QString line = tr("A: %1 records, B: %2 records").arg(groupA_.size()).arg(groupB_.size());
    if (view_ == TView::Retest) {
        line += QStringLiteral("   ") +
                tr("Retest with %1: %2 pairs by code, %3 records unpaired, %4 codes duplicated")
                    .arg(QFile::decodeName(QByteArray::fromStdString(retestFolder_)))
                    .arg(pairing_.Pairs.size())
                    .arg(pairing_.Unpaired.size())
                    .arg(pairing_.Duplicates.size());
    }
    studyLine_->setText(line);
}

void TGroupWindow::SetCodesOnly(bool codesOnly) {
    actCodesOnly_->setChecked(codesOnly);
}

void TGroupWindow::ExportRows(const std::string& path, TGroupFileKind kind) {
    const std::vector<analysis::TRespondent> records = filter_->ShownRecords();
    ExportRecords(path, kind, records, actCodesOnly_->isChecked());
    statusBar()->showMessage(
        tr("Wrote %1").arg(QFile::decodeName(QByteArray::fromStdString(path))));
}

void TGroupWindow::WritePdf(const std::string& path) {
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray bytes;
    if (view_ == TView::Compare && compared_) {
        bytes = report::RenderComparePdf(
            {QStringLiteral("A"), QStringLiteral("B"), compared_.get(), now});
    } else if (view_ == TView::Retest && retested_) {
        bytes = report::RenderRetestPdf(
            {folderName_, QFile::decodeName(QByteArray::fromStdString(retestFolder_)),
             retested_.get(), now});
    } else {
        UpdateSummaryNow();
        bytes = report::RenderGroupPdf(
            {&shown_, tr("Group: %1 — n = %2").arg(folderName_).arg(shown_.Count()), now});
    }
    WriteGroupFile({path, TGroupFileKind::Pdf, {}, bytes});
    statusBar()->showMessage(
        tr("Wrote %1").arg(QFile::decodeName(QByteArray::fromStdString(path))));
}

void TGroupWindow::AskExport() {
    const QStringList filters = {tr("CSV table (*.csv)"), tr("Excel workbook (*.xlsx)"),
                                 tr("SPSS data file (*.sav)")};
    QString chosen = filters.front();
    QString path = QFileDialog::getSaveFileName(this, tr("Export the rows shown"),
                                                LastGroupFolder() + QStringLiteral("/scores.csv"),
                                                filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) {
        return;
    }
    const TExportType& type =
        kExportTypes[static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(chosen)))];
    if (!path.endsWith(QLatin1String(type.Ending), Qt::CaseInsensitive)) {
        path += QLatin1String(type.Ending);
    }
    ExportRows(Bytes(path), type.Kind);
}

void TGroupWindow::AskPdf() {
    const std::string_view stem = view_ == TView::Compare  ? report::kCompareStem
                                  : view_ == TView::Retest ? report::kRetestStem
                                                           : report::kGroupStem;
    const report::TOutputFolder folder(QFile::encodeName(LastGroupFolder()).toStdString());
    QString path = QFileDialog::getSaveFileName(
        this, tr("Write the page as PDF"),
        QFile::decodeName(QByteArray::fromStdString(folder.Pdf(stem))), tr("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    WritePdf(Bytes(path));
}

void TGroupWindow::AskRetestFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Retest: the folder of the second session"), LastGroupFolder());
    if (!folder.isEmpty()) {
        OpenRetestFolder(Bytes(folder));
    }
}

} // namespace app
