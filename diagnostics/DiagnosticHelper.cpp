// The diagnostic tests offered, the job list, the record lists and the
// instances built from them (see DiagnosticHelper.h).
#include "diagnostics/DiagnosticHelper.h"

#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include <json/json.h>

#include "framework/Log.h"
#include "framework/Meta_Lookup.h"
#include "framework/Slot.h"
#include "gateway/CIMProviderTfaj.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "inventory/AdapterHelper.h"
#include "inventory/EthernetPortHelper.h"
#include "inventory/FCHBAManager.h"
#include "inventory/HostIdentityScope.h"
#include "inventory/InventoryCommon.h"
#include "inventory/PortHelper.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_AffectedJobElement.h"
#include "schema/generated/TAVRIN_CompletionRecordAppliesToElement.h"
#include "schema/generated/TAVRIN_ConcreteJob.h"
#include "schema/generated/TAVRIN_DiagnosticCompletionRecord.h"
#include "schema/generated/TAVRIN_DiagnosticServiceRecord.h"
#include "schema/generated/TAVRIN_DiagnosticSoftwareIdentity.h"
#include "schema/generated/TAVRIN_EthLoopbackDiagnosticTest.h"
#include "schema/generated/TAVRIN_LoopbackDiagnosticTest.h"
#include "schema/generated/TAVRIN_MemoryDiagnosticTest.h"
#include "schema/generated/TAVRIN_PCILoopbackDiagnosticTest.h"
#include "schema/generated/TAVRIN_ServiceRecordAppliesToElement.h"

namespace CPTA {

namespace {

// Prefix of every full test name (kVendor:Name) and of the software identity's InstanceID, so
// jobs, records and tests all share it.
const char kVendor[] = "Tavrin";
// An adapter model whose presence withdraws the external loopback tests.
const char kNoExternalLoopbackModel[] = "Tavrin-K7M";

// Indexed by diag_test_id_t through fullTestName; the "--" entries sit at the two ends of the
// range. The order must follow the enum's values, which the static_assert below does not check; it
// only checks the count.
const char* const kTestNames[] = {"--",
                                  "MemoryTest",
                                  "InternalLoopbackTest",
                                  "ExternalLoopbackTest",
                                  "SerdesLoopbackTest",
                                  "PCILoopbackTest",
                                  "ExternalEthLoopbackTest",
                                  "SerdesEthLoopbackTest",
                                  "--"};
// Ties the table's length to DIAG_NAME_INVALID + 1, so indexing with any id up to
// DIAG_NAME_INVALID stays in bounds, and adding a test id without a name fails the build.
static_assert(std::size(kTestNames) == DIAG_NAME_INVALID + 1, "one name per test id");

// Indexed by diag_record_msg_t through getRecordData; as with kTestNames, only the count is
// checked, so new texts must be inserted at the position of their enum value.
const char* const kRecordTexts[] = {
    "--",
    "Checking whether the adapter is disabled for running memory test",
    "Adapter is not disabled",
    "Disabling the adapter for running memory test",
    "Enabling the adapter after running memory test",
    "Running memory test on the adapter",
    "Checking for return codes for memory test run",
    "Memory test run is successful",
    "Memory test failed",
    "Running PCI Loopback test for the port",
    "Checking for return codes for PCI Loopback test run",
    "PCI Loopback test run is successful",
    "PCI Loopback test failed",
    "Checking whether the port is disabled for running loopback test",
    "Port is already disabled",
    "Port is not disabled",
    "Disabling the port for running loopback test",
    "Enabling the port after running loopback test",
    "Running loopback test for the port",
    "Checking for return codes for loopback test run",
    "Loopback test run is successful",
    "Loopback test failed",
    "Checking whether the port is disabled for running eth loopback test",
    "Disabling the port for running eth loopback test",
    "Enabling the port after running eth loopback test",
    "Running eth loopback test for the port",
    "Checking for return codes for eth loopback test run",
    "Eth loopback test run is successful",
    "Eth loopback test failed",
    "Disabling the port",
    "Enabling the port",
    "Failed to disable the port",
    "Running memory test may take a few moments",
    "Adapter is already disabled",
    "Eth loopback test aborted",
    "Unknown failure",
    "--"};
// Keeps one text per record id up to REC_MAX_ID, so getRecordData's index cannot run past the
// table.
static_assert(std::size(kRecordTexts) == REC_MAX_ID + 1, "one text per record id");

// The Characteristics codes: 2 exclusive, 4 destructive, 10 needs additional
// hardware. Indexed by test id; 0 ends a row.
const uint16 kCharacteristics[][3] = {
    {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 10, 0}, {4, 0, 0}, {0, 0, 0}, {4, 10, 0}, {4, 0, 0},
};

// Does no range check of its own; getDiagTestName checks the id first. Id 1 reads kTestNames[1]
// and gives "kVendor:MemoryTest" with the vendor text in front.
String fullTestName(diag_test_id_t testId) {
    return String(kVendor, ":", kTestNames[testId]);
}

// A text property of an element (DeviceID, ElementName), or "".
String textOf(const Instance* instance, const char* name) {
    // Looks the property up by name in the instance's meta class; an unknown name gives "" rather
    // than an error.
    const Meta_Property* mp = find_property(instance->meta_class, name);
    // Only a string property with a zero subscript passes, because the slot is reinterpreted below
    // as a single Property<String> and any other layout would be misread.
    if (mp == nullptr || mp->type != STRING || mp->subscript != 0)
        return String();
    // The slot at the property's offset is read as Property<String>, which holds only because the
    // type was checked as STRING just above.
    const auto* p = reinterpret_cast<const Property<String>*>(slot_of(instance, mp->offset));
    // A null property reads as "", the same as a missing one, so callers cannot tell the two
    // apart.
    return p->null ? String() : p->value;
}

// Points reference `role` of an association at `target`, which it takes over.
void setReference(Instance* association, const char* role, Instance* target) {
    // Looks up the reference slot by role name in the association's meta class.
    const Meta_Reference* mr = find_reference(association->meta_class, role);
    // Target is destroyed when the role is missing, so ownership of target ends in this call on
    // every path and the caller must not use it afterwards.
    if (mr == nullptr) {
        destroy(target);
        return;
    }
    // The association now holds target; destroying the association is what frees it.
    reference_in(slot_of(association, mr->offset)) = target;
}

// The elements records and jobs name, found by class and DeviceID. Each one
// is built by the walk of its class narrowed to the adapter or port its key
// names (so a look-up costs what its jobs and records cost, not what the
// host has), at most once per look-up session.
class Element_Finder {
public:
    // A finder serves one look-up session; recordInstances, recordAssociations and
    // getDiagnosticAffectedJobElementInstances each make a fresh one, so nothing is cached across
    // requests.
    Element_Finder() = default;
    // Destroys every cached instance, so pointers handed out by find() are valid only while this
    // finder lives; callers clone what they keep (see associate).
    ~Element_Finder() {
        for (auto& entry : _byKey)
            destroyInstances(entry.second);
    }
    // Copying is deleted because two copies would destroy the same cached instances twice.
    Element_Finder(const Element_Finder&) = delete;
    Element_Finder& operator=(const Element_Finder&) = delete;

    // Null when the element is not found.
    const Instance* find(classId_t elementClass, const String& adapterAddress,
                         const String& portWwn, const String& portMac) {
        // The key is chosen by class: the adapter address for a port controller, the WWN for an FC
        // port, the MAC for an Ethernet port.
        const String* key = nullptr;
        switch (elementClass) {
            case CID_PORT_CONTROLLER: key = &adapterAddress; break;
            case CID_FC_PORT: key = &portWwn; break;
            case CID_ETHERNET_PORT: key = &portMac; break;
            // Any other class cannot be matched, so records and jobs of such a class show no
            // element.
            default: return nullptr;
        }
        // An empty key returns null at once, with no walk and no cache entry.
        if (key->size() == 0)
            return nullptr;
        const Array<Instance*>& found = instancesFor(elementClass, *key);
        // The narrowed walk may still return several instances or null entries, so the DeviceID is
        // matched against the key without regard to letter case and the first match wins.
        for (size_t i = 0; i < found.size(); i++)
            if (found[i] != nullptr && textOf(found[i], "DeviceID").equali(*key))
                return found[i];
        return nullptr;
    }

private:
    // Returns the cached array for (class, key) or walks once and caches the result; the returned
    // reference points into the map, and std::map references stay valid across later inserts.
    const Array<Instance*>& instancesFor(classId_t elementClass, const String& key) {
        // The class id is stored as int beside a std::string copy of the key, so the map orders by
        // class first, then by the exact key text.
        const std::pair<int, std::string> at(elementClass, key.c_str());
        auto known = _byKey.find(at);
        if (known != _byKey.end())
            return known->second;
        Array<Instance*> found;
        // The FC walk takes a PortScope narrowed to this port with remotes set to
        // PortScope::NO_REMOTES.
        if (elementClass == CID_FC_PORT) {
            PortScope scope;
            scope.port = key;
            scope.remotes = PortScope::NO_REMOTES;
            found = PortHelper::getPortHelperObject()->getInstancesByPort(CID_FC_PORT, scope);
        } else if (elementClass == CID_ETHERNET_PORT) {
            found = EthernetPortHelper::getEthernetPortHelperObject()->getInstancesByPort(
                CID_ETHERNET_PORT, key);
        } else {
            found = AdapterHelper::getAdapterHelperInstance()->getInstancesByAddress(
                CID_PORT_CONTROLLER, key);
        }
        // An empty walk is cached too, so a second record naming the same missing element does not
        // walk again.
        return _byKey[at] = found;
    }

    // Owns every instance it holds; the destructor frees them.
    std::map<std::pair<int, std::string>, Array<Instance*>> _byKey;
};

// Fills the fields shared by all four test classes; the caller owns the returned instance.
template <class T>
Instance* buildTest(diag_test_id_t testId, classId_t classId, const char* elementName) {
    T* test = create<T>(true);
    // Memory shortage yields null, which the callers pass straight to InstanceList::add.
    if (test == nullptr)
        return nullptr;
    // The Name comes from getDiagTestName, the same text that prefixes job ids and fills each
    // record's ServiceName.
    test->Name.set(getDiagTestName(testId));
    test->ElementName.set(String(elementName));
    test->SystemName.set(HostIdentityScope::hostText());
    test->CreationClassName.set(ProviderUtil::getClassName(classId));
    test->SystemCreationClassName.set(ProviderUtil::getClassName(CID_COMPUTER_SYSTEM));
    // Characteristics always starts with 2, followed by the test's own codes (see
    // getDiagCharacteristics).
    test->Characteristics.set(DiagnosticHelper::getDiagCharacteristics(testId));
    test->OtherCharacteristicDescription.set(String(""));
    return test;
}

// The adapter list answers with at least one adapter.
bool hostHasAdapters() {
    // Asks the adapter library for all adapter index strings, with an empty JSON request.
    Json::Value answer = libGetAllAdaptersIndexString(Json::Value());
    // An invalid answer counts as no adapters, so getInstancesByClass returns an empty list for
    // every class, jobs and records included.
    if (!ProviderUtil::isValidJsonResponse(answer)) {
        TVRN_LOG(LL_ERR, "libGetAllAdaptersIndexString returns NULL.");
        return false;
    }
    // A valid answer whose "indexStrings" array is empty also gives false.
    if (jsonArray(answer, "indexStrings").empty()) {
        TVRN_LOG(LL_WARN, "No adapters in the system for running diagnostics.");
        return false;
    }
    return true;
}

// The dispatcher's routes of the diagnostic class ids; the helper itself is
// made on the first request.
Array<Instance*> diagnosticsRoute(classId_t classId) {
    // The helper is made by its first caller through getDiagnosticHelperObject, so registering
    // this route does not create it.
    return DiagnosticHelper::getDiagnosticHelperObject()->getInstancesByClass(classId);
}

// A namespace-scope object whose constructor runs while the module's statics are initialised,
// registering diagnosticsRoute for these two class ids before any request arrives.
struct RoutesFilledAtLoad {
    RoutesFilledAtLoad() {
        FCHBAManager::fillRoute(CID_MEMORY_DIAGNOSTIC_TEST, diagnosticsRoute);
        FCHBAManager::fillRoute(CID_AFFECTED_JOB_ELEMENT, diagnosticsRoute);
    }
} routesFilledAtLoad;

// Where a worker slot's thread comes from.
std::atomic<DiagnosticHelper::Thread_Starter> gThreadStarter{nullptr};
// Both hooks are atomic so setThreadStarter and setUnloadGate may run while launch or
// workerFinished reads them; a null starter falls back to Thread::create_joinable, and a null gate
// is simply not called.
std::atomic<DiagnosticHelper::Unload_Gate> gUnloadGate{nullptr};

// Owns the helper. At the module's end it waits for running workers; a
// worker that is still running then keeps the helper (it is not destroyed).
struct Helper_Holder {
    DiagnosticHelper* helper;
    explicit Helper_Holder(DiagnosticHelper* h) : helper(h) {}
    // Runs during static destruction. waitForWorkers is passed only the wait time, so jobId takes
    // its default; when a worker outlasts UNLOAD_WAIT_USEC it returns false and the helper is left
    // alive, because that worker still uses its members.
    ~Helper_Holder() {
        if (helper->waitForWorkers(DiagnosticHelper::UNLOAD_WAIT_USEC))
            delete helper;
    }
};

}  // namespace

// Logs the id, then accepts DIAG_NONE up to, but not including, DIAG_NAME_INVALID; DIAG_NONE
// yields the placeholder entry with the vendor prefix.
String getDiagTestName(diag_test_id_t testId) {
    TVRN_LOG(LL_INFO, "Diag Test Id = %d", int(testId));
    if (testId >= DIAG_NONE && testId < DIAG_NAME_INVALID) {
        String name = fullTestName(testId);
        TVRN_LOG(LL_INFO, "Diagnostic Name = %s", name.c_str());
        return name;
    }
    TVRN_LOG(LL_INFO, "Diag Test Id is greater than DIAG_NAME_INVALID");
    // Any id outside the range gets this fixed text instead of an out-of-bounds read.
    return String("INVALID DIAGNOSTIC ID");
}

// Same range rule as getDiagTestName: REC_NONE up to, but not including, REC_MAX_ID; anything else
// logs an error and returns a fixed text.
String getRecordData(diag_record_msg_t msg) {
    if (msg >= REC_NONE && msg < REC_MAX_ID)
        return String(kRecordTexts[msg]);
    TVRN_LOG(LL_ERR, "Record ID is greater than REC_MAX_ID");
    return String("INVALID RECORD ID");
}

// ---- the helper ------------------------------------------------------------------

DiagnosticHelper::DiagnosticHelper() : _recordCounter(0), _jobCounter(0), _startLock(false) {}

DiagnosticHelper* DiagnosticHelper::getDiagnosticHelperObject() {
    // A function-local static, so the helper is built once on the first call (C++ makes this
    // initialisation thread-safe) and handed to Helper_Holder for the module's end.
    static Helper_Holder holder(new DiagnosticHelper());
    return holder.helper;
}

uint32 DiagnosticHelper::getNextRecordID() {
    // Pre-increment, so the first record number is 1 and 0 is never issued.
    return ++_recordCounter;
}

uint32 DiagnosticHelper::getNextJobID() {
    return ++_jobCounter;
}

// Record ids are "<jobId>:<n>", e.g. job "kVendor:MemoryTest-3" with the record counter moving to
// 5 gives "kVendor:MemoryTest-3:5".
String DiagnosticHelper::getInstanceIDForRecord(const String& jobId) {
    // Sixteen bytes hold the ':' plus up to ten digits of an unsigned 32-bit number and the
    // terminator.
    char number[16];
    snprintf(number, sizeof(number), ":%u", unsigned(getNextRecordID()));
    return String(jobId.c_str(), number);
}

// The result starts with 2, then adds the nonzero codes of the test's row: the row {4, 10, 0}
// gives [2, 4, 10] and {0, 0, 0} gives just [2].
Array<uint16> DiagnosticHelper::getDiagCharacteristics(diag_test_id_t testId) {
    Array<uint16> out;
    out.append(2);
    // DIAG_NONE and out-of-range ids get only [2]; the check also keeps the index inside
    // kCharacteristics' rows.
    if (testId <= DIAG_NONE || testId >= DIAG_NAME_INVALID) {
        TVRN_LOG(LL_WARN, "WARNING! Control should never come here");
        return out;
    }
    for (uint16 code : kCharacteristics[testId])
        if (code != 0)
            out.append(code);
    return out;
}

Instance* DiagnosticHelper::getMemoryDiagnosticTestInstance(diag_test_id_t testId,
                                                            classId_t classId) {
    return buildTest<TAVRIN_MemoryDiagnosticTest>(testId, classId, "Memory Diagnostic Test");
}

Instance* DiagnosticHelper::getLoopbackDiagnosticTestInstance(diag_test_id_t testId,
                                                              classId_t classId) {
    return buildTest<TAVRIN_LoopbackDiagnosticTest>(testId, classId, "Loopback Diagnostic Test");
}

Instance* DiagnosticHelper::getPCILoopbackDiagnosticTestInstance(diag_test_id_t testId,
                                                                 classId_t classId) {
    return buildTest<TAVRIN_PCILoopbackDiagnosticTest>(testId, classId,
                                                       "PCI Loopback Diagnostic Test");
}

Instance* DiagnosticHelper::getEthLoopbackDiagnosticTestInstance(diag_test_id_t testId,
                                                                 classId_t classId) {
    return buildTest<TAVRIN_EthLoopbackDiagnosticTest>(testId, classId,
                                                       "Eth Loopback Diagnostic Test");
}

// Every field is fixed text except VersionString, which comes from the driver version.
Instance* DiagnosticHelper::getDiagnosticSoftwareIdentityInstance() {
    TAVRIN_DiagnosticSoftwareIdentity* si = create<TAVRIN_DiagnosticSoftwareIdentity>(true);
    if (si == nullptr)
        return nullptr;
    si->InstanceID.set(String(kVendor, ":", "Diagnostic"));
    si->Caption.set(String("Diagnostic Software"));
    si->Description.set(String("Diagnostic Software"));
    si->ElementName.set(String("Diagnostic Software"));
    si->Name.set(String("TVRN Diagnostic Software"));
    si->Manufacturer.set(String("TVRN"));
    si->VersionString.set(ProviderUtil::getDriverVersion());
    si->MajorVersion.set(2);
    si->MinorVersion.set(2);
    si->RevisionNumber.set(0);
    si->BuildNumber.set(0);
    si->Classifications.set(arrayOf<uint16>({SOFTWARE_DIAGNOSTIC}));
    si->IdentityInfoType.set(stringsOf({"SoftwareID", "SoftwareStatus"}));
    si->IdentityInfoValue.set(stringsOf({"Diagnostic Software for Tavrin Adapter", "Primary"}));
    return si;
}

// Lists every test the host offers, in one list; the external and Eth loopback tests are left out
// when the adapter model named by kNoExternalLoopbackModel is present, the same rule
// getInstancesByClass applies per class.
Array<Instance*> DiagnosticHelper::getDiagnosticServices() {
    InstanceList out;
    out.add(getMemoryDiagnosticTestInstance(DIAG_MEMORY_TEST, CID_MEMORY_DIAGNOSTIC_TEST));
    out.add(getLoopbackDiagnosticTestInstance(DIAG_INTERNAL_LOOPBACK_TEST,
                                              CID_LOOPBACK_DIAGNOSTIC_TEST));
    out.add(
        getLoopbackDiagnosticTestInstance(DIAG_SERDES_LOOPBACK_TEST, CID_LOOPBACK_DIAGNOSTIC_TEST));
    if (!ProviderUtil::checkIfThisAdapterModelPresent(kNoExternalLoopbackModel)) {
        out.add(getLoopbackDiagnosticTestInstance(DIAG_EXTERNAL_LOOPBACK_TEST,
                                                  CID_LOOPBACK_DIAGNOSTIC_TEST));
        out.add(getEthLoopbackDiagnosticTestInstance(DIAG_SERDES_ETH_LOOPBACK_TEST,
                                                     CID_ETH_LOOPBACK_DIAGNOSTIC_TEST));
        out.add(getEthLoopbackDiagnosticTestInstance(DIAG_EXTERNAL_ETH_LOOPBACK_TEST,
                                                     CID_ETH_LOOPBACK_DIAGNOSTIC_TEST));
    }
    out.add(getPCILoopbackDiagnosticTestInstance(DIAG_PCI_LOOPBACK_TEST,
                                                 CID_PCI_LOOPBACK_DIAGNOSTIC_TEST));
    return out.release();
}

// ---- jobs ----------------------------------------------------------------------------

DiagnosticJob DiagnosticHelper::createDiagnosticJob(const DiagnosticTestInput& input) {
    // Job ids are "<full test name>-<n>", e.g. the third job overall, a memory test, gives
    // "kVendor:MemoryTest-3"; the counter is shared by all tests.
    char number[16];
    snprintf(number, sizeof(number), "-%u", unsigned(getNextJobID()));
    DiagnosticJob job;
    job.jobId = String(getDiagTestName(input.testId).c_str(), number);
    job.elementClass = input.elementClass;
    // State 4 is the value isAnyJobRunning and getConcreteJobInstance treat as running;
    // updateJobState later sets 7.
    job.jobState = 4;
    job.startTime = Datetime::now();
    job.percentComplete = 0;
    job.adapterAddress = input.adapterAddress;
    job.portWwn = input.portWwn;
    job.portMac = input.portMac;
    return job;
}

// The list is cleared first, so it only ever holds the newest job; isAnyJobRunning, job instances
// and affected-element associations see at most one job.
void DiagnosticHelper::addDiagnosticJob(const DiagnosticJob& job) {
    Auto_Mutex lock(_jobLock);
    _jobs.clear();
    _jobs.push_back(job);
}

// True only while the kept job still has state 4, i.e. until updateJobState marks it.
bool DiagnosticHelper::isAnyJobRunning() {
    Auto_Mutex lock(_jobLock);
    for (const DiagnosticJob& job : _jobs)
        if (job.jobState == 4)
            return true;
    return false;
}

// Marks every job whose id matches without regard to letter case as state 7 at 100 percent and
// freezes its elapsed time.
void DiagnosticHelper::updateJobState(const String& jobId) {
    Auto_Mutex lock(_jobLock);
    for (DiagnosticJob& job : _jobs) {
        if (!job.jobId.equali(jobId))
            continue;
        job.jobState = 7;
        job.percentComplete = 100;
        const uint64 now = Datetime::now().usec();
        // Elapsed time is now minus start in microseconds, clamped to 0 if the clock reads earlier
        // than the start: start 1,000,000 and now 4,500,000 give 3,500,000.
        job.elapsedTime = Datetime(now > job.startTime.usec() ? now - job.startTime.usec() : 0);
    }
}

// ---- records -------------------------------------------------------------------------

void DiagnosticHelper::generateDiagnosticRecord(const String& text, bool isServiceRecord,
                                                const DiagnosticTestInput& input,
                                                diag_compl_record_state_t state) {
    DiagnosticRecord record;
    record.isServiceRecord = isServiceRecord;
    // Each record draws the next record number, so ids stay unique across all jobs and both lists.
    record.instanceId = getInstanceIDForRecord(input.jobId);
    record.creationTime = Datetime::now();
    record.recordData = text;
    record.serviceName = getDiagTestName(input.testId);
    // Service records get type 4 and completion records type 6; the flag also picks the list
    // addDiagnosticRecord uses.
    record.recordType = isServiceRecord ? 4 : 6;
    record.completionState = uint16(state);
    record.elementClass = input.elementClass;
    record.adapterAddress = input.adapterAddress;
    record.portWwn = input.portWwn;
    record.portMac = input.portMac;
    addDiagnosticRecord(record);
}

// Each list has its own lock, so service and completion records can be added at the same time.
void DiagnosticHelper::addDiagnosticRecord(const DiagnosticRecord& record) {
    Mutex& lock = record.isServiceRecord ? _serviceLock : _completionLock;
    std::deque<DiagnosticRecord>& list =
        record.isServiceRecord ? _serviceRecords : _completionRecords;
    Auto_Mutex hold(lock);
    list.push_back(record);
    // The list is capped at MAX_RECORDS: once full, each new record drops the oldest one.
    while (list.size() > MAX_RECORDS)
        list.pop_front();
}

// A copy of one list: its elements are looked up (library calls) without the
// list's lock.
std::vector<DiagnosticRecord> DiagnosticHelper::copyRecords(bool service) {
    // Copied under the lock so that the element look-ups, which call the library, run without
    // holding it.
    Auto_Mutex hold(service ? _serviceLock : _completionLock);
    const std::deque<DiagnosticRecord>& list = service ? _serviceRecords : _completionRecords;
    return std::vector<DiagnosticRecord>(list.begin(), list.end());
}

// ---- instances -----------------------------------------------------------------------

Instance* DiagnosticHelper::getConcreteJobInstance(const DiagnosticJob& job) {
    TAVRIN_ConcreteJob* ci = create<TAVRIN_ConcreteJob>(true);
    if (ci == nullptr)
        return nullptr;
    ci->InstanceID.set(job.jobId);
    ci->Name.set(job.jobId);
    ci->JobState.set(job.jobState);
    ci->StartTime.set(job.startTime);
    // A running job has run so far; a completed one for its whole duration.
    Datetime elapsed = job.elapsedTime;
    // A running job (state 4) shows the time since its start, computed the same way updateJobState
    // does; any other state shows the stored elapsed time.
    if (job.jobState == 4) {
        const uint64 now = Datetime::now().usec();
        elapsed = Datetime(now > job.startTime.usec() ? now - job.startTime.usec() : 0);
    }
    ci->ElapsedTime.set(elapsed);
    ci->PercentComplete.set(job.percentComplete);
    return ci;
}

namespace {

template <class R>
Instance* buildRecord(const DiagnosticRecord& record, const String& elementName,
                      const char* caption, const char* description) {
    // Caption and ElementName both take the caption text; only ManagedElementName depends on the
    // element found.
    R* r = create<R>(true);
    if (r == nullptr)
        return nullptr;
    r->Caption.set(String(caption));
    r->ElementName.set(String(caption));
    r->Description.set(String(description));
    r->InstanceID.set(record.instanceId);
    r->CreationTimeStamp.set(record.creationTime);
    r->RecordData.set(record.recordData);
    r->ServiceName.set(record.serviceName);
    r->ManagedElementName.set(elementName);
    r->RecordType.set(record.recordType);
    r->RecordFormat.set(record.recordFormat);
    return r;
}

}  // namespace

Instance* DiagnosticHelper::getDiagnosticRecordInstance(const DiagnosticRecord& record,
                                                        const String& elementName) {
    // Service records return here; only completion records get a CompletionState below.
    if (record.isServiceRecord)
        return buildRecord<TAVRIN_DiagnosticServiceRecord>(
            record, elementName, "Diagnostic Service Record",
            "This represents the data generated by the diagnostic service run");
    Instance* r = buildRecord<TAVRIN_DiagnosticCompletionRecord>(
        record, elementName, "Diagnostic Completion Record",
        "This represents the results generated by the diagnostic service run");
    // Skipped when creation failed, so a null goes back to the caller unchanged.
    if (r != nullptr)
        static_cast<TAVRIN_DiagnosticCompletionRecord*>(r)->CompletionState.set(
            record.completionState);
    return r;
}

Array<Instance*> DiagnosticHelper::getDiagnosticJobInstances() {
    InstanceList out;
    // The job instances are built while _jobLock is held; building a job instance makes no library
    // calls.
    Auto_Mutex lock(_jobLock);
    for (const DiagnosticJob& job : _jobs)
        out.add(getConcreteJobInstance(job));
    return out.release();
}

// One Element_Finder serves all records of this call, so records naming the same element share one
// walk; a record whose element is not found is still listed, with an empty ManagedElementName.
Array<Instance*> DiagnosticHelper::recordInstances(bool service) {
    Element_Finder elements;
    InstanceList out;
    for (const DiagnosticRecord& record : copyRecords(service)) {
        const Instance* element = elements.find(record.elementClass, record.adapterAddress,
                                                record.portWwn, record.portMac);
        out.add(getDiagnosticRecordInstance(record,
                                            element ? textOf(element, "ElementName") : String()));
    }
    return out.release();
}

Array<Instance*> DiagnosticHelper::getDiagnosticServiceRecordInstances() {
    return recordInstances(true);
}

Array<Instance*> DiagnosticHelper::getDiagnosticCompletionRecordInstances() {
    return recordInstances(false);
}

namespace {

// A new association of `meta` between copies of `first` (role `firstRole`,
// taken over) and `second`; null when memory runs out.
Instance* associate(const Meta_Class* meta, const char* firstRole, Instance* first,
                    const char* secondRole, const Instance* second) {
    // The second element is cloned because it belongs to an Element_Finder that destroys it when
    // its session ends.
    Instance* association = create(meta, true);
    Instance* copy = clone(second);
    // On any failure everything obtained is destroyed, first included, so first is taken over on
    // every path and the caller must not touch it again.
    if (association == nullptr || first == nullptr || copy == nullptr) {
        destroy(association);
        destroy(first);
        destroy(copy);
        return nullptr;
    }
    // The association takes over both first and the copy through setReference.
    setReference(association, firstRole, first);
    setReference(association, secondRole, copy);
    return association;
}

}  // namespace

// The job list is copied under _jobLock so the element look-ups run without holding it.
Array<Instance*> DiagnosticHelper::getDiagnosticAffectedJobElementInstances() {
    std::vector<DiagnosticJob> jobs;
    {
        Auto_Mutex lock(_jobLock);
        jobs = _jobs;
    }
    Element_Finder elements;
    InstanceList out;
    for (const DiagnosticJob& job : jobs) {
        const Instance* element =
            elements.find(job.elementClass, job.adapterAddress, job.portWwn, job.portMac);
        // A job whose element cannot be found yields no association at all, unlike
        // recordInstances, which still lists the record.
        if (element == nullptr) {
            TVRN_LOG(LL_INFO, "No element found for job %s", job.jobId.c_str());
            continue;
        }
        // The job instance is built fresh for each association, and the association takes it over.
        out.add(associate(&TAVRIN_AffectedJobElement::static_meta_class, "AffectingElement",
                          getConcreteJobInstance(job), "AffectedElement", element));
    }
    return out.release();
}

// The flag picks both the association class and which record list is read.
Array<Instance*> DiagnosticHelper::recordAssociations(bool service) {
    const Meta_Class* meta = service ? &TAVRIN_ServiceRecordAppliesToElement::static_meta_class
                                     : &TAVRIN_CompletionRecordAppliesToElement::static_meta_class;
    Element_Finder elements;
    InstanceList out;
    for (const DiagnosticRecord& record : copyRecords(service)) {
        const Instance* element = elements.find(record.elementClass, record.adapterAddress,
                                                record.portWwn, record.portMac);
        // Records without a found element are left out of the associations, though recordInstances
        // still lists them.
        if (element == nullptr) {
            TVRN_LOG(LL_INFO, "No element found for record %s", record.instanceId.c_str());
            continue;
        }
        // The record instance is the Antecedent and a copy of the element the Dependent.
        out.add(associate(meta, "Antecedent",
                          getDiagnosticRecordInstance(record, textOf(element, "ElementName")),
                          "Dependent", element));
    }
    return out.release();
}

Array<Instance*> DiagnosticHelper::getServiceRecordAppliesToElementInstances() {
    return recordAssociations(true);
}

Array<Instance*> DiagnosticHelper::getCompletionRecordAppliesToElementInstances() {
    return recordAssociations(false);
}

Array<Instance*> DiagnosticHelper::getInstancesByClass(classId_t classId) {
    TVRN_LOG(LL_INFO, "Requested Class : %s", ProviderUtil::getClassName(classId).c_str());
    // Without adapters every class, including jobs and records, answers with an empty list.
    if (!hostHasAdapters())
        return Array<Instance*>();
    InstanceList out;
    switch (classId) {
        case CID_MEMORY_DIAGNOSTIC_TEST:
            out.add(getMemoryDiagnosticTestInstance(DIAG_MEMORY_TEST, classId));
            break;
        case CID_LOOPBACK_DIAGNOSTIC_TEST:
            out.add(getLoopbackDiagnosticTestInstance(DIAG_INTERNAL_LOOPBACK_TEST, classId));
            // The external loopback test is withheld when the model named by
            // kNoExternalLoopbackModel is present.
            if (!ProviderUtil::checkIfThisAdapterModelPresent(kNoExternalLoopbackModel))
                out.add(getLoopbackDiagnosticTestInstance(DIAG_EXTERNAL_LOOPBACK_TEST, classId));
            out.add(getLoopbackDiagnosticTestInstance(DIAG_SERDES_LOOPBACK_TEST, classId));
            break;
        case CID_PCI_LOOPBACK_DIAGNOSTIC_TEST:
            out.add(getPCILoopbackDiagnosticTestInstance(DIAG_PCI_LOOPBACK_TEST, classId));
            break;
        case CID_ETH_LOOPBACK_DIAGNOSTIC_TEST:
            // With that model present this class answers with an empty list.
            if (!ProviderUtil::checkIfThisAdapterModelPresent(kNoExternalLoopbackModel)) {
                out.add(
                    getEthLoopbackDiagnosticTestInstance(DIAG_EXTERNAL_ETH_LOOPBACK_TEST, classId));
                out.add(
                    getEthLoopbackDiagnosticTestInstance(DIAG_SERDES_ETH_LOOPBACK_TEST, classId));
            }
            break;
        case CID_DIAGNOSTIC_SOFTWARE_IDENTITY:
            out.add(getDiagnosticSoftwareIdentityInstance());
            break;
        // These cases return their own lists directly; out stays empty and is dropped.
        case CID_CONCRETE_JOB: return getDiagnosticJobInstances();
        case CID_DIAGNOSTIC_SERVICE_RECORD: return getDiagnosticServiceRecordInstances();
        case CID_DIAGNOSTIC_COMPLETION_RECORD: return getDiagnosticCompletionRecordInstances();
        case CID_AFFECTED_JOB_ELEMENT: return getDiagnosticAffectedJobElementInstances();
        case CID_SERVICE_RECORD_APPLIES_TO_ELEMENT:
            return getServiceRecordAppliesToElementInstances();
        case CID_COMPLETION_RECORD_APPLIES_TO_ELEMENT:
            return getCompletionRecordAppliesToElementInstances();
        // Unknown classes log a warning and yield an empty list.
        default: TVRN_LOG(LL_WARN, "Not supported class is requested."); break;
    }
    return out.release();
}

// ---- workers and unload ------------------------------------------------------------------

void DiagnosticHelper::setUnloadGate(Unload_Gate gate) {
    gUnloadGate.store(gate);
}

void DiagnosticHelper::setThreadStarter(Thread_Starter starter) {
    gThreadStarter.store(starter);
}

// Each Worker_Slot holds at most one thread; a new start on a busy slot first waits for the
// previous thread to end.
bool DiagnosticHelper::launch(Worker_Slot slot, Thread_Proc worker, DiagnosticTestInput* input) {
    // The slot's previous worker has completed its job; it ends right after.
    Slot& s = _slots[slot];
    // Joining blocks until the previous thread has exited; it is marked not started before the new
    // one is made.
    if (s.started) {
        void* ignored = nullptr;
        Thread::join(s.thread, ignored);
        s.started = false;
    }
    // Read once so that closing and, on failure, reopening go to the same gate.
    Unload_Gate gate = gUnloadGate.load();
    {
        // The job id is listed and the gate closed before the thread exists, so workerFinished
        // always finds the entry and the gate is never reopened before it was closed.
        std::lock_guard<std::mutex> lock(_workerMutex);
        _running.push_back(input->jobId);
        if (gate != nullptr)
            gate(false);
    }
    Thread_Starter starter = gThreadStarter.load();
    // Both the custom starter and Thread::create_joinable report success as 0.
    const int rc = starter != nullptr ? starter(s.thread, worker, input)
                                      : Thread::create_joinable(s.thread, worker, input);
    if (rc == 0) {
        s.started = true;
        return true;
    }
    TVRN_LOG(LL_ERR, "Unable to start the diagnostic thread: error %d", rc);
    // On failure the entry pushed above is removed and the gate reopened, undoing the close made
    // for this start.
    std::lock_guard<std::mutex> lock(_workerMutex);
    _running.pop_back();
    if (gate != nullptr)
        gate(true);
    return false;
}

void DiagnosticHelper::pause(uint64 usec) {
    // Waits up to usec, but wakes as soon as _stopping is true; if it already is, it returns at
    // once.
    std::unique_lock<std::mutex> lock(_workerMutex);
    _workerChange.wait_for(lock, std::chrono::microseconds(usec), [this] { return _stopping; });
}

// Called on the worker's thread, whose context is that of the request that
// started it: the gate opens what that start closed.
void DiagnosticHelper::workerFinished(const String& jobId) {
    // Removes the first entry equal to jobId; only one is removed even if the id was listed twice.
    std::lock_guard<std::mutex> lock(_workerMutex);
    for (auto it = _running.begin(); it != _running.end(); ++it)
        if (it->equal(jobId)) {
            _running.erase(it);
            break;
        }
    Unload_Gate gate = gUnloadGate.load();
    // After waitForWorkers has given up on a worker, the gate is not reopened any more.
    if (gate != nullptr && !_abandoned)
        gate(true);
    // Wakes waitForWorkers, which rechecks whether the awaited jobs are still listed.
    _workerChange.notify_all();
}

bool DiagnosticHelper::waitForWorkers(uint64 usec, const String& jobId) {
    // _startLock is held for the whole call, so two waits never overlap.
    Auto_Mutex start(_startLock);
    bool done;
    {
        std::unique_lock<std::mutex> lock(_workerMutex);
        // With an empty jobId any listed worker counts; otherwise only entries equal to jobId.
        auto running = [&] {
            for (const String& job : _running)
                if (jobId.size() == 0 || job.equal(jobId))
                    return true;
            return false;
        };
        // A named job that is not running returns true at once, without raising _stopping.
        if (jobId.size() != 0 && !running())
            return true;
        // Raising _stopping wakes workers waiting in pause, so they end their waits early.
        _stopping = true;
        _workerChange.notify_all();
        // Returns false when usec passes with the awaited workers still listed.
        done = _workerChange.wait_for(lock, std::chrono::microseconds(usec),
                                      [&] { return !running(); });
        // _stopping is cleared only on success; after a timeout it stays set and _abandoned is
        // set, so later pauses return at once and workerFinished no longer opens the gate.
        if (done) {
            _stopping = false;
        } else {
            _abandoned = true;
            TVRN_LOG(LL_ERR, "A diagnostic test is still running; it is left to end on its own");
        }
    }
    // A wait for one job does not touch the slots; its thread is joined by the slot's next launch
    // or by the module's end.
    if (jobId.size() != 0)
        return done;  // the threads are reaped by the next start or the module's end
    // Each started slot is joined when all workers ended, or detached after a timeout so the
    // thread's resources are freed when it exits by itself; either way the slot is marked free.
    for (Slot& s : _slots) {
        if (!s.started)
            continue;
        if (done) {
            void* ignored = nullptr;
            Thread::join(s.thread, ignored);
        } else {
            pthread_detach(s.thread.id());
        }
        s.started = false;
    }
    return done;
}

}  // namespace CPTA
