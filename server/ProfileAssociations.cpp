/*
 * Plans the pairs of the profile associations from instance arrays passed in, and never looks the
 * instances up itself. Entries are checked by exact meta-class before any cast, so a null or
 * foreign entry is skipped instead of being misread. planConformance first finds the SMI-S
 * profile. It then pairs profiles with the host or object manager according to
 * ServerManager::conformanceOf, and finally pairs SMI-S with the other profiles and the
 * sub-profiles. planRequirements pairs each profile with the sub-profiles that ServerManager lists
 * for its InstanceID. Both functions only append to the caller's vector, which they never clear.
 */
#include "server/ProfileAssociations.h"

#include "framework/Log.h"
#include "schema/generated/TAVRIN_RegisteredProfile.h"
#include "schema/generated/TAVRIN_RegisteredSubProfile.h"
#include "server/ServerManager.h"

namespace CPTA {

namespace {

// Element i as a C; null when it is of another class.
template <class C>
const C* elementAt(const Array<Instance*>& instances, size_t i) {
    // Compares meta-class pointers, so only an instance whose meta_class is exactly C's passes;
    // only then is the static_cast done.
    const Instance* instance = instances[i];
    return instance != nullptr && instance->meta_class == &C::static_meta_class
               ? static_cast<const C*>(instance)
               : nullptr;
}

const TAVRIN_RegisteredProfile* profileAt(const Array<Instance*>& profiles, size_t i) {
    return elementAt<TAVRIN_RegisteredProfile>(profiles, i);
}

// A null name never matches. Otherwise case is ignored, so "smi-s" matches "SMI-S".
bool named(const Property<String>& name, const char* text) {
    return !name.null && name.value.equali(text);
}

// A profile without an InstanceID gets NONE, so it is paired with neither the host nor the object
// manager.
Conformance conformance(const TAVRIN_RegisteredProfile* profile) {
    return profile->InstanceID.null ? Conformance::NONE
                                    : ServerManager::conformanceOf(profile->InstanceID.value);
}

}  // namespace

bool planConformance(const Array<Instance*>& profiles, const Array<Instance*>& subProfiles,
                     const Instance* system, const Instance* manager,
                     std::vector<Profile_Pair>& pairs) {
    if (profiles.size() == 0) {
        TVRN_LOG(LL_ERR, "Error: No instances of RegisteredProfile class returned.");
        return false;
    }
    const TAVRIN_RegisteredProfile* smis = nullptr;
    // Stops at the first profile named SMI-S. Any later one is also excluded from the SMI-S
    // pairing in the third pass, so only the first is used.
    for (size_t i = 0; i < profiles.size() && smis == nullptr; i++)
        if (const TAVRIN_RegisteredProfile* profile = profileAt(profiles, i))
            if (named(profile->RegisteredName, "SMI-S"))
                smis = profile;
    if (smis == nullptr) {
        TVRN_LOG(LL_ERR, "No instances representing SMI-S standard is returned");
        return false;
    }

    // Both checks that can fail come before any push, so a false return leaves pairs as it was.
    for (size_t i = 0; i < profiles.size(); i++) {
        const TAVRIN_RegisteredProfile* profile = profileAt(profiles, i);
        if (profile == nullptr)
            continue;
        TVRN_LOG(LL_INFO, "Building association instance for profile : %s",
                 profile->InstanceID.value.c_str());
        const Conformance conforms = conformance(profile);
        // HOST rows pair with system and MANAGER rows with manager; NONE and any other value add
        // nothing.
        if (conforms == Conformance::HOST) {
            if (system == nullptr)
                TVRN_LOG(LL_ERR, "Invalid number of ComputerSystem class instances");
            else
                pairs.push_back({profile, system});
        } else if (conforms == Conformance::MANAGER) {
            if (manager == nullptr)
                TVRN_LOG(LL_ERR, "Invalid number of ObjectManager class instances");
            else
                pairs.push_back({profile, manager});
        }
    }
    // Every profile not named SMI-S is paired with SMI-S, including profiles already paired with
    // the host or manager above.
    for (size_t i = 0; i < profiles.size(); i++) {
        const TAVRIN_RegisteredProfile* profile = profileAt(profiles, i);
        if (profile != nullptr && !named(profile->RegisteredName, "SMI-S"))
            pairs.push_back({smis, profile});
    }
    // Sub-profiles get only a null check, with no class check, before they are paired with SMI-S.
    for (size_t i = 0; i < subProfiles.size(); i++)
        if (subProfiles[i] != nullptr)
            pairs.push_back({smis, subProfiles[i]});
    return true;
}

bool planRequirements(const Array<Instance*>& profiles, const Array<Instance*>& subProfiles,
                      std::vector<Profile_Pair>& pairs) {
    // Both lists must be non-empty; otherwise nothing is planned.
    if (profiles.size() == 0 || subProfiles.size() == 0) {
        TVRN_LOG(LL_ERR, "Invalid number of instances");
        return false;
    }
    ServerManager* server = ServerManager::getServerManager();
    for (size_t i = 0; i < profiles.size(); i++) {
        const TAVRIN_RegisteredProfile* profile = profileAt(profiles, i);
        if (profile == nullptr || profile->InstanceID.null)
            continue;
        // Looked up for each profile; a profile with no requirement rows gives an empty list and
        // adds no pairs.
        const Array<String> required = server->getSubProfilesOfProfile(profile->InstanceID.value);
        for (size_t j = 0; j < subProfiles.size(); j++) {
            const auto* sub = elementAt<TAVRIN_RegisteredSubProfile>(subProfiles, j);
            // find gives size_t(-1) when the name is absent. For example, with required {"A","B"},
            // sub-profile "B" is paired but "b" is not.
            if (sub != nullptr && !sub->InstanceID.null &&
                required.find(sub->InstanceID.value) != size_t(-1))
                pairs.push_back({profile, sub});
        }
    }
    return true;
}

}  // namespace CPTA
