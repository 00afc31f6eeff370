// What the group window compares: groups A and B, each with its label, or
// two sessions paired by code, and which of its three views it shows. No
// widgets: the window shows what this holds, and the study (study/) does
// the comparing, as it does for milman-report.
#pragma once

#include "study/Study.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace group {

class TGroupStudy {
public:
    enum class TView { Group, Compare, Retest };

    // A new folder: no sessions, the group's own view; groups A and B stay.
    void NewFolder();

    // Group A (side 0) or B (side 1).
    void SetGroup(int side, study::TGroup group);
    const study::TGroup& Group(int side) const { return groups_.at(side); }
    std::size_t SizeA() const { return groups_[0].Records.size(); }
    std::size_t SizeB() const { return groups_[1].Records.size(); }
    bool CanCompare() const { return SizeA() > 0 && SizeB() > 0; }
    // The records that are in both A and B, as found when either was last
    // set. Groups that share one are not independent: Compare is refused.
    const study::TSharedFiles& Shared() const { return shared_; }
    // Compares A and B, which CanCompare, and turns to the comparison.
    void Compare();

    // A group's label (side 0 or 1); the comparison shown takes it too.
    void SetGroupLabel(int side, std::string label);
    // A session's label (1 or 2) of the retest shown.
    void SetSessionLabel(int session, std::string label);

    // The first session, and the folder the second is read from, labelled.
    // Until FinishRetest, the retest shown before stays as it was.
    void StartRetest(study::TGroup first, std::string folder, std::string secondLabel);
    void AddToSecondSession(std::vector<analysis::TRespondent>&& records);
    // A retest started and neither finished nor dropped.
    bool RetestPending() const { return pending_ != nullptr; }
    // Pairs the two sessions of the retest pending by code, compares the
    // pairs and turns to them; nothing without a retest pending.
    void FinishRetest();
    // Drops the retest pending: what was shown before stays.
    void CancelRetest() { pending_.reset(); }

    // Back to the group's own view.
    void ShowGroup();

    TView View() const { return view_; }
    // The comparison shown: valid in the Compare view.
    const study::TComparison& Compared() const { return *compared_; }
    // The retest last made, shown in the Retest view; null before one.
    const study::TRetest* Retested() const { return retested_.get(); }
    const std::string& RetestFolder() const { return retestFolder_; }

private:
    struct TPending {
        study::TGroup First, Second;
        std::string Folder; // the second session's
    };

    std::array<study::TGroup, 2> groups_;
    study::TSharedFiles shared_;        // of groups_, looked up once per change
    std::unique_ptr<TPending> pending_; // the retest being read
    TView view_ = TView::Group;
    std::unique_ptr<study::TComparison> compared_;
    std::unique_ptr<study::TRetest> retested_;
    std::string retestFolder_;
};

} // namespace group
