// The reference group the main window reads one respondent against: chosen as
// a folder of records or as the rows a group window shows, read off the GUI
// thread, and kept in the settings so that the next start reads it again.
#pragma once

#include "analysis/Groups.h"
#include "study/ReadRecords.h"
#include "study/ReferenceGroup.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QThread;

namespace app {

// Where a reference group's records come from.
struct TReferenceSource {
    QString Name;
    // The folder read; for rows of a group window, that window's folder,
    // which the status line offers to open.
    std::string Folder;
    // The rows' record files, the system's bytes; empty: every record of
    // Folder and below.
    std::vector<std::string> Files;

    bool operator==(const TReferenceSource&) const = default;
};

// The group made of what a reading delivered: the records read and one line
// per file not read. Passed from the reading thread whole.
struct TReferenceRead {
    std::shared_ptr<const study::TReferenceGroup> Group;
    std::vector<study::TReadFailure> Failures;
};

class TReferenceKeeper : public QObject {
    Q_OBJECT

public:
    explicit TReferenceKeeper(QObject* parent = nullptr);
    // Cancels a reading under way and waits for its thread.
    ~TReferenceKeeper() override;
    TReferenceKeeper(const TReferenceKeeper&) = delete;
    TReferenceKeeper& operator=(const TReferenceKeeper&) = delete;

    // Keeps `source` as the choice and reads its records in the background;
    // the group shown before goes at once.
    void Choose(TReferenceSource source);
    // Records read already (a group window's rows): the group is made at
    // once, and the choice keeps their files for the next start.
    void Use(TReferenceSource source, std::span<const analysis::TRespondent> records);
    // No reference group from now on, also at the next start.
    void Clear();
    // Reads again the choice the settings keep, if any.
    void Restore();

    bool Chosen() const { return chosen_; }
    bool Reading() const { return reading_; }
    const TReferenceSource& Source() const { return source_; }
    // The group, once read; null while none is chosen or it is being read.
    const study::TReferenceGroup* Group() const { return group_.get(); }
    // "FILE: REASON" for each file of the group not read, as the group
    // window lists them.
    const QStringList& NotRead() const { return notRead_; }

signals:
    // A group was chosen, read or cleared.
    void Changed();
    // Emitted on the reading thread, taken on this object's thread.
    void Read(unsigned generation, std::shared_ptr<app::TReferenceRead> read);

private:
    void StartReading();
    void Stop();
    void TakeRead(unsigned generation, const std::shared_ptr<TReferenceRead>& read);
    void SetNotRead(const std::vector<study::TReadFailure>& failures);
    void Save() const;

    TReferenceSource source_;
    bool chosen_ = false;
    bool reading_ = false;
    std::shared_ptr<const study::TReferenceGroup> group_;
    QStringList notRead_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    unsigned generation_ = 0; // the reading whose end is taken
};

} // namespace app
