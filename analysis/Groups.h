// Groups of respondents as the statistics see them: what a table row needs of
// each record, the comparison of two groups and of two sessions score by
// score (with Holm's adjustment over the 32 scores), and the pairing of two
// sessions by the respondent's code.
#pragma once

#include "analysis/Compare.h"
#include "analysis/Descriptive.h"
#include "record/Identification.h"
#include "record/Record.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

// One record as the tables show it.
struct TRespondent {
    std::string File;           // the record's path as named, as UTF-8 (EscapeInvalidUtf8)
    std::string Identification; // the record's second line, as UTF-8
    record::TIdentification Id;
    record::TMotivationalProfile Profile{};
};

TRespondent MakeRespondent(const std::string& file, const record::TRecordLines& lines,
                           const record::TMotivationalProfile& profile);

// The descriptive figures of the records' scores.
TScoreStatistics StatisticsOf(std::span<const TRespondent> records);

// Every score's two-group comparison, and the Holm-adjusted p values of each
// test over the scores whose p value is defined.
struct TGroupComparisons {
    std::array<TGroupComparison, record::kProfileSize> Scores;
    std::array<std::optional<double>, record::kProfileSize> WelchPHolm, MwPHolm;
};
TGroupComparisons CompareAllScores(std::span<const TRespondent> a, std::span<const TRespondent> b);

// A code as records are matched by it: without the blanks around it (spaces,
// tabs, no-break spaces), which no one sees in a table. Case and leading zeros
// stay: a code is an identifier, not a number.
std::string MatchingCode(std::string_view code);

// The codes (as MatchingCode reads them) found more than once among
// `records`, in code order, each with the indexes of its records in list
// order. Records without a code are none of them.
struct TRepeatedCode {
    std::string Code;
    std::vector<std::size_t> Indexes;
};
std::vector<TRepeatedCode> RepeatedCodes(std::span<const TRespondent> records);

// Two sessions' records paired by code (MatchingCode): indexes into each
// session's list.
struct TPairing {
    struct TPair {
        std::size_t First;
        std::size_t Second;
    };
    std::vector<TPair> Pairs; // in the first session's order
    // Why a record has no pair.
    enum class TReason {
        NoCode,              // its record has no code
        NoPartner,           // the other session lacks the code
        CodeRepeated,        // its own session has the code more than once
        PartnerCodeRepeated, // the other session has the code more than once
    };
    struct TUnpaired {
        int Session; // 1 or 2
        std::size_t Index;
        TReason Reason = TReason::NoPartner;
        // The other records with the code: of the same session for
        // CodeRepeated, of the other session for PartnerCodeRepeated.
        std::vector<std::size_t> Namesakes;
    };
    // Every record left without a pair, with the reason; in session order,
    // then list order.
    std::vector<TUnpaired> Unpaired;
    // A code found more than once within one session: all its records are
    // left out, and the other session's record with that code is unpaired.
    struct TDuplicate {
        int Session;
        std::string Code;
        std::vector<std::size_t> Indexes;
    };
    std::vector<TDuplicate> Duplicates;
};
TPairing PairByCode(std::span<const TRespondent> first, std::span<const TRespondent> second);

struct TPairedComparisons {
    std::array<TPairedComparison, record::kProfileSize> Scores;
    std::array<std::optional<double>, record::kProfileSize> PHolm, WilcoxonPHolm;
};
TPairedComparisons CompareAllPairs(std::span<const TRespondent> first,
                                   std::span<const TRespondent> second, const TPairing& pairing);

} // namespace analysis
