// The entries of the indication MI: filter activation, which keeps the name
// spaces that indications go to, enabling and disabling the provider's
// indications, and the delivery of each indication the provider hands over.
#include "cmpi/CMPI_Indication_MI.h"

#include <time.h>

#include <atomic>
#include <cerrno>

#include "cmpi/CMPI_Entry.h"
#include "cmpi/Cmpi_Ptr.h"
#include "cmpi/Converter.h"
#include "framework/Assert.h"
#include "framework/Log.h"

namespace CPTA {

namespace {

// Takes the adapter's mutex for a delivery; false (without it) when the
// provider is being told to stop while someone else holds the mutex.
bool _lock_for_delivery(Mutex& mutex, const std::atomic<bool>& disabling) {
    // Polls rather than blocking: the entry that disables indications holds this mutex for its
    // whole call, so a delivery waiting in lock() could not go on until disable_indications
    // returned; testing the flag between tries lets the delivery give up instead.
    for (;;) {
        int r = mutex.try_lock();
        // A free mutex is taken even while disabling is under way; the flag is only checked once
        // the mutex is found busy.
        if (r == 0)
            return true;
        if (disabling)
            return false;
        // Any result other than success or EBUSY falls back to a blocking lock instead of spinning
        // on the error.
        if (r != EBUSY) {
            mutex.lock();
            return true;
        }
        // The 1 ms pause bounds how often a busy mutex is retried; each retry checks the disabling
        // flag again.
        struct timespec pause = {0, 1000000};  // 1 ms
        nanosleep(&pause, nullptr);
    }
}

// Hands an indication of the provider to the server in every name space
// with an active filter (the callback given to enable_indications).
bool _indication_proc(Instance* indication, void* client_data) {
    // A null indication is refused before any holder is made for it.
    if (!indication)
        return false;
    // From here on the indication is held by the Ref, so every later return path, the catch
    // included, lets go of it.
    Ref<> hold(indication);
    CMPI_Adapter* adapter = static_cast<CMPI_Adapter*>(client_data);
    if (!adapter)
        return false;
    try {
        if (!_lock_for_delivery(adapter->mutex(), adapter->indications().disabling)) {
            TVRN_LOG(LL_INFO, "indication dropped: indications are being disabled");
            return false;
        }
        // Declared only after the mutex is taken, so the unlock runs on every exit that follows,
        // exceptions included, and never on the dropped-indication path.
        struct Unlock {
            Mutex& mutex;
            ~Unlock() { mutex.unlock(); }
        } unlock{adapter->mutex()};

        // The broker and context come from the calling thread's context rather than from the
        // adapter; the assert requires that such a context is installed on the thread the provider
        // delivers from.
        CMPI_Thread_Context* thread_context = CMPI_Thread_Context::top();
        CPTA_ASSERT(thread_context != 0);
        const CMPIBroker* broker = thread_context->cmpi_broker();

        const Array<Name_Space_Entry>& spaces = adapter->indications().name_spaces;
        // The list holds each name space with an active filter once, so an indication is delivered
        // at most once per name space; an empty list delivers nothing and still answers true.
        for (size_t i = 0; i < spaces.size(); i++) {
            const char* ns = spaces[i].name_space.c_str();
            CMPIObjectPath* op = nullptr;
            // A failed conversion skips only this name space; the rest still get the indication.
            if (make_cmpi_object_path(broker, indication, ns, op) != CMPI_RC_OK)
                continue;
            Cmpi_Ptr<CMPIObjectPath> hold_op(op);
            CMPIInstance* ci = nullptr;
            if (make_cmpi_instance(broker, indication, ns, op, nullptr, ci) != CMPI_RC_OK)
                continue;
            Cmpi_Ptr<CMPIInstance> hold_ci(ci);
            // The path and instance holders release their objects at the end of each pass, after
            // the broker has taken the instance.
            CBDeliverIndication(broker, thread_context->cmpi_context(), ns, ci);
        }
        // True even when some name spaces were skipped; false only for a null argument, a dropped
        // indication or an exception.
        return true;
    } catch (...) {
        TVRN_LOG(LL_ERR, "indication delivery failed");
        return false;
    }
}

CMPIStatus authorizeFilter(CMPIIndicationMI* mi, const CMPIContext* context, const CMPISelectExp*,
                           const char*, const CMPIObjectPath*, const char*) {
    // Accepts every filter; going through run_entry still makes a missing adapter answer
    // CMPI_RC_ERR_FAILED.
    return run_entry("authorizeFilter", mi ? mi->hdl : nullptr, context,
                     [](CMPI_Adapter*, Entry_Scope&) -> Entry_Status { return CMPI_RC_OK; });
}

CMPIStatus mustPoll(CMPIIndicationMI* mi, const CMPIContext* context, const CMPISelectExp*,
                    const char*, const CMPIObjectPath*) {
    return run_entry("mustPoll", mi ? mi->hdl : nullptr, context,
                     [](CMPI_Adapter*, Entry_Scope&) -> Entry_Status { return CMPI_RC_OK; });
}

CMPIStatus activateFilter(CMPIIndicationMI* mi, const CMPIContext* context, const CMPISelectExp*,
                          const char*, const CMPIObjectPath* class_path, CMPIBoolean) {
    return run_entry("activateFilter", mi ? mi->hdl : nullptr, context,
                     [&](CMPI_Adapter* adapter, Entry_Scope&) -> Entry_Status {
                         if (!class_path)
                             return Entry_Status(CMPI_RC_ERR_INVALID_PARAMETER, "no class path");
                         Array<Name_Space_Entry>& spaces = adapter->indications().name_spaces;
                         // Each name space is counted by its active filters: two filters activated
                         // on name space A leave one entry for A with count 2.
                         Name_Space_Entry entry = {name_space_of(class_path), 1};
                         // The lookup has to match on the name space alone, since deactivateFilter
                         // looks up the same entry with count 0.
                         size_t pos = spaces.find(entry);
                         if (pos == size_t(-1))
                             spaces.append(entry);
                         else
                             spaces[pos].count++;
                         return CMPI_RC_OK;
                     });
}

CMPIStatus deactivateFilter(CMPIIndicationMI* mi, const CMPIContext* context, const CMPISelectExp*,
                            const char*, const CMPIObjectPath* class_path, CMPIBoolean) {
    return run_entry("deactivateFilter", mi ? mi->hdl : nullptr, context,
                     [&](CMPI_Adapter* adapter, Entry_Scope&) -> Entry_Status {
                         if (!class_path)
                             return Entry_Status(CMPI_RC_ERR_INVALID_PARAMETER, "no class path");
                         Array<Name_Space_Entry>& spaces = adapter->indications().name_spaces;
                         Name_Space_Entry entry = {name_space_of(class_path), 0};
                         size_t pos = spaces.find(entry);
                         // A name space with no entry is ignored and the request still answers OK.
                         if (pos != size_t(-1)) {
                             // With count 2, one deactivation leaves 1 and the next removes the
                             // entry, so deliveries to that name space stop.
                             if (spaces[pos].count <= 1)
                                 spaces.remove(pos);
                             else
                                 spaces[pos].count--;
                         }
                         return CMPI_RC_OK;
                     });
}

CMPIStatus enableIndications(CMPIIndicationMI* mi, const CMPIContext* context) {
    return run_entry("enableIndications", mi ? mi->hdl : nullptr, context,
                     [&](CMPI_Adapter* adapter, Entry_Scope&) -> Entry_Status {
                         // Repeated enables answer OK without asking the provider again while
                         // indications stay enabled.
                         bool& enabled = adapter->indications().enabled;
                         if (enabled)
                             return CMPI_RC_OK;
                         enabled = true;
                         // The adapter itself is the client data, which _indication_proc casts
                         // back to find the mutex and the name spaces.
                         if (adapter->enable_indications(_indication_proc, adapter) ==
                             ENABLE_INDICATIONS_FAILED) {
                             // Not enabled: a later request must ask the provider again.
                             enabled = false;
                             return Entry_Status(CMPI_RC_ERR_FAILED,
                                                 "the provider could not enable indications");
                         }
                         return CMPI_RC_OK;
                     });
}

CMPIStatus disableIndications(CMPIIndicationMI* mi, const CMPIContext* context) {
    return run_entry("disableIndications", mi ? mi->hdl : nullptr, context,
                     [&](CMPI_Adapter* adapter, Entry_Scope&) -> Entry_Status {
                         // The shared stop also answers OK when indications were never enabled.
                         if (stop_indications(adapter) == DISABLE_INDICATIONS_FAILED)
                             return Entry_Status(CMPI_RC_ERR_FAILED,
                                                 "the provider could not disable indications");
                         return CMPI_RC_OK;
                     });
}

}  // namespace

void set_indication_entries(CMPIIndicationMIFT& ft) {
    ft.authorizeFilter = authorizeFilter;
    ft.mustPoll = mustPoll;
    ft.activateFilter = activateFilter;
    // The CMPI table spells this member deActivateFilter.
    ft.deActivateFilter = deactivateFilter;
    ft.enableIndications = enableIndications;
    ft.disableIndications = disableIndications;
}

Disable_Indications_Status stop_indications(CMPI_Adapter* adapter) {
    // Nothing to stop: the provider is not called and the disabling flag is left untouched.
    if (!adapter->indications().enabled)
        return DISABLE_INDICATIONS_OK;
    // The flag is raised only for the provider's disable call and cleared on every exit,
    // exceptions included, so deliveries blocked on the mutex back off only during that call.
    struct Disabling {
        std::atomic<bool>& flag;
        explicit Disabling(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Disabling() { flag = false; }
    } disabling(adapter->indications().disabling);
    Disable_Indications_Status status = adapter->disable_indications();
    // Cleared whatever the provider answered, so a later enableIndications asks the provider again
    // even after a failed disable.
    adapter->indications().enabled = false;
    return status;
}

}  // namespace CPTA
