/*
 * Keeps the reference group choice and its records. Choose and Restore read the records on a
 * worker thread, Use builds the group at once from records already in memory, and Clear drops the
 * choice; Choose and Use write it to the program settings, Clear removes it there, and Restore
 * takes it back from them. Each of them first calls Stop, which cancels and joins any reading and
 * moves generation_ on. A reading's queued Read signal therefore reaches TakeRead only while no
 * later change has happened. TakeRead installs the group, lists the files not read and emits
 * Changed.
 */
#include "app/ReferenceGroup.h"

#include "ui/Folders.h"
#include "ui/PathText.h"

#include <QSettings>
#include <QThread>

#include <chrono>
#include <exception>
#include <iterator>
#include <utility>

namespace app {
namespace {

// Restore takes a missing name key for no saved choice; Clear removes all three keys.
const QString kNameKey = QStringLiteral("reference/name");
const QString kFolderKey = QStringLiteral("reference/folder");
const QString kFilesKey = QStringLiteral("reference/files");

// The group is of use only whole: the reading hands it over once, at the end.
constexpr std::chrono::milliseconds kOneBatch = std::chrono::milliseconds::max();

// Reads the records `source` names and makes the group of them. Runs on the
// reading thread; a failure of the whole reading (memory) is one line too.
TReferenceRead ReadGroup(const TReferenceSource& source, const std::atomic<bool>& cancel) {
    TReferenceRead read;
    std::vector<analysis::TRespondent> records;
    // Records and failures are moved into local vectors, batch by batch; the group is built from
    // them only after the reading call returns.
    const study::TDeliver collect = [&records, &read](study::TReadBatch&& batch) {
        std::move(batch.Records.begin(), batch.Records.end(), std::back_inserter(records));
        std::move(batch.Failures.begin(), batch.Failures.end(), std::back_inserter(read.Failures));
    };
    try {
        // With no file list, the reading covers the folder.
        if (source.Files.empty()) {
            study::ReadRecordFolder(source.Folder, cancel, kOneBatch, collect);
        } else {
            study::ReadRecordFiles(source.Files, cancel, kOneBatch, collect);
        }
        read.Group =
            std::make_shared<const study::TReferenceGroup>(source.Name.toStdString(), records);
    } catch (const std::exception& e) {
        // After a throw Group stays null, but the failures gathered so far are kept, plus one line
        // for the folder; TakeRead then puts an empty group in its place.
        read.Failures.push_back({source.Folder, e.what()});
    }
    return read;
}

} // namespace

TReferenceKeeper::TReferenceKeeper(QObject* parent) : QObject(parent) {
    // Queued because Read is emitted on the reading thread: this way TakeRead runs on the keeper's
    // own thread.
    connect(this, &TReferenceKeeper::Read, this, &TReferenceKeeper::TakeRead, Qt::QueuedConnection);
}

TReferenceKeeper::~TReferenceKeeper() {
    // The reading thread's lambda captures this, so the thread must be joined before the members
    // go.
    Stop();
}

void TReferenceKeeper::Stop() {
    if (cancel_) {
        cancel_->store(true);
    }
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    // What the stopped reading sent and is still queued is dropped.
    ++generation_;
    reading_ = false;
}

void TReferenceKeeper::Choose(TReferenceSource source) {
    Stop();
    source_ = std::move(source);
    chosen_ = true;
    // Group() returns null until TakeRead installs the read group.
    group_.reset();
    notRead_.clear();
    Save();
    StartReading();
    emit Changed();
}

void TReferenceKeeper::Use(TReferenceSource source,
                           std::span<const analysis::TRespondent> records) {
    Stop();
    source_ = std::move(source);
    chosen_ = true;
    // No thread is started here; Stop has already moved the generation on, so a late Read from an
    // earlier reading is dropped.
    group_ = std::make_shared<const study::TReferenceGroup>(source_.Name.toStdString(), records);
    notRead_.clear();
    Save();
    emit Changed();
}

void TReferenceKeeper::Clear() {
    Stop();
    source_ = {};
    chosen_ = false;
    group_.reset();
    notRead_.clear();
    QSettings settings = ui::ProgramSettings();
    settings.remove(kNameKey);
    settings.remove(kFolderKey);
    settings.remove(kFilesKey);
    emit Changed();
}

void TReferenceKeeper::Restore() {
    const QSettings settings = ui::ProgramSettings();
    // With nothing saved, nothing changes and Changed is not emitted.
    if (!settings.contains(kNameKey)) {
        return;
    }
    Stop();
    source_.Name = settings.value(kNameKey).toString();
    source_.Folder = ui::PathBytes(settings.value(kFolderKey).toString());
    source_.Files.clear();
    for (const QString& file : settings.value(kFilesKey).toStringList()) {
        source_.Files.push_back(ui::PathBytes(file));
    }
    chosen_ = true;
    group_.reset();
    notRead_.clear();
    StartReading();
    emit Changed();
}

void TReferenceKeeper::Save() const {
    QStringList files;
    files.reserve(static_cast<qsizetype>(source_.Files.size()));
    for (const std::string& file : source_.Files) {
        files << ui::PathText(file);
    }
    QSettings settings = ui::ProgramSettings();
    settings.setValue(kNameKey, source_.Name);
    settings.setValue(kFolderKey, ui::PathText(source_.Folder));
    settings.setValue(kFilesKey, files);
}

void TReferenceKeeper::StartReading() {
    Stop();
    // This is taken after this call's own Stop. For example, Choose moves generation_ from 3 to 4
    // and StartReading's Stop moves it to 5, so this reading carries 5. Any change before it ends
    // moves generation_ past 5, and its result is then dropped.
    const unsigned generation = generation_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    reading_ = true;
    // The end goes to this object's thread as a queued signal; the destructor
    // waits for the thread, so the object outlives the emission.
    thread_.reset(QThread::create([this, generation, source = source_, cancel = cancel_] {
        emit Read(generation, std::make_shared<TReferenceRead>(ReadGroup(source, *cancel)));
    }));
    thread_->start();
}

void TReferenceKeeper::TakeRead(unsigned generation, const std::shared_ptr<TReferenceRead>& read) {
    // The result of a reading that was stopped or replaced.
    if (generation != generation_) {
        return;
    }
    reading_ = false;
    // A null group becomes an empty group under the chosen name, so Group() is non-null once a
    // reading has ended.
    group_ = read->Group
                 ? read->Group
                 : std::make_shared<const study::TReferenceGroup>(
                       source_.Name.toStdString(), std::span<const analysis::TRespondent>());
    SetNotRead(read->Failures);
    emit Changed();
}

void TReferenceKeeper::SetNotRead(const std::vector<study::TReadFailure>& failures) {
    notRead_.clear();
    for (const study::TReadFailure& failure : failures) {
        notRead_ << ui::PathText(failure.File) + QStringLiteral(": ") +
                        QString::fromStdString(failure.Message);
    }
}

} // namespace app
