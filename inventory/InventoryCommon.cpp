/*
 * Provides the shared inventory plumbing. InstanceList owns the instances it holds and destroys
 * any it cannot store. A thread-local stream lets one class's instances go to a sink instead of
 * the list. Failed walks are logged and the request is marked failed. The remaining helpers map
 * operational status to enabled state and wrap the adapter and remote-port library calls so that
 * bad answers give an empty key, -1 or false.
 */
#include "inventory/InventoryCommon.h"

#include <cstdio>
#include <vector>

#include "framework/Request_Failure.h"
#include "gateway/CIMProviderTfaj.h"
#include "gateway/GuardedCall.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "schema/Value_Codes.h"

namespace CPTA {

// Destroys each instance, then empties the array so that no pointers to destroyed instances
// remain.
void destroyInstances(Array<Instance*>& instances) {
    for (size_t i = 0; i < instances.size(); i++)
        destroy(instances[i]);
    instances.clear();
}

// Null is ignored. If append throws, the instance is destroyed before rethrowing, so it never
// leaks.
void InstanceList::add(Instance* instance) {
    if (instance == nullptr)
        return;
    try {
        _items.append(instance);
    } catch (...) {
        destroy(instance);
        throw;
    }
}

// On success the list owns every instance and the caller's array is cleared; on failure all of
// them are destroyed.
void InstanceList::take(Array<Instance*>& instances) {
    try {
        _items.append(instances.data(), instances.size());
    } catch (...) {
        destroyInstances(instances);
        throw;
    }
    instances.clear();
}

void InstanceList::handOn() {
    // Without a sink, the instances stay in the list until release.
    if (_sink == nullptr)
        return;
    // Each instance leaves the list before the sink takes it over.
    for (size_t i = 0; i < _items.size(); i++) {
        Instance* instance = _items[i];
        _items[i] = nullptr;
        (*_sink)(instance);
    }
    _items.clear();
}

namespace {

// Holds the stream active on this thread: the class it serves and where its instances go.
struct Stream {
    classId_t classId;
    const InstanceSink* sink;
};
thread_local Stream t_stream = {classId_t(0), nullptr};

}  // namespace

// Scopes nest: the constructor saves the outer stream and the destructor restores it.
StreamScope::StreamScope(classId_t classId, const InstanceSink& sink)
    : _outerClass(t_stream.classId), _outerSink(t_stream.sink) {
    t_stream = {classId, &sink};
}

StreamScope::~StreamScope() {
    t_stream = {_outerClass, _outerSink};
}

// Hands the sink out at most once. The first caller for the matching class gets it and clears it,
// so nested walks of that class fill lists instead. A different class gets null and leaves the
// sink in place.
const InstanceSink* takeStreamSink(classId_t classId) {
    if (t_stream.sink == nullptr || t_stream.classId != classId)
        return nullptr;
    const InstanceSink* sink = t_stream.sink;
    t_stream.sink = nullptr;
    return sink;
}

// Swaps out the items, leaving the list empty and the caller owning them.
Array<Instance*> InstanceList::release() {
    Array<Instance*> out;
    out.swap(_items);
    return out;
}

void logWalkException(const char* operation, const HbaAgentError* user,
                      const std::exception* stdError) {
    // The walk's data is lost: the request must fail, with the text logged.
    char text[512];
    // A user error takes precedence over a std exception, and with neither a default text is used.
    // snprintf cuts any text beyond 511 characters.
    if (user != nullptr)
        std::snprintf(text, sizeof text, "%s ended by User exception %d: %s", operation, user->code,
                      user->message.c_str());
    else if (stdError != nullptr)
        std::snprintf(text, sizeof text, "%s ended by std exception: %s", operation,
                      stdError->what());
    else
        std::snprintf(text, sizeof text, "%s ended by default exception", operation);
    TVRN_LOG(LL_ERR, "%s", text);
    note_request_failure(text);
}

// Error, and any status not listed, gives ENABLED_STATE_OTHER.
uint16 enabledStateOf(long long portState) {
    switch (portState) {
        case OPERATIONAL_STATUS_STARTING: return ENABLED_STATE_QUIESCE;
        case OPERATIONAL_STATUS_STOPPING: return ENABLED_STATE_SHUTTING_DOWN;
        case OPERATIONAL_STATUS_STOPPED: return ENABLED_STATE_DISABLED;
        case OPERATIONAL_STATUS_IN_SERVICE: return ENABLED_STATE_ENABLED;
        case OPERATIONAL_STATUS_LOST_COMMUNICATION: return ENABLED_STATE_ENABLED_BUT_OFFLINE;
        default: return ENABLED_STATE_OTHER;
    }
}

// Returns the adapter count, or -1 if the answer is invalid or lacks an indexStrings array; answer
// keeps the library reply in both cases.
int listAdapters(Json::Value& answer, bool logCount) {
    answer = libGetAllAdaptersIndexString(Json::Value());
    if (!ProviderUtil::isValidJsonResponse(answer) ||
        !jsonHas(answer, "indexStrings", Json::arrayValue)) {
        TVRN_LOG(LL_ERR, "libGetAllAdaptersIndexString returns NULL.");
        return -1;
    }
    int count = int(jsonArray(answer, "indexStrings").size());
    if (logCount)
        TVRN_LOG(LL_INFO, "Number of Adapters: %d", count);
    return count;
}

// Numbers are 1-based: with three keys, 1 gives the first and 3 the last, while 0, negative
// numbers and 4 give an empty string.
String adapterKeyAt(const Json::Value& answer, int number) {
    const Json::Value& keys = jsonArray(answer, "indexStrings");
    if (number < 1 || Json::ArrayIndex(number) > keys.size())
        return String();
    return jsonAsString(keys[Json::ArrayIndex(number - 1)]);
}

// Returns an empty key when the call fails, the id is missing, not unsigned or 0, or exceeds the
// adapter count. For example, id 2 with three adapters gives the second key. A failed listing
// returns -1, which is below any id, so it also gives an empty key.
String owningAdapterKey(const String& portKey) {
    Json::Value answer;
    if (!guardedCall(LibCall("libGetAdapterIdByPort", portKey), libGetAdapterIdByPort,
                     keyRequest("indexStr", ProviderUtil::getIndexInColonFormat(portKey)), answer))
        return String();
    const Json::Value* id = jsonMember(answer, "adapterId");
    if (!ProviderUtil::isValidJsonResponse(answer) || id == nullptr || !id->isUInt()) {
        TVRN_LOG(LL_ERR, "libGetAdapterIdByPort returns NULL.");
        return String();
    }
    if (id->asUInt() == 0)
        return String();
    Json::Value adapters;
    if (listAdapters(adapters, false) < int(id->asUInt()))
        return String();
    return adapterKeyAt(adapters, int(id->asUInt()));
}

namespace {

// A request about the remote ports of the local port `portId`.
Json::Value remotePortRequest(const String& portId) {
    // The same colon-format id is sent under both pPortWwn and lPortWwn.
    const Json::Value colonId = jsonText(ProviderUtil::getIndexInColonFormat(portId));
    Json::Value request(Json::objectValue);
    request["pPortWwn"] = colonId;
    request["lPortWwn"] = colonId;
    return request;
}

}  // namespace

// request keeps what was sent. The result is false unless the library returns a valid array.
bool listRemotePorts(const String& portId, Json::Value& request, Json::Value& remotePorts) {
    request = remotePortRequest(portId);
    guardedCall(LibCall("libGetAllRemotePorts"), libGetAllRemotePorts, request, remotePorts);
    if (!ProviderUtil::isValidJsonResponse(remotePorts) || !remotePorts.isArray()) {
        TVRN_LOG(LL_ERR, "libGetAllRemotePorts returns NULL.");
        return false;
    }
    return true;
}

// When a remote WWN is given, no library call is made: remotePorts becomes a single entry that
// holds that WWN and is flagged named, and the result is true.
bool listRemotePorts(const String& portId, const String& remoteWwn, Json::Value& request,
                     Json::Value& remotePorts) {
    if (remoteWwn.size() == 0)
        return listRemotePorts(portId, request, remotePorts);
    request = remotePortRequest(portId);
    remotePorts = Json::Value(Json::arrayValue);
    Json::Value named(Json::objectValue);
    named["remotePortWwn"] = jsonText(ProviderUtil::getIndexInColonFormat(remoteWwn));
    named["named"] = true;
    remotePorts.append(named);
    return true;
}

// For an entry flagged named, the recorded WWN is returned when it equals the listed one once
// colons are removed and case is ignored, so the caller gets the record's spelling. Otherwise the
// listed WWN is returned.
String remotePortWwn(const Json::Value& listed, const Json::Value& record) {
    const String asListed = jsonString(listed, "remotePortWwn");
    if (!jsonHas(listed, "named", Json::booleanValue) ||
        !jsonHas(record, "remotePortWwn", Json::stringValue))
        return asListed;
    const String asRecorded = jsonString(record, "remotePortWwn");
    return ProviderUtil::eraseColonsFromIndex(asRecorded)
                   .equali(ProviderUtil::eraseColonsFromIndex(asListed))
               ? asRecorded
               : asListed;
}

}  // namespace CPTA
