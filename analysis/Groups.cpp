#include "analysis/Groups.h"

#include "platform/TextEncoding.h"

#include <map>

namespace analysis {
namespace {

// The Holm-adjusted values of one p value per score.
template <class TComparison, class TGet>
std::array<std::optional<double>, record::kProfileSize>
Holm(const std::array<TComparison, record::kProfileSize>& scores, TGet get) {
    std::array<std::optional<double>, record::kProfileSize> p;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        p[i] = get(scores[i]);
    }
    const std::vector<std::optional<double>> adjusted = HolmAdjust(p);
    std::copy(adjusted.begin(), adjusted.end(), p.begin());
    return p;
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

TPairing PairByCode(std::span<const TRespondent> first, std::span<const TRespondent> second) {
    const std::array<std::span<const TRespondent>, 2> sessions = {first, second};
    // Code -> the indexes of the records with it, per session.
    std::array<std::map<std::string, std::vector<std::size_t>>, 2> byCode;
    std::array<std::vector<bool>, 2> paired = {std::vector<bool>(first.size()),
                                               std::vector<bool>(second.size())};
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t i = 0; i < sessions[s].size(); ++i) {
            if (!sessions[s][i].Id.Code.empty()) {
                byCode[s][sessions[s][i].Id.Code].push_back(i);
            }
        }
    }
    TPairing pairing;
    for (std::size_t s = 0; s < 2; ++s) {
        for (const auto& [code, indexes] : byCode[s]) {
            if (indexes.size() > 1) {
                pairing.Duplicates.push_back({static_cast<int>(s + 1), code, indexes});
            }
        }
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string& code = first[i].Id.Code;
        if (code.empty() || byCode[0][code].size() != 1) {
            continue;
        }
        const auto other = byCode[1].find(code);
        if (other != byCode[1].end() && other->second.size() == 1) {
            pairing.Pairs.push_back({i, other->second.front()});
            paired[0][i] = true;
            paired[1][other->second.front()] = true;
        }
    }
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t i = 0; i < sessions[s].size(); ++i) {
            const std::string& code = sessions[s][i].Id.Code;
            const bool duplicated = !code.empty() && byCode[s][code].size() > 1;
            if (!paired[s][i] && !duplicated) {
                pairing.Unpaired.push_back({static_cast<int>(s + 1), i});
            }
        }
    }
    return pairing;
}

TPairedComparisons CompareAllPairs(std::span<const TRespondent> first,
                                   std::span<const TRespondent> second, const TPairing& pairing) {
    TPairedComparisons c;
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
