// The main window: the three profile charts, the text panel meInter, the menu
// with Open, Sample, Save and About, and the hidden work buffer that receives
// the results record.
#pragma once

#include "app/Folders.h"
#include "profile/Charts.h"
#include "profile/Record.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QMimeData;
class QPlainTextEdit;

namespace app {

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Open: reads and parses the whole record first; on any failure it throws
    // and the window stays exactly as it was. Shows the busy cursor meanwhile.
    void OpenRecordFile(const QString& path);
    void OpenSample();
    // Page Down / Page Up: opens the next (step 1) or previous (step -1)
    // record file of the last file's folder, in name order, through Open.
    void OpenNeighbourRecord(int step);
    // The status line after a Save: names the folder and offers to open it.
    void ShowSavedIn(const QString& folder);
    // The status line as plain text; empty before the first Save.
    QString StatusText() const;
    // Opens the record file among dropped data, as a drop onto the window does;
    // false when the data names none.
    bool OpenDropped(const QMimeData& data);

    // What the Save command works from.
    // The folder of the executable, ending in "/".
    QString ProgramFolder() const { return programFolder_; }
    // Where Save writes: ProgramFolder() + "Results/" when writable, else the
    // user's documents folder's Milman/Results/, created when missing.
    QString ResultsFolder() const { return SaveFolder(programFolder_); }
    // Sets the program folder until the Open dialog sets it again.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    // The loaded file's name without ".Result"; empty before the first Open.
    QString OutputBaseName() const { return outputBaseName_; }
    // The text panel's lines as shown.
    QStringList InterLines() const;
    const profile::TProfileCharts& Charts() const { return charts_; }
    // Line 1 of the loaded record (Windows-1251), the foot line of every chart.
    const std::string& IdentificationLine() const { return identification_; }
    const profile::TMotivationalProfile& Profile() const { return profile_; }
    // The work buffer; null outside FormCreate ... FormClose.
    const profile::TRecordLines* WorkBuffer() const { return workBuffer_.get(); }

    QAction* mmOpen = nullptr;
    QAction* mmSample = nullptr;
    QAction* mmSave = nullptr;
    QAction* mmAbout = nullptr;
    QPlainTextEdit* meInter = nullptr;

    static constexpr int kPanelsWidth = 1024;
    static constexpr int kPanelsHeight = 721;

signals:
    // The About command was chosen.
    void AboutRequested();
    // The window was closed: the program ends.
    void Closed();

public slots:
    void mmOpenClick();
    void mmSampleClick();
    void mmSaveClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void ShowRecord(const profile::TLoadedRecord& record);
    void CreateDesktopCommands();

    profile::TProfileCharts charts_{};
    std::unique_ptr<profile::TRecordLines> workBuffer_;
    QString programFolder_;
    QString lastOpenedFile_; // the last record file opened, for the Open dialog
    QString recordCursor_;   // the last record file Page Down / Up reached
    QLabel* statusLine_ = nullptr;
    QString outputBaseName_;
    std::string identification_;
    profile::TMotivationalProfile profile_{};
};

// The record file among dropped URLs: the first local file whose name ends in
// ".Result"; empty when there is none.
QString DroppedRecordFile(const QList<QUrl>& urls);

} // namespace app
