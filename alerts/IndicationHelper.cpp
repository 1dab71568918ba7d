/*
 * Turns an event text (a JSON object handed over by the event library) into alert indications and
 * places them on the helper's bounded queue. Event::read parses the text and checks its members
 * against kEventMembers. translate then builds a standard indication in baseIndication and refines
 * it with the category rule from eventCategory and the per-code entry from eventDetails. It may
 * reword the indication in the DMTF manner, may clone a vendor form, and pushes both pointers
 * together. processEvent wraps translate so that no exception escapes into providerHandleEvent,
 * the callback that registerForEvents installs. The object-path helpers build key-only instances
 * named after the host text, which is cached for a second and shared by all callers.
 */
#include "alerts/IndicationHelper.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <json/json.h>

#include "alerts/EventTables.h"
#include "framework/Datetime.h"
#include "framework/Log.h"
#include "gateway/CIMProviderTfaj.h"
#include "gateway/ClassId.h"
#include "gateway/GuardedCall.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "schema/Value_Codes.h"
#include "schema/generated/TAVRIN_ComputerSystem.h"
#include "schema/generated/TAVRIN_EthernetPort.h"
#include "schema/generated/TAVRIN_FCPort.h"

namespace CPTA {

namespace {

// Returned by the cause, action and message-ID look-ups when a code has no details entry.
const char kUnknown[] = "Unknown";
// Message identifiers hold at most 15 characters.
const size_t kMessageIdSize = 16;
// The reworded messages of the standard form hold at most 255 characters.
const size_t kMessageSize = 256;

// The members of an event text that are read, with the type each must have.
// An absent (or null) member reads as 0 or as the empty text, unless the
// event cannot do without it.
struct Event_Member {
    const char* name;
    Json::ValueType type;
    // When this is set, an absent or null member makes Event::read log this text and fail.
    const char* missing;  // logged when absent; null: optional
};

// Every member present and not null is type-checked, optional or not, so an eventSeverity sent as
// "3" rejects the whole event.
const Event_Member kEventMembers[] = {
    {"eventCategory", Json::intValue, "eventCategory is a must in the eventObject. Return error"},
    {"eventId", Json::intValue, "eventId is a must in the eventObject. Return error"},
    {"eventSeverity", Json::intValue, nullptr},
    {"portIndexString", Json::stringValue, nullptr},
    {"basePortWWN", Json::stringValue, nullptr},
    {"eventMsg", Json::stringValue, nullptr},
    {"eventIdValue", Json::stringValue, nullptr},
    {"pomLevel", Json::stringValue, nullptr},
    {"fWwn", Json::stringValue, nullptr},
    {"cee_state", Json::stringValue, nullptr},
};

// Only event names of this form are passed on.
const char kEventNamePrefix[] = "TFA_";

// The text naming this host in indications and paths. A look-up costs some
// 100 microseconds (the resolver reads its files every time), which a burst
// of events would pay for every event; an answer is used for a second.
String hostText() {
    // The mutex, the cached text and its expiry are shared by every thread that builds an
    // indication or a path.
    static std::mutex mutex;
    static String text;
    static std::chrono::steady_clock::time_point expires;
    const auto now = std::chrono::steady_clock::now();
    // The lock covers the look-up too, so concurrent callers wait for one refresh instead of each
    // doing their own.
    std::lock_guard<std::mutex> lock(mutex);
    // An empty answer never counts as cached, so a host that yields no name is looked up again on
    // every call.
    if (text.size() == 0 || now >= expires) {
        char host[255];
        // Zeroing first means any bytes getHostInfo leaves untouched read as terminators.
        std::memset(host, 0, sizeof(host));
        ProviderUtil::getHostInfo(host, sizeof(host));
        text = host;
        expires = now + std::chrono::seconds(1);
    }
    return text;
}

// Lets a unique_ptr give an indication back through destroy; translate's release() hands ownership
// over to the queue instead.
struct Indication_Deleter {
    void operator()(TAVRIN_AlertIndication* indication) const { destroy(indication); }
};
typedef std::unique_ptr<TAVRIN_AlertIndication, Indication_Deleter> Indication_Ptr;

// One event text, read and checked.
class Event {
public:
    // Returns false, after logging why, when the text is null, does not parse, is not an object,
    // lacks a required member or holds a member of the wrong type.
    bool read(const char* text);

    // These accessors count on read having returned true, which guarantees each present member has
    // the expected type.
    int category() const { return jsonInt(_object, "eventCategory"); }
    int id() const { return jsonInt(_object, "eventId"); }
    int severity() const { return jsonInt(_object, "eventSeverity"); }
    // Only string members are tested, which is what the details' argument conditions name.
    bool has(const char* member) const { return jsonHas(_object, member, Json::stringValue); }
    String text(const char* member) const { return jsonString(_object, member); }

private:
    Json::Value _object;
};

bool Event::read(const char* text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // A null text gets a null end, and the !text test below stops the parse from ever seeing it.
    const char* end = text ? text + std::char_traits<char>::length(text) : nullptr;
    if (!text || !reader->parse(text, end, &_object, &errors) || !_object.isObject()) {
        TVRN_LOG(LL_WARN, "Unable to parse json string to object. Return error");
        return false;
    }
    for (const Event_Member& member : kEventMembers) {
        const Json::Value* value = jsonMember(_object, member.name);
        if (!value || value->isNull()) {
            if (member.missing) {
                TVRN_LOG(LL_WARN, "%s", member.missing);
                return false;
            }
        } else if (!jsonIsType(*value, member.type)) {
            TVRN_LOG(LL_WARN, "%s must be %s in the eventObject. Return error", member.name,
                     member.type == Json::intValue ? "an integer" : "a string");
            return false;
        }
    }
    return true;
}

// The result is cut to size - 1 characters. The format must take exactly one %s.
String formatted(size_t size, const char* format, const char* text) {
    std::unique_ptr<char[]> buffer(new char[size]);
    snprintf(buffer.get(), size, format, text);
    return String(buffer.get());
}

String tvrnMessageId(sint32 code) {
    return formatted(kMessageIdSize, "TVRN%s", std::to_string(code).c_str());
}

// A base FC port is found by its WWN with the colons taken out, and other FC and Ethernet ports by
// portIndexString. ELEMENT_NONE gives an empty path.
String elementPath(Alert_Element element, const Event& event) {
    switch (element) {
        case ELEMENT_FC_PORT: return getFCPortObjectPath(event.text("portIndexString"));
        case ELEMENT_BASE_FC_PORT:
            return getFCPortObjectPath(
                ProviderUtil::eraseColonsFromIndex(event.text("basePortWWN")));
        case ELEMENT_ETHERNET_PORT: return getEthernetPortObjectPath(event.text("portIndexString"));
        case ELEMENT_NONE: break;
    }
    return String();
}

// Null entries are skipped. A member absent from the event still adds an empty text, so the
// remaining arguments keep their positions.
Array<String> messageArguments(const Event_Arguments& arguments, const Event& event) {
    Array<String> out;
    for (const char* member : arguments.members)
        if (member)
            out.append(event.text(member));
    return out;
}

// The standard form of an event as it is built before its category's rule.
Indication_Ptr baseIndication(const Event& event, const String& eventName) {
    // A null result is returned as is, and translate treats it as out of memory.
    Indication_Ptr indication(create<TAVRIN_AlertIndication>(true));
    if (!indication)
        return indication;
    TAVRIN_AlertIndication& i = *indication;
    i.AlertingElementFormat.set(ALERTING_ELEMENT_CIM_OBJECT_PATH);
    i.SystemCreationClassName.set(ProviderUtil::getClassName(CID_COMPUTER_SYSTEM));
    i.SystemName.set(hostText());
    i.ProviderName.set("tvrnprovider");
    const Datetime now = Datetime::now();
    i.EventTime.set(now);
    i.IndicationTime.set(now);
    i.OwningEntity.set("TAVRIN");
    i.AlertType.set(ALERT_TYPE_OTHER);
    i.ProbableCause.set(PROBABLE_CAUSE_OTHER);
    // Both fields stay empty unless eventIdValue carries the TFA_ prefix.
    i.IndicationIdentifier.set(eventName);
    i.EventID.set(eventName);
    // This is only the first guess; the details' or rule's severity, or the standard wording, can
    // replace it later in translate.
    i.PerceivedSeverity.set(uint16(IndicationHelper::getPerceivedSeverity(event.severity())));
    i.Message.set(event.text("eventMsg"));
    return indication;
}

// Words the standard form as the DMTF alert model has it.
void applyStandardWording(TAVRIN_AlertIndication& i, const Standard_Wording& wording,
                          const Event& event, Array<String>& arguments) {
    // portIndexString is turned into a colon-separated MAC, and that MAC is used to find the
    // device name that fills the wording's single %s.
    const String mac = ProviderUtil::getIndexInColonFormat(event.text("portIndexString"));
    const String device = ProviderUtil::getEthDeviceNameByMAC(mac);
    i.Message.set(formatted(kMessageSize, wording.messageFormat, device.c_str()));
    i.OwningEntity.set("DMTF");
    i.AlertType.set(ALERT_TYPE_COMMUNICATIONS);
    i.OtherAlertType.set(String());
    i.PerceivedSeverity.set(wording.severity);
    // The arguments collected from the rule or details are thrown away; the standard form always
    // carries the device name, then the computer system path.
    arguments.clear();
    arguments.append(device);
    arguments.append(getComputerSystemObjectPath());
}

// Returns 1 once the indications are pushed and 0 when the event is dropped. A malformed event, an
// unaccepted id and an allocation failure each drop it.
int translate(const char* eventText, IndicationHelper& helper) {
    TVRN_LOG(LL_DBG, "Entering: %s", "processEvent");
    Event event;
    if (!event.read(eventText))
        return 0;
    const int category = event.category();
    const int id = event.id();
    const String name = event.text("eventIdValue");
    // Only the first four characters are compared, so "TFA_LINK_DOWN" names the indications while
    // "LINK_DOWN" leaves their identifier and EventID empty.
    const bool named = name.equal(0, kEventNamePrefix, sizeof(kEventNamePrefix) - 1);
    Indication_Ptr standard = baseIndication(event, named ? name : String());
    if (!standard) {
        TVRN_LOG(LL_ERR, "No memory for an alert indication");
        return 0;
    }
    TAVRIN_AlertIndication& i = *standard;
    TVRN_LOG(LL_WARN, "Before event category switch : %d", category);
    TVRN_LOG(LL_WARN, "Event ID  : %d", id);

    const Event_Category& rule = eventCategory(category);
    if (rule.preface)
        TVRN_LOG(LL_WARN, "%s", rule.preface);
    // Ids 0 to 31 are accepted by their bit in the mask. For example, accepted = 0x24 lets ids 2
    // and 5 through. Any other id passes only when anyId is set, and the shift is never done
    // outside that range.
    const bool accepted = rule.anyId || (id >= 0 && id < 32 && ((rule.accepted >> id) & 1) != 0);
    if (!accepted || rule.forms == FORMS_NONE) {
        if (rule.refusal)
            TVRN_LOG(LL_WARN, "%s", rule.refusal);
        TVRN_LOG(LL_WARN, "Invoked with a unsporrted or invalid event");
        return 0;
    }

    // The category goes in the high 16 bits and the id in the low ones. For example, category 3
    // with id 5 gives 0x30005 = 196613. Uncoded rules look everything up under code 0.
    const sint32 code = rule.coded ? sint32((uint32(category) << 16) | uint32(id)) : 0;
    const Event_Details* details = eventDetails(code);
    if (rule.element != ELEMENT_NONE)
        i.AlertingManagedElement.set(elementPath(rule.element, event));
    if (rule.name) {
        i.OtherAlertType.set(rule.name);
        i.Category.set(rule.name);
    }
    const Event_Arguments* arguments = &rule.arguments;
    // The details' argument list wins only when its first member is set and its condition member,
    // if it names one, is present as a string.
    if (details && details->arguments.members[0] &&
        (!details->arguments.condition || event.has(details->arguments.condition)))
        arguments = &details->arguments;
    Array<String> collected = messageArguments(*arguments, event);
    // A non-zero severity from the details beats the rule's, and a zero result keeps the severity
    // mapped in baseIndication.
    const uint16 severity = details && details->severity ? details->severity : rule.severity;
    if (severity)
        i.PerceivedSeverity.set(severity);
    // Standard wording runs after the severity and arguments are set, so its severity and its two
    // arguments replace them.
    if (details && details->standard)
        applyStandardWording(i, *details->standard, event, collected);

    // With no details entry for the code, the cause, the action and the message ID all read
    // "Unknown".
    const String cause = IndicationHelper::getEventCauseById(code);
    i.Description.set(cause);
    i.ProbableCauseDescription.set(cause);
    Array<String> actions;
    actions.append(IndicationHelper::getEventActionById(code));
    i.RecommendedActions.set(actions);
    const String messageId = IndicationHelper::getMessageIDById(code);
    i.MessageID.set(messageId);
    TVRN_LOG(LL_INFO, "Message ID = %s", messageId.c_str());
    i.MessageArguments.set(collected);

    Indication_Ptr vendor;
    if (rule.forms & FORM_VENDOR) {
        // The clone copies the standard form after all of the above, so the vendor form inherits
        // its element path, category, arguments, cause and actions.
        vendor.reset(clone(standard.get()));
        if (!vendor) {
            TVRN_LOG(LL_ERR, "No memory for an alert indication");
            return 0;
        }
        TAVRIN_AlertIndication& v = *vendor;
        v.PerceivedSeverity.set(
            uint16(IndicationHelper::getExactPerceivedSeverity(event.severity())));
        // With details the vendor ID always derives from the code, even when the details name
        // their own message ID. For example, code 196613 gives "PROPTVRN196613", and without
        // details the result is "PROPUnknown".
        const String own = details ? tvrnMessageId(code) : messageId;
        v.MessageID.set(formatted(kMessageIdSize, "PROP%s", own.c_str()));
        v.Message.set(event.text("eventMsg"));
        v.OwningEntity.set("TAVRIN");
        TVRN_LOG(LL_INFO, "Updating tvrnIndication");
    }
    // A rule without FORM_STANDARD sends only the vendor form, and a rule without FORM_VENDOR
    // leaves that slot null.
    if (!(rule.forms & FORM_STANDARD))
        standard.reset();
    // Both pointers leave the smart pointers here. The queue receives the standard form first and
    // then the vendor one, and either may be null.
    TAVRIN_AlertIndication* produced[] = {standard.release(), vendor.release()};
    helper.queue().push(produced, 2);
    TVRN_LOG(LL_DBG, "Returning: %s", "processEvent");
    return 1;
}

// A key-only instance of C, to be written as an object path.
template <class C>
struct Path_Model {
    // The instance is owned by the model and destroyed with it. Copying is deleted so that no
    // instance is destroyed twice.
    Path_Model() : instance(create<C>(false)) {}
    ~Path_Model() { destroy(instance); }
    Path_Model(const Path_Model&) = delete;
    Path_Model& operator=(const Path_Model&) = delete;

    // Returns an empty text, after logging, when the instance could not be created or written as a
    // model path. Otherwise the path is qualified with the host text.
    String path() const {
        String model;
        if (!instance || instance_to_model_path(instance, model) != 0) {
            TVRN_LOG(LL_ERR, "Unable to build the object path of a %s", C::static_meta_class.name);
            return String();
        }
        return ProviderUtil::namespacePath(hostText().c_str(), model);
    }

    C* instance;
};

template <class C>
String devicePath(classId_t classId, const String& deviceId) {
    Path_Model<C> model;
    if (model.instance) {
        model.instance->SystemCreationClassName.set(
            ProviderUtil::getClassName(CID_COMPUTER_SYSTEM));
        model.instance->SystemName.set(hostText());
        model.instance->CreationClassName.set(ProviderUtil::getClassName(classId));
        model.instance->DeviceID.set(deviceId);
    }
    return model.path();
}

}  // namespace

// The queue holds at most kQueueBound indications; the delivery thread reports the overflow it
// counts as dropped.
IndicationHelper::IndicationHelper() : _queue(kQueueBound) {}

// A function-local static, built on first use and shared by the callback and the manager.
IndicationHelper* IndicationHelper::getIndicationHelperInstance() {
    static IndicationHelper instance;
    return &instance;
}

// Nothing may propagate into the event library's callback. Any exception is logged and counts as a
// dropped event.
int IndicationHelper::processEvent(const char* eventText) noexcept {
    try {
        return translate(eventText, *this);
    } catch (const std::exception& e) {
        TVRN_LOG(LL_ERR, "Event dropped: %s", e.what());
    } catch (...) {
        TVRN_LOG(LL_ERR, "Event dropped: unexpected exception");
    }
    return 0;
}

String IndicationHelper::getEventCauseById(int code) {
    const Event_Details* details = eventDetails(code);
    return details ? String(details->cause) : String(kUnknown);
}

String IndicationHelper::getEventActionById(int code) {
    const Event_Details* details = eventDetails(code);
    return details ? String(details->action) : String(kUnknown);
}

String IndicationHelper::getMessageIDById(int code) {
    const Event_Details* details = eventDetails(code);
    if (!details)
        return String(kUnknown);
    // An entry with no message ID of its own falls back to the TVRN form of the code.
    return details->messageId ? String(details->messageId) : tvrnMessageId(code);
}

// An unmapped event severity logs a warning and gives 0.
int IndicationHelper::getPerceivedSeverity(int eventSeverity) {
    uint16 severity = 0;
    if (!perceivedSeverity(eventSeverity, severity))
        TVRN_LOG(LL_WARN, "Received a un-expected severity value: %d", eventSeverity);
    return severity;
}

int IndicationHelper::getExactPerceivedSeverity(int eventSeverity) {
    uint16 severity = 0;
    if (!exactPerceivedSeverity(eventSeverity, severity))
        TVRN_LOG(LL_WARN, "Received a un-expected severity value: %d", eventSeverity);
    return severity;
}

// Queues one indication built elsewhere and always reports 1.
int IndicationHelper::updateIndicationObjects(TAVRIN_AlertIndication* indication) {
    _queue.push(&indication, 1);
    return 1;
}

// The library registration, with old events dropped, must succeed and answer validly before the
// callback is installed. If installing the callback fails, the registration is undone.
bool IndicationHelper::registerForEvents() {
    Json::Value request(Json::objectValue);
    request["dropOldEvents"] = true;
    Json::Value answer;
    if (!guardedCall(LibCall("libRegisterForEvents"), libRegisterForEvents, request, answer) ||
        !ProviderUtil::isValidJsonResponse(answer))
        return false;
    if (guardedCall(LibCall("libRegisterEventProcessingCb"),
                    [] { libRegisterEventProcessingCb(providerHandleEvent); }))
        return true;
    deRegisterForEvents();
    return false;
}

// The callback is cleared first, and that call's outcome is ignored. The result reflects only the
// unregistration and the validity of its answer.
bool IndicationHelper::deRegisterForEvents() {
    guardedCall(LibCall("libRegisterEventProcessingCb"),
                [] { libRegisterEventProcessingCb(nullptr); });
    Json::Value answer;
    return guardedCall(LibCall("libUnRegisterForEvents"), libUnRegisterForEvents,
                       Json::Value(Json::objectValue), answer) &&
           ProviderUtil::isValidJsonResponse(answer);
}

// The plain function handed to the event library, which routes each event to the singleton helper.
void providerHandleEvent(const char* eventText) noexcept {
    IndicationHelper::getIndicationHelperInstance()->processEvent(eventText);
}

String getFCPortObjectPath(const String& deviceId) {
    return devicePath<TAVRIN_FCPort>(CID_FC_PORT, deviceId);
}

String getEthernetPortObjectPath(const String& deviceId) {
    return devicePath<TAVRIN_EthernetPort>(CID_ETHERNET_PORT, deviceId);
}

// The computer system is keyed by its class and by Name, the host text, rather than by the system
// keys the devices use.
String getComputerSystemObjectPath() {
    Path_Model<TAVRIN_ComputerSystem> model;
    if (model.instance) {
        model.instance->CreationClassName.set(ProviderUtil::getClassName(CID_COMPUTER_SYSTEM));
        model.instance->Name.set(hostText());
    }
    return model.path();
}

}  // namespace CPTA
