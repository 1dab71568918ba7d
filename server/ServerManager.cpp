/*
 * Builds the server-profile instances: registered profiles and sub-profiles from the rows of
 * Profiles.def, and the other classes from fixed values and the CIM server's answers.
 * getInstances, and the routes handed to FCHBAManager at load, find a builder by class id in
 * kRoutes. They run it inside one ObjectManagerScope, so a request asks the CIM server for its
 * object manager at most once. Which rows are delivered depends on the calling thread's namespace:
 * outside the module's own namespace, manager-conforming profiles and the sub-profiles that only
 * they require are left out. conformanceOf and getSubProfilesOfProfile answer from the same rows.
 */
#include "server/ServerManager.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "cmpi/cimom.h"
#include "framework/Log.h"
#include "framework/Thread_Context.h"
#include "gateway/ProviderUtil.h"
#include "inventory/FCHBAManager.h"
#include "inventory/InventoryCommon.h"
#include "schema/Value_Codes.h"
#include "schema/generated/CIM_ObjectManager.h"
#include "schema/generated/TAVRIN_AgentService.h"
#include "schema/generated/TAVRIN_CIMXMLCommunicationMechanism.h"
#include "schema/generated/TAVRIN_Namespace.h"
#include "schema/generated/TAVRIN_ObjectManager.h"
#include "schema/generated/TAVRIN_ProfileSoftwareIdentity.h"
#include "schema/generated/TAVRIN_RegisteredProfile.h"
#include "schema/generated/TAVRIN_RegisteredSubProfile.h"
#include "server/AccessPointHelper.h"

namespace CPTA {

namespace {

// Where the CIM server keeps its own object manager.
const char kServerNamespace[] = "root/PG_InterOp";
// The object manager's name, caption and description when the server names none.
const char kUnnamedServer[] = "CIM Server";
// The module's build version (the project's, with its build tag); its first
// three numbers are the version parts.
const char kModuleVersion[] = TVRN_MODULE_VERSION;
// Used as InstanceID, Caption, ElementName and Description of the software identity, and as its
// SoftwareID value.
const char kProviderTitle[] = "Tavrin Adapter CIM Provider";

// RegisteredOrganization
const uint16 kSNIA = 11;
// Named so that TVRN_ROW's k##organization paste turns a row's SNIA or DMTF token into these
// codes.
const uint16 kDMTF = 2;
// AdvertiseTypes: SLP
const uint16 kAdvertisedBySLP = 3;

// One row of the profile table. Sub-profiles use the same shape, with conforms always NONE.
struct Profile_Row {
    const char* name;     // InstanceID and RegisteredName
    const char* caption;  // Caption and ElementName
    const char* description;
    uint16 organization;
    const char* version;
    // Says whether the host (HOST) or the object manager (MANAGER) conforms. It drives
    // ProfileAssociations' pairing and the namespace filter in advertised.
    Conformance conforms;
};

// The rows of server/Profiles.def, one kind at a time.
#define TVRN_ROW(name, caption, description, organization, version, conforms) \
    {name, caption, description, k##organization, version, Conformance::conforms},

// Profiles.def is included three times, each time with two of its three macros emptied, so each
// table receives one kind of row in file order.
const Profile_Row kProfiles[] = {
#define TVRN_PROFILE TVRN_ROW
#define TVRN_SUB_PROFILE(...)
#define TVRN_REQUIRES(...)
#include "server/Profiles.def"
#undef TVRN_PROFILE
#undef TVRN_SUB_PROFILE
#undef TVRN_REQUIRES
};

// Sub-profile rows carry five fields; NONE is appended as the sixth.
const Profile_Row kSubProfiles[] = {
#define TVRN_PROFILE(...)
#define TVRN_SUB_PROFILE(...) TVRN_ROW(__VA_ARGS__, NONE)
#define TVRN_REQUIRES(...)
#include "server/Profiles.def"
#undef TVRN_PROFILE
#undef TVRN_SUB_PROFILE
#undef TVRN_REQUIRES
};

// The sub-profiles each profile requires, in order. A profile not listed
// requires none.
const struct {
    // Both names must match a row's name exactly for advertisedSubProfile, which uses strcmp;
    // getSubProfilesOfProfile ignores case only on the profile name.
    const char* profile;
    const char* subProfile;
} kRequirements[] = {
#define TVRN_PROFILE(...)
#define TVRN_SUB_PROFILE(...)
#define TVRN_REQUIRES(profile, subProfile) {profile, subProfile},
#include "server/Profiles.def"
#undef TVRN_PROFILE
#undef TVRN_SUB_PROFILE
#undef TVRN_REQUIRES
};

#undef TVRN_ROW

// In the CIM server's interop namespace the server describes itself: the
// module leaves out the profile its object manager conforms to there, and
// the sub-profiles only that profile requires.
bool advertised(const Profile_Row& profile) {
    // Outside the server namespace every row passes; inside it, only rows that do not conform as
    // MANAGER.
    return !ServerManager::inServerNamespace() || profile.conforms != Conformance::MANAGER;
}

bool advertisedSubProfile(const Profile_Row& subProfile) {
    // Inside the server namespace, a sub-profile is kept when at least one advertised profile
    // requires it. For example, one required only by a MANAGER profile is dropped there but kept
    // elsewhere.
    for (const auto& requirement : kRequirements) {
        if (std::strcmp(requirement.subProfile, subProfile.name) != 0)
            continue;
        for (const Profile_Row& profile : kProfiles)
            if (std::strcmp(profile.name, requirement.profile) == 0 && advertised(profile))
                return true;
    }
    // Reached when no advertised profile requires it, including sub-profiles that no row requires;
    // such a sub-profile is kept only outside the server namespace.
    return !ServerManager::inServerNamespace();
}

// ---- builders ---------------------------------------------------------------

template <class C>
void profiles(const Profile_Row* rows, size_t count, bool (*wanted)(const Profile_Row&),
              InstanceList& out) {
    // A failed create is still added to out as null, and the loop then ends, so later rows are not
    // built.
    for (size_t i = 0; i < count; i++) {
        const Profile_Row& row = rows[i];
        if (!wanted(row))
            continue;
        C* profile = create<C>(true);
        out.add(profile);
        if (profile == nullptr)
            return;
        // InstanceID and RegisteredName both hold the row name, which is what conformanceOf,
        // getSubProfilesOfProfile and the SMI-S search match on later.
        profile->InstanceID.set(String(row.name));
        profile->RegisteredName.set(String(row.name));
        profile->Caption.set(String(row.caption));
        profile->ElementName.set(String(row.caption));
        profile->Description.set(String(row.description));
        profile->RegisteredOrganization.set(row.organization);
        profile->RegisteredVersion.set(String(row.version));
        profile->AdvertiseTypes.set(arrayOf<uint16>({kAdvertisedBySLP}));
    }
}

void getRegisteredProfileInstances(InstanceList& out) {
    profiles<TAVRIN_RegisteredProfile>(kProfiles, std::size(kProfiles), advertised, out);
}

void getRegisteredSubProfileInstances(InstanceList& out) {
    profiles<TAVRIN_RegisteredSubProfile>(kSubProfiles, std::size(kSubProfiles),
                                          advertisedSubProfile, out);
}

void getNamespaceInstances(InstanceList& out) {
    auto* ns = create<TAVRIN_Namespace>(true);
    // Like every builder here, it adds before the null check, so a failed create still puts a null
    // into out.
    out.add(ns);
    if (ns == nullptr)
        return;
    ns->SystemCreationClassName.set(String("TAVRIN_ComputerSystem"));
    ns->SystemName.set(HostIdentityScope::hostText());
    ns->ObjectManagerCreationClassName.set(String(TAVRIN_ObjectManager::static_meta_class.name));
    // Comes from the same identity lookup as getObjectManagerInstance, so both name the same
    // object manager.
    ns->ObjectManagerName = ObjectManagerScope::identity().name;
    ns->CreationClassName.set(String(TAVRIN_Namespace::static_meta_class.name));
    ns->Name.set(String(ProviderUtil::NAMESPACE));
    ns->ClassInfo.set(CLASS_INFO_CIM_2_8);
    ns->ClassType.set(CLASS_TYPE_CIM);
    ns->ClassTypeVersion.set(String("2.26.0"));
}

void getObjectManagerInstance(InstanceList& out) {
    auto* om = create<TAVRIN_ObjectManager>(true);
    out.add(om);
    if (om == nullptr)
        return;
    // Read once into a local, so Name, Caption and Description come from one lookup even when no
    // scope is open.
    const ObjectManagerIdentity identity = ObjectManagerScope::identity();
    setEndpointKeys(om, TAVRIN_ObjectManager::static_meta_class.name,
                    HostIdentityScope::hostText());
    om->Name = identity.name;
    om->Caption = identity.caption;
    om->Description = identity.description;
    // Always the fixed fallback text, whatever name the server reports.
    om->ElementName.set(String(kUnnamedServer));
    om->OperationalStatus.set(arrayOf<uint16>({OPERATIONAL_STATUS_OK}));
    om->Started.set(true);
}

void getCIMXMLCommunicationMechanismInstance(InstanceList& out) {
    auto* mech = create<TAVRIN_CIMXMLCommunicationMechanism>(true);
    out.add(mech);
    if (mech == nullptr)
        return;
    setEndpointKeys(mech, TAVRIN_CIMXMLCommunicationMechanism::static_meta_class.name,
                    HostIdentityScope::hostText());
    mech->Name.set(String("CIM-XML"));
    mech->ElementName.set(String("CIM-XML Communication Mechanism"));
    mech->CommunicationMechanism.set(COMMUNICATION_MECHANISM_CIM_XML);
    mech->Version.set(String("1.2"));
    mech->CIMValidated.set(true);
    mech->MultipleOperationsSupported.set(true);
    mech->FunctionalProfilesSupported.set(
        arrayOf<uint16>({PROFILE_BASIC_READ, PROFILE_BASIC_WRITE, PROFILE_SCHEMA_MANIPULATION,
                         PROFILE_INSTANCE_MANIPULATION, PROFILE_ASSOCIATION_TRAVERSAL,
                         PROFILE_QUALIFIER_DECLARATION, PROFILE_INDICATIONS}));
    mech->AuthenticationMechanismsSupported.set(arrayOf<uint16>({AUTHENTICATION_BASIC}));
    mech->OperationalStatus.set(arrayOf<uint16>({OPERATIONAL_STATUS_OK}));
}

void getProfileSoftwareIdentityInstances(InstanceList& out) {
    auto* software = create<TAVRIN_ProfileSoftwareIdentity>(true);
    out.add(software);
    if (software == nullptr)
        return;
    const String title(kProviderTitle);
    software->InstanceID.set(title);
    software->Caption.set(title);
    software->ElementName.set(title);
    software->Description.set(title);
    software->Name.set(String("TVRN Adapter CIM provider"));
    software->Manufacturer.set(String("TVRN"));
    software->VersionString.set(String(kModuleVersion));
    // The parts stay unset unless all three numbers parse. For example, "4.2.17-b9" gives 4, 2 and
    // 17.
    int major = 0, minor = 0, revision = 0;
    if (std::sscanf(kModuleVersion, "%d.%d.%d", &major, &minor, &revision) == 3) {
        software->MajorVersion.set(uint16(major));
        software->MinorVersion.set(uint16(minor));
        software->RevisionNumber.set(uint16(revision));
    }
    software->Classifications.set(arrayOf<uint16>({SOFTWARE_VENDOR_PROVIDER}));
    software->IdentityInfoType.set(stringsOf({"SoftwareID", "SoftwareStatus"}));
    // Parallel to IdentityInfoType: the title is the SoftwareID value and "Primary" the
    // SoftwareStatus.
    software->IdentityInfoValue.set(stringsOf({kProviderTitle, "Primary"}));
}

void getAgentServiceInstances(InstanceList& out) {
    auto* service = create<TAVRIN_AgentService>(true);
    out.add(service);
    if (service != nullptr)
        service->Name.set(String("Tavrin Agent Service Provider"));
}

typedef void (*Builder)(InstanceList& out);

// The class ids this manager builds. A class id missing here yields no instances from getInstances
// or profileRoute.
const struct {
    classId_t classId;
    Builder build;
} kRoutes[] = {
    {CID_REGISTERED_PROFILE, getRegisteredProfileInstances},
    {CID_REGISTERED_SUB_PROFILE, getRegisteredSubProfileInstances},
    {CID_NAMESPACE, getNamespaceInstances},
    {CID_OBJECT_MANAGER, getObjectManagerInstance},
    {CID_CIMXML_COMMUNICATION_MECHANISM, getCIMXMLCommunicationMechanismInstance},
    {CID_PROFILE_SOFTWARE_IDENTITY, getProfileSoftwareIdentityInstances},
    {CID_AGENT_SERVICE, getAgentServiceInstances},
};

// Linear search; the first matching entry wins, and an unknown id gives null.
Builder builderOf(classId_t classId) {
    for (const auto& route : kRoutes)
        if (route.classId == classId)
            return route.build;
    return nullptr;
}

// The instances of a class id this manager builds, as one request.
Array<Instance*> build(Builder builder) {
    // Opened before the walk, so every builder in it shares one object-manager lookup. It closes
    // after runWalk returns, which frees the cached identity.
    ObjectManagerScope request;
    return runWalk("ServerManager::getInstances", [&](InstanceList& out) {
        // A null builder still runs the walk and gives an empty result, since profileRoute passes
        // whatever builderOf returns.
        if (builder != nullptr)
            builder(out);
    });
}

// ---- the dispatcher's routes --------------------------------------------------

// FCHBAManager answers for these classes too (its own request log, no driver
// gate), so association providers find them where they find the host.
Array<Instance*> profileRoute(classId_t classId) {
    return build(builderOf(classId));
}

// The access point comes from AccessPointHelper, not from kRoutes.
Array<Instance*> accessPointRoute(classId_t classId) {
    return AccessPointHelper::getAccessPointHelperInstance()->getInstancesByClass(classId);
}

// A global object, so its constructor runs when the module is loaded, before any request. Only
// these three class ids are routed; the other classes are reached only through getInstances.
struct RoutesFilledAtLoad {
    RoutesFilledAtLoad() {
        FCHBAManager::fillRoute(CID_REGISTERED_PROFILE, profileRoute);
        FCHBAManager::fillRoute(CID_REMOTE_SERVICE_ACCESS_POINT, accessPointRoute);
        FCHBAManager::fillRoute(CID_AGENT_SERVICE, profileRoute);
    }
} routesFilledAtLoad;

// ---- the object manager's identity ----------------------------------------

// Plain data, so that nothing is left to destroy when a thread ends.
struct ThreadIdentity {
    // How many ObjectManagerScopes are open on this thread.
    unsigned depth = 0;
    // The identity cached for the outermost scope; it is owned here and deleted when depth returns
    // to zero.
    ObjectManagerIdentity* known = nullptr;
};

// One per thread, so concurrent requests never share the cache.
thread_local ThreadIdentity tIdentity;

ObjectManagerIdentity askServer() {
    TVRN_LOG(LL_DBG, "Asking the CIM server for its object manager in %s", kServerNamespace);
    ObjectManagerIdentity identity;
    Ref<CIM_ObjectManager> model(create<CIM_ObjectManager>(false));
    Instance_Enumerator found;
    // Only the first instance found is used. A failed enumeration, an empty result or a null Name
    // all lead to the fixed name below.
    if (model && cimom::enum_instances(kServerNamespace, model.ptr(), found) == 0 && found) {
        Ref<CIM_ObjectManager> first(static_cast<CIM_ObjectManager*>(found()));
        identity.name = first->Name;
        identity.caption = first->ElementName;
        identity.description = first->Description;
    }
    // The fallback sets all three fields, overwriting any caption or description that came with a
    // null name.
    if (identity.name.null) {
        TVRN_LOG(LL_INFO, "No object manager found in %s; it is named \"%s\"", kServerNamespace,
                 kUnnamedServer);
        const String unnamed(kUnnamedServer);
        identity.name.set(unnamed);
        identity.caption.set(unnamed);
        identity.description.set(unnamed);
    }
    return identity;
}

}  // namespace

// ---- ServerManager ------------------------------------------------------------

ServerManager::ServerManager() {
    TVRN_LOG(LL_DBG, "Inside ServerManager Constructor");
    TVRN_LOG(LL_DBG, "Loading HBA API Library");
}

// A function-local static: built on the first call and shared afterwards.
ServerManager* ServerManager::getServerManager() {
    static ServerManager gServerManagerObj;
    return &gServerManagerObj;
}

Array<Instance*> ServerManager::getInstances(classId_t classId) {
    TVRN_LOG(LL_INFO, "Requested classId : %d", int(classId));
    TVRN_LOG(LL_INFO, "Requested class is: %s", ProviderUtil::getClassName(classId).c_str());
    Builder builder = builderOf(classId);
    // Unlike profileRoute, an unknown class id is logged here and returns an empty array without
    // starting a walk.
    if (builder == nullptr) {
        TVRN_LOG(LL_INFO, "Requested class is NOT supported.");
        return Array<Instance*>();
    }
    return build(builder);
}

// Matches the profile rows, ignoring case; a name found in no profile row gives NONE.
Conformance ServerManager::conformanceOf(const String& profile) {
    for (const Profile_Row& row : kProfiles)
        if (profile.equali(row.name))
            return row.conforms;
    return Conformance::NONE;
}

bool ServerManager::inServerNamespace() {
    const Thread_Context* context = Thread_Context::top();
    // With no context or an empty namespace, the thread counts as being in the module's own
    // namespace.
    if (context == nullptr || context->name_space().size() == 0)
        return false;
    // Any namespace other than ProviderUtil::NAMESPACE counts, not only kServerNamespace.
    return !context->name_space().equali(ProviderUtil::NAMESPACE);
}

// Collected in kRequirements order, with duplicate rows kept.
Array<String> ServerManager::getSubProfilesOfProfile(const String& profile) {
    Array<String> subProfiles;
    for (const auto& requirement : kRequirements)
        if (profile.equali(requirement.profile))
            subProfiles.append(String(requirement.subProfile));
    return subProfiles;
}

// ---- ObjectManagerScope ----------------------------------------------------------

ObjectManagerScope::ObjectManagerScope() noexcept {
    // Scopes nest; only the outermost one frees the cached identity when it closes.
    tIdentity.depth++;
}

ObjectManagerScope::~ObjectManagerScope() {
    if (--tIdentity.depth == 0) {
        delete tIdentity.known;
        tIdentity.known = nullptr;
    }
}

// Outside any scope, each call asks the server again and caches nothing. Inside one, the first
// call asks, and later calls on this thread return copies of that answer.
ObjectManagerIdentity ObjectManagerScope::identity() {
    if (tIdentity.depth == 0)
        return askServer();
    if (tIdentity.known == nullptr)
        tIdentity.known = new ObjectManagerIdentity(askServer());
    return *tIdentity.known;
}

}  // namespace CPTA
