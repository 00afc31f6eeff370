/*
 * Keeps a group study's current view and its results. Compare fills group comparisons and
 * per-group means from a_ and b_. A retest is collected through StartRetest, then any number of
 * AddToSecondSession batches, then FinishRetest, which pairs records by code. Each result resets
 * the other, so compared_ and retested_ are never both set; ShowGroup clears both.
 */
#include "app/GroupStudy.h"

namespace app {

void TGroupStudy::Reset() {
    a_.clear();
    b_.clear();
    ShowGroup();
}

void TGroupStudy::Compare() {
    compared_ = std::make_unique<analysis::TGroupComparisons>(analysis::CompareAllScores(a_, b_));
    retested_.reset();
    means_ = {analysis::StatisticsOf(a_).Means(), analysis::StatisticsOf(b_).Means()};
    view_ = TView::Compare;
}

void TGroupStudy::StartRetest(std::vector<analysis::TRespondent> first, std::string folder) {
    first_ = std::move(first);
    second_.clear();
    retestFolder_ = std::move(folder);
}

void TGroupStudy::AddToSecondSession(std::vector<analysis::TRespondent>&& records) {
    for (analysis::TRespondent& r : records) {
        second_.push_back(std::move(r));
    }
}

void TGroupStudy::FinishRetest() {
    pairing_ = analysis::PairByCode(first_, second_);
    retested_ = std::make_unique<analysis::TPairedComparisons>(
        analysis::CompareAllPairs(first_, second_, pairing_));
    compared_.reset();
    analysis::TScoreStatistics first;
    analysis::TScoreStatistics second;
    // Means use only paired records, so records left unpaired in either session do not count.
    for (const analysis::TPairing::TPair& pair : pairing_.Pairs) {
        first.Add(first_[pair.First].Profile);
        second.Add(second_[pair.Second].Profile);
    }
    means_ = {first.Means(), second.Means()};
    view_ = TView::Retest;
}

void TGroupStudy::ShowGroup() {
    view_ = TView::Group;
    compared_.reset();
    retested_.reset();
}

} // namespace app
