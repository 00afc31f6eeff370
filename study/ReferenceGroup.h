// A local reference group: records a psychologist chose to read one
// respondent's scores against. It is named by the user (by default the
// folder's name) and shown with its n and "not norms" wherever standing is.
#pragma once

#include "analysis/Groups.h"
#include "analysis/Standing.h"
#include "platform/FileIdentity.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace study {

// Below this many records a place that shows standing says the group is small.
inline constexpr std::size_t kSmallReferenceGroup = 50;

class TReferenceGroup {
public:
    TReferenceGroup() = default;
    // Each member's file is looked up once here, so that a respondent's own
    // record is recognised however its file is named.
    TReferenceGroup(std::string name, std::span<const analysis::TRespondent> members);

    const std::string& Name() const { return name_; }
    std::size_t Count() const { return values_.Count(); }

    // The member whose record is the file `file` names, if any: the same
    // file, not the same code.
    std::optional<std::size_t> MemberOf(const std::string& file) const;

    // The standing of a respondent's scores; its own record (`file`, empty
    // for a record with no file), when it is a member, is left out.
    analysis::TStanding StandingOf(const record::TMotivationalProfile& profile,
                                   const std::string& file) const;
    // The same with the respondent's own record already looked up: `member`
    // as MemberOf gave it. For a run that asks once per record and works the
    // standing out later.
    analysis::TStanding StandingOf(const record::TMotivationalProfile& profile,
                                   std::optional<std::size_t> member) const;

    // Each score's SD over the whole group (divisor n − 1); unset below two
    // members.
    std::array<std::optional<double>, record::kProfileSize> Sds() const;

private:
    std::string name_;
    analysis::TReferenceValues values_;
    std::map<platform::TFileIdentity, std::size_t> files_;
};

// "local group: NAME, n = N — not norms", with ", a small group" below
// kSmallReferenceGroup records; in English, or in Russian for the pages.
std::string ReferenceNote(const std::string& name, std::size_t n);
std::string ReferenceNoteRussian(const std::string& name, std::size_t n);

} // namespace study
