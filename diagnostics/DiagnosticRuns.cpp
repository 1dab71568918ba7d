// The test runs: the four start operations, which validate a request and
// start a worker, and the four workers (see DiagnosticHelper.h).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <json/json.h>

#include "diagnostics/DiagnosticHelper.h"
#include "framework/Log.h"
#include "gateway/CIMProviderTfaj.h"
#include "gateway/GuardedCall.h"
#include "gateway/JsonAccess.h"
#include "gateway/ProviderUtil.h"
#include "inventory/InventoryCommon.h"
#include "inventory/PortHelper.h"
#include "schema/generated/TAVRIN_ConcreteJob.h"

namespace CPTA {

namespace {

const uint32 kLoopbackFrames = 0x20000;
const uint32 kEthLoopbackFrames = 0x10000;
const uint32 kDataPattern = 0xB5B5B5B5;
// Default settling pause in microseconds (2 seconds). It is taken after a port goes offline, after
// the FC loopback test, and after the port comes back.
const uint64 kSettlePauseUsec = 2000000;
// A formatted record line is cut to fit a buffer of this many bytes.
const size_t kRecordLineBuffer = 200;

// The settling pause of this run: 2 seconds unless TVRN_DIAG_PAUSE_MS
// shortens it (see DiagnosticHelper.h).
uint64 settlePause() {
    // A missing or empty variable keeps the default.
    const char* text = getenv("TVRN_DIAG_PAUSE_MS");
    if (text == nullptr || *text == '\0')
        return kSettlePauseUsec;
    char* end = nullptr;
    // strtoull stops at the first non-digit and leaves end there, so the check below rejects any
    // trailing text.
    const unsigned long long ms = strtoull(text, &end, 10);
    // Only a whole decimal number below 2000 is taken. "500" gives 500000 microseconds; "2000" or
    // "500ms" gives the 2-second default; "0" removes the pause.
    if (end == nullptr || *end != '\0' || ms >= kSettlePauseUsec / 1000)
        return kSettlePauseUsec;
    // Milliseconds to microseconds.
    return uint64(ms) * 1000;
}

// The text cut to fit `size` bytes with its terminating NUL, never inside a
// UTF-8 character.
String cutText(const std::string& text, size_t size) {
    size_t n = text.size();
    // Only text that leaves no room for the NUL is cut.
    if (n >= size) {
        n = size - 1;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a character
        // starts. With size 200 and a 2-byte character at bytes 198-199, n goes from 199 to 198
        // and 198 bytes are kept.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            n--;
    }
    return String(text.data(), n);
}

// The format attribute lets the compiler check each call's arguments against its format.
String recordLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
String recordLine(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    // One vsnprintf pass uses up a va_list, so a copy is kept for the second pass that writes the
    // text.
    va_copy(again, ap);
    // The first pass only measures: with a null buffer vsnprintf returns the length needed. A
    // negative value (an encoding error) leaves the text empty.
    const int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        vsnprintf(&text[0], size_t(n) + 1, format, again);
    va_end(again);
    // The whole text is formatted first and then cut, so a long line keeps at most its first 199
    // bytes.
    return cutText(text, kRecordLineBuffer);
}

// An unsigned count of an answer; 0 when missing or not a number that fits.
unsigned count(const Json::Value& answer, const char* name) {
    const Json::Value* m = jsonMember(answer, name);
    if (m == nullptr)
        return 0;
    // A string or other non-number member gives 0, so a caller cannot tell it from a real zero.
    if (m->isUInt())
        return m->asUInt();
    if (m->isInt())
        return unsigned(m->asInt());
    return 0;
}

// The verdict of one library test call. Each test adds an unknown-failure record after its failed
// record when the outcome is TEST_UNKNOWN.
enum Test_Outcome { TEST_PASSED, TEST_FAILED, TEST_UNKNOWN };

// Calls a test entry of the library. Only an answer that says whether the
// test failed is a verdict; anything else (an exception, no answer, an error
// object, no boolean "failed") is an unknown outcome.
Test_Outcome callTest(const char* pointer, JsonReqFP fp, const Json::Value& request,
                      Json::Value& answer) {
    if (!guardedCall(LibCall(pointer), fp, request, answer))
        return TEST_UNKNOWN;
    if (!ProviderUtil::isValidJsonResponse(answer)) {
        TVRN_LOG(LL_ERR, "%s response has error", pointer);
        return TEST_UNKNOWN;
    }
    // "failed" must be a JSON boolean; a number or string there is not taken as a verdict.
    if (!jsonHas(answer, "failed", Json::booleanValue)) {
        TVRN_LOG(LL_ERR, "%s response does not tell whether the test failed", pointer);
        return TEST_UNKNOWN;
    }
    // answer stays filled for the caller, which reads counts and "output" from it when the test
    // failed.
    return jsonBool(answer, "failed") ? TEST_FAILED : TEST_PASSED;
}

// A library call that only needs a usable answer.
int setState(const char* pointer, JsonReqFP fp, const Json::Value& request, const String& key,
             LibCall::Wording wording) {
    // The answer is only checked for validity and then dropped.
    Json::Value answer;
    if (!guardedCall(LibCall(pointer, key, wording), fp, request, answer))
        return -1;
    // 0 only when the call succeeded and its answer is valid; -1 otherwise.
    return ProviderUtil::isValidJsonResponse(answer) ? 0 : -1;
}

}  // namespace

// ---- element state -----------------------------------------------------------------

bool getAdapterStatus(const String& adapterAddress, bool& known) {
    // Cleared first so every failure path leaves it false; a false return then means "unknown"
    // rather than "disabled" unless known is true.
    known = false;
    const String colon = ProviderUtil::getIndexInColonFormat(adapterAddress);
    Json::Value answer;
    // The colon form picks the request key: 17 characters is sent as "mac", any other length as
    // "wwn".
    if (!guardedCall(LibCall("libGetHbaByWwn"), libGetHbaByWwn,
                     keyRequest(colon.size() == 17 ? "mac" : "wwn", colon), answer) ||
        !ProviderUtil::isValidJsonResponse(answer) ||
        !jsonHas(jsonObject(answer, "hbaData"), "hbaStatus", Json::booleanValue)) {
        TVRN_LOG(LL_ERR, "Unable to get adapater status");
        return false;
    }
    known = true;
    // Read only after hbaData.hbaStatus was confirmed to be a boolean above.
    const bool enabled = jsonBool(jsonObject(answer, "hbaData"), "hbaStatus");
    TVRN_LOG(LL_INFO, "%s: adapter status is %d", adapterAddress.c_str(), int(enabled));
    return enabled;
}

int setAdapterStatus(const String& adapterAddress, bool enable) {
    const String colon = ProviderUtil::getIndexInColonFormat(adapterAddress);
    Json::Value request(Json::objectValue);
    // The colon form names the adapter both in the request and as the call's key.
    request["indexStr"] = jsonText(colon);
    request["enableState"] = enable;
    if (setState("libSetAdapterState", libSetAdapterState, request, colon,
                 LibCall::KEY_AFTER_DEFAULT) != 0)
        return -1;
    TVRN_LOG(LL_INFO, "setAdapterStatus success");
    return 0;
}

int setPortState(const String& port, bool enable) {
    Json::Value request(Json::objectValue);
    request["indexStr"] = jsonText(port);
    // propArray names portStatus as the one member of "port" the library is to apply.
    request["port"]["portStatus"] = enable;
    request["propArray"].append("portStatus");
    // port is used as given; this file's callers pass it in colon form already.
    if (setState("libSetPortByWwn", libSetPortByWwn, request, port, LibCall::KEY_FIRST) != 0)
        return -1;
    TVRN_LOG(LL_INFO, "setPortState - %s %d", port.c_str(), int(enable));
    return 0;
}

// ---- one run on its worker thread ------------------------------------------------------

class Diagnostic_Run {
public:
    // _in is owned by run()'s unique_ptr and outlives this object. _helper is the DiagnosticHelper
    // that started the run.
    explicit Diagnostic_Run(DiagnosticTestInput& in) : _in(in), _helper(*in.owner) {}

    // The worker procedure of each test kind.
    static void* memory(void* input) { return run(input, &Diagnostic_Run::memoryTest); }
    // Each is a thread procedure taking the DiagnosticTestInput that startRun released, and each
    // returns null.
    static void* loopback(void* input) { return run(input, &Diagnostic_Run::loopbackTest); }
    static void* pciLoopback(void* input) { return run(input, &Diagnostic_Run::pciLoopbackTest); }
    static void* ethLoopback(void* input) { return run(input, &Diagnostic_Run::ethLoopbackTest); }

private:
    typedef void (Diagnostic_Run::*Body)();

    // Runs a body; whatever it leaves undone when it throws (the element
    // offline, the outcome) is finished here. The job is completed last.
    static void* run(void* input, Body body) {
        // Takes over the input that startRun released, so it is freed however the run ends.
        std::unique_ptr<DiagnosticTestInput> in(static_cast<DiagnosticTestInput*>(input));
        Diagnostic_Run r(*in);
        try {
            (r.*body)();
        } catch (const std::exception& e) {
            TVRN_LOG(LL_ERR, "diagnostic run %s ended by exception: %s", in->jobId.c_str(),
                     e.what());
            // abort() brings back what the body took offline and records an unknown failure; it
            // never throws.
            r.abort();
        } catch (...) {
            TVRN_LOG(LL_ERR, "diagnostic run %s ended by an exception", in->jobId.c_str());
            r.abort();
        }
        try {
            // The job is completed whether the body finished or threw. A throw here is only
            // logged, so workerFinished is still reached.
            r._helper.updateJobState(in->jobId);
        } catch (...) {
            TVRN_LOG(LL_ERR, "diagnostic run %s: the job could not be completed",
                     in->jobId.c_str());
        }
        TVRN_LOG(LL_DBG, "Returning: diagnostic run %s", in->jobId.c_str());
        // Comes after the job state is updated. The input is still alive here and is freed when
        // the function returns.
        r._helper.workerFinished(in->jobId);
        return nullptr;
    }

    // abort() runs inside run()'s catch handlers, where a second exception would leave the thread
    // procedure, so everything is swallowed.
    void abort() noexcept {
        try {
            // No settling pause on this path.
            elementOnline(false);
            completion(REC_UNKNOWN_FAILURE, COMPLETION_FAILED, LL_ERR);
        } catch (...) {
        }
    }

    // ---- records: each is logged with its text as well -------------------
    void service(diag_record_msg_t msg, Log_Level level = LL_INFO) {
        // Service records are always written as COMPLETION_PASSED; only completion records carry a
        // verdict.
        write(getRecordData(msg), true, COMPLETION_PASSED, level);
    }
    void completion(diag_record_msg_t msg, diag_compl_record_state_t state,
                    Log_Level level = LL_INFO) {
        write(getRecordData(msg), false, state, level);
    }
    void completion(const String& text, diag_compl_record_state_t state,
                    Log_Level level = LL_INFO) {
        write(text, false, state, level);
    }
    void write(const String& text, bool isService, diag_compl_record_state_t state,
               Log_Level level) {
        TVRN_LOG(level, "%s", text.c_str());
        // _in is passed so the helper can tie the record to this run's job.
        _helper.generateDiagnosticRecord(text, isService, _in, state);
    }

    // ---- the element offline and back ---------------------------------
    String port() const { return _in.portMac.size() ? _in.portMac : _in.portWwn; }

    // Takes the port offline unless it already is; false (recorded) when it
    // cannot be, and the test must not run.
    bool portOffline(bool settle) {
        // An already disabled port leaves _offline as NOTHING_OFFLINE, so elementOnline will not
        // enable a port this run did not disable.
        if (PortHelper::getPortHelperObject()->isPortDisabled(port())) {
            service(REC_PORT_ALREADY_DISABLED);
            return true;
        }
        service(REC_PORT_NOT_DISABLED);
        service(REC_DISABLING_PORT);
        if (setPortState(ProviderUtil::getIndexInColonFormat(port()), false) != 0) {
            completion(REC_PORT_DISABLE_FAILED, COMPLETION_FAILED, LL_ERR);
            return false;
        }
        // Set only after the disable succeeded, so elementOnline restores exactly what was
        // disabled here.
        _offline = PORT_OFFLINE;
        // Only the FC loopback test asks for this pause.
        if (settle)
            _helper.pause(_in.pauseUsec);
        return true;
    }

    // Takes the adapter offline unless it is known to be disabled already;
    // false (recorded) when it cannot be.
    bool adapterOffline() {
        service(REC_CHECK_ADAPTER_DISABLED);
        bool known = false;
        const bool enabled = getAdapterStatus(_in.adapterAddress, known);
        // An adapter whose status could not be read is treated as enabled and is disabled here.
        if (known && !enabled) {
            service(REC_ADAPTER_ALREADY_DISABLED);
            return true;
        }
        service(REC_ADAPTER_NOT_DISABLED);
        service(REC_DISABLING_ADAPTER, LL_WARN);
        if (setAdapterStatus(_in.adapterAddress, false) != 0) {
            completion(String("Failed to disable the adapter"), COMPLETION_FAILED, LL_ERR);
            return false;
        }
        _offline = ADAPTER_OFFLINE;
        return true;
    }

    // Brings back what this run took offline; a failure is recorded.
    void elementOnline(bool settle) {
        if (_offline == PORT_OFFLINE) {
            // Cleared before the call so that abort() does not try again if anything below throws.
            _offline = NOTHING_OFFLINE;
            service(REC_ENABLING_PORT);
            if (setPortState(ProviderUtil::getIndexInColonFormat(port()), true) != 0)
                completion(String("Failed to enable the port"), COMPLETION_FAILED, LL_ERR);
            if (settle)
                _helper.pause(_in.pauseUsec);
        } else if (_offline == ADAPTER_OFFLINE) {
            _offline = NOTHING_OFFLINE;
            service(REC_ENABLING_ADAPTER, LL_WARN);
            // The return code is logged even on success, before the failure check.
            const int ret = setAdapterStatus(_in.adapterAddress, true);
            TVRN_LOG(LL_INFO, "ret = %d adapterAddress = %s", ret, _in.adapterAddress.c_str());
            if (ret != 0)
                completion(String("Failed to enable the adapter"), COMPLETION_FAILED, LL_ERR);
        }
    }

    // ---- the four tests ---------------------------------------------------
    void memoryTest() {
        // The memory test needs the adapter offline. A failure to disable it has already been
        // recorded, and the test is skipped.
        if (!adapterOffline())
            return;
        service(REC_RUNNING_MEMORY_TEST);
        service(REC_MEMORY_TEST_TAKES_TIME);
        Json::Value answer;
        const Test_Outcome outcome = callTest(
            "libDiagMemoryTest", libDiagMemoryTest,
            keyRequest("hbaWwn", ProviderUtil::getIndexInColonFormat(_in.adapterAddress)), answer);
        // The adapter comes back before the outcome is examined, so it is re-enabled whatever the
        // result.
        elementOnline(false);
        service(REC_CHECKING_MEMORY_TEST);
        if (outcome == TEST_PASSED) {
            completion(REC_MEMORY_TEST_PASSED, COMPLETION_PASSED);
            return;
        }
        // The detail lines are logged only when a failed answer carries a nonzero status; they go
        // to the log, not into records.
        if (outcome == TEST_FAILED && count(answer, "status") != 0) {
            completion(REC_MEMORY_TEST_FAILED, COMPLETION_FAILED);
            static const char* const kDetails[][2] = {{"Status         :\t0x%x", "status"},
                                                      {"Addr           :\t0x%x", "address"},
                                                      {"Expected value :\t0x%x", "expected value"},
                                                      {"Actual value   :\t0x%x", "actual value"},
                                                      {"Error state    :\t0x%x", "error status"},
                                                      {"Error address  :\t0x%x", "error address"}};
            // Each row pairs a format with the answer member it prints; a missing member prints as
            // 0x0.
            for (const auto& d : kDetails)
                TVRN_LOG(LL_INFO, d[0], count(answer, d[1]));
            TVRN_LOG(LL_INFO, "Algorithm      :\t%s", jsonString(answer, "type").c_str());
            TVRN_LOG(LL_INFO, "Memory test run status : %s", jsonString(answer, "output").c_str());
            return;
        }
        // A failed answer without a status still logs its output text.
        if (outcome == TEST_FAILED)
            TVRN_LOG(LL_INFO, "Memory test run status : %s", jsonString(answer, "output").c_str());
        completion(REC_MEMORY_TEST_FAILED, COMPLETION_FAILED);
        // The unknown-failure record follows the failed record.
        if (outcome == TEST_UNKNOWN)
            completion(REC_UNKNOWN_FAILURE, COMPLETION_FAILED, LL_ERR);
    }

    // The FC and the Ethernet loopback test differ only in their texts, their
    // library entry and the FC test's settling pauses.
    struct Loopback_Kind {
        // The records for the check, the start, the result check and the two verdicts, in that
        // order.
        diag_record_msg_t check, running, checking, passed, failed;
        const char* pointer;
        // Points at the library entry and is dereferenced for callTest.
        JsonReqFP* entry;
        bool fc;  // sends the speed and pauses
        // Labels the library's output text in the last failure record.
        const char* status;
    };
    static const Loopback_Kind kFcLoopback, kEthLoopback;

    void loopbackTest() { loopback(kFcLoopback); }
    void ethLoopbackTest() { loopback(kEthLoopback); }

    // A failed FC run records kind.failed, then a line such as "Tx frames = 10, Rx frames = 8, OSF
    // frames = 2", a mismatch line only when needed, and the status line. An unknown outcome stops
    // after the unknown-failure record.
    void loopback(const Loopback_Kind& kind) {
        service(kind.check);
        // FC runs settle after disabling the port; Ethernet runs do not.
        if (!portOffline(kind.fc))
            return;
        service(kind.running);
        Json::Value request(Json::objectValue);
        // Both kinds send the port as "portWwn", even when it is a MAC.
        request["portWwn"] = jsonText(ProviderUtil::getIndexInColonFormat(port()));
        request["mode"] = _in.mode;
        if (kind.fc)
            request["speed"] = _in.speed;
        request["dataPattern"] = _in.dataPattern;
        request["frameCount"] = _in.frameCount;
        Json::Value answer;
        const Test_Outcome outcome = callTest(kind.pointer, *kind.entry, request, answer);
        // FC runs settle after the test and again, through elementOnline(true), after the port
        // comes back.
        if (kind.fc)
            _helper.pause(_in.pauseUsec);
        // The port comes back before the outcome is examined.
        elementOnline(kind.fc);
        service(kind.checking);
        if (outcome == TEST_PASSED) {
            completion(kind.passed, COMPLETION_PASSED);
            return;
        }
        completion(kind.failed, COMPLETION_FAILED, LL_ERR);
        if (outcome == TEST_UNKNOWN) {
            completion(REC_UNKNOWN_FAILURE, COMPLETION_FAILED, LL_ERR);
            return;
        }
        // Missing counts print as 0.
        completion(recordLine("Tx frames = %u, Rx frames = %u, OSF frames = %u",
                              count(answer, "transmitFrames"), count(answer, "GoodFrameRcv"),
                              count(answer, "outstandingFrames")),
                   COMPLETION_FAILED);
        const unsigned badNumber = count(answer, "BadFrameNo");
        const unsigned badInfo = count(answer, "BadFrameInfo");
        // The mismatch line is added only when either count is nonzero.
        if (badNumber != 0 || badInfo != 0)
            completion(recordLine("Mis-match frame number = %u; Mis-match frame info = %u",
                                  badNumber, badInfo),
                       COMPLETION_FAILED);
        // The last record joins the kind's status label and the library's output, cut to fit
        // kRecordLineBuffer.
        completion(recordLine("%s : %s", kind.status, jsonString(answer, "output").c_str()),
                   COMPLETION_FAILED, LL_ERR);
    }

    // The PCI loopback test takes nothing offline, so there is no pause and nothing to restore.
    void pciLoopbackTest() {
        service(REC_RUNNING_PCI_LOOPBACK);
        Json::Value request(Json::objectValue);
        request["portWwn"] = jsonText(ProviderUtil::getIndexInColonFormat(port()));
        request["dataPattern"] = _in.dataPattern;
        request["frameCount"] = _in.frameCount;
        Json::Value answer;
        const Test_Outcome outcome =
            callTest("libDiagPCILoopbackTest", libDiagPCILoopbackTest, request, answer);
        service(REC_CHECKING_PCI_LOOPBACK);
        if (outcome == TEST_PASSED) {
            completion(REC_PCI_LOOPBACK_PASSED, COMPLETION_PASSED);
            return;
        }
        // Only a TEST_FAILED answer's output is recorded, ahead of the failed record.
        if (outcome == TEST_FAILED)
            completion(recordLine("PCILoopback test run status : %s",
                                  jsonString(answer, "output").c_str()),
                       COMPLETION_FAILED, LL_ERR);
        completion(REC_PCI_LOOPBACK_FAILED, COMPLETION_FAILED);
        if (outcome == TEST_UNKNOWN)
            completion(REC_UNKNOWN_FAILURE, COMPLETION_FAILED, LL_ERR);
    }

    // What this run took offline and must bring back; elementOnline acts on it and resets it.
    enum Offline { NOTHING_OFFLINE, PORT_OFFLINE, ADAPTER_OFFLINE };

    DiagnosticTestInput& _in;
    DiagnosticHelper& _helper;
    Offline _offline = NOTHING_OFFLINE;
};

// Field order follows Loopback_Kind: check, running, checking, passed, failed, entry name, entry,
// fc, status label.
const Diagnostic_Run::Loopback_Kind Diagnostic_Run::kFcLoopback = {
    REC_CHECK_PORT_DISABLED,   REC_RUNNING_LOOPBACK,  REC_CHECKING_LOOPBACK, REC_LOOPBACK_PASSED,
    REC_LOOPBACK_FAILED,       "libDiagLoopbackTest", &libDiagLoopbackTest,  true,
    "Loopback test run status"};
const Diagnostic_Run::Loopback_Kind Diagnostic_Run::kEthLoopback = {
    REC_CHECK_PORT_DISABLED_ETH,  REC_RUNNING_ETH_LOOPBACK,
    REC_CHECKING_ETH_LOOPBACK,    REC_ETH_LOOPBACK_PASSED,
    REC_ETH_LOOPBACK_FAILED,      "libDiagEthLoopbackTest",
    &libDiagEthLoopbackTest,      false,
    "EthLoopback test run status"};

// ---- the start operations -------------------------------------------------------------

namespace {

// Maps a test id to the mode number sent to the library and the line logged when it is chosen.
struct Loopback_Mode {
    diag_test_id_t testId;
    uint32 mode;
    const char* log;
};

// Internal mode is offered only for FC, and runLoopbackTest refuses it on an FCoE port.
const Loopback_Mode kFcModes[] = {
    {DIAG_INTERNAL_LOOPBACK_TEST, 1, "Loopback test mode : internal"},
    {DIAG_EXTERNAL_LOOPBACK_TEST, 8, "Loopback test mode : external"},
    {DIAG_SERDES_LOOPBACK_TEST, 4, "Loopback test mode : serdes"},
};

const Loopback_Mode kEthModes[] = {
    {DIAG_EXTERNAL_ETH_LOOPBACK_TEST, 8, "Eth Loopback test mode : external"},
    {DIAG_SERDES_ETH_LOOPBACK_TEST, 4, "Eth Loopback test mode : serdes"},
};

// Sets the test and mode named by `testName` (any case); false when none is.
template <size_t N>
bool selectMode(const Loopback_Mode (&modes)[N], const String& testName, DiagnosticTestInput& in) {
    for (const Loopback_Mode& m : modes) {
        // Compares case-insensitively with getDiagTestName of each id; the first match wins.
        if (!getDiagTestName(m.testId).equali(testName))
            continue;
        in.testId = m.testId;
        in.mode = m.mode;
        TVRN_LOG(LL_INFO, "%s", m.log);
        return true;
    }
    // An unmatched name sets nothing, and the start returns RUN_DIAG_RETURN_INVALID_PARAMETER.
    TVRN_LOG(LL_ERR, "No loopback test is named %s", testName.c_str());
    return false;
}

// The two forms of a port identifier: a WWN (16 characters) names an FC
// port, a MAC (12) an Ethernet port; the loopback test runs at 4 or 10 Gb/s.
struct Port_Form {
    size_t length;
    classId_t elementClass;
    // Member pointer to the DiagnosticTestInput field that receives the identifier.
    String DiagnosticTestInput::*id;
    const char* name;
    uint32 speed;
};

const Port_Form kPortForms[] = {
    {16, CID_FC_PORT, &DiagnosticTestInput::portWwn, "WWN", 4},
    {12, CID_ETHERNET_PORT, &DiagnosticTestInput::portMac, "MAC", 10},
};

// The element of a port identifier; false for any other length.
bool setPortElement(const String& portId, bool withSpeed, DiagnosticTestInput& in) {
    // The length alone picks the form, with no check of the characters. A 16-character id becomes
    // an FC port at speed 4, a 12-character one an Ethernet port at speed 10.
    for (const Port_Form& form : kPortForms) {
        if (portId.size() != form.length)
            continue;
        in.elementClass = form.elementClass;
        in.*form.id = portId;
        TVRN_LOG(LL_INFO, "Given Port %s : %s", form.name, portId.c_str());
        // The loopback start wants the speed; the PCI start does not.
        if (withSpeed) {
            in.speed = form.speed;
            TVRN_LOG(LL_INFO, "Speed chosen : %u GBS", unsigned(form.speed));
        }
        return true;
    }
    return false;
}

bool portExists(const String& portId, Json::Value& details) {
    // A return of 0 means the port was found, and details is filled for the caller.
    if (PortHelper::getPortHelperObject()->getPortDetails(portId, details) == 0)
        return true;
    TVRN_LOG(LL_ERR, "Unable get Port INFO for %s", portId.c_str());
    return false;
}

}  // namespace

// Validate fills a fresh input and returns 0, or the result code to return without starting a job.
template <class Validate>
RunDiagResult DiagnosticHelper::startRun(const char* operation, Worker_Slot slot,
                                         Thread_Proc worker, Validate&& validate) noexcept {
    TVRN_LOG(LL_DBG, "Entering: %s", operation);
    RunDiagResult result{nullptr, 0};
    String startedJob;
    try {
        // Held across the running check, job creation and launch, so two starts cannot both see no
        // running job.
        Auto_Mutex start(_startLock);
        // One test at a time, of any kind.
        if (isAnyJobRunning()) {
            TVRN_LOG(LL_ERR, "A diagnostic test is already running");
            result.returnCode = RUN_DIAG_RETURN_FAILED;
            return result;
        }
        std::unique_ptr<DiagnosticTestInput> input(new DiagnosticTestInput());
        // A nonzero code is returned as is; no job exists yet, and the unique_ptr frees the input.
        result.returnCode = validate(*input);
        if (result.returnCode != 0)
            return result;
        input->owner = this;
        // The pause is read from the environment once per run.
        input->pauseUsec = settlePause();
        TVRN_LOG(LL_INFO, "Creating the Job instance.");
        const DiagnosticJob job = createDiagnosticJob(*input);
        input->jobId = job.jobId;
        // Registered before the worker starts, so the worker's records and updateJobState find the
        // job.
        addDiagnosticJob(job);
        // Marks a job this function must complete itself if an exception follows.
        startedJob = job.jobId;
        // The worker never runs on this path, so the failure record and the job completion happen
        // here. The input is still owned here and is freed on return.
        if (!launch(slot, worker, input.get())) {
            generateDiagnosticRecord(getRecordData(REC_UNKNOWN_FAILURE), false, *input,
                                     COMPLETION_FAILED);
            updateJobState(job.jobId);
            result.returnCode = RUN_DIAG_RETURN_FAILED;
            return result;
        }
        // The worker frees the input from here on; releasing only after a successful launch keeps
        // a single owner.
        input.release();  // the worker's now
        // Cleared so the catch below does not complete a job the worker now owns.
        startedJob = String();
        // A null instance still reports RUN_DIAG_RETURN_JOB_STARTED, with a null job.
        TAVRIN_ConcreteJob* ref = create<TAVRIN_ConcreteJob>(false);
        if (ref != nullptr)
            ref->InstanceID.set(job.jobId);
        result.job = ref;
        result.returnCode = RUN_DIAG_RETURN_JOB_STARTED;
    } catch (...) {
        TVRN_LOG(LL_ERR, "%s failed by an exception", operation);
        if (startedJob.size())
            updateJobState(startedJob);
        result.returnCode = RUN_DIAG_RETURN_FAILED;
    }
    TVRN_LOG(LL_DBG, "Returning: %s", operation);
    return result;
}

RunDiagResult DiagnosticHelper::runMemoryTest(const String& adapterAddress) {
    return startRun("runMemoryTest", MEMORY_PCI_SLOT, &Diagnostic_Run::memory,
                    [&](DiagnosticTestInput& in) -> uint32 {
                        TVRN_LOG(LL_INFO, "Adapter Address : %s", adapterAddress.c_str());
                        int adapterId = -1;
                        // A call that guardedCall reports as failed returns
                        // RUN_DIAG_RETURN_FAILED; an id of 0 or less returns
                        // RUN_DIAG_RETURN_INVALID_PARAMETER.
                        if (!guardedCall(LibCall("libGetAdapterId", adapterAddress), [&] {
                                adapterId = ProviderUtil::getAdapterId(adapterAddress);
                            }))
                            return RUN_DIAG_RETURN_FAILED;
                        if (adapterId <= 0)
                            return RUN_DIAG_RETURN_INVALID_PARAMETER;
                        TVRN_LOG(LL_INFO, "Adapter ID  : %d", adapterId);
                        in.testId = DIAG_MEMORY_TEST;
                        in.elementClass = CID_PORT_CONTROLLER;
                        in.adapterId = uint32(adapterId);
                        in.adapterAddress = adapterAddress;
                        return 0;
                    });
}

RunDiagResult DiagnosticHelper::runLoopbackTest(const String& portId, const String& testName) {
    return startRun(
        "runLoopbackTest", FC_LOOPBACK_SLOT, &Diagnostic_Run::loopback,
        [&](DiagnosticTestInput& in) -> uint32 {
            if (!setPortElement(portId, true, in)) {
                TVRN_LOG(LL_ERR, "Invalid port WWN or MAC value");
                return RUN_DIAG_RETURN_INVALID_PARAMETER;
            }
            Json::Value details;
            // A port that cannot be found gives RUN_DIAG_RETURN_FAILED here, but
            // RUN_DIAG_RETURN_INVALID_PARAMETER in the PCI start.
            if (!portExists(portId, details))
                return RUN_DIAG_RETURN_FAILED;
            // Checked before the name is matched against the modes, so an FCoE port with the
            // internal test never reaches selectMode.
            if (jsonBool(details, "isFCoE") &&
                getDiagTestName(DIAG_INTERNAL_LOOPBACK_TEST).equali(testName)) {
                TVRN_LOG(LL_DBG, "Returning: %s", "runLoopbackTest - RUN_DIAG_RETURN_UNSUPPORTED");
                return RUN_DIAG_RETURN_UNSUPPORTED;
            }
            in.frameCount = kLoopbackFrames;
            in.dataPattern = kDataPattern;
            return selectMode(kFcModes, testName, in) ? 0u
                                                      : uint32(RUN_DIAG_RETURN_INVALID_PARAMETER);
        });
}

RunDiagResult DiagnosticHelper::runPCILoopbackTest(const String& portId) {
    // Uses MEMORY_PCI_SLOT, the same slot as the memory test.
    return startRun("runPCILoopbackTest", MEMORY_PCI_SLOT, &Diagnostic_Run::pciLoopback,
                    [&](DiagnosticTestInput& in) -> uint32 {
                        Json::Value details;
                        // No speed, since the PCI request carries none.
                        if (!setPortElement(portId, false, in)) {
                            TVRN_LOG(LL_ERR, "%s - Invalid port WWN or MAC value", portId.c_str());
                            return RUN_DIAG_RETURN_INVALID_PARAMETER;
                        }
                        if (!portExists(portId, details))
                            return RUN_DIAG_RETURN_INVALID_PARAMETER;
                        in.testId = DIAG_PCI_LOOPBACK_TEST;
                        in.frameCount = kLoopbackFrames;
                        in.dataPattern = kDataPattern;
                        return 0;
                    });
}

RunDiagResult DiagnosticHelper::runEthLoopbackTest(const String& portMac, const String& testName) {
    return startRun("runEthLoopbackTest", ETH_LOOPBACK_SLOT, &Diagnostic_Run::ethLoopback,
                    [&](DiagnosticTestInput& in) -> uint32 {
                        // Set before the length check, so it is set even when the MAC is rejected.
                        in.elementClass = CID_ETHERNET_PORT;
                        // Only a 12-character MAC is accepted, and this start does not look the
                        // port up.
                        if (portMac.size() != 12) {
                            TVRN_LOG(LL_ERR, "Invalid port MAC value");
                            return RUN_DIAG_RETURN_INVALID_PARAMETER;
                        }
                        TVRN_LOG(LL_INFO, "Given Port MAC : %s", portMac.c_str());
                        in.portMac = portMac;
                        in.frameCount = kEthLoopbackFrames;
                        in.dataPattern = kDataPattern;
                        // No speed is set; the Ethernet request carries none.
                        return selectMode(kEthModes, testName, in)
                                   ? 0u
                                   : uint32(RUN_DIAG_RETURN_INVALID_PARAMETER);
                    });
}

}  // namespace CPTA
