// The main window: the three profile charts, the text panel meInter, the menu
// bar's commands (CreateMenu), and the hidden work buffer that receives the
// results record. Print… and PDF… live in TPrintCommands, the window's
// placement and status line in DesktopConventions.h, the Figures window in
// FiguresWindow.h and the reference group in ReferenceGroup.h.
#pragma once

#include "analysis/Groups.h"
#include "profile/Charts.h"
#include "record/Record.h"
#include "report/ReportPage.h"
#include "ui/Folders.h"

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QScrollArea;

namespace group {
class TGroupWindow;
}
namespace ui {
class TStatusLine;
}

namespace app {

struct TFiguresContent;
class TFiguresWindow;
class TPrintCommands;
class TReferenceKeeper;

// The caption the window keeps in front of any record's name.
inline constexpr const char* kFormCaption = "KELTA - Анкета Мильмана";
// The window's outer rectangle, frame included, when it is not maximised.
inline constexpr QRect kFormBounds{292, 110, 1010, 780};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Open: reads and parses the whole record first; on any failure it throws
    // and the window stays exactly as it was. Shows the busy cursor meanwhile.
    // A record with scores outside the charts' range is shown, and the user is
    // told once which fields those are.
    void OpenRecordFile(const QString& path);
    // The same for a file name given as the system's bytes (a command-line
    // argument), which need not be UTF-8.
    void OpenRecordPath(const std::string& path);
    void OpenSample();
    // New record…: the form in which a respondent's scores are typed in; the
    // record it saves then shows as if opened.
    void NewRecord();
    // Where New record… saves unless the user picks another folder: the folder
    // of the last record opened, else where the Open dialog starts.
    QString NewRecordFolder() const;
    // Group…: opens the group window (one per main window) on every record in
    // `folder` and below; the folder's name as the system's bytes.
    void OpenGroupFolder(const std::string& folder);
    // Ctrl+Page Down / Ctrl+Page Up anywhere, and Page Down / Page Up outside
    // the text panel (where they scroll the text): opens the next (step 1) or
    // previous (step -1) record file of the last file's folder, in name order,
    // through Open.
    void OpenNeighbourRecord(int step);
    // View → Zoom in / Zoom out / Actual size: the panels, the text panel's
    // font and the charts on the screen, `zoom` times their size (kMinZoom
    // to kMaxZoom), kept in the settings. Save, Print… and PDF… do not change.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;
    static constexpr double kZoomStep = 0.25;

    // The status line after a Save: names the folder and offers to open it.
    void ShowSavedIn(const QString& folder);
    // The status line after PDF…: names the file written and offers its folder.
    void ShowWrittenFile(const QString& path);
    // The status line as plain text, whole; empty before the first Save.
    QString StatusText() const;

    // Figures…: opens the Figures window (one per main window), which
    // follows the record shown and the reference group.
    void ShowFigures();
    // The Figures window; null before the first Figures….
    TFiguresWindow* FiguresWindow() const { return figuresWindow_; }
    // Reference group ▸ Folder…: every record of `folder` (the system's bytes)
    // and below, read in the background, named after the folder.
    void ChooseReferenceFolder(const std::string& folder);
    // A group window's rows as the reference group, named `name`; `folder` is
    // the group window's.
    void UseReferenceRows(const QString& name, const std::string& folder,
                          const std::vector<analysis::TRespondent>& records);
    // Reference group ▸ Clear.
    void ClearReferenceGroup();
    // The reference group chosen, kept in the settings and read again at start.
    const TReferenceKeeper& Reference() const { return *reference_; }
    // Opens the record file among dropped data, as a drop onto the window does;
    // false when the data names none.
    bool OpenDropped(const QMimeData& data);

    // What the Save command works from.
    // The folder of the executable, ending in "/".
    QString ProgramFolder() const { return programFolder_; }
    // Where Save and PDF… write: ProgramFolder() + "Results/" when writable,
    // else the user's documents folder's Milman/Results/; made when missing.
    QString ResultsFolder() const { return ui::SaveFolder(programFolder_); }
    // Sets the program folder until the Open dialog sets it again.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    // The loaded file's name without ".Result"; empty before the first Open.
    QString OutputBaseName() const;
    // Save: asks first when the text panel holds characters that Windows-1251
    // lacks; then takes the report from the window and writes its four files as
    // one unit. Throws on failure.
    void Save();

    // The questions and notices the window shows. Tests put their own in
    // place of the message boxes.
    struct TDialogs {
        // True to save text with characters Windows-1251 lacks.
        std::function<bool(const QString& text)> AskSaveAnyway;
        std::function<void(const QString& text)> Inform;
    };
    void SetDialogs(TDialogs dialogs) { dialogs_ = std::move(dialogs); }
    // Print… and PDF…, which hold their dialogs.
    TPrintCommands& PrintCommands() const { return *printCommands_; }
    // The text panel's lines as shown.
    QStringList InterLines() const;
    const profile::TProfileCharts& Charts() const { return charts_; }
    const record::TMotivationalProfile& Profile() const { return profile_; }

    QAction* mmOpen = nullptr;
    QAction* mmPrint = nullptr;
    QAction* mmPdf = nullptr;
    QAction* mmSample = nullptr;
    QAction* mmNewRecord = nullptr;
    QAction* mmSave = nullptr;
    QAction* mmAbout = nullptr;
    QAction* mmZoomIn = nullptr;
    QAction* mmZoomOut = nullptr;
    QAction* mmActualSize = nullptr;
    QAction* mmGroup = nullptr;
    QAction* mmFigures = nullptr;
    QAction* mmReferenceGroup = nullptr;
    QAction* mmClearReference = nullptr;
    QPlainTextEdit* meInter = nullptr;

    static constexpr int kPanelsWidth = 1024;
    static constexpr int kPanelsHeight = 721;
    // The text panel's place and font size at zoom 1.
    static constexpr QRect kInterPlace{512, 400, 512, 321};
    static constexpr int kInterPixelSize = 16;

signals:
    // The About command was chosen.
    void AboutRequested();
    // The window was closed: the program ends.
    void Closed();

public slots:
    void mmOpenClick();
    void mmSampleClick();
    void mmNewRecordClick();
    void mmSaveClick();
    void mmPrintClick();
    void mmPdfClick();
    void mmGroupClick();
    void mmReferenceGroupClick();

public:
    // The report page of the record shown, printed now, with its standing in
    // the reference group once one is read.
    report::TReportPage ReportPage() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Window title, place, icon and look; accepts dropped record files.
    void SetUpWindow();
    // The central panels: the three charts and the hidden text panel meInter,
    // at fixed places inside an area that scrolls when the window is smaller,
    // and the hint that shows while no record is.
    void CreatePanels();
    // The menu bar's commands, left to right: Open, Save, Print… and PDF…
    // (TPrintCommands), Sample, New record…, Group…, Figures…, the Reference
    // group menu and О программе.
    void CreateMenu();
    void CreateReferenceMenu();
    void CreateViewMenu();
    void FormCreate();
    void FormClose();
    void ShowRecord(const record::TLoadedRecord& record);
    // Open without the notice of scores outside the charts.
    void ShowRecordFile(const std::string& path);
    // Runs a command through the top-level handler; a command chosen while
    // another runs (from inside one of its dialogs) is ignored.
    void RunCommand(const std::function<void()>& command);
    void TellScoresOutsideTheCharts();
    bool ConfirmTextForWindows1251();
    // The window's place on the screen, and Page Down / Page Up.
    void CreateDesktopCommands();
    // The status line in the menu bar's free right-hand corner: it takes no
    // room from the panels. `said` holds "%1" where `path` goes; a path ending
    // in "/" is a folder, else a file whose folder the line offers to open.
    void ShowStatus(const QString& said, const QString& path);
    // True while a record is shown.
    bool HasRecord() const { return workBuffer_ && !workBuffer_->empty(); }
    // What the Figures window shows of the record and the reference group.
    TFiguresContent FiguresContent() const;
    // Shows FiguresContent() in the Figures window while it is open.
    void RefreshFigures();
    // The status line and the Figures window after the reference group changed.
    void ReferenceChanged();

    profile::TProfileCharts charts_{};
    std::unique_ptr<record::TRecordLines> workBuffer_;
    QString programFolder_;
    std::string outputBaseName_; // the file name's bytes
    TDialogs dialogs_;
    TPrintCommands* printCommands_ = nullptr; // a child of the window
    bool commandRunning_ = false;
    QString recordFile_;     // the file of the record shown, for the report's foot
    QString lastOpenedFile_; // the last record file opened, for the Open dialog
    QString recordCursor_;   // the last record file Page Down / Up reached
    // The file of the record shown, the system's bytes: its own record is left
    // out of the reference group. Empty for the sample.
    std::string recordPath_;
    QScrollArea* panelsArea_ = nullptr;
    QLabel* hint_ = nullptr;
    double zoom_ = 1.0;
    ui::TStatusLine* statusLine_ = nullptr;
    std::string identification_;
    record::TMotivationalProfile profile_{};
    group::TGroupWindow* groupWindow_ = nullptr; // a child window, made on first use
    TFiguresWindow* figuresWindow_ = nullptr;    // a child window, made on first use
    TReferenceKeeper* reference_ = nullptr;      // a child of the window
};

// The record file among dropped URLs: the first local file whose name ends in
// ".Result"; empty when there is none.
QString DroppedRecordFile(const QList<QUrl>& urls);

} // namespace app
