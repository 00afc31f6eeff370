/*
 * The program's main window: a scrollable panel area holding the three profile charts, a text
 * panel and a start hint, plus the menu bar, zoom commands and Page Up/Down keys. Most commands
 * pass through RunCommand, which ignores a command started while another one runs. Opening a
 * record goes from OpenRecordPath to ShowRecordFile, which loads under a busy cursor, then to
 * ShowRecord, which fills workBuffer_, profile_, the charts and the text panel; the file fields
 * and the Figures window follow. ReportPage, FiguresContent and Save all read that shared record
 * state. The reference group sits in a TReferenceKeeper, and its Changed signal updates the Clear
 * item, the Figures window and the status line.
 */
#include "app/MainForm.h"

#include "app/FiguresWindow.h"
#include "app/NewRecordDialog.h"
#include "app/PrintCommands.h"
#include "app/ReferenceGroup.h"
#include "app/Resources.h"
#include "group/GroupWindow.h"
#include "platform/Exceptions.h"
#include "platform/TextEncoding.h"
#include "record/RecordFileName.h"
#include "report/OutputFolder.h"
#include "report/WindowReport.h"
#include "ui/DesktopConventions.h"
#include "ui/ErrorBox.h"
#include "ui/PathText.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {
namespace {

// The busy cursor for the life of a command, restored on every path. No
// event loop runs for it: a pending event could start another command inside
// this one.
class TBusyCursor {
public:
    // Qt keeps override cursors as a stack, so each constructor pairs with one restore in the
    // destructor and nested busy scopes unwind in order.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Ends in "/" so that folder names can be appended directly.
QString ExecutableFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/");
}

// Sets a flag for the life of a command.
class TRunningFlag {
public:
    // The destructor also clears the flag when the command throws, so one failing command does not
    // block every later one.
    explicit TRunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    TRunningFlag(const TRunningFlag&) = delete;
    TRunningFlag& operator=(const TRunningFlag&) = delete;
    ~TRunningFlag() { flag_ = false; }

private:
    bool& flag_;
};

// Cancel is the default button, so Enter does not save. Escape or closing the box leaves no click
// on Save anyway, and the answer is then false.
bool AskSaveAnywayBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(ui::kApplicationTitle), text,
                    QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(TForm1::tr("Save anyway"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == save;
}

// A folder's name as a reference group's: its last part.
QString FolderName(const std::string& folder) {
    // cleanPath drops a trailing slash, so "/data/group/" gives "group". A root such as "/" has an
    // empty fileName, and then the whole path is used as the name.
    const QString path = ui::PathText(folder);
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

// A folder as the status line takes one: ending in "/".
QString FolderText(const std::string& folder) {
    // For example, "/data/g" becomes "/data/g/", and a path that already ends in "/" is returned
    // unchanged.
    const QString path = ui::PathText(folder);
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void InformBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(ui::kApplicationTitle), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

QString DroppedRecordFile(const QList<QUrl>& urls) {
    // Remote URLs are skipped. The name is tested as the system's bytes, the same form
    // OpenRecordPath receives.
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && record::IsRecordFileName(ui::PathBytes(url.toLocalFile()))) {
            return url.toLocalFile();
        }
    }
    return {};
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    // The order matters. CreateViewMenu may call SetZoom, which needs the panels, charts and zoom
    // items to exist already. FormCreate calls reference_->Restore(), which needs the keeper that
    // CreateReferenceMenu makes.
    SetUpWindow();
    CreatePanels();
    CreateMenu();
    CreateDesktopCommands();
    FormCreate();
}

void TForm1::SetUpWindow() {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(kFormCaption));
    // Until a window manager tells the frame's size, the bounds stand for the
    // client area; a screen smaller than them gets a window that fits it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the bounds are used as they are.
    setGeometry(screen == nullptr ? kFormBounds
                                  : ui::FitIntoScreen(kFormBounds, screen->availableGeometry()));
    setWindowIcon(ProgramIcon());
    ApplyFormLook(*this);
    setAcceptDrops(true);
}

void TForm1::CreatePanels() {
    // The panels keep fixed places and sizes whatever the window's size. A
    // window smaller than they are shows scroll bars instead of cutting them off.
    panelsArea_ = new QScrollArea(this);
    panelsArea_->setObjectName("PanelsArea");
    panelsArea_->setFrameShape(QFrame::NoFrame);
    panelsArea_->setFocusPolicy(Qt::NoFocus);
    panelsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    panelsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    panelsArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(panelsArea_);
    auto* panels = new QWidget;
    panels->setObjectName("Panels");
    // The panel widget keeps a fixed size, so the scroll area shows bars instead of shrinking it.
    // SetZoom later changes this size.
    panels->setFixedSize(kPanelsWidth, kPanelsHeight);
    panelsArea_->setWidget(panels);

    // What to do first, in the empty area, until a record shows.
    hint_ = new QLabel(tr("Open a results file (Ctrl+O) or the Sample"), panels);
    hint_->setObjectName("Hint");
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setGeometry(0, 0, kPanelsWidth, kPanelsHeight);
    // The hint fills the whole panel area, and mouse events pass through it to whatever lies
    // beneath.
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The charts are created after the hint, so as later siblings they are drawn above it.
    charts_ = profile::CreateProfileCharts(panels);

    meInter = new QPlainTextEdit(panels);
    meInter->setObjectName("meInter");
    meInter->setAccessibleName(tr("Record text"));
    meInter->setGeometry(kInterPlace);
    // Editable: notes typed into the panel go into the report that Save writes.
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(kInterPixelSize);
    meInter->setFont(courier);
    meInter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on, as everywhere else: a keyboard user can leave the
    // panel, and no tab character slips into the report that Save writes.
    meInter->setTabChangesFocus(true);
    // Hidden until the first record. ShowRecord uses this visibility to tell whether the record is
    // the first one.
    meInter->setVisible(false);
    // Tab goes from the text panel on to the three charts.
    setTabOrder(meInter, charts_.ChartOg);
    setTabOrder(charts_.ChartOg, charts_.ChartPa);
    setTabOrder(charts_.ChartPa, charts_.ChartE);
}

void TForm1::CreateMenu() {
    QMenuBar* mainMenu1 = menuBar();
    mainMenu1->setObjectName("MainMenu1");
    // These actions sit directly on the menu bar rather than in a drop-down menu.
    mmOpen = mainMenu1->addAction(OpenGlyph(), QStringLiteral("Open"));
    mmOpen->setObjectName("mmOpen");
    mmOpen->setShortcut(QKeySequence::Open);
    connect(mmOpen, &QAction::triggered, this, &TForm1::mmOpenClick);

    mmSave = mainMenu1->addAction(SaveGlyph(), QStringLiteral("Save"));
    mmSave->setObjectName("mmSave");
    mmSave->setShortcut(QKeySequence::Save);
    mmSave->setEnabled(false);
    connect(mmSave, &QAction::triggered, this, &TForm1::mmSaveClick);

    // TPrintCommands receives callbacks instead of values. Each print or PDF therefore reads the
    // record, folder and name current at that moment.
    printCommands_ = new TPrintCommands(
        *this, {[this] { return ReportPage(); }, [this] { return ResultsFolder(); },
                [this] { return OutputBaseName(); },
                [this](const QString& path) { ShowWrittenFile(path); }});
    mmPrint = printCommands_->PrintAction();
    mmPdf = printCommands_->PdfAction();
    connect(mmPrint, &QAction::triggered, this, &TForm1::mmPrintClick);
    connect(mmPdf, &QAction::triggered, this, &TForm1::mmPdfClick);
    mmPdf->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));

    mmSample = mainMenu1->addAction(tr("Sample"));
    mmSample->setObjectName("mmSample");
    mmSample->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(mmSample, &QAction::triggered, this, &TForm1::mmSampleClick);

    mmNewRecord = mainMenu1->addAction(tr("New record…"));
    mmNewRecord->setObjectName("mmNewRecord");
    mmNewRecord->setShortcut(QKeySequence::New);
    connect(mmNewRecord, &QAction::triggered, this, &TForm1::mmNewRecordClick);

    mmGroup = mainMenu1->addAction(tr("Group…"));
    mmGroup->setObjectName("mmGroup");
    mmGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(mmGroup, &QAction::triggered, this, &TForm1::mmGroupClick);

    mmFigures = mainMenu1->addAction(tr("Figures…"));
    mmFigures->setObjectName("mmFigures");
    mmFigures->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(mmFigures, &QAction::triggered, this,
            [this] { RunCommand([this] { ShowFigures(); }); });
    CreateReferenceMenu();
    CreateViewMenu();

    mmAbout = mainMenu1->addAction(QStringLiteral("О программе"));
    mmAbout->setObjectName("mmAbout");
    connect(mmAbout, &QAction::triggered, this, [this] { emit AboutRequested(); });
}

void TForm1::CreateReferenceMenu() {
    QMenu* menu = menuBar()->addMenu(tr("Reference group"));
    menu->setObjectName("mmReference");
    mmReferenceGroup = menu->addAction(tr("Folder…"));
    mmReferenceGroup->setObjectName("mmReferenceGroup");
    connect(mmReferenceGroup, &QAction::triggered, this, &TForm1::mmReferenceGroupClick);
    mmClearReference = menu->addAction(tr("Clear"));
    mmClearReference->setObjectName("mmClearReference");
    mmClearReference->setEnabled(false);
    connect(mmClearReference, &QAction::triggered, this,
            [this] { RunCommand([this] { ClearReferenceGroup(); }); });

    // Created here so that FormCreate can restore the last session's group. Its Changed signal
    // drives ReferenceChanged.
    reference_ = new TReferenceKeeper(this);
    connect(reference_, &TReferenceKeeper::Changed, this, &TForm1::ReferenceChanged);
}

void TForm1::CreateViewMenu() {
    QMenu* menu = menuBar()->addMenu(tr("View"));
    menu->setObjectName("mmView");
    // `zoom` is a callable evaluated when the action fires, so Zoom in reads the current zoom_ and
    // not the value at start. Zoom actions call SetZoom directly, not through RunCommand.
    const auto add = [this, menu](const QString& text, const char* name,
                                  const QList<QKeySequence>& keys, auto zoom) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, zoom] { SetZoom(zoom()); });
        return action;
    };
    mmZoomIn = add(tr("Zoom in"), "mmZoomIn",
                   {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                   [this] { return zoom_ + kZoomStep; });
    mmZoomOut = add(tr("Zoom out"), "mmZoomOut", {QKeySequence::ZoomOut},
                    [this] { return zoom_ - kZoomStep; });
    mmActualSize = add(tr("Actual size"), "mmActualSize", {QKeySequence(Qt::CTRL | Qt::Key_0)},
                       [] { return 1.0; });
    bool read = false;
    const double kept = ui::ProgramSettings().value(QStringLiteral("View/Zoom")).toDouble(&read);
    if (read && kept != 1.0) {
        SetZoom(kept);
    }
}

void TForm1::SetZoom(double zoom) {
    // The zoom is rounded to the nearest step, then clamped. 1.3 gives 5.2 steps, rounded to 5, so
    // 1.25. 3.4 gives 13.6 steps, rounded to 14, so 3.5, clamped to 3.0. 0.1 rounds to 0 and is
    // clamped to 0.5.
    zoom_ = std::clamp(std::round(zoom / kZoomStep) * kZoomStep, kMinZoom, kMaxZoom);
    // Each coordinate is rounded on its own. kInterPlace (512,400,512,321) at 1.25 becomes
    // (640,500,640,401).
    const auto scaled = [this](const QRect& rect) {
        return QRect(static_cast<int>(std::lround(rect.x() * zoom_)),
                     static_cast<int>(std::lround(rect.y() * zoom_)),
                     static_cast<int>(std::lround(rect.width() * zoom_)),
                     static_cast<int>(std::lround(rect.height() * zoom_)));
    };
    const QRect panels = scaled(QRect(0, 0, kPanelsWidth, kPanelsHeight));
    panelsArea_->widget()->setFixedSize(panels.size());
    hint_->setGeometry(panels);
    const std::pair<chart::TChart*, QRect> charts[] = {{charts_.ChartOg, profile::PlaceOg},
                                                       {charts_.ChartPa, profile::PlacePa},
                                                       {charts_.ChartE, profile::PlaceE}};
    for (const auto& [chart, place] : charts) {
        // Each chart is given its unscaled size and the factor, and is moved to its scaled
        // top-left corner, so the same unzoomed places serve every zoom.
        chart->SetZoom(place.size(), zoom_);
        chart->move(scaled(place).topLeft());
    }
    meInter->setGeometry(scaled(kInterPlace));
    QFont font = meInter->font();
    // 16 pixels at zoom 1.25 gives 20.
    font.setPixelSize(static_cast<int>(std::lround(kInterPixelSize * zoom_)));
    meInter->setFont(font);
    // At either limit the matching item is disabled, so the shortcut does nothing further.
    mmZoomIn->setEnabled(zoom_ < kMaxZoom);
    mmZoomOut->setEnabled(zoom_ > kMinZoom);
    // Stored on every call, including the one made at start from the stored value.
    ui::ProgramSettings().setValue(QStringLiteral("View/Zoom"), zoom_);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    programFolder_ = ExecutableFolder();
    // These default dialogs show message boxes. SetDialogs can replace them.
    dialogs_.AskSaveAnyway = [this](const QString& text) { return AskSaveAnywayBox(this, text); };
    dialogs_.Inform = [this](const QString& text) { InformBox(this, text); };
    // The work buffer exists only between FormCreate and FormClose. Once FormClose resets it,
    // HasRecord is false and ShowRecord aborts.
    workBuffer_ = std::make_unique<record::TRecordLines>();
    // The reference group of the last session, read again in the background.
    reference_->Restore();
}

void TForm1::FormClose() {
    // Releasing the buffer makes any record load still under way end with EAbort in ShowRecord
    // instead of filling the window.
    workBuffer_.reset();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    emit Closed();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // The drop is offered only when a local record file is among the URLs. Other drags get no
    // acceptance.
    if (event->mimeData()->hasUrls() && !DroppedRecordFile(event->mimeData()->urls()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    // Capturing by reference works because RunCommand runs the command before returning. While
    // another command runs, the drop is neither opened nor accepted.
    RunCommand([&] {
        if (OpenDropped(*event->mimeData())) {
            event->acceptProposedAction();
        }
    });
}

bool TForm1::OpenDropped(const QMimeData& data) {
    const QString path = DroppedRecordFile(data.urls());
    if (path.isEmpty()) {
        return false;
    }
    OpenRecordFile(path);
    return true;
}

QStringList TForm1::InterLines() const {
    // Splitting an empty text would give one empty line, so an empty panel gives no lines at all.
    if (meInter->document()->isEmpty()) {
        return {};
    }
    return meInter->toPlainText().split(QLatin1Char('\n'));
}

QString TForm1::OutputBaseName() const {
    return ui::PathText(outputBaseName_);
}

void TForm1::RunCommand(const std::function<void()>& command) {
    // Dialogs inside a command run their own event loops, so a menu key or drop can arrive here
    // while a command is still running.
    if (commandRunning_) {
        return;
    }
    const TRunningFlag running(commandRunning_);
    // Declared before the call, so the flag is cleared when RunCommand returns, also when the
    // command throws.
    ui::RunHandler(command);
}

void TForm1::mmOpenClick() {
    RunCommand([this] {
        // Each Open resets the program folder and overrides any SetProgramFolder.
        programFolder_ = ExecutableFolder();
        QFileDialog dialog(this, QStringLiteral("Открыть данные из файла *.Result"),
                           ui::OpenStartFolder(programFolder_, lastOpenedFile_));
        dialog.setObjectName("OpenDialog1");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Data filles (*.Result)"));
        // Cancelling the dialog, or accepting it with no file, ends the command without a message.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return;
        }
        OpenRecordFile(dialog.selectedFiles().constFirst());
    });
}

void TForm1::mmSampleClick() {
    RunCommand([this] { OpenSample(); });
}

void TForm1::mmNewRecordClick() {
    RunCommand([this] { NewRecord(); });
}

void TForm1::NewRecord() {
    TNewRecordDialog form(NewRecordFolder(), this);
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // The user has just confirmed any score outside the charts: not told again.
    ShowRecordFile(form.SavedPath());
}

QString TForm1::NewRecordFolder() const {
    if (!lastOpenedFile_.isEmpty()) {
        QString folder = QFileInfo(lastOpenedFile_).absolutePath();
        // If the last file's folder no longer exists, the Open dialog's start folder is used.
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return ui::OpenStartFolder(programFolder_, QString());
}

void TForm1::mmGroupClick() {
    RunCommand([this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Open a group: the folder of its records"), group::LastGroupFolder());
        // getExistingDirectory returns an empty string when cancelled.
        if (!folder.isEmpty()) {
            OpenGroupFolder(ui::PathBytes(folder));
        }
    });
}

void TForm1::OpenGroupFolder(const std::string& folder) {
    // The group window is made once and reused. Its first callback opens a row's record, and its
    // second makes the shown rows the reference group.
    if (groupWindow_ == nullptr) {
        // Enter or a double click on a row opens that record here, as Open
        // does; Use as reference group makes the rows shown this window's group.
        groupWindow_ = new group::TGroupWindow(
            [this](const std::string& path) {
                // Capturing `path` by reference works because RunCommand runs the command at once.
                // When a command is already running, the record is not opened, but the main window
                // is still raised.
                RunCommand([this, &path] { OpenRecordPath(path); });
                raise();
                activateWindow();
            },
            [this](const QString& name, const std::string& group,
                   const std::vector<analysis::TRespondent>& records) {
                // This callback bypasses RunCommand and hands the rows straight to the keeper.
                UseReferenceRows(name, group, records);
            },
            this);
    }
    groupWindow_->OpenFolder(folder);
    groupWindow_->show();
    groupWindow_->raise();
    groupWindow_->activateWindow();
}

void TForm1::mmSaveClick() {
    RunCommand([this] { Save(); });
}

void TForm1::mmPrintClick() {
    RunCommand([this] {
        // Nothing is printed without a record, even if the action fires.
        if (HasRecord()) {
            printCommands_->Print();
        }
    });
}

void TForm1::mmPdfClick() {
    RunCommand([this] {
        if (HasRecord()) {
            printCommands_->WritePdf();
        }
    });
}

report::TReportPage TForm1::ReportPage() const {
    report::TReportPage page;
    // The page is a snapshot taken now: lines, profile, file name and print time.
    page.Lines = *workBuffer_;
    page.Profile = profile_;
    page.FileName = recordFile_;
    page.Printed = QDateTime::currentDateTime();
    if (const study::TReferenceGroup* group = reference_->Group()) {
        // The shown record's path is passed, so its own file can be left out of the standing. The
        // count comes from the first standing entry's RefN, not from the group's size.
        page.Standing = group->StandingOf(profile_, recordPath_);
        page.ReferenceName = group->Name();
        page.ReferenceCount = page.Standing->front().RefN;
    }
    return page;
}

void TForm1::Save() {
    // Asked before the busy cursor is set, because the question shows a dialog.
    if (!ConfirmTextForWindows1251()) {
        return;
    }
    const TBusyCursor busy;
    // Everything the report holds is taken at one moment; writing it runs no
    // event loop, so nothing can change it half-way.
    const QString folder = ResultsFolder();
    report::SaveReport(ui::PathBytes(folder), outputBaseName_, InterLines(), charts_);
    ShowSavedIn(folder);
}

bool TForm1::ConfirmTextForWindows1251() {
    const QStringList lines = InterLines();
    // Only the first line with unmappable characters is reported. At most five are named, followed
    // by "…" when there are more; seven missing characters give five names and "…".
    for (int i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> missing =
            platform::CharactersWithoutCp1251(lines[i].toStdString());
        if (missing.empty()) {
            continue;
        }
        QStringList named;
        for (std::size_t k = 0; k < missing.size() && k < 5; ++k) {
            named << QString::fromStdString(missing[k]);
        }
        if (missing.size() > 5) {
            named << QStringLiteral("…");
        }
        const QString text =
            tr("Line %1 of the text holds characters that Windows-1251 cannot hold: "
               "%2. The report would show them as \"?\".")
                .arg(i + 1)
                .arg(named.join(QStringLiteral(" ")));
        // The answer returns at once, so later lines are not checked.
        return dialogs_.AskSaveAnyway(text);
    }
    return true;
}

void TForm1::OpenRecordFile(const QString& path) {
    OpenRecordPath(ui::PathBytes(path));
}

void TForm1::OpenRecordPath(const std::string& path) {
    ShowRecordFile(path);
    TellScoresOutsideTheCharts();
}

void TForm1::ShowRecordFile(const std::string& path) {
    {
        // The scope ends the busy cursor before the fields below are set. If LoadRecordFile
        // throws, nothing after it runs.
        const TBusyCursor busy;
        ShowRecord(record::LoadRecordFile(path));
    }
    // The cursor for Page Down / Page Up restarts at the file just opened.
    recordFile_ = lastOpenedFile_ = recordCursor_ = ui::PathText(path);
    recordPath_ = path;
    RefreshFigures();
}

void TForm1::OpenSample() {
    {
        const TBusyCursor busy;
        ShowRecord(record::LoadSampleRecord());
    }
    // The sample leaves lastOpenedFile_ and recordCursor_ as they were, so Page keys continue from
    // the last real file. An empty recordPath_ leaves no record out of the reference group.
    recordFile_ = QString::fromUtf8(record::kSampleBaseName.data(),
                                    static_cast<qsizetype>(record::kSampleBaseName.size()));
    recordPath_.clear();
    RefreshFigures();
}

void TForm1::TellScoresOutsideTheCharts() {
    QStringList outside;
    // Each element index outside the range adds an entry of the form "name = value (line N)". All
    // entries go into one notice.
    for (const int element : profile::ScoresOutsideCharts(profile_)) {
        const record::TFieldPlace place = record::ProfileFieldPlace(element);
        outside << tr("%1 = %2 (line %3)")
                       .arg(QString::fromStdString(place.Name))
                       .arg(profile_[static_cast<std::size_t>(element)])
                       .arg(place.Line);
    }
    if (!outside.isEmpty()) {
        dialogs_.Inform(
            tr("Scores outside the charts' range %1–%2 cannot be shown as they are: %3.")
                .arg(profile::kChartMinimum)
                .arg(profile::kChartMaximum)
                .arg(outside.join(QStringLiteral(", "))));
    }
}

void TForm1::ShowRecord(const record::TLoadedRecord& record) {
    if (!workBuffer_) {
        // Thrown before anything changes, so a closing window is not refilled.
        throw platform::EAbort(); // the window is closing
    }
    // Everything that can fail has happened: the record is read and parsed.
    *workBuffer_ = record.Lines;
    outputBaseName_ = record.BaseName;
    // The second line is kept as the identification and is also passed to PlotProfile.
    identification_ = (*workBuffer_)[1];
    profile_ = record.Profile;

    QStringList shown;
    for (const std::string& line : *workBuffer_) {
        // The buffer keeps the record's Windows-1251 bytes. Only the shown text is converted to
        // UTF-8.
        shown.append(QString::fromStdString(platform::Cp1251ToUtf8(line)));
    }
    profile::PlotProfile(charts_, profile_, shown[1]);

    // Repaints are suspended while the whole text is replaced.
    meInter->setUpdatesEnabled(false);
    meInter->setPlainText(shown.join(QLatin1Char('\n')));
    meInter->setUpdatesEnabled(true);

    // Read before meInter is shown below, so it is true only for the first record.
    const bool first = !meInter->isVisible();
    hint_->setVisible(false);
    meInter->setVisible(true);
    profile::ShowCharts(charts_);
    // The first record shown puts the focus into the text panel, so that Page
    // Down scrolls it; later records leave the focus where the user put it.
    if (first) {
        meInter->setFocus();
    }
    setWindowTitle(OutputBaseName() + QStringLiteral(" — ") + QString::fromUtf8(kFormCaption));
    // Save, Print and PDF stay disabled until the first record is shown.
    mmSave->setEnabled(true);
    mmPrint->setEnabled(true);
    mmPdf->setEnabled(true);
}

void TForm1::CreateDesktopCommands() {
    ui::KeepOuterBounds(this, kFormBounds);
    ui::LeavePageKeysToEditor(meInter);

    // Window-wide keys with no menu item: the menu bar keeps its items. With
    // Ctrl they work everywhere, also in the text panel.
    const auto addKey = [this](const char* name, Qt::Key key, int step) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        // Each key works both plain and with Ctrl. WindowShortcut lets it fire from any widget in
        // this window.
        action->setShortcuts({QKeySequence(key), QKeySequence(Qt::CTRL | key)});
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, step] { RunCommand([this, step] { OpenNeighbourRecord(step); }); });
    };
    addKey("mmNextRecord", Qt::Key_PageDown, 1);
    addKey("mmPreviousRecord", Qt::Key_PageUp, -1);
}

void TForm1::OpenNeighbourRecord(int step) {
    // Empty until a file is opened. The sample does not set it.
    if (recordCursor_.isEmpty()) {
        return; // nothing opened from a folder yet
    }
    // An empty result means there is no further file in that direction, and the key does nothing.
    const QString next = ui::NeighbourRecordFile(recordCursor_, step);
    if (next.isEmpty()) {
        return;
    }
    // A file that fails to open still counts as reached, so that the next key
    // press moves past it instead of repeating its message.
    recordCursor_ = next;
    OpenRecordFile(next);
}

void TForm1::ShowStatus(const QString& said, const QString& path) {
    if (statusLine_ == nullptr) {
        // Made on first use as a child of the menu bar, which is why StatusText is empty before
        // then.
        statusLine_ = new ui::TStatusLine(menuBar());
        statusLine_->show();
    }
    statusLine_->Show(said, path);
}

void TForm1::ShowSavedIn(const QString& folder) {
    // The "/" marks the path as a folder for ShowStatus, so "/r/Results" becomes "/r/Results/".
    ShowStatus(tr("Saved into %1"), folder + (folder.endsWith(QLatin1Char('/')) ? "" : "/"));
}

void TForm1::ShowWrittenFile(const QString& path) {
    ShowStatus(tr("Wrote %1"), path);
}

QString TForm1::StatusText() const {
    return statusLine_ == nullptr ? QString() : statusLine_->Whole();
}

void TForm1::ShowFigures() {
    if (figuresWindow_ == nullptr) {
        figuresWindow_ = new TFiguresWindow(
            [this](int step) { RunCommand([this, step] { OpenNeighbourRecord(step); }); }, this);
    }
    figuresWindow_->Show(FiguresContent());
    figuresWindow_->show();
    figuresWindow_->raise();
    figuresWindow_->activateWindow();
}

TFiguresContent TForm1::FiguresContent() const {
    TFiguresContent content;
    // Without a record, only the reference group's fields are filled.
    if (HasRecord()) {
        content.Record = OutputBaseName();
        content.Profile = profile_;
    }
    content.ReferenceChosen = reference_->Chosen();
    content.ReferenceReading = reference_->Reading();
    content.ReferenceName = reference_->Source().Name;
    content.NotRead = reference_->NotRead();
    if (const study::TReferenceGroup* group = reference_->Group()) {
        // The group's full count is used first. With a record shown, it is replaced by RefN from
        // the standing.
        content.ReferenceCount = group->Count();
        if (HasRecord()) {
            content.Standing = group->StandingOf(profile_, recordPath_);
            content.ReferenceCount = content.Standing->front().RefN;
        }
    }
    return content;
}

void TForm1::RefreshFigures() {
    // A hidden window is not updated here. ShowFigures refills it when it opens.
    if (figuresWindow_ != nullptr && figuresWindow_->isVisible()) {
        figuresWindow_->Show(FiguresContent());
    }
}

void TForm1::mmReferenceGroupClick() {
    RunCommand([this] {
        const std::string& chosen = reference_->Source().Folder;
        const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Reference group: the folder of its records"),
            chosen.empty() ? group::LastGroupFolder() : ui::DialogStartFolder(chosen));
        if (!folder.isEmpty()) {
            ChooseReferenceFolder(ui::PathBytes(folder));
        }
    });
}

void TForm1::ChooseReferenceFolder(const std::string& folder) {
    // With an empty file list the keeper is handed only the folder and name.
    reference_->Choose({FolderName(folder), folder, {}});
}

void TForm1::UseReferenceRows(const QString& name, const std::string& folder,
                              const std::vector<analysis::TRespondent>& records) {
    TReferenceSource source{name, folder, {}};
    // The file list is built from the rows, and the rows themselves go to the keeper alongside it.
    source.Files.reserve(records.size());
    for (const analysis::TRespondent& record : records) {
        source.Files.push_back(record.File);
    }
    reference_->Use(std::move(source), records);
}

void TForm1::ClearReferenceGroup() {
    // Copied before Clear, so the message names the group that was just cleared.
    const TReferenceSource cleared = reference_->Source();
    reference_->Clear();
    // A keeper with no name and no folder leaves the status line unchanged.
    if (!cleared.Name.isEmpty() || !cleared.Folder.empty()) {
        ShowStatus(tr("Reference group %1 cleared; its records stay in %2")
                       .arg(cleared.Name, QStringLiteral("%1")),
                   FolderText(cleared.Folder));
    }
}

void TForm1::ReferenceChanged() {
    // The Clear item follows whether a group is chosen.
    mmClearReference->setEnabled(reference_->Chosen());
    RefreshFigures();
    // The status line takes its room from the menu bar as laid out: not
    // before the window shows (the group of the last session, read at start).
    if (!reference_->Chosen() || !isVisible()) {
        return;
    }
    const TReferenceSource& source = reference_->Source();
    QString said;
    if (reference_->Reading()) {
        // The same "%1" re-insertion leaves the folder's place for ShowStatus.
        said = tr("Reading the reference group %1 from %2…").arg(source.Name, QStringLiteral("%1"));
    } else if (const study::TReferenceGroup* group = reference_->Group()) {
        const QString n = QString::number(group->Count());
        // The second wording also counts the files that could not be read.
        said = reference_->NotRead().isEmpty()
                   ? tr("Reference group %1, n = %2, from %3")
                         .arg(source.Name, n, QStringLiteral("%1"))
                   : tr("Reference group %1, n = %2, from %3; files not read: %4 (see Figures…)")
                         .arg(source.Name, n, QStringLiteral("%1"),
                              QString::number(reference_->NotRead().size()));
    }
    // `said` stays empty when the keeper is neither reading nor holds a group.
    ShowStatus(said, FolderText(source.Folder));
}

} // namespace app
