// Export… of a comparison or a retest: the folder its tables go into and
// their formats, as milman-report's -o and --format take them.
#pragma once

#include "tables/Table.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLineEdit;

namespace group {

class TStudyExportDialog : public QDialog {
public:
    // Offers `folder`; CSV is ticked.
    TStudyExportDialog(QWidget* parent, const QString& title, const QString& folder);

    QString Folder() const;
    // CSV when none is ticked.
    tables::TTableFormats Formats() const;

private:
    QLineEdit* folder_ = nullptr;
    std::array<QCheckBox*, 3> formats_{};
};

} // namespace group
