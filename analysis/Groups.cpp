/*
 * Turns parsed records into respondents and compares two groups or two sessions score by score.
 * MatchingCode trims each code, and IndexesByCode groups record indexes under the trimmed code;
 * RepeatedCodes and PairByCode read those groups to report repeats and to pair session records.
 * CompareAllScores and CompareAllPairs run one comparison per score, then Holm-adjust each kind of
 * p value across the scores as one family.
 */
#include "analysis/Groups.h"

#include "platform/TextEncoding.h"

#include <map>

namespace analysis {
namespace {

// The Holm-adjusted values of one p value per score.
template <class TComparison, class TGet>
std::array<std::optional<double>, record::kProfileSize>
Holm(const std::array<TComparison, record::kProfileSize>& scores, TGet get) {
    // Collects one p value per score so that HolmAdjust treats the scores of one test as a family;
    // the adjusted values come back in the same order and replace the raw ones.
    std::array<std::optional<double>, record::kProfileSize> p;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        p[i] = get(scores[i]);
    }
    const std::vector<std::optional<double>> adjusted = HolmAdjust(p);
    std::copy(adjusted.begin(), adjusted.end(), p.begin());
    return p;
}

// Each code (as MatchingCode reads it) with the indexes of its records, in
// list order; records without a code are left out.
using TCodeIndexes = std::map<std::string, std::vector<std::size_t>>;

// Indexes are appended in increasing order, so each list follows record order, and the map keeps
// the codes in byte order; a code that is blank after trimming counts as none.
TCodeIndexes IndexesByCode(std::span<const TRespondent> records) {
    TCodeIndexes byCode;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string code = MatchingCode(records[i].Id.Code);
        if (!code.empty()) {
            byCode[std::move(code)].push_back(i);
        }
    }
    return byCode;
}

std::vector<double> Column(std::span<const TRespondent> group, std::size_t score) {
    std::vector<double> values;
    values.reserve(group.size());
    for (const TRespondent& r : group) {
        values.push_back(r.Profile[score]);
    }
    return values;
}

} // namespace

TRespondent MakeRespondent(const std::string& file, const record::TRecordLines& lines,
                           const record::TMotivationalProfile& profile) {
    TRespondent r;
    // The second line is the identification, converted from CP1251 to UTF-8; a record with fewer
    // than two lines gets an empty identification.
    r.File = platform::EscapeInvalidUtf8(file);
    r.Identification = lines.size() > 1 ? platform::Cp1251ToUtf8(lines[1]) : std::string();
    r.Id = record::ParseIdentification(r.Identification);
    r.Profile = profile;
    return r;
}

TScoreStatistics StatisticsOf(std::span<const TRespondent> records) {
    TScoreStatistics statistics;
    for (const TRespondent& r : records) {
        statistics.Add(r.Profile);
    }
    return statistics;
}

TGroupComparisons CompareAllScores(std::span<const TRespondent> a, std::span<const TRespondent> b) {
    TGroupComparisons c;
    for (std::size_t i = 0; i < c.Scores.size(); ++i) {
        c.Scores[i] = CompareGroups(Column(a, i), Column(b, i));
    }
    c.WelchPHolm = Holm(c.Scores, [](const TGroupComparison& s) { return s.WelchP; });
    c.MwPHolm = Holm(c.Scores, [](const TGroupComparison& s) { return s.MwP; });
    return c;
}

std::string MatchingCode(std::string_view code) {
    // Strips one blank or one UTF-8 no-break space per turn from either end until neither end has
    // one, so mixed runs go too, while inner spaces stay. For example, no-break space, space,
    // "AB", tab loses the tab, then the no-break space, then the space, leaving "AB".
    static constexpr std::string_view kBlank = " \t";
    static constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    for (;;) {
        if (!code.empty() && kBlank.find(code.front()) != std::string_view::npos) {
            code.remove_prefix(1);
        } else if (!code.empty() && kBlank.find(code.back()) != std::string_view::npos) {
            code.remove_suffix(1);
        } else if (code.starts_with(kNoBreakSpace)) {
            code.remove_prefix(kNoBreakSpace.size());
        } else if (code.ends_with(kNoBreakSpace)) {
            code.remove_suffix(kNoBreakSpace.size());
        } else {
            return std::string(code);
        }
    }
}

std::vector<TRepeatedCode> RepeatedCodes(std::span<const TRespondent> records) {
    std::vector<TRepeatedCode> repeated;
    // The map returned by IndexesByCode lives for the whole loop, so its index lists can be moved
    // out; results come in code order.
    for (auto& [code, indexes] : IndexesByCode(records)) {
        if (indexes.size() > 1) {
            repeated.push_back({code, std::move(indexes)});
        }
    }
    return repeated;
}

TPairing PairByCode(std::span<const TRespondent> first, std::span<const TRespondent> second) {
    const std::array<std::span<const TRespondent>, 2> sessions = {first, second};
    const std::array<TCodeIndexes, 2> byCode = {IndexesByCode(first), IndexesByCode(second)};
    TPairing pairing;
    // Sessions are numbered 1 and 2 in the reports.
    for (std::size_t s = 0; s < 2; ++s) {
        for (const auto& [code, indexes] : byCode[s]) {
            if (indexes.size() > 1) {
                pairing.Duplicates.push_back({static_cast<int>(s + 1), code, indexes});
            }
        }
    }
    // The records with `code` in session `s` (none for the empty code).
    static const std::vector<std::size_t> kNone;
    // kNone is static, so the reference returned for a missing code stays valid after the lambda
    // returns.
    const auto withCode = [&byCode](std::size_t s,
                                    const std::string& code) -> const std::vector<std::size_t>& {
        const auto it = byCode[s].find(code);
        return it == byCode[s].end() ? kNone : it->second;
    };
    // A pair forms only when the code occurs exactly once in each session, and pairs follow the
    // first session's record order. The empty code is never a key, so it never pairs.
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string code = MatchingCode(first[i].Id.Code);
        const std::vector<std::size_t>& theirs = withCode(1, code);
        if (withCode(0, code).size() == 1 && theirs.size() == 1) {
            pairing.Pairs.push_back({i, theirs.front()});
        }
    }
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t i = 0; i < sessions[s].size(); ++i) {
            const std::string code = MatchingCode(sessions[s][i].Id.Code);
            const std::vector<std::size_t>& mine = withCode(s, code);
            const std::vector<std::size_t>& theirs = withCode(1 - s, code);
            // The checks run in this order, so a record gets only the first reason that fits; a
            // record whose code occurs once in each session is paired and gets no entry.
            if (code.empty()) {
                pairing.Unpaired.push_back(
                    {static_cast<int>(s + 1), i, TPairing::TReason::NoCode, {}});
            } else if (mine.size() > 1) {
                std::vector<std::size_t> others = mine;
                // Removing the record's own index leaves the other records that share its code.
                std::erase(others, i);
                pairing.Unpaired.push_back({static_cast<int>(s + 1), i,
                                            TPairing::TReason::CodeRepeated, std::move(others)});
            } else if (theirs.size() > 1) {
                pairing.Unpaired.push_back(
                    {static_cast<int>(s + 1), i, TPairing::TReason::PartnerCodeRepeated, theirs});
            } else if (theirs.empty()) {
                pairing.Unpaired.push_back(
                    {static_cast<int>(s + 1), i, TPairing::TReason::NoPartner, {}});
            }
        }
    }
    return pairing;
}

TPairedComparisons CompareAllPairs(std::span<const TRespondent> first,
                                   std::span<const TRespondent> second, const TPairing& pairing) {
    TPairedComparisons c;
    // The buffers are reused for every score and overwritten in full each time; their equal sizes
    // keep ComparePaired from throwing. The pairs must index into these same two spans.
    std::vector<double> one(pairing.Pairs.size());
    std::vector<double> two(pairing.Pairs.size());
    for (std::size_t i = 0; i < c.Scores.size(); ++i) {
        for (std::size_t p = 0; p < pairing.Pairs.size(); ++p) {
            one[p] = first[pairing.Pairs[p].First].Profile[i];
            two[p] = second[pairing.Pairs[p].Second].Profile[i];
        }
        c.Scores[i] = ComparePaired(one, two);
    }
    c.PHolm = Holm(c.Scores, [](const TPairedComparison& s) { return s.P; });
    c.WilcoxonPHolm = Holm(c.Scores, [](const TPairedComparison& s) { return s.WilcoxonP; });
    return c;
}

} // namespace analysis
