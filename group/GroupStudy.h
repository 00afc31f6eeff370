// What the group window compares: groups A and B of its records, or two
// sessions paired by code, and which of its three views it shows. No widgets:
// the window shows what this holds.
#pragma once

#include "analysis/Groups.h"
#include "profile/ProfileModels.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace group {

class TGroupStudy {
public:
    enum class TView { Group, Compare, Retest };

    // A new folder: no groups and no sessions, the group's own view.
    void Reset();

    void SetA(std::vector<analysis::TRespondent> records) { a_ = std::move(records); }
    void SetB(std::vector<analysis::TRespondent> records) { b_ = std::move(records); }
    std::size_t SizeA() const { return a_.size(); }
    std::size_t SizeB() const { return b_.size(); }
    bool CanCompare() const { return !a_.empty() && !b_.empty(); }
    // A record that is in both A and B (the first of A's), or null. Groups
    // that share one are not independent: Compare is refused.
    const analysis::TRespondent* SharedRecord() const;
    // Compares A and B, which CanCompare, and turns to the comparison.
    void Compare();

    // The first session, and the folder the second is read from. Until
    // FinishRetest, the retest shown before (its sessions, folder and
    // figures) stays as it was.
    void StartRetest(std::vector<analysis::TRespondent> first, std::string folder);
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
    const analysis::TGroupComparisons& Compared() const { return *compared_; }
    // The retest shown: valid in the Retest view.
    const analysis::TPairedComparisons& Retested() const { return *retested_; }
    const analysis::TPairing& Pairing() const { return pairing_; }
    const std::string& RetestFolder() const { return retest_.Folder; }
    // The two mean profiles compared: of A and B, or of the paired records of
    // the first and second session.
    const std::pair<profile::TMeanProfile, profile::TMeanProfile>& Means() const { return means_; }

private:
    struct TSessions {
        std::vector<analysis::TRespondent> First, Second;
        std::string Folder; // the second session's
    };

    std::vector<analysis::TRespondent> a_, b_;
    TSessions retest_;                   // the retest shown
    std::unique_ptr<TSessions> pending_; // the retest being read
    TView view_ = TView::Group;
    std::unique_ptr<analysis::TGroupComparisons> compared_;
    std::unique_ptr<analysis::TPairedComparisons> retested_;
    analysis::TPairing pairing_;
    std::pair<profile::TMeanProfile, profile::TMeanProfile> means_{};
};

} // namespace group
