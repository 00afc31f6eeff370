/*
 * Builds a reference group from respondents. Their profiles are copied into reference values, and
 * each member's file is indexed by its file identity, so that a respondent's own record can be
 * found and left out when standing is worked out. Both StandingOf overloads end in the same
 * reference-value call, and the one taking a file looks the member up first. The file also formats
 * the English and Russian notes that give the group's name, n and small-group warning.
 */
#include "study/ReferenceGroup.h"

#include <utility>
#include <vector>

namespace study {
namespace {

std::vector<record::TMotivationalProfile>
ProfilesOf(std::span<const analysis::TRespondent> members) {
    // The order is kept, so a profile's index in the values is its respondent's index in members,
    // which the indices in files_ rely on.
    std::vector<record::TMotivationalProfile> profiles;
    profiles.reserve(members.size());
    for (const analysis::TRespondent& member : members) {
        profiles.push_back(member.Profile);
    }
    return profiles;
}

} // namespace

TReferenceGroup::TReferenceGroup(std::string name, std::span<const analysis::TRespondent> members)
    : name_(std::move(name)), values_(ProfilesOf(members)) {
    for (std::size_t i = 0; i < members.size(); ++i) {
        // A member whose file cannot be identified stays out of the map and so is never recognised
        // as the respondent's own record; for two members with one identity, emplace keeps the
        // first index.
        if (const auto identity = platform::FileIdentity(members[i].File)) {
            files_.emplace(*identity, i);
        }
    }
}

std::optional<std::size_t> TReferenceGroup::MemberOf(const std::string& file) const {
    // An empty name or a group with no indexed files returns at once, without looking the file up.
    if (file.empty() || files_.empty()) {
        return std::nullopt;
    }
    const auto identity = platform::FileIdentity(file);
    const auto it = identity ? files_.find(*identity) : files_.end();
    return it == files_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

analysis::TStanding TReferenceGroup::StandingOf(const record::TMotivationalProfile& profile,
                                                const std::string& file) const {
    return values_.StandingOf(profile, MemberOf(file));
}

analysis::TStanding TReferenceGroup::StandingOf(const record::TMotivationalProfile& profile,
                                                std::optional<std::size_t> member) const {
    return values_.StandingOf(profile, member);
}

std::array<std::optional<double>, record::kProfileSize> TReferenceGroup::Sds() const {
    std::array<std::optional<double>, record::kProfileSize> sds;
    // Each SD is read off the RefSd of a standing worked out for the first member's profile; an
    // empty group leaves every entry unset.
    if (values_.Count() > 0) {
        const analysis::TStanding standing = values_.StandingOf(values_.Member(0));
        for (std::size_t i = 0; i < sds.size(); ++i) {
            sds[i] = standing[i].RefSd;
        }
    }
    return sds;
}

std::string ReferenceNote(const std::string& name, std::size_t n) {
    // "teachers" with n = 30 gives "local group: teachers, n = 30 — not norms, a small group";
    // from 50 records up the last part is dropped.
    return "local group: " + name + ", n = " + std::to_string(n) + " — not norms" +
           (n < kSmallReferenceGroup ? ", a small group" : "");
}

std::string ReferenceNoteRussian(const std::string& name, std::size_t n) {
    return "локальная группа: " + name + ", n = " + std::to_string(n) + " — не нормы" +
           (n < kSmallReferenceGroup ? ", малая группа" : "");
}

} // namespace study
