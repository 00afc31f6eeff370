/*
 * Shows a dialog that asks for a folder and for which table formats to write. After the dialog
 * closes, the caller reads Folder() and Formats(). The checkboxes in formats_ follow the order of
 * names and of tables::kTableFormats, and Formats() relies on that order: 0 is CSV, 1 is Excel and
 * 2 is SPSS. The SPSS box is disabled where tables::SavAvailable() is false.
 */
#include "group/StudyExportDialog.h"

#include "group/GroupWindow.h"
#include "tables/Sav.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace group {

TStudyExportDialog::TStudyExportDialog(QWidget* parent, const QString& title, const QString& folder)
    : QDialog(parent) {
    setObjectName("StudyExportDialog");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(TGroupWindow::tr("Folder for the tables:"), this);
    auto* row = new QHBoxLayout();
    folder_ = new QLineEdit(folder, this);
    folder_->setObjectName("StudyExportFolder");
    folder_->setAccessibleName(TGroupWindow::tr("Folder for the tables"));
    // Wide enough for about fifty 'x' characters in the field's current font.
    folder_->setMinimumWidth(folder_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
    caption->setBuddy(folder_);
    auto* browse = new QPushButton(TGroupWindow::tr("Browse…"), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Browsing starts in the folder that contains the typed path, so "/data/out" opens in
        // "/data".
        const QString chosen = QFileDialog::getExistingDirectory(
            this, windowTitle(), QFileInfo(folder_->text()).absolutePath());
        // An empty result means the chooser was cancelled, and the typed folder is kept.
        if (!chosen.isEmpty()) {
            folder_->setText(chosen);
        }
    });
    row->addWidget(folder_);
    row->addWidget(browse);
    layout->addWidget(caption);
    layout->addLayout(row);
    const QString names[] = {TGroupWindow::tr("CSV tables"), TGroupWindow::tr("Excel workbooks"),
                             TGroupWindow::tr("SPSS data files")};
    // The object name joins "StudyExport" with that format's ending, so each box stays tied to its
    // entry in kTableFormats.
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        formats_[i] = new QCheckBox(names[i], this);
        formats_[i]->setObjectName(QStringLiteral("StudyExport") +
                                   QLatin1String(tables::Ending(tables::kTableFormats[i])));
        layout->addWidget(formats_[i]);
    }
    formats_[0]->setChecked(true);
    if (!tables::SavAvailable()) {
        formats_[2]->setEnabled(false);
        formats_[2]->setToolTip(TGroupWindow::tr("SPSS files are written only by the Linux build"));
        formats_[2]->setText(formats_[2]->text() + QStringLiteral(" — ") +
                             TGroupWindow::tr("Linux build only"));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter in the folder field writes, as in a file dialog.
    browse->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TStudyExportDialog::Folder() const {
    return folder_->text();
}

tables::TTableFormats TStudyExportDialog::Formats() const {
    tables::TTableFormats formats;
    formats.Xlsx = formats_[1]->isChecked();
    formats.Sav = formats_[2]->isChecked();
    // With nothing ticked, Csv becomes true. For example, with no boxes ticked the result is CSV
    // only, while ticking Excel alone gives Excel and no CSV.
    formats.Csv = formats_[0]->isChecked() || !(formats.Xlsx || formats.Sav);
    return formats;
}

} // namespace group
