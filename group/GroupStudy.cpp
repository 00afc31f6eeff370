#include "group/GroupStudy.h"

#include <set>
#include <string_view>

namespace group {

void TGroupStudy::Reset() {
    a_.clear();
    b_.clear();
    pending_.reset();
    ShowGroup();
}

// The window's records all come from one reading of one folder: the same
// record is the same file as named there.
const analysis::TRespondent* TGroupStudy::SharedRecord() const {
    std::set<std::string_view> inB;
    for (const analysis::TRespondent& r : b_) {
        inB.insert(r.File);
    }
    for (const analysis::TRespondent& r : a_) {
        if (inB.contains(r.File)) {
            return &r;
        }
    }
    return nullptr;
}

void TGroupStudy::Compare() {
    compared_ = std::make_unique<analysis::TGroupComparisons>(analysis::CompareAllScores(a_, b_));
    retested_.reset();
    means_ = {analysis::StatisticsOf(a_).Means(), analysis::StatisticsOf(b_).Means()};
    view_ = TView::Compare;
}

void TGroupStudy::StartRetest(std::vector<analysis::TRespondent> first, std::string folder) {
    pending_ = std::make_unique<TSessions>(TSessions{std::move(first), {}, std::move(folder)});
}

void TGroupStudy::AddToSecondSession(std::vector<analysis::TRespondent>&& records) {
    if (!pending_) {
        return;
    }
    for (analysis::TRespondent& r : records) {
        pending_->Second.push_back(std::move(r));
    }
}

void TGroupStudy::FinishRetest() {
    if (!pending_) {
        return;
    }
    retest_ = std::move(*pending_);
    pending_.reset();
    pairing_ = analysis::PairByCode(retest_.First, retest_.Second);
    retested_ = std::make_unique<analysis::TPairedComparisons>(
        analysis::CompareAllPairs(retest_.First, retest_.Second, pairing_));
    compared_.reset();
    analysis::TScoreStatistics first;
    analysis::TScoreStatistics second;
    for (const analysis::TPairing::TPair& pair : pairing_.Pairs) {
        first.Add(retest_.First[pair.First].Profile);
        second.Add(retest_.Second[pair.Second].Profile);
    }
    means_ = {first.Means(), second.Means()};
    view_ = TView::Retest;
}

void TGroupStudy::ShowGroup() {
    view_ = TView::Group;
    compared_.reset();
    retested_.reset();
}

} // namespace group
