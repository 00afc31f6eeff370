/*
 * Holds what the group window's three views show and changes it in the order its commands need.
 * Groups A and B are set independently, and the records they share are looked up once per change.
 * A retest is built from a first session and batches of a second, and it stays pending until
 * FinishRetest turns it into the shown retest, so the earlier result is kept meanwhile.
 */
#include "group/GroupStudy.h"

namespace group {

void TGroupStudy::NewFolder() {
    pending_.reset();
    retested_.reset();
    retestFolder_.clear();
    compared_.reset();
    ShowGroup();
}

void TGroupStudy::SetGroup(int side, study::TGroup group) {
    // at throws std::out_of_range for any side other than 0 or 1.
    groups_.at(side) = std::move(group);
    // Each record's file is looked up here, not each time the window asks.
    shared_ = groups_[0].Records.empty() || groups_[1].Records.empty()
                  ? study::TSharedFiles{}
                  : study::SharedRecords(groups_[0].Records, groups_[1].Records);
}

void TGroupStudy::Compare() {
    compared_ = std::make_unique<study::TComparison>(study::CompareGroups(groups_[0], groups_[1]));
    view_ = TView::Compare;
}

void TGroupStudy::SetGroupLabel(int side, std::string label) {
    if (compared_) {
        (side == 0 ? compared_->A : compared_->B).Label = label;
    }
    groups_.at(side).Label = std::move(label);
}

void TGroupStudy::SetSessionLabel(int session, std::string label) {
    if (retested_) {
        (session == 1 ? retested_->First : retested_->Second).Label = std::move(label);
    }
}

void TGroupStudy::StartRetest(study::TGroup first, std::string folder, std::string secondLabel) {
    pending_ = std::make_unique<TPending>(
        TPending{std::move(first), {std::move(secondLabel), {}}, std::move(folder)});
}

void TGroupStudy::AddToSecondSession(std::vector<analysis::TRespondent>&& records) {
    if (!pending_) {
        return;
    }
    for (analysis::TRespondent& r : records) {
        pending_->Second.Records.push_back(std::move(r));
    }
}

void TGroupStudy::FinishRetest() {
    if (!pending_) {
        return;
    }
    // Taken out first, so RetestPending is false from here on.
    const std::unique_ptr<TPending> pending = std::move(pending_);
    retested_ = std::make_unique<study::TRetest>(
        study::CompareSessions(std::move(pending->First), std::move(pending->Second)));
    retestFolder_ = std::move(pending->Folder);
    // The comparison is dropped on the turn to the retest; Compared is not valid again until the
    // next Compare.
    compared_.reset();
    view_ = TView::Retest;
}

void TGroupStudy::ShowGroup() {
    view_ = TView::Group;
}

} // namespace group
