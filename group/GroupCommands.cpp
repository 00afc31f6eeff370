// The group window's commands: groups A and B with their labels, Compare
// and Retest… through the study (TGroupStudy), and what the window writes
// (Export…, PDF…) with the study's and the tables' writers.
#include "group/GroupWindow.h"

#include "group/GroupCharts.h"
#include "group/GroupModel.h"
#include "group/GroupTables.h"
#include "group/StudyExportDialog.h"
#include "platform/AtomicFileSet.h"
#include "platform/FileNames.h"
#include "report/OutputFolder.h"
#include "report/StudyPages.h"
#include "study/Reading.h"
#include "tables/Sav.h"
#include "ui/Folders.h"
#include "ui/PathText.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace group {
namespace {

// This settings key holds the folder where the last file was written: Written and ExportStudy
// store it, and WriteStartFolder reads it to start the next dialog.
const QString kWrittenKey = QStringLiteral("group/written");

// Why the retest left a record out.
QString UnpairedReason(const analysis::TPairing::TUnpaired& u, const study::TRetest& retest) {
    using TReason = analysis::TPairing::TReason;
    // Session 1 means the record came from the first group. u.Index indexes the records of its own
    // group, while the partner code is sought in the other group.
    const study::TGroup& own = u.Session == 1 ? retest.First : retest.Second;
    const study::TGroup& other = u.Session == 1 ? retest.Second : retest.First;
    // The code is shown in the form MatchingCode gives it, which is the form the pairing compared.
    const QString code =
        QString::fromStdString(analysis::MatchingCode(own.Records[u.Index].Id.Code));
    switch (u.Reason) {
    case TReason::NoCode:
        return TGroupWindow::tr("left out of the retest: the record has no code");
    case TReason::NoPartner:
        return TGroupWindow::tr("left out of the retest: code %1 is not in %2")
            .arg(code, QString::fromStdString(other.Label));
    // The count adds one to Namesakes for the record itself: two namesakes in its own group read
    // as "on 3 records". For a repeated partner code, the namesakes in the other group are counted
    // as they stand.
    case TReason::CodeRepeated:
        return TGroupWindow::tr("left out of the retest: code %1 is on %2 records of %3")
            .arg(code)
            .arg(u.Namesakes.size() + 1)
            .arg(QString::fromStdString(own.Label));
    case TReason::PartnerCodeRepeated:
        return TGroupWindow::tr("left out of the retest: code %1 is on %2 records of %3")
            .arg(code)
            .arg(u.Namesakes.size())
            .arg(QString::fromStdString(other.Label));
    }
    // This is reached only for a Reason outside the listed cases, and gives an empty text.
    return {};
}

// A file name offered for a page or a study's folder: the words as a name
// that any system takes.
QString OfferedName(const QString& words) {
    // The words round-trip through std::string so that report::CodeFileName makes the name.
    return QString::fromStdString(report::CodeFileName(words.toStdString()));
}

} // namespace

// Each step of a study is told in the status bar, which a screen reader
// speaks, as well as shown in the study line.
void TGroupWindow::SetAsA() {
    SetGroup(0);
}

void TGroupWindow::SetAsB() {
    SetGroup(1);
}

QString TGroupWindow::ShownLabel() const {
    // A trimmed filter text names the rows shown; with no filter, the folder's name is used.
    const QString filter = filterText_->text().trimmed();
    return filter.isEmpty() ? folderName_ : filter;
}

void TGroupWindow::SetGroup(int side) {
    // With two or more rows selected, the group is the selection, which the filter text would not
    // describe, so the folder name labels it.
    const bool selection = table_->selectionModel()->selectedRows().size() >= 2;
    const QString label = selection ? folderName_ : ShownLabel();
    // The study takes the group first; the size shown next is read back from the study rather than
    // from the rows.
    study_.SetGroup(side, {label.toStdString(), ChosenRecords()});
    groupLabels_[side]->setText(label);
    groupLabels_[side]->setEnabled(true);
    groupSizes_[side]->setText(QStringLiteral("n = %1").arg(study_.Group(side).Records.size()));
    EnableCommands();
    QString message = tr("Group %1: %2, %3 records")
                          .arg(side == 0 ? QStringLiteral("A") : QStringLiteral("B"), label)
                          .arg(study_.Group(side).Records.size());
    // This only warns; Compare itself refuses groups that share records.
    if (const study::TSharedFiles& shared = study_.Shared(); shared.Count > 0) {
        message += QStringLiteral("   ") + tr("%1 records are in both A and B: Compare refuses "
                                              "groups that share records")
                                               .arg(shared.Count);
    }
    statusBar()->showMessage(message);
}

void TGroupWindow::SetGroupLabel(int side, const QString& label) {
    if (label.trimmed().isEmpty()) {
        return; // a group is never unnamed: the label typed last stays
    }
    // setText is skipped when the field already holds this text.
    if (groupLabels_[side]->text() != label) {
        groupLabels_[side]->setText(label);
    }
    study_.SetGroupLabel(side, label.toStdString());
    // Only the comparison's charts show the group labels, so the redraw happens only in that view.
    if (View() == TView::Compare) {
        ShowComparisonFigures();
    }
    UpdateTitle();
}

void TGroupWindow::SetSessionLabel(int session, const QString& label) {
    // Session labels exist only after a finished retest; session 1 or 2 maps to index 0 or 1.
    if (label.trimmed().isEmpty() || study_.Retested() == nullptr) {
        return;
    }
    if (sessionLabels_[session - 1]->text() != label) {
        sessionLabels_[session - 1]->setText(label);
    }
    study_.SetSessionLabel(session, label.toStdString());
    if (View() == TView::Retest) {
        ShowComparisonFigures();
    }
    UpdateTitle();
    EnableCommands();
}

QString TGroupWindow::GroupLabel(int side) const {
    return QString::fromStdString(study_.Group(side).Label);
}

void TGroupWindow::UseAsReference() {
    // Without a receiver for the reference group, the command does nothing.
    if (!useAsReference_) {
        return;
    }
    const QString filter = filterText_->text().trimmed();
    // A filter is appended in brackets: folder "class" with filter "boys" gives "class [boys]".
    const QString name =
        filter.isEmpty() ? folderName_ : folderName_ + QStringLiteral(" [") + filter + ']';
    useAsReference_(name, folder_, filter_->ShownRecords());
    statusBar()->showMessage(
        tr("Reference group %1, n = %2").arg(name, QString::number(filter_->rowCount())));
}

void TGroupWindow::Compare() {
    // The error's text is the message for the user; nothing in the study changes before it.
    if (!study_.CanCompare()) {
        throw std::runtime_error(
            tr("Set groups A and B first: each needs at least one record").toStdString());
    }
    // One shared record is named alone; with three, the first is named with "and 2 more records".
    if (const study::TSharedFiles& shared = study_.Shared(); shared.Count > 0) {
        const QString first = ui::PathText(shared.First);
        throw std::runtime_error(
            (shared.Count == 1
                 ? tr("%1 is in both groups A and B: a record can be in one of them only")
                       .arg(first)
                 : tr("%1 and %2 more records are in both groups A and B: a record can be in "
                      "one of them only")
                       .arg(first)
                       .arg(shared.Count - 1))
                .toStdString());
    }
    // The comparison is computed before the figures, title and commands that read it are
    // refreshed.
    study_.Compare();
    ShowComparisonFigures();
    UpdateTitle();
    EnableCommands();
    statusBar()->showMessage(tr("Groups A (%1 records) and B (%2 records) compared")
                                 .arg(study_.SizeA())
                                 .arg(study_.SizeB()));
}

// The figures and the charts of the comparison or the retest shown, under
// their labels.
void TGroupWindow::ShowComparisonFigures() {
    // Views other than Compare and Retest leave the figures as they are.
    if (View() == TView::Compare) {
        const study::TComparison& c = study_.Compared();
        statistics_->SetReading(study::CompareReading(c.Scores));
        charts_->ShowComparison(c.StatisticsA.Means(), QStringLiteral("A"), c.StatisticsB.Means(),
                                QStringLiteral("B"),
                                QStringLiteral("A: %1, n = %2   B: %3, n = %4")
                                    .arg(QString::fromStdString(c.A.Label))
                                    .arg(c.A.Records.size())
                                    .arg(QString::fromStdString(c.B.Label))
                                    .arg(c.B.Records.size()));
    } else if (View() == TView::Retest) {
        const study::TRetest& r = *study_.Retested();
        statistics_->SetReading(study::RetestReading(r.Scores));
        // The retest's foot gives n as the number of pairs by code, not the size of either
        // session.
        charts_->ShowComparison(
            r.Statistics1.Means(), QStringLiteral("1"), r.Statistics2.Means(), QStringLiteral("2"),
            QStringLiteral("1: %1   2: %2   n = %3")
                .arg(QString::fromStdString(r.First.Label), QString::fromStdString(r.Second.Label))
                .arg(r.Pairing.Pairs.size()));
    }
}

void TGroupWindow::OpenRetestFolder(const std::string& folder) {
    // The first session is the records now shown, under the shown label; the second is read from
    // the folder.
    study_.StartRetest({ShownLabel().toStdString(), filter_->ShownRecords()}, folder,
                       FolderName(folder).toStdString());
    // The list length is remembered so that a cancel can strip the lines this retest adds.
    retestNotReadFrom_ = notRead_->count();
    // A range of 0 to 0 makes the bar busy until the first batch gives the total.
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->show();
    retestLoader_->Start(folder);
    EnableCommands();
}

void TGroupWindow::RetestBatch(TLoadBatch&& batch) {
    // The records of each batch join the second session as they arrive; its unread files join the
    // list.
    study_.AddToSecondSession(std::move(batch.Records));
    AddNotRead(batch.Failures);
    progress_->setRange(0, static_cast<int>(batch.Total));
    progress_->setValue(static_cast<int>(batch.Done));
}

void TGroupWindow::RetestDone(bool cancelled) {
    if (!loader_->Running()) { // a new folder's reading keeps its progress shown
        progress_->hide();
        cancel_->hide();
    }
    if (!study_.RetestPending()) { // a new folder was opened meanwhile
        EnableCommands();
        return;
    }
    if (cancelled) {
        // The window stays as it was before this Retest…: its figures, its
        // names and its list of files not read.
        study_.CancelRetest();
        // Only lines past the remembered length go, so the lines from earlier reading stay.
        while (notRead_->count() > retestNotReadFrom_) {
            delete notRead_->takeItem(notRead_->count() - 1);
        }
        AddNotRead({});
        EnableCommands();
        return;
    }
    study_.FinishRetest();
    const study::TRetest& retest = *study_.Retested();
    // The records left without a pair, each with its reason, after the files not read.
    std::vector<TLoadFailure> unpaired;
    // Session 1 picks the first group, and Index points into that group's records, as
    // UnpairedReason assumes.
    for (const analysis::TPairing::TUnpaired& u : retest.Pairing.Unpaired) {
        const study::TGroup& session = u.Session == 1 ? retest.First : retest.Second;
        unpaired.push_back(
            {session.Records[u.Index].File, UnpairedReason(u, retest).toStdString()});
    }
    // The lines of the retest shown before go: the new one's follow.
    if (shownRetestFrom_ >= 0) {
        for (int line = shownRetestFrom_; line < retestNotReadFrom_; ++line) {
            delete notRead_->takeItem(shownRetestFrom_);
        }
    } else {
        // The first retest's lines start where the list stood when it began.
        shownRetestFrom_ = retestNotReadFrom_;
    }
    AddNotRead(unpaired);
    for (int session = 0; session < 2; ++session) {
        sessionLabels_[session]->setText(
            QString::fromStdString(session == 0 ? retest.First.Label : retest.Second.Label));
        sessionLabels_[session]->setEnabled(true);
    }
    sessionsBar_->show();
    ShowComparisonFigures();
    UpdateTitle();
    EnableCommands();
    statusBar()->showMessage(
        tr("Two sessions compared: %1 pairs by code").arg(retest.Pairing.Pairs.size()));
}

void TGroupWindow::ShowGroupView() {
    study_.ShowGroup();
    UpdateSummaryNow();
}

// An empty table would replace an earlier file for nothing: refused.
void TGroupWindow::RefuseNoRows() const {
    if (filter_->rowCount() == 0) {
        throw std::runtime_error(tr("No rows are shown: there is nothing to export").toStdString());
    }
}

// A page without a record or a pair would replace an earlier file for
// nothing: refused, saying why.
void TGroupWindow::RefuseEmptyPage() {
    QString reason;
    if (View() == TView::Compare) {
        // The first comparison's NA and NB are read as the sizes of groups A and B, so Scores must
        // not be empty.
        const analysis::TGroupComparison& first = study_.Compared().Scores.Scores.front();
        if (first.NA == 0 || first.NB == 0) {
            reason = tr("Group A or B has no records: there is no page to write");
        }
    } else if (View() == TView::Retest) {
        if (study_.Retested()->Pairing.Pairs.empty()) {
            reason = tr("The retest paired no records by code: there is no page to write");
        }
    } else {
        // The summary is brought up to date first, so shown_ counts the rows now shown.
        UpdateSummaryNow();
        if (shown_.Count() == 0) {
            reason = tr("No rows are shown: there is no page to write");
        }
    }
    if (!reason.isEmpty()) {
        throw std::runtime_error(reason.toStdString());
    }
}

void TGroupWindow::ExportRows(const std::string& path, tables::TTableFormat format) {
    RefuseNoRows();
    const std::vector<analysis::TRespondent> records = filter_->ShownRecords();
    ExportRecords(path, format, records, actCodesOnly_->isChecked());
    Written(path);
    statusBar()->showMessage(tr("Wrote %1").arg(ui::PathText(path)));
}

void TGroupWindow::ExportStudy(const std::string& folder, const tables::TTableFormats& formats) {
    RefuseEmptyPage();
    const analysis::TTableOptions options{actCodesOnly_->isChecked()};
    // Any view other than Compare is read as a retest, so this needs the Compare or Retest view;
    // AskExport calls it only then.
    const study::TTableSet set = View() == TView::Compare
                                     ? study::CompareTables(study_.Compared(), options)
                                     : study::RetestTables(*study_.Retested(), options);
    const report::TOutputFolder out(folder);
    // The folder is made before any file is added. Commit follows once every table has been added
    // to the set.
    out.Make();
    platform::TAtomicFileSet files;
    study::AddTableSet(files, out.Path(), set, formats);
    files.Commit();
    // The study's folder itself is stored, while Written stores the folder holding the file.
    ui::ProgramSettings().setValue(kWrittenKey, ui::PathText(folder));
    statusBar()->showMessage(tr("Wrote the tables into %1").arg(ui::PathText(folder)));
}

void TGroupWindow::WritePdf(const std::string& path) {
    RefuseEmptyPage();
    // One timestamp is given to whichever page is rendered.
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray bytes;
    if (View() == TView::Compare) {
        bytes = report::RenderComparePdf({&study_.Compared(), now});
    } else if (View() == TView::Retest) {
        bytes = report::RenderRetestPdf({study_.Retested(), now, actCodesOnly_->isChecked()});
    } else {
        // The pages are Russian whatever the interface's language.
        bytes = report::RenderGroupPdf(
            {&shown_, QStringLiteral("Группа: %1 — n = %2").arg(ShownLabel()).arg(shown_.Count()),
             now});
    }
    // Without a table format, the PDF's bytes are written as they are.
    WriteGroupFile({path, std::nullopt, {}, bytes});
    Written(path);
    statusBar()->showMessage(tr("Wrote %1").arg(ui::PathText(path)));
}

QString TGroupWindow::WriteStartFolder() const {
    return ui::DialogStartFolder(
        ui::PathBytes(ui::ProgramSettings().value(kWrittenKey).toString()));
}

void TGroupWindow::Written(const std::string& path) {
    // The file's folder is stored, so the next dialog starts beside this file.
    ui::ProgramSettings().setValue(kWrittenKey,
                                   QFileInfo(ui::PathText(path)).absoluteDir().absolutePath());
}

// What the study shown is called in the names offered for its files:
// "compare teachers - managers", "retest may - june", "group teachers".
QString TGroupWindow::StudyName() const {
    if (View() == TView::Compare) {
        return QStringLiteral("compare ") + GroupLabel(0) + QStringLiteral(" - ") + GroupLabel(1);
    }
    if (View() == TView::Retest) {
        return QString::fromStdString("retest " + study_.Retested()->First.Label + " - " +
                                      study_.Retested()->Second.Label);
    }
    return QStringLiteral("group ") + ShownLabel();
}

void TGroupWindow::AskExport() {
    // The comparison and the retest export a folder of tables; the group view exports one table
    // file of the rows shown.
    if (View() != TView::Group) {
        RefuseEmptyPage();
        TStudyExportDialog dialog(
            this, View() == TView::Compare ? tr("Export the comparison") : tr("Export the retest"),
            WriteStartFolder() + QLatin1Char('/') + OfferedName(StudyName()));
        // A dialog accepted with an empty folder is taken as a cancel.
        if (dialog.exec() == QDialog::Accepted && !dialog.Folder().isEmpty()) {
            ExportStudy(ui::PathBytes(dialog.Folder()), dialog.Formats());
        }
        return;
    }
    RefuseNoRows();
    // The Windows build writes no SPSS files: its dialog offers none.
    QStringList filters = {tr("CSV table (*.csv)"), tr("Excel workbook (*.xlsx)")};
    if (tables::SavAvailable()) {
        filters << tr("SPSS data file (*.sav)");
    }
    // The filters' order must follow tables::kTableFormats, since the chosen filter's index picks
    // the format; CSV is the default.
    QString chosen = filters.front();
    QString path = QFileDialog::getSaveFileName(
        this, tr("Export the rows shown"),
        WriteStartFolder() + QLatin1Char('/') + OfferedName(ShownLabel()) + QStringLiteral(".csv"),
        filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) {
        return;
    }
    // indexOf gives -1 for a filter not in the list, which the clamp turns into the first format.
    // A typed ending still outranks the filter: "a.xlsx" with CSV chosen is written as Excel.
    const TExportTarget target =
        ExportTarget(path, tables::kTableFormats[static_cast<std::size_t>(
                               std::max<qsizetype>(0, filters.indexOf(chosen)))]);
    ExportRows(ui::PathBytes(target.Path), target.Format);
}

void TGroupWindow::AskPdf() {
    RefuseEmptyPage();
    const QString path = ui::AskPdfPath(this, tr("Write the page as PDF"),
                                        WriteStartFolder() + QLatin1Char('/') +
                                            OfferedName(StudyName()) + QStringLiteral(".pdf"));
    if (!path.isEmpty()) {
        WritePdf(ui::PathBytes(path));
    }
}

void TGroupWindow::AskRetestFolder() {
    // The dialog starts in the parent of the open folder, after normalizing: "/data/may/../june"
    // becomes "/data/june", giving "/data".
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Retest: the folder of the second session"),
        ui::DialogStartFolder(
            platform::Utf8Path(platform::FsPath(folder_).lexically_normal().parent_path())));
    if (!folder.isEmpty()) {
        OpenRetestFolder(ui::PathBytes(folder));
    }
}

} // namespace group
